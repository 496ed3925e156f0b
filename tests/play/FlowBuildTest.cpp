// Building flow instances: loop expansion, command counts, added and deleted flows, "フローの
//変更", the animation schedule with its application, and the time-speed-distance solution.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/MainWindow.h"
#include "core/Text.h"
#include "data/EdAnime.h"
#include "data/EdItem.h"
#include "flows/ItemCommands.h"
#include "objects/Item.h"
#include "platform/host/Host.h"
#include "platform/win/WinMessage.h"
#include "stage/Player.h"
#include "tests/platform/TestWindow.h"
#include "tests/play/FlowTestSupport.h"

namespace {

// Builds a kind-1 command with no time whose text is its name, so Names and FlowNames can spell a
// command list as a string.
cEdCommand Named(const char* lpName)
{
    cEdCommand cmd = FlowCmd(1, 0, 0);
    cmd.m_strText = lpName;
    return cmd;
}

// A loop command, kind 39, with parameters {repeat, length}. As the cases below show, the next
// length commands play repeat times. A repeat of 0 or 1 keeps them once. A length past the end
// takes what is left. A length of 0 or below repeats nothing.
cEdCommand Loop(int32_t nRepeat, int32_t nLength)
{
    return FlowCmd(39, 0, 0, {nRepeat, nLength});
}

// Spells a command list by its names. A loop command still in the list shows as "L", so an L in a
// result marks a loop that survived expansion.
std::string Names(const std::vector<cEdCommand>& v)
{
    std::string s;
    for (const cEdCommand& cmd : v) s += cmd.m_nKind == 39 ? std::string("L") : cmd.m_strText;
    return s;
}

// A one-command flow in the given group; the group is narrowed to int8_t as the flow stores it.
cEdFlow Grouped(int32_t nGroup, const char* lpName)
{
    cEdFlow flow = MakeFlow(0, 0, {Named(lpName)});
    flow.m_nGroup = static_cast<int8_t>(nGroup);
    return flow;
}

// Spells a character's instances by their first command's name, or "-" for a flow with no
// commands. On the way it checks that every instance points at its own definition, which must hold
// again after each build that grows or shrinks the definitions.
std::string FlowNames(const cCharaBase& chara)
{
    std::string s;
    for (const cFlowInstance& inst : chara.m_vFlow) {
        EXPECT_NE(inst.m_lpFlow, nullptr);
        // The expectation above has already failed; skipping keeps the loop from dereferencing the
        // null pointer.
        if (inst.m_lpFlow == nullptr) continue;
        // Each instance points into the character's own definitions, at its own index.
        EXPECT_EQ(inst.m_lpFlow, &chara.m_Def.m_vFlow[static_cast<size_t>(inst.m_nIndex)]);
        s += inst.m_lpFlow->m_vCommand.empty() ? std::string("-") : inst.m_lpFlow->m_vCommand[0].m_strText;
    }
    // There must be one instance per definition, so a flow added or deleted on one side only shows
    // up here.
    EXPECT_EQ(chara.m_vFlow.size(), chara.m_Def.m_vFlow.size());
    return s;
}

using FlowBuildTest = cFlowFixture;

// A command list and the names its loops expand to.
struct LoopCase {
    // The command list before expansion; each case copies it, since ExpandLoops rewrites its
    // argument in place.
    std::vector<cEdCommand> in;
    const char* lpExpected;
};

// Each case runs ExpandLoops on a copy of its list and spells the result; the cases cover plain,
// short, empty, zero, negative and nested loops.
TEST_F(FlowBuildTest, LoopsRepeatTheirBodies)
{
    // In the nested case the outer loop's body is X, the inner loop and Y. Each pass expands the
    // inner loop to YY, so X YY twice gives "XYYXYY".
    const LoopCase cases[] = {
        {{Loop(3, 2), Named("P"), Named("Q"), Named("R")}, "PQPQPQR"},
        {{Loop(2, 5), Named("P"), Named("Q")}, "PQPQ"},
        {{Loop(0, 1), Named("P"), Named("Q")}, "PQ"},
        {{Loop(1, 1), Named("P"), Named("Q")}, "PQ"},
        {{Loop(2, 3), Named("X"), Loop(2, 1), Named("Y")}, "XYYXYY"},
        {{Named("A"), Loop(2, 0), Named("B")}, "AB"},
        {{Named("A"), Loop(3, -2), Named("B")}, "AB"},
        {{Named("A"), Loop(3, 1)}, "A"},
    };
    for (const LoopCase& c : cases) {
        std::vector<cEdCommand> v = c.in;
        ExpandLoops(v);
        EXPECT_EQ(Names(v), c.lpExpected);
    }
}

TEST_F(FlowBuildTest, ItemLoopsExpandAsFlowLoopsDo)
{
    // Family 1 kind 24 is the item list's loop. Names would spell it by its empty text, so "PP"
    // shows it was both expanded and removed.
    cEdCommand itemLoop = Loop(2, 1);
    itemLoop.m_nFamily = 1;
    itemLoop.m_nKind = 24;
    std::vector<cEdCommand> v = {itemLoop, Named("P")};
    ExpandLoops(v);
    EXPECT_EQ(Names(v), "PP");
}

// Loops as authors nest them expand in full, however far past a few thousand commands.
TEST_F(FlowBuildTest, ProperlyNestedLoopsExpandInFull)
{
    // One loop of 100 over a 50-command body, between A and Z, gives 1 + 100 × 50 + 1 = 5002
    // commands, past a few thousand.
    std::vector<cEdCommand> v = {Named("A"), Loop(100, 50)};
    std::string strBody;
    for (int32_t i = 0; i < 50; ++i) {
        // The names cycle from a to x, each one character long, so the expected string is plain
        // concatenation.
        const char lpName[2] = {static_cast<char>('a' + i % 26), '\0'};
        v.push_back(Named(lpName));
        strBody += lpName;
    }
    v.push_back(Named("Z"));
    std::string strExpected = "A";
    for (int32_t i = 0; i < 100; ++i) strExpected += strBody;
    // ExpandLoops returns 1 when every loop expanded in full.
    EXPECT_EQ(ExpandLoops(v), 1);
    EXPECT_EQ(v.size(), 5002u);
    EXPECT_EQ(Names(v), strExpected + "Z");

    // Three levels: (X (Y Z x 30) x 20) x 10.
    std::vector<cEdCommand> nested = {Loop(10, 5), Named("X"), Loop(20, 3), Named("Y"), Loop(30, 1), Named("Z")};
    EXPECT_EQ(ExpandLoops(nested), 1);
    std::string strInner = "Y" + std::string(30, 'Z');
    std::string strMiddle = "X";
    for (int32_t i = 0; i < 20; ++i) strMiddle += strInner;
    std::string strNested;
    for (int32_t i = 0; i < 10; ++i) strNested += strMiddle;
    EXPECT_EQ(Names(nested), strNested);
}

// Expanding the whole list at once gives what expanding the first loop again and again gives,
// for loops whose bodies overlap, reach past the end, hold other loops or repeat nothing.
TEST_F(FlowBuildTest, ExpansionAtOnceMatchesExpandingTheFirstLoopAgainAndAgain)
{
    // A fixed-seed linear congruential generator that takes its upper bits. The same 1000 lists
    // come up on every run, so a failure names a case that can be replayed.
    uint32_t nSeed = 12345;
    auto next = [&nSeed](uint32_t nRange) {
        nSeed = nSeed * 1103515245u + 12345u;
        return static_cast<int32_t>((nSeed >> 16) % nRange);
    };
    int32_t nCompared = 0;
    for (int32_t nCase = 0; nCase < 1000; ++nCase) {
        std::vector<cEdCommand> v;
        const int32_t nLength = 1 + next(8);
        for (int32_t i = 0; i < nLength; ++i) {
            // About one command in three is a loop with a repeat from -1 to 3 and a length from -1
            // to 4, so zero, negative and past-the-end loops all come up. The rest are names a to
            // e.
            if (next(3) == 0) {
                v.push_back(Loop(next(5) - 1, next(6) - 1));
            } else {
                const char lpName[2] = {static_cast<char>('a' + next(5)), '\0'};
                v.push_back(Named(lpName));
            }
        }
        std::vector<cEdCommand> reference = v;
        int32_t nPasses = 0;
        while (nPasses < 40 && reference.size() < 200 && ExpandFirstLoop(reference) != 0) ++nPasses;
        if (std::any_of(reference.begin(), reference.end(), [](const cEdCommand& cmd) { return cmd.m_nKind == 39; }))
            continue;   // runs away: left to the next test
        std::vector<cEdCommand> expanded = v;
        EXPECT_EQ(ExpandLoops(expanded), 1);
        EXPECT_EQ(Names(expanded), Names(reference)) << "case " << nCase << ": " << Names(v);
        ++nCompared;
    }
    // Cases skipped as runaway must stay a minority, or the comparison would prove little.
    EXPECT_GT(nCompared, 750);
}

// Loops from a file that could never finish or never stop growing are cut: the loops still
// waiting go, what they repeat stays once, and the cut is reported with an error box and a
// close request.
class LoopCutTest : public FlowBuildTest {
protected:
    // The headless host records message boxes instead of showing them, and each test starts with
    // none recorded. The test window becomes the main window, which receives the close request a
    // cut sends.
    void SetUp() override
    {
        FlowBuildTest::SetUp();
        HostSelect(HostKind::Headless);
        HostClearRecordedMessageBoxes();
        m_hWindow = CreateTestWindow("LoopCutTestWindow");
        hMainWnd = m_hWindow;
    }
    void TearDown() override
    {
        // The main window handle is cleared before its window is destroyed. Close requests still
        // pending for it are taken, so they cannot carry into the next test.
        hMainWnd = nullptr;
        DestroyWindow(m_hWindow);
        TakeCloseRequests(m_hWindow);
        FlowBuildTest::TearDown();
    }

