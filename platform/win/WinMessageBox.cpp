// Message boxes. On the SDL host a box is a dialog of the layer, drawn in the host window by the
// dialog manager on the window's thread; a box asked for by another thread is handed to that
// thread. Without a host window an SDL box stands in, and without a display standard error. On
// the headless host the box is recorded and answered by the script.
#include "platform/win/WinMessageBox.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/host/Host.h"
#include "platform/win/DialogInternal.h"
#include "platform/win/HostDialog.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinMessage.h"
#include "platform/win/WinSystem.h"

namespace {

struct Button {
    int id;
    const char* label;   // UTF-8
};

// The buttons of a style, in their order on the box, labelled in the layer's language.
std::vector<Button> ButtonsOf(UINT type)
{
    const bool english = GetLayerLanguage() == LayerLanguage::English;
    const char* yes = english ? "Yes" : "はい";
    const char* no = english ? "No" : "いいえ";
    const char* cancel = english ? "Cancel" : "キャンセル";
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, cancel}};
    case MB_YESNOCANCEL: return {{IDYES, yes}, {IDNO, no}, {IDCANCEL, cancel}};
    case MB_YESNO: return {{IDYES, yes}, {IDNO, no}};
    default: return {{IDOK, "OK"}};
    }
}

// The button Enter presses and an unattended box is answered with: the first unless the box
// names another (a default button beyond the style's buttons falls back to the first).
size_t DefaultButton(UINT type, size_t count)
{
    const size_t index = (type & MB_DEFMASK) >> 8;
    return index < count ? index : 0;
}

// A box closed without a choice (Esc, its close box, a program that ends under it) is answered
// with its last button: OK, No or Cancel, never the agreeing one.
int ClosedAnswer(UINT type) { return ButtonsOf(type).back().id; }

// ---- The box in the host window ------------------------------------------------------------

// Its layout in dialog units (7 pixels across are 4 units, 3 pixels down are 2).
constexpr int kMarginX = 8;
constexpr int kMarginTop = 8;
constexpr int kLineHeight = 10;
constexpr int kGapAboveButtons = 8;
constexpr int kButtonHeight = 14;
constexpr int kMarginBottom = 7;
constexpr int kButtonGap = 4;
constexpr int kMinButtonWidth = 48;
constexpr int kMinWidth = 96;
// The largest box, frame and caption included, is 594 x 460 pixels, inside the 640 x 480 screen.
constexpr int kMaxWidth = 336;
constexpr int kMaxHeight = 290;
constexpr size_t kMaxLines =
    (kMaxHeight - kMarginTop - kGapAboveButtons - kButtonHeight - kMarginBottom) / kLineHeight;

// The fewest dialog units that are at least this many pixels.
int UnitsAcross(int pixels) { return (pixels * 4 + 6) / 7; }

// The text's lines: split at its line breaks, each wrapped to the widest box. Closing
// punctuation may hang past the wrapping width, so it keeps one character of room. A text in the
// project form breaks between the characters it shows, never inside a name's character.
std::vector<std::string> BoxLines(const std::string& text, bool projectForm)
{
    const int32_t wrapWidth = dlg::DluX(kMaxWidth - 2 * kMarginX) - 12;
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::erase(paragraph, '\r');
        const std::vector<std::string> wrapped = dlg::WrapText(paragraph, wrapWidth, projectForm);
        if (wrapped.empty()) lines.emplace_back();
        lines.insert(lines.end(), wrapped.begin(), wrapped.end());
        if (end == std::string::npos) break;
        start = end + 1;
    }
    while (lines.size() > 1 && lines.back().empty()) lines.pop_back();
    if (lines.size() > kMaxLines) {
        // What does not fit is cut, and the last line shown says so.
        lines.resize(kMaxLines);
        const std::string more = Utf8ToCp932("…");
        std::string& last = lines.back();
        while (!last.empty() && dlg::TextWidth(last + more, projectForm) > wrapWidth)
            last.erase(static_cast<size_t>(dlg::FormPreviousCharStart(projectForm, last, static_cast<int>(last.size()))));
        last += more;
    }
    return lines;
}

