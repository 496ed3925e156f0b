// Drawing of the dialogs and their controls over the game's picture: flat light faces, a
// caption bar, sunken edit boxes and list boxes, check marks and radio dots, in the dialog font
// (one bit per pixel, as every text of the program).
#include <algorithm>

#include "platform/host/Host.h"
#include "platform/win/DialogInternal.h"
#include "platform/win/DialogScrollBar.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinMessage.h"
#include "platform/win/WinSystem.h"

namespace dlg {
namespace {

// The canvas indexes its pixel vector as rows of W pixels.
constexpr int32_t W = kDialogScreenWidth;
constexpr int32_t H = kDialogScreenHeight;
constexpr int32_t kTextHeight = 12;   // the 9-point dialog font
// kLineStep is the distance between wrapped lines of static text. kListRow is the height of a list
// row, from which ListRows derives the visible count.
constexpr int32_t kLineStep = 13;
constexpr int32_t kListRow = 16;

constexpr uint32_t kFace = 0xFFF0F0F0;
constexpr uint32_t kFrameDark = 0xFF646464;
constexpr uint32_t kCaption = 0xFF1E5AA0;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kGreyText = 0xFF6D6D6D;
constexpr uint32_t kButtonFace = 0xFFE1E1E1;
constexpr uint32_t kButtonEdge = 0xFFADADAD;
constexpr uint32_t kAccent = 0xFF0078D7;
constexpr uint32_t kFieldEdge = 0xFF7A7A7A;
constexpr uint32_t kGroupLine = 0xFFC8C8C8;
constexpr uint32_t kMark = 0xFF202020;

// One line of shown text in the dialog font. An English system shows its paths with the
// backslash; a Japanese one with the yen sign its font draws for the same code.
bool RenderShown(const std::string& utf8, DIALOGTEXTMASK* mask)
{
    // False when the host gives no renderText hook or it fails. Callers then fall back on
    // WidthWithoutFont.
    const DIALOGHOSTHOOKS& hooks = HostHooks();
    const bool backslash = GetLayerLanguage() == LayerLanguage::English;
    return hooks.renderText && hooks.renderText(utf8.data(), static_cast<int32_t>(utf8.size()), kTextHeight, backslash, mask);
}

// Without the font, a character is taken as half the text height wide, twice that when it is
// not ASCII (as a double-byte character of code page 932 would be).
int32_t WidthWithoutFont(const std::string& utf8)
{
    // Counts UTF-8 lead bytes only; continuation bytes (10xxxxxx) add nothing. Example: "aé" is
    // 0x61, 0xC3, 0xA9, giving 1 + 2 + 0 = 3 halves, so 3 * 12 / 2 = 18 pixels.
    int32_t halves = 0;
    for (unsigned char c : utf8)
        if (c < 0x80) halves += 1;
        else if ((c & 0xC0) == 0xC0) halves += 2;
    return halves * kTextHeight / 2;
}

// Writes into the screen vector and drops every pixel outside clip. Put and Fill check only clip,
// so clip must lie inside the W x H screen. Inner canvases are built by intersecting with their
// parent's clip.
struct Canvas {
    std::vector<uint32_t>& px;
    RECT clip;
    void Put(int32_t x, int32_t y, uint32_t c)
    {
        if (x < clip.left || y < clip.top || x >= clip.right || y >= clip.bottom) return;
        px[static_cast<size_t>(y) * W + static_cast<size_t>(x)] = c;
    }
    // Fills the half-open rectangle [l, r) x [t, b) cut to clip; it is empty when r <= l or b <=
    // t.
    void Fill(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t c)
    {
        for (int32_t y = std::max(t, clip.top); y < std::min(b, clip.bottom); ++y)
            for (int32_t x = std::max(l, clip.left); x < std::min(r, clip.right); ++x)
                px[static_cast<size_t>(y) * W + static_cast<size_t>(x)] = c;
    }
    // Draws a band thick pixels wide inside each of the four edges of the half-open rectangle.
    void Frame(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t c, int32_t thick = 1)
    {
        Fill(l, t, r, t + thick, c);
        Fill(l, b - thick, r, b, c);
        Fill(l, t, l + thick, b, c);
        Fill(r - thick, t, r, b, c);
    }
    // Puts every second pixel along the edges, making the focus outline.
    void Dotted(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t c)
    {
        for (int32_t x = l; x < r; x += 2) {
            Put(x, t, c);
            Put(x, b - 1, c);
        }
        for (int32_t y = t; y < b; y += 2) {
            Put(l, y, c);
            Put(r - 1, y, c);
        }
    }
    // One line of shown text (UTF-8) with its top-left corner at (x, y); returns its width.
    int32_t Text(int32_t x, int32_t y, const std::string& utf8, uint32_t c)
    {
        // An empty string draws nothing and never calls the host hook.
        if (utf8.empty()) return 0;
        DIALOGTEXTMASK mask;
        // Without the font, nothing is drawn but the width is still estimated, so layout goes on.
        if (!RenderShown(utf8, &mask)) return WidthWithoutFont(utf8);
        // A mask with fewer ink entries than its size claims draws nothing and reports width 0.
        if (mask.vInk.size() < static_cast<size_t>(mask.nWidth) * static_cast<size_t>(std::max(mask.nHeight, 0)))
            return 0;
        for (int32_t my = 0; my < mask.nHeight; ++my)
            for (int32_t mx = 0; mx < mask.nWidth; ++mx)
                if (mask.vInk[static_cast<size_t>(my) * mask.nWidth + mx]) Put(x + mx, y + my, c);
        return mask.nWidth;
    }
};

std::string TextOf(HWND hwnd)
{
    char buffer[4096];
    GetWindowText(hwnd, buffer, sizeof buffer);
    return buffer;
}

void DrawCheckMark(Canvas& cv, int32_t x, int32_t y)
{
    // A tick in a 13 x 13 box whose top-left corner is (x, y).
    const int32_t pts[][2] = {{3, 6}, {4, 7}, {5, 8}, {6, 7}, {7, 6}, {8, 5}, {9, 4}};
    // Each point is drawn together with the pixel below it, making the tick two pixels thick.
    for (const auto& p : pts) {
        cv.Put(x + p[0], y + p[1], kMark);
        cv.Put(x + p[0], y + p[1] + 1, kMark);
    }
}

// Sets every pixel within r of the centre. The outermost ring, with squared distance above
// (r-1)^2, gets edge. Example: for r = 6, squared distances 26 through 36 are edge and 0 through
// 25 are fill.
void DrawCircle(Canvas& cv, int32_t cx, int32_t cy, int32_t r, uint32_t edge, uint32_t fill)
{
    for (int32_t dy = -r; dy <= r; ++dy)
        for (int32_t dx = -r; dx <= r; ++dx) {
            const int32_t d2 = dx * dx + dy * dy;
            if (d2 <= r * r) cv.Put(cx + dx, cy + dy, d2 > (r - 1) * (r - 1) ? edge : fill);
        }
}

// Positions are byte offsets into the window text, stepped one character at a time by
// EditCharLength. The caret sits at selEnd, and the selection runs from the smaller to the larger
// of selStart and selEnd, all clamped to the text length.
void DrawEdit(Canvas& cv, const Control& c, const RECT& r, bool focused)
{
    cv.Fill(r.left, r.top, r.right, r.bottom, kWhite);
    cv.Frame(r.left, r.top, r.right, r.bottom, focused ? kAccent : kFieldEdge);
    const std::string text = TextOf(c.hwnd);
    const int n = static_cast<int>(text.size());
    const int caret = std::clamp(c.selEnd, 0, n);
    const int lo = std::clamp(std::min(c.selStart, c.selEnd), 0, n);
    const int hi = std::clamp(std::max(c.selStart, c.selEnd), 0, n);
    const int32_t inner = EditTextRoom(c);
    auto width = [&c](const std::string& piece) { return ShownWidth(ShownText(c, piece)); };
    const std::string composition = ShownText(c, c.composition);
    const int32_t compWidth = ShownWidth(composition);
    // A box that scrolls shows from the first character that keeps the caret (and an open
    // composition) inside it; one that does not always shows its text from the start.
    int first = 0;
    // Advances the first shown character until the text from it to the caret, plus the
    // composition, fits the inner width. Example: with a room of 100 and a 130-pixel span before
    // the caret, leading characters are dropped until that span is 100 or less.
    while ((c.style & ES_AUTOHSCROLL) && first < caret &&
           width(text.substr(static_cast<size_t>(first), static_cast<size_t>(caret - first))) + compWidth > inner)
        first += EditCharLength(c, text, static_cast<size_t>(first));
    // Leaves 2 pixels at the sides and 1 at the top and bottom, so text and highlight never cover
    // the frame.
    Canvas inside{cv.px, RECT{std::max(r.left + 2, cv.clip.left), std::max(r.top + 1, cv.clip.top),
                              std::min(r.right - 2, cv.clip.right), std::min(r.bottom - 1, cv.clip.bottom)}};
    const int32_t ty = (r.top + r.bottom - kTextHeight) / 2;
    int32_t x = r.left + 3;
    for (int i = first; i < n;) {
        // An open composition is drawn at the caret inside the flow, underlined, and pushes the
        // later text right.
        if (i == caret && !composition.empty()) {
            const int32_t w = inside.Text(x, ty, composition, kBlack);
            inside.Fill(x, ty + kTextHeight, x + w, ty + kTextHeight + 1, kBlack);   // composition underline
            x += w;
        }
        const int len = EditCharLength(c, text, static_cast<size_t>(i));
        const std::string ch = ShownText(c, text.substr(static_cast<size_t>(i), static_cast<size_t>(len)));
        // The selection is shown only while the box has the focus.
        const bool selected = focused && i >= lo && i < hi;
        const int32_t w = ShownWidth(ch);
        if (selected) inside.Fill(x, ty - 1, x + w, ty + kTextHeight + 1, kAccent);
        inside.Text(x, ty, ch, selected ? kWhite : kBlack);
        x += w;
        i += len;
    }
    // When the caret is at the end, the loop never reached it, so the composition is drawn here
    // instead.
    int32_t caretX = r.left + 3 + width(text.substr(static_cast<size_t>(first), static_cast<size_t>(caret - first)));
    if (caret == n && !composition.empty()) {
        const int32_t w = inside.Text(caretX, ty, composition, kBlack);
        inside.Fill(caretX, ty + kTextHeight, caretX + w, ty + kTextHeight + 1, kBlack);
    }
    if (focused) {
        // The 1-pixel caret follows the composition.
        caretX += compWidth;
        inside.Fill(caretX, ty - 1, caretX + 1, ty + kTextHeight + 1, kBlack);
    }
}

void DrawList(Canvas& cv, const Control& c, const RECT& r, bool focused)
{
    cv.Fill(r.left, r.top, r.right, r.bottom, kWhite);
    cv.Frame(r.left, r.top, r.right, r.bottom, focused ? kAccent : kFieldEdge);
    const int rows = ListRows(c);
    // Clamps a copy of top so the last page is full, then moves it just enough to show current, by
    // the same rule as ScrollListToCurrent. Example: with 10 items, 4 rows and top 8, top becomes
    // 6; with current 2, it becomes 2.
    int top = std::clamp(c.top, 0, std::max(0, static_cast<int>(c.items.size()) - rows));
    if (c.current >= 0 && c.current < top) top = c.current;
    if (c.current >= top + rows) top = c.current - rows + 1;
    Canvas inside{cv.px, RECT{std::max(r.left + 1, cv.clip.left), std::max(r.top + 1, cv.clip.top),
                              std::min(r.right - 1, cv.clip.right), std::min(r.bottom - 1, cv.clip.bottom)}};
    for (int i = 0; i < rows && top + i < static_cast<int>(c.items.size()); ++i) {
        const int32_t y = r.top + 2 + i * kListRow;
        const bool selected = top + i == c.current;
        // A selected row keeps a pale highlight when the list is not focused.
        if (selected) inside.Fill(r.left + 2, y, r.right - 2, y + kListRow, focused ? kAccent : 0xFFCCE8FF);
        // The text is centred in its row: (16 - 12) / 2 leaves 2 pixels above it.
        inside.Text(r.left + 5, y + (kListRow - kTextHeight) / 2, ShownText(c, c.items[static_cast<size_t>(top + i)]),
                    selected && focused ? kWhite : kBlack);
    }
}

// A small solid triangle pointing along the bar, centred in the arrow's box.
void DrawArrowHead(Canvas& cv, const RECT& box, bool vertical, bool towardsEnd, uint32_t colour)
{
    const int32_t cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    // Four rows widen as 1, 3, 5 and 7 pixels, from an offset of 2 at the tip to -1 at the base.
    // The triangle therefore sits about the centre and points to the end when towardsEnd is set.
    for (int32_t row = 0; row < 4; ++row) {
        const int32_t tip = towardsEnd ? 2 - row : row - 2;   // from the tip back to the base
        for (int32_t across = -row; across <= row; ++across) {
            if (vertical) cv.Put(cx + across, cy + tip, colour);
            else cv.Put(cx + tip, cy + across, colour);
        }
    }
}

void DrawScrollBar(Canvas& cv, const Control& c, const RECT& r)
{
    SCROLLBARLAYOUT parts;
    // A scroll bar that gets no layout is not drawn at all.
    if (!ScrollBarLayout(c, r, &parts)) return;
    cv.Fill(r.left, r.top, r.right, r.bottom, kGroupLine);
    // Without a thumb the whole range is in sight: the arrows are greyed, nothing scrolls.
    const uint32_t ink = parts.bThumb && c.enabled ? kMark : kGreyText;
    // rcMore is the arrow towards the end of the range; rcLess points back towards the start.
    for (const RECT* arrow : {&parts.rcLess, &parts.rcMore}) {
        cv.Fill(arrow->left, arrow->top, arrow->right, arrow->bottom, kButtonFace);
        cv.Frame(arrow->left, arrow->top, arrow->right, arrow->bottom, kButtonEdge);
        DrawArrowHead(cv, *arrow, parts.bVertical, arrow == &parts.rcMore, ink);
    }
    if (!parts.bThumb) return;
    const RECT& t = parts.rcThumb;
    cv.Fill(t.left, t.top, t.right, t.bottom, kButtonFace);
    cv.Frame(t.left, t.top, t.right, t.bottom, kFieldEdge);
}

void DrawControl(Canvas& cv, const Control& c, int32_t ox, int32_t oy, bool focused, bool isDefault)
{
    // Control rectangles are relative to the client origin (ox, oy).
    const RECT r{c.rc.left + ox, c.rc.top + oy, c.rc.right + ox, c.rc.bottom + oy};
    const std::string text = TextOf(c.hwnd);
    const std::string shown = ShownText(c, text);
    const uint32_t ink = c.enabled ? kBlack : kGreyText;
    const int32_t midY = (r.top + r.bottom) / 2;
    switch (c.kind) {
    case DialogItemKind::PushButton:
    case DialogItemKind::DefPushButton: {
        cv.Fill(r.left, r.top, r.right, r.bottom, kButtonFace);
        // A focused or default button gets a 2-pixel accent frame instead of the 1-pixel edge.
        const bool accent = focused || isDefault;
        cv.Frame(r.left, r.top, r.right, r.bottom, accent ? kAccent : kButtonEdge, accent ? 2 : 1);
        const int32_t w = ShownWidth(shown);
        cv.Text((r.left + r.right - w) / 2, midY - kTextHeight / 2, shown, ink);
        if (focused) cv.Dotted(r.left + 3, r.top + 3, r.right - 3, r.bottom - 3, kMark);
        return;
    }
    case DialogItemKind::AutoCheckBox: {
        // The 13 x 13 box is centred vertically, with by = midY - 6. The label starts 4 pixels
        // after the box.
        const int32_t bx = r.left, by = midY - 6;
        cv.Fill(bx, by, bx + 13, by + 13, kWhite);
        cv.Frame(bx, by, bx + 13, by + 13, kMark);
        if (c.checked) DrawCheckMark(cv, bx, by);
        const int32_t w = cv.Text(bx + 17, midY - kTextHeight / 2, shown, ink);
        // The focus outline runs from 2 pixels before the label to 2 pixels after its width.
        if (focused) cv.Dotted(bx + 15, midY - kTextHeight / 2 - 1, bx + 19 + w, midY + kTextHeight / 2 + 1, kMark);
        return;
    }
    case DialogItemKind::AutoRadioButton: {
        // A radius-6 circle 6 pixels from the left edge; when checked, a solid radius-3 dot is
        // added inside it.
        DrawCircle(cv, r.left + 6, midY, 6, kMark, kWhite);
        if (c.checked) DrawCircle(cv, r.left + 6, midY, 3, kMark, kMark);
        const int32_t w = cv.Text(r.left + 17, midY - kTextHeight / 2, shown, ink);
        if (focused) cv.Dotted(r.left + 15, midY - kTextHeight / 2 - 1, r.left + 19 + w, midY + kTextHeight / 2 + 1, kMark);
        return;
    }
    case DialogItemKind::GroupBox: {
        // The frame line runs at half the text height. The face fill from 6 to 10 + w cuts a gap
        // in it, and the label at 8 keeps 2 pixels clear on each side.
        const int32_t lineY = r.top + kTextHeight / 2;
        cv.Frame(r.left, lineY, r.right, r.bottom, kGroupLine);
        const int32_t w = ShownWidth(shown);
        cv.Fill(r.left + 6, r.top, r.left + 10 + w, r.top + kTextHeight, kFace);
        cv.Text(r.left + 8, r.top, shown, ink);
        return;
    }
    case DialogItemKind::Static: {
        // The raw text is wrapped to the control width, and each line is converted for showing
        // afterwards.
        const std::vector<std::string> lines = WrapText(text, r.right - r.left, c.projectForm);
        for (size_t i = 0; i < lines.size(); ++i)
            cv.Text(r.left, r.top + static_cast<int32_t>(i) * kLineStep, ShownText(c, lines[i]), ink);
        return;
    }
    case DialogItemKind::StaticPicture:
        return;   // a picture frame without an image stays empty
    case DialogItemKind::Edit:
        DrawEdit(cv, c, r, focused);
        return;
    case DialogItemKind::ListBox:
        DrawList(cv, c, r, focused);
        return;
    case DialogItemKind::ScrollBar:
        DrawScrollBar(cv, c, r);
        return;
    }
}

}  // namespace

// Declared here because DrawDialog calls it before its definition below.
bool FindControlFocusedButton(const Dialog& d);

int ListRows(const Control& list)
{
    // Subtracts 4 pixels for the frame and padding, then divides by the row height, giving at
    // least one row. Example: a 70-pixel list gives 66 / 16 = 4 rows.
    return std::max(1, static_cast<int>((list.rc.bottom - list.rc.top - 4) / kListRow));
}

void ScrollListToCurrent(Control& list)
{
    const int rows = ListRows(list);
    // Moves top only as far as needed to show current. A current of -1 leaves top alone.
    if (list.current >= 0 && list.current < list.top) list.top = list.current;
    if (list.current >= list.top + rows) list.top = list.current - rows + 1;
}

// Greedy wrap measured in shown width. On overflow, the line breaks at its last blank, which is
// dropped; without one, it breaks before the character that overflows. The loop then re-tests that
// character against the new line. A character wider than the line still gets a line of its own,
// because an empty line always accepts it.
std::vector<std::string> WrapText(const std::string& text, int32_t width, bool projectForm)
{
    std::vector<std::string> lines;
    std::string line;
    size_t lastBlank = std::string::npos;
    for (size_t i = 0; i < text.size();) {
        const int n = FormCharLength(projectForm, text, i);
        std::string candidate = line + text.substr(i, static_cast<size_t>(n));
        // Closing punctuation never starts a line: it hangs at the end of the line before.
        const bool closing = n == 2 && static_cast<uint8_t>(text[i]) == 0x81 &&
                             (text[i + 1] == 0x41 || text[i + 1] == 0x42 || text[i + 1] == 0x76 || text[i + 1] == 0x6A);
        if (!line.empty() && !closing && TextWidth(candidate, projectForm) > width) {
            // A blank at offset 0 would give an empty line, so the break falls before the
            // character instead. Example: if "ab cd" fits but "ab cde" does not, "ab" is pushed
            // and "cd" is re-tested with "e".
            if (lastBlank != std::string::npos && lastBlank > 0) {
                lines.push_back(line.substr(0, lastBlank));
                line = line.substr(lastBlank + 1);
            } else {
                lines.push_back(line);
                line.clear();
            }
            lastBlank = std::string::npos;
            continue;
        }
        // Records the blank's byte offset in line before the blank is appended.
        if (text[i] == ' ') lastBlank = line.size();
        line = std::move(candidate);
        i += static_cast<size_t>(n);
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

int32_t EditTextRoom(const Control& edit)
{
    // Allows 3 pixels of margin at each side, matching the text start at r.left + 3.
    return edit.rc.right - edit.rc.left - 6;
}

int32_t ShownWidth(const std::string& utf8)
{
    if (utf8.empty()) return 0;
    DIALOGTEXTMASK mask;
    if (!RenderShown(utf8, &mask)) return WidthWithoutFont(utf8);
    return mask.nWidth;
}

int32_t TextWidth(const std::string& text, bool projectForm)
{
    return ShownWidth(ShownText(text, projectForm));
}

// Only names turn their marks back into the host's characters: a program's or a project's own
// text shows what it holds, "?3A" as those three characters.
std::string ShownText(const std::string& text, bool projectForm)
{
    // A project form's text goes through HostTextOfProjectText; any other text is converted from
    // code page 932 to UTF-8.
    return projectForm ? HostTextOfProjectText(text) : Cp932ToUtf8(text);
}

std::string ShownText(const Control& control, const std::string& text)
{
    return ShownText(text, control.projectForm);
}

void DrawDialog(const Dialog& d, std::vector<uint32_t>& screen)
{
    // The dialog canvas is the dialog rectangle cut to the screen.
    Canvas cv{screen, RECT{std::max<LONG>(d.rc.left, 0), std::max<LONG>(d.rc.top, 0), std::min<LONG>(d.rc.right, W),
                           std::min<LONG>(d.rc.bottom, H)}};
    const RECT& r = d.rc;
    cv.Fill(r.left, r.top, r.right, r.bottom, kFace);
    // A dark outer edge with a white line just inside it.
    cv.Frame(r.left, r.top, r.right, r.bottom, kFrameDark);
    cv.Frame(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1, kWhite);
    // The caption bar is drawn only when every bit of WS_CAPTION is set. It runs from 3 pixels
    // below the top down to frameTop.
    if ((d.tpl.style & WS_CAPTION) == WS_CAPTION) {
        const int32_t top = r.top + 3, bottom = r.top + d.frameTop;
        cv.Fill(r.left + 3, top, r.right - 3, bottom, kCaption);
        char caption[512];
        GetWindowText(d.hwnd, caption, sizeof caption);
        // Caption text is clipped 24 pixels before the right edge, leaving room for the close box.
        Canvas bar{screen, RECT{std::max<LONG>(r.left + 3, 0), std::max<LONG>(top, 0), std::min<LONG>(r.right - 24, W),
                                std::min<LONG>(bottom, H)}};
        bar.Text(r.left + 8, (top + bottom - kTextHeight) / 2, ShownText(caption), kWhite);
        // The close box.
        const int32_t bx = r.right - 21, by = top + 2;
        // The close box's cross is two 9-pixel diagonals.
        for (int32_t i = 0; i < 9; ++i) {
            cv.Put(bx + 4 + i, by + 3 + i, kWhite);
            cv.Put(bx + 12 - i, by + 3 + i, kWhite);
        }
    }
    // The client canvas starts at the client origin and stops frameX pixels in from the sides and
    // 3 pixels above the bottom.
    const int32_t ox = r.left + d.frameX, oy = r.top + d.frameTop;
    Canvas client{screen, RECT{std::max<LONG>(ox, cv.clip.left), std::max<LONG>(oy, cv.clip.top),
                               std::min<LONG>(r.right - d.frameX, cv.clip.right), std::min<LONG>(r.bottom - 3, cv.clip.bottom)}};
    // Group boxes first, so that the controls inside them draw over their lines.
    for (int pass = 0; pass < 2; ++pass)
        for (const Control& c : d.controls) {
            // Pass 0 draws only group boxes; pass 1 draws everything else.
            if ((c.kind == DialogItemKind::GroupBox) != (pass == 0)) continue;
            const bool focused = c.hwnd == GetFocus();
            // The dialog's default button keeps its accent only while no plain push button holds
            // the focus.
            DrawControl(client, c, ox, oy, focused, c.kind == DialogItemKind::DefPushButton && !FindControlFocusedButton(d));
        }
}

bool FindControlFocusedButton(const Dialog& d)
{
    // While another push button has the focus, that one is the default and the dialog's own
    // default button loses its accent.
    for (const Control& c : d.controls)
        if (c.hwnd == GetFocus() && c.kind == DialogItemKind::PushButton) return true;
    return false;
}

}  // namespace dlg

std::vector<uint32_t> RenderDialogScreen()
{
    // The screen starts dark grey. The host background is copied to the top-left corner, cropped
    // to the screen. The copy is skipped when the hook is missing, fails, or returns fewer pixels
    // than its size claims.
    std::vector<uint32_t> screen(static_cast<size_t>(kDialogScreenWidth) * kDialogScreenHeight, 0xFF101010);
    const DIALOGHOSTHOOKS& hooks = dlg::HostHooks();
    std::vector<uint32_t> back;
    int32_t bw = 0, bh = 0;
    if (hooks.background && hooks.background(&back, &bw, &bh) && bw > 0 && bh > 0 &&
        back.size() >= static_cast<size_t>(bw) * static_cast<size_t>(bh)) {
        for (int32_t y = 0; y < std::min(bh, kDialogScreenHeight); ++y)
            for (int32_t x = 0; x < std::min(bw, kDialogScreenWidth); ++x)
                screen[static_cast<size_t>(y) * kDialogScreenWidth + static_cast<size_t>(x)] = back[static_cast<size_t>(y) * bw + static_cast<size_t>(x)];
    }
    // Dialogs are drawn in the order OpenDialogs gives, each later one over the ones before.
    for (dlg::Dialog* d : dlg::OpenDialogs()) dlg::DrawDialog(*d, screen);
    return screen;
}