    HWND m_hWindow = nullptr;
};

TEST_F(LoopCutTest, RunawayLoopsAreCutAndReported)
{
    // Where a case gives a name string, the loops go and each body stays once. The last case
    // checks no names, only the size bound, the absence of loops and the report.
    const LoopCase cases[] = {
        {{Loop(2, 1), Loop(2, 1), Named("X")}, "X"},                        // a loop as the body of a loop
        {{Loop(2, 2), Loop(2, 1), Loop(2, 1), Named("X")}, "X"},            // overlapping bodies
        {{Named("A"), Loop(2147483647, 1), Named("X"), Named("B")}, "AXB"},
        {{Loop(1000, 2), Loop(1000, 2), Loop(1000, 1), Named("X")}, nullptr},   // nested past the bound
    };
    for (const LoopCase& c : cases) {
        std::vector<cEdCommand> v = c.in;
        // ExpandLoops returns 0 when it had to cut.
        EXPECT_EQ(ExpandLoops(v), 0) << Names(c.in);
        EXPECT_LE(v.size(), kMaxExpandedCommands);
        EXPECT_FALSE(v.empty());
        EXPECT_EQ(std::count_if(v.begin(), v.end(), [](const cEdCommand& cmd) { return cmd.m_nKind == 39; }), 0);
        if (c.lpExpected != nullptr) {
            EXPECT_EQ(Names(v), c.lpExpected);
        }
        const std::vector<RecordedMessageBox> boxes = HostRecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u) << Names(c.in);
        std::string strText;
        // The box's text carries the command count left after the cut, so the expected text is
        // formatted from the result's size.
        FormatString(strText, "ループの展開を %d コマンドで打ち切りました！", static_cast<int32_t>(v.size()));
        EXPECT_EQ(boxes[0].text, strText);
        EXPECT_EQ(boxes[0].caption, "エラー");
        EXPECT_EQ(TakeCloseRequests(m_hWindow), 1) << Names(c.in);
        // Clearing after each case lets every case expect exactly one box.
        HostClearRecordedMessageBoxes();
    }
}