DIALOGTEMPLATE BoxTemplate(const std::string& text, bool projectForm, const std::string& caption,
                           const std::vector<Button>& buttons, size_t defaultButton)
{
    const std::vector<std::string> lines = BoxLines(text, projectForm);
    int32_t textWidth = 0;
    for (const std::string& line : lines) textWidth = std::max(textWidth, dlg::TextWidth(line, projectForm));
    int32_t labelWidth = 0;
    for (const Button& b : buttons) labelWidth = std::max(labelWidth, dlg::TextWidth(Utf8ToCp932(b.label)));
    const int buttonWidth = std::max(kMinButtonWidth, (UnitsAcross(labelWidth + 16) + 3) / 4 * 4);
    const int count = static_cast<int>(buttons.size());
    const int rowWidth = count * buttonWidth + (count - 1) * kButtonGap;
    const int textUnits = UnitsAcross(textWidth);
    // The caption keeps clear of the close box (the bar ends 24 pixels short of the frame).
    const int captionUnits = UnitsAcross(dlg::TextWidth(caption) + 30);
    const int width = std::clamp(std::max({textUnits + 2 * kMarginX, rowWidth + 2 * kMarginX, captionUnits}), kMinWidth,
                                 kMaxWidth);
    const int linesHeight = static_cast<int>(lines.size()) * kLineHeight;

    DIALOGTEMPLATE t;
    t.style = WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE;
    t.caption = caption;
    t.font = Utf8ToCp932("ＭＳ Ｐゴシック");
    t.pointSize = 9;
    t.cx = width;
    t.cy = kMarginTop + linesHeight + kGapAboveButtons + kButtonHeight + kMarginBottom;
    for (size_t i = 0; i < lines.size(); ++i)
        t.items.push_back({0, DialogItemKind::Static, lines[i], kMarginX, kMarginTop + static_cast<int>(i) * kLineHeight,
                           width - 2 * kMarginX, kLineHeight, 0});
    int x = (width - rowWidth) / 2;
    const int y = kMarginTop + linesHeight + kGapAboveButtons;
    for (size_t i = 0; i < buttons.size(); ++i) {
        const DialogItemKind kind = i == defaultButton ? DialogItemKind::DefPushButton : DialogItemKind::PushButton;
        t.items.push_back({buttons[i].id, kind, Utf8ToCp932(buttons[i].label), x, y, buttonWidth, kButtonHeight, WS_TABSTOP});
        x += buttonWidth + kButtonGap;
    }
    return t;
}

// A box that another thread asked for and waits on. Its lock may be taken while the kernel's is
// held, never the other way round.
struct BoxRequest {
    std::mutex lock;
    bool abandoned = false;   // the asking thread stopped waiting: its program is closing
    HWND box = nullptr;       // the box while it is open
};

struct BoxState {
    std::vector<Button> buttons;
    int defaultId;
    int closedId;
    BoxRequest* request;
    bool projectForm;   // the text's lines name files (MB_PROJECTFORMTEXT)
};

const char kBoxProperty[] = "LayerMessageBox";

