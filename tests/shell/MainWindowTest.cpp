// The main window's own messages: the repaint under DirectDraw, the 8-bit palette put back after
// another window realised its own, and the stage-music request's record and loop flag.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/MainWindow.h"
#include "data/EdDatabase.h"
#include "data/EdSystem.h"
#include "media/graphics/ColorPalette.h"
#include "media/graphics/GraphicsState.h"
#include "platform/graphics/GraphicsControl.h"
#include "platform/host/Host.h"
#include "platform/win/WinMessage.h"
#include "shell/MainWindowProc.h"
#include "shell/SceneManager.h"
#include "shell/ShellGlobals.h"
#include "tests/platform/TestWindow.h"
#include "tests/platform_sound/SoundTestUtil.h"

namespace {

// The game's window procedure serves the window's messages, but for its end: the procedure's
// answer to WM_DESTROY would end the test's thread.
LRESULT ServedByTheMainWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY || message == WM_CLOSE) return DefWindowProc(hwnd, message, wParam, lParam);
    return MainWindow.WindowProc(hwnd, message, wParam, lParam);
}

struct DisplayCase {
    const char* lpName;
    int32_t nBackEnd;   // 1 Direct3D, 0 DirectDraw
    int32_t nDepth;
    int32_t bWindow;
};
void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.lpName; }
std::string DisplayName(const testing::TestParamInfo<DisplayCase>& info) { return info.param.lpName; }

// The colour the tests draw: palette entry 5 at 8 bits.
constexpr uint32_t kDrawn = 0xFFC80A14u;
constexpr uint8_t kDrawnIndex = 5;

// A running graphics layer on the headless host behind a window that the game's procedure serves,
// with the back buffer holding one colour.
class MainWindowDisplay : public testing::TestWithParam<DisplayCase> {
protected:
    void SetUp() override
    {
        HostSelect(HostKind::Headless);
        ResetGraphicsProfile();
        const DisplayCase& c = GetParam();
        GraphicsProfile profile = GetGraphicsProfile();
        profile.nDesktopBpp = static_cast<uint32_t>(c.bWindow ? c.nDepth : 32);
        SetGraphicsProfile(profile);
        m_hWnd = CreateTestWindow("MainWindowDisplayTest", ServedByTheMainWindow);
        ASSERT_NE(m_hWnd, nullptr);
        ASSERT_TRUE(DDInit(c.nBackEnd, m_hWnd, 640, 480, c.nDepth, 0, c.bWindow, 1, 60, 0, nullptr, nullptr, 0, 0));
        bWindowMode = c.bWindow;
        rcClient = RECT{0, 0, 640, 480};
        if (lpDDPalette != nullptr) {
            const PALETTEENTRY entry{0xC8, 0x0A, 0x14, 0};
            lpDDPalette->SetEntries(0, kDrawnIndex, 1, &entry);
        }
        FillBackBuffer();
        bInitDone = 1;
    }
    void TearDown() override
    {
        bInitDone = 0;
        DDUnInit();
        DestroyWindow(m_hWnd);
        ResetGraphicsProfile();
    }

    bool IsD3D() const { return GetParam().nBackEnd != 0; }
    void FillBackBuffer(bool bDrawn = true)
    {
        cPixelBuffer* pixels = IsD3D() ? nullptr : BackBuffer.lpDDraw->lpDDSurface->Pixels();
        if (pixels == nullptr) return;
        const uint32_t raw = GetParam().nDepth == 8 ? (bDrawn ? kDrawnIndex : kDrawnIndex + 1)
                                                    : (bDrawn ? kDrawn : kDrawn ^ 0xFFFFFF) & 0xFFFFFF;
        pixels->FillRaw(0, 0, pixels->Width(), pixels->Height(), raw);
    }
    // Takes the window's next message and serves it; its number, or 0 when none was waiting.
    UINT ServeNextMessage()
    {
        MSG msg;
        if (!PeekMessage(&msg, m_hWnd, 0, 0, PM_REMOVE)) return 0;
        DispatchMessage(&msg);
        return msg.message;
    }
    // What the display shows in its middle.
    static uint32_t ShownPixel()
    {
        const PresentedFrame frame = LastPresentedFrame();
        if (frame.vPixels.empty()) return 0;
        return frame.vPixels[static_cast<size_t>(240 * frame.nWidth + 320)];
    }

    HWND m_hWnd = nullptr;
};

using MainWindowPaint = MainWindowDisplay;