// An item's list is expanded when the item is set up, which tells whether it expanded in full.
TEST_F(LoopCutTest, ItemSetUpTellsWhetherItsCommandsExpandedInFull)
{
    cEdCommand itemLoop = Loop(3, 1);
    itemLoop.m_nFamily = 1;
    itemLoop.m_nKind = 24;
    cEdItem def;
    cItem plain;
    // An item whose definition has no commands sets up with 1.
    EXPECT_EQ(plain.Init(1, def, 0), 1);
    def.m_vCommand = {itemLoop, Named("P")};
    cItem looped;
    // The item's own record gets the expanded list: repeat 3 over P gives PPP.
    EXPECT_EQ(looped.Init(2, def, 0), 1);
    EXPECT_EQ(Names(looped.m_Rec.m_vCommand), "PPP");
    // Raising the repeat to the int32_t maximum makes the expansion run away. Init then returns 0,
    // keeps P once, and reports the cut as ExpandLoops does.
    itemLoop.m_vParam[0] = 2147483647;
    def.m_vCommand = {itemLoop, Named("P")};
    cItem runaway;
    EXPECT_EQ(runaway.Init(3, def, 0), 0);
    EXPECT_EQ(Names(runaway.m_Rec.m_vCommand), "P");
    EXPECT_EQ(HostRecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(TakeCloseRequests(m_hWindow), 1);
}

TEST_F(FlowBuildTest, InstancesGetCountsSerialsAndPointersIntoTheirOwnDefinitions)
{
    // This command has time 2 and a time step of 3. At formation index 2 its count is (2 + 3 × 2)
    // × 6 = 48 frames, times the sub-steps per frame.
    cEdCommand stepped = FlowCmd(1, 2, 0);
    stepped.m_nTimeStep = 3;
    m_Chara.m_nFormationIndex = 2;
    // Serials are handed out from the character's counter: the two flows get 10 and 11, and the
    // counter is left at 12.
    m_Chara.m_nFlowSerial = 10;
    SetFlows({MakeFlow(0, 0, {FlowCmd(1, 1, 0), stepped}), MakeFlow(0, 0, {Loop(2, 1), Named("P")})});
    ASSERT_EQ(m_Chara.m_vFlow.size(), 2u);
    const int32_t S = g_Stage.m_nSubSteps;
    EXPECT_EQ(m_Chara.m_vFlow[0].m_vCmd[0].m_nInitialCount, 6 * S);
    EXPECT_EQ(m_Chara.m_vFlow[0].m_vCmd[1].m_nInitialCount, (2 + 3 * 2) * 6 * S);
    EXPECT_EQ(m_Chara.m_vFlow[0].m_nSerial, 10);
    EXPECT_EQ(m_Chara.m_vFlow[1].m_nSerial, 11);
    EXPECT_EQ(m_Chara.m_nFlowSerial, 12);
    // The loop was expanded in the character's own copy.
    EXPECT_EQ(Names(m_Chara.m_Def.m_vFlow[1].m_vCommand), "PP");
    ASSERT_EQ(m_Chara.m_vFlow[1].m_vCmd.size(), 2u);
    EXPECT_EQ(m_Chara.m_vFlow[1].m_vCmd[1].m_lpCmd, &m_Chara.m_Def.m_vFlow[1].m_vCommand[1]);
    // Built with a third argument of 0, the key latch stays 0; with 1, as in the added-flow test,
    // it is set.
    EXPECT_EQ(m_Chara.m_vFlow[1].m_bKeyLatch, 0);
}

TEST_F(FlowBuildTest, HugeDurationsDoNotWrapIntoShortCounts)
{
    // The count would be (32767 + 32767 × 32767) × 6 = 6,442,254,336, past the int32_t range. It
    // is held at 2147483647 instead of wrapping to a small or negative value.
    cEdCommand cmd = FlowCmd(1, 32767, 0);
    cmd.m_nTimeStep = 32767;
    m_Chara.m_nFormationIndex = 32767;
    SetFlows({MakeFlow(0, 0, {cmd})});
    EXPECT_EQ(m_Chara.m_vFlow[0].m_vCmd[0].m_nInitialCount, 2147483647);
}

TEST_F(FlowBuildTest, AddedFlowsAreInsertedBeforeThePositionOrAppended)
{
    // A, B and D take serials 0, 1 and 2 from the fixture's counter, so the first added flow gets
    // 3.
    SetFlows({Grouped(1, "A"), Grouped(2, "B"), Grouped(4, "D")});
    std::vector<cEdFlow> added = {Grouped(0, "X"), Grouped(0, "Y")};
    // Position 1 inserts before the instance at index 1, giving A X Y B D.
    BuildFlowInstances(&m_Chara, added, 1, 1);
    EXPECT_EQ(FlowNames(m_Chara), "AXYBD");
    EXPECT_EQ(m_Chara.m_vFlow[1].m_nSerial, 3);
    EXPECT_EQ(m_Chara.m_vFlow[1].m_bKeyLatch, 1);   // key mode 0
    // Positions below 0 or past the end append. Each pass adds two more definitions, and FlowNames
    // checks that every instance was re-pointed after the definitions grew.
    for (int32_t nPosition : {-1, 5, 99, -7}) {
        BuildFlowInstances(&m_Chara, added, 1, nPosition);
        EXPECT_EQ(FlowNames(m_Chara).substr(m_Chara.m_vFlow.size() - 2), "XY") << nPosition;
    }
}

TEST_F(FlowBuildTest, DeletingAGroupRemovesEveryFlowOfIt)
{
    SetFlows({Grouped(1, "A"), Grouped(2, "B"), Grouped(1, "C"), Grouped(0, "N")});
    m_Chara.m_vFlow[0].m_bRunning = 1;
    m_Chara.m_vFlow[0].m_lpFlow->m_nFlowId = 5;
    // Deleting returns 0 when it removed something. Group 1 takes A and C, and since A was
    // running, its flow id 5 is marked stopped.
    EXPECT_EQ(DeleteFlowsByGroup(&m_Chara, 1), 0);
    EXPECT_EQ(FlowNames(m_Chara), "BN");
    EXPECT_EQ(m_Chara.m_vFlowIdStopped[5], 1);   // the running one was stopped
    // A group that no flow has returns -1 and changes nothing.
    EXPECT_EQ(DeleteFlowsByGroup(&m_Chara, 3), -1);
    EXPECT_EQ(DeleteFlowsByGroup(&m_Chara, 2), 0);
    EXPECT_EQ(FlowNames(m_Chara), "N");
    // As the flow-change cases also show, group 0 stands for every flow. Deleting it clears the
    // instances, the definitions and the character's pending animation requests.
    m_Chara.m_lAnimeRequests.emplace_back();
    EXPECT_EQ(DeleteFlowsByGroup(&m_Chara, 0), 0);
    EXPECT_TRUE(m_Chara.m_vFlow.empty());
    EXPECT_TRUE(m_Chara.m_Def.m_vFlow.empty());
    EXPECT_TRUE(m_Chara.m_lAnimeRequests.empty());
}

// The flow-change command is family 1 kind 1 with parameters {change, group}. It carries the flows
// it brings in m_vFlow.
cEdCommand FlowChange(int32_t nChange, int32_t nGroup, std::vector<cEdFlow> vFlows)
{
    cEdCommand cmd = FlowCmd(1, 0, 0, {nChange, nGroup});
    cmd.m_nFamily = 1;
    cmd.m_vFlow = std::move(vFlows);
    return cmd;
}

TEST_F(FlowBuildTest, FlowChangeAddsChangesAndDeletesByGroup)
{
    struct Case {
        int32_t nChange, nGroup;
        bool bNested;
        const char* lpExpected;
    };
    // Change 1 puts the new flows in the group's place. It appends them when the group is absent
    // and deletes everything first for group 0. Change 0 appends whatever the group, change 2
    // deletes, and any other number leaves the flows alone.
    const Case cases[] = {
        {1, 2, true, "AXYD"},    // "変更" of "B": the new flows take its place
        {1, 3, true, "ABDXY"},   // a group the character lacks: appended
        {1, 0, true, "XY"},      // all deleted first
        {0, 2, true, "ABDXY"},   // "追加"
        {0, 0, false, "ABD"},    // nothing to add
        {2, 0, true, ""},        // "削除" of everything
        {2, 4, true, "AB"},
        {7, 1, true, "ABD"},     // no such change
    };
    for (const Case& c : cases) {
        // Each case starts from the same three flows, A, B and D, in groups 1, 2 and 4.
        SetFlows({Grouped(1, "A"), Grouped(2, "B"), Grouped(4, "D")});
        std::vector<cEdFlow> nested;
        if (c.bNested) nested = {Grouped(0, "X"), Grouped(0, "Y")};
        cEdCommand cmd = FlowChange(c.nChange, c.nGroup, nested);
        FlowChangeCommand(&m_Chara, &cmd, 0);
        EXPECT_EQ(FlowNames(m_Chara), c.lpExpected) << c.nChange << " " << c.nGroup;
    }
}

TEST_F(FlowBuildTest, FlowChangeWhileTheHerosOwnFlowsRunWaitsInItsQueue)
{
    // Player[0] is a global hero, so its flow-id arrays are prepared here as the fixture prepares
    // its own character.
    cHero& hero = Player[0];
    cFlowFixture::PrepareChara(hero);
    SetFlows({Grouped(1, "A")}, &hero);
    cEdCommand cmd = FlowChange(0, 0, {Grouped(0, "X")});
    // With the hero as the current object, the change waits in the hero's item command queue and
    // its flows stay as they were.
    m_State.m_lpCurObj = &hero;
    FlowChangeCommand(&hero, &cmd, 0);
    EXPECT_EQ(FlowNames(hero), "A");
    ASSERT_EQ(hero.m_vItemCmdQueue.size(), 1u);
    m_State.m_lpCurObj = nullptr;
    // Run again from the queue with a last argument of 1 and no current object, the change is
    // applied and X is appended.
    FlowChangeCommand(&hero, &hero.m_vItemCmdQueue[0], 1);
    EXPECT_EQ(FlowNames(hero), "AX");
}

class FlowAnimeTest : public cFlowFixture {
public:
    void SetUp() override
    {
        cFlowFixture::SetUp();
        // Animation 1: one tenth, then its action frame; animation 2: three tenths.
        g_Database.m_vAnime.assign(3, cEdAnime());
        g_Database.m_vAnime[1].m_vFrames.resize(2);
        g_Database.m_vAnime[1].m_vFrames[0].m_nTime = 1;
        // Schedules count 6 frames per tenth up to the action frame. That gives 6 frames for
        // animation 1, and all 18 for animation 2, which has no action frame.
        g_Database.m_vAnime[1].m_vFrames[1].m_nTime = 5;
        g_Database.m_vAnime[1].m_vFrames[1].m_bAction = 1;
        g_Database.m_vAnime[2].m_vFrames.resize(1);
        g_Database.m_vAnime[2].m_vFrames[0].m_nTime = 3;
    }

    // A command of the given kind, time and same-frame flag that plays animation nAnime, with 0
    // meaning none.
    static cEdCommand Animated(int32_t nKind, int32_t nTime, int32_t nAnime, int32_t nSameFrame = 0)
    {
        cEdCommand cmd = FlowCmd(nKind, nTime, nSameFrame);
        cmd.m_nAnime = static_cast<int16_t>(nAnime);
        return cmd;
    }
};

TEST_F(FlowAnimeTest, AnimationEndsWhenItsCommandStarts)
{
    // At one sub-step per frame, counts and frames are the same units.
    ASSERT_EQ(g_Stage.m_nSubSteps, 1);
    SetFlows({MakeFlow(0, 0, {FlowCmd(1, 2, 0), Animated(1, 0, 1)})});
    const std::vector<AnimeSchedule>& v = m_Chara.m_vFlow[0].m_vSchedule;
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].m_nStart, 6);    // 12 sub-steps of the wait, 6 frames of animation
    EXPECT_EQ(v[0].m_nSkip, 0);
    EXPECT_EQ(v[0].m_nLength, 6);
    EXPECT_EQ(v[0].m_bHold, 1);
}