INT_PTR BoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        BoxState* box = reinterpret_cast<BoxState*>(lParam);
        SetPropA(hwnd, kBoxProperty, box);
        if (dlg::Dialog* d = box->projectForm ? dlg::FindDialog(hwnd) : nullptr)
            for (dlg::Control& c : d->controls)
                if (c.kind == DialogItemKind::Static) c.projectForm = true;
        SetFocus(GetDlgItem(hwnd, box->defaultId));
        if (box->request) {
            std::lock_guard<std::mutex> lock(box->request->lock);
            if (box->request->abandoned) EndDialog(hwnd, box->closedId);
            box->request->box = hwnd;
        }
        return 0;
    }
    const BoxState* box = static_cast<const BoxState*>(GetPropA(hwnd, kBoxProperty));
    if (!box) return 0;
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        const int id = LOWORD(wParam);
        const bool isButton =
            std::any_of(box->buttons.begin(), box->buttons.end(), [&](const Button& b) { return b.id == id; });
        // Esc and the close box come as Cancel, which a box without one answers as closed.
        if (isButton) EndDialog(hwnd, id);
        else if (id == IDCANCEL) EndDialog(hwnd, box->closedId);
        return 1;
    }
    if (message == WM_CLOSE) {
        EndDialog(hwnd, box->closedId);
        return 1;
    }
    return 0;
}

// Runs the box on the calling thread, which must be the one that runs the dialogs.
int RunBoxDialog(const std::string& text, const std::string& caption, UINT type, BoxRequest* request)
{
    BoxState state{ButtonsOf(type), 0, ClosedAnswer(type), request, (type & MB_PROJECTFORMTEXT) != 0};
    if (request) {
        std::lock_guard<std::mutex> lock(request->lock);
        if (request->abandoned) return state.closedId;
    }
    const size_t defaultButton = DefaultButton(type, state.buttons.size());
    state.defaultId = state.buttons[defaultButton].id;
    RegisterDialogTemplate(dlg::kMessageBoxResource,
                           BoxTemplate(text, state.projectForm, caption, state.buttons, defaultButton));
    const INT_PTR result =
        DialogBoxParamA(nullptr, dlg::kMessageBoxResource, nullptr, BoxProc, reinterpret_cast<LPARAM>(&state));
    if (request) {
        std::lock_guard<std::mutex> lock(request->lock);
        request->box = nullptr;
    }
    for (const Button& b : state.buttons)
        if (b.id == result) return b.id;
    return state.closedId;   // ended by the program's quit
}

// The thread of the host window: the one its event pump runs on.
std::shared_ptr<KernelThread> WindowThread()
{
    for (const auto& [id, thread] : TheKernel().threadsById)
        if (thread->eventPump && !thread->ended) return thread;
    return nullptr;
}

bool QuitPosted(const KernelThread& self)
{
    return self.quitPosted ||
           std::any_of(self.queue.begin(), self.queue.end(), [](const MSG& m) { return m.message == WM_QUIT; });
}

// ---- Without a host window -------------------------------------------------------------------

int ShowSdlBox(const std::string& text, const std::string& caption, UINT type)
{
    std::vector<Button> buttons = ButtonsOf(type);
    std::vector<SDL_MessageBoxButtonData> data;
    const size_t defaultButton = DefaultButton(type, buttons.size());
    // SDL lays buttons out in reverse order on some systems; the ids carry the answer either way.
    for (size_t i = 0; i < buttons.size(); ++i) {
        Uint32 flags = 0;
        if (i == defaultButton) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (buttons[i].id == IDCANCEL || (buttons.size() == 1) ||
            (buttons[i].id == IDNO && (type & MB_TYPEMASK) == MB_YESNO))
            flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        data.push_back({flags, buttons[i].id, buttons[i].label});
    }
    Uint32 boxFlags = SDL_MESSAGEBOX_INFORMATION;
    UINT icon = type & 0xF0;
    if (icon == MB_ICONERROR) boxFlags = SDL_MESSAGEBOX_ERROR;
    else if (icon == MB_ICONWARNING) boxFlags = SDL_MESSAGEBOX_WARNING;
    SDL_MessageBoxData box = {boxFlags, nullptr, caption.c_str(), text.c_str(),
                              static_cast<int>(data.size()), data.data(), nullptr};
    int pressed = 0;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) {
        // Nobody can see it (no display): its text goes to standard error, and it is answered as
        // a box closed without a choice, so that nothing it asks is taken as agreed.
        std::fprintf(stderr, "message box not shown (%s): %s | %s\n", SDL_GetError(), caption.c_str(),
                     text.c_str());
        pressed = -1;
    }
    return pressed < 0 ? buttons.back().id : pressed;   // closed without a button
}

}  // namespace

