// The loops a player goes round, in whole-program runs of the demo project, the story's on its real
// riverside path, the others on short stages written over some of the demo's: the story's (the
// cleared place shows cleared on the world map and opens the next one; a slot, saved by hand or by
// auto-save, keeps the map as it was left and continue brings it back with the place's best score;
// the opened place can be played), the challenge's (the cleared mark, best score and total, the
// next stage opened, and the same list after a restart), the last life's GAME OVER, which leads to
// the title in the story as in a challenge, and stages of two parts (each part's number on its
// banner, the score carried into the second part, the records and rankings only at the end of the
// last, whose results add up both parts; on the map, cleared by the last part).
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/EdWorldMap.h"
#include "tests/e2e/DemoRoutes.h"
#include "tests/e2e/DemoRun.h"

namespace fs = std::filesystem;

namespace {

// Offsets of the save file's leading fields (after its version and field count).
constexpr size_t kSaveMapX = 12, kSaveMapY = 16, kSaveHighScoreTotal = 52, kSaveFacing = 84,
                 kSaveOpenChallenge = 100;

// Hero, slime and goal close together: walking and shooting clears it in about 110 frames.
const std::vector<const char*> kShortStage = GroundStage("  P    s   G        ");
// The second part: the slime and the goal further on.
const std::vector<const char*> kSecondPart = GroundStage("  P     s     G     ");

// Right held from the frame play begins, the shot key tapped every 12 frames, right let go when
// the goal has been taken.
std::string WalkAndShoot(int from, int frames = 120)
{
    std::string input = std::to_string(from) + " down RIGHT\n";
    for (int f = from + 9; f < from + frames - 10; f += 12) input += Press(f, "X");
    return input + std::to_string(from + frames) + " up RIGHT\n";
}

class GameLoopRun : public DemoProjectRun {
public:
    GameLoopRun() : DemoProjectRun("loop") {}
    // A run that must end cleanly, and the frame at its limit.
    Frame RunAndDump(int frames, const std::string& input, const std::string& dump)
    {
        const PlayerResult result = RunWithInput(frames, input, dump);
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0) << result.errorText;
        EXPECT_EQ(result.errorText.find("[box]"), std::string::npos) << result.errorText;
        const Frame frame = Dump(dump);
        EXPECT_EQ(frame.pixels.size(), 640u * 480u) << dump;
        return frame;
    }
    std::string StorySlot(int n) const
    {
        return ReadWholeFile(m_Folder + "/user_data/story/Story0" + std::to_string(n) + ".dat");
    }
    std::string ChallengeSave() const { return ReadWholeFile(m_Folder + "/user_data/challenge/Challenge.dat"); }
};

// ---- the story ----

// The world map as the story shows it: the riverside place (a cave, which must be played to pass)
// nine steps east of the start, the castle that appears once it is cleared, and the cursor.
constexpr int32_t kCaveIcon = 2, kCastleIcon = 1;
enum MapFacing : int32_t { kFacingDown, kFacingUp, kFacingLeft, kFacingRight };
// The cursor's pictures on the accessory sheet, by facing; each has a second, blinking one 32
// pixels to its right.
constexpr int32_t kCursorSource[4][2] = {{0, 64}, {64, 64}, {64, 96}, {0, 96}};

