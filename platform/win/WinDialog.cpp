// The dialog manager: dialogs from templates, their controls as child windows, focus and
// keyboard navigation, edit boxes with composition, window properties, the thread keyboard hook,
// and the headless host's scripted actions.
#include "platform/win/WinDialog.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

#include "platform/host/Host.h"
#include "platform/win/DialogInternal.h"
#include "platform/win/DialogScrollBar.h"
#include "platform/win/HostDialog.h"
#include "platform/win/HostInput.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinKeyboard.h"
#include "platform/win/WinMessage.h"

namespace dlg {
namespace {

// The screen the program sees: the host window's client area.
constexpr int kScreenWidth = kDialogScreenWidth;
constexpr int kScreenHeight = kDialogScreenHeight;
// Dialog placement, hit tests and the work area all use these two sizes, so the build fails if
// they ever differ from the kernel's screen.
static_assert(kScreenWidth == SCREEN_WIDTH && kScreenHeight == SCREEN_HEIGHT, "one screen for dialogs and windows");
// Frame sizes of the drawn windows, in pixels.
constexpr int kCaptionHeight = CAPTION_HEIGHT;
constexpr int kDialogFrame = DIALOG_FRAME;
// Dialog units of the program's 9-point dialog font: 1/4 of a 7-pixel average character across,
// 1/8 of a 12-pixel line down.
constexpr int kBaseUnitX = 7;
constexpr int kBaseUnitY = 12;

// ClassOf picks one of these names for each control, and RegisterClasses registers every one of
// them.
const char* const kDialogClass = "#32770";
const char* const kButtonClass = "Button";
const char* const kStaticClass = "Static";
const char* const kEditClass = "Edit";
const char* const kListClass = "ListBox";

// Keyed by resource id and built on first use; registering an id a second time replaces its
// template, and CreateDialogWindow fails for an id that has none.
std::map<int, DIALOGTEMPLATE>& Templates()
{
    static std::map<int, DIALOGTEMPLATE> templates;
    return templates;
}

// Open dialogs in creation order: ActiveDialog walks from the back, so the newest live dialog that
// has not ended is the active one. Each Dialog sits behind a unique_ptr, so its address does not
// move when the vector grows; a Dialog* stays valid until DestroyDialogState erases that entry.
std::vector<std::unique_ptr<Dialog>>& Dialogs()
{
    static std::vector<std::unique_ptr<Dialog>> dialogs;
    return dialogs;
}

// Rises with each push into Dialogs() and falls with each removal; reaching zero stops SDL text
// input and lets DialogBoxParamA present the program's own picture again.
std::atomic<int> g_nOpenDialogs{0};
// One focus for the whole manager, not one per dialog; each Dialog also remembers its own focus,
// and DestroyDialogState falls back to that when the focused window goes away.
HWND g_hFocus = nullptr;
std::atomic<bool> g_bDirty{true};   // marked from any thread (an uncovered window)
// Named properties per window; a dialog's entries and those of its controls are dropped with its
// state, and GetPropA drops the entries of windows that no longer exist.
std::map<HWND, std::map<std::string, HANDLE>> g_Props;
// Starts in the middle of the 640 x 480 screen; SetCursorPos keeps it on screen.
POINT g_Cursor{320, 240};
// When false, ImmGetContext gives every window a null context.
bool g_bInputMethod = true;
bool g_bJustCommitted = false;   // SDL: the Enter that confirmed a composition follows its text

// One keyboard hook: its procedure and the thread whose keys it sees. The HHOOK handed out is this
// object's address.
struct Hook {
    HOOKPROC proc;
    DWORD thread;
};
// Newest first, because SetWindowsHookExA inserts at the front: DeliverKey calls the calling
// thread's newest hook, and CallNextHookEx walks on to older ones.
std::vector<std::unique_ptr<Hook>> g_Hooks;

// Every access to the action queue and the recorded dialogs takes this lock.
std::mutex g_ScriptLock;
// Scripted actions in order; HeadlessStep takes one each time a modal loop goes idle.
std::deque<DIALOGACTION> g_Actions;
// One entry per dialog, taken once WM_INITDIALOG has run, so texts set there are included.
std::vector<RECORDEDDIALOG> g_Recorded;
DIALOGHOSTHOOKS g_HostHooks;
// Receives the rendered screen and the action's text for each Snapshot action; while it is null,
// snapshots do nothing.
bool (*g_SnapshotWriter)(const std::vector<uint32_t>&, const std::string&) = nullptr;

// Declared early because DialogWindowProc frees a modeless dialog's state on WM_DESTROY.
void DestroyDialogState(HWND hwnd);

// The lookup runs under the kernel lock; the returned shared_ptr keeps the window object alive
// after the lock is released.
std::shared_ptr<KernelWindow> KernelWindowOf(HWND hwnd)
{
    KernelLock lock(TheKernel().lock);
    return KernelFindWindow(hwnd);
}

// A window's text lives in the kernel window, not in Control. Edit operations read a copy here,
// change it and write it back with SetWindowTextRaw. An unknown handle gives an empty string.
std::string WindowTextOf(HWND hwnd)
{
    KernelLock lock(TheKernel().lock);
    std::shared_ptr<KernelWindow> window = KernelFindWindow(hwnd);
    return window ? window->text : std::string();
}

// Stores the text without sending messages or marking a redraw, so callers call MarkDirty
// themselves; an unknown handle is ignored.
void SetWindowTextRaw(HWND hwnd, const std::string& text)
{
    KernelLock lock(TheKernel().lock);
    if (std::shared_ptr<KernelWindow> window = KernelFindWindow(hwnd)) window->text = text;
}

// The kinds that ClickControl acts on and that Space clicks; statics, edit boxes and lists are not
// among them.
bool IsButtonKind(DialogItemKind kind)
{
    return kind == DialogItemKind::PushButton || kind == DialogItemKind::DefPushButton ||
           kind == DialogItemKind::AutoRadioButton || kind == DialogItemKind::AutoCheckBox;
}

// A disabled control never takes focus, and only buttons, edit boxes and lists ever do.
bool TakesFocus(const Control& c)
{
    return c.enabled && (IsButtonKind(c.kind) || c.kind == DialogItemKind::Edit || c.kind == DialogItemKind::ListBox);
}

// WM_SETTEXT replaces the text without touching the selection, so callers pull both ends into
// 0..size before use: with text "abc" and selEnd 7, selEnd becomes 3.
void ClampSelection(Control& c, const std::string& text)
{
    const int n = static_cast<int>(text.size());
    c.selStart = std::clamp(c.selStart, 0, n);
    c.selEnd = std::clamp(c.selEnd, 0, n);
}

// The class procedure of every control: the state that messages read and write.
LRESULT ControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Dialog* dialog = nullptr;
    // The owning dialog is needed only by BM_CLICK.
    Control* c = FindControl(hwnd, &dialog);
    // A handle that belongs to no dialog's controls gets 0 for every message.
    if (!c) return 0;
    switch (message) {
    case BM_GETCHECK:
        return c->checked ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK:
        // Any wParam other than BST_CHECKED unchecks the button.
        c->checked = wParam == BST_CHECKED;
        MarkDirty();
        return 0;
    case BM_CLICK:
        ClickControl(*dialog, *c);
        return 0;
    case EM_GETSEL: {
        ClampSelection(*c, WindowTextOf(hwnd));
        // selEnd is the caret and may lie before selStart, so the ends are put in order first. The
        // result packs lo into the low word and hi into the high word: a selection from 3 to 7
        // gives 0x00070003.
        const DWORD lo = static_cast<DWORD>(std::min(c->selStart, c->selEnd));
        const DWORD hi = static_cast<DWORD>(std::max(c->selStart, c->selEnd));
        if (wParam) *reinterpret_cast<DWORD*>(wParam) = lo;
        if (lParam) *reinterpret_cast<DWORD*>(lParam) = hi;
        return static_cast<LRESULT>(lo | (hi << 16));
    }
    case EM_SETSEL: {
        const std::string text = WindowTextOf(hwnd);
        const int n = static_cast<int>(text.size());
        // Going through intptr_t keeps a -1 passed in the unsigned WPARAM as -1.
        int start = static_cast<int>(static_cast<intptr_t>(wParam));
        int end = static_cast<int>(lParam);
        if (start < 0) {   // -1 removes the selection
            // The caret (selEnd), pulled into the text, becomes both ends, so nothing stays
            // selected.
            c->selStart = c->selEnd = std::clamp(c->selEnd, 0, n);
        } else {
            // A negative end, or one past the text, selects to the end: EM_SETSEL(0, -1) on
            // "hello" selects 0..5. A start past the end is clamped to the text's length, and a
            // start after the end is kept as given.
            if (end < 0 || end > n) end = n;
            c->selStart = std::min(start, n);
            c->selEnd = end;
        }
        MarkDirty();
        return 0;
    }
    case EM_LIMITTEXT:
        // A zero wParam restores the 30000-byte default; TypeIntoEdit measures the limit in bytes
        // of the whole text.
        c->limit = wParam ? static_cast<UINT>(wParam) : 30000u;
        return 0;
    case WM_SETTEXT:
        // A null text empties the box; returning 1 reports success.
        SetWindowTextRaw(hwnd, lParam ? reinterpret_cast<const char*>(lParam) : "");
        MarkDirty();
        return 1;
    case WM_GETTEXT:
        // wParam is the size of the caller's buffer.
        return GetWindowText(hwnd, reinterpret_cast<char*>(lParam), static_cast<int>(wParam));
    default:
        return 0;
    }
}

// The class procedure of dialog windows: the dialog procedure first, then the manager's
// defaults for what it leaves.
LRESULT DialogWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A handle that has no dialog state gets 0, and the dialog procedure never sees the message.
    Dialog* d = FindDialog(hwnd);
    if (!d) return 0;
    // With no dialog procedure, every message falls to the defaults below.
    const INT_PTR handled = d->proc ? d->proc(hwnd, message, wParam, lParam) : 0;
    // A modeless dialog's state is freed on WM_DESTROY whatever the procedure returned, and d is
    // not used after that. A modal dialog's state is freed by DialogBoxParamA once its loop ends.
    if (message == WM_DESTROY && !d->modal) {
        DestroyDialogState(hwnd);   // a modeless dialog ends with its window
        return handled;
    }
    // A nonzero result from the dialog procedure means it handled the message, so the defaults do
    // not run.
    if (handled) return handled;
    if (message == WM_CLOSE) {
        // The dialog procedure left it: the close box means Cancel.
        SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(2, BN_CLICKED), 0);
    }
    return 0;
}