TEST_F(FlowAnimeTest, AnimationThatDoesNotFitStartsWithTheFlowAdvanced)
{
    struct Case {
        std::vector<cEdCommand> cmds;
        int32_t nStart, nSkip, nLength, nHold;
    };
    // The first case has no earlier command, so all 6 frames are skipped and none are left. The
    // next two have earlier commands that take no time, so all 18 are skipped. In the last, two
    // waits of 12 cover the 18 at the second command back, and the start is 24 − 18 = 6.
    const Case cases[] = {
        {{Animated(1, 0, 1)}, 0, 6, 0, 1},
        {{FlowCmd(1, 0, 0), Animated(10, 0, 2)}, 0, 18, 0, 0},
        // Same-frame commands before it take no time.
        {{FlowCmd(1, 5, 1), Animated(12, 1, 2)}, 0, 18, 0, 0},
        {{FlowCmd(1, 2, 0), FlowCmd(1, 2, 0), Animated(1, 1, 2)}, 6, 0, 18, 1},
    };
    for (const Case& c : cases) {
        SetFlows({MakeFlow(0, 0, c.cmds)});
        const std::vector<AnimeSchedule>& v = m_Chara.m_vFlow[0].m_vSchedule;
        ASSERT_EQ(v.size(), 1u);
        EXPECT_EQ(v[0].m_nStart, c.nStart);
        EXPECT_EQ(v[0].m_nSkip, c.nSkip);
        EXPECT_EQ(v[0].m_nLength, c.nLength);
        EXPECT_EQ(v[0].m_bHold, c.nHold);
    }
}