bool HostShowMessageBoxInWindow(const char* text, const char* caption, UINT type, int* answer)
{
    const std::string textCp932 = text ? text : "";
    const std::string captionCp932 = caption ? caption : "";
    // Without the presentation nobody would see the box.
    if (!dlg::HostHooks().present || !answer) return false;
    Kernel& k = TheKernel();
    KernelLock lock(k.lock);
    KernelThread& self = KernelSelf(lock);
    const std::shared_ptr<KernelThread> window = WindowThread();
    if (!window) return false;
    if (window.get() == &self) {
        lock.unlock();
        *answer = RunBoxDialog(textCp932, captionCp932, type, nullptr);
        return true;
    }
    // A quit for this thread means the program is closing and waits for this thread to end: the
    // box is given up (closed if it is open) and answered as closed without a choice, and the quit
    // stays queued for the thread's own loop.
    if (QuitPosted(self)) {
        *answer = ClosedAnswer(type);
        return true;
    }
    // The dialogs live on the window's thread: the box is run there, as a send is, and this
    // thread waits for its answer, serving its own sends meanwhile.
    auto request = std::make_shared<BoxRequest>();
    auto send = std::make_shared<KernelSend>(KernelSend{nullptr, 0, 0, 0});
    send->call = [textCp932, captionCp932, type, request] {
        return static_cast<LRESULT>(RunBoxDialog(textCp932, captionCp932, type, request.get()));
    };
    window->sends.push_back(send);
    k.changed.notify_all();
    KernelWait(lock, self, [&] { return send->done || QuitPosted(self); }, std::nullopt);
    if (send->done) {
        // 0: the window's thread ended before it answered.
        *answer = send->result != 0 ? static_cast<int>(send->result) : ClosedAnswer(type);
        return true;
    }
    HWND box = nullptr;
    {
        // Marked under the kernel's lock: a send not yet taken up finds it marked and opens nothing.
        std::lock_guard<std::mutex> guard(request->lock);
        request->abandoned = true;
        box = request->box;
    }
    lock.unlock();
    if (box) PostMessage(box, WM_CLOSE, 0, 0);
    *answer = ClosedAnswer(type);
    return true;
}

int MessageBoxA(HWND, const char* text, const char* caption, UINT type)
{
    std::string textCp932 = text ? text : "";
    std::string captionCp932 = caption ? caption : "";
    const bool projectForm = (type & MB_PROJECTFORMTEXT) != 0;
    std::string textUtf8 = projectForm ? HostTextOfProjectText(textCp932) : Cp932ToUtf8(textCp932);
    std::string captionUtf8 = Cp932ToUtf8(captionCp932);
    if (!IsHeadless()) {
        int answer = 0;
        if (HostShowMessageBoxInWindow(textCp932.c_str(), captionCp932.c_str(), type, &answer)) return answer;
        return ShowSdlBox(textUtf8, captionUtf8, type);
    }

    const std::vector<Button> buttons = ButtonsOf(type);
    int answer = buttons[DefaultButton(type, buttons.size())].id;
    HostTakeMessageBoxAnswer(&answer);
    std::string labels;
    for (const Button& b : buttons) labels += (labels.empty() ? "" : " / ") + std::string(b.label);
    // The record holds the text in code page 932 as a reader of the report log would read it, and
    // the box's style without the layer's bit.
    if (projectForm) textCp932 = LogFormOfProjectText(textCp932);
    HostRecordMessageBox({textCp932, captionCp932, textUtf8, captionUtf8, type & ~MB_PROJECTFORMTEXT, answer, labels});
    return answer;
}