void RegisterClasses()
{
    // The classes are registered once, by the first dialog created.
    static bool done = false;
    if (done) return;
    done = true;
    for (const char* name : {kButtonClass, kStaticClass, kEditClass, kListClass}) {
        // Every control class shares ControlProc; what a message does depends on the Control's
        // kind, not on its class.
        WNDCLASSEX cls{sizeof(WNDCLASSEX), 0, ControlProc, nullptr, name};
        RegisterClassEx(&cls);
    }
    WNDCLASSEX cls{sizeof(WNDCLASSEX), 0, DialogWindowProc, nullptr, kDialogClass};
    RegisterClassEx(&cls);
    // The scroll bar class is registered by its own module.
    RegisterScrollBarClass();
}

// Push buttons, check boxes, radio buttons and every kind not named here get the Button class.
const char* ClassOf(DialogItemKind kind)
{
    switch (kind) {
    case DialogItemKind::Edit: return kEditClass;
    case DialogItemKind::ListBox: return kListClass;
    case DialogItemKind::Static:
    case DialogItemKind::StaticPicture: return kStaticClass;
    default: return kButtonClass;
    }
}

// Takes the resource id, the caption, the rectangle and each control's id and raw text, plus the
// text as drawn, so hosts can compare. The texts are read under the kernel lock, and the script
// lock is held only for the push.
void RecordDialog(const Dialog& d)
{
    RECORDEDDIALOG rec{d.resourceId, WindowTextOf(d.hwnd), {}, d.rc, {}};
    for (const Control& c : d.controls) {
        rec.controls.emplace_back(c.id, WindowTextOf(c.hwnd));
        rec.shownTexts.push_back(ShownText(c, rec.controls.back().second));
    }
    std::lock_guard<std::mutex> lock(g_ScriptLock);
    g_Recorded.push_back(std::move(rec));
}

