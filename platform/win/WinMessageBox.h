#pragma once
// Message boxes. On the SDL host the box is drawn in the host window like the program's dialogs,
// from any thread, over any dialog open there: Enter presses the default button (the first of
// the style unless MB_DEFBUTTON2 or MB_DEFBUTTON3 names another), Tab and the arrows go from
// button to button, and Esc or the close box answer as a box closed without a choice (OK, No or
// Cancel). Before the host window is open an SDL box stands in; one that cannot be shown (no
// display) is written to standard error and answered as closed without a choice. Button labels
// follow the layer's language (platform/win/WinSystem.h). On the headless host the box is
// recorded and answered by the host's script (by default with the box's default button).
#include "platform/win/WinTypes.h"

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_ICONERROR = 0x00000010;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONWARNING = 0x00000030;
constexpr UINT MB_ICONINFORMATION = 0x00000040;
constexpr UINT MB_TYPEMASK = 0x0000000F;
constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
constexpr UINT MB_DEFMASK = 0x00000F00;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// The layer's own style bit: the box's text is in the project form (platform/win/WinFile.h),
// words with names put into them, and each name shows as the host names it. Without it the text
// shows as it is written, whatever it holds. It chooses no button and no icon.
constexpr UINT MB_PROJECTFORMTEXT = 0x10000000;

// Text and caption are code-page-932 text. Returns the button that closed the box.
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);
