#pragma once
// A play state for tests: current while the fixture lives, one hero in Player, a stage of the
// given size with its speed level applied, and the stage's objects torn down afterwards; the
// ground stage of whole-frame runs, the hero's placement on it, and a screen effect started.
#include <gtest/gtest.h>

#include <vector>

#include "data/EdChara.h"
#include "data/EdDatabase.h"
#include "data/EdStage.h"
#include "data/EdSystem.h"
#include "flows/ScreenEffect.h"
#include "media/input/KeyInput.h"
#include "objects/ObjectLinks.h"
#include "records/SaveData.h"
#include "shell/SceneManager.h"
#include "stage/BlockMap.h"
#include "stage/PlayState.h"
#include "stage/StageOutcome.h"
#include "stage/Player.h"

class cPlayFixture : public ::testing::Test {
public:
    void SetUp() override
    {
        lpPlayState = &m_State;
        g_Stage.m_nWidth = 20;
        g_Stage.m_nHeight = 15;
        g_Stage.SetSpeedLevel(1);
        ASSERT_TRUE(BlockMap.Resize(g_Stage.m_nWidth, g_Stage.m_nHeight));
        ResetPlayers(1);
    }
    void TearDown() override
    {
        ClearStageObjects(m_State);
        ResetPlayers(0);
        BlockMap.Clear();
        lpPlayState = nullptr;
        // A test that played a starter's part leaves no handler to the next.
        SetStageOutcomeHandler(nullptr);
    }

    cPlayState m_State;
};

// Shows status-bar item i with its icon or its name and, for a number, its digit count.
inline void ShowStatusItem(int32_t i, int32_t bIcon, const char* lpName, int32_t nDigits)
{
    cEdSystemStatus& s = g_System.m_vStatus[static_cast<size_t>(i)];
    s.m_bShow = 1;
    s.m_bIcon = bIcon;
    s.m_strName = lpName;
    s.m_nDigits = nDigits;
}

// A stage for whole frames of play: nWidth x 15 blocks at two sub-steps a frame with solid ground
// (of the graphic given) on row nGroundRow, played as free play without a replay, player 1's keys
// up and the save data new. The caller adds its characters, then sets the stage up.
inline void PrepareGroundStage(int16_t nWidth, int16_t nGroundRow, int16_t nGroundGraphic = 0)
{
    InputStates.resize(1);
    InputStates[0] = cKeyInput();
    g_Stage = cEdStage();
    g_Stage.SetDefaults();
    g_Stage.m_nWidth = nWidth;
    g_Stage.m_nHeight = 15;
    g_Stage.m_nSpeedLevel = 2;
    g_System.m_bReplay = 0;
    SceneManager.TitleChoice = 3;
    SceneManager.GameMode = 2;
    g_SaveData.Reset();
    for (int16_t x = 0; x < nWidth; ++x) {
        cEdBlock ground;
        ground.SetDefaults();
        ground.m_nHit = 1;
        ground.m_nGraphicIndex = nGroundGraphic;
        ground.m_nX = x;
        ground.m_nY = nGroundRow;
        g_Stage.m_vBlock.push_back(ground);
    }
}

// The hero's placement at cell (x, y), facing into the stage.
inline cEdChara HeroPlacement(int16_t nX, int16_t nY)
{
    cEdChara hero;
    hero.SetDefaults();
    hero.m_nController = 0;
    hero.m_nHitGroup = 0;
    hero.m_nGraphicIndex = 1;
    hero.m_nX = nX;
    hero.m_nY = nY;
    hero.m_nStartDir = 1;
    return hero;
}

// Screen effect 1 of the database, of the kind and parameters given, started on the play state.
inline cScreenEffect& StartScreenEffect(cPlayState& state, int32_t nKind, const std::vector<int32_t>& vParams,
                                        int32_t nRunMode = 0, int32_t bRepeat = 0)
{
    g_Database.m_vScrEffect.assign(2, cEdScrEffect());
    cEdScrEffect& rec = g_Database.m_vScrEffect[1];
    rec.m_nKind = nKind;
    for (size_t i = 0; i < 5; ++i) rec.m_anParam[i] = i < vParams.size() ? vParams[i] : 0;
    g_ScrEffectWork = g_Database.m_vScrEffect;
    BuildScreenEffectTables(g_ScreenEffectTable, g_ScreenEffectTableReversed);
    state.m_ScreenEffect.Start(1, nRunMode, bRepeat);
    return state.m_ScreenEffect;
}
