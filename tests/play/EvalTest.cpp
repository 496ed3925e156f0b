// The expression evaluator of "コードの実行".
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/Random.h"
#include "objects/Chara.h"
#include "platform/host/Host.h"
#include "records/SaveData.h"
#include "rules/Evaluator.h"
#include "stage/Player.h"
#include "tests/play/PlayTestSupport.h"

namespace {

// Gives each test a self character with room above its HP (100 of 500), a full-HP other character
// (50 of 50), zeroed common variables and a host that records message boxes instead of showing
// them.
class EvalFixture : public cPlayFixture {
public:
    void SetUp() override
    {
        cPlayFixture::SetUp();
        HostSelect(HostKind::Headless);
        HostClearRecordedMessageBoxes();
        // The globals are saved here because the tests overwrite them, and TearDown restores them
        // so later tests see the original values.
        m_SavedVars = g_SaveData.CommonVars;
        m_nSavedLives = g_SaveData.nLives;
        g_SaveData.CommonVars.assign(kCommonVarCount, 0);
        // Nine slots keep the indexes v1 through v8 in range; v8 is written below.
        m_Self.m_vVar.assign(9, 0);
        m_Other.m_vVar.assign(9, 0);
        m_Self.m_Def.m_nMaxHP = 500;
        m_Self.m_nHP = 100;
        m_Other.m_Def.m_nMaxHP = 50;
        m_Other.m_nHP = 50;
    }
    void TearDown() override
    {
        // Drops the target set in TargetAndHeroPrefixes before the characters are destroyed, so
        // self never keeps a pointer to the other character.
        if (m_Self.m_lpTarget != nullptr) m_Self.SetTarget(nullptr);
        g_SaveData.CommonVars = m_SavedVars;
        g_SaveData.nLives = m_nSavedLives;
        HostClearRecordedMessageBoxes();
        cPlayFixture::TearDown();
    }

    // n must be below kCommonVarCount, the size the table was given in SetUp.
    int32_t C(int32_t n) const { return g_SaveData.CommonVars[static_cast<size_t>(n)]; }

    // These are the raw texts, which ErrorsShowTheirBoxesAndStop compares with its literals
    // unconverted.
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> v;
        for (const RecordedMessageBox& box : HostRecordedMessageBoxes()) v.push_back(box.text);
        return v;
    }
    // The boxes as the player sees them (UTF-8).
    std::vector<std::string> ShownBoxes() const
    {
        std::vector<std::string> v;
        for (const RecordedMessageBox& box : HostRecordedMessageBoxes()) v.push_back(box.textUtf8);
        return v;
    }

    cChara m_Self;
    cChara m_Other;
    std::vector<int32_t> m_SavedVars;
    int32_t m_nSavedLives = 0;
};

