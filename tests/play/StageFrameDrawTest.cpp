// The stage picture as frames of play leave it, on every back end and depth: the hero's sight
// under each screen effect, the pause menu's picture with the stage hidden or shown, and what
// every drawn picture moves, frozen or not, across a new start of the stage too.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "data/AnimePattern.h"
#include "data/EdDatabase.h"
#include "data/EdStage.h"
#include "data/EdSystem.h"
#include "flows/ScreenEffect.h"
#include "media/graphics/DDBlt.h"
#include "media/graphics/DDFill.h"
#include "media/graphics/GraphicsState.h"
#include "media/graphics/Surface.h"
#include "media/graphics/SystemSurfaces.h"
#include "media/input/KeyInput.h"
#include "records/SaveData.h"
#include "shell/SceneManager.h"
#include "shell/ShellGlobals.h"
#include "stage/Player.h"
#include "stage/ScreenEffectDraw.h"
#include "tests/media_graphics/GraphicsTestSupport.h"
#include "tests/play/PlayTestSupport.h"

namespace {

constexpr uint32_t kDark = 16;         // the sight mask's dark
constexpr uint32_t kRearFill = 200;    // background of layer key 0
constexpr uint32_t kFrontFill = 150;   // background of layer key 1

class StageFrameDrawTest : public GraphicsTest {
protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        lpPlayState = &m_State;
        m_System = g_System;
        m_ScrEffects = g_Database.m_vScrEffect;
        m_ScrEffectWork = g_ScrEffectWork;
        m_Patterns = g_AnimePatternTable;
        // What the stage's entry makes of the blank system surfaces that set-up and the
        // effects draw with.
        for (int32_t n : {kSightMaskSurface, kSightDiscSurface}) {
            const BITMAPFILEENTRY& e = BitmapFileTable[n];
            ASSERT_TRUE(DDCreateSurface(&SystemSurfaces[n], e.nWidth, e.nHeight, e.bColorKey, e.nDDMemoryType,
                                        e.nDTMemoryType, e.bView, 0));
        }
        ASSERT_TRUE(CreateScreenEffectSurfaces());
    }
    void TearDown() override
    {
        ClearStageObjects(m_State);
        ResetPlayers(0);
        BlockMap.Clear();
        lpPlayState = nullptr;
        for (int32_t n : {kSightMaskSurface, kSightDiscSurface, kBackgroundSurface}) DDReleaseSurface(&SystemSurfaces[n]);
        ResetColourCycling();
        ReleaseScreenEffectSurfaces();
        g_Stage = cEdStage();
        g_StageStart = cEdStage();
        InputStates.clear();
        g_SaveData.Reset();
        g_System = m_System;
        g_Database.m_vScrEffect = m_ScrEffects;
        g_ScrEffectWork = m_ScrEffectWork;
        BuildScreenEffectTables(g_ScreenEffectTable, g_ScreenEffectTableReversed);
        g_AnimePatternTable = m_Patterns;
        GraphicsTest::TearDown();
    }