// Flows of mixed times (negative ones from damaged files too), same-frame commands and
// animations at two sub-steps a frame, scheduled as the walk back over the earlier commands
// gives it: the first earlier command that takes time and brings the lead-in to 0 or below.
TEST_F(FlowAnimeTest, ScheduleMatchesTheWalkBackOverTheEarlierCommands)
{
    // Speed level 2 gives the two sub-steps per frame this test is written for, so counts are
    // twice the frames.
    g_Stage.SetSpeedLevel(2);
    const int32_t S = g_Stage.m_nSubSteps;
    uint32_t nSeed = 99;
    auto next = [&nSeed](uint32_t nRange) {
        nSeed = nSeed * 1103515245u + 12345u;
        return static_cast<int32_t>((nSeed >> 16) % nRange);
    };
    for (int32_t nCase = 0; nCase < 300; ++nCase) {
        std::vector<cEdCommand> cmds;
        const int32_t nLength = 1 + next(10);
        for (int32_t i = 0; i < nLength; ++i)
            cmds.push_back(Animated(1, next(8) - 2, next(3) == 0 ? 1 + next(2) : 0, next(4) == 0 ? 1 : 0));
        SetFlows({MakeFlow(0, 0, cmds)});
        const cFlowInstance& inst = m_Chara.m_vFlow[0];
        std::vector<AnimeSchedule> expected;
        // t is the sub-step the current command starts at: the sum of the counts of the earlier
        // commands that take time.
        int64_t t = 0;
        for (size_t j = 0; j < inst.m_vCmd.size(); ++j) {
            const cEdCommand& cmd = *inst.m_vCmd[j].m_lpCmd;
            if (cmd.m_nAnime != 0) {
                const int64_t L = cmd.m_nAnime == 1 ? 6 : 18;
                const int64_t W = L * S;
                int64_t nLeft = W;
                bool bAbsorbed = false;
                // Walks back from the command before j towards the first, skipping same-frame
                // ones, until the counts taken cover the lead-in W. Negative counts from negative
                // times push nLeft up again.
                for (size_t k = j; k-- > 0 && !bAbsorbed;) {
                    if (inst.m_vCmd[k].m_lpCmd->m_bSameFrame == 1) continue;
                    nLeft -= inst.m_vCmd[k].m_nInitialCount;
                    bAbsorbed = nLeft <= 0;
                }
                AnimeSchedule entry;
                // For example, at S = 2, animation 2 needs W = 36. After one earlier command of
                // time 1, count 12, nLeft ends at 24 and is not covered. So the start is 0, the
                // skip is 24 / 2 = 12 frames and the length is 18 − 12 = 6.
                entry.m_nStart = static_cast<int32_t>(bAbsorbed ? t - W : 0);
                // The skip is capped at L because negative counts can leave nLeft above W.
                entry.m_nSkip = static_cast<int16_t>(bAbsorbed ? 0 : std::min<int64_t>(nLeft / S, L));
                entry.m_nLength = static_cast<int16_t>(L - entry.m_nSkip);
                expected.push_back(entry);
            }
            if (cmd.m_bSameFrame != 1) t += inst.m_vCmd[j].m_nInitialCount;
        }
        ASSERT_EQ(inst.m_vSchedule.size(), expected.size()) << nCase;
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(inst.m_vSchedule[i].m_nStart, expected[i].m_nStart) << nCase << " entry " << i;
            EXPECT_EQ(inst.m_vSchedule[i].m_nSkip, expected[i].m_nSkip) << nCase << " entry " << i;
            EXPECT_EQ(inst.m_vSchedule[i].m_nLength, expected[i].m_nLength) << nCase << " entry " << i;
        }
    }
    // Returns to the speed level the other tests expect.
    g_Stage.SetSpeedLevel(1);
}