// Removes the first dialog with this handle along with its properties and its controls'
// properties, and clears the focus if it pointed into it. Erasing the entry destroys the Dialog,
// so callers find it again by handle rather than keep a pointer. With the focus gone, the newest
// remaining dialog's remembered focus takes over.
void DestroyDialogState(HWND hwnd)
{
    auto& all = Dialogs();
    for (auto it = all.begin(); it != all.end(); ++it) {
        if ((*it)->hwnd != hwnd) continue;
        for (const Control& c : (*it)->controls) {
            g_Props.erase(c.hwnd);
            if (g_hFocus == c.hwnd) g_hFocus = nullptr;
        }
        g_Props.erase(hwnd);
        if (g_hFocus == hwnd) g_hFocus = nullptr;
        // Erasing invalidates the iterator, so the loop stops at once.
        all.erase(it);
        --g_nOpenDialogs;
        break;
    }
    if (!g_hFocus) {
        if (Dialog* top = ActiveDialog()) g_hFocus = top->focus;
    }
    // Text input started by CreateDialogWindow ends when no dialog is left.
    if (g_nOpenDialogs == 0 && CurrentHost() == HostKind::Sdl && SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
    MarkDirty();
}

HWND CreateDialogWindow(int resourceId, HWND owner, DLGPROC proc, LPARAM param, bool modal)
{
    auto found = Templates().find(resourceId);
    // An unknown resource id returns null before anything is registered or created.
    if (found == Templates().end()) return nullptr;
    RegisterClasses();
    auto d = std::make_unique<Dialog>();
    d->resourceId = resourceId;
    d->tpl = found->second;
    d->proc = proc;
    d->owner = owner;
    d->modal = modal;
    // The chooser gets first say over scripted actions, and Enter on its list acts as a double
    // click.
    d->fileChooser = resourceId == kFileChooserResource;
    // WS_CAPTION is a mask of two bits, and both must be set for the caption's height to be added.
    const bool caption = (d->tpl.style & WS_CAPTION) == WS_CAPTION;
    d->frameX = kDialogFrame;
    d->frameTop = kDialogFrame + (caption ? kCaptionHeight : 0);
    // With a caption, a template 200 x 100 units gives 350 + 2 frames across and 150 + frameTop +
    // one frame down.
    const int width = DluX(d->tpl.cx) + 2 * kDialogFrame;
    const int height = DluY(d->tpl.cy) + d->frameTop + kDialogFrame;
    // Until the program moves it, a dialog sits in the middle of the screen.
    const int x = std::max(0, (kScreenWidth - width) / 2);
    // On a 640-pixel screen, a dialog 360 wide gets x = 140; a dialog larger than the screen sits
    // at 0 rather than off screen.
    const int y = std::max(0, (kScreenHeight - height) / 2);
    d->rc = RECT{x, y, x + width, y + height};
    Dialog* raw = d.get();
    Dialogs().push_back(std::move(d));
    ++g_nOpenDialogs;
    // The window exists before WM_CREATE reaches the class procedure, which finds the state
    // through the handle; the state is keyed once the handle is known.
    HWND hwnd = CreateWindowEx(0, kDialogClass, raw->tpl.caption.c_str(), raw->tpl.style, x, y, width, height,
                               nullptr, nullptr, nullptr, nullptr);
    // A failed window undoes the push and the count, so the manager is left as before.
    if (!hwnd) {
        Dialogs().pop_back();
        --g_nOpenDialogs;
        return nullptr;
    }
    // From here on, FindDialog(hwnd) finds this dialog.
    raw->hwnd = hwnd;
    for (const DIALOGITEM& item : raw->tpl.items) {
        Control c;
        c.id = item.id;
        c.kind = item.kind;
        c.style = item.style;
        // Pixels relative to the dialog's client area; DialogWindowRect adds the dialog's origin
        // and frame. The right and bottom edges come from the summed units, so x = 10 and cx = 50
        // give left 17 and right DluX(60) = 105.
        c.rc = RECT{DluX(item.x), DluY(item.y), DluX(item.x + item.cx), DluY(item.y + item.cy)};
        // Control windows are children of the dialog with zero size; the id goes in the menu
        // argument, as Win32 does for child windows.
        c.hwnd = CreateWindowEx(0, ClassOf(item.kind), item.text.c_str(), item.style, 0, 0, 0, 0, hwnd,
                                reinterpret_cast<void*>(static_cast<intptr_t>(item.id)), nullptr, nullptr);
        raw->controls.push_back(std::move(c));
    }
    // The first control that takes the focus has it unless WM_INITDIALOG sets another.
    for (Control& c : raw->controls) {
        // A focusable tab stop is preferred; the second loop takes any focusable control when none
        // is a tab stop.
        if (TakesFocus(c) && (c.style & WS_TABSTOP)) {
            raw->focus = c.hwnd;
            break;
        }
    }
    if (!raw->focus)
        for (Control& c : raw->controls)
            if (TakesFocus(c)) {
                raw->focus = c.hwnd;
                break;
            }
    HWND initialFocus = raw->focus;
    // Clearing the focus lets the code below tell whether WM_INITDIALOG set it.
    g_hFocus = nullptr;
    // A nonzero return asks the manager to focus the control passed in wParam.
    const LRESULT setDefaultFocus = SendMessage(hwnd, WM_INITDIALOG, reinterpret_cast<WPARAM>(initialFocus), param);
    // The procedure may have ended or destroyed the dialog during WM_INITDIALOG; then focus and
    // recording are skipped, but the handle is still returned.
    if (Dialog* again = FindDialog(hwnd)) {
        // Going through SetFocus sends EN_SETFOCUS to the procedure; a null initialFocus equals
        // the cleared focus, so SetFocus then does nothing.
        if (setDefaultFocus && !g_hFocus) SetFocus(initialFocus);
        // When nothing set the focus, the dialog's remembered focus is put in place without
        // notifications.
        if (!g_hFocus) g_hFocus = again->focus;
        if (CurrentHost() == HostKind::Sdl && SDL_WasInit(SDL_INIT_VIDEO)) SDL_StartTextInput();
        RecordDialog(*again);
    }
    MarkDirty();
    return hwnd;
}

// In the file chooser, FileChooserAction sees each action first and returns true when it has
// consumed it.
void ApplyAction(Dialog& d, const DIALOGACTION& a)
{
    if (d.fileChooser && FileChooserAction(d, a)) return;
    switch (a.kind) {
    case DialogActionKind::HostText:
        // One host text event per character, as a player types them.
        for (size_t i = 0; i < a.text.size();) {
            size_t n = 1;
            while (i + n < a.text.size() && (static_cast<uint8_t>(a.text[i + n]) & 0xC0) == 0x80) ++n;
            DialogHostText(a.text.substr(i, n));
            i += n;
        }
        return;
    case DialogActionKind::SetText:
    case DialogActionKind::Type:
    case DialogActionKind::Compose: {
        // SetText finds its box by id, while Type and Compose act on the focused control; a target
        // that is not an edit box is ignored.
        Control* c = a.kind == DialogActionKind::SetText ? FindControlById(d, a.nId) : FindControl(g_hFocus);
        if (!c || c->kind != DialogItemKind::Edit) return;
        // The focus moves first, so EN_SETFOCUS reaches the procedure before any EN_UPDATE or
        // EN_CHANGE.
        SetFocus(c->hwnd);
        if (a.kind == DialogActionKind::Compose) {
            c->composition = a.text;
            MarkDirty();
        } else if (a.kind == DialogActionKind::SetText) {
            // Selecting everything and typing once replaces the whole text through TypeIntoEdit,
            // so its limit and width checks apply and the change is notified once.
            c->selStart = 0;
            c->selEnd = static_cast<int>(WindowTextOf(c->hwnd).size());
            TypeIntoEdit(d, *c, a.text);
        } else {
            // Type goes one character at a time, like keystrokes: a character the box refuses is
            // dropped and the next ones are still tried.
            for (size_t i = 0; i < a.text.size();) {
                const int n = EditCharLength(*c, a.text, i);
                TypeIntoEdit(d, *c, a.text.substr(i, static_cast<size_t>(n)));
                i += static_cast<size_t>(n);
            }
        }
        return;
    }
    case DialogActionKind::Key:
        // Each change goes into the host's key state before delivery, so GetAsyncKeyState during
        // the handling sees it.
        HostSetKeyDown(a.nId, true);
        DeliverKey(a.nId, true);
        HostSetKeyDown(a.nId, false);
        DeliverKey(a.nId, false);
        return;
    case DialogActionKind::KeyDown:
        HostSetKeyDown(a.nId, true);
        DeliverKey(a.nId, true);
        return;
    case DialogActionKind::KeyUp:
        HostSetKeyDown(a.nId, false);
        DeliverKey(a.nId, false);
        return;
    case DialogActionKind::Click:
        if (Control* c = FindControlById(d, a.nId)) {
            // Only a control that can take focus is focused; ClickControl itself ignores a
            // disabled control.
            if (c->enabled && TakesFocus(*c)) SetFocus(c->hwnd);
            ClickControl(d, *c);
        }
        return;
    case DialogActionKind::Focus:
        if (Control* c = FindControlById(d, a.nId)) SetFocus(c->hwnd);
        return;
    case DialogActionKind::Close:
        // Posting lets the close reach the dialog through the modal loop's message queue.
        PostMessage(d.hwnd, WM_CLOSE, 0, 0);
        return;
    case DialogActionKind::Snapshot:
        // The writer's result is not used.
        if (g_SnapshotWriter) g_SnapshotWriter(RenderDialogScreen(), a.text);
        return;
    // Cancel and ChooseFile act only through the file chooser; in any other dialog they, like
    // unknown kinds, do nothing.
    default:
        return;
    }
}

// The headless host plays the next scripted action, or the default when none is left.
void HeadlessStep(Dialog& d)
{
    // Only the pop runs under the lock. The action runs without it, since an action that opens a
    // dialog reaches RecordDialog, which takes the same non-recursive mutex.
    DIALOGACTION action;
    bool have = false;
    {
        std::lock_guard<std::mutex> lock(g_ScriptLock);
        if (!g_Actions.empty()) {
            action = g_Actions.front();
            g_Actions.pop_front();
            have = true;
        }
    }
    if (have) {
        ApplyAction(d, action);
        return;
    }
    // A file chooser with no scripted action left is cancelled.
    if (d.fileChooser) {
        ApplyAction(d, DIALOGACTION{DialogActionKind::Cancel, 0, {}});
        return;
    }
    // Without a script, successive idle turns press Enter, then post a close, then end the dialog
    // with 0. defaultStage belongs to the dialog, so each dialog goes through the steps from the
    // start.
    if (d.defaultStage == 0) {
        d.defaultStage = 1;
        ApplyAction(d, DIALOGACTION{DialogActionKind::Key, VK_RETURN, {}});
    } else if (d.defaultStage == 1) {
        d.defaultStage = 2;
        PostMessage(d.hwnd, WM_CLOSE, 0, 0);
    } else {
        EndDialog(d.hwnd, 0);   // nothing ended it: give up on it rather than wait for ever
    }
}

// Drains every pending SDL event into the dialog handler on each idle turn.
void PumpSdlWithoutHost()
{
    // Before the program has given its window an event pump, the dialog reads the host itself.
    SDL_Event event;
    while (SDL_PollEvent(&event)) HostHandleSdlDialogEvent(event);
}

bool ThreadHasEventPump()
{
    KernelLock lock(TheKernel().lock);
    return KernelSelf(lock).eventPump != nullptr;
}

// A dialog opened from inside the thread's own event pump (a key or a click in another dialog
// opened it: the refusal box of a file chooser) would never see the host's events again, since
// the waits do not run the pump from inside itself. Its loop runs the pump itself; false when the
// thread is not inside its pump.
bool RunEventPumpFromInside()
{
    // The pump is copied under the kernel lock and called after the lock is released, so it does
    // not run while holding it.
    void (*pump)() = nullptr;
    {
        KernelLock lock(TheKernel().lock);
        const KernelThread& self = KernelSelf(lock);
        if (!self.eventPump || !self.inEventPump) return false;
        pump = self.eventPump;
    }
    pump();
    return true;
}

// Used when Tab lands on an edit box, so the next typing replaces its text.
void SelectAllInEdit(Control& c)
{
    c.selStart = 0;
    c.selEnd = static_cast<int>(WindowTextOf(c.hwnd).size());
    MarkDirty();
}

// The automatic radio buttons of c's group: the run of them around c in the dialog's order, each
// one with WS_GROUP starting a new group. Empty when c is none of them.
std::vector<Control*> RadioGroupOf(Dialog& d, const Control& c)
{
    // With controls R1 (WS_GROUP), R2, a button, R3 (WS_GROUP), R4: for R4 the button clears [R1,
    // R2], R3 starts a new run and the result is [R3, R4]; for R2 the button finds R2 in the run
    // and stops, giving [R1, R2].
    std::vector<Control*> group;
    for (Control& other : d.controls) {
        const bool radio = other.kind == DialogItemKind::AutoRadioButton;
        if (!radio || (other.style & WS_GROUP)) {
            if (std::find(group.begin(), group.end(), &c) != group.end()) break;
            group.clear();
        }
        if (radio) group.push_back(&other);
    }
    if (std::find(group.begin(), group.end(), &c) == group.end()) group.clear();
    return group;
}

// Tab and Shift+Tab go round the controls that take the focus and are tab stops, in the dialog's
// order from the one that has the focus. Of a group of radio buttons only one is a stop: the
// checked one, or the first when none is, so that Tab goes into the group at its choice and on
// out of it, and the arrow keys move inside it.
void MoveFocusByTab(Dialog& d, bool backwards)
{
    std::vector<size_t> stops;   // indexes into the controls
    // Equal to the size when the focus is on no control of this dialog.
    size_t focused = d.controls.size();
    for (size_t i = 0; i < d.controls.size(); ++i) {
        Control& c = d.controls[i];
        if (c.hwnd == g_hFocus) focused = i;
        if (!TakesFocus(c) || !(c.style & WS_TABSTOP)) continue;
        if (c.kind == DialogItemKind::AutoRadioButton) {
            const std::vector<Control*> group = RadioGroupOf(d, c);
            const auto checked = std::find_if(group.begin(), group.end(), [](const Control* r) { return r->checked; });
            // Skips radio buttons other than the checked one, or other than the first when none is
            // checked. c is a radio button, so its group holds at least c and front() is valid.
            if (checked != group.end() ? *checked != &c : group.front() != &c) continue;
        }
        stops.push_back(i);
    }
    if (stops.empty()) return;
    // The next stop after the focused control (which need not be a stop itself), coming round.
    size_t next = stops.front();
    if (focused == d.controls.size()) {
        // From outside the controls, Tab starts at the first stop and Shift+Tab at the last.
        next = backwards ? stops.back() : stops.front();
    } else if (backwards) {
        // Scanning in ascending order keeps the largest stop below the focus; with stops {1, 4, 7}
        // and focus 4, Shift+Tab gives 1, and from 1 it wraps to 7.
        next = stops.back();
        for (const size_t i : stops)
            if (i < focused) next = i;
    } else {
        // Scanning from the back keeps the smallest stop above the focus; with focus 7 none is
        // larger, so next stays at the first stop, 1.
        for (auto it = stops.rbegin(); it != stops.rend(); ++it)
            if (*it > focused) next = *it;
    }
    Control& target = d.controls[next];
    SetFocus(target.hwnd);
    if (target.kind == DialogItemKind::Edit) SelectAllInEdit(target);
}

// Arrow keys in a group of radio buttons: the next one of the group is focused and selected.
bool MoveInRadioGroup(Dialog& d, Control& c, bool forward)
{
    const std::vector<Control*> group = RadioGroupOf(d, c);
    if (group.empty()) return false;
    const int n = static_cast<int>(group.size());
    const int at = static_cast<int>(std::find(group.begin(), group.end(), &c) - group.begin());
    // Adding n - 1 steps back without going negative: with n = 3 and at = 0, going back gives
    // index 2.
    Control* target = group[static_cast<size_t>((at + (forward ? 1 : n - 1)) % n)];
    SetFocus(target->hwnd);
    // ClickControl checks the target, clears the rest of its group and sends BN_CLICKED.
    ClickControl(d, *target);
    return true;
}

void DeleteInEdit(Dialog& d, Control& c, bool forward)
{
    std::string text = WindowTextOf(c.hwnd);
    ClampSelection(c, text);
    int lo = std::min(c.selStart, c.selEnd), hi = std::max(c.selStart, c.selEnd);
    // A selection is deleted as it stands; with none, one character on the chosen side goes. In
    // "ab\r\ncd" with the caret at 4, Backspace finds "\r\n" at 2 and deletes both bytes.
    if (lo == hi) {
        // A line break "\r\n" goes as one, like a double-byte character.
        if (forward) {
            // Delete at the end and Backspace at the start change nothing and send no
            // notification.
            if (hi >= static_cast<int>(text.size())) return;
            hi += text.compare(static_cast<size_t>(hi), 2, "\r\n") == 0 ? 2 : EditCharLength(c, text, static_cast<size_t>(hi));
        } else {
            if (lo == 0) return;
            lo = lo >= 2 && text.compare(static_cast<size_t>(lo - 2), 2, "\r\n") == 0 ? lo - 2 : EditPreviousCharStart(c, text, lo);
        }
    }
    text.erase(static_cast<size_t>(lo), static_cast<size_t>(hi - lo));
    SetWindowTextRaw(c.hwnd, text);
    // The caret collapses where the deleted text began.
    c.selStart = c.selEnd = lo;
    MarkDirty();
    NotifyParent(d, c, EN_UPDATE);
    NotifyParent(d, c, EN_CHANGE);
}

void MoveCaret(Control& c, int key, bool extend)
{
    const std::string text = WindowTextOf(c.hwnd);
    ClampSelection(c, text);
    // selEnd is the caret and selStart the anchor; Shift moves only the caret and keeps the
    // anchor.
    int caret = c.selEnd;
    // Without Shift, Left or Right on a selection only collapses it to that side, like Win32 edit
    // boxes.
    if (!extend && c.selStart != c.selEnd && (key == VK_LEFT || key == VK_RIGHT)) {
        caret = key == VK_LEFT ? std::min(c.selStart, c.selEnd) : std::max(c.selStart, c.selEnd);
    } else if (key == VK_LEFT) {
        caret = caret > 0 ? EditPreviousCharStart(c, text, caret) : 0;
    } else if (key == VK_RIGHT) {
        if (caret < static_cast<int>(text.size())) caret += EditCharLength(c, text, static_cast<size_t>(caret));
    } else if (key == VK_HOME) {
        caret = 0;
    } else if (key == VK_END) {
        caret = static_cast<int>(text.size());
    }
    c.selEnd = caret;
    if (!extend) c.selStart = caret;
    MarkDirty();
}

// Enter goes to the focused push button, else to the first enabled default button, else it sends
// the OK command, id 1, to the dialog.
void PressDefault(Dialog& d)
{
    Control* focused = FindControl(g_hFocus);
    if (focused && (focused->kind == DialogItemKind::PushButton || focused->kind == DialogItemKind::DefPushButton)) {
        ClickControl(d, *focused);
        return;
    }
    for (Control& c : d.controls)
        if (c.kind == DialogItemKind::DefPushButton && c.enabled) {
            ClickControl(d, c);
            return;
        }
    SendMessage(d.hwnd, WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), 0);
}

