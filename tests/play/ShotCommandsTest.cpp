// The shot, sword and summon commands: volleys one tenth of a second apart, one sword per run.
#include <gtest/gtest.h>

#include <vector>

#include "core/MainWindow.h"
#include "data/EdDatabase.h"
#include "flows/MiscCommands.h"
#include "flows/ShotCommands.h"
#include "platform/win/WinMessage.h"
#include "shell/MainWindowProc.h"
#include "tests/platform/TestWindow.h"
#include "tests/play/LaunchTestSupport.h"

namespace {

// Every test gets its own copy of this fixture. SetUp copies the database's sword types and
// TearDown puts them back, because the sword tests below replace g_Database.m_vSwordType outright.
class ShotCommandsTest : public cLaunchFixture {
public:
    void SetUp() override
    {
        cLaunchFixture::SetUp();
        // The copy is taken after the base SetUp, so TearDown restores the table the launch
        // fixture left and not an earlier one.
        m_SavedSwords = g_Database.m_vSwordType;
    }
    void TearDown() override
    {
        // The table is restored before the base TearDown runs, in the reverse order of SetUp.
        g_Database.m_vSwordType = m_SavedSwords;
        cLaunchFixture::TearDown();
    }
    std::vector<cEdSwordType> m_SavedSwords;
};

TEST_F(ShotCommandsTest, ShotCommandFiresOneVolleyPerTenthOfASecond)
{
    struct Case {
        int32_t nLevel, nTenths;
    } cases[] = {{1, 1}, {1, 5}, {2, 5}, {3, 2}};
    for (const Case& c : cases) {
        SetSpeed(c.nLevel, 0.0);
        // b is the number of sub-steps in one frame at this speed level, and CmdShot is called
        // once per sub-step. One tenth of a second is therefore 6 × b calls. The case {3, 2} runs
        // 12 × b calls and expects volleys at call 0 and call 6 × b.
        const int32_t b = g_Stage.m_nSubSteps;
        Command cmd(11, true);
        cmd.Shot().m_nCount = 1;
        cmd.Shot().m_nSpeed = 10;
        std::vector<int32_t> vFiredAt;
        // The shot list is not cleared between cases, so each case counts only the shots it adds
        // on top of the earlier ones.
        const int32_t nBefore = m_State.m_ShotList.Count();
        for (int32_t i = 0; i < c.nTenths * 6 * b; ++i) {
            const int32_t n = m_State.m_ShotList.Count();
            CmdShot(&m_Chara, &cmd.m_Inst);
            // A call counts as a volley when it grows the shot list; with m_nCount set to 1, each
            // volley adds exactly one shot.
            if (m_State.m_ShotList.Count() != n) vFiredAt.push_back(i);
        }
        ASSERT_EQ(static_cast<int32_t>(vFiredAt.size()), c.nTenths) << c.nLevel << " " << c.nTenths;
        EXPECT_EQ(m_State.m_ShotList.Count() - nBefore, c.nTenths);
        // The first volley comes on the very first call, not after a wait of one interval.
        for (size_t k = 0; k < vFiredAt.size(); ++k)
            EXPECT_EQ(vFiredAt[k], static_cast<int32_t>(k) * 6 * b);   // six frames apart
    }
}

// The command's option byte asks for its sound only while the object is on screen: an
// off-screen object then launches in silence. The sound command follows the same rule.
TEST_F(ShotCommandsTest, SoundOnlyOnScreenSilencesOffScreenObjects)
{
    // The window procedure is a lambda without captures, so it reaches the recorded sounds through
    // this static vector. The vector is cleared before each check.
    static std::vector<WPARAM> s_vSounds;
    const HWND hWindow = CreateTestWindow("SoundOnScreenTestWindow", [](HWND hwnd, UINT message, WPARAM wParam,
                                                                        LPARAM lParam) -> LRESULT {
        if (message == UM_PLAYSE) s_vSounds.push_back(wParam);
        return DefWindowProc(hwnd, message, wParam, lParam);
    });
    const HWND hSaved = hMainWnd.load();
    hMainWnd = hWindow;
    const struct {
        int8_t nOption;
        int32_t bOnScreen;
        size_t nSounds;
    } cases[] = {{1, 1, 1}, {1, 0, 0}, {0, 0, 1}, {0, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.nOption) << " " << c.bOnScreen);
        m_Chara.m_bOnScreen = c.bOnScreen;
        s_vSounds.clear();
        Command shot(11, true);
        shot.Shot().m_nCount = 1;
        shot.m_Cmd.m_nSound = 3;
        shot.m_Cmd.m_nOption = c.nOption;
        const int32_t nShots = m_State.m_ShotList.Count();
        CmdShot(&m_Chara, &shot.m_Inst);
        EXPECT_EQ(m_State.m_ShotList.Count(), nShots + 1);   // launched either way
        // The message carries the sound number plus 16, so sound 3 arrives as 19; when silent, the
        // list is empty.
        EXPECT_EQ(s_vSounds, std::vector<WPARAM>(c.nSounds, 3 + 16));

        s_vSounds.clear();
        // Command kind 35 with parameter 4 must follow the same on-screen rule and arrive as 20.
        cEdCommand sound = cEdCommand::Default();
        sound.m_nKind = 35;
        sound.m_vParam = {4};
        sound.m_nOption = c.nOption;
        WorkSound(&m_Chara, &sound);
        EXPECT_EQ(s_vSounds, std::vector<WPARAM>(c.nSounds, 4 + 16));
    }
    // The handle is restored before the window is destroyed, so hMainWnd never refers to a window
    // that no longer exists.
    hMainWnd = hSaved;
    DestroyWindow(hWindow);
}

