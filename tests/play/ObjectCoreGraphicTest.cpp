// Where each graphic kind finds its cell: sheets of both facings, their copies, the cell position,
// cell sizes of character bitmaps, and numbers from a damaged project that name no sheet.
#include <gtest/gtest.h>

#include "data/EdDatabase.h"
#include "data/EdMediaEntry.h"
#include "media/graphics/SystemSurfaces.h"
#include "objects/GraphicSource.h"
#include "shell/ShellGlobals.h"
#include "tests/play/ObjectCoreSupport.h"

namespace {

// Character sheet 1, its mirrored twin, and their video-memory copies.
constexpr int32_t kSheet1 = kCharaSurface + 2, kSheet1Twin = kSheet1 + 1;
// Each copy sits kVideoCopyOffset above its sheet.
constexpr int32_t kSheet1Copy = kSheet1 + kVideoCopyOffset, kSheet1TwinCopy = kSheet1Twin + kVideoCopyOffset;

class ObjectCoreGraphicTest : public cObjectCoreFixture {
public:
    void SetUp() override
    {
        // Both facings of sheet 1 are 640 x 480, which gives 20 columns of 32-pixel cells. Bitmap
        // 1 uses standard cells and bitmap 2 big cells at scale 2. The eight stage surfaces hold
        // four per bitmap: both facings and their copies.
        cObjectCoreFixture::SetUp();
        // Character sheet 1 (both facings) is a 640 x 480 picture.
        for (int32_t n : {kSheet1, kSheet1Twin}) {
            SystemSurfaces[n].nWidth = 640;
            SystemSurfaces[n].nHeight = 480;
        }
        m_vSavedBitmaps = g_Database.m_vBmpCharaExc;
        g_Database.m_vBmpCharaExc.resize(3);
        g_Database.m_vBmpCharaExc[1].m_bBigCells = 0;
        g_Database.m_vBmpCharaExc[2].m_bBigCells = 1;
        g_Database.m_vBmpCharaExc[2].m_nCellScale = 2;
        StageCharaSurfaces.resize(8);
    }
    void TearDown() override
    {
        // Each global change made in SetUp is undone here.
        StageCharaSurfaces.clear();
        g_Database.m_vBmpCharaExc = m_vSavedBitmaps;
        for (int32_t n : {kSheet1, kSheet1Twin}) SystemSurfaces[n].nWidth = SystemSurfaces[n].nHeight = 0;
        cObjectCoreFixture::TearDown();
    }

