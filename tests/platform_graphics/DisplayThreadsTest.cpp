// The DirectDraw display used from two threads at once, as the player uses it: one thread draws
// frames into the back buffer and presents them, while the window's thread repaints the window.
// These tests are also built on their own with ThreadSanitizer (tests/tsan).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/graphics/DDraw.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsControl.h"
#include "platform/host/Host.h"
#include "platform/win/WinMessage.h"
#include "tests/CaseGuard.h"

namespace {

constexpr uint32_t kStripRaw = 0x00FF0000;
constexpr uint32_t kStripShown = 0xFFFF0000;
RECT kWhole{0, 0, 640, 480};

// The primary surface in full screen with its back buffer, or in a window with an off-screen
// surface the frames are drawn into; 32 bits.
class Display {
public:
    explicit Display(bool bFullScreen) {
        HostSelect(HostKind::Headless);
        ResetGraphicsProfile();
        DisarmGraphicsFaults();
        ClearPresentedFrames();
        EXPECT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&m_lpDD), IID_IDirectDraw7, nullptr), DD_OK);
        DDSURFACEDESC2 desc{};
        desc.dwSize = sizeof(desc);
        desc.dwFlags = DDSD_CAPS;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
        if (bFullScreen) {
            EXPECT_EQ(m_lpDD->SetCooperativeLevel(nullptr, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), DD_OK);
            EXPECT_EQ(m_lpDD->SetDisplayMode(640, 480, 32, 60, 0), DD_OK);
            desc.dwFlags |= DDSD_BACKBUFFERCOUNT;
            desc.ddsCaps.dwCaps |= DDSCAPS_FLIP | DDSCAPS_COMPLEX;
            desc.dwBackBufferCount = 1;
        } else {
            EXPECT_EQ(m_lpDD->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
        }
        EXPECT_EQ(m_lpDD->CreateSurface(&desc, &m_lpPrimary, nullptr), DD_OK);
        if (bFullScreen) {
            DDSCAPS2 caps{DDSCAPS_BACKBUFFER, 0, 0, 0};
            EXPECT_EQ(m_lpPrimary->GetAttachedSurface(&caps, &m_lpBack), DD_OK);
        } else {
            DDSURFACEDESC2 plain{};
            plain.dwSize = sizeof(plain);
            plain.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
            plain.dwWidth = 640;
            plain.dwHeight = 480;
            plain.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
            EXPECT_EQ(m_lpDD->CreateSurface(&plain, &m_lpBack, nullptr), DD_OK);
        }
        m_bFullScreen = bFullScreen;
    }
    ~Display() {
        SetFramePresentedHook(nullptr);
        if (m_lpBack) m_lpBack->Release();
        if (m_lpPrimary) m_lpPrimary->Release();
        if (m_lpDD) m_lpDD->Release();
    }
    bool Ready() const { return m_lpPrimary != nullptr && m_lpBack != nullptr; }

    // Frame k: the whole back buffer in the frame's colour (a write that replaces every pixel),
    // then a strip at the top. A picture without the strip is a frame half drawn.
    static uint32_t Colour(int k) { return 0x00010101u * static_cast<uint32_t>(k % 200 + 20); }
    void Draw(int k) {
        Fill(nullptr, Colour(k));
        RECT strip{0, 0, 640, 8};
        Fill(&strip, kStripRaw);
    }
    // The back buffer's pixels below the strip that are not frame k's colour.
    long Foreign(int k) {
        DDSURFACEDESC2 d{};
        d.dwSize = sizeof(d);
        if (m_lpBack->Lock(nullptr, &d, DDLOCK_WAIT, nullptr) != DD_OK) return -1;
        long n = 0;
        for (int y = 8; y < 480; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(d.lpSurface) + y * d.lPitch);
            for (int x = 0; x < 640; ++x) n += (row[x] & 0xFFFFFF) != Colour(k);
        }
        m_lpBack->Unlock(nullptr);
        return n;
    }
    // As the player presents a frame: a flip in full screen, a blit in a window.
    HRESULT Present() {
        return m_bFullScreen ? m_lpPrimary->Flip(nullptr, 0) : m_lpPrimary->Blt(&kWhole, m_lpBack, nullptr, DDBLT_WAIT, nullptr);
    }
    // As the window's procedure repaints (WM_PAINT).
    HRESULT Repaint() { return m_lpPrimary->Blt(&kWhole, m_lpBack, nullptr, DDBLT_WAIT, nullptr); }

