// Closing the program while a stage is being started, from the world map, the challenge list,
// free play and a stage named on the command line: Esc comes on every frame from the one before
// the decision to the first frame the stage draws, and every run ends as an Esc quit does, soon,
// with nothing left running and nothing reported by the sanitizers.
//
// A start takes the decision's frame, a frame that loads the stage file (free play: the chooser and
// the load, while the game waits in its request), ten frames of fade-out, and one long frame that
// loads the stage's pictures and sets the stage up; the fade-in follows. The Esc of frame n has
// begun the close before frame n runs. The runs are cut into groups that CTest runs side by side.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/DemoRun.h"

namespace fs = std::filesystem;

namespace {

struct StageStart {
    const char* name;
    std::string input;                // the keys up to the decision
    const char* dialogs;              // the dialog script ("" for none)
    std::vector<std::string> args;    // what follows the player's own options
    int decision;                     // the frame of the key that starts the stage (the first Esc comes a frame before)
    int lastClose;                    // the frame whose Esc lands in the stage's first frame
};

// From the title: new story, nine steps right to the riverside place, yes on its prompt.
std::string WorldMapInput()
{
    std::string script = Press(60, "Z");
    for (int i = 0; i < 9; ++i) script += Press(100 + 8 * i, "RIGHT");
    return script + Press(180, "UP") + Press(190, "Z");
}

const std::vector<StageStart>& Starts()
{
    static const std::vector<StageStart> starts = {
        {"WorldMap", WorldMapInput(), "", {}, 190, 202},
        // The challenge list, then its first stage.
        {"ChallengeList", Press(60, "DOWN") + Press(66, "DOWN") + Press(72, "Z") + Press(130, "Z"), "", {}, 130, 142},
        // Free play: the chooser opens and its choice is loaded while the game thread waits.
        {"FreePlay", kChooseFreePlay,
         "choose data\\stg4\\Stage1.stg4_000\n", {}, 78, 90},
        // Named on the command line: start-up loads the stage file and the first frame sets it up.
        // A key of frame 0 reaches the window as soon as it exists: the close comes in the load of
        // start-up or in that first frame.
        {"CommandLine", "", "", {"data\\stg4\\Stage1.stg4_000"}, 1, 2},
    };
    return starts;
}

struct CloseGroup {
    size_t start;   // index into Starts()
    int first, last;   // the frames of the Esc
};

std::vector<CloseGroup> Groups()
{
    constexpr int kGroupSize = 5;
    std::vector<CloseGroup> groups;
    for (size_t i = 0; i < Starts().size(); ++i)
        for (int first = Starts()[i].decision - 1; first <= Starts()[i].lastClose; first += kGroupSize)
            groups.push_back({i, first, std::min(first + kGroupSize - 1, Starts()[i].lastClose)});
    return groups;
}

class CloseAtStageStart : public DemoProjectRun, public ::testing::WithParamInterface<CloseGroup> {
public:
    CloseAtStageStart() : DemoProjectRun("closestart") {}
};

TEST_P(CloseAtStageStart, EscOnEveryFrameEndsTheProgramCleanly)
{
    const StageStart& start = Starts()[GetParam().start];
    for (int frame = GetParam().first; frame <= GetParam().last; ++frame) {
        SCOPED_TRACE(std::string(start.name) + ", Esc at frame " + std::to_string(frame));
        // Every run starts from the project as generated.
        const std::string folder = MakeTempFolder("closerun");
        fs::copy(m_Folder, folder, fs::copy_options::recursive);
        WriteWholeFile(folder + "/input.txt", start.input + Press(frame, "ESCAPE"));
        std::vector<std::string> args{"--frames=" + std::to_string(start.lastClose + 60), "--input=input.txt",
                                      "--frame-log=frames.txt"};
        if (start.dialogs[0] != 0) {
            WriteWholeFile(folder + "/dialogs.txt", start.dialogs);
            args.push_back("--dialogs=dialogs.txt");
        }
        args.insert(args.end(), start.args.begin(), start.args.end());
        const PlayerResult result = RunPlayer(folder, args, MakeTempFolder("runtime"));
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0) << result.errorText;
        EXPECT_EQ(result.errorText.find("Sanitizer"), std::string::npos) << result.errorText;
        EXPECT_EQ(result.errorText.find("runtime error"), std::string::npos) << result.errorText;
        // The Esc ended the run, not the frame limit, and the program was gone a few seconds at
        // most after the last frame it showed (the frame log is written at every frame), its
        // shut-down and the sanitizers' leak check included.
        const std::string frameLog = folder + "/frames.txt";
        EXPECT_LE(ReadFrameLog(frameLog).size(), size_t(frame) + 20);
        EXPECT_LT(fs::file_time_type::clock::now() - fs::last_write_time(frameLog), std::chrono::seconds(10));
    }
}

INSTANTIATE_TEST_SUITE_P(Starts, CloseAtStageStart, ::testing::ValuesIn(Groups()),
                         [](const ::testing::TestParamInfo<CloseGroup>& info) {
                             return std::string(Starts()[info.param.start].name) + "_" +
                                    std::to_string(info.param.first) + "_" + std::to_string(info.param.last);
                         });

}  // namespace