TEST_F(FlowAnimeTest, ScheduledAnimationIsRequestedAtItsStepAndHoldsItsActionFrame)
{
    // Animation 1's pattern shows frame 7 for 4, then frame 8 for 4, then stays.
    g_AnimePatternTable[1] = {{7, 4, 0}, {8, 4, 1}, {AnimeStay, 0, 1}};
    // The wait's count is 12 and the lead-in is 6, so the animation is scheduled to start at step
    // 6.
    SetFlows({MakeFlow(0, 0, {FlowCmd(1, 2, 0), Animated(1, 3, 1)})});
    cFlowInstance& inst = m_Chara.m_vFlow[0];
    inst.m_bRunning = 1;
    inst.m_nSteps = 5;
    ApplyFlowAnimations(&m_Chara);
    EXPECT_TRUE(m_Chara.m_lAnimeRequests.empty());
    inst.m_nSteps = 6;
    // At step 6 a paused flow requests nothing; once unpaused, the same step does.
    inst.m_bPaused = 1;
    ApplyFlowAnimations(&m_Chara);
    EXPECT_TRUE(m_Chara.m_lAnimeRequests.empty());
    inst.m_bPaused = 0;
    ApplyFlowAnimations(&m_Chara);
    ASSERT_EQ(m_Chara.m_lAnimeRequests.size(), 1u);
    const cAnimeRequest& request = m_Chara.m_lAnimeRequests.back();
    EXPECT_EQ(request.m_bTimed, 1);
    // Remaining is the scheduled length, 6. Command frames are the command's time, 3 × 6 = 18.
    EXPECT_EQ(request.m_nRemaining, 6);
    EXPECT_EQ(request.m_nCommandFrames, 18);
    // The request is keyed by the flow's serial.
    EXPECT_EQ(request.m_nKey, inst.m_nSerial);
    ASSERT_EQ(request.m_Player.m_vPatterns.size(), 1u);
    // The first held step lasts the command's frames longer; the table itself is untouched.
    EXPECT_EQ(request.m_Player.m_vPatterns[0][1].m_nDuration, 4 + 17);
    EXPECT_EQ(g_AnimePatternTable[1][1].m_nDuration, 4);
    EXPECT_EQ(request.m_Player.m_nStep, 0);
}

