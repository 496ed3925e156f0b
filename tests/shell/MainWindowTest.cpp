// The main window's own messages: the record the stage-music request keeps.
#include <gtest/gtest.h>

#include "core/MainWindow.h"
#include "data/EdDatabase.h"
#include "data/EdSystem.h"
#include "platform/host/Host.h"
#include "platform/win/WinMessage.h"
#include "shell/MainWindowProc.h"
#include "tests/platform/TestWindow.h"

namespace {

// The game's window procedure serves the window's messages, but for its end: the procedure's
// answer to WM_DESTROY would end the test's thread.
LRESULT ServedByTheMainWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY || message == WM_CLOSE) return DefWindowProc(hwnd, message, wParam, lParam);
    return MainWindow.WindowProc(hwnd, message, wParam, lParam);
}

// The stage-music request records the music it starts as the one now playing; the system slots'
// requests leave that record alone.
TEST(StageMusicRequest, RecordsTheStageMusicItStarts)
{
    HostSelect(HostKind::Headless);
    g_Database.m_vBgm.assign(3, cEdBgm{});
    g_System.m_vSystemBgm.assign(4, 0);
    g_System.m_vSystemBgmLoop.assign(4, 0);
    HWND hwnd = CreateTestWindow("StageMusicRequestTest", ServedByTheMainWindow);
    int32_t nCurrent = 0, nLoop = 1;
    SetStageBgmRecord(&nCurrent, &nLoop);
    struct Case {
        WPARAM nSlot;
        LPARAM nNumber;
        int32_t nRecorded;
    };
    const Case cases[] = {
        {4, 2, 2},   // a stage's music
        {4, 0, 0},   // no music: stopped, and recorded as none
        {0, 2, 7},   // the title's slot is not the stage's music
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.nSlot << " music " << c.nNumber);
        nCurrent = 7;
        SendMessage(hwnd, UM_PLAYBGM, c.nSlot, c.nNumber);
        EXPECT_EQ(nCurrent, c.nRecorded);
    }
    SetStageBgmRecord(nullptr, nullptr);
    DestroyWindow(hwnd);
}

}  // namespace