// The dialog manager's own keys, after the hooks have seen them.
void HandleKeyDown(Dialog& d, int key)
{
    Control* c = FindControl(g_hFocus);
    // While a composition is open, every key goes to it; keys other than the three below are
    // dropped.
    if (c && c->kind == DialogItemKind::Edit && !c->composition.empty()) {
        // The open composition takes the key: Enter confirms it, Esc drops it, Backspace edits it.
        if (key == VK_RETURN) {
            std::string text = c->composition;
            c->composition.clear();
            TypeIntoEdit(d, *c, text);
        } else if (key == VK_ESCAPE) {
            c->composition.clear();
        } else if (key == VK_BACK) {
            // The composition is not empty here, so the last character, measured by the box's own
            // rules, is cut off.
            c->composition.erase(static_cast<size_t>(EditPreviousCharStart(*c, c->composition, static_cast<int>(c->composition.size()))));
        }
        MarkDirty();
        return;
    }
    // DialogHostText sets the flag when committed text arrives while a composition is open; the
    // Enter that follows is dropped, and any other key clears the flag.
    if (key == VK_RETURN && g_bJustCommitted) {
        g_bJustCommitted = false;   // the Enter that confirmed the host's composition
        return;
    }
    g_bJustCommitted = false;
    // Shift comes from the host's key state, which HostSetKeyDown keeps.
    const bool shift = GetAsyncKeyState(VK_SHIFT) & 0x8000;
    switch (key) {
    case VK_TAB:
        MoveFocusByTab(d, shift);
        return;
    case VK_RETURN:
        // In the file chooser, Enter on the list acts as a double click on its current item.
        if (c && c->kind == DialogItemKind::ListBox && d.fileChooser) {
            SendMessage(d.hwnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(c->id), BN_DOUBLECLICKED), reinterpret_cast<LPARAM>(c->hwnd));
            return;
        }
        PressDefault(d);
        return;
    case VK_ESCAPE:
        // Escape sends Cancel, id 2, whatever has the focus.
        SendMessage(d.hwnd, WM_COMMAND, MAKEWPARAM(2, BN_CLICKED), 0);
        return;
    case VK_SPACE:
        // Space clicks a focused button and is otherwise ignored; characters typed into a box
        // arrive as host text, not here.
        if (c && IsButtonKind(c->kind)) ClickControl(d, *c);
        return;
    default:
        break;
    }
    if (!c) return;
    if (c->kind == DialogItemKind::Edit) {
        // Other keys in an edit box are ignored.
        if (key == 'A' && (GetAsyncKeyState(VK_CONTROL) & 0x8000)) SelectAllInEdit(*c);
        else if (key == VK_BACK) DeleteInEdit(d, *c, false);
        else if (key == VK_DELETE) DeleteInEdit(d, *c, true);
        else if (key == VK_LEFT || key == VK_RIGHT || key == VK_HOME || key == VK_END) MoveCaret(*c, key, shift);
        return;
    }
    if (c->kind == DialogItemKind::ListBox) {
        const int n = static_cast<int>(c->items.size());
        if (n == 0) return;
        int cur = c->current;
        // Moves stop at the ends rather than wrap: Up on row 0 stays at 0.
        if (key == VK_UP) cur = std::max(0, cur - 1);
        else if (key == VK_DOWN) cur = std::min(n - 1, cur + 1);
        else if (key == VK_HOME) cur = 0;
        else if (key == VK_END) cur = n - 1;
        else return;
        c->current = cur;
        ScrollListToCurrent(*c);
        MarkDirty();
        // Code 1 in the high word reports the list's selection change to the dialog.
        SendMessage(d.hwnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(c->id), 1), reinterpret_cast<LPARAM>(c->hwnd));
        return;
    }
    if (c->kind == DialogItemKind::AutoRadioButton && (key == VK_UP || key == VK_DOWN || key == VK_LEFT || key == VK_RIGHT)) {
        MoveInRadioGroup(d, *c, key == VK_DOWN || key == VK_RIGHT);
        return;
    }
    // On other controls, the arrow keys move the focus as Shift+Tab and Tab do.
    if (key == VK_UP || key == VK_LEFT) MoveFocusByTab(d, true);
    else if (key == VK_DOWN || key == VK_RIGHT) MoveFocusByTab(d, false);
}

}  // namespace