// On a flow's first command the whole lead-in lies before the flow: the animation is scheduled
// with all of it skipped and nothing left to play, and shows its action frame from the first
// step, held while the command runs.
TEST_F(FlowAnimeTest, AnimationOnTheFirstCommandShowsItsActionFrameAtOnce)
{
    g_AnimePatternTable[1] = {{7, 6, 0}, {8, 6, 1}, {AnimeStay, 0, 1}};
    // The first command has time 2, so it runs 12 frames at one sub-step.
    SetFlows({MakeFlow(0, 0, {Animated(1, 2, 1), FlowCmd(1, 1, 0)})});
    cFlowInstance& inst = m_Chara.m_vFlow[0];
    ASSERT_EQ(inst.m_vSchedule.size(), 1u);
    EXPECT_EQ(inst.m_vSchedule[0].m_nStart, 0);
    EXPECT_EQ(inst.m_vSchedule[0].m_nSkip, 6);
    EXPECT_EQ(inst.m_vSchedule[0].m_nLength, 0);
    inst.m_bRunning = 1;
    ApplyFlowAnimations(&m_Chara);
    ASSERT_EQ(m_Chara.m_lAnimeRequests.size(), 1u);
    // From the first frame the request shows frame 8, the action frame, for all 12 frames the
    // command runs.
    for (int32_t nFrame = 0; nFrame < 12; ++nFrame) EXPECT_EQ(m_Chara.UpdateAnimation(0), 8) << nFrame;
}

TEST_F(FlowAnimeTest, SkippedFramesAdvanceTheRequestsPlayer)
{
    // Animation 2's pattern here has two steps of 10 frames each.
    g_AnimePatternTable[2] = {{7, 10, 0}, {8, 10, 0}, {AnimeStay, 0, 1}};
    // A wait of count 6 leaves 12 of the 18 lead-in frames before the flow, and all of them are
    // skipped.
    SetFlows({MakeFlow(0, 0, {FlowCmd(1, 1, 0), Animated(12, 1, 2)})});
    cFlowInstance& inst = m_Chara.m_vFlow[0];
    ASSERT_EQ(inst.m_vSchedule[0].m_nSkip, 12);
    inst.m_bRunning = 1;
    ApplyFlowAnimations(&m_Chara);
    ASSERT_EQ(m_Chara.m_lAnimeRequests.size(), 1u);
    const cAnimePlayer& player = m_Chara.m_lAnimeRequests.back().m_Player;
    // Skipping 12 frames passes the first step of 10 and goes 2 ticks into the second.
    EXPECT_EQ(player.m_nStep, 1);
    EXPECT_EQ(player.m_nTick, 2);
}