// Division truncates toward zero (7 / 2 is 3) and the remainder keeps the dividend's sign (-7 % 3
// is -1). Storing into a common variable clamps to plus or minus 999999. The abs(5) case yields 2,
// so that call adds nothing here.
TEST_F(EvalFixture, PrecedenceGroupingAndParentheses)
{
    const struct {
        const char* text;
        int32_t expected;
    } cases[] = {
        {"C1 = 2 + 3 * 4", 14}, {"C1 = (2 + 3) * 4", 20}, {"C1 = 10 - 3 - 2", 5},
        {"C1 = 7 / 2", 3},      {"C1 = -7 % 3", -1},      {"C1 = 8 / 2 * 3", 12},
        {"C1 = ((1 + 2) * (3 + 4)) - 1", 20},              {"C1 = 2 + abs(5)", 2},
        {"C1 = 5000000", 999999}, {"C1 = 0 - 5000000", -999999},
    };
    for (const auto& c : cases) {
        // Resetting C1 makes a case that assigns nothing fail instead of passing on a value left
        // over from the previous case.
        g_SaveData.CommonVars[1] = 0;
        EXPECT_EQ(EvaluateCode(c.text, &m_Self), 1) << c.text;
        EXPECT_EQ(C(1), c.expected) << c.text;
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(EvalFixture, TokensNeedSpaces)
{
    g_SaveData.CommonVars[1] = 3;
    // EvaluateCode reports 1 for success, while EvaluateTokens returns the value itself: here 3,
    // read from C1.
    EXPECT_EQ(EvaluateCode("C1=5", &m_Self), 1);   // one token: reads C1
    EXPECT_EQ(C(1), 3);
    EXPECT_EQ(EvaluateTokens("C1=5", &m_Self), 3);
    // S12 reads stage variable 12 from the play state.
    m_State.m_vStageVar[12] = 7;
    EXPECT_EQ(EvaluateCode("C2 = S12 * 2", &m_Self), 1);
    EXPECT_EQ(C(2), 14);
}

TEST_F(EvalFixture, StatusesClampToTheirRanges)
{
    // Each status clamps to its own range: HP to the max HP of 500, cid to 99, imp to -20 and mark
    // to 119.
    EXPECT_EQ(EvaluateCode("my.hp = 999999", &m_Self), 1);
    EXPECT_EQ(m_Self.m_nHP, 500);
    EXPECT_EQ(EvaluateCode("my.cid = 300", &m_Self), 1);
    EXPECT_EQ(m_Self.m_Def.m_nCid, 99);
    EXPECT_EQ(EvaluateCode("imp = -300", &m_Self), 1);
    EXPECT_EQ(m_Self.m_Def.m_nImp, -20);
    EXPECT_EQ(EvaluateCode("mark = 70000", &m_Self), 1);
    EXPECT_EQ(m_Self.m_Def.m_nBadge, 119);
    EXPECT_EQ(EvaluateCode("v8 = v8 + 12", &m_Self), 1);
    EXPECT_EQ(m_Self.m_vVar[8], 12);
    // A lower maximum pulls HP down with it.
    EXPECT_EQ(EvaluateCode("mhp = 30", &m_Self), 1);
    EXPECT_EQ(m_Self.m_nHP, 30);
    // Max HP has a floor of 1, and HP drops with it from 30 to 1.
    EXPECT_EQ(EvaluateCode("mhp = 0", &m_Self), 1);
    EXPECT_EQ(m_Self.m_Def.m_nMaxHP, 1);
    EXPECT_EQ(m_Self.m_nHP, 1);
}

TEST_F(EvalFixture, OwnHpChangeShowsTheGauge)
{
    // 100 - 40 leaves 60. Changing one's own HP starts the gauge countdown.
    EXPECT_EQ(EvaluateCode("hp = hp - 40", &m_Self), 1);
    EXPECT_EQ(m_Self.m_nHP, 60);
    EXPECT_GT(m_Self.m_HPGauge.m_nFramesLeft, 0);
}

TEST_F(EvalFixture, TargetAndHeroPrefixes)
{
    EXPECT_EQ(EvaluateCode("tg.hp = 0", &m_Self), 0);   // no target: fails without a box
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(m_State.m_bDeathPending, 0);

    m_Self.SetTarget(&m_Other);
    // Only the target's death raises the pending flag. Setting my.hp to 0 below leaves it at 0.
    EXPECT_EQ(EvaluateCode("tg.hp = 0", &m_Self), 1);
    EXPECT_EQ(m_Other.m_nHP, 0);
    EXPECT_EQ(m_State.m_bDeathPending, 1);
    EXPECT_EQ(m_Other.m_HPGauge.m_nFramesLeft, 0);   // another object's HP shows no gauge

    m_State.m_bDeathPending = 0;
    EXPECT_EQ(EvaluateCode("my.hp = 0", &m_Self), 1);
    EXPECT_EQ(m_State.m_bDeathPending, 0);

    // pl. addresses Player[0].
    Player[0].m_vVar.assign(9, 0);
    EXPECT_EQ(EvaluateCode("pl.v1 = 9", &m_Self), 1);
    EXPECT_EQ(Player[0].m_vVar[1], 9);
    // "sys." names no character: its statuses fail; system values ignore the prefix.
    EXPECT_EQ(EvaluateCode("sys.hp = 5", &m_Self), 0);
    EXPECT_EQ(EvaluateCode("C3 = sys.score + 1", &m_Self), 1);
    EXPECT_EQ(C(3), g_SaveData.nScore + 1);
}

TEST_F(EvalFixture, InfiniteLivesStayInfinite)
{
    // Writes to life are ignored while lives are infinite, and reading life then gives 0, so C1
    // becomes 0 + 1. Finite lives cap at 99: 3 + 200 ends as 99.
    g_SaveData.nLives = kInfiniteLives;
    EXPECT_EQ(EvaluateCode("life = 5", &m_Self), 1);
    EXPECT_EQ(g_SaveData.nLives, kInfiniteLives);
    EXPECT_EQ(EvaluateCode("C1 = life + 1", &m_Self), 1);
    EXPECT_EQ(C(1), 1);
    g_SaveData.nLives = 3;
    EXPECT_EQ(EvaluateCode("life = life + 200", &m_Self), 1);
    EXPECT_EQ(g_SaveData.nLives, 99);
}

TEST_F(EvalFixture, RandDrawsBetweenItsBoundsInEitherOrder)
{
    // A fixed seed makes the draws repeatable. rand accepts its bounds in either order and
    // tolerates an empty argument, and rand((1), 1) is always 1, so C2 lies in 2..7.
    GameSrand(11);
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(EvaluateCode("C1 = rand(6, 1)", &m_Self), 1);
        EXPECT_GE(C(1), 1);
        EXPECT_LE(C(1), 6);
        ASSERT_EQ(EvaluateCode("C2 = rand(1,,6) + rand((1), 1)", &m_Self), 1);
        EXPECT_GE(C(2), 2);
        EXPECT_LE(C(2), 7);
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(EvalFixture, ErrorsShowTheirBoxesAndStop)
{
    const struct {
        const char* text;
        const char* box;
    } cases[] = {
        {"C1 = (1 + 2", "\")\"が見つかりません！"},
        {"C1 = rand(1, 2", "関数 rand で\")\"が見つかりません！"},
        {"C1 = rand(1)", "関数 rand の引数が不正です！"},
        {"C1 = foo.hp", "オブジェクト \"foo.\" が認識できません！"},
        {"C1 = 5 / 0", "0除算が行われました！(C1 = 5 / 0)"},
        {"C1 = 5 % (2 - 2)", "0除算が行われました！(C1 = 5 % 0)"},
        // The project's own code, quoted as it is written, whatever it holds.
        {"C1 = ?C3x?3A?41.hp", "オブジェクト \"?C3x?3A?41.\" が認識できません！"},
    };
    // Each failure returns 0, leaves C1 at 42 and shows exactly one box. The division message
    // quotes the code with the divisor already evaluated (5 % 0). ShownBoxes holds the CP932 text
    // converted to UTF-8.
    for (const auto& c : cases) {
        // Clearing before each case lets the check expect exactly one box.
        HostClearRecordedMessageBoxes();
        g_SaveData.CommonVars[1] = 42;
        EXPECT_EQ(EvaluateCode(c.text, &m_Self), 0) << c.text;
        EXPECT_EQ(C(1), 42) << c.text;
        EXPECT_EQ(Boxes(), std::vector<std::string>{c.box}) << c.text;
        EXPECT_EQ(ShownBoxes(), std::vector<std::string>{Cp932ToUtf8(c.box)}) << c.text;
    }
}

TEST_F(EvalFixture, ArithmeticWrapsWithoutTraps)
{
    // Arithmetic wraps in two's complement. INT32_MIN / -1 gives INT32_MIN and % -1 gives 0
    // without trapping. An oversized literal saturates to INT32_MAX, and empty text evaluates to
    // 0.
    EXPECT_EQ(EvaluateTokens("2147483647 + 1", &m_Self), INT32_MIN);
    EXPECT_EQ(EvaluateTokens("-2147483648 - 1", &m_Self), INT32_MAX);
    EXPECT_EQ(EvaluateTokens("65536 * 65536", &m_Self), 0);
    EXPECT_EQ(EvaluateTokens("-2147483648 / -1", &m_Self), INT32_MIN);
    EXPECT_EQ(EvaluateTokens("-2147483648 % -1", &m_Self), 0);
    EXPECT_EQ(EvaluateTokens("99999999999999999999", &m_Self), INT32_MAX);
    EXPECT_EQ(EvaluateTokens("", &m_Self), 0);
}

TEST_F(EvalFixture, AssignmentWithoutATargetWritesNothing)
{
    g_SaveData.CommonVars[2] = 4;
    // Only the first = assigns. Its right side "C2 = 5" evaluates as C2, so C1 gets 4 and C2 is
    // unchanged. A literal on the left, as in "3 = 4", still reports success and writes nothing.
    EXPECT_EQ(EvaluateCode("C1 = C2 = 5", &m_Self), 1);
    EXPECT_EQ(C(1), 4);
    EXPECT_EQ(C(2), 4);
    EXPECT_EQ(EvaluateCode("3 = 4", &m_Self), 1);
}

TEST_F(EvalFixture, DeepParenthesesFailInsteadOfExhaustingTheStack)
{
    // 2559 levels of nesting makes the evaluation fail and return 0, while 100 levels evaluates
    // normally.
    const std::string deep = std::string(2559, '(') + "1" + std::string(2559, ')');
    EXPECT_EQ(EvaluateCode("C1 = " + deep, &m_Self), 0);
    const std::string fine = std::string(100, '(') + "7" + std::string(100, ')');
    EXPECT_EQ(EvaluateCode("C1 = " + fine, &m_Self), 1);
    EXPECT_EQ(C(1), 7);
}

TEST(EvalText, TruncateAtNulAndSafeSubstr)
{
    // TruncateAtNul cuts at the first NUL and returns the new length. Longer text is capped at
    // 5119 characters.
    std::string s("abc\0def", 7);
    EXPECT_EQ(TruncateAtNul(s), 3);
    EXPECT_EQ(s, "abc");
    std::string longText(6000, 'x');
    EXPECT_EQ(TruncateAtNul(longText), 5119);
    const struct {
        int32_t start, length;
        const char* expected;
    } cases[] = {{0, 3, "hel"}, {-2, 4, "he"}, {3, 10, "lo"}, {9, 2, ""}, {-9, 3, ""}, {2, -1, ""}};
    for (const auto& c : cases) EXPECT_EQ(SafeSubstr("hello", c.start, c.length), c.expected);
}

}  // namespace