class StoryLoopRun : public GameLoopRun {
public:
    void SetUp() override
    {
        GameLoopRun::SetUp();
        MarkCursorFacings();
    }
    // The demo's map cursor looks the same facing down, up and left; a white square at a place of
    // its own in each facing's two pictures tells them apart.
    void MarkCursorFacings()
    {
        const std::string path = m_Folder + "/bmp/Accessory.bmp";
        std::string bmp = ReadWholeFile(path);
        ASSERT_GT(bmp.size(), 54u);
        const size_t offset = U32At(bmp, 10), width = U32At(bmp, 18), height = U32At(bmp, 22);
        ASSERT_EQ(U32At(bmp, 28) & 0xFFFF, 8u);   // 8 bits, bottom row first
        const size_t stride = (width + 3) & ~size_t(3);
        ASSERT_GE(bmp.size(), offset + stride * height);
        for (int32_t nFacing = 0; nFacing < 4; ++nFacing)
            for (const int32_t nBlink : {0, 32})
                for (int32_t j = 0; j < 4; ++j)
                    for (int32_t i = 0; i < 4; ++i) {
                        const size_t x = size_t(kCursorSource[nFacing][0] + nBlink + 2 + 6 * nFacing + i);
                        const size_t y = size_t(kCursorSource[nFacing][1] + 2 + j);
                        bmp[offset + (height - 1 - y) * stride + x] = char(31);
                    }
        WriteWholeFile(path, bmp);
    }
    // Frames of the world map: an entry's icon at the screen cell (x, y), cleared or not; the
    // cursor in the middle facing one way, in either of its blink pictures.
    int IconMismatches(const Frame& f, int32_t x, int32_t y, int32_t nIcon, bool bCleared) const
    {
        return Sheet(m_Folder, "bmp\\WorldEvent.bmp").Mismatches(f, x, y, bCleared ? 32 : 0, 32 * nIcon);
    }
    int CursorMismatches(const Frame& f, int32_t nFacing) const
    {
        const Sheet accessory(m_Folder, "bmp\\Accessory.bmp");
        const int32_t sx = kCursorSource[nFacing][0], sy = kCursorSource[nFacing][1];
        return std::min(accessory.Mismatches(f, 288, 224, sx, sy), accessory.Mismatches(f, 288, 224, sx + 32, sy));
    }
    // The map one step north of the cleared riverside place, as the story loop leaves it: the
    // cave below the cursor shows it cleared, the castle has appeared at the road's end and the
    // cursor faces the way it last stepped.
    void ExpectMapAfterTheClear(const Frame& f) const
    {
        EXPECT_EQ(IconMismatches(f, 288, 256, kCaveIcon, true), 0);
        EXPECT_GT(IconMismatches(f, 288, 256, kCaveIcon, false), 20);
        EXPECT_EQ(IconMismatches(f, 352, 384, kCastleIcon, false), 0);
        EXPECT_EQ(CursorMismatches(f, kFacingUp), 0);
        for (const int32_t nOther : {kFacingDown, kFacingLeft, kFacingRight}) EXPECT_GT(CursorMismatches(f, nOther), 8);
    }

    // New story; nine steps east to the riverside place, whose prompt opens on its second answer:
    // up and confirm start it, and after the part's number and the start banner play begins at
    // frame 370.
    static std::string ToTheRiverside() { return WalkToTheRiverside() + Press(180, "UP") + Press(190, "Z"); }
    // The real riverside path cleared on its way through, the first part's results (after the
    // extra life its score earns) left at kPart1Left, the second part played from 180 frames later;
    // its results left at kRiversideLeft lead back to the map, where the cursor steps north 60
    // frames later.
    static constexpr int32_t kRiversidePlay = 370;
    static inline const int32_t kRiversideLeft =
        kRiversidePlay + kRiversidePart1.nCleared + 140 + 180 + kRiversidePart2.nCleared + 110;
    static std::string ClearTheRiverside(int32_t nPlay)
    {
        const int32_t nPart1Left = nPlay + kRiversidePart1.nCleared + 140;
        return RouteScript(kRiversidePart1, nPlay) + Press(nPart1Left, "Z") + RouteScript(kRiversidePart2, nPart1Left + 180) +
               Press(nPart1Left + 180 + kRiversidePart2.nCleared + 110, "Z");
    }
    static std::string ClearAndStepNorth()
    {
        return ToTheRiverside() + ClearTheRiverside(kRiversidePlay) + Press(kRiversideLeft + 60, "UP");
    }
};

TEST_F(StoryLoopRun, ClearingAPlaceMarksItClearedAndOpensTheNextOne)
{
    // At the prompt, before the clear: no castle at the road's end (the view starts one row lower
    // than after the step north).
    const Frame before = RunAndDump(186, ToTheRiverside(), "before.bmp");
    EXPECT_GT(IconMismatches(before, 352, 352, kCastleIcon, false), 100);
    EXPECT_EQ(CursorMismatches(before, kFacingRight), 0);

    const Frame after = RunAndDump(kRiversideLeft + 110, ClearAndStepNorth(), "after.bmp");
    ExpectMapAfterTheClear(after);
}

