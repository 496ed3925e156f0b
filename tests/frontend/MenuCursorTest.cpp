/*
 * Exercises the menu cursor: grid moves that wrap at both edges, list moves that scroll a visible
 * window and jump by pages, and the stack of cursor records that nested menus push and pop. Each
 * case sets the current record by hand, feeds one synthetic direction input, and checks the
 * logical position (col, row, and top for lists). It also checks the pixel position, which the
 * call derives from the origin and step it is given. The stack tests show that push and pop each
 * take a mode that decides whether the record is blank, copied or restored.
 */
#include <gtest/gtest.h>

#include "shell/MenuCursor.h"

namespace {

// Only the direction bits are set; every other field keeps what cKeyInput's default construction
// gives it.
cKeyInput Press(uint16_t direction)
{
    cKeyInput input;
    input.m_wDirection = direction;
    return input;
}

// One grid move: the starting cell, the direction bits held, the grid size in columns and rows,
// and the cell expected afterwards.
struct GridCase {
    const char* name;
    int32_t col, row;
    uint16_t direction;
    int32_t columns, rows;
    int32_t wantCol, wantRow;
};

TEST(MenuCursorGrid, MovesAndWrapsAtBothEnds)
{
    // The last three cases fix edge behaviour. A row beyond the grid comes back into range even
    // with no direction held (row 6 of 3 ends at 0). With zero rows, the row ends at -1 after up
    // but at 0 when nothing is pressed.
    const GridCase cases[] = {
        {"up from the first row goes to the last", 0, 0, kDirUp, 1, 3, 0, 2},
        {"down from the last row goes to the first", 0, 2, kDirDown, 1, 3, 0, 0},
        {"down in the middle", 0, 1, kDirDown, 1, 3, 0, 2},
        {"one row keeps row 0 going up", 0, 0, kDirUp, 1, 1, 0, 0},
        {"one row keeps row 0 going down", 0, 0, kDirDown, 1, 1, 0, 0},
        {"left wraps to the last column", 0, 0, kDirLeft, 4, 2, 3, 0},
        {"right wraps to the first column", 3, 1, kDirRight, 4, 2, 0, 1},
        {"left wins over right", 2, 0, kDirLeft | kDirRight, 4, 1, 1, 0},
        {"up wins over down", 0, 1, kDirUp | kDirDown, 1, 3, 0, 0},
        {"diagonal moves both axes", 1, 1, kDirRight | kDirDown, 3, 3, 2, 2},
        {"a row past the end comes into range without a press", 0, 6, 0, 1, 3, 0, 0},
        {"no rows yields -1 after a step back", 0, 0, kDirUp, 1, 0, 0, -1},
        {"no rows yields 0 otherwise", 0, 0, 0, 1, 0, 0, 0},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.name);
        cMenuCursor cursor;
        cursor.Current().col = c.col;
        cursor.Current().row = c.row;
        // The origin is (192, 240), with steps of 100 across and 32 down, so the pixel position is
        // the origin plus step times cell. For example, the diagonal case ends at column 2, row 2,
        // which is pixel (392, 304).
        cursor.MoveGridCursor(Press(c.direction), 192, 240, 100, 32, c.columns, c.rows);
        EXPECT_EQ(cursor.Current().col, c.wantCol);
        EXPECT_EQ(cursor.Current().row, c.wantRow);
        EXPECT_EQ(cursor.Current().x, 192 + c.wantCol * 100);
        EXPECT_EQ(cursor.Current().y, 240 + c.wantRow * 32);
    }
}

TEST(MenuCursorGrid, NegativeSizeChangesNothing)
{
    cMenuCursor cursor;
    cursor.Current() = MENUCURSOR{1, 2, 3, 4};
    // A negative column count, then a negative row count: neither call moves the row or recomputes
    // y. Recomputing would have put y at 0 + row * 16 instead of the 4 set above.
    cursor.MoveGridCursor(Press(kDirDown), 0, 0, 16, 16, -1, 3);
    cursor.MoveGridCursor(Press(kDirDown), 0, 0, 16, 16, 1, -1);
    EXPECT_EQ(cursor.Current().row, 2);
    EXPECT_EQ(cursor.Current().y, 4);
}

// One list move: the selected index, the first visible line (top), the direction, lines per page,
// entry count, the page-jump switch, and the expected index and top.
struct ListCase {
    const char* name;
    int32_t index, top;
    uint16_t direction;
    int32_t page, count, pageJumps;
    int32_t wantIndex, wantTop;
};