// Mode 1 derives the speed from distance and time, mode 2 derives the count from distance and
// speed, and mode 0 changes neither. Unit 0 counts in 16-pixel blocks and unit 1 in pixels. The
// distance grows by its step for each clone.
TEST_F(FlowBuildTest, TimeSpeedAndDistanceSolveWithoutDividingByZero)
{
    struct Case {
        int32_t nMode, nDistance, nDistanceStep, nUnit, nClone, nCount;
        double dSpeed;
        int32_t bKeepNegative;
        int32_t nExpectedCount;
        double dExpectedSpeed;
    };
    const Case cases[] = {
        {1, 2, 0, 0, 0, 8, 0.0, 0, 8, 4.0},       // 32 pixels over 8 sub-steps
        {1, 2, 1, 1, 3, 5, 0.0, 0, 5, 1.0},       // pixels, 2 + 3 clones
        {1, 4, 0, 1, 0, 0, 0.0, 0, 0, 4.0},       // no time: covered in its one step
        {2, 3, 0, 0, 0, 0, 2.0, 0, 24, 2.0},      // 48 pixels at 2 a sub-step
        {2, 10, 0, 1, 0, 0, 3.0, 0, 3, 3.0},      // fraction dropped
        {2, -10, 0, 1, 0, 0, 3.0, 0, 3, 3.0},     // negative made positive
        {2, -10, 0, 1, 0, 0, 3.0, 1, -3, 3.0},    // unless the project keeps it
        {2, 10, 0, 1, 0, 7, 0.0, 0, 7, 0.0},      // speed 0: the command keeps its time
        {0, 10, 0, 1, 0, 7, 1.0, 0, 7, 1.0},
    };
    for (const Case& c : cases) {
        cEdCommand cmd = FlowCmd(2, 0, 0);
        // NewMove gives the command the movement block the solver reads.
        cmd.NewMove();
        cmd.m_lpMove->m_nSolveMode = static_cast<int8_t>(c.nMode);
        cmd.m_lpMove->m_nDistance = static_cast<int16_t>(c.nDistance);
        cmd.m_lpMove->m_nDistanceStep = static_cast<int16_t>(c.nDistanceStep);
        cmd.m_lpMove->m_nDistanceUnit = static_cast<int8_t>(c.nUnit);
        // Set for each case; the fixture restores it in TearDown.
        g_System.m_bLegacy695 = c.bKeepNegative;
        cCommandInstance inst;
        inst.m_nInitialCount = c.nCount;
        inst.m_dSpeed = c.dSpeed;
        SolveTimeSpeedDistance(&inst, cmd, c.nClone);
        EXPECT_EQ(inst.m_nInitialCount, c.nExpectedCount) << c.nMode << " " << c.nDistance;
        EXPECT_DOUBLE_EQ(inst.m_dSpeed, c.dExpectedSpeed) << c.nMode << " " << c.nDistance;
    }
}

TEST_F(FlowBuildTest, MovementCommandsGetTheirSpeedPerSubStep)
{
    // Time 1 gives a count of 6 frames times the sub-steps.
    cEdCommand cmd = FlowCmd(2, 1, 0);
    cmd.NewMove();
    cmd.m_lpMove->m_nSpeed = 30;
    cmd.m_lpMove->m_nSpeedStep = 5;
    cmd.m_lpMove->m_bInertia = 1;
    cmd.m_lpMove->m_nMaxSpeed = 50;
    cmd.m_lpMove->m_nDirection = 7;
    m_Chara.m_nFormationIndex = 2;
    g_Stage.SetSpeedLevel(2);
    const double S = g_Stage.m_dSubSteps;
    SetFlows({MakeFlow(0, 0, {cmd})});
    const cCommandInstance& inst = m_Chara.m_vFlow[0].m_vCmd[0];
    // Speed 30 plus step 5 at formation index 2 makes 40. It is taken at 0.1 per frame and split
    // across the sub-steps. The maximum speed is scaled the same way without a step.
    EXPECT_DOUBLE_EQ(inst.m_dSpeed, 40.0 * 0.1 / S);
    EXPECT_DOUBLE_EQ(inst.m_dMaxSpeed, 50.0 * 0.1 / S);
    // The direction is copied as the instance's direction choice.
    EXPECT_EQ(inst.m_nDirChoice, 7);
    EXPECT_EQ(inst.m_nInitialCount, 6 * g_Stage.m_nSubSteps);
    g_Stage.SetSpeedLevel(1);
}

}   // namespace
