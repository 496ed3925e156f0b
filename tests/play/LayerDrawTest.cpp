// The layers drawn on the headless host: tiled and scrolled backgrounds, the dark frame without
// backgrounds, the sight mask's holes and the status bar's pictures, on both back ends.
#include <gtest/gtest.h>

#include "data/EdStage.h"
#include "data/EdSystem.h"
#include "media/graphics/ColorPalette.h"
#include "media/graphics/DDFill.h"
#include "media/graphics/GraphicsState.h"
#include "media/graphics/SystemSurfaces.h"
#include "objects/SightMask.h"
#include "platform/graphics/GraphicsControl.h"
#include "platform/host/Host.h"
#include "records/SaveData.h"
#include "shell/ShellGlobals.h"
#include "stage/StageLayers.h"
#include "tests/play/PlayTestSupport.h"

namespace {

// Backgrounds draw from kBackgroundSurface on; the target and a reference surface are the test's own.
class LayerDrawTest : public cPlayFixture, public ::testing::WithParamInterface<int32_t> {
public:
    void SetUp() override
    {
        cPlayFixture::SetUp();
        HostSelect(HostKind::Headless);
        ResetGraphicsProfile();
        DisarmGraphicsFaults();
        for (int32_t i = 0; i < 256; ++i)
            ColorPalette[i] = {static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i * 7), 0};
        ASSERT_TRUE(DDInit(GetParam(), nullptr, 640, 480, 32, 0, 1, 1, 60, 1, SystemSurfaces, BitmapFileTable,
                           SystemSurfaceCount, 0));
        ASSERT_TRUE(DDCreateSurface(&m_Target, 640, 480, 0, 0, 0, 0, 0));
        ASSERT_TRUE(DDCreateSurface(&m_Reference, 4, 1, 0, 0, 0, 0, 0));
        ASSERT_TRUE(DDCreateSurface(&m_KeyedReference, 4, 1, 1, 0, 0, 0, 0));
        m_State.m_ScrollX.m_nBlockOrigin = 10;
        m_State.m_ScrollY.m_nBlockOrigin = 10;
    }
    void TearDown() override
    {
        DDReleaseSurface(&m_Target);
        DDReleaseSurface(&m_Reference);
        DDReleaseSurface(&m_KeyedReference);
        for (DDSURFACEDATA* lpSD : {&SystemSurfaces[kBackgroundSurface], &SystemSurfaces[kBackgroundSurface + 1],
                                    &SystemSurfaces[kStatusWindowSurface], &SystemSurfaces[kAccessorySurface],
                                    &m_Mask, &m_Disc})
            DDReleaseSurface(lpSD);
        DDUnInit();
        ResetGraphicsProfile();
        g_Stage.m_vBackground.clear();
        if (!m_vStatus.empty()) g_System.m_vStatus = m_vStatus;
        cPlayFixture::TearDown();
    }
    static uint32_t Raw(DDSURFACEDATA& sd, int32_t x, int32_t y)
    {
        if (sd.lpDT) return sd.lpDT->lpSurface->Pixels()->ReadRaw(x, y);
        return sd.lpDDraw->lpDDSurface->Pixels()->ReadRaw(x, y);
    }
    // The pixel value the back end stores for a palette index, in a plain surface or in one
    // drawn with the colour key (where index 0 is the transparent colour).
    uint32_t Colour(uint32_t nIndex, bool bKeyed = false)
    {
        DDSURFACEDATA& sd = bKeyed ? m_KeyedReference : m_Reference;
        DDFillRect(&sd, 0, 0, 1, 1, nIndex);
        return Raw(sd, 0, 0);
    }
    // A 100 x 50 picture for background i: index 1 in its left half, index 2 in its right.
    void MakePicture(int32_t i)
    {
        DDSURFACEDATA& sd = SystemSurfaces[kBackgroundSurface + i];
        ASSERT_TRUE(DDCreateSurface(&sd, 100, 50, 0, 0, 0, 0, 0));
        DDFillRect(&sd, 0, 0, 50, 50, 1);
        DDFillRect(&sd, 50, 0, 50, 50, 2);
    }
    // The status bar's sheets: the bar (640 x 20 of index 3) on the status sheet, and on the
    // accessory sheet the icons of items 0..4 (indexes 40..44), the two gauge frames (50 and 51),
    // and the fills: normal from y = 144 (60 under the HP frame and right of it, 61 under the SP
    // frame), low from y = 160 (62 and 63). Everything else on it is transparent.
    void MakeStatusSheets()
    {
        ASSERT_TRUE(DDCreateSurface(&SystemSurfaces[kStatusWindowSurface], 640, 20, 1, 0, 0, 0, 0));
        DDFillRect(&SystemSurfaces[kStatusWindowSurface], 0, 0, 640, 20, 3);
        DDSURFACEDATA& sheet = SystemSurfaces[kAccessorySurface];
        ASSERT_TRUE(DDCreateSurface(&sheet, 128, 176, 1, 0, 0, 0, 0));
        DDFillRect(&sheet, 0, 0, 128, 176, 0);
        for (int32_t i = 0; i < 5; ++i) DDFillRect(&sheet, 16 * i, 32, 16, 16, static_cast<uint32_t>(40 + i));
        DDFillRect(&sheet, 0, 128, 50, 16, 50);
        DDFillRect(&sheet, 64, 128, 50, 16, 51);
        DDFillRect(&sheet, 0, 144, 64, 16, 60);
        DDFillRect(&sheet, 64, 144, 64, 16, 61);
        DDFillRect(&sheet, 0, 160, 64, 16, 62);
        DDFillRect(&sheet, 64, 160, 64, 16, 63);
        m_vStatus = g_System.m_vStatus;
        g_System.m_vStatus.assign(SystemStatusEntries, cEdSystemStatus());
        m_State.m_bStatusWindow = 1;
    }
    DDSURFACEDATA m_Target, m_Reference, m_KeyedReference, m_Mask, m_Disc;
    std::vector<cEdSystemStatus> m_vStatus;
};