TEST_F(StoryLoopRun, ASlotKeepsTheMapAsItWasLeftAndContinueBringsItBack)
{
    // After the clear and the step north: the menu, save into slot 1, yes; then Esc.
    const int32_t n = kRiversideLeft + 60;
    const std::string save = ClearAndStepNorth() + Press(n + 60, "X") + Press(n + 110, "Z") + Press(n + 125, "Z") +
                             Press(n + 135, "UP") + Press(n + 145, "Z") + Press(n + 170, "ESCAPE");
    PlayerResult result = RunWithInput(n + 240, save, "save.bmp");
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.errorText;
    const std::string slot = StorySlot(1);
    ASSERT_GE(slot.size(), 104u) << result.errorText;
    EXPECT_EQ(U32At(slot, kSaveMapX), 14u);
    EXPECT_EQ(U32At(slot, kSaveMapY), 6u);
    EXPECT_EQ(U32At(slot, kSaveFacing), uint32_t(kFacingUp));

    // A new start of the program: continue, slot 1.
    const std::string resume = Press(60, "DOWN") + Press(66, "Z") + Press(80, "Z");
    const Frame continued = RunAndDump(200, resume, "continued.bmp");
    ExpectMapAfterTheClear(continued);

    // Back on the cleared place, its best score from the slot shows under its name, which moves
    // up for it: "Best 1200", the score of the path's way through both its parts, the digits in
    // 16-pixel letters from x 312.
    const Frame best = RunAndDump(120, resume + Press(110, "DOWN"), "best.bmp");
    EXPECT_GT(WhitePixels(best, 0, 184, 640, 200), 100);
    EXPECT_FALSE(SameCell(best, 312, 204, best, 328, 204, 16, 16));
    EXPECT_TRUE(SameCell(best, 344, 204, best, 360, 204, 16, 16));
    EXPECT_FALSE(SameCell(best, 328, 204, best, 344, 204, 16, 16));
    EXPECT_FALSE(SameCell(best, 312, 204, best, 344, 204, 16, 16));

    // The castle is open: back over the cleared place, which lets the cursor pass, along the
    // road to the castle, whose prompt opens; its first answer starts it.
    std::string walk = resume + Press(110, "DOWN") + Press(118, "RIGHT") + Press(126, "RIGHT");
    for (int i = 0; i < 4; ++i) walk += Press(134 + 8 * i, "DOWN");
    const Frame castle = RunAndDump(250, walk + Press(175, "UP") + Press(185, "Z"), "castle.bmp");
    EXPECT_GT(StartBanner(castle), 50) << "a stage's start banner";
    // The castle's: its grey stone wall at the left edge, where the riverside stage has sky (the
    // greeting stands a block in from the edge).
    EXPECT_EQ(CountPixels(castle, 0, 64, 16, 288, [](uint32_t p) { return (p >> 16) == (p & 0xFF) && (p & 0xFF) == ((p >> 8) & 0xFF); }), 16 * 224);
}

// Auto-save on, after a first save into slot 1 at the start: coming back to the map from the
// cleared riverside place saves the slot again, and continue shows the castle it opened.
TEST_F(StoryLoopRun, AutoSaveKeepsTheClearInTheChosenSlot)
{
    // New story; the menu: save into slot 1 (yes), cancel to the menu, auto-save on, back to the
    // map at 280; nine steps to the riverside place, play from 570, both parts cleared.
    std::string input = Press(60, "Z") + Press(100, "X") + Press(150, "Z") + Press(165, "Z") + Press(175, "UP") +
                        Press(185, "Z") + Press(200, "X") + Press(210, "DOWN") + Press(220, "Z") + Press(230, "UP") +
                        Press(240, "Z") + Press(260, "X");
    for (int i = 0; i < 9; ++i) input += Press(300 + 8 * i, "RIGHT");
    const int32_t nLeft = kRiversideLeft + 200;
    input += Press(380, "UP") + Press(390, "Z") + ClearTheRiverside(kRiversidePlay + 200);
    RunAndDump(nLeft + 80, input, "autosave.bmp");
    const std::string slot = StorySlot(1);
    ASSERT_GE(slot.size(), 104u);
    EXPECT_EQ(U32At(slot, kSaveMapX), 14u);
    EXPECT_EQ(U32At(slot, kSaveMapY), 7u);

    const Frame continued = RunAndDump(200, Press(60, "DOWN") + Press(66, "Z") + Press(80, "Z"), "continued.bmp");
    EXPECT_EQ(IconMismatches(continued, 352, 352, kCastleIcon, false), 0);
}

