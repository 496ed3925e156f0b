/*
 * Keeps the stack of cursor records in a vector and, after every change of its length, has Relink
 * take again the pointers to the top record and the one below it, which Current, Previous and both
 * movement rules use. Push and pop add or drop a record, then pick by mode what the new top holds.
 * Grid movement wraps each axis. List movement clamps the index and the first visible line into
 * range, then places the cursor relative to that line.
 */
#include "shell/MenuCursor.h"

#include <algorithm>

#include "core/CheckedAccess.h"

cMenuCursor::cMenuCursor()
{
    // Starting with one zeroed record means m_lpCurrent points at a live record from construction
    // on.
    m_vStack.assign(1, MENUCURSOR{});
    Relink();
}

// The stack's storage moves when it grows, so the two pointers are taken again after every
// change of its length.
void cMenuCursor::Relink()
{
    // An empty stack is refilled with one record, so there is always a top for m_lpCurrent.
    if (m_vStack.empty()) m_vStack.assign(1, MENUCURSOR{});
    const int32_t nTop = static_cast<int32_t>(m_vStack.size()) - 1;
    m_lpCurrent = &CheckedAt(m_vStack, nTop);
    m_lpPrevious = nTop >= 1 ? &CheckedAt(m_vStack, nTop - 1) : nullptr;
}

void cMenuCursor::ResetMenuCursor()
{
    // Shrinking keeps the bottom record, which is then zeroed through the relinked pointer.
    m_vStack.resize(1);
    Relink();
    *m_lpCurrent = MENUCURSOR{};
}

void cMenuCursor::PushMenuCursor(int32_t nMode)
{
    m_vStack.push_back(MENUCURSOR{});
    Relink();
    if (nMode == 1 && m_lpPrevious != nullptr) *m_lpCurrent = *m_lpPrevious;
}

void cMenuCursor::PopMenuCursor(int32_t nMode)
{
    if (m_vStack.size() < 2) return;
    // The dropped record is copied before pop_back destroys it, because mode 2 hands it to the
    // parent.
    const MENUCURSOR removed = m_vStack.back();
    m_vStack.pop_back();
    Relink();
    if (nMode == 0) *m_lpCurrent = MENUCURSOR{};
    else if (nMode == 2) *m_lpCurrent = removed;
}

void cMenuCursor::MoveGridCursor(const cKeyInput& input, int32_t nX0, int32_t nY0, int32_t nXPitch,
                                 int32_t nYPitch, int32_t nColumns, int32_t nRows)
{
    // Negative counts leave the cursor untouched.
    if (nColumns < 0 || nRows < 0) return;
    MENUCURSOR& c = *m_lpCurrent;
    const uint16_t dir = input.m_wDirection;
    // A horizontal and a vertical bit in one press move both axes, so a diagonal press moves
    // diagonally.
    if (dir & kDirLeft) --c.col;
    else if (dir & kDirRight) ++c.col;
    if (dir & kDirUp) --c.row;
    else if (dir & kDirDown) ++c.row;
    // Example with 3 rows: Up on row 0 gives -1, which wraps to 2; Down on row 2 gives 3, which
    // wraps to 0.
    if (c.row < 0) c.row = nRows - 1;
    else if (c.row >= nRows) c.row = 0;
    if (c.col < 0) c.col = nColumns - 1;
    else if (c.col >= nColumns) c.col = 0;
    c.x = nX0 + c.col * nXPitch;
    c.y = nY0 + c.row * nYPitch;
}

void cMenuCursor::MoveListCursor(const cKeyInput& input, int32_t bVertical, int32_t& nTop,
                                 int32_t nOrigin, int32_t nPitch, int32_t nOther, int32_t nPage,
                                 int32_t nCount, int32_t bPageJumps)
{
    MENUCURSOR& c = *m_lpCurrent;
    // A reference to row or col lets the same steps move either axis.
    int32_t& nIndex = bVertical ? c.row : c.col;
    const uint16_t dir = input.m_wDirection;
    if (dir & kDirUp) {
        // Scrolling happens only when the cursor sits on the first visible line: nTop 5 and nIndex
        // 5 with Up give 4 and 4.
        if (nIndex - nTop <= 0) --nTop;
        --nIndex;
    } else if (dir & kDirDown) {
        if (nIndex - nTop >= nPage - 1) ++nTop;
        ++nIndex;
    }
    if (bPageJumps) {
        // A jump moves one line less than a page, so the line at the edge stays in view.
        if (dir & kDirRight) {
            // A jump right on the last page lands on the last entry instead of scrolling.
            if (nTop == nCount - nPage) nIndex = nCount - 1;
            else {
                nTop += nPage - 1;
                nIndex += nPage - 1;
            }
        } else if (dir & kDirLeft) {
            if (nTop == 0) nIndex = 0;
            else {
                nTop -= nPage - 1;
                nIndex -= nPage - 1;
            }
        }
    }
    // Example with nCount 20 and nPage 8: nMaxTop is 12, so nTop stays within 0 to 12 and nIndex
    // within 0 to 19.
    if (nIndex > nCount - 1) nIndex = nCount - 1;
    if (nIndex < 0) nIndex = 0;
    if (nTop < 0) nTop = 0;
    const int32_t nMaxTop = std::max(nCount - nPage, 0);
    if (nTop > nMaxTop) nTop = nMaxTop;
    if (bVertical) {
        // The on-screen offset counts from the first visible line, so nIndex 7 with nTop 5 is two
        // pitches from nOrigin.
        c.y = nOrigin + (nIndex - nTop) * nPitch;
        c.x = nOther;
    } else {
        c.x = nOrigin + (nIndex - nTop) * nPitch;
        c.y = nOther;
    }
}

void PlayCursorSound(const cKeyInput& input, int32_t nAxes, std::vector<DSSOUNDDATA>& sounds,
                     int32_t nSound)
{
    const uint16_t dir = input.m_wDirection;
    // Each axis is checked separately, so one diagonal press plays the sound twice.
    if ((nAxes & 1) && (dir & (kDirLeft | kDirRight))) DS_Play(CheckedAt(sounds, nSound), 0);
    if ((nAxes & 2) && (dir & (kDirUp | kDirDown))) DS_Play(CheckedAt(sounds, nSound), 0);
}

cMenuCursor MenuCursor;
