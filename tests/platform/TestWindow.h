#pragma once
// A window for tests that need a main window: its class is registered on first use, with the
// procedure given (the default procedure when none); and the close requests posted to it.
#include <cstdint>
#include <set>
#include <string>

#include "platform/win/WinMessage.h"

inline HWND CreateTestWindow(const char* lpClassName, WNDPROC lpfnProc = DefWindowProc)
{
    static std::set<std::string> registered;
    if (registered.insert(lpClassName).second) {
        WNDCLASSEX windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = lpfnProc;
        windowClass.lpszClassName = lpClassName;
        RegisterClassEx(&windowClass);
    }
    return CreateWindowEx(0, lpClassName, "test", 0, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
}

// Takes the messages queued for the window (for every window of the thread when it is null) and
// counts the close requests among them.
inline int32_t TakeCloseRequests(HWND hWindow)
{
    int32_t n = 0;
    MSG msg;
    while (PeekMessage(&msg, hWindow, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_CLOSE) ++n;
    }
    return n;
}