    std::vector<cEdBmpCharaExc> m_vSavedBitmaps;
};

// Pointers into the global tables. Stage is only valid while SetUp's resize is in effect.
DDSURFACEDATA* Sys(int32_t n)
{
    return &SystemSurfaces[n];
}

DDSURFACEDATA* Stage(size_t n)
{
    return &StageCharaSurfaces[n];
}

TEST_F(ObjectCoreGraphicTest, EachKindFindsItsSheetsAndCell)
{
    cCoreTestChara left, right;
    left.m_nDir = 0;
    right.m_nDir = 1;
    // Each row holds owner, kind, number, column, the object whose facing counts and the frame,
    // then the expected sheet, copy, other sheet and other copy, the cell position, the own-size
    // flag and the scale.
    struct Case {
        const char* lpName;
        int32_t nOwner, nKind, n, nColumn;
        const cGameObject* lpObject;
        int32_t nFrame;
        DDSURFACEDATA *lpSheet, *lpCopy, *lpOther, *lpOtherCopy;
        int32_t x, y;
        int32_t bOwnSize, nScale;
    };
    DDSURFACEDATA *block = Sys(kBlockSurface), *blockCopy = Sys(kBlockCopySurface);
    DDSURFACEDATA *first = Sys(kCharaSurface), *firstCopy = Sys(kCharaCopySurface);
    DDSURFACEDATA *sheet = Sys(kSheet1), *sheetCopy = Sys(kSheet1Copy);
    DDSURFACEDATA *twin = Sys(kSheet1Twin), *twinCopy = Sys(kSheet1TwinCopy);
    DDSURFACEDATA *item = Sys(kItemSurface), *itemCopy = Sys(kItemCopySurface);
    DDSURFACEDATA *shot = Sys(kShotCellSurface), *shotTwin = Sys(kShotCellSurface + 1);
    // Number 17 is sheet 1 (17 / 15), row 2, so y is 64; with column 3 and frame 2, x is (3 + 2) x
    // 32 = 160. Facing right picks the twin, facing left the plain sheet. Icons have no object and
    // no other sheet and ignore the frame; an icon column of 20 or more picks the twin at column
    // minus 20. Shots have no separate copies.
    const Case cases[] = {
        {"block", 1, 0, 17, 0, &left, 0, block, blockCopy, block, blockCopy, 32, 64, 0, 1},
        {"chara right", 1, 1, 17, 3, &right, 2, twin, twinCopy, sheet, sheetCopy, 160, 64, 0, 1},
        {"chara left", 1, 1, 17, 3, &left, 2, sheet, sheetCopy, twin, twinCopy, 160, 64, 0, 1},
        {"chara icon plain", 0, 1, 17, 19, nullptr, 0, sheet, sheetCopy, nullptr, nullptr, 608, 64, 0, 1},
        {"chara icon mirrored", 0, 1, 17, 22, nullptr, 0, twin, twinCopy, nullptr, nullptr, 64, 64, 0, 1},
        // A cell right of the sheet: the empty cell of the first sheet, both facings.
        {"chara off sheet", 1, 1, 17, 19, &right, 1, first, firstCopy, first, firstCopy, 0, 0, 0, 1},
        // A sheet past the last one.
        {"chara no sheet", 1, 1, 9 * 15, 0, &right, 0, first, firstCopy, first, firstCopy, 0, 0, 0, 1},
        {"chara negative", 1, 1, -3, 0, &right, 0, first, firstCopy, first, firstCopy, 0, 0, 0, 1},
        {"item second frame", 2, 2, 16, 0, &left, 1, item, itemCopy, item, itemCopy, 96, 32, 0, 1},
        {"item drawn", 1, 2, 16, 0, &left, 1, item, itemCopy, item, itemCopy, 64, 32, 0, 1},
        {"shot right", 1, 3, 31, 0, &right, 0, shotTwin, shotTwin, shot, shot, 64, 32, 0, 1},
        {"shot icon", 0, 3, 31, 0, nullptr, 0, shot, shot, nullptr, nullptr, 64, 32, 0, 1},
        {"bitmap", 1, 4, 1, 17, &right, 0, Stage(1), Stage(3), Stage(0), Stage(2), 32, 32, 0, 1},
        // Own cell size 2: 8 cells a row of 64 pixels; cell 3 + 2 = 5.
        {"bitmap big", 1, 4, 2, 3, &left, 2, Stage(4), Stage(6), Stage(5), Stage(7), 320, 0, 1, 2},
        {"bitmap icon", 0, 4, 2, 9, nullptr, 4, Stage(4), Stage(6), nullptr, nullptr, 64, 64, 1, 2},
        {"bitmap none", 1, 4, 0, 0, &left, 0, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 1},
        {"bitmap past", 1, 4, 3, 0, &left, 0, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 1},
        {"unknown kind", 1, 5, 3, 0, &left, 0, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpName);
        GraphicSource src;
        // Blend and scale are preset to show that each call overwrites them.
        src.m_bBlend = 1;
        src.m_dwBlendDiffuse = 5;
        src.m_nCellScale = 3;
        SetGraphicSource(&src, c.nOwner, c.nKind, c.n, c.nColumn, c.lpObject, c.nFrame);
        EXPECT_EQ(src.m_lpSheet, c.lpSheet);
        EXPECT_EQ(src.m_lpSheetCopy, c.lpCopy);
        EXPECT_EQ(src.m_lpOtherSheet, c.lpOther);
        EXPECT_EQ(src.m_lpOtherSheetCopy, c.lpOtherCopy);
        EXPECT_EQ(src.m_nSrcX, c.x);
        EXPECT_EQ(src.m_nSrcY, c.y);
        EXPECT_EQ(src.m_bOwnCellSize, c.bOwnSize);
        EXPECT_EQ(src.m_nCellScale, c.nScale);
        EXPECT_EQ(src.m_bBlend + src.m_dwBlendDiffuse, 0);
        // Without the DirectDraw stretch setting the object is drawn from the copies.
        EXPECT_EQ(src.m_lpChosen, c.lpCopy);
        EXPECT_EQ(src.m_lpChosenOther, c.lpOtherCopy);
    }
}

TEST_F(ObjectCoreGraphicTest, WorkSurfacesOutsideDirectDraw)
{
    // The three numbers are zeroed first so that each assignment made by SelectGraphicTables can
    // be seen.
    EffectWorkSurface = SecondWorkSurface = MarkStretchSurface = 0;
    SelectGraphicTables();
    EXPECT_EQ(EffectWorkSurface, kWorkCopySurface);
    EXPECT_EQ(MarkStretchSurface, kMarkCopySurface);
    EXPECT_EQ(SecondWorkSurface, kSecondWorkSurface);
}

TEST_F(ObjectCoreGraphicTest, IconsOfNumbersThatNameNoSheetDrawNothing)
{
    // Under the address sanitizer: no look-up outside the sheets and the stage's bitmaps.
    DDSURFACEDATA target;
    // Every kind from -1 to 5 is tried with numbers below, inside and far past the sheets' range.
    // The test passes if no call reads outside the tables.
    for (int32_t nKind : {-1, 0, 1, 2, 3, 4, 5})
        for (int32_t n : {-20, 0, 1, 135, 30000}) DrawGraphicIcon(&target, 0, 0, nKind, n, 2);
}

}  // namespace