TEST_F(ShotCommandsTest, CommandWithoutItsShotRecordLaunchesNothing)
{
    // The false flag builds the command without its shot record. Neither twelve shot calls nor a
    // sword call may add anything to the list.
    Command cmd(11, false);
    for (int32_t i = 0; i < 12; ++i) CmdShot(&m_Chara, &cmd.m_Inst);
    CmdSword(&m_Chara, &cmd.m_Inst);
    EXPECT_EQ(m_State.m_ShotList.Count(), 0);
}

TEST_F(ShotCommandsTest, SwordCommandSwingsOnceHoweverLongAndHasNoTarget)
{
    cEdSwordType type;
    cEdSwordTypeEntry entry;
    entry.m_nWidth = 24;
    entry.m_nHeight = 12;
    type.m_vSteps = {entry};
    g_Database.m_vSwordType = {type};
    cChara target;
    PrepareChara(target, 300, 100);
    m_Chara.m_lpTarget = &target;
    // The loop makes sixty calls, a full second at any sub-step count, and the list must still
    // hold one sword. The sword takes its key from m_nNextSummonId (7) and leaves the counter at
    // 8. It ignores the owner's target, so the target keeps an empty shot list.
    Command cmd(12, true);
    m_State.m_nNextSummonId = 7;
    for (int32_t i = 0; i < 60; ++i) CmdSword(&m_Chara, &cmd.m_Inst);
    ASSERT_EQ(m_State.m_ShotList.Count(), 1);
    cShot& sword = *m_State.m_ShotList.begin();
    EXPECT_EQ(sword.m_bIsShot, 0);
    EXPECT_EQ(sword.m_nKey, 7);
    EXPECT_EQ(sword.m_nHitWidth, 24);
    EXPECT_EQ(sword.m_lpTargetChara, nullptr);
    EXPECT_TRUE(target.m_vShots.empty());
    EXPECT_EQ(m_State.m_nNextSummonId, 8);
    // The target is a local object, so the pointer is cleared before the target goes out of scope.
    m_Chara.m_lpTarget = nullptr;
}

TEST_F(ShotCommandsTest, SwordOfAMissingOrEmptyTypeSwingsNothing)
{
    cEdSwordType empty;
    empty.m_vSteps.clear();
    g_Database.m_vSwordType = {empty};
    // Type 0 is the entry with no steps, while 1 and -1 fall outside the one-entry table. m_nCalls
    // still counts both calls even though nothing is launched.
    for (int8_t nType : {0, 1, -1}) {
        Command cmd(12, true);
        cmd.Shot().m_nMoveKind = nType;
        CmdSword(&m_Chara, &cmd.m_Inst);
        CmdSword(&m_Chara, &cmd.m_Inst);
        EXPECT_EQ(cmd.m_Inst.m_nCalls, 2);
    }
    EXPECT_EQ(m_State.m_ShotList.Count(), 0);
}

}  // namespace