// ---- Shared helpers ------------------------------------------------------------------------

bool DialogWindowRect(HWND hwnd, RECT* rect)
{
    // A dialog's rectangle is already in screen coordinates; a control's is moved out of the
    // dialog's client area by adding the dialog's origin and its frame.
    if (Dialog* d = FindDialog(hwnd)) {
        *rect = d->rc;
        return true;
    }
    Dialog* owner = nullptr;
    if (Control* c = FindControl(hwnd, &owner)) {
        const int ox = owner->rc.left + owner->frameX, oy = owner->rc.top + owner->frameTop;
        *rect = RECT{c->rc.left + ox, c->rc.top + oy, c->rc.right + ox, c->rc.bottom + oy};
        return true;
    }
    return false;
}

// An unknown handle changes nothing and returns false.
bool MoveDialogWindow(HWND hwnd, const RECT& rect)
{
    if (Dialog* d = FindDialog(hwnd)) {
        d->rc = rect;
    } else if (Control* c = FindControl(hwnd)) {
        c->rc = rect;
    } else {
        return false;
    }
    MarkDirty();
    return true;
}

bool IsDialogWindow(HWND hwnd) { return FindDialog(hwnd) != nullptr || FindControl(hwnd) != nullptr; }

// Four units across make one 7-pixel character and eight units down one 12-pixel line: DluX(10) =
// 17 and DluY(10) = 15, truncated.
int DluX(int x) { return x * kBaseUnitX / 4; }
int DluY(int y) { return y * kBaseUnitY / 8; }

// A code page 932 lead byte followed by another byte counts as 2; a lead byte in the last position
// counts as 1, so a cut-off character never reaches past the string. i must be inside the text.
int CharLength(const std::string& text, size_t i)
{
    const auto b = static_cast<uint8_t>(text[i]);
    const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    return lead && i + 1 < text.size() ? 2 : 1;
}

namespace {

// The start of the character before position, characters measured by length(text, i).
template <typename Length>
int PreviousStart(const std::string& text, int position, Length length)
{
    // Walks forward from the start, because a trailing byte can have the value of a lead byte, so
    // a backward scan could not tell where a character begins. With "a" and a double-byte
    // character after it, position 3 gives 1, and position 0 gives 0.
    int start = 0;
    for (size_t i = 0; i < text.size() && static_cast<int>(i) < position;) {
        start = static_cast<int>(i);
        i += static_cast<size_t>(length(text, i));
    }
    return start;
}

}  // namespace

int PreviousCharStart(const std::string& text, int position)
{
    return PreviousStart(text, position, CharLength);
}

int FormCharLength(bool projectForm, const std::string& text, size_t i)
{
    // A position past the end counts as 1 in the project's form.
    if (!projectForm) return CharLength(text, i);
    return i < text.size() ? static_cast<int>(ProjectCharLength(text, i)) : 1;
}

int FormPreviousCharStart(bool projectForm, const std::string& text, int position)
{
    return PreviousStart(text, position,
                         [projectForm](const std::string& t, size_t i) { return FormCharLength(projectForm, t, i); });
}

int EditCharLength(const Control& edit, const std::string& text, size_t i)
{
    // Each edit box measures characters by its own form: path boxes by ProjectCharLength, the
    // others as code page 932.
    return FormCharLength(edit.projectForm, text, i);
}

int EditPreviousCharStart(const Control& edit, const std::string& text, int position)
{
    return FormPreviousCharStart(edit.projectForm, text, position);
}

Dialog* FindDialog(HWND hwnd)
{
    // A null handle never matches; the search is a linear walk over every dialog.
    if (!hwnd) return nullptr;
    for (auto& d : Dialogs())
        if (d->hwnd == hwnd) return d.get();
    return nullptr;
}

Control* FindControl(HWND hwnd, Dialog** owner)
{
    if (!hwnd) return nullptr;
    // Besides the control, it reports the dialog that owns it, which notifications need.
    for (auto& d : Dialogs())
        for (Control& c : d->controls)
            if (c.hwnd == hwnd) {
                if (owner) *owner = d.get();
                return &c;
            }
    return nullptr;
}

Control* FindControlById(Dialog& dialog, int id)
{
    for (Control& c : dialog.controls)
        if (c.id == id) return &c;
    return nullptr;
}

std::vector<Dialog*> OpenDialogs()
{
    std::vector<Dialog*> out;
    // Dialogs still being created, before their handle is set, are left out.
    for (auto& d : Dialogs())
        if (d->hwnd) out.push_back(d.get());
    return out;
}

Dialog* ActiveDialog()
{
    auto& all = Dialogs();
    // A modal dialog that has ended stays in the list until its loop destroys it, but it is
    // skipped here, so keys and clicks go to the dialog below.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if ((*it)->hwnd && !(*it)->ended) return it->get();
    return nullptr;
}

void NotifyParent(Dialog& dialog, const Control& control, WORD code)
{
    // The message is sent, so the dialog procedure runs before the caller goes on.
    SendMessage(dialog.hwnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(control.id), code),
                reinterpret_cast<LPARAM>(control.hwnd));
}

void ClickControl(Dialog& dialog, Control& control)
{
    // A disabled control gets no click and sends no notification; check boxes toggle, push buttons
    // only notify, and non-button kinds return without either.
    if (!control.enabled) return;
    if (control.kind == DialogItemKind::AutoCheckBox) {
        control.checked = !control.checked;
    } else if (control.kind == DialogItemKind::AutoRadioButton) {
        // Selecting one radio button clears the others of its group.
        size_t first = 0, last = dialog.controls.size();
        const size_t at = static_cast<size_t>(&control - dialog.controls.data());
        // Counts down from at through 0: a non-radio control puts the group's start after it, a
        // WS_GROUP radio button starts it; when neither is found, it starts at 0.
        for (size_t i = at + 1; i-- > 0;) {
            if (dialog.controls[i].kind != DialogItemKind::AutoRadioButton) { first = i + 1; break; }
            if (dialog.controls[i].style & WS_GROUP) { first = i; break; }
        }
        // The group ends before the next non-radio control or the next radio button with WS_GROUP,
        // or at the end of the controls.
        for (size_t i = at + 1; i < dialog.controls.size(); ++i)
            if (dialog.controls[i].kind != DialogItemKind::AutoRadioButton || (dialog.controls[i].style & WS_GROUP)) {
                last = i;
                break;
            }
        // With R1 (WS_GROUP), R2, R3 and a click on R3, R1 through R3 are cleared and R3 is then
        // checked.
        for (size_t i = first; i < last; ++i) dialog.controls[i].checked = false;
        control.checked = true;
    } else if (!IsButtonKind(control.kind)) {
        return;
    }
    MarkDirty();
    NotifyParent(dialog, control, BN_CLICKED);
}

