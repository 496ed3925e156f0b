#pragma once
// The main window's procedure: the close order of the whole program, the application-active
// flag, Esc, painting under DirectDraw, the requests of the game threads (sounds, music, device
// restore, dialogs) and the notices to the editor in test play.
#include <atomic>
#include <cstdint>
#include <string>

#include "platform/win/WinTypes.h"
#include "shell/cWindow.h"

constexpr UINT UM_NAMEENTRY = WM_USER + 1;
constexpr UINT UM_OPENSTAGE = WM_USER + 2;
constexpr UINT UM_OPENREPLAY = WM_USER + 3;
constexpr UINT UM_SAVEREPLAY = WM_USER + 4;
constexpr UINT UM_PLAYSE = WM_USER + 5;
constexpr UINT UM_PLAYBGM = WM_USER + 6;
constexpr UINT UM_RESTOREDEVICE = WM_USER + 100;

// The thread message that greets a new thread until its queue exists.
constexpr UINT THREAD_START_MESSAGE = 0x8000;

// The game window. Its geometry (client 640 x 480 inside the frame its style gives) and its
// current position, which places the dialogs over it, are the cWindow parts.
class cMainWindow : public cWindow {
public:
    LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnWmCreate() { m_bCreated = 1; }
    // Start-up runs on this window's thread from the window's creation until the game thread has
    // been started. A close that comes meanwhile (taken by a box, the start dialog or a stage
    // file's load, which dispatch messages) cannot take the window down under start-up: it is
    // kept, and start-up ends as the close asks.
    void SetStartingUp(bool bStartingUp) { m_bStartingUp = bStartingUp; }
    bool ClosedWhileStartingUp() const { return m_bClosedWhileStartingUp; }
private:
    void OnClose(HWND hwnd);
    void OnRequest(UINT message, WPARAM wParam, LPARAM lParam);
    void RefuseRequest(UINT message);
    void OnPlayBgm(WPARAM wParam, LPARAM lParam);
    void OnNameEntry();
    void OnOpenStage();
    void OnOpenReplay();
    void OnSaveReplay(WPARAM wParam);
    bool ChooseFileToOpen(std::string& strPath, const char* lpEnglishTitle, const char* lpTitle, const char* lpFolder,
                          const char* lpFilter, const char* lpDefExt);

    // The requests of game threads being served on this thread's stack, the close order begun
    // (from then on requests are answered at once, as refused or cancelled), and a close that came
    // while a request was served and is asked for again once it has returned. The window
    // procedure runs on the user-interface thread only.
    int32_t m_nServingRequests = 0;
    bool m_bClosing = false;
    bool m_bCloseDeferred = false;
    bool m_bStartingUp = false;
    bool m_bClosedWhileStartingUp = false;
};

extern cMainWindow MainWindow;

// Stage play's live progress record, which the shell cannot name itself: the number of the music
// now playing and that music's loop flag. The stage-music request (UM_PLAYBGM, slot 4) records the
// music it starts there and plays it with the loop flag the requester stored before sending.
// Without a record the request plays and records nothing.
void SetStageBgmRecord(int32_t* lpCurrentBgm, const int32_t* lpLoop);

LRESULT StaticWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Starts free play from a stage file (the front end's): path names the file itself, or with
// bNewestVersion the stage whose newest numbered file is loaded. 1 when the stage was loaded.
using StageFileStarter = int (*)(const char* lpPath, int32_t bNewestVersion);
void SetStageFileStarter(StageFileStarter lpfnStart);
int StartStageFile(const char* lpPath, int32_t bNewestVersion);

// The front end's side of the replay requests: saving the current (0) or previous (1) play's
// replay through the save dialog (1 saved, 0 cancelled, -1 not written) and reading a chosen
// replay file (1 read, 0 refused). Without them the requests answer "nothing done".
using ReplaySaveHandler = int (*)(int32_t nWhich);
using ReplayOpenHandler = int (*)(const char* lpPath);
void SetReplayHandlers(ReplaySaveHandler lpfnSave, ReplayOpenHandler lpfnOpen);

// Sends the main window a request whose work ends by setting a done flag (the name entry, the file
// requests) and waits for that flag in 1 ms sleeps. The wait ends without it when there is no
// main window to answer, or when the calling thread is asked to stop (the program is closing).
void SendRequestAndWait(UINT message, WPARAM wParam, std::atomic<int32_t>& bDone);
// System sound n through the main window, which plays it; returns once it has started.
void PlayMenuSound(int32_t nSound);

// The editor is told by WM_COPYDATA to its window (class "Quillmoor_Editor", caption
// "Quillmoor"); without one the notice is only written for a debugger.
void NotifyEditorStart();
void NotifyEditorExit(int32_t nValue);