    // A one-screen stage with ground on row 13 and the hero standing on it at column 3 with a
    // sight of four half blocks (64 pixels) of the shape given; a rear background fills the
    // screen, and a front one too when asked.
    void StartStage(int8_t nSightShape, bool bFrontLayer)
    {
        g_AnimePatternTable.assign(4, AnimePattern{{0, 1, 0}, {AnimeStay, 0, 1}});
        PrepareGroundStage(20, 13);
        cEdChara hero = HeroPlacement(3, 12);
        hero.m_nSight = 4;
        hero.m_nSightMode = nSightShape;
        g_Stage.m_vChara.push_back(hero);
        g_Stage.m_vBackground.assign(bFrontLayer ? 2 : 1, cEdStageBackground());
        for (size_t i = 0; i < g_Stage.m_vBackground.size(); ++i) {
            cEdStageBackground& bg = g_Stage.m_vBackground[i];
            bg.m_bShown = 1;
            bg.m_bColorFill = 1;
            bg.m_nLayer = static_cast<int32_t>(i);
            bg.m_nFillColor = static_cast<int32_t>(i == 0 ? kRearFill : kFrontFill);
        }
        g_StageStart = g_Stage;
        m_State.SetStage(0, 0);
        m_State.m_nPhase = 2;
    }
    void PlayFrames(int32_t n)
    {
        for (int32_t i = 0; i < n && m_State.m_nPhase == 2; ++i) {
            InputStates[0].m_wDirection = 0;
            InputStates[0].m_wButton = 0;
            m_State.PlayStep();
        }
    }
    // A stage whose every picture moves something: a sky of one 64-pixel image (palette index 100)
    // that scrolls left by itself 1.5 pixels a frame; the frame of the hero's hit box; the range of
    // a distance condition of his, two vertical lines in the first range colour; his HP gauge,
    // shown for 100 frames. No sight mask covers any of it. The colour cycles start afresh, with
    // the palette's entries as the stage sets them.
    void StartMovingStage()
    {
        g_System.m_bPaletteCycle = 1;
        g_System.m_nPaletteCycleStep = 16;
        g_AnimePatternTable.assign(4, AnimePattern{{0, 1, 0}, {AnimeStay, 0, 1}});
        PrepareGroundStage(20, 13);
        cEdChara hero = HeroPlacement(3, 12);
        hero.m_nMaxHP = 10;
        cEdCondition range;
        range.m_nKind = 7;
        range.m_nLeftKind = 1;
        range.m_nRightKind = 1;
        range.m_nRightOwner = 1;
        range.m_nValue = 4;
        range.m_nLeftStatus = 0;
        range.m_nExtra = 0;
        hero.m_vFlow.resize(1);
        hero.m_vFlow[0].m_vCondition.push_back(range);
        g_Stage.m_vChara.push_back(hero);
        g_Stage.m_nHeroBoxValue[0] = 2;
        g_Stage.m_vBackground.assign(1, cEdStageBackground());
        cEdStageBackground& sky = g_Stage.m_vBackground[0];
        sky.m_bShown = 1;
        sky.m_bAutoScrollX = 1;
        sky.m_dFactorX = 1.5;
        DDSURFACEDATA* lpSky = &SystemSurfaces[kBackgroundSurface];
        ASSERT_TRUE(DDCreateSurface(lpSky, 64, 64, 0, 0, 0, 0, 0));
        DDFillRect(lpSky, 0, 0, 64, 64, 100);
        g_StageStart = g_Stage;
        m_State.SetStage(0, 0);
        m_State.m_nPhase = 2;
        Player[0].m_Def.m_nMaxHP = 10;
        Player[0].m_HPGauge.m_nFramesLeft = 100;
        // The four colours a range steps through, apart at every depth with true colours (the
        // test palette's neighbours can meet in 16 bits).
        if (Depth() != 8)
            for (int32_t c = 0; c < 4; ++c) ColorPalette[208 + c] = {static_cast<BYTE>(8 * c), 0, 0, 0};
        std::memcpy(ColorPaletteWork, ColorPalette, sizeof(ColorPaletteWork));
        ResetColourCycling();
    }
    // The range colour (0 to 3 past the first) of the range's lines on row 100; -1 when none shows.
    int32_t RangeColour()
    {
        for (int32_t c = 0; c < 4; ++c) {
            const uint32_t nColour = FrameColour(208 + static_cast<uint32_t>(c));
            for (int32_t x = 0; x < 640; ++x)
                if (Get(&BackBuffer, x, 100) == nColour) return c;
        }
        return -1;
    }
    // The cycle of the hero's hit box, the one box the stage draws.
    static int32_t HitBoxCycle()
    {
        for (const HeroBox& box : Player[0].m_vBoxes)
            if (box.m_nKind == 0) return box.m_nCycle;
        return -1;
    }
    static uint32_t WorkEntry(int32_t i)
    {
        const PALETTEENTRY& e = ColorPaletteWork[i];
        return uint32_t(e.peRed) << 16 | uint32_t(e.peGreen) << 8 | e.peBlue;
    }
    static uint32_t SetEntry(int32_t i)
    {
        const PALETTEENTRY& e = ColorPalette[i];
        return uint32_t(e.peRed) << 16 | uint32_t(e.peGreen) << 8 | e.peBlue;
    }
    // Whether the colours of the ranges and the boxes step by themselves: not where the 8-bit
    // palette turns them.
    bool ColoursStep() const { return Depth() != 8; }

    // The raw pixel the frame holds for a palette index: drawn into the frame itself, after the
    // frame has been read, so that it is in the frame's own format.
    uint32_t FrameColour(uint32_t nIndex)
    {
        DDFillRect(&BackBuffer, 0, 0, 1, 1, nIndex);
        return Get(&BackBuffer, 0, 0);
    }
    // Where the hero's sight hole is on screen: 40 pixels right of the hero's centre.
    void HolePoint(int32_t& x, int32_t& y)
    {
        cHero& hero = Player[0];
        hero.GetScreenRect();
        x = hero.m_nLeft + hero.m_nWidth / 2 + 40;
        y = hero.m_nTop + hero.m_nHeight / 2;
    }
    // The part of the mask that a copy of the screen would cover, every 16th pixel.
    std::vector<uint32_t> MaskSample()
    {
        std::vector<uint32_t> v;
        for (int32_t y = 0; y < 480; y += 16)
            for (int32_t x = 0; x < 640; x += 16) v.push_back(Get(&SystemSurfaces[kSightMaskSurface], x, y));
        return v;
    }