namespace {

// The width of a box's widest line as the box shows it (its owner may break its text with CR LF).
int32_t WidestLine(const Control& edit, const std::string& text)
{
    int32_t widest = 0;
    // start may equal the size, so empty text or text ending in CR LF measures an empty last line;
    // start then passes the end and the loop stops.
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        widest = std::max(widest, ShownWidth(ShownText(edit, text.substr(start, end - start))));
        start = end + 2;
    }
    return widest;
}

}  // namespace

void TypeIntoEdit(Dialog& dialog, Control& c, const std::string& cp932)
{
    std::string text = WindowTextOf(c.hwnd);
    ClampSelection(c, text);
    const int lo = std::min(c.selStart, c.selEnd), hi = std::max(c.selStart, c.selEnd);
    // The limit counts bytes of the text that would result: with limit 8, a 6-byte text with 2
    // bytes selected and 3 typed gives 7, which is taken. A refused insertion changes nothing and
    // notifies nothing.
    if (text.size() - static_cast<size_t>(hi - lo) + cp932.size() > c.limit) return;   // refused like a full box
    text.replace(static_cast<size_t>(lo), static_cast<size_t>(hi - lo), cp932);
    // Only the copy has been changed so far, so a refusal for width leaves the box as it was.
    if (!(c.style & ES_AUTOHSCROLL) && WidestLine(c, text) > EditTextRoom(c)) return;   // and past its width
    SetWindowTextRaw(c.hwnd, text);
    // The caret lands after the inserted bytes, with nothing selected.
    c.selStart = c.selEnd = lo + static_cast<int>(cp932.size());
    MarkDirty();
    NotifyParent(dialog, c, EN_UPDATE);
    NotifyParent(dialog, c, EN_CHANGE);
}

bool DeliverKey(int virtualKey, bool down)
{
    Dialog* d = ActiveDialog();
    // With no active dialog the key is not taken, and the host handles it itself.
    if (!d) return false;
    const DWORD self = GetCurrentThreadId();
    // Down keys pass 1 as the hook's lParam; up keys pass one fixed up value.
    const LPARAM lParam = down ? 1 : static_cast<LPARAM>(static_cast<intptr_t>(static_cast<int32_t>(0xC0000001u)));
    // Only the calling thread's newest hook is called here; a nonzero return swallows the key.
    for (auto& hook : g_Hooks) {
        if (hook->thread != self) continue;
        if (hook->proc(HC_ACTION, static_cast<WPARAM>(virtualKey), lParam) != 0) return true;   // swallowed
        break;   // the hook passes the key on to the next hooks itself (CallNextHookEx)
    }
    // Key ups never reach the manager's own handling but still count as taken.
    if (!down) return true;
    // The hook may have ended a dialog or opened one, so the active dialog is found again.
    if (Dialog* still = ActiveDialog()) HandleKeyDown(*still, virtualKey);
    return true;
}

void MarkDirty() { g_bDirty = true; }

void PresentIfDirty()
{
    // The exchange clears the flag in one step, so a mark made while the screen renders causes
    // another present; the flag is cleared even when nothing is drawn.
    if (!g_bDirty.exchange(false)) return;
    if (CurrentHost() != HostKind::Sdl || !g_HostHooks.present) return;
    std::vector<uint32_t> screen = RenderDialogScreen();
    g_HostHooks.present(screen.data(), kScreenWidth, kScreenHeight);
}

}  // namespace dlg

using namespace dlg;

// ---- Templates and dialogs -------------------------------------------------------------

void RegisterDialogTemplate(int resourceId, const DIALOGTEMPLATE& dialogTemplate)
{
    // Registering an id a second time replaces its template.
    Templates()[resourceId] = dialogTemplate;
}

bool HasDialogTemplate(int resourceId) { return Templates().count(resourceId) != 0; }

INT_PTR DialogBoxParamA(HINSTANCE, int resourceId, HWND owner, DLGPROC proc, LPARAM param)
{
    HWND hwnd = CreateDialogWindow(resourceId, owner, proc, param, true);
    // Returns -1 when there is no template or the window cannot be made.
    if (!hwnd) return -1;
    // An owner that was disabled before the dialog stays disabled after it.
    const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (owner) EnableWindow(owner, 0);
    bool quit = false;
    int quitCode = 0;
    for (;;) {
        // Handling a message can destroy the state, so the dialog is found again on every turn.
        Dialog* d = FindDialog(hwnd);
        if (!d || d->ended) break;
        MSG msg;
        // Every queued message is dispatched before any idle work; presenting and scripted steps
        // run only when the queue is empty.
        if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // The program is ending: the dialog ends too and the quit goes on to the caller's loop.
                quit = true;
                quitCode = static_cast<int>(msg.wParam);
                EndDialog(hwnd, 0);
                break;
            }
            DispatchMessage(&msg);
            continue;
        }
        PresentIfDirty();
        if (RunEventPumpFromInside()) {
            d = FindDialog(hwnd);   // the host's events may have ended it
            // continue goes back to the top, where an ended or vanished dialog stops the loop.
            if (!d || d->ended) continue;
        }
        if (IsHeadless()) {
            // Headless runs take one scripted step per idle turn and do not sleep.
            HeadlessStep(*d);
        } else {
            // Until the program gives this thread an event pump, the dialog reads SDL itself, then
            // sleeps 5 ms between turns.
            if (!ThreadHasEventPump() && SDL_WasInit(SDL_INIT_VIDEO)) PumpSdlWithoutHost();
            Sleep(5);
        }
    }
    INT_PTR result = 0;
    if (Dialog* d = FindDialog(hwnd)) result = d->result;
    // The window may already be gone; the state is freed here for modal dialogs, since
    // DialogWindowProc frees only modeless ones.
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    DestroyDialogState(hwnd);
    if (owner && ownerWasEnabled) EnableWindow(owner, 1);
    // The quit is posted again, so the caller's own loop also ends.
    if (quit) PostQuitMessage(quitCode);
    // When the last dialog closes on the SDL host, the screen is presented at once instead of
    // waiting for the next mark.
    if (g_HostHooks.present && CurrentHost() == HostKind::Sdl && g_nOpenDialogs == 0) {
        // The game's own picture comes back at once, before its next frame.
        std::vector<uint32_t> screen = RenderDialogScreen();
        g_HostHooks.present(screen.data(), kScreenWidth, kScreenHeight);
    }
    return result;
}

HWND CreateDialogParamA(HINSTANCE, int resourceId, HWND owner, DLGPROC proc, LPARAM param)
{
    return CreateDialogWindow(resourceId, owner, proc, param, false);
}

BOOL EndDialog(HWND dialog, INT_PTR result)
{
    // Only marks the dialog: a modal loop notices and destroys it, while a modeless dialog keeps
    // its window but is no longer the active one.
    Dialog* d = FindDialog(dialog);
    if (!d) return 0;
    d->result = result;
    d->ended = true;
    MarkDirty();
    return 1;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    HWND item = GetDlgItem(dialog, id);
    if (!item) return 0;
    // Goes through BM_SETCHECK, so only BST_CHECKED checks the button.
    SendMessage(item, BM_SETCHECK, check, 0);
    return 1;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    HWND item = GetDlgItem(dialog, id);
    return item ? static_cast<UINT>(SendMessage(item, BM_GETCHECK, 0, 0)) : 0;
}

// ---- Focus, state, placement -------------------------------------------------------------

HWND SetFocus(HWND hwnd)
{
    HWND previous = g_hFocus;
    // Focusing the window that already has the focus sends no notifications.
    if (hwnd == previous) return previous;
    Dialog* oldOwner = nullptr;
    Control* old = FindControl(previous, &oldOwner);
    Dialog* newOwner = nullptr;
    Control* c = FindControl(hwnd, &newOwner);
    // The new focus is in place before the notifications, so a procedure that calls GetFocus on
    // EN_KILLFOCUS sees the new window.
    g_hFocus = hwnd;
    // The dialog remembers it, so DestroyDialogState can give it back the focus.
    if (newOwner) newOwner->focus = hwnd;
    MarkDirty();
    if (old && old->kind == DialogItemKind::Edit) {
        // Leaving an edit box drops its open composition.
        old->composition.clear();
        NotifyParent(*oldOwner, *old, EN_KILLFOCUS);
    }
    if (c && c->kind == DialogItemKind::Edit) NotifyParent(*newOwner, *c, EN_SETFOCUS);
    return previous;
}