TEST_P(LayerDrawTest, WithoutVisibleBackgroundsTheFrameStartsDark)
{
    DDFillRect(&m_Target, 0, 0, 640, 480, 5);
    m_State.DrawBackgroundLayer(&m_Target, 0);
    EXPECT_EQ(Raw(m_Target, 0, 0), Colour(16));
    EXPECT_EQ(Raw(m_Target, 639, 479), Colour(16));
}

TEST_P(LayerDrawTest, BackgroundsTileFromTheScrolledPosition)
{
    MakePicture(0);
    g_Stage.m_vBackground.assign(1, cEdStageBackground());
    cEdStageBackground& bg = g_Stage.m_vBackground[0];
    bg.m_bShown = 1;
    bg.m_dFactorX = 1.0;
    bg.m_dFactorY = 1.0;
    // The view 30 pixels right of the stage's origin and 10 below it.
    m_State.m_ScrollX.m_dPosition = 320 + 30;
    m_State.m_ScrollY.m_dPosition = 320 + 10;
    m_State.DrawBackgroundLayer(&m_Target, 0);
    const uint32_t c1 = Colour(1), c2 = Colour(2);
    EXPECT_EQ(Raw(m_Target, 0, 0), c1);      // picture (30, 10)
    EXPECT_EQ(Raw(m_Target, 19, 0), c1);     // picture (49, 10)
    EXPECT_EQ(Raw(m_Target, 20, 0), c2);     // picture (50, 10)
    EXPECT_EQ(Raw(m_Target, 69, 39), c2);    // picture (99, 49)
    EXPECT_EQ(Raw(m_Target, 70, 40), c1);    // wrapped to picture (0, 0)
    EXPECT_EQ(Raw(m_Target, 639, 479), (639 + 30) % 100 < 50 ? c1 : c2);

    // Scrolled by itself: the offset counts instead of the factor.
    bg.m_bAutoScrollX = 1;
    bg.m_dFactorX = 5.0;
    bg.m_dOffsetX = 60.0;
    m_State.DrawBackgroundLayer(&m_Target, 0);
    EXPECT_EQ(Raw(m_Target, 0, 0), c2);      // picture (90, 10)
    EXPECT_EQ(Raw(m_Target, 10, 0), c1);     // picture (0, 10)
}

TEST_P(LayerDrawTest, FillBackgroundsCoverTheirLayerOnly)
{
    g_Stage.m_vBackground.assign(2, cEdStageBackground());
    g_Stage.m_vBackground[0].m_bShown = 1;
    g_Stage.m_vBackground[0].m_nLayer = 1;
    g_Stage.m_vBackground[0].m_bColorFill = 1;
    g_Stage.m_vBackground[0].m_nFillColor = 7;
    DDFillRect(&m_Target, 0, 0, 640, 480, 5);
    m_State.DrawBackgroundLayer(&m_Target, 0);   // nothing of layer 0 was drawn: dark
    EXPECT_EQ(Raw(m_Target, 100, 100), Colour(16));
    m_State.DrawBackgroundLayer(&m_Target, 1);
    EXPECT_EQ(Raw(m_Target, 100, 100), Colour(7));
}

TEST_P(LayerDrawTest, SightMaskHoles)
{
    struct Case {
        int32_t nRadius;
        int8_t nShape;
        bool bCentreOpen, bSquareCornerOpen;
    };
    const Case cases[] = {
        {0, 1, false, false},    // no sight: all dark
        {40, 3, true, true},     // a square hole
        {40, 4, true, true},
        {40, 1, true, false},    // a round hole
        {40, 2, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nRadius << " shape " << int(c.nShape));
        Player[0].m_nSightRadius = c.nRadius;
        Player[0].m_Def.m_nSightMode = c.nShape;
        BuildSightMask(&m_Mask, &m_Disc);
        const int32_t w = 1280 + 2 * c.nRadius, h = 960 + 2 * c.nRadius;
        ASSERT_EQ(m_Mask.nWidth, w);
        ASSERT_EQ(m_Mask.nHeight, h);
        const uint32_t dark = Colour(16, true), open = Colour(0, true);
        EXPECT_EQ(Raw(m_Mask, 0, 0), dark);
        EXPECT_EQ(Raw(m_Mask, w / 2, h / 2), c.bCentreOpen ? open : dark);
        EXPECT_EQ(Raw(m_Mask, w / 2 - c.nRadius + 1, h / 2 - c.nRadius + 1), c.bSquareCornerOpen ? open : dark);
        EXPECT_EQ(Raw(m_Mask, w / 2 + c.nRadius + 2, h / 2), dark);
    }
}

