/*
 * Checks how a save carries a character from one stage to the next. StoreCharaStatus records
 * end-of-stage values, sets bStatusStored and marks which of the 25 carry-over groups were
 * switched on. RestoreCharaStatus and RestoreCarriedExtras give back groups that were stored and
 * are still switched on, and nothing before a first store. ClearCarryOverFlags forgets groups
 * marked for reset, and SaveRetryPoint and RestoreRetryPoint take and bring back a snapshot of
 * score, common variables and lives. Every test changes the global g_System, so the fixture copies
 * it first and puts it back afterwards.
 */
#include <gtest/gtest.h>

#include "data/EdStage.h"
#include "data/EdSystem.h"
#include "records/SaveData.h"

namespace {

class CarryOverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = g_System;
        // Every one of the 25 groups carries over and none is reset, so each test switches off
        // only the groups it checks.
        g_System.m_vCarryOver.assign(25, 1);
        g_System.m_vCarryReset.assign(25, 0);
    }
    // Puts the whole system copy back so that a switch changed in one test cannot reach the next.
    void TearDown() override { g_System = m_saved; }
    cEdSystem m_saved;
};

TEST_F(CarryOverTest, NothingComesBackBeforeTheFirstStore)
{
    cSaveData save;
    // Every group is marked as stored, but bStatusStored was never set, so the hero and the extras
    // must come back untouched.
    save.StoredGroups.assign(25, 1);
    cEdChara hero;
    hero.m_nMaxHP = 17;
    save.CharaStatus[0].m_Chara.m_nMaxHP = 99;
    save.RestoreCharaStatus(0, hero);
    int32_t hp = 4, sp = 5;
    save.RestoreCarriedExtras(0, hp, sp);
    EXPECT_EQ(hero.m_nMaxHP, 17);
    EXPECT_EQ(hp, 4);
    EXPECT_EQ(sp, 5);
}

TEST_F(CarryOverTest, SwitchedOnGroupsAreStoredAndGivenBack)
{
    g_System.m_vCarryOver[14] = 0;   // msp stays with the stage
    cSaveData save;
    cEdChara end;
    end.m_nMaxHP = 40;
    end.m_nMaxSP = 30;
    end.m_nPower = 12;
    end.m_nGraphicIndex = 0;
    end.m_nSight = 9;
    end.m_vFlow.resize(2);
    // The values after the character come back in the checks below: 35 and 20 as hp and sp, 600 as
    // the time limit, 999999 as the lives and 4 as the BGM.
    save.StoreCharaStatus(0, end, 35, 20, 1, 2, 3, 600, 999999, 4);
    // Group 14 was switched off when the store ran, so it is recorded as 0 while group 13 reads 1.
    EXPECT_EQ(save.bStatusStored, 1);
    EXPECT_EQ(save.StoredGroups[13], 1);
    EXPECT_EQ(save.StoredGroups[14], 0);

    cEdChara start;
    start.m_nMaxHP = 10;
    start.m_nMaxSP = 5;
    save.nLives = 3;
    save.RestoreCharaStatus(0, start);
    EXPECT_EQ(start.m_nMaxHP, 40);
    // MaxSP keeps its starting 5 because its group was not stored.
    EXPECT_EQ(start.m_nMaxSP, 5);
    EXPECT_EQ(start.m_nPower, 12);
    EXPECT_EQ(start.m_nSight, 9);
    EXPECT_EQ(start.m_vFlow.size(), 2u);
    EXPECT_EQ(start.m_nGraphicIndex, 1);   // a stored 0 comes back as 1
    EXPECT_EQ(start.m_nStartEffect, 1);
    EXPECT_EQ(save.nLives, 999999);        // infinite lives stay infinite
    EXPECT_EQ(g_Stage.m_nTimeLimit, 600);
    EXPECT_EQ(g_Stage.m_nBgm, 4);

    int32_t hp = 0, sp = 0;
    save.RestoreCarriedExtras(0, hp, sp);
    EXPECT_EQ(hp, 35);
    EXPECT_EQ(sp, 20);
}

TEST_F(CarryOverTest, GroupSwitchedOffIsNotGivenBackEvenWhenStoredByAnOlderSave)
{
    cSaveData save;
    // Both flags are set by hand, as a load would leave them. The switch read at restore time
    // still decides: power, in the switched-off group 16, stays 1, while def comes back as 66.
    save.bStatusStored = 1;
    save.StoredGroups.assign(25, 1);   // as a file of version 500 or older loads
    save.CharaStatus[0].m_Chara.m_nPower = 77;
    save.CharaStatus[0].m_Chara.m_nDef = 66;
    g_System.m_vCarryOver[16] = 0;
    cEdChara hero;
    hero.m_nPower = 1;
    hero.m_nDef = 2;
    save.RestoreCharaStatus(0, hero);
    EXPECT_EQ(hero.m_nPower, 1);
    EXPECT_EQ(hero.m_nDef, 66);
}

TEST_F(CarryOverTest, ClearRowForgetsItsGroups)
{
    cSaveData save;
    save.StoredGroups.assign(25, 1);
    // Only groups marked in m_vCarryReset are cleared; group 4 is unmarked and keeps its flag.
    g_System.m_vCarryReset[3] = 1;
    g_System.m_vCarryReset[21] = 1;
    save.ClearCarryOverFlags();
    EXPECT_EQ(save.StoredGroups[3], 0);
    EXPECT_EQ(save.StoredGroups[21], 0);
    EXPECT_EQ(save.StoredGroups[4], 1);
}

TEST_F(CarryOverTest, RetryPointByModeSwitch)
{
    const struct {
        const char* name;
        int32_t all, mode, direct, storySwitch, directSwitch;
        int32_t wantVar, wantLives;
    } cases[] = {
        {"all restores everything", 1, 0, 0, 0, 0, 1, 3},
        {"story with the switch on resets the values", 0, 0, 0, 1, 0, 1, 1},
        {"story with the switch off keeps the values", 0, 0, 0, 0, 0, 50, 1},
        {"direct stage uses its own switch", 0, 0, 1, 1, 0, 50, 1},
        {"replay mode counts as on", 0, 3, 0, 0, 0, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_System.m_bStoryRetryRestore = c.storySwitch;
        g_System.m_bDirectStageRetryRestore = c.directSwitch;
        cSaveData save;
        save.CommonVars[0] = 1;
        save.nLives = 3;
        save.nTotalScore = 100;
        save.SaveRetryPoint();
        save.CommonVars[0] = 50;
        save.nLives = 1;
        save.nTotalScore = 900;
        // In each case var 0, lives and score are snapshotted as 1, 3 and 100, then changed to 50,
        // 1 and 900. The score returns in every case and is also the return value. The variable
        // comes back with all, with the story switch on, or in mode 3. Lives come back only with
        // all.
        EXPECT_EQ(save.RestoreRetryPoint(c.all, c.mode, c.direct), 100);
        EXPECT_EQ(save.nTotalScore, 100);
        EXPECT_EQ(save.CommonVars[0], c.wantVar);
        EXPECT_EQ(save.nLives, c.wantLives);
    }
}

}  // namespace