HWND GetFocus() { return g_hFocus; }

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    if (Control* c = FindControl(hwnd)) {
        const bool wasDisabled = !c->enabled;
        c->enabled = enable != 0;
        MarkDirty();
        // Returns whether the control was disabled before.
        return wasDisabled;
    }
    // For windows that are not controls, only a flag is kept here, and it serves only this return
    // value.
    static std::map<HWND, bool> disabled;   // other windows: only the flag
    const bool wasDisabled = disabled[hwnd];
    disabled[hwnd] = !enable;
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    if (Control* c = FindControl(hwnd)) return c->enabled;
    return IsWindow(hwnd);
}

HWND GetParent(HWND hwnd)
{
    KernelLock lock(TheKernel().lock);
    std::shared_ptr<KernelWindow> window = KernelFindWindow(hwnd);
    return window ? window->parent : nullptr;
}

int GetDlgCtrlID(HWND hwnd)
{
    KernelLock lock(TheKernel().lock);
    std::shared_ptr<KernelWindow> window = KernelFindWindow(hwnd);
    return window ? window->id : 0;
}

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index)
{
    // The window procedure is read from the kernel window.
    if (index == GWLP_WNDPROC) {
        std::shared_ptr<KernelWindow> window = KernelWindowOf(hwnd);
        return window ? reinterpret_cast<LONG_PTR>(window->proc) : 0;
    }
    // Index -16 reads the style of a dialog or a control; any other index gives 0.
    if (Dialog* d = FindDialog(hwnd)) return index == -16 ? static_cast<LONG_PTR>(d->tpl.style) : 0;
    if (Control* c = FindControl(hwnd)) return index == -16 ? static_cast<LONG_PTR>(c->style) : 0;
    return 0;
}

LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value)
{
    if (index == GWLP_WNDPROC) {
        // A null procedure is refused and 0 is returned; otherwise the previous procedure comes
        // back so the caller can chain to it through CallWindowProcA.
        if (!value) return 0;
        KernelLock lock(TheKernel().lock);
        std::shared_ptr<KernelWindow> window = KernelFindWindow(hwnd);
        if (!window) return 0;
        WNDPROC previous = window->proc;
        window->proc = reinterpret_cast<WNDPROC>(value);
        return reinterpret_cast<LONG_PTR>(previous);
    }
    // Only a dialog's style can be written; a control's style or another index gives 0.
    if (Dialog* d = FindDialog(hwnd); d && index == -16) {
        const LONG_PTR previous = static_cast<LONG_PTR>(d->tpl.style);
        d->tpl.style = static_cast<DWORD>(value);
        return previous;
    }
    return 0;
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

// ---- Properties ----------------------------------------------------------------------------

BOOL SetPropA(HWND hwnd, const char* name, HANDLE value)
{
    // Windows that no longer exist are refused; the name is stored as a std::string key.
    if (!name || !IsWindow(hwnd)) return 0;
    g_Props[hwnd][name] = value;
    return 1;
}

HANDLE GetPropA(HWND hwnd, const char* name)
{
    if (!name) return nullptr;
    auto it = g_Props.find(hwnd);
    if (it == g_Props.end()) return nullptr;
    // A window that has gone loses all its properties the first time one is looked up.
    if (!IsWindow(hwnd)) {
        g_Props.erase(it);
        return nullptr;
    }
    auto prop = it->second.find(name);
    return prop == it->second.end() ? nullptr : prop->second;
}

HANDLE RemovePropA(HWND hwnd, const char* name)
{
    auto it = g_Props.find(hwnd);
    if (!name || it == g_Props.end()) return nullptr;
    auto prop = it->second.find(name);
    if (prop == it->second.end()) return nullptr;
    HANDLE value = prop->second;
    // The window's entry stays even when its last property is removed.
    it->second.erase(prop);
    return value;
}

// ---- Metrics, cursor ----------------------------------------------------------------------

BOOL SystemParametersInfoA(UINT action, UINT, void* out, UINT)
{
    // The only answer given is the work area, which is the whole screen.
    if (action != SPI_GETWORKAREA || !out) return 0;
    *static_cast<RECT*>(out) = RECT{0, 0, kScreenWidth, kScreenHeight};
    return 1;
}

BOOL SetCursorPos(int x, int y)
{
    // On the 640 x 480 screen, (700, -5) becomes (639, 0).
    g_Cursor = POINT{std::clamp(x, 0, kScreenWidth - 1), std::clamp(y, 0, kScreenHeight - 1)};
    return 1;
}

BOOL GetCursorPos(POINT* point)
{
    if (!point) return 0;
    *point = g_Cursor;
    return 1;
}

// ---- Keyboard hook, input method ----------------------------------------------------------

HHOOK SetWindowsHookExA(int kind, HOOKPROC proc, HINSTANCE, DWORD threadId)
{
    // Only keyboard hooks are taken; thread 0 means the calling thread.
    if (kind != WH_KEYBOARD || !proc) return nullptr;
    g_Hooks.insert(g_Hooks.begin(), std::make_unique<Hook>(Hook{proc, threadId ? threadId : GetCurrentThreadId()}));
    return g_Hooks.front().get();
}

BOOL UnhookWindowsHookEx(HHOOK hook)
{
    auto it = std::find_if(g_Hooks.begin(), g_Hooks.end(), [&](const auto& h) { return h.get() == hook; });
    if (it == g_Hooks.end()) return 0;
    g_Hooks.erase(it);
    return 1;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam)
{
    auto it = std::find_if(g_Hooks.begin(), g_Hooks.end(), [&](const auto& h) { return h.get() == hook; });
    if (it == g_Hooks.end()) return 0;
    // Passes the key to the next older hook of the calling thread; past the last one, or for an
    // unknown handle, 0 means the key is not swallowed.
    for (++it; it != g_Hooks.end(); ++it)
        if ((*it)->thread == GetCurrentThreadId()) return (*it)->proc(code, wParam, lParam);
    return 0;
}

HIMC ImmGetContext(HWND hwnd)
{
    if (!g_bInputMethod || !IsWindow(hwnd)) return nullptr;
    // The context is the window handle itself.
    return reinterpret_cast<HIMC>(hwnd);
}

BOOL ImmReleaseContext(HWND, HIMC context) { return context != nullptr; }

LONG ImmGetCompositionStringA(HIMC context, DWORD index, void* buffer, DWORD size)
{
    // Only the composition string is answered, and it is taken from the focused control whatever
    // the context.
    if (!context || index != GCS_COMPSTR) return 0;
    Control* c = FindControl(g_hFocus);
    const std::string text = c ? c->composition : std::string();
    // A zero size or null buffer asks for the length; otherwise at most size bytes are copied,
    // with no terminator added.
    if (size == 0 || !buffer) return static_cast<LONG>(text.size());
    const size_t n = std::min<size_t>(size, text.size());
    std::copy_n(text.data(), n, static_cast<char*>(buffer));
    return static_cast<LONG>(n);
}

// ---- The hosts' side -----------------------------------------------------------------------

void SetDialogHostHooks(const DIALOGHOSTHOOKS& hooks) { g_HostHooks = hooks; }
const DIALOGHOSTHOOKS& dlg::HostHooks() { return g_HostHooks; }
void SetDialogSnapshotWriter(bool (*writer)(const std::vector<uint32_t>&, const std::string&))
{
    g_SnapshotWriter = writer;
}

bool DialogIsOpen() { return g_nOpenDialogs > 0; }

bool DialogHostKey(int virtualKey, bool down) { return DeliverKey(virtualKey, down); }

bool DialogHostText(const std::string& utf8)
{
    Dialog* owner = nullptr;
    Control* c = FindControl(g_hFocus, &owner);
    // Text for a focus that is not an edit box is swallowed while a dialog is active, and left to
    // the host otherwise.
    if (!c || c->kind != DialogItemKind::Edit) return ActiveDialog() != nullptr;
    // Text that arrives while a composition is open commits it, so HandleKeyDown drops the next
    // Enter.
    g_bJustCommitted = !c->composition.empty();
    c->composition.clear();
    // A box that holds a path takes every character a host name may hold, in the path's own
    // form. Any other box refuses text it cannot hold exactly whole, as text past its limit: a
    // character put in its place would change what the player typed without a word.
    std::string text;
    if (c->projectForm) {
        text = ProjectPathOfTypedName(utf8);
    } else if (!Utf8ToCp932Exact(utf8, &text)) {
        MarkDirty();
        return true;
    }
    // One character at a time, so the limit and width checks refuse single characters, not the
    // whole text.
    for (size_t i = 0; i < text.size();) {
        const int n = EditCharLength(*c, text, i);
        TypeIntoEdit(*owner, *c, text.substr(i, static_cast<size_t>(n)));
        i += static_cast<size_t>(n);
    }
    return true;
}

bool DialogHostComposition(const std::string& utf8)
{
    Control* c = FindControl(g_hFocus);
    if (!c || c->kind != DialogItemKind::Edit) return ActiveDialog() != nullptr;
    // A new composition replaces the old one, converted to the box's own form.
    c->composition = c->projectForm ? ProjectPathOfTypedName(utf8) : Utf8ToCp932(utf8);
    MarkDirty();
    return true;
}

bool DialogHostClick(int32_t x, int32_t y)
{
    Dialog* d = ActiveDialog();
    if (!d) return false;
    // Host screen coordinates become the dialog's client coordinates.
    const int cx = x - d->rc.left - d->frameX, cy = y - d->rc.top - d->frameTop;
    for (Control& c : d->controls) {
        // The first enabled control under the point takes the click; a disabled one is passed over
        // for any control under it.
        if (cx < c.rc.left || cx >= c.rc.right || cy < c.rc.top || cy >= c.rc.bottom || !c.enabled) continue;
        if (TakesFocus(c)) SetFocus(c.hwnd);
        if (c.kind == DialogItemKind::ListBox) {
            // Rows are 16 pixels high below a 2-pixel inset, counted from the first row shown: 35
            // pixels down gives top + 2. Division truncates toward zero, so the first 2 pixels
            // also hit the top row.
            const int row = c.top + (cy - c.rc.top - 2) / 16;
            if (row >= 0 && row < static_cast<int>(c.items.size())) {
                // A click on the current row counts as a double click, any other row as a
                // selection change.
                const bool again = row == c.current;
                c.current = row;
                MarkDirty();
                SendMessage(d->hwnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(c.id), again ? BN_DOUBLECLICKED : 1),
                            reinterpret_cast<LPARAM>(c.hwnd));
            }
        } else if (c.kind == DialogItemKind::Edit) {
            // A click in an edit box puts the caret at the end of its text.
            c.selStart = c.selEnd = static_cast<int>(WindowTextOf(c.hwnd).size());
        } else if (c.kind == DialogItemKind::ScrollBar) {
            ClickScrollBar(*d, c, cx, cy);
        } else {
            ClickControl(*d, c);
        }
        return true;
    }
    // A click on no control is still taken while a dialog is active.
    return true;
}

