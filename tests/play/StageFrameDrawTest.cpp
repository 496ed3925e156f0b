// The stage picture as frames of play leave it, on every back end and depth: the hero's sight
// under each screen effect, and the pause menu's picture with the stage hidden or shown.
#include <gtest/gtest.h>

#include <vector>

#include "data/AnimePattern.h"
#include "data/EdDatabase.h"
#include "data/EdStage.h"
#include "data/EdSystem.h"
#include "flows/ScreenEffect.h"
#include "media/graphics/DDBlt.h"
#include "media/graphics/DDFill.h"
#include "media/graphics/SystemSurfaces.h"
#include "media/input/KeyInput.h"
#include "records/SaveData.h"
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
        for (int32_t n : {kSightMaskSurface, kSightDiscSurface}) DDReleaseSurface(&SystemSurfaces[n]);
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

INSTANTIATE_TEST_SUITE_P(Modes, StageFrameDrawTest, testing::ValuesIn(AllModes()), ModeName);

}  // namespace