// The riverside place as a stage of two parts: the map shows it cleared only after the second.
TEST_F(StoryLoopRun, APlaceOfTwoPartsIsClearedByItsLastPart)
{
    WriteStage("River-1", kShortStage);
    WriteStage("River-2", kSecondPart);
    ASSERT_TRUE(InFolder(m_Folder, [] {
        cEdWorldMap map;
        if (!map.LoadFromFile(ProjectPathTable[13])) return false;
        cEdWorldEntry* lpEntry = map.FindEntryAt(14, 7);
        if (lpEntry == nullptr) return false;
        lpEntry->m_vEntryItem[0].m_strStageFile = "data\\stg4\\River-1.stg4_000";
        return map.SaveToFile(ProjectPathTable[13]) != 0;
    }));
    const std::string input = ToTheRiverside() + WalkAndShoot(291) + Press(460, "Z") + WalkAndShoot(560, 160) +
                              Press(760, "Z") + Press(820, "UP");
    const Frame second = RunAndDump(540, input, "second.bmp");
    EXPECT_GT(StartBanner(second), 50) << "the second part's start banner";
    const Frame map = RunAndDump(870, input, "map.bmp");
    ExpectMapAfterTheClear(map);
}

// ---- the challenge ----

// Title: the challenge item (two down), confirm: the list stands from frame 95; confirm at 130
// starts the stage under the cursor.
const std::string kToTheList = Press(60, "DOWN") + Press(66, "DOWN") + Press(72, "Z");

// Where the list draws: line n of stage n + 1 at y 160 + 32n, its cleared mark at x 256 and its
// best score from x 320 in 32-pixel letters; the challenge total at y 88.
constexpr int32_t kMarkX = 256, kBestX = 320, kLineY = 160;
int LineText(const Frame& f, int32_t nLine) { return WhitePixels(f, 64, kLineY + 32 * nLine, 640, kLineY + 32 * nLine + 32); }
int TotalText(const Frame& f) { return WhitePixels(f, 0, 88, 640, 120); }

// The results of a stage: besides the panel, the markers of the rankings it enters (their yellow,
// beside the panel's rows; below a shorter panel the sky's clouds are white) and the hint that F3
// enters them.
int RankingMarkers(const Frame& f)
{
    return CountPixels(f, 336, 224, 352, 304, [](uint32_t p) { return (p >> 16) > 0xC0 && (p & 0xFF) < 0x90; });
}
int RankingHint(const Frame& f) { return WhitePixels(f, 0, 456, 640, 480); }

class ChallengeLoopRun : public GameLoopRun {
public:
    // Stage 1 is short; the list shows the best scores and the total, and opens a stage at a time.
    void SetUp() override
    {
        GameLoopRun::SetUp();
        WriteStage("c01-1", kShortStage);
        ChangeSystem([](cEdSystem& s) {
            s.m_bChallengeAllOpen = 0;
            s.m_bChallengeShowHighScore = 1;
            s.m_bChallengeShowTotalScore = 1;
        });
    }
    int MarkMismatches(const Frame& f, int32_t nLine) const
    {
        return Sheet(m_Folder, "bmp\\Accessory.bmp").Mismatches(f, kMarkX, kLineY + 32 * nLine, 96, 0);
    }
    // The list of a new save: stage 1 alone, not cleared, best 0, no total.
    void ExpectNewList(const Frame& f) const
    {
        EXPECT_GT(LineText(f, 0), 100);
        EXPECT_EQ(LineText(f, 1), 0);
        EXPECT_GT(MarkMismatches(f, 0), 100);
        EXPECT_EQ(TotalText(f), 0);
    }
    // The list once stage 1 is cleared with the score given in digits (the new list's best score
    // shows the zero): its mark, the score, a total, and stage 2 open.
    void ExpectClearedList(const Frame& f, const Frame& newList, const std::string& digits) const
    {
        EXPECT_EQ(MarkMismatches(f, 0), 0);
        EXPECT_GT(LineText(f, 1), 100);
        EXPECT_GT(MarkMismatches(f, 1), 100);
        EXPECT_GT(TotalText(f), 50);
        for (size_t i = 0; i <= digits.size(); ++i) {
            SCOPED_TRACE(i);
            const int32_t x = kBestX + 32 * int32_t(i);
            // Past the last digit the line is as empty as the new list's.
            const int32_t nBlank = kBestX + 32 * int32_t(digits.size());
            if (i == digits.size()) EXPECT_TRUE(SameCell(f, x, kLineY, newList, nBlank, kLineY, 32, 32));
            else EXPECT_EQ(SameCell(f, x, kLineY, newList, kBestX, kLineY, 32, 32), digits[i] == '0');
        }
    }
};

