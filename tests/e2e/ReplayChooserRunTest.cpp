// The replay save chooser in whole-program runs of the demo: a name typed there that is not of
// the replay kind is saved as a replay beside it, so the stage of that name still plays.
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/e2e/DemoRun.h"

namespace fs = std::filesystem;

namespace {

class ReplayChooserRun : public DemoProjectRun {
public:
    ReplayChooserRun() : DemoProjectRun("replaychooser") {}
    PlayerResult Run(int frames, const std::string& input, const std::string& dialogs, const char* dump)
    {
        WriteWholeFile(m_Folder + "/input.txt", input);
        WriteWholeFile(m_Folder + "/dialogs.txt", dialogs);
        fs::remove(m_Folder + "/" + dump);
        return RunPlayer(m_Folder,
                         {"--frames=" + std::to_string(frames), std::string("--dump-frame=") + dump,
                          "--dialogs=dialogs.txt", "--input=input.txt", "--box-answers=6"},
                         MakeTempFolder("runtime"));
    }
};

// Title: free play (three down), confirm; the stage chooser is answered by the dialog script.
const std::string kFreePlay = Press(60, "DOWN") + Press(66, "DOWN") + Press(72, "DOWN") + Press(78, "Z");
constexpr char kStage[] = "data/stg4/Stage1.stg4_000";

TEST_F(ReplayChooserRun, AStageNameTypedInTheSaveChooserNeverOverwritesTheStage)
{
    const std::string stageBefore = ReadWholeFile(m_Folder + "/" + kStage);
    ASSERT_FALSE(stageBefore.empty());
    // In play right is held for a while, then F1: the save chooser is given the stage's own
    // name, and an overwrite question would be answered yes.
    PlayerResult result = Run(360, kFreePlay + "250 down RIGHT\n300 up RIGHT\n" + Press(320, "F1"),
                              "choose data\\stg4\\Stage1.stg4_000\nchoose data\\stg4\\Stage1.stg4_000\n", "saved.bmp");
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.errorText;
    EXPECT_TRUE(ReadWholeFile(m_Folder + "/" + kStage) == stageBefore) << "the stage file was written over";
    const std::string replay = ReadWholeFile(m_Folder + "/" + kStage + ".rpl4_751");
    ASSERT_GT(replay.size(), 8u) << result.errorText;
    EXPECT_EQ(replay.substr(0, 4), std::string("\xEF\x02\0\0", 4));   // version 751
    EXPECT_EQ(result.errorText.find("[box]"), std::string::npos) << result.errorText;

    // The stage still plays: its start banner shows.
    result = Run(170, kFreePlay, "choose data\\stg4\\Stage1.stg4_000\n", "again.bmp");
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.errorText;
    const Frame frame = Dump("again.bmp");
    ASSERT_EQ(frame.pixels.size(), 640u * 480u);
    EXPECT_GT(BannerPixels(frame, 256, 224, 384, 256), 50);
    EXPECT_EQ(ReadWholeFile(m_Folder + "/Report_Game.txt").find("damaged"), std::string::npos);
}

}  // namespace
