/*
 * Shows message and error boxes. ShowMessageBox routes every box, using the registered full-screen
 * box only when both hooks are set and the full-screen query answers true, and otherwise a system
 * box owned by the active window. The error helpers add the error caption. The formatted ones
 * build their text in the project form first, and DebugErrorBoxF shows nothing and returns 0 while
 * the trace log is off.
 */
#include "core/MessageBox.h"

#include <atomic>
#include <cstdarg>
#include <string>

#include "core/Log.h"
#include "core/MainWindow.h"
#include "core/Text.h"
#include "platform/win/WinMessage.h"
#include "platform/win/WinMessageBox.h"

namespace {

// Atomic, so that hooks registered on one thread are seen by boxes shown from other threads.
std::atomic<FullScreenBoxProc> FullScreenBox{nullptr};
std::atomic<bool (*)()> IsFullScreenUp{nullptr};

}  // namespace

void SetFullScreenBoxHooks(const FullScreenBoxHooks& hooks)
{
    FullScreenBox = hooks.box;
    IsFullScreenUp = hooks.isFullScreenUp;
}

int ShowMessageBox(const char* text, const char* caption, UINT type)
{
    FullScreenBoxProc box = FullScreenBox.load();
    bool (*fullScreenUp)() = IsFullScreenUp.load();
    // A box shown before both hooks are registered, or while the display is not full screen, is a
    // system box.
    if (box != nullptr && fullScreenUp != nullptr && fullScreenUp()) return box(text, caption, type);
    return MessageBoxA(GetActiveWindow(), text, caption, type);
}

int ErrorBox(const char* text)
{
    return ShowMessageBox(text, "エラー", MB_OK);
}

int ProjectFormErrorBox(const char* text)
{
    return ShowMessageBox(text, "エラー", MB_OK | MB_PROJECTFORMTEXT);
}

int ErrorBoxF(const char* format, ...)
{
    std::string text;
    va_list args;
    va_start(args, format);
    FormatProjectFormV(text, format, args);
    va_end(args);
    return ProjectFormErrorBox(text.c_str());
}

int DebugErrorBoxF(const char* format, ...)
{
    if (TraceLogEnabled == 0) return 0;
    std::string text;
    va_list args;
    va_start(args, format);
    FormatProjectFormV(text, format, args);
    va_end(args);
    return ProjectFormErrorBox(text.c_str());
}

void ReportOutOfMemory()
{
    ErrorBox("メモリが不足しています！");
    // The close is requested only after the box has been answered.
    PostCloseRequest();
}