TEST_F(ChallengeLoopRun, ClearingAStageRecordsItOpensTheNextAndTheListIsTheSameAfterARestart)
{
    const Frame before = RunAndDump(125, kToTheList, "before.bmp");
    ExpectNewList(before);

    // Stage 1: play begins at frame 231, the results are left at 400 and the list is back.
    const Frame after = RunAndDump(470, kToTheList + Press(130, "Z") + WalkAndShoot(231) + Press(400, "Z"), "after.bmp");
    ExpectClearedList(after, before, "100");
    const std::string save = ChallengeSave();
    ASSERT_GE(save.size(), 104u);
    EXPECT_EQ(U32At(save, kSaveOpenChallenge), 2u);
    EXPECT_EQ(U32At(save, kSaveHighScoreTotal), 100u);

    // The program started again shows the same list.
    const Frame again = RunAndDump(125, kToTheList, "again.bmp");
    EXPECT_TRUE(again.pixels == after.pixels);

    // Stage 2 is open: down and confirm start it, another stage than stage 1.
    const Frame first = RunAndDump(170, kToTheList + Press(110, "Z"), "first.bmp");
    const Frame second = RunAndDump(170, kToTheList + Press(100, "DOWN") + Press(110, "Z"), "second.bmp");
    EXPECT_GT(StartBanner(first), 50);
    EXPECT_GT(StartBanner(second), 50);
    EXPECT_FALSE(SameCell(first, 0, 20, second, 0, 20, 640, 200));
}

// ---- the last life ----

// The challenge's lives run out: on the real bat valley (the list's second line, in play from frame
// 231) the hero walks right from frame 240 on, firing as he goes, into the spikes' pit, life after
// life; held against its far side, he loses his HP there a point at a time. The third life lost is
// the last of the three a challenge gives: the game-over banner stands until Z leads back to the
// title, whose cursor is on the challenge item.
TEST_F(GameLoopRun, TheLastLifeLostEndsAChallengeInGameOverAndTheTitle)
{
    std::string input = kToTheList + Press(106, "DOWN") + Press(130, "Z") + "240 down RIGHT\n";
    for (int32_t f = 241; f < 2300; f += 12) input += Press(f, "X");
    input += "2300 up RIGHT\n" + Press(2350, "Z");
    const PlayerResult result = RunWithInput(2500, input, "end.bmp", {"--dump-every=100"});
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.errorText;
    const Frame first = Dump("end_300.bmp"), over = Dump("end_2300.bmp"), title = Dump("end.bmp");
    ASSERT_EQ(first.pixels.size(), 640u * 480u);
    ASSERT_EQ(over.pixels.size(), 640u * 480u);
    ASSERT_EQ(title.pixels.size(), 640u * 480u);
    // The banner on its plate, 144 x 32 from (0, 96) of the word sheet, at (248, 224).
    const Sheet word(m_Folder, "bmp\\Word.bmp");
    EXPECT_EQ(word.Mismatches(over, 248, 224, 0, 96, 144, 32), 0);
    EXPECT_GT(word.Mismatches(first, 248, 224, 0, 96, 144, 32), 1000);
    // The status bar's count of lives, right of their icon, went down from the first life to the
    // last.
    EXPECT_FALSE(SameCell(first, 528, 3, over, 528, 3, 32, 9));
    // The title, as a new start of the program shows it with its cursor moved onto the challenge.
    const PlayerResult start = RunWithInput(300, Press(60, "DOWN") + Press(66, "DOWN"), "title.bmp");
    ASSERT_FALSE(start.timedOut);
    const Frame fresh = Dump("title.bmp");
    ASSERT_EQ(fresh.pixels.size(), 640u * 480u);
    EXPECT_TRUE(title.pixels == fresh.pixels);
}