// A repaint shows the frame last presented, not the one being drawn in the back buffer, and is no
// frame of the game: it is not counted and the frame hook does not hear of it (the program's
// entry writes the frame log and the frame dumps there).
TEST_P(MainWindowPaint, RepaintsTheLastFrameOnceStartUpIsDoneIsNoFrameAndAlwaysValidates)
{
    struct Case {
        int32_t bInitDone;
        bool bRepaints;
    };
    // Under Direct3D the default handling validates and shows nothing of its own.
    const Case cases[] = {{1, !IsD3D()}, {0, false}};
    static int s_nAnnounced = 0;
    SetFramePresentedHook([](uint64_t) { ++s_nAnnounced; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bInitDone);
        bInitDone = c.bInitDone;
        PresentFrame();
        FillBackBuffer(false);   // the next frame, half drawn
        ClearPresentedFrames();
        s_nAnnounced = 0;
        ASSERT_TRUE(InvalidateRect(m_hWnd, nullptr, 0));
        EXPECT_EQ(ServeNextMessage(), WM_PAINT);
        EXPECT_EQ(ServeNextMessage(), 0u) << "the paint validated the window";
        EXPECT_EQ(PresentedFrameCount(), 0u);
        EXPECT_EQ(s_nAnnounced, 0);
        EXPECT_EQ(ShownPixel(), c.bRepaints ? kDrawn : 0u);
        FillBackBuffer();
    }
    SetFramePresentedHook(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Displays, MainWindowPaint,
                         testing::Values(DisplayCase{"DD8FullScreen", 0, 8, 0}, DisplayCase{"DD32FullScreen", 0, 32, 0},
                                         DisplayCase{"DD8Window", 0, 8, 1}, DisplayCase{"DD32Window", 0, 32, 1},
                                         DisplayCase{"D3D32Window", 1, 32, 1}),
                         DisplayName);

using MainWindowPalette = MainWindowDisplay;

TEST_P(MainWindowPalette, PutsTheGamesColoursBackWhenAnotherWindowTookThePalette)
{
    HWND hOther = CreateTestWindow("MainWindowPaletteOther");
    struct Case {
        const char* lpName;
        UINT nMessage;
        HWND hRealisedBy;
        bool bPutBack;
    };
    const Case cases[] = {
        {"the window is to realise its palette", WM_QUERYNEWPALETTE, nullptr, true},
        {"another window realised one", WM_PALETTECHANGED, hOther, true},
        {"this window's own realisation", WM_PALETTECHANGED, m_hWnd, false},
    };
    IDirectDrawSurface7* lpPrimary = PrimarySD.lpDDraw->lpDDSurface;
    IDirectDrawSurface7* lpBack = BackBuffer.lpDDraw->lpDDSurface;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpName);
        RealiseForeignPalette();
        SendMessage(m_hWnd, c.nMessage, reinterpret_cast<WPARAM>(c.hRealisedBy), 0);
        RECT rcWhole{0, 0, 640, 480};
        ASSERT_EQ(lpPrimary->Blt(&rcWhole, lpBack, nullptr, DDBLT_WAIT, nullptr), DD_OK);
        // The other program's palette shows entry 5 as (5, 5, 5).
        EXPECT_EQ(ShownPixel(), c.bPutBack ? kDrawn : 0xFF050505u);
    }
    DestroyWindow(hOther);
}

INSTANTIATE_TEST_SUITE_P(Displays, MainWindowPalette,
                         testing::Values(DisplayCase{"DD8FullScreen", 0, 8, 0}, DisplayCase{"DD8Window", 0, 8, 1}),
                         DisplayName);

// The stage-music request records the music it starts as the one now playing and plays it with
// the loop flag stage play stored; the system slots' requests leave that record alone. A song of
// half a second shows the flag: looping, it sounds again after its end; not, all is quiet then.
TEST(StageMusicRequest, RecordsTheStageMusicItStartsAndPlaysItWithItsLoopFlag)
{
    HostSelect(HostKind::Headless);
    const std::filesystem::path folder = soundtest::TempFolder("StageMusicRequest");
    const soundtest::Bytes song = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0,   // 480 ticks a beat
                                   'M', 'T', 'r', 'k', 0, 0, 0, 16,
                                   0x00, 0xC0, 0x00, 0x00, 0x90, 0x3C, 0x6E,              // a note at once,
                                   0x83, 0x60, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00};   // over at 480
    soundtest::WriteFile(folder / "Stage.mid", song);
    g_Database.m_vBgm.assign(3, cEdBgm{});
    g_Database.m_vBgm[2].m_strFile = soundtest::ProjectPath(folder / "Stage.mid");
    g_System.m_vSystemBgm.assign(4, 0);
    g_System.m_vSystemBgmLoop.assign(4, 0);
    ASSERT_EQ(BgmManager.InitBgm(1, BgmOggFiles, BgmMidFiles, 5), 1);
    HWND hwnd = CreateTestWindow("StageMusicRequestTest", ServedByTheMainWindow);
    int32_t nCurrent = 0, nLoop = 0;
    SetStageBgmRecord(&nCurrent, &nLoop);
    struct Case {
        WPARAM nSlot;
        LPARAM nNumber;
        int32_t bLoop;       // the flag stage play stored with its request
        int32_t nRecorded;
        bool bPlaysOn;       // heard again after the song's end
    };
    const Case cases[] = {
        {4, 2, 1, 2, true},    // a stage's music, looping
        {4, 2, 0, 2, false},   // played once
        {4, 0, 1, 0, false},   // no music: stopped, and recorded as none
        {0, 2, 1, 7, false},   // the title's slot is not the stage's music
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.nSlot << " music " << c.nNumber << " loop " << c.bLoop);
        nCurrent = 7;
        nLoop = c.bLoop;
        soundtest::cRecording heard;
        heard.Start(folder / "heard.wav");
        SendMessage(hwnd, UM_PLAYBGM, c.nSlot, c.nNumber);
        EXPECT_EQ(nCurrent, c.nRecorded);
        soundtest::Advance(800);
        ASSERT_TRUE(heard.Stop());
        // The song's end comes at 500 ms; its sound has died away by 600.
        EXPECT_EQ(heard.Peak(soundtest::MsToFrames(600), soundtest::MsToFrames(750)) > 0, c.bPlaysOn);
    }
    SetStageBgmRecord(nullptr, nullptr);
    DestroyWindow(hwnd);
    BgmManager.ReleaseBgm();
    SoundCloseOutput();
}

}  // namespace
