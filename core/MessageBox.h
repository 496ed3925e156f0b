#pragma once
// Message and error boxes, shown by the thread that reports. While the graphics run full screen
// the graphics layer's own box is used, so the box can be seen and answered there.
#include "platform/win/WinTypes.h"

// The graphics layer's full-screen box and the facts that choose it. The graphics layer
// registers them when it starts; until then every box is a system box.
using FullScreenBoxProc = int (*)(const char* text, const char* caption, UINT type);
struct FullScreenBoxHooks {
    FullScreenBoxProc box = nullptr;
    bool (*isFullScreenUp)() = nullptr;   // graphics initialised and the display full screen
};
void SetFullScreenBoxHooks(const FullScreenBoxHooks& hooks);

// A box's text is shown as it is written ("?3A" as those three characters), unless its type
// holds MB_PROJECTFORMTEXT (platform/win/WinMessageBox.h): then it is in the project form and its
// names show as the host names them.
int ShowMessageBox(const char* text, const char* caption, UINT type);
int ErrorBox(const char* text);
// A text in the project form (platform/win/WinFile.h), in an error box.
int ProjectFormErrorBox(const char* text);
// The formatted boxes name files: each "%s" argument is in the project form, a name (a project
// path) as it is, any other text through ProjectFormOfText; the format's words show as written.
int ErrorBoxF(const char* format, ...) __attribute__((format(printf, 1, 2)));
int DebugErrorBoxF(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ReportOutOfMemory();
