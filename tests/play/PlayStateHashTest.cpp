// The play state's hash, which the frame log writes beside the picture's: every part of play a
// replay must bring back changes it, and what only the picture shows (the scene's state, the
// banner's count, the sky's scroll) does not.
#include <functional>

#include "core/Random.h"
#include "stage/CharaList.h"
#include "stage/ItemList.h"
#include "tests/play/PlayTestSupport.h"

namespace {

// Fixed so that every case below has something to change: one background, one character, one item
// and one shot in their lists, nine variables on the hero and on the character, and a seeded
// generator.
class PlayStateHashTest : public cPlayFixture {
protected:
    void SetUp() override
    {
        cPlayFixture::SetUp();
        g_SaveData.Reset();
        g_Stage.m_vBackground.assign(1, cEdStageBackground());
        // Nine variables, so the hero-variable case can write index 1.
        Player[0].m_vVar.assign(9, 0);
        // The character gets its own nine variables. The "character gone" case removes it, so the
        // hash must depend on which characters are present, not only on their fields.
        CharaList.Append(cChara()).m_vVar.assign(9, 0);
        ItemList.Append(cItem());
        // The shot case dereferences begin(), so the list must not be empty.
        m_State.m_ShotList.AppendNew();
        // A fixed seed puts the generator in a known state before the "random generator" case
        // draws from it.
        GameSrand(7);
    }
    void TearDown() override
    {
        // Save data and stage are global, so they are put back here or they would carry over into
        // the next test.
        g_SaveData.Reset();
        g_Stage = cEdStage();
        cPlayFixture::TearDown();
    }
};

TEST_F(PlayStateHashTest, EveryPartOfPlayChangesItAndThePictureAloneDoesNot)
{
    // name labels failures through SCOPED_TRACE, change alters the state in place, and bChanges
    // says whether the hash must then differ.
    struct Case {
        const char* name;
        std::function<void(cPlayState&)> change;
        bool bChanges;
    };
    // The cases run in order on one state, so changes pile up. Each case still takes its own
    // before-hash, but it must set a value different from the one it finds, or a true case fails.
    const Case cases[] = {
        {"hero x", [](cPlayState&) { Player[0].m_dX += 0.5; }, true},
        {"hero y", [](cPlayState&) { Player[0].m_dY -= 1.0; }, true},
        {"hero speed", [](cPlayState&) { Player[0].m_dSpeedX = 2.0; }, true},
        {"hero facing", [](cPlayState&) { Player[0].m_nDir = 1; }, true},
        {"hero animation", [](cPlayState&) { Player[0].m_Anime.m_nTick = 3; }, true},
        {"hero HP", [](cPlayState&) { Player[0].m_nHP = 4; }, true},
        {"hero SP", [](cPlayState&) { Player[0].m_nSP = 4; }, true},
        {"hero defeated", [](cPlayState&) { Player[0].m_bDefeated = 1; }, true},
        {"hero variable", [](cPlayState&) { Player[0].m_vVar[1] = 9; }, true},
        {"character x", [](cPlayState&) { CharaList.begin()->m_dX = 64.0; }, true},
        {"character HP", [](cPlayState&) { CharaList.begin()->m_nHP = 2; }, true},
        {"character active", [](cPlayState&) { CharaList.begin()->m_bActive = 1; }, true},
        {"character gone", [](cPlayState&) { CharaList.Remove(*CharaList.begin()); }, true},
        {"item y", [](cPlayState&) { ItemList.begin()->m_dY = 10.0; }, true},
        {"item carried", [](cPlayState&) { ItemList.begin()->m_bCarried = 1; }, true},
        {"shot x", [](cPlayState& s) { s.m_ShotList.begin()->m_dX = 3.0; }, true},
        {"stage score", [](cPlayState&) { g_SaveData.nScore = 100; }, true},
        {"lives", [](cPlayState&) { g_SaveData.nLives = 2; }, true},
        {"time left", [](cPlayState& s) { s.m_nTimeLeft = 99; }, true},
        {"frames played", [](cPlayState& s) { ++s.m_nPlayFrames; }, true},
        {"time played", [](cPlayState& s) { s.m_nPlayTime = 17; }, true},
        {"stage variable", [](cPlayState& s) { s.m_vStageVar[5] = 1; }, true},
        {"flow switch", [](cPlayState& s) { s.m_vFlowSwitch[3] = 1; }, true},
        {"view", [](cPlayState& s) { s.m_ScrollX.m_dPosition = 320.0; }, true},
        {"random generator", [](cPlayState&) { GameRand(); }, true},
        {"scene state", [](cPlayState& s) { s.m_nPhase = 3; }, false},
        {"banner count", [](cPlayState& s) { s.m_nBannerCount = 40; }, false},
        {"sky scroll", [](cPlayState&) { g_Stage.m_vBackground[0].m_dOffsetX = 12.5; }, false},
        {"total score", [](cPlayState&) { g_SaveData.nTotalScore = 500; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second argument is true throughout, so the generator is part of every hash here,
        // which is what makes the "random generator" case count.
        const uint64_t nBefore = PlayStateHash(m_State, true);
        // Hashing twice with nothing changed in between must agree, so taking the hash changes
        // nothing it hashes.
        EXPECT_EQ(PlayStateHash(m_State, true), nBefore) << "the same state, the same hash";
        c.change(m_State);
        // A false case asserts that the field is left out of the hash.
        EXPECT_EQ(PlayStateHash(m_State, true) != nBefore, c.bChanges);
    }
}

TEST_F(PlayStateHashTest, TheRandomGeneratorCountsOnlyWhenAsked)
{
    // Both hashes are taken before the draw, so each one is compared with its own earlier value
    // below.
    const uint64_t nWith = PlayStateHash(m_State, true);
    const uint64_t nWithout = PlayStateHash(m_State, false);
    // One draw advances the generator. Only the hash that includes it may move.
    GameRand();
    EXPECT_NE(PlayStateHash(m_State, true), nWith);
    EXPECT_EQ(PlayStateHash(m_State, false), nWithout);
}

}  // namespace