// The story's lives run out too: with one life, on a meadow whose ground holds a bed of spikes a
// few steps from the hero, spikes that take all his HP at a touch, the first fall is the last. New
// story at 60; the meadow under the cursor: Z opens its prompt, up and Z play it, and right is held
// from 240. GAME OVER stands until Z, which leads to the title with its cursor on the story's item,
// as a new start of the program shows it.
TEST_F(GameLoopRun, TheLastLifeLostEndsTheStoryInGameOverAndTheTitle)
{
    std::vector<const char*> rows(12, "                    ");
    rows.push_back("  P                 ");
    rows.push_back("#####^^^^###########");
    rows.push_back("EEEEEEEEEEEEEEEEEEEE");
    WriteStage("Stage1", rows, SpikesTakeAllHP);
    ChangeSystem([](cEdSystem& s) { s.m_vStartLives[0] = 1; });
    const std::string input = Press(60, "Z") + Press(100, "Z") + Press(120, "UP") + Press(130, "Z") +
                              "240 down RIGHT\n300 up RIGHT\n" + Press(500, "Z");
    const PlayerResult result = RunWithInput(600, input, "end.bmp", {"--dump-every=100"});
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.errorText;
    const Frame over = Dump("end_400.bmp"), title = Dump("end.bmp");
    ASSERT_EQ(over.pixels.size(), 640u * 480u);
    ASSERT_EQ(title.pixels.size(), 640u * 480u);
    EXPECT_EQ(Sheet(m_Folder, "bmp\\Word.bmp").Mismatches(over, 248, 224, 0, 96, 144, 32), 0);
    const PlayerResult start = RunWithInput(300, "", "title.bmp");
    ASSERT_FALSE(start.timedOut);
    const Frame fresh = Dump("title.bmp");
    ASSERT_EQ(fresh.pixels.size(), 640u * 480u);
    EXPECT_TRUE(title.pixels == fresh.pixels);
}

// ---- a stage of two parts ----

// Challenge stage 1 in two parts, each showing its part number before it starts. The first part
// begins at frame 310 and its results are left at 470; the second begins at 650 and its results
// are left at 850.
class PartChainRun : public ChallengeLoopRun {
public:
    void SetUp() override
    {
        ChallengeLoopRun::SetUp();
        const auto numbered = [](cEdStage& s) { s.m_bStageNoBanner = 1; };
        WriteStage("c01-1", kShortStage, numbered);
        WriteStage("c01-2", kSecondPart, numbered);
    }
    int PartNumberMismatches(const Frame& f, int32_t nPart) const
    {
        const Sheet word(m_Folder, "bmp\\Word.bmp");
        return word.Mismatches(f, 256, 224, 0, 0, 128, 32) + word.Mismatches(f, 384, 224, 32 * nPart, 128);
    }
    static inline const std::string kBothParts =
        kToTheList + Press(130, "Z") + WalkAndShoot(310) + Press(470, "Z") + WalkAndShoot(650, 160) + Press(850, "Z");
};

TEST_F(PartChainRun, TheClearOfAPartLeadsToTheNextUnderItsNumberWithoutEndingTheStage)
{
    const Frame first = RunAndDump(200, kBothParts, "first.bmp");
    EXPECT_EQ(PartNumberMismatches(first, 1), 0);
    EXPECT_GT(PartNumberMismatches(first, 2), 20);

    // The results of the first part: the clear banner and the panel, but no ranking is entered before
    // the last part, and the challenge save is not written before it either.
    const Frame results = RunAndDump(469, kBothParts, "results.bmp");
    EXPECT_EQ(Sheet(m_Folder, "bmp\\Word.bmp").Mismatches(results, 256, 192, 0, 64, 128, 32), 0);
    EXPECT_GT(ResultsPanel(results), 10000);
    EXPECT_EQ(RankingMarkers(results), 0);
    EXPECT_EQ(RankingHint(results), 0);

    const Frame second = RunAndDump(530, kBothParts, "second.bmp");
    EXPECT_EQ(PartNumberMismatches(second, 2), 0);
    EXPECT_GT(PartNumberMismatches(second, 1), 20);
    // The second part's own stage: the slime and the goal stand elsewhere on the ground.
    EXPECT_FALSE(SameCell(first, 0, 352, second, 0, 352, 640, 64));
    EXPECT_FALSE(fs::exists(m_Folder + "/user_data/challenge/Challenge.dat"));
}

