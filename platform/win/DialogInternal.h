#pragma once
// The dialog manager's own state, shared by the dialog, control, drawing and file-chooser code
// of the layer (not for game code). Everything here belongs to the thread that runs the
// dialogs, the user-interface thread.
#include <string>
#include <vector>

#include "platform/win/HostDialog.h"
#include "platform/win/WinDialog.h"

namespace dlg {

// The layer's own dialogs take resource ids no program template uses.
constexpr int kFileChooserResource = -1;
constexpr int kMessageBoxResource = -2;

struct Control {
    HWND hwnd = nullptr;
    int id = 0;
    DialogItemKind kind = DialogItemKind::Static;
    DWORD style = 0;
    RECT rc{};                  // pixels, relative to the dialog's client area
    bool checked = false;
    int selStart = 0, selEnd = 0;   // edit: byte offsets, start may exceed end (caret at start)
    int scroll = 0;                 // edit: first byte shown
    std::string composition;        // edit: the open composition (code page 932)
    UINT limit = 30000;             // edit: EM_LIMITTEXT
    // The control's text (a list box: its items) is in the project form (platform/win/WinFile.h):
    // names, such as a file chooser's name box, list and folder, or a box's lines that name a
    // file. A host character kept in byte marks is one character of it, shown as itself; an edit
    // box keeps what is typed in that form, so that every name the host can store can be typed.
    // Any other control shows its text as it is written, and an edit box holds what is typed as
    // it is: a "?" the player types there is a "?".
    bool projectForm = false;
    bool enabled = true;
    std::vector<std::string> items; // list box
    int current = -1;
    int top = 0;
};

struct Dialog {
    HWND hwnd = nullptr;
    int resourceId = 0;
    DIALOGTEMPLATE tpl;
    DLGPROC proc = nullptr;
    HWND owner = nullptr;
    bool modal = false;
    bool ended = false;
    INT_PTR result = 0;
    RECT rc{};                 // outer rectangle on the screen
    int frameX = 0, frameTop = 0;   // client origin inside the outer rectangle
    std::vector<Control> controls;
    HWND focus = nullptr;
    int defaultStage = 0;       // headless: 0 nothing done, 1 Enter given, 2 closed
    bool fileChooser = false;
};

Dialog* FindDialog(HWND hwnd);
Control* FindControl(HWND hwnd, Dialog** owner = nullptr);
Control* FindControlById(Dialog& dialog, int id);
std::vector<Dialog*> OpenDialogs();          // oldest first
Dialog* ActiveDialog();                      // the newest open dialog

// The outer rectangles of dialogs and controls, for the window placement calls; false when hwnd
// is neither.
bool DialogWindowRect(HWND hwnd, RECT* rect);
bool MoveDialogWindow(HWND hwnd, const RECT& rect);
bool IsDialogWindow(HWND hwnd);

// Sends WM_COMMAND (id, code) from a control to its dialog.
void NotifyParent(Dialog& dialog, const Control& control, WORD code);
// Presses a button as a click does (check boxes toggle, radios select, then BN_CLICKED).
void ClickControl(Dialog& dialog, Control& control);
// Text of an edit box typed at the caret (replacing the selection); refused past the limit.
void TypeIntoEdit(Dialog& dialog, Control& control, const std::string& cp932);
// A key event for the active dialog (through the thread's keyboard hooks first).
bool DeliverKey(int virtualKey, bool down);
void MarkDirty();
// Composes and, on the SDL host, presents the screen when something changed.
void PresentIfDirty();

// One character's length at text[i] (2 for a lead byte followed by a byte, else 1).
int CharLength(const std::string& text, size_t i);
// The start of the character before position (never inside a double-byte character).
int PreviousCharStart(const std::string& text, int position);
// The same for a text in the project form, in which a host character kept in byte marks is one
// character, or not (projectForm false: the two above); and for a control's own text.
int FormCharLength(bool projectForm, const std::string& text, size_t i);
int FormPreviousCharStart(bool projectForm, const std::string& text, int position);
int EditCharLength(const Control& edit, const std::string& text, size_t i);
int EditPreviousCharStart(const Control& edit, const std::string& text, int position);

// What the dialogs show of a text (UTF-8 for the dialog font): the text as it is written, or, in
// the project form, with the host's own characters for its byte marks; a control's text as that
// control holds it.
std::string ShownText(const std::string& cp932, bool projectForm = false);
std::string ShownText(const Control& control, const std::string& text);

const DIALOGHOSTHOOKS& HostHooks();

// Pixel conversion of dialog units.
int DluX(int x);
int DluY(int y);

// The rows a list box shows, and its first row moved so that its selected entry is among them.
int ListRows(const Control& list);
void ScrollListToCurrent(Control& list);

// Drawing of one dialog into a 640 x 480 screen.
void DrawDialog(const Dialog& dialog, std::vector<uint32_t>& screen);
int32_t TextWidth(const std::string& text, bool projectForm = false);   // as ShownText shows it
int32_t ShownWidth(const std::string& utf8);
// The pixels an edit box has for its text, between its margins.
int32_t EditTextRoom(const Control& edit);
// Breaks one line of text into lines no wider than width, between characters, preferring a blank.
std::vector<std::string> WrapText(const std::string& text, int32_t width, bool projectForm = false);

// The file choosers' take on a scripted action; false when the action does not apply.
bool FileChooserAction(Dialog& dialog, const DIALOGACTION& action);

}  // namespace dlg