private:
    void Fill(RECT* r, uint32_t colour) {
        DDBLTFX fx{};
        fx.dwSize = sizeof(fx);
        fx.dwFillColor = colour;
        EXPECT_EQ(m_lpBack->Blt(r, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
    }

    IDirectDraw7* m_lpDD = nullptr;
    IDirectDrawSurface7* m_lpPrimary = nullptr;
    IDirectDrawSurface7* m_lpBack = nullptr;
    bool m_bFullScreen = false;
};

// A window of a thread of its own whose procedure repaints the display when it is due a paint,
// then calls afterPaint (when given) on that thread.
class WindowThread {
public:
    explicit WindowThread(Display& display, std::function<void()> afterPaint = nullptr)
        : m_Display(display), m_AfterPaint(std::move(afterPaint)) {
        m_Thread = std::thread([this] { Run(); });
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Changed.wait(lock, [this] { return m_hWnd != nullptr; });
    }
    ~WindowThread() {
        PostMessage(m_hWnd, WM_CLOSE, 0, 0);
        m_Thread.join();
    }
    HWND Handle() const { return m_hWnd; }
    long Paints() const { return m_nPaints.load(); }
    // Makes the window due a paint; true once that paint has ended, false when it has not by the
    // case's guard (the window's thread cannot go on).
    bool PaintAndWait() {
        std::unique_lock<std::mutex> lock(m_Mutex);
        const long before = m_nPaints.load();
        InvalidateRect(m_hWnd, nullptr, 0);
        return m_Changed.wait_for(lock, std::chrono::milliseconds(CaseGuardMilliseconds()),
                                  [&] { return m_nPaints.load() > before; });
    }

private:
    static LRESULT Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_PAINT && s_lpCurrent != nullptr) {
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            s_lpCurrent->m_Display.Repaint();
            EndPaint(hwnd, &ps);
            if (s_lpCurrent->m_AfterPaint) s_lpCurrent->m_AfterPaint();
            std::lock_guard<std::mutex> lock(s_lpCurrent->m_Mutex);
            ++s_lpCurrent->m_nPaints;
            s_lpCurrent->m_Changed.notify_all();
            return 0;
        }
        if (message == WM_DESTROY) PostQuitMessage(0);
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    void Run() {
        static bool registered = false;
        if (!registered) {
            WNDCLASSEX windowClass{};
            windowClass.cbSize = sizeof windowClass;
            windowClass.lpfnWndProc = Procedure;
            windowClass.lpszClassName = "DisplayThreadsWindow";
            RegisterClassEx(&windowClass);
            registered = true;
        }
        s_lpCurrent = this;
        const HWND hwnd = CreateWindowEx(0, "DisplayThreadsWindow", "test", 0, 0, 0, 640, 480, nullptr, nullptr,
                                         nullptr, nullptr);
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_hWnd = hwnd;
            m_Changed.notify_all();
        }
        MSG msg;
        while (GetMessage(&msg, nullptr, 0, 0) > 0) DispatchMessage(&msg);
        s_lpCurrent = nullptr;
    }

    static thread_local WindowThread* s_lpCurrent;
    Display& m_Display;
    std::function<void()> m_AfterPaint;
    std::thread m_Thread;
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    HWND m_hWnd = nullptr;
    std::atomic<long> m_nPaints{0};
};
thread_local WindowThread* WindowThread::s_lpCurrent = nullptr;

