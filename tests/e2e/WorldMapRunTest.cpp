// The world map in whole-program runs of the demo project: new story leads to the map, a place
// that must be played opens its prompt when the cursor steps onto it, its first answer starts the
// stage and its second steps back; the world-map menu saves the cell the cursor stood on and the
// way it faced.
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/e2e/DemoRun.h"

namespace {

class WorldMapRun : public DemoProjectRun {
public:
    WorldMapRun() : DemoProjectRun("worldmap") {}
    PlayerResult Run(int frames, const std::string& input) { return RunWithInput(frames, input, "frame.bmp"); }
};

TEST_F(WorldMapRun, AnsweringThePromptStartsThePlaceThatMustBePlayed)
{
    // The riverside path shows its part's number first, then its start banner.
    const PlayerResult run = Run(320, WalkToTheRiverside() + Press(180, "UP") + Press(190, "Z"));
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0) << run.errorText;
    const Frame f = Dump("frame.bmp");
    ASSERT_EQ(f.width, 640);
    EXPECT_GT(BannerPixels(f, 200, 200, 440, 280), 50) << "the stage's start banner";
}

TEST_F(WorldMapRun, DecliningThePromptStaysOnTheMap)
{
    const PlayerResult run = Run(320, WalkToTheRiverside() + Press(190, "Z"));
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0) << run.errorText;
    const Frame f = Dump("frame.bmp");
    ASSERT_EQ(f.width, 640);
    EXPECT_EQ(BannerPixels(f, 0, 0, 640, 480), 0);
}

TEST_F(WorldMapRun, TheMenuSavesTheCellTheCursorStoodOnAndItsFacing)
{
    // Two steps right from the start (5, 7), cancel to the menu, save into slot 1 and answer yes.
    const std::string script = Press(60, "Z") + Press(100, "RIGHT") + Press(108, "RIGHT") + Press(130, "X") +
                               Press(180, "Z") + Press(195, "Z") + Press(205, "UP") + Press(215, "Z") +
                               Press(240, "ESCAPE");
    const PlayerResult run = Run(400, script);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0) << run.errorText;
    const std::string slot = ReadWholeFile(m_Folder + "/user_data/story/Story01.dat");
    ASSERT_GE(slot.size(), 20u) << "slot 1 written";
    EXPECT_EQ(U32At(slot, 0), 751u);
    EXPECT_EQ(U32At(slot, 4), 32u);    // registered fields
    EXPECT_EQ(U32At(slot, 12), 7u);    // nMapX
    EXPECT_EQ(U32At(slot, 16), 7u);    // nMapY
    EXPECT_EQ(U32At(slot, 84), 3u);    // nFacing: right, the way the cursor last walked
    EXPECT_FALSE(std::filesystem::exists(m_Folder + "/user_data/story/Story02.dat"));
}

TEST_F(WorldMapRun, ContinueOpensOnTheFirstSlotAndTheMapShowsTheSavedPlace)
{
    // New story, the menu, save into slot 3 at the start cell, the meadow place.
    PlayerResult run = Run(300, Press(60, "Z") + Press(130, "X") + Press(180, "Z") + Press(190, "DOWN") +
                                    Press(196, "DOWN") + Press(205, "Z") + Press(215, "UP") + Press(225, "Z") +
                                    Press(250, "ESCAPE"));
    ASSERT_FALSE(run.timedOut);
    ASSERT_TRUE(std::filesystem::exists(m_Folder + "/user_data/story/Story03.dat")) << run.errorText;
    // Continue: confirm at once is refused on the empty first slot; two down, confirm: the map.
    run = Run(200, Press(60, "DOWN") + Press(66, "Z") + Press(80, "Z") + Press(90, "DOWN") + Press(96, "DOWN") +
                       Press(105, "Z"));
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0) << run.errorText;
    const Frame f = Dump("frame.bmp");
    ASSERT_EQ(f.width, 640);
    EXPECT_EQ(WhitePixels(f, 152, 260, 472, 320), 0) << "the slot list is gone";
    EXPECT_GT(WhitePixels(f, 192, 200, 416, 222), 100) << "the place's name above the hero";
}

TEST_F(WorldMapRun, ASaveThatFailsIsShownAndTheNextSlotStillSaves)
{
    // A folder holds slot 1's name. Save into slot 1 (the box), then down to slot 2 and save.
    std::filesystem::create_directories(m_Folder + "/user_data/story/Story01.dat");
    const std::string script = Press(60, "Z") + Press(130, "X") + Press(180, "Z") + Press(195, "Z") +
                               Press(205, "UP") + Press(215, "Z") + Press(230, "DOWN") + Press(240, "Z") +
                               Press(250, "UP") + Press(260, "Z") + Press(290, "ESCAPE");
    const PlayerResult run = Run(450, script);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0) << run.errorText;
    EXPECT_NE(run.errorText.find("[box] セーブ | スロット 1 に保存できませんでした！"), std::string::npos) << run.errorText;
    const std::string slot2 = ReadWholeFile(m_Folder + "/user_data/story/Story02.dat");
    ASSERT_GE(slot2.size(), 4u) << "slot 2 written";
    EXPECT_EQ(U32At(slot2, 0), 751u);
}

}  // namespace