    cPlayState m_State;
    cEdSystem m_System;
    std::vector<cEdScrEffect> m_ScrEffects, m_ScrEffectWork;
    std::vector<AnimePattern> m_Patterns;
};

// Every screen effect with parameters that leave the picture where it is, drawn while the hero
// sees through a round or a square hole: the frame keeps the hole and the dark around it, and the
// mask is still the mask afterwards. The blink keeps its hidden phase, which covers the whole
// stage, the mask with it, with the backgrounds; the blur, which a palette display cannot draw,
// leaves the picture as it is there.
TEST_P(StageFrameDrawTest, SightStaysUnderEveryScreenEffect)
{
    enum class Outside { Dark, Fill };
    struct Case {
        int32_t nKind;
        std::vector<int32_t> vParams;
        Outside outside;
    };
    const Case cases[] = {
        {1, {10, 0, 0, 0, 0}, Outside::Dark},        {2, {10, 1, 1}, Outside::Dark},
        {3, {10, 1, 1}, Outside::Dark},              {4, {10, 0, 0, 15}, Outside::Dark},
        {5, {10, 0, 0, 20}, Outside::Dark},          {6, {10, 0, 0, 4, 8}, Outside::Dark},
        {7, {10, 0, 0, 4, 10}, Outside::Dark},       {8, {10, 9999}, Outside::Fill},
        {9, {10, 0, 0}, Outside::Dark},              {10, {10, 640, 640, 8}, Outside::Dark},
        {11, {10, 640, 640}, Outside::Dark},         {12, {10, 1500, 1500, 0, 0}, Outside::Dark},
        {13, {10, 1, 1}, Outside::Dark},
    };
    for (int8_t nShape : {1, 3}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "sight shape " << int(nShape) << ", effect kind " << c.nKind);
            ClearStageObjects(m_State);
            StartStage(nShape, false);
            const std::vector<uint32_t> vMask = MaskSample();
            StartScreenEffect(m_State, c.nKind, c.vParams);
            PlayFrames(2);
            ASSERT_NE(m_State.m_ScreenEffect.m_nScrEffect, 0) << "the effect still runs";
            int32_t hx = 0, hy = 0;
            HolePoint(hx, hy);
            const uint32_t nHole = Get(&BackBuffer, hx, hy);
            const uint32_t nOutside = Get(&BackBuffer, 600, 40);
            const uint32_t dark = FrameColour(kDark), fill = FrameColour(kRearFill);
            EXPECT_EQ(nHole, fill);
            EXPECT_EQ(nOutside, c.outside == Outside::Fill ? fill : dark);
            EXPECT_TRUE(MaskSample() == vMask) << "the sight mask was drawn over";
            m_State.m_ScreenEffect.m_nScrEffect = 0;
            DDSetVirtualBackBuffer(0);
        }
    }
}

// The pause menu's picture: with the project's hide-stage switch on, the backgrounds of both
// passes and nothing else (no sight mask here); with it off, the whole stage. Play frames are
// whole either way.
TEST_P(StageFrameDrawTest, PauseHidesTheStageBehindTheBackgroundsWhenTheProjectSaysSo)
{
    struct Case {
        int32_t bHide;
        int32_t nPhase;
        int32_t bLive;
        bool bStageDrawn;
    };
    const Case cases[] = {
        {1, 3, 0, false},
        {0, 3, 0, true},
        {1, 2, 1, true},
        {1, 4, 0, true},   // only the pause menu hides it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "switch " << c.bHide << ", state " << c.nPhase);
        g_System.m_bDrawFrontBackgrounds = c.bHide;
        ClearStageObjects(m_State);
        StartStage(1, true);
        m_State.m_nPhase = c.nPhase;
        m_State.DrawStageFrame(c.bLive, c.bLive == 0 ? 1 : 0, 0, 0);
        int32_t hx = 0, hy = 0;
        HolePoint(hx, hy);
        const uint32_t nHole = Get(&BackBuffer, hx, hy);
        const uint32_t nOutside = Get(&BackBuffer, 600, 40);
        const uint32_t dark = FrameColour(kDark), front = FrameColour(kFrontFill);
        EXPECT_EQ(nHole, front);
        EXPECT_EQ(nOutside, c.bStageDrawn ? dark : front);
    }
}