TEST(MenuCursorList, ScrollsPagesAndStopsAtTheEnds)
{
    // A page jump moves index and top together by page - 1 lines, so right from 4 with top 0 gives
    // 13 and 9. Near the end, top is clamped to count - page (99 - 10 = 89) and the index to count
    // - 1 (98). With fewer entries than a page, top stays 0.
    const ListCase cases[] = {
        {"down inside the page", 3, 0, kDirDown, 10, 99, 1, 4, 0},
        {"down from the last visible line scrolls", 9, 0, kDirDown, 10, 99, 1, 10, 1},
        {"up from the first visible line scrolls", 10, 10, kDirUp, 10, 99, 1, 9, 9},
        {"up on the first entry stays", 0, 0, kDirUp, 10, 99, 1, 0, 0},
        {"down on the last entry stays", 98, 89, kDirDown, 10, 99, 1, 98, 89},
        {"right jumps one line less than a page", 4, 0, kDirRight, 10, 99, 1, 13, 9},
        {"right on the last page goes to the last entry", 90, 89, kDirRight, 10, 99, 1, 98, 89},
        {"right near the end keeps top in range", 85, 81, kDirRight, 10, 99, 1, 94, 89},
        {"left on the first page goes to the first entry", 5, 0, kDirLeft, 10, 99, 1, 0, 0},
        {"left jumps back one line less than a page", 20, 18, kDirLeft, 10, 99, 1, 11, 9},
        {"no page jumps without the switch", 4, 0, kDirRight, 10, 99, 0, 4, 0},
        {"fewer entries than the page keep top 0", 3, 0, kDirDown, 10, 5, 1, 4, 0},
        {"fewer entries than the page, right", 1, 0, kDirRight, 10, 5, 1, 4, 0},
        {"an empty list leaves index 0", 0, 0, kDirDown, 10, 0, 1, 0, 0},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        cMenuCursor cursor;
        cursor.Current().row = c.index;
        int32_t top = c.top;
        // Argument 1 selects a vertical list. The cursor's y is 160 + (index - top) * 16, relative
        // to the scrolled top, and x stays at 152. top is read back after the call, so the call
        // updates it.
        cursor.MoveListCursor(Press(c.direction), 1, top, 160, 16, 152, c.page, c.count, c.pageJumps);
        EXPECT_EQ(cursor.Current().row, c.wantIndex);
        EXPECT_EQ(top, c.wantTop);
        EXPECT_EQ(cursor.Current().y, 160 + (c.wantIndex - c.wantTop) * 16);
        EXPECT_EQ(cursor.Current().x, 152);
    }
}

TEST(MenuCursorList, HorizontalListMovesTheColumn)
{
    cMenuCursor cursor;
    cursor.Current().row = 7;
    int32_t top = 0;
    // With 0 the list runs across. Down moves col from 0 to 1 and x by one 24-pixel step from 40,
    // while row 7 is left alone and y is fixed at 300.
    cursor.MoveListCursor(Press(kDirDown), 0, top, 40, 24, 300, 5, 20, 0);
    EXPECT_EQ(cursor.Current().col, 1);
    EXPECT_EQ(cursor.Current().row, 7);
    EXPECT_EQ(cursor.Current().x, 40 + 24);
    EXPECT_EQ(cursor.Current().y, 300);
}

TEST(MenuCursorStack, PushAndPopGiveTheParentItsPosition)
{
    cMenuCursor cursor;
    cursor.Current() = MENUCURSOR{1, 4, 48, 160};

    // Push with 0 opens a blank record (row and col 0) while the parent, row 4, stays reachable
    // through Previous().
    cursor.PushMenuCursor(0);
    EXPECT_EQ(cursor.Depth(), 2);
    EXPECT_EQ(cursor.Current().row, 0);
    EXPECT_EQ(cursor.Current().col, 0);
    ASSERT_NE(cursor.Previous(), nullptr);
    EXPECT_EQ(cursor.Previous()->row, 4);
    cursor.Current().row = 9;
    // Pop with 1 drops the child and brings back the parent as it was (row 4, y 160), ignoring the
    // child's row 9.
    cursor.PopMenuCursor(1);
    EXPECT_EQ(cursor.Depth(), 1);
    EXPECT_EQ(cursor.Previous(), nullptr);
    EXPECT_EQ(cursor.Current().row, 4);
    EXPECT_EQ(cursor.Current().y, 160);

    // Push with 1 starts the child as a copy of the parent: row 4, x 48.
    cursor.PushMenuCursor(1);
    EXPECT_EQ(cursor.Current().row, 4);
    EXPECT_EQ(cursor.Current().x, 48);
    cursor.Current().row = 6;
    // Pop with 2 leaves the child's row 6 as the current row.
    cursor.PopMenuCursor(2);
    EXPECT_EQ(cursor.Current().row, 6);

    cursor.PushMenuCursor(1);
    // Pop with 0 ends on row 0 and x 0, matching neither record.
    cursor.PopMenuCursor(0);
    EXPECT_EQ(cursor.Current().row, 0);
    EXPECT_EQ(cursor.Current().x, 0);
}

TEST(MenuCursorStack, PopOfTheLastRecordChangesNothing)
{
    cMenuCursor cursor;
    cursor.Current() = MENUCURSOR{2, 3, 4, 5};
    // The bottom record is never popped: depth stays 1 and row 3 is kept.
    cursor.PopMenuCursor(0);
    EXPECT_EQ(cursor.Depth(), 1);
    EXPECT_EQ(cursor.Current().row, 3);
}

TEST(MenuCursorStack, DeepStackKeepsEveryRecordAndResetLeavesOne)
{
    cMenuCursor cursor;
    // Forty nested blank pushes; each pop with 1 must restore the row stored before its matching
    // push, so all 40 parents are kept in order.
    for (int32_t i = 0; i < 40; ++i) {
        cursor.Current().row = i;
        cursor.PushMenuCursor(0);
    }
    for (int32_t i = 39; i >= 0; --i) {
        cursor.PopMenuCursor(1);
        EXPECT_EQ(cursor.Current().row, i);
    }
    cursor.PushMenuCursor(1);
    cursor.PushMenuCursor(1);
    // Reset drops every pushed record and leaves a single record with row 0.
    cursor.ResetMenuCursor();
    EXPECT_EQ(cursor.Depth(), 1);
    EXPECT_EQ(cursor.Previous(), nullptr);
    EXPECT_EQ(cursor.Current().row, 0);
}

}  // namespace