// The values the rankings take from the results, table by table (score, time left, clear time,
// HP), from the stage's ranking file: an entry is stored as the count of its numbers, its switch,
// its value, the count of its texts, then its name's length and bytes, so the value of the entry
// under a name stands 12 bytes before the name.
std::vector<uint32_t> RankedValues(const std::string& file, const std::string& name)
{
    const std::string bytes = ReadWholeFile(file);
    std::vector<uint32_t> values;
    const std::string stored = name + '\0';
    for (size_t at = bytes.find(stored); at != std::string::npos; at = bytes.find(stored, at + 1))
        if (at >= 16) values.push_back(U32At(bytes, at - 12));
    return values;
}

// The results of the last part add up both parts: each value F3 enters in the rankings, as the
// results list it, is the sum of the values each part enters when it is played as a stage of its
// own with the same keys from the start of its play. The hero ends both parts unhurt, so the HP
// reads twice what his bar holds, and the time left more than one part's limit.
TEST_F(PartChainRun, TheResultsOfTheLastPartAreTheSumsOfBothParts)
{
    const std::string ranking = m_Folder + "/user_data/challenge/c01.rkg";
    WriteWholeFile(m_Folder + "/dialogs.txt", "type abc\nclick 1000\n");
    const std::vector<std::string> args = {"--dialogs=dialogs.txt"};
    const auto enter = [&](const std::string& input, int frames) {
        fs::remove(ranking);
        const PlayerResult result = RunWithInput(frames, input, "sums.bmp", args);
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0) << result.errorText;
        return RankedValues(ranking, "abc");
    };
    // Both parts; F3 on the second part's results.
    const std::string chained = kToTheList + Press(130, "Z") + WalkAndShoot(310) + Press(470, "Z") +
                                WalkAndShoot(650, 160) + Press(840, "F3");
    const std::vector<uint32_t> both = enter(chained, 880);
    // Each part alone, played from frame 310: the first with no second part after it, then the second
    // in its place.
    const auto numbered = [](cEdStage& s) { s.m_bStageNoBanner = 1; };
    fs::remove(m_Folder + "/data/stg4/c01-2.stg4_000");
    const std::vector<uint32_t> first = enter(kToTheList + Press(130, "Z") + WalkAndShoot(310) + Press(465, "F3"), 500);
    WriteStage("c01-1", kSecondPart, numbered);
    const std::vector<uint32_t> second =
        enter(kToTheList + Press(130, "Z") + WalkAndShoot(310, 160) + Press(500, "F3"), 540);
    ASSERT_EQ(both.size(), 4u);
    ASSERT_EQ(first.size(), 4u);
    ASSERT_EQ(second.size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(both[k], first[k] + second[k]);
    }
    EXPECT_EQ(both[3], 20u);
    EXPECT_GT(both[1], 300u);
}

TEST_F(PartChainRun, TheLastPartsClearEndsTheStageWithTheScoreOfBothParts)
{
    const Frame newList = RunAndDump(125, kToTheList, "new.bmp");

    // The results of the second part: the rankings are entered now.
    const Frame results = RunAndDump(849, kBothParts, "results.bmp");
    EXPECT_GT(ResultsPanel(results), 10000);
    EXPECT_GT(RankingMarkers(results), 100);
    EXPECT_GT(RankingHint(results), 50);
    // The run ends on the results: the key that leaves them comes after its last frame, so nothing
    // is saved yet, however long the close takes.
    EXPECT_FALSE(fs::exists(m_Folder + "/user_data/challenge/Challenge.dat"));

    // Back to the list: stage 1 is cleared with the slimes of both parts, 200 points.
    const Frame list = RunAndDump(940, kBothParts, "list.bmp");
    ExpectClearedList(list, newList, "200");
    const std::string save = ChallengeSave();
    ASSERT_GE(save.size(), 104u);
    EXPECT_EQ(U32At(save, kSaveOpenChallenge), 2u);
    EXPECT_EQ(U32At(save, kSaveHighScoreTotal), 200u);
}

}  // namespace