// A frozen picture (the fade-in, a banner, the pause menu, the results, the retry prompt, game over,
// the fade-out) moves what every drawn picture moves: the sky scrolls on, the colour pulse and the
// 8-bit palette rotation step, the range and the hero's boxes change colour, and a gauge's time
// runs. The pause menu that hides the stage draws the backgrounds alone, and the sky still moves.
TEST_P(StageFrameDrawTest, FrozenPicturesMoveWhatEveryPictureMoves)
{
    struct Case {
        int32_t nPhase;
        int32_t bHideInPause;
    };
    const Case cases[] = {{0, 0}, {1, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.nPhase << ", stage hidden in pause " << c.bHideInPause);
        g_System.m_bDrawFrontBackgrounds = c.bHideInPause;
        ClearStageObjects(m_State);
        StartMovingStage();
        m_State.m_nPhase = c.nPhase;
        m_State.DrawStageFrame(0, 1, 0, 1);
        const int32_t nRange = RangeColour();
        const int32_t nBoxCycle = HitBoxCycle();
        const int32_t nGauge = Player[0].m_HPGauge.m_nFramesLeft;
        for (int32_t i = 0; i < 8; ++i) m_State.DrawStageFrame(0, 1, 0, 1);

        // Nine pictures: 13.5 pixels to the left, wrapped into the image.
        EXPECT_EQ(g_Stage.m_vBackground[0].m_dOffsetX, 50.5);
        if (c.bHideInPause != 0) {
            EXPECT_EQ(HitBoxCycle(), nBoxCycle);
            EXPECT_EQ(Player[0].m_HPGauge.m_nFramesLeft, nGauge);
            if (IsD3D()) {
                EXPECT_EQ(BlinkColours[1].dwDiffuse, 0xFF000000u) << "the pulse stays at its start";
            }
            EXPECT_EQ(WorkEntry(208), SetEntry(208));
            continue;
        }
        EXPECT_EQ(HitBoxCycle(), (nBoxCycle + 8) % 32);
        EXPECT_EQ(Player[0].m_HPGauge.m_nFramesLeft, nGauge - 8);
        ASSERT_GE(nRange, 0) << "the range is drawn";
        if (ColoursStep()) {
            EXPECT_EQ(RangeColour(), (nRange + 1) % 4) << "eight steps of the range colour";
        }
        if (IsD3D()) {
            // The pulse's ninth step writes the value it had after eight: 8 x 16.
            EXPECT_EQ(BlinkColours[1].dwDiffuse, 0xFF909090u);
        } else if (Depth() == 8) {
            // One rotation, at the sixth picture: each group of four turned by one place.
            ASSERT_NE(SetEntry(208), SetEntry(209));
            EXPECT_EQ(WorkEntry(208), SetEntry(209));
            EXPECT_EQ(WorkEntry(211), SetEntry(208));
        }
    }
}

// A new start of the stage (after a death, a retry) leaves the colour cycles where they are: the
// pulse and the range colour go on as if there had been no new start, and the 8-bit rotation
// keeps its count, though set-up puts the turned palette entries back.
TEST_P(StageFrameDrawTest, ANewStartLeavesTheColourCyclesRunning)
{
    // The pulse of 25 pictures, with and without a new start after 20.
    auto blinks = [this](bool bRestart) {
        ClearStageObjects(m_State);
        StartMovingStage();
        std::vector<uint32_t> v;
        for (int32_t f = 0; f < 25; ++f) {
            if (f == 20 && bRestart) m_State.SetStage(1, 0);
            m_State.DrawStageFrame(1, 0, 0, 0);
            for (int32_t i = 1; i <= 9; ++i) v.push_back(BlinkColours[i].dwDiffuse);
        }
        return v;
    };
    if (IsD3D()) {
        EXPECT_EQ(blinks(true), blinks(false));
    }

    // The range colour: drawn until it has just turned to its third colour (its counter at 16);
    // eight pictures after a new start it shows its fourth.
    ClearStageObjects(m_State);
    StartMovingStage();
    if (ColoursStep()) {
        int32_t nPrevious = -1, n = 0;
        for (; n < 40; ++n) {
            m_State.DrawStageFrame(1, 0, 0, 0);
            const int32_t nNow = RangeColour();
            if (nNow == 2 && nPrevious == 1) break;
            nPrevious = nNow;
        }
        ASSERT_LT(n, 40) << "the range colour turns";
        m_State.SetStage(1, 0);
        for (int32_t i = 0; i < 8; ++i) m_State.DrawStageFrame(1, 0, 0, 0);
        EXPECT_EQ(RangeColour(), 3);
    }

    // The rotation: 20 pictures turn the palette three times and count two more; after the new
    // start the entries are back and the next turn comes with the fourth picture.
    if (Depth() == 8 && !IsD3D()) {
        for (int32_t i = 0; i < 20; ++i) m_State.DrawStageFrame(1, 0, 0, 0);
        m_State.SetStage(1, 0);
        EXPECT_EQ(WorkEntry(208), SetEntry(208));
        int32_t nTurn = 0;
        for (int32_t f = 1; f <= 6 && nTurn == 0; ++f) {
            m_State.DrawStageFrame(1, 0, 0, 0);
            if (WorkEntry(208) != SetEntry(208)) nTurn = f;
        }
        EXPECT_EQ(nTurn, 4);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, StageFrameDrawTest, testing::ValuesIn(AllModes()), ModeName);

}  // namespace