TEST_P(LayerDrawTest, StatusBarDrawsTheBarAndEachItemsIconFromItsSheets)
{
    MakeStatusSheets();
    for (int32_t i : {0, 2, 4}) ShowStatusItem(i, 1, "", 3);
    Player[0].m_nHP = Player[0].m_Def.m_nMaxHP = 10;
    DDFillRect(&m_Target, 0, 0, 640, 480, 5);
    m_State.DrawStatusBar(&m_Target);
    int32_t aX[SystemStatusEntries];
    StatusBarLayout(aX);
    EXPECT_EQ(Raw(m_Target, 320, 0), Colour(3));
    EXPECT_EQ(Raw(m_Target, 639, 19), Colour(3));
    EXPECT_EQ(Raw(m_Target, 320, 20), Colour(5));   // the bar is 20 pixels high
    for (int32_t i : {0, 2, 4}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Raw(m_Target, aX[i], 3), Colour(40 + i));
        EXPECT_EQ(Raw(m_Target, aX[i] + 15, 18), Colour(40 + i));
        EXPECT_EQ(Raw(m_Target, aX[i] + 15, 19), Colour(3));
    }
    // The gauge follows the HP icon.
    EXPECT_EQ(Raw(m_Target, aX[2] + 16, 3), Colour(60));
}

// Items too wide for the bar start left of the screen: each is still drawn at its x, and so is
// the bar behind them.
TEST_P(LayerDrawTest, StatusBarDrawsItemsThatStartLeftOfTheScreen)
{
    MakeStatusSheets();
    ShowStatusItem(0, 1, "", 40);   // 16 + 640 pixels wide: the gap is (638 - 656) / 2 = -9
    int32_t aX[SystemStatusEntries];
    ASSERT_EQ(StatusBarLayout(aX), -9);
    ASSERT_EQ(aX[0], -9);
    DDFillRect(&m_Target, 0, 0, 640, 480, 5);
    m_State.DrawStatusBar(&m_Target);
    EXPECT_EQ(Raw(m_Target, 600, 1), Colour(3));
    EXPECT_EQ(Raw(m_Target, 0, 3), Colour(40));   // the icon's column 9
    EXPECT_EQ(Raw(m_Target, 6, 18), Colour(40));  // its last column
    EXPECT_EQ(Raw(m_Target, 7, 3), Colour(3));
}

// The HP gauge: the frame, and over it the fill of value x 50 / maximum pixels, in its low form
// within the threshold; a value above the maximum fills past the frame, up to the sheet's edge.
TEST_P(LayerDrawTest, StatusBarGaugeFillsValueTimesFiftyOverTheMaximum)
{
    MakeStatusSheets();
    ShowStatusItem(2, 0, "", 0);   // no icon, no name: the gauge alone, at the item's x
    cEdSystemStatus& hp = g_System.m_vStatus[2];
    hp.m_nThreshold = 30;
    hp.m_bThresholdPercent = 1;
    int32_t aX[SystemStatusEntries];
    StatusBarLayout(aX);
    const int32_t gx = aX[2];
    ASSERT_EQ(gx, (638 - 50) / 2);
    struct Case {
        int32_t nHP, nMax;
        int32_t nWidth;   // fill pixels
        bool bLow;
    };
    const Case cases[] = {
        {10, 10, 50, false}, {5, 10, 25, false}, {1, 3, 16, false}, {4, 10, 20, false},
        {3, 10, 15, true},     // 30 percent
        {0, 10, 0, true},      {7, 0, 0, false},   // no maximum, no fill
        {12, 10, 60, false},   // past the frame
        {15, 10, 75, false},   // on into the columns under the SP frame
        {40, 10, 200, false},  // cut at the sheet's right edge, 128
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nHP << " of " << c.nMax);
        Player[0].m_nHP = c.nHP;
        Player[0].m_Def.m_nMaxHP = c.nMax;
        DDFillRect(&m_Target, 0, 0, 640, 480, 5);
        m_State.DrawStatusBar(&m_Target);
        for (int32_t x = 0; x < 140; ++x) {
            uint32_t nExpected = x < 50 ? 50 : 3;
            if (x < c.nWidth && x < 128) nExpected = (x < 64 ? 60 : 61) + (c.bLow ? 2 : 0);
            ASSERT_EQ(Raw(m_Target, gx + x, 3), Colour(nExpected)) << x;
            ASSERT_EQ(Raw(m_Target, gx + x, 18), Colour(nExpected)) << x;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BackEnds, LayerDrawTest, ::testing::Values(0, 1),
                         [](const testing::TestParamInfo<int32_t>& info) {
                             return info.param == 0 ? std::string("DirectDraw") : std::string("Direct3D");
                         });

}  // namespace
