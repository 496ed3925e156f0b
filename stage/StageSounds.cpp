// Sound and music of stage play. The game thread never plays them itself: it asks the main window
// and waits until the sound or music has started, so a sound is heard in the frame that made it.
#include "stage/StageSounds.h"

#include "core/MainWindow.h"
#include "platform/win/WinMessage.h"
#include "records/SaveData.h"
#include "shell/MainWindowProc.h"

void PlaySystemSound(int32_t n)
{
    PlayMenuSound(n);
}

void PlayProjectSound(int16_t n)
{
    if (n == 0) return;
    // The project's sounds follow the sixteen system sounds in the sound table.
    PlayMenuSound(static_cast<int32_t>(n) + 16);
}

void RequestStageBgm(int32_t nNumber, int32_t nOption)
{
    // The main window records the music it starts in the live progress record (the music that
    // set-up compares the next stage's music with) and plays it with the loop flag stored there.
    SetStageBgmRecord(&g_SaveData.nBgm, &g_SaveData.nBgmOption);
    g_SaveData.nBgmOption = nOption;
    SendMessage(hMainWnd.load(), UM_PLAYBGM, 4, static_cast<LPARAM>(nNumber));
}
