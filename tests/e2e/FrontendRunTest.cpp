// Whole-program runs through the front end's menus on the headless host.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/CaseGuard.h"
#include "tests/e2e/PlayerRun.h"
#include "tests/e2e/TestProject.h"

namespace {

struct MenuRun {
    std::string folder;
    PlayerResult result;
    size_t frames = 0;
};

// Runs the test project with an input script; the menus fade in for about 26 frames first.
// arrange, when given, prepares the project folder before the run; options go to the player too.
MenuRun RunWithInput(const std::string& script, int frameLimit,
                     void (*arrange)(const std::string& folder) = nullptr,
                     const std::vector<std::string>& options = {})
{
    MenuRun run;
    run.folder = MakeTempFolder("menus");
    const std::string runtime = MakeTempFolder("runtime");
    WriteTestProject(run.folder, TestProjectSpec{});
    if (arrange != nullptr) arrange(run.folder);
    WriteWholeFile(run.folder + "/input.txt", script);
    std::vector<std::string> args = {"--input=input.txt", "--frame-log=frames.txt",
                                     "--frames=" + std::to_string(frameLimit)};
    args.insert(args.end(), options.begin(), options.end());
    run.result = RunPlayer(run.folder, args, runtime);
    run.frames = ReadFrameLog(run.folder + "/frames.txt").size();
    return run;
}

TEST(FrontendRun, TitleExitItemEndsTheProgramInOrder)
{
    // Up from new story wraps to the last item, exit; confirm closes the program.
    const MenuRun run = RunWithInput(Press(60, "UP") + Press(70, "Z"), 400);
    ASSERT_FALSE(run.result.timedOut);
    EXPECT_EQ(run.result.exitCode, 0) << run.result.errorText;
    EXPECT_GE(run.frames, 70u);
    EXPECT_LT(run.frames, 150u);
    EXPECT_TRUE(std::filesystem::exists(run.folder + "/user_data/Window.dat"));
}

// Title: up twice to options, confirm. Options: confirm the palette pattern, raise it to 1,
// confirm, then cancel to leave; the file is written at the end of the fade-out.
std::string RaisePatternAndLeave()
{
    return Press(60, "UP") + Press(66, "UP") + Press(72, "Z") + Press(160, "Z") + Press(166, "UP") +
           Press(172, "Z") + Press(178, "X");
}

TEST(FrontendRun, OptionsChangeAndAreWrittenWhenLeft)
{
    // Also when the disk does not confirm the flush of the folder after the rename (a failing
    // disk): the new file stands, so the options are saved, no box says otherwise, and the
    // report log says what the disk did not confirm.
    const std::string kUnconfirmed =
        "user_data\\Option.dat : written, but the disk did not confirm the flush of its folder (Input/output error)";
    struct Case {
        const char* name;
        std::vector<std::string> options;
        bool bUnconfirmed;
    };
    const Case cases[] = {{"the disk confirms it", {}, false},
                          {"the folder's flush fails", {"--fail=folder-flush"}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MenuRun run = RunWithInput(RaisePatternAndLeave(), 300, nullptr, c.options);
        ASSERT_FALSE(run.result.timedOut);
        EXPECT_EQ(run.result.exitCode, 0) << run.result.errorText;
        const std::string want("\xEF\x02\0\0\x04\0\0\0\x01\0\0\0\x01\0\0\0\x07\0\0\0\0\0\0\0\x01\0\0\0\x04\0\0\0aaa\0", 36);
        EXPECT_EQ(ReadWholeFile(run.folder + "/user_data/Option.dat"), want);
        EXPECT_EQ(run.result.errorText.find("[box]"), std::string::npos) << run.result.errorText;
        const std::string report = ReadWholeFile(run.folder + "/Report_Game.txt");
        EXPECT_EQ(report.find(kUnconfirmed) != std::string::npos, c.bUnconfirmed) << report;
        EXPECT_EQ(report.find("could not"), std::string::npos) << report;
    }
}

TEST(FrontendRun, OptionsThatCannotBeWrittenAreShownAndWhatStandsAtTheirNameStays)
{
    // A folder holds the option file's name, so the file written cannot take its place: the
    // player is told when the options are left, the folder stays as it was, and the title takes
    // over up to the frame limit.
    const MenuRun run = RunWithInput(RaisePatternAndLeave(), 300, [](const std::string& folder) {
        std::filesystem::create_directories(folder + "/user_data/Option.dat");
        WriteWholeFile(folder + "/user_data/Option.dat/old", "old");
    });
    ASSERT_FALSE(run.result.timedOut);
    EXPECT_EQ(run.result.exitCode, 0) << run.result.errorText;
    // The box says why, in the host's words.
    EXPECT_NE(run.result.errorText.find("[box] セーブ | オプションを保存できませんでした！\nIs a directory | "),
              std::string::npos)
        << run.result.errorText;
    EXPECT_EQ(ReadWholeFile(run.folder + "/user_data/Option.dat/old"), "old");
    EXPECT_GE(run.frames, 300u);
}

// The options as a new project's player has them, and the same with the volume one step lower.
const std::string kDefaultOptions("\xEF\x02\0\0\x04\0\0\0\0\0\0\0\x01\0\0\0\x07\0\0\0\0\0\0\0\x01\0\0\0\x04\0\0\0aaa\0", 36);
const std::string kLowerVolume("\xEF\x02\0\0\x04\0\0\0\0\0\0\0\x01\0\0\0\x06\0\0\0\0\0\0\0\x01\0\0\0\x04\0\0\0aaa\0", 36);

TEST(FrontendRun, CancelledEditRestoresTheOldValue)
{
    // Edit the volume (third item), lower it twice, cancel the edit, leave: 7 is written back.
    const std::string script = Press(60, "UP") + Press(66, "UP") + Press(72, "Z") + Press(160, "DOWN") +
                               Press(166, "DOWN") + Press(172, "Z") + Press(178, "DOWN") +
                               Press(184, "DOWN") + Press(190, "X") + Press(196, "X");
    const MenuRun run = RunWithInput(script, 320);
    ASSERT_FALSE(run.result.timedOut);
    EXPECT_EQ(run.result.exitCode, 0) << run.result.errorText;
    EXPECT_EQ(ReadWholeFile(run.folder + "/user_data/Option.dat"), kDefaultOptions);
}

// The options are written when their screen is left by its last item, Back; Esc ends the program
// at once, even in the middle of the options, and the file keeps the options from before.
TEST(FrontendRun, OptionsAreWrittenWhenLeftByBackAndEscKeepsTheOldOnes)
{
    // Title: up twice to the options, confirm. The volume (third item) edited one step down and
    // kept; then the way out.
    const std::string lower = Press(60, "UP") + Press(66, "UP") + Press(72, "Z") + Press(160, "DOWN") +
                              Press(166, "DOWN") + Press(172, "Z") + Press(178, "DOWN") + Press(184, "Z");
    struct Case {
        const char* name;
        std::string leave;
        std::string want;
        bool bEnds;   // the program ends long before the frame limit
    };
    const Case cases[] = {
        {"Back", Press(190, "DOWN") + Press(196, "DOWN") + Press(202, "DOWN") + Press(210, "Z"), kLowerVolume, false},
        {"Esc", Press(190, "ESCAPE"), kDefaultOptions, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MenuRun run = RunWithInput(lower + c.leave, 320, [](const std::string& folder) {
            std::filesystem::create_directories(folder + "/user_data");
            WriteWholeFile(folder + "/user_data/Option.dat", kDefaultOptions);
        });
        ASSERT_FALSE(run.result.timedOut);
        EXPECT_EQ(run.result.exitCode, 0) << run.result.errorText;
        EXPECT_EQ(ReadWholeFile(run.folder + "/user_data/Option.dat"), c.want);
        EXPECT_EQ(run.frames < 250u, c.bEnds) << run.frames;
    }
}

// What a save cut short leaves in each folder the player writes its files in, and what stands
// beside them that is no temporary of the player's: a name of another form, a folder and a link
// of a temporary's name, and a temporary's name in folders the player does not write in.
const char* const kLeftTemporaries[] = {"user_data/~0.tmp", "user_data/story/~1.tmp", "user_data/challenge/~12.tmp",
                                        "user_data/free/~0.tmp", "user_data/rpl4/~1000.tmp"};
const char* const kNotTemporaries[] = {"user_data/~01.tmp", "user_data/~2.TMP", "user_data/~3.tmp/inside",
                                       "user_data/rpl4/Forest_00.rpl4_751", "user_data/story/old/~0.tmp",
                                       "data/~0.tmp", "~0.tmp", "outside"};

void PlantTemporaries(const std::string& folder)
{
    for (const char* name : kLeftTemporaries) {
        std::filesystem::create_directories(std::filesystem::path(folder + "/" + name).parent_path());
        WriteWholeFile(folder + "/" + name, "left");
    }
    for (const char* name : kNotTemporaries) {
        std::filesystem::create_directories(std::filesystem::path(folder + "/" + name).parent_path());
        WriteWholeFile(folder + "/" + name, "keep");
    }
    std::filesystem::create_symlink("../outside", folder + "/user_data/~4.tmp");
}

// The temporaries still there, and whether everything else is as it was.
std::vector<std::string> TemporariesLeft(const std::string& folder)
{
    std::vector<std::string> left;
    for (const char* name : kLeftTemporaries)
        if (std::filesystem::exists(folder + "/" + name)) left.push_back(name);
    for (const char* name : kNotTemporaries) EXPECT_EQ(ReadWholeFile(folder + "/" + name), "keep") << name;
    EXPECT_TRUE(std::filesystem::is_symlink(folder + "/user_data/~4.tmp"));
    return left;
}

TEST(FrontendRun, AStartThatHoldsTheCopyLockRemovesTheTemporariesOfCutSavesAndNothingElse)
{
    const std::vector<std::string> all(std::begin(kLeftTemporaries), std::end(kLeftTemporaries));
    // Alone: every one of them goes but those a save in progress holds (of a copy the lock does
    // not show: another runtime folder, user or machine), and the saves after it are made as ever.
    {
        const std::string folder = MakeTempFolder("alone");
        WriteTestProject(folder, TestProjectSpec{});
        PlantTemporaries(folder);
        const char* const held[] = {"user_data/~7.tmp", "user_data/story/~0.tmp"};
        std::vector<int> holds;
        for (const char* name : held) {
            WriteWholeFile(folder + "/" + name, "held");
            holds.push_back(open((folder + "/" + name).c_str(), O_RDWR | O_CLOEXEC));
            EXPECT_EQ(flock(holds.back(), LOCK_EX | LOCK_NB), 0) << name;
        }
        const PlayerResult result = RunPlayer(folder, {"--frames=5"}, MakeTempFolder("runtime"));
        for (const int fd : holds) close(fd);
        EXPECT_EQ(result.exitCode, 0) << result.errorText;
        EXPECT_EQ(TemporariesLeft(folder), std::vector<std::string>{});
        for (const char* name : held) EXPECT_EQ(ReadWholeFile(folder + "/" + name), "held") << name;
        EXPECT_EQ(ReadWholeFile(folder + "/user_data/Window.dat").size(), 32u);
    }
    // Another copy holds the lock: the start that ends it on "Yes" goes on, yet the other may have
    // been saving to the very folders until then.
    {
        const std::string runtime = MakeTempFolder("runtime");
        const std::string first = MakeTempFolder("first");
        const std::string second = MakeTempFolder("second");
        WriteTestProject(first, TestProjectSpec{});
        WriteTestProject(second, TestProjectSpec{});
        PlantTemporaries(second);
        const std::string firstErr = first + "/stderr.txt";
        const int pid = StartPlayer(first, {"--frame-log=frames.txt"}, runtime, firstErr);
        ASSERT_TRUE(WaitUntilOrGuard([&] { return !ReadWholeFile(first + "/frames.txt").empty(); }, 20));
        const PlayerResult replaced = RunPlayer(second, {"--frames=5", "--box-answers=6", "--frame-log=frames.txt"}, runtime);
        EXPECT_EQ(replaced.exitCode, 0) << replaced.errorText;
        EXPECT_FALSE(ReadWholeFile(second + "/frames.txt").empty()) << "the start went on";
        EXPECT_FALSE(WaitPlayer(pid, firstErr).timedOut);
        EXPECT_EQ(TemporariesLeft(second), all);
    }
    // The lock cannot be used (a folder stands where its file goes): no start can know it is alone.
    {
        const std::string runtime = MakeTempFolder("runtime");
        const std::string probe = MakeTempFolder("probe");
        WriteTestProject(probe, TestProjectSpec{});
        ASSERT_EQ(RunPlayer(probe, {"--frames=1"}, runtime).exitCode, 0);
        std::vector<std::filesystem::path> lockFiles;
        for (const auto& entry : std::filesystem::directory_iterator(runtime))
            if (entry.is_regular_file()) lockFiles.push_back(entry.path());
        ASSERT_FALSE(lockFiles.empty()) << "the lock file the player uses";
        for (const std::filesystem::path& path : lockFiles) {
            std::filesystem::remove(path);
            std::filesystem::create_directories(path / "inside");
        }
        const std::string folder = MakeTempFolder("unlocked");
        WriteTestProject(folder, TestProjectSpec{});
        PlantTemporaries(folder);
        const PlayerResult result = RunPlayer(folder, {"--frames=5", "--frame-log=frames.txt"}, runtime);
        EXPECT_FALSE(ReadWholeFile(folder + "/frames.txt").empty()) << result.errorText;
        EXPECT_EQ(TemporariesLeft(folder), all);
    }
}

}  // namespace