bool HostHandleSdlDialogEvent(const SDL_Event& event)
{
    // With no dialog open, every event goes back to the host.
    if (!DialogIsOpen()) return false;
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // HostKeyEvent turns the scancode into a virtual key and updates the key state; keys it
        // cannot map give 0 and are swallowed.
        const BYTE vk = HostKeyEvent(event.key.keysym.scancode, event.type == SDL_KEYDOWN);
        if (vk) DialogHostKey(vk, event.type == SDL_KEYDOWN);
        return true;
    }
    case SDL_TEXTINPUT:
        DialogHostText(event.text.text);
        return true;
    case SDL_TEXTEDITING:
        DialogHostComposition(event.edit.text);
        return true;
    case SDL_MOUSEBUTTONDOWN: {
        // The host gives window coordinates; the picture is the 640 x 480 screen scaled into it.
        SDL_Window* window = SDL_GetWindowFromID(event.button.windowID);
        int w = kScreenWidth, h = kScreenHeight;
        if (window) SDL_GetWindowSize(window, &w, &h);
        // The picture keeps its shape and is centred: a 1280 x 800 window gives scale 5/3 and a
        // left margin near 106.7, so a click at (746.7, 400) lands on (384, 240).
        const double scale = std::min(static_cast<double>(w) / kScreenWidth, static_cast<double>(h) / kScreenHeight);
        const double ox = (w - kScreenWidth * scale) / 2, oy = (h - kScreenHeight * scale) / 2;
        DialogHostClick(static_cast<int32_t>((event.button.x - ox) / scale), static_cast<int32_t>((event.button.y - oy) / scale));
        return true;
    }
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
        // Button ups and motion are swallowed and ignored.
        return true;
    default:
        return false;
    }
}

void HostSetInputMethodAvailable(bool available) { g_bInputMethod = available; }

void HostQueueDialogAction(const DIALOGACTION& action)
{
    std::lock_guard<std::mutex> lock(g_ScriptLock);
    // Appended after whatever is still pending.
    g_Actions.push_back(action);
}

void HostClearDialogActions()
{
    std::lock_guard<std::mutex> lock(g_ScriptLock);
    g_Actions.clear();
}

size_t HostPendingDialogActions()
{
    std::lock_guard<std::mutex> lock(g_ScriptLock);
    return g_Actions.size();
}

std::vector<RECORDEDDIALOG> HostRecordedDialogs()
{
    std::lock_guard<std::mutex> lock(g_ScriptLock);
    // The caller gets a copy taken under the lock.
    return g_Recorded;
}

void HostClearRecordedDialogs()
{
    std::lock_guard<std::mutex> lock(g_ScriptLock);
    g_Recorded.clear();
}

bool HostLoadDialogScript(const std::string& text, std::string* error)
{
    // The whole script is parsed before anything is queued, so a bad line queues nothing.
    std::vector<DIALOGACTION> actions;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& why) {
        if (error) *error = "dialog script line " + std::to_string(number) + ": " + why;
        return false;
    };
    auto readInt = [](const std::string& word, int* out) {
        try {
            size_t used = 0;
            *out = std::stoi(word, &used, 0);
            return used == word.size();
        } catch (...) {
            return false;
        }
    };
    while (std::getline(lines, line)) {
        ++number;
        // A '#' anywhere starts a comment, so no action's text can hold one.
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
        const size_t begin = line.find_first_not_of(" \t");
        if (begin == std::string::npos) continue;
        line.erase(0, begin);
        // The verb ends at the first space, and only that space is dropped: "text 1001 hello
        // world" gives id 1001 and the text "hello world".
        const size_t space = line.find(' ');
        const std::string verb = line.substr(0, space);
        const std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
        // The kind is overwritten by every verb that is accepted.
        DIALOGACTION a{DialogActionKind::Close, 0, {}};
        if (verb == "text") {
            const size_t s2 = rest.find(' ');
            if (!readInt(rest.substr(0, s2), &a.nId)) return fail("control id expected");
            a.kind = DialogActionKind::SetText;
            // The text is converted to code page 932 here; "type" keeps UTF-8 because it goes
            // through DialogHostText, which converts it itself.
            a.text = s2 == std::string::npos ? std::string() : Utf8ToCp932(rest.substr(s2 + 1));
        } else if (verb == "type") {
            a.kind = DialogActionKind::HostText;
            a.text = rest;
        } else if (verb == "compose") {
            a.kind = DialogActionKind::Compose;
            a.text = Utf8ToCp932(rest);
        } else if (verb == "key" || verb == "keydown" || verb == "keyup" || verb == "click" || verb == "focus") {
            // key, keydown, keyup, click and focus all take one number: a virtual key for the
            // first three, a control id for the other two.
            if (!readInt(rest, &a.nId)) return fail("number expected");
            a.kind = verb == "key" ? DialogActionKind::Key
                     : verb == "keydown" ? DialogActionKind::KeyDown
                     : verb == "keyup" ? DialogActionKind::KeyUp
                     : verb == "click" ? DialogActionKind::Click : DialogActionKind::Focus;
        } else if (verb == "choose") {
            // Typed into the chooser's name box: a name code page 932 cannot hold is found too.
            a.kind = DialogActionKind::ChooseFile;
            a.text = ProjectPathOfTypedName(rest);
        } else if (verb == "cancel") {
            a.kind = DialogActionKind::Cancel;
        } else if (verb == "close") {
            a.kind = DialogActionKind::Close;
        } else if (verb == "snapshot") {
            a.kind = DialogActionKind::Snapshot;
            a.text = rest;
        } else {
            return fail("unknown action \"" + verb + "\"");
        }
        actions.push_back(std::move(a));
    }
    std::lock_guard<std::mutex> lock(g_ScriptLock);
    // The parsed actions join the end of the queue.
    for (auto& a : actions) g_Actions.push_back(std::move(a));
    return true;
}