// The drawing thread draws frames into the full-screen flip chain and flips, while another thread
// repaints without pause: as the window's procedure does (WM_PAINT), and as a bare blit of the
// back buffer onto the primary surface. A repaint shows the frame last presented, never one half
// drawn (every picture shown has the strip over one colour), and never changes the frame being
// drawn (a frame read back has its own colour only). A WM_PAINT is no frame: only the flips count.
TEST(DisplayThreads, RepaintsNeitherShowNorChangeAFrameBeingDrawn) {
    constexpr int kFrames = 400, kPaints = 200, kMostFrames = 20000;
    for (const bool bWindowProcedure : {true, false}) {
        SCOPED_TRACE(bWindowProcedure ? "WM_PAINT" : "a blit from another thread");
        Display display(true);
        ASSERT_TRUE(display.Ready());
        display.Draw(0);
        ASSERT_EQ(display.Present(), DD_OK);
        std::atomic<bool> stop{false};
        std::atomic<long> paints{0}, halfDrawn{0};
        auto checkShown = [&] {
            const PresentedFrame shown = LastPresentedFrame();
            const uint32_t* p = shown.vPixels.data();
            if (p[0] != kStripShown || p[8 * 640] != p[479 * 640 + 639]) ++halfDrawn;
        };
        std::unique_ptr<WindowThread> window;
        std::thread painter;
        if (bWindowProcedure) {
            window = std::make_unique<WindowThread>(display, checkShown);
        } else {
            painter = std::thread([&] {
                while (!stop.load()) {
                    if (display.Repaint() == DD_OK) checkShown();
                    ++paints;
                }
            });
        }
        long mixed = 0;
        int k = 1;
        auto painted = [&] { return window ? window->Paints() : paints.load(); };
        for (; k <= kMostFrames && (k <= kFrames || painted() < kPaints); ++k) {
            if (window) InvalidateRect(window->Handle(), nullptr, 0);
            display.Draw(k);
            mixed += display.Foreign(k) != 0;
            ASSERT_EQ(display.Present(), DD_OK);
        }
        stop = true;
        if (painter.joinable()) painter.join();
        const long nPainted = painted();
        window.reset();
        EXPECT_GE(nPainted, kPaints) << "the repaints ran beside the drawing";
        EXPECT_EQ(mixed, 0) << "frames that took in pixels of an earlier frame, of " << k - 1;
        EXPECT_EQ(halfDrawn.load(), 0) << "pictures shown half drawn";
        if (bWindowProcedure) {
            EXPECT_EQ(PresentedFrameCount(), static_cast<uint64_t>(k)) << "only the flips are frames";
        }
    }
}

// The frame hook may wait for the window's thread to repaint (the headless host waits there for
// it to take the script's keys): the hook runs once the presenting thread has given the display
// back, on the frame's own thread, and the repaint is no frame of its own.
TEST(DisplayThreads, FrameHookMayWaitForARepaint) {
    static std::atomic<WindowThread*> s_lpWindow{nullptr};
    static std::atomic<int> s_nHooks{0}, s_nPaintsInTime{0};
    static std::thread::id s_Presenter;
    SetFramePresentedHook(nullptr);
    for (const bool bFullScreen : {true, false}) {
        SCOPED_TRACE(bFullScreen ? "flip in full screen" : "blit in a window");
        Display display(bFullScreen);
        ASSERT_TRUE(display.Ready());
        WindowThread window(display);
        s_lpWindow = &window;
        s_nHooks = 0;
        s_nPaintsInTime = 0;
        s_Presenter = std::this_thread::get_id();
        SetFramePresentedHook([](uint64_t) {
            if (std::this_thread::get_id() != s_Presenter) return;
            ++s_nHooks;
            if (s_lpWindow.load()->PaintAndWait()) ++s_nPaintsInTime;
        });
        for (int k = 1; k <= 3; ++k) {
            display.Draw(k);
            ASSERT_EQ(display.Present(), DD_OK);
        }
        SetFramePresentedHook(nullptr);
        EXPECT_EQ(s_nHooks.load(), 3);
        EXPECT_EQ(s_nPaintsInTime.load(), 3);
        EXPECT_EQ(PresentedFrameCount(), 3u) << "the repaints are no frames";
        s_lpWindow = nullptr;
    }
}

}  // namespace
