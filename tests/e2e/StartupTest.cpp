// Whole-program runs of the player: on the headless host, and on the SDL host started as a user
// starts it.
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/Host.h"
#include "tests/CaseGuard.h"
#include "tests/e2e/PlayerRun.h"
#include "tests/e2e/Readme.h"
#include "tests/e2e/TestProject.h"
#include "tests/e2e/VirtualDisplay.h"

// Last: its macros (None, Status, True) would clash with names of the headers above.
#include <X11/Xlib.h>

namespace fs = std::filesystem;

namespace {

// Sets the id the last process made in the caller's process-id space had: the next one gets the
// id after it. Needs the right to administer that space (root).
bool SetLastProcessId(int id)
{
    std::ofstream out("/proc/sys/kernel/ns_last_pid");
    out << id;
    out.close();
    return !out.fail();
}

constexpr int kNoProcessIdSpace = 77;

// Runs body as the first process of a new process-id space with its own /proc, where process ids
// can be handed out on purpose; returns 0 when it ran and its checks held, kNoProcessIdSpace when
// the system allows no such space here (not root, or no namespaces).
int RunInAProcessIdSpaceOfItsOwn(const std::function<void()>& body)
{
    std::fflush(stdout);
    const pid_t outside = fork();
    if (outside == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (unshare(CLONE_NEWPID | CLONE_NEWNS) != 0) _exit(kNoProcessIdSpace);
        const pid_t first = fork();
        if (first == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            // The space's own /proc, mounted where the rest of the system does not see it.
            std::ifstream last("/proc/sys/kernel/ns_last_pid");
            int id = 0;
            if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0 || !(last >> id) ||
                !SetLastProcessId(id))
                _exit(kNoProcessIdSpace);
            body();
            std::fflush(stdout);
            _exit(::testing::Test::HasFailure() ? 1 : 0);
        }
        int status = 0;
        if (first < 0 || waitpid(first, &status, 0) != first) _exit(kNoProcessIdSpace);
        _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
    }
    int status = 0;
    waitpid(outside, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

struct Outcome {
    std::string folder;
    std::string runtime;
    PlayerResult result;
};

Outcome RunProject(const TestProjectSpec& spec, std::vector<std::string> args, const PlayerEnvironment& env = {})
{
    Outcome run;
    run.folder = MakeTempFolder("project");
    run.runtime = MakeTempFolder("runtime");
    WriteTestProject(run.folder, spec);
    run.result = RunPlayer(run.folder, args, run.runtime, env);
    return run;
}

// The line a failed start-up leaves on standard error (once) and in the report log, beginning
// with its reason.
void ExpectStartupFailure(const PlayerResult& result, const std::string& folder, const std::string& reason)
{
    EXPECT_EQ(result.exitCode, 1) << result.errorText;
    const std::string& err = result.errorText;
    const size_t line = err.find("start-up failed: " + reason);
    EXPECT_NE(line, std::string::npos) << err;
    EXPECT_EQ(err.find("start-up failed", line + 1), std::string::npos) << err;
    const std::string report = Cp932ToUtf8(ReadWholeFile(folder + "/Report_Game.txt"));
    EXPECT_EQ(report.rfind("App : ver 751\r\n", 0), 0u) << report;
    EXPECT_NE(report.find("start-up failed: " + reason), std::string::npos) << report;
}

}  // namespace

TEST(PlayerRun, StartsPresentsAtSixtyFramesAndClosesCleanly)
{
    TestProjectSpec spec;
    spec.systemIni = "Direct3D=1\nWindowMode=1\nShowFps=0\nD3D_FontCache=1\nExit\n";
    Outcome run = RunProject(spec, {"--frames=120", "--frame-log=frames.txt"});
    ASSERT_FALSE(run.result.timedOut);
    EXPECT_EQ(run.result.exitCode, 0) << run.result.errorText;
    // The report log: the version line first, the machine, the display once the graphics run,
    // and the glyph counts of the two cached fonts as the last lines of the shut-down.
    const std::string report = ReadWholeFile(run.folder + "/Report_Game.txt");
    EXPECT_EQ(report.rfind("App : ver 751\r\n", 0), 0u) << report;
    const size_t display = report.find("Direct3D : ");
    const size_t font10 = report.find("Font10 : ");
    const size_t font16 = report.find("Font16 : ");
    ASSERT_NE(display, std::string::npos) << report;
    ASSERT_NE(font10, std::string::npos) << report;
    ASSERT_NE(font16, std::string::npos) << report;
    EXPECT_LT(display, font10);
    EXPECT_LT(font10, font16);
    EXPECT_EQ(report.find("\r\n", font16) + 2, report.size());
    const auto frames = ReadFrameLog(run.folder + "/frames.txt");
    ASSERT_GE(frames.size(), 120u);
    // 60 frames per second on the virtual clock: 120 frames span two seconds.
    const uint32_t span = frames[119].second - frames[59].second;
    EXPECT_GE(span, 990u);
    EXPECT_LE(span, 1010u);
    // The standard folders exist after start-up.
    for (const char* folder : {"user_data/story", "data/stg4/old_ver", "bmp/hbt", "wave", "bgm"})
        EXPECT_TRUE(fs::is_directory(run.folder + "/" + folder)) << folder;
}

// Every start-up failure ends the program with exit code 1, the specified box (or none), its
// reason on standard error and in the report log, and without hanging.
struct FailureCase {
    const char* name;
    bool withData, withDefault, withDatabase;
    const char* fail;
    const char* boxText;   // UTF-8; empty: no box at all
    const char* reason;
};

TEST(PlayerRun, StartupFailuresEndWithCodeOneTheirMessageAndTheirReason)
{
    const FailureCase cases[] = {
        {"no data, no default", false, false, true, "",
         "「data」フォルダの作成に失敗…\n「default」フォルダに問題がある可能性があります。",
         "the data folder is missing and cannot be made from the default folder"},
        {"database list missing", true, false, false, "", "データベースの読み込みに失敗…", "the database cannot be read"},
        {"both drawing back ends fail", true, false, true, "direct3d,directdraw", "", "the graphics cannot be started"},
        {"sound device fails", true, false, true, "sound", "", "the sound device cannot be opened"},
        {"game thread cannot start", true, false, true, "thread", "ゲームスレッドの起動に失敗しました！",
         "the game thread cannot be started"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestProjectSpec spec;
        spec.withData = c.withData;
        spec.withDefault = c.withDefault;
        spec.withDatabase = c.withDatabase;
        std::vector<std::string> args{"--frames=30"};
        if (*c.fail) args.push_back(std::string("--fail=") + c.fail);
        Outcome run = RunProject(spec, args);
        ASSERT_FALSE(run.result.timedOut);
        ExpectStartupFailure(run.result, run.folder, c.reason);
        const std::string& err = run.result.errorText;
        if (*c.boxText == 0) {
            EXPECT_EQ(err.find("[box]"), std::string::npos) << err;
        } else {
            EXPECT_NE(err.find(c.boxText), std::string::npos) << err;
        }
        // No frame was ever shown: the game thread never started.
        EXPECT_FALSE(fs::exists(run.folder + "/Window.dat"));
    }
}

TEST(PlayerRun, WhatStandsWhereTheReportLogGoesIsNamedByTheStartUpLine)
{
    // In a folder the player may write, the log's name is taken by something that is no file;
    // the line says what, and that thing is left as it was.
    struct Case {
        const char* name;
        void (*make)(const std::string& path);
        fs::file_type type;
        const char* line;
    };
    const Case cases[] = {
        {"a folder", [](const std::string& path) { fs::create_directory(path); }, fs::file_type::directory,
         "start-up failed: the report log Report_Game.txt is a folder, not a file"},
        {"a named pipe", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }, fs::file_type::fifo,
         "start-up failed: the report log Report_Game.txt is a named pipe, not a file"},
        {"a link to a device that takes nothing",
         [](const std::string& path) { fs::create_symlink("/dev/full", path); }, fs::file_type::character,
         "start-up failed: the report log Report_Game.txt is a device, not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome run;
        run.folder = MakeTempFolder("project");
        run.runtime = MakeTempFolder("runtime");
        WriteTestProject(run.folder, TestProjectSpec{});
        c.make(run.folder + "/Report_Game.txt");
        run.result = RunPlayer(run.folder, {"--frames=10", "--frame-log=frames.txt"}, run.runtime);
        ASSERT_FALSE(run.result.timedOut);
        EXPECT_EQ(run.result.exitCode, 1);
        EXPECT_NE(run.result.errorText.find(std::string(c.line) + "\n"), std::string::npos) << run.result.errorText;
        EXPECT_EQ(fs::status(run.folder + "/Report_Game.txt").type(), c.type);
        EXPECT_TRUE(ReadFrameLog(run.folder + "/frames.txt").empty());
        ExpectQuotedByTheReadme(c.line);
    }
}

// The player started in a folder it may not write. Root writes every folder, so a run as root
// starts the player as the user "nobody".
PlayerResult RunPlayerWithoutWriteRights(const std::string& folder, const std::vector<std::string>& args)
{
    const std::string errorFile = MakeTempFolder("stderr") + "/stderr.txt";
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || dup2(fd, 2) < 0 || chdir(folder.c_str()) != 0) _exit(125);
        setenv("PLAYER_HOST", "headless", 1);
        setenv("LSAN_OPTIONS", "suppressions=" PLAYER_LSAN_SUPPRESSIONS, 0);
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(124);
        std::vector<std::string> copies = args;
        std::vector<char*> argv{const_cast<char*>(PLAYER_EXE)};
        for (std::string& a : copies) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(PLAYER_EXE, argv.data());
        _exit(126);
    }
    return WaitPlayer(pid, errorFile);
}

TEST(PlayerRun, AFolderThePlayerMayNotWriteIsNamedByTheStartUpLine)
{
    // A read-only project (write rights taken from the folder and its report log), fresh or run
    // before, under a name of the host's own; and, in a folder the player may write, a report
    // log that is read-only. The line names the folder as the host names it.
    struct Case {
        const char* name;
        const char* subfolder;    // below the temporary folder
        bool bLogBefore;          // a report log from an earlier run
        bool bFolderWritable;
        const char* lineAfterFolder;   // null: the folder's line
    };
    const Case cases[] = {
        {"never run there", "project", false, false, nullptr},
        {"run there before", "project", true, false, nullptr},
        {"a folder name code page 932 cannot hold", "Müller", true, false, nullptr},
        {"a read-only report log", "project", true, true, "the report log Report_Game.txt is read-only"},
    };
    const fs::perms writeRights = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = MakeTempFolder("readonly") + "/" + c.subfolder;
        fs::create_directories(folder);
        WriteTestProject(folder, TestProjectSpec{});
        const std::string log = folder + "/Report_Game.txt";
        if (c.bLogBefore) {
            WriteWholeFile(log, "App : ver 751\r\n");
            fs::permissions(log, writeRights, fs::perm_options::remove);
        }
        fs::permissions(folder, writeRights, c.bFolderWritable ? fs::perm_options::add : fs::perm_options::remove);
        const PlayerResult result = RunPlayerWithoutWriteRights(folder, {"--frames=10"});
        fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 1) << result.errorText;
        std::string projectForm = folder;
        std::replace(projectForm.begin(), projectForm.end(), '/', '\\');
        const std::string line =
            std::string("start-up failed: ") +
            (c.lineAfterFolder ? c.lineAfterFolder
                               : "the folder " + projectForm +
                                     " cannot be written (it keeps the report log Report_Game.txt and user_data)");
        EXPECT_NE(result.errorText.find(line + "\n"), std::string::npos) << result.errorText;
        EXPECT_EQ(result.errorText.find("?C3"), std::string::npos) << result.errorText;
        ExpectQuotedByTheReadme(line, c.lineAfterFolder ? std::string() : folder);
        // What was there is left as it was.
        if (c.bLogBefore) EXPECT_EQ(ReadWholeFile(log), "App : ver 751\r\n");
        else EXPECT_FALSE(fs::exists(log));
    }
}

TEST(PlayerRun, MissingDataFolderIsCopiedFromDefaultAfterTheQuestion)
{
    TestProjectSpec spec;
    spec.withData = false;
    spec.withDefault = true;
    Outcome run = RunProject(spec, {"--frames=10"});
    ASSERT_FALSE(run.result.timedOut);
    EXPECT_EQ(run.result.exitCode, 0) << run.result.errorText;
    EXPECT_TRUE(fs::exists(run.folder + "/data/System.dat"));
    EXPECT_EQ(run.result.errorText.find("データベースの読み込みに失敗"), std::string::npos);
}

TEST(PlayerRun, Direct3DFailingFallsBackToDirectDraw)
{
    Outcome run = RunProject(TestProjectSpec{}, {"--frames=20", "--fail=direct3d", "--frame-log=frames.txt"});
    ASSERT_FALSE(run.result.timedOut);
    EXPECT_EQ(run.result.exitCode, 0) << run.result.errorText;
    EXPECT_GE(ReadFrameLog(run.folder + "/frames.txt").size(), 20u);
}

TEST(PlayerRun, EscClosesAndWindowPlacementIsWritten)
{
    TestProjectSpec spec;
    Outcome run;
    run.folder = MakeTempFolder("project");
    run.runtime = MakeTempFolder("runtime");
    WriteTestProject(run.folder, spec);
    WriteWholeFile(run.folder + "/input.txt", "5 down ESCAPE\n6 up ESCAPE\n");
    run.result = RunPlayer(run.folder, {"--input=input.txt", "--frame-log=frames.txt"}, run.runtime);
    ASSERT_FALSE(run.result.timedOut);
    EXPECT_EQ(run.result.exitCode, 0) << run.result.errorText;
    // The Esc of frame 5 has begun the close before that frame would run, however busy the
    // machine: the five frames before it are all that is shown.
    EXPECT_EQ(ReadFrameLog(run.folder + "/frames.txt").size(), 5u);
    // Window mode: the placement is stored on close, 32 bytes of the record format.
    const std::string placement = ReadWholeFile(run.folder + "/user_data/Window.dat");
    ASSERT_EQ(placement.size(), 32u);
    EXPECT_EQ(placement.substr(0, 8), std::string("\xEF\x02\0\0\x05\0\0\0", 8));
    EXPECT_EQ(placement.substr(16, 8), std::string("\x80\x02\0\0\xE0\x01\0\0", 8));   // 640 x 480
}

TEST(PlayerRun, TestPlaySendsStartAndExitNotices)
{
    Outcome run = RunProject(TestProjectSpec{}, {"--frames=5", "--test-play"});
    EXPECT_EQ(run.result.exitCode, 0);
    const std::string& err = run.result.errorText;
    const size_t start = err.find("editor notice 1 1");
    const size_t exit = err.find("editor notice 0 1");
    ASSERT_NE(start, std::string::npos) << err;
    ASSERT_NE(exit, std::string::npos) << err;
    EXPECT_LT(start, exit);

    TestProjectSpec broken;
    broken.withDatabase = false;
    Outcome failed = RunProject(broken, {"--frames=5", "--test-play"});
    const std::string& err2 = failed.result.errorText;
    const size_t start2 = err2.find("editor notice 1 1");
    const size_t exit2 = err2.find("editor notice 0 0");
    ASSERT_NE(start2, std::string::npos) << err2;
    ASSERT_NE(exit2, std::string::npos) << err2;
    EXPECT_LT(start2, exit2);
}

TEST(PlayerRun, SecondCopyAsksAndEndsOnNoOrUnansweredOrEndsTheFirstOnYes)
{
    const std::string runtime = MakeTempFolder("runtime");
    const std::string first = MakeTempFolder("first");
    const std::string second = MakeTempFolder("second");
    const std::string english = MakeTempFolder("english");
    WriteTestProject(first, TestProjectSpec{});
    WriteTestProject(second, TestProjectSpec{});
    TestProjectSpec inEnglish;
    inEnglish.systemIni = "Direct3D=1\nWindowMode=1\nShowFps=0\nEnglish=1\nExit\n";
    WriteTestProject(english, inEnglish);
    // The first copy runs until it is ended.
    const std::string firstErr = first + "/stderr.txt";
    const int pid = StartPlayer(first, {"--frame-log=frames.txt"}, runtime, firstErr);
    ASSERT_TRUE(WaitUntilOrGuard([&] { return !ReadWholeFile(first + "/frames.txt").empty(); }, 20));

    // A headless run that nobody answers (a test, a script) takes the box's default: it ends
    // itself and leaves the running copy alone.
    PlayerResult unanswered = RunPlayer(second, {"--frames=5"}, runtime);
    EXPECT_EQ(unanswered.exitCode, 0);
    EXPECT_NE(unanswered.errorText.find("二重起動 | 既に起動しています。"), std::string::npos) << unanswered.errorText;
    EXPECT_NE(unanswered.errorText.find("| answer 7 | buttons はい / いいえ"), std::string::npos) << unanswered.errorText;
    // The first copy is a child of this test: an ended one would be a zombie, still in /proc.
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the running copy was ended";

    PlayerResult refused = RunPlayer(second, {"--frames=5", "--box-answers=7"}, runtime);
    EXPECT_EQ(refused.exitCode, 0);
    EXPECT_NE(refused.errorText.find("二重起動 | 既に起動しています。"), std::string::npos) << refused.errorText;
    EXPECT_FALSE(fs::exists(second + "/frames.txt"));
    EXPECT_TRUE(fs::exists(std::string("/proc/") + std::to_string(pid)));

    // The box comes before start-up reads System.ini, yet it takes the language set there.
    PlayerResult refusedInEnglish = RunPlayer(english, {"--frames=5", "--box-answers=7"}, runtime);
    EXPECT_EQ(refusedInEnglish.exitCode, 0);
    EXPECT_NE(refusedInEnglish.errorText.find("| answer 7 | buttons Yes / No"), std::string::npos)
        << refusedInEnglish.errorText;
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the running copy was ended";

    PlayerResult replaced = RunPlayer(second, {"--frames=5", "--box-answers=6", "--frame-log=frames.txt"}, runtime);
    EXPECT_EQ(replaced.exitCode, 0) << replaced.errorText;
    EXPECT_FALSE(ReadWholeFile(second + "/frames.txt").empty());
    PlayerResult ended = WaitPlayer(pid, firstErr);
    EXPECT_FALSE(ended.timedOut);
}

// The folders of a copy that is killed and of the starts after it.
struct KilledCopyFolders {
    std::string runtime, first, second;
};

// Kills a running copy of the player with SIGKILL (no chance to give the single-copy lock up);
// then starts the player again: at once, while whoever started the copy has not yet collected it,
// and, once its id belongs to an unrelated process, answering the question (were it asked) "No"
// and then "Yes". With handOnTheId the dead copy's id really is given to that process (only in a
// process-id space of the test's own); otherwise that process's id is written into every file the
// copy left, where it would stand after a reuse.
void KillACopyAndStartAgain(const KilledCopyFolders& f, bool handOnTheId)
{
    const std::string copyErr = f.first + "/stderr.txt";
    const int copy = StartPlayer(f.first, {"--frame-log=frames.txt"}, f.runtime, copyErr);
    ASSERT_TRUE(WaitUntilOrGuard([&] { return !ReadWholeFile(f.first + "/frames.txt").empty(); }, 20));
    kill(copy, SIGKILL);
    siginfo_t info{};
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(copy), &info, WEXITED | WNOWAIT), 0);   // ended, not collected

    auto startAgain = [&](const char* answer) {
        fs::remove(f.second + "/frames.txt");
        PlayerResult next = RunPlayer(f.second, {"--frames=5", "--frame-log=frames.txt", answer}, f.runtime);
        EXPECT_EQ(next.exitCode, 0) << next.errorText;
        EXPECT_EQ(next.errorText.find("二重起動"), std::string::npos) << next.errorText;
        EXPECT_FALSE(ReadWholeFile(f.second + "/frames.txt").empty()) << next.errorText;
    };
    {
        SCOPED_TRACE("the killed copy not yet collected");
        startAgain("--box-answers=7");
    }
    WaitPlayer(copy, copyErr);   // collected: its id is free for another process

    if (handOnTheId) {
        ASSERT_TRUE(SetLastProcessId(copy - 1));
    }
    const pid_t other = fork();
    if (other == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        for (;;) pause();
    }
    if (handOnTheId) {
        ASSERT_EQ(other, copy) << "the killed copy's id went elsewhere";
    } else {
        for (const auto& file : fs::directory_iterator(f.runtime)) std::ofstream(file.path()) << other << "\n";
    }
    for (const char* answer : {"--box-answers=7", "--box-answers=6"}) {
        SCOPED_TRACE(std::string("its id taken by an unrelated process, ") + answer);
        startAgain(answer);
        EXPECT_EQ(waitpid(other, nullptr, WNOHANG), 0) << "the unrelated process was ended";
    }
    kill(other, SIGKILL);
    waitpid(other, nullptr, 0);
}

TEST(PlayerRun, AKilledCopyLeavesNoRunningCopyBehindWhateverTakesItsId)
{
    const KilledCopyFolders f{MakeTempFolder("runtime"), MakeTempFolder("first"), MakeTempFolder("second")};
    WriteTestProject(f.first, TestProjectSpec{});
    WriteTestProject(f.second, TestProjectSpec{});
    const int code = RunInAProcessIdSpaceOfItsOwn([&] { KillACopyAndStartAgain(f, true); });
    if (code == kNoProcessIdSpace) {
        std::printf("no process-id space of the test's own here: the unrelated process's id is written instead\n");
        KillACopyAndStartAgain(f, false);
    } else {
        EXPECT_EQ(code, 0) << "the run in a process-id space of its own failed (its messages are above)";
    }
}

TEST(PlayerRun, FrameRateTextFollowsShowFps)
{
    struct FpsCase {
        const char* value;
        int32_t x0, y0;   // where the text may appear
        bool drawn;
    };
    const FpsCase cases[] = {{"0", 0, 0, false}, {"2", 549, 469, true}, {"1", 495, 463, true}};
    for (const FpsCase& c : cases) {
        SCOPED_TRACE(std::string("ShowFps=") + c.value);
        TestProjectSpec spec;
        spec.systemIni = std::string("Direct3D=1\nWindowMode=1\nShowFps=") + c.value + "\nExit\n";
        Outcome run = RunProject(spec, {"--frames=40", "--dump-frame=last.bmp"});
        ASSERT_EQ(run.result.exitCode, 0) << run.result.errorText;
        const Frame frame = ReadBmp24(run.folder + "/last.bmp");
        ASSERT_EQ(frame.width, 640);
        ASSERT_EQ(frame.height, 480);
        const uint32_t text = TestPalette(spec)[241];
        const auto [inside, outside] = CountColour(frame, text, c.x0, c.y0);
        EXPECT_EQ(outside, 0);
        if (c.drawn) {
            EXPECT_GT(inside, 20);
        } else {
            EXPECT_EQ(inside, 0);
        }
    }
}

TEST(PlayerRun, SameInputGivesTheSameFramesAndTimes)
{
    std::vector<std::vector<std::pair<uint64_t, uint32_t>>> logs;
    std::vector<std::string> frames;
    for (int i = 0; i < 2; ++i) {
        TestProjectSpec spec;
        spec.systemIni = "Direct3D=1\nWindowMode=1\nShowFps=2\nExit\n";
        Outcome run = RunProject(spec, {"--frames=150", "--frame-log=frames.txt", "--dump-frame=last.bmp"});
        ASSERT_EQ(run.result.exitCode, 0) << run.result.errorText;
        logs.push_back(ReadFrameLog(run.folder + "/frames.txt"));
        frames.push_back(ReadWholeFile(run.folder + "/last.bmp"));
    }
    ASSERT_GE(logs[0].size(), 150u);
    ASSERT_GE(logs[1].size(), 150u);
    // The clock starts with the first frame: every frame falls at the same virtual time.
    for (size_t k = 0; k < 150; ++k) EXPECT_EQ(logs[0][k].second, logs[1][k].second) << k;
    EXPECT_EQ(frames[0], frames[1]);
}

TEST(PlayerRun, SettingsAndCommandLineProblemsKeepThePlayerRunning)
{
    struct Case {
        const char* name;
        std::string systemIni;
        std::string commandLine;
        const char* box;      // UTF-8, empty for none
        const char* report;   // UTF-8 line expected in the report log, empty for none
        bool withStage = false;   // "data\stg4\Forest.stg4_001" exists and loads
        size_t minFrames = 10;
    };
    const Case cases[] = {
        {"System.ini without Exit", "Direct3D=1\nWindowMode=1\n", "", "System.ini の読み込みに失敗しました！", ""},
        {"stage file that does not exist", "Direct3D=1\nWindowMode=1\nExit\n", "nosuch.stg4", "",
         "「nosuch.stg4」の読み込みに失敗しました！"},
        // A path the host cannot hold names no file: the line says why, not that it could not be
        // read.
        {"a name longer than the host takes", "Direct3D=1\nWindowMode=1\nExit\n", std::string(300, 'x'), "",
         "」: a name in the path is longer than the host's file system takes; the title is shown"},
        {"a name of 258 bytes on the host, short in the program's form", "Direct3D=1\nWindowMode=1\nExit\n",
         "data\\stg4\\" + Repeated("ゲ", 86) + ".stg4", "",
         "」: a name in the path is longer than the host's file system takes; the title is shown"},
        {"a path longer than the host takes", "Direct3D=1\nWindowMode=1\nExit\n",
         Repeated("folder\\", 700) + "x.stg4", "", "」: the path is longer than the host takes; the title is shown"},
        {"a command line longer than any path", "Direct3D=1\nWindowMode=1\nExit\n", std::string(13000, 'x'), "",
         "」: the path is longer than the host takes; the title is shown"},
        // The newest numbered file is loaded and its play starts; this small project has no stage
        // bitmaps, so the start reports the first one missing and closes.
        {"stage that loads", "Direct3D=1\nWindowMode=1\nExit\n", "data\\stg4\\Forest.stg4", "",
         "LoadImage Err bmp\\Block.bmp", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestProjectSpec spec;
        spec.systemIni = c.systemIni;
        std::vector<std::string> args{"--frames=10", "--frame-log=frames.txt"};
        if (!c.commandLine.empty()) args.push_back(c.commandLine);
        Outcome run;
        run.folder = MakeTempFolder("project");
        run.runtime = MakeTempFolder("runtime");
        WriteTestProject(run.folder, spec);
        if (c.withStage) {
            fs::create_directories(run.folder + "/data/stg4");
            WriteWholeFile(run.folder + "/data/stg4/Forest.stg4_001", PlayableStageFileBytes());
        }
        run.result = RunPlayer(run.folder, args, run.runtime);
        ASSERT_FALSE(run.result.timedOut);
        EXPECT_EQ(run.result.exitCode, 0) << run.result.errorText;
        EXPECT_GE(ReadFrameLog(run.folder + "/frames.txt").size(), c.minFrames);
        if (*c.box) {
            EXPECT_NE(run.result.errorText.find(c.box), std::string::npos) << run.result.errorText;
        }
        const std::string report = Cp932ToUtf8(ReadWholeFile(run.folder + "/Report_Game.txt"));
        if (*c.report) {
            EXPECT_NE(report.find(c.report), std::string::npos) << report;
        }
        EXPECT_EQ(report.find("stage play cannot be made"), std::string::npos) << report;
    }
}

TEST(PlayerRun, NamedStageThatIsNotAStageIsReportedAndEndsStartUp)
{
    struct Case {
        const char* name;
        std::string systemIni;
        std::string commandLine;
        const char* box;      // UTF-8
        const char* report;   // UTF-8
        const char* reason;
    };
    const Case cases[] = {
        {"folder on the command line", "Direct3D=1\nWindowMode=1\nExit\n", "bmp",
         "ステージファイル bmp の読み込みに失敗しました！", "bmp : not loaded, the file cannot be opened",
         "the stage file bmp cannot be started"},
        {"folder in FreeStage", "Direct3D=1\nWindowMode=1\nFreeStage=wave\nExit\n", "",
         "ステージファイル wave の読み込みに失敗しました！", "wave : not loaded, the file cannot be opened",
         "the stage file wave cannot be started"},
        {"file that is not a stage", "Direct3D=1\nWindowMode=1\nExit\n", "System.ini",
         "ステージファイル System.ini が破損しています！", "System.ini : not loaded, the file is damaged",
         "the stage file System.ini cannot be started"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestProjectSpec spec;
        spec.systemIni = c.systemIni;
        std::vector<std::string> args{"--frames=10", "--frame-log=frames.txt"};
        if (!c.commandLine.empty()) args.push_back(c.commandLine);
        Outcome run = RunProject(spec, args);
        ASSERT_FALSE(run.result.timedOut);
        ExpectStartupFailure(run.result, run.folder, c.reason);
        EXPECT_NE(run.result.errorText.find(c.box), std::string::npos) << run.result.errorText;
        const std::string report = Cp932ToUtf8(ReadWholeFile(run.folder + "/Report_Game.txt"));
        EXPECT_NE(report.find(c.report), std::string::npos) << report;
        // Start-up failed: no frame was shown.
        EXPECT_TRUE(ReadFrameLog(run.folder + "/frames.txt").empty());
    }
}

TEST(PlayerRun, WindowPlacementWithSizesNearTheLimitStartsInASaneWindow)
{
    // Direct3D with a sizing frame takes the stored client size; the file says 2^31 - 1.
    TestProjectSpec spec;
    spec.systemIni = "Direct3D=1\nWindowMode=2\nShowFps=0\nExit\n";
    Outcome run;
    run.folder = MakeTempFolder("project");
    run.runtime = MakeTempFolder("runtime");
    WriteTestProject(run.folder, spec);
    fs::create_directories(run.folder + "/user_data");
    WriteWholeFile(run.folder + "/user_data/Window.dat",
                   std::string("\xEF\x02\0\0\x05\0\0\0\x10\0\0\0\x10\0\0\0"
                               "\xFF\xFF\xFF\x7F\xFE\xFF\xFF\x7F\0\0\0\0\0\0\0\0",
                               32));
    run.result = RunPlayer(run.folder, {"--frames=10", "--frame-log=frames.txt"}, run.runtime);
    ASSERT_FALSE(run.result.timedOut);
    EXPECT_EQ(run.result.exitCode, 0) << run.result.errorText;
    EXPECT_GE(ReadFrameLog(run.folder + "/frames.txt").size(), 10u);
    // Written back on close: a client size the screen can hold.
    const std::string placement = ReadWholeFile(run.folder + "/user_data/Window.dat");
    ASSERT_EQ(placement.size(), 32u);
    auto at = [&placement](size_t offset) {
        int32_t value = 0;
        for (int i = 3; i >= 0; --i) value = static_cast<int32_t>(static_cast<uint32_t>(value) << 8 | uint8_t(placement[offset + i]));
        return value;
    };
    EXPECT_GE(at(16), 100);
    EXPECT_LE(at(16), 32767);
    EXPECT_GE(at(20), 100);
    EXPECT_LE(at(20), 32767);
}

TEST(PlayerRun, SdlHostWithoutADisplaySaysSoAndEnds)
{
    const Outcome run = RunProject(TestProjectSpec{}, {}, UserEnvironment(""));
    ASSERT_FALSE(run.result.timedOut) << "the player ran on without a window";
    ExpectStartupFailure(run.result, run.folder, "no display (");
    EXPECT_NE(run.result.errorText.find("--host=headless"), std::string::npos) << run.result.errorText;
}

TEST(PlayerRun, SdlHostRunsOnADriverThatShowsNothingWhenTheUserNamesIt)
{
    PlayerEnvironment env = UserEnvironment("");
    env.set = {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}};
    const Outcome run = RunProject(TestProjectSpec{}, {"--frames=20", "--frame-log=frames.txt"}, env);
    ASSERT_FALSE(run.result.timedOut);
    EXPECT_EQ(run.result.exitCode, 0) << run.result.errorText;
    EXPECT_GE(ReadFrameLog(run.folder + "/frames.txt").size(), 20u);
}

TEST(PlayerRun, SdlHostWithoutASoundDeviceSaysSoAndEnds)
{
    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start (scripts/install-deps.sh installs it)";
    // A machine without a sound device, whatever this one has: no sound server in the player's
    // own runtime folder, and no card in ALSA's configuration. SDL picks its audio driver itself.
    PlayerEnvironment env = UserEnvironment(display.Name());
    env.unset.insert(env.unset.end(), {"PULSE_SERVER", "PIPEWIRE_REMOTE", "AUDIODEV"});
    const std::string noCards = MakeTempFolder("alsa") + "/asound.conf";
    WriteWholeFile(noCards, "");
    env.set.emplace_back("ALSA_CONFIG_PATH", noCards);
    const Outcome run = RunProject(TestProjectSpec{}, {"--frame-log=frames.txt"}, env);
    ASSERT_FALSE(run.result.timedOut) << "the player ran on without sound";
    ExpectStartupFailure(run.result, run.folder, "the sound device cannot be opened (");
    // The window and the graphics were up when the sound device failed; no frame was shown.
    const std::string report = Cp932ToUtf8(ReadWholeFile(run.folder + "/Report_Game.txt"));
    const size_t failure = report.find("start-up failed: ");
    EXPECT_LT(report.find("Direct3D : "), failure) << report;
    // The report log gives the host's reason as standard error does, in the same line.
    ASSERT_NE(failure, std::string::npos) << report;
    const std::string line = report.substr(failure, report.find('\r', failure) - failure);
    EXPECT_NE(run.result.errorText.find(line + "\n"), std::string::npos) << line << "\n" << run.result.errorText;
    EXPECT_TRUE(ReadFrameLog(run.folder + "/frames.txt").empty());
}

// Destroys every top-level window of the display, as another program may do to the player's.
void DestroyTopWindows(const std::string& display)
{
    Display* lpDisplay = XOpenDisplay(display.c_str());
    ASSERT_NE(lpDisplay, nullptr);
    Window root = 0, parent = 0;
    Window* lpChildren = nullptr;
    unsigned int nChildren = 0;
    if (XQueryTree(lpDisplay, DefaultRootWindow(lpDisplay), &root, &parent, &lpChildren, &nChildren) != 0) {
        for (unsigned int i = 0; i < nChildren; ++i) XDestroyWindow(lpDisplay, lpChildren[i]);
        if (lpChildren != nullptr) XFree(lpChildren);
    }
    XSync(lpDisplay, False);
    XCloseDisplay(lpDisplay);
}

// The X display fails under a running game: its server ends, or another program destroys the
// window. The player ends at once with its line and code 1, and the game thread never runs on
// through the program's exit (the sanitizer build reports that).
TEST(PlayerRun, SdlHostEndsAtOnceWhenItsDisplayFails)
{
    struct Case {
        const char* name;
        bool bServerEnds;
        const char* line;
    };
    for (const Case& c : {Case{"server ends", true, "the display was lost: the player ends\n"},
                          Case{"window destroyed", false, "the display refused a request for the window: the player ends\n"}}) {
        SCOPED_TRACE(c.name);
        auto display = std::make_unique<VirtualDisplay>();
        ASSERT_FALSE(display->Name().empty()) << "Xvfb did not start (scripts/install-deps.sh installs it)";
        PlayerEnvironment env = UserEnvironment(display->Name());
        // This machine may have no sound card; the sound is not what the run is about.
        env.set.emplace_back("SDL_AUDIODRIVER", "dummy");
        const std::string folder = MakeTempFolder(std::string("project ") + c.name);
        WriteTestProject(folder, TestProjectSpec{});
        const std::string errors = MakeTempFolder(std::string("errors ") + c.name) + "/stderr.txt";
        const int pid = StartPlayer(folder, {"--frame-log=frames.txt"}, MakeTempFolder("runtime"), errors, env);
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(WaitUntilOrGuard([&] { return ReadFrameLog(folder + "/frames.txt").size() >= 30; }, 50));

        if (c.bServerEnds) display.reset();
        else DestroyTopWindows(display->Name());
        const PlayerResult result = WaitPlayer(pid, errors);
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 1) << result.errorText;
        EXPECT_NE(result.errorText.find(c.line), std::string::npos) << result.errorText;
        EXPECT_EQ(result.errorText.find("Sanitizer"), std::string::npos) << result.errorText;
    }
}

namespace {

// Sends the window manager's close (WM_DELETE_WINDOW) to every top-level window shown on the
// display (or to every one not shown, as a tool that addresses windows by id may), and waits until
// the server has handled it; how many windows it went to.
int SendWindowClose(const std::string& display, bool bToWindowsNotShown = false)
{
    Display* lpDisplay = XOpenDisplay(display.c_str());
    if (lpDisplay == nullptr) return 0;
    const Atom protocols = XInternAtom(lpDisplay, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(lpDisplay, "WM_DELETE_WINDOW", False);
    Window root = 0, parent = 0;
    Window* lpChildren = nullptr;
    unsigned int nChildren = 0;
    int sent = 0;
    if (XQueryTree(lpDisplay, DefaultRootWindow(lpDisplay), &root, &parent, &lpChildren, &nChildren) != 0) {
        for (unsigned int i = 0; i < nChildren; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(lpDisplay, lpChildren[i], &attributes) == 0 ||
                (attributes.map_state == IsViewable) == bToWindowsNotShown)
                continue;
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = lpChildren[i];
            event.xclient.message_type = protocols;
            event.xclient.format = 32;
            event.xclient.data.l[0] = static_cast<long>(deleteWindow);
            event.xclient.data.l[1] = CurrentTime;
            XSendEvent(lpDisplay, lpChildren[i], False, NoEventMask, &event);
            ++sent;
        }
        if (lpChildren != nullptr) XFree(lpChildren);
    }
    XSync(lpDisplay, False);
    XCloseDisplay(lpDisplay);
    return sent;
}

// The frame a closed SDL run never reaches: a run that lost its close plays on, and ends by itself
// there, ten seconds into play. A closed one shows a few frames at most while it ends, however busy
// the machine, for its frames come in real time; a slow one is still starting.
constexpr size_t kPlayedOn = 600;

}  // namespace

// The window's close at each step of start-up, from the window's first appearance to the first
// picture, on the SDL host in a desktop of its own: the run stops itself at the step, the close is
// sent as the window manager sends it, and the run goes on. Every close ends the program as a
// close does (code 0), within moments and without a failure, and leaves the player's files as
// they were. Two closes come while start-up itself shows something: the notice of a missing
// "System.ini" (the drawing mode already chosen for good) and the start dialog.
TEST(PlayerRun, SdlHostEndsOnAWindowCloseAtEveryStepOfStartUp)
{
    struct Case {
        const char* name;
        const char* step;
        const char* systemIni;   // null: none
        bool bChosenForGood;     // "user_data\Boot.dat": Direct3D, do not ask again
    };
    // DirectDraw full screen with the vertical sync, where a lost close was seen first.
    const char* const kIni = "Direct3D=0\nWindowMode=0\nBpp=32\nVSync=1\nShowFps=0\nEnglish=1\nExit\n";
    const Case cases[] = {
        {"the window shown, no main window yet", "window", kIni, false},
        {"the main window made", "main-window", kIni, false},
        {"the graphics started", "graphics", kIni, false},
        {"the game thread about to start", "game-thread", kIni, false},
        {"the game thread just started", "game-thread-started", kIni, false},
        {"the first picture about to be shown", "first-frame", kIni, false},
        {"taken by the notice of a missing System.ini", "main-window", nullptr, true},
        {"taken by the start dialog", "main-window", "Direct3D=2\nWindowMode=0\nBpp=32\nExit\n", false},
    };
    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start (scripts/install-deps.sh installs it)";
    PlayerEnvironment env = UserEnvironment(display.Name());
    // This machine may have no sound card; the sound is not what the run is about.
    env.set.emplace_back("SDL_AUDIODRIVER", "dummy");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestProjectSpec spec;
        if (c.systemIni != nullptr) spec.systemIni = c.systemIni;
        const std::string folder = MakeTempFolder(std::string("project ") + c.name);
        WriteTestProject(folder, spec);
        if (c.systemIni == nullptr) fs::remove(folder + "/System.ini");
        // What the player keeps between runs, which no close may change.
        fs::create_directories(folder + "/user_data/story");
        WriteWholeFile(folder + "/user_data/Window.dat", std::string("\xEF\x02\0\0placement", 13));
        WriteWholeFile(folder + "/user_data/story/Story01.dat", std::string("\xEF\x02\0\0slot", 8));
        if (c.bChosenForGood) WriteWholeFile(folder + "/user_data/Boot.dat", BootRecord(1, 1));
        std::vector<std::pair<std::string, std::string>> kept;
        for (const auto& entry : fs::recursive_directory_iterator(folder + "/user_data"))
            if (entry.is_regular_file()) kept.emplace_back(entry.path().string(), ReadWholeFile(entry.path().string()));

        const std::string errors = MakeTempFolder(std::string("errors ") + c.name) + "/stderr.txt";
        const int pid = StartPlayer(folder,
                                    {std::string("--stop-at=") + c.step, "--frame-log=frames.txt",
                                     "--frames=" + std::to_string(kPlayedOn)},
                                    MakeTempFolder("runtime"), errors, env);
        ASSERT_GT(pid, 0);
        const bool bStopped = StopsAtItsStep(pid);
        EXPECT_TRUE(bStopped) << "the run did not reach the step: " << ReadWholeFile(errors);
        if (bStopped) {
            EXPECT_EQ(SendWindowClose(display.Name()), 1) << "the player's window is not shown";
            kill(pid, SIGCONT);
        }
        const PlayerResult result = WaitPlayer(pid, errors);
        EXPECT_FALSE(result.timedOut) << "the player neither ended nor played on: a hang, or a close lost under a box";
        EXPECT_LT(ReadFrameLog(folder + "/frames.txt").size(), kPlayedOn) << "the close was lost: the player played on";
        EXPECT_EQ(result.exitCode, 0) << result.errorText;
        EXPECT_EQ(result.errorText.find("Sanitizer"), std::string::npos) << result.errorText;
        EXPECT_EQ(result.errorText.find("start-up failed"), std::string::npos) << result.errorText;
        for (const auto& [path, bytes] : kept) EXPECT_EQ(ReadWholeFile(path), bytes) << path;
    }
}

// A run of the SDL host stopped where its window is made and not yet shown, sent a close there as a
// tool that addresses windows by id may send it, and let go on: what it ended with, and its project
// folder. The close reaches a window made once; one made anew underneath would lose it.
struct HiddenWindowCloseRun {
    PlayerResult result;
    std::string folder;
};

HiddenWindowCloseRun RunWithACloseToTheHiddenWindow(const std::string& name, const VirtualDisplay& display,
                                                    PlayerEnvironment env, std::vector<std::string> args = {})
{
    // This machine may have no sound card; the sound is not what the run is about.
    env.set.emplace_back("SDL_AUDIODRIVER", "dummy");
    HiddenWindowCloseRun run;
    run.folder = MakeTempFolder("project " + name);
    WriteTestProject(run.folder, TestProjectSpec{});
    const std::string errors = MakeTempFolder("errors " + name) + "/stderr.txt";
    args.insert(args.begin(), {"--stop-at=hidden-window", "--frames=" + std::to_string(kPlayedOn),
                               "--frame-log=frames.txt"});
    const int pid = StartPlayer(run.folder, args, MakeTempFolder("runtime"), errors, env);
    EXPECT_GT(pid, 0);
    if (pid <= 0) return run;
    const bool bStopped = StopsAtItsStep(pid);
    EXPECT_TRUE(bStopped) << "the run did not reach the step: " << ReadWholeFile(errors);
    if (bStopped) {
        EXPECT_EQ(SendWindowClose(display.Name(), true), 1) << "the player's window is not there";
        kill(pid, SIGCONT);
    }
    run.result = WaitPlayer(pid, errors);
    EXPECT_FALSE(run.result.timedOut);
    EXPECT_EQ(run.result.exitCode, 0) << run.result.errorText;
    EXPECT_LT(ReadFrameLog(run.folder + "/frames.txt").size(), kPlayedOn) << "the close was lost: the player played on";
    EXPECT_EQ(run.result.errorText.find("Sanitizer"), std::string::npos) << run.result.errorText;
    return run;
}

// A close sent to the SDL host's window after it is made and before it is shown, as a tool that
// addresses windows by id may send it, when the window is about to get what draws in it. The run
// ends as a close ends it, during start-up, on a display with OpenGL and on one without; a close
// that went with a window made anew underneath would let the run play on to its frame limit.
TEST(PlayerRun, SdlHostEndsOnACloseSentToItsWindowBeforeItIsShown)
{
    struct Case {
        const char* name;
        std::vector<std::string> displayOptions;
    };
    const Case cases[] = {{"a display with OpenGL", {}}, {"a display without OpenGL", {"-extension", "GLX"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VirtualDisplay display(c.displayOptions);
        ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start (scripts/install-deps.sh installs it)";
        const HiddenWindowCloseRun run = RunWithACloseToTheHiddenWindow(c.name, display, UserEnvironment(display.Name()));
        EXPECT_EQ(run.result.errorText.find("start-up failed"), std::string::npos) << run.result.errorText;
    }
}

// The renderer a user names in SDL's way (SDL_RENDER_DRIVER), to go round a broken OpenGL driver
// say, shows the frames wherever the display can give it; where it cannot, the run takes the next
// renderer in SDL's order that the display gives, and says so. A display without desktop OpenGL
// that has OpenGL ES gets OpenGL ES rather than the software renderer. Whichever is taken, the
// window is never made anew for it: a close sent to the window before it is shown ends the run.
TEST(PlayerRun, SdlHostShowsTheFramesThroughTheRendererSdlRenderDriverNames)
{
    // SDL reaches OpenGL ES through EGL where it is told to; this EGL has no desktop OpenGL.
    const std::vector<std::pair<std::string, std::string>> kEsOnly{
        {"SDL_VIDEO_X11_FORCE_EGL", "1"}, {"SDL_VIDEO_EGL_DRIVER", PLAYER_EGL_WITHOUT_DESKTOP_GL}};
    const std::vector<std::string> kNoGlx{"-extension", "GLX"};
    struct Case {
        const char* name;
        std::vector<std::string> displayOptions;
        std::vector<std::pair<std::string, std::string>> driver;
        const char* named;      // SDL_RENDER_DRIVER; null: unset
        const char* renderer;   // the one taken
        const char* line;       // on standard error; empty: none
    };
    const Case cases[] = {
        {"OpenGL, none named", {}, {}, nullptr, "opengl", ""},
        {"OpenGL, software named", {}, {}, "software", "software", ""},
        {"OpenGL, opengl named", {}, {}, "opengl", "opengl", ""},
        {"OpenGL, OpenGL ES named in other letters", {}, {}, "OpenGLES2", "opengles2", ""},
        {"OpenGL, one SDL has not named", {}, {}, "no-such-renderer", "opengl",
         "SDL_RENDER_DRIVER names \"no-such-renderer\", a renderer SDL does not have: the frames are shown "
         "through SDL's \"opengl\" renderer\n"},
        {"no OpenGL, none named", kNoGlx, {}, nullptr, "software", ""},
        {"no OpenGL, opengl named", kNoGlx, {}, "opengl", "software",
         "SDL_RENDER_DRIVER names \"opengl\", which cannot be made here: the frames are shown through SDL's "
         "\"software\" renderer\n"},
        {"no OpenGL, OpenGL ES named", kNoGlx, {}, "opengles2", "software",
         "SDL_RENDER_DRIVER names \"opengles2\", which cannot be made here: the frames are shown through SDL's "
         "\"software\" renderer\n"},
        {"OpenGL ES only, none named", kNoGlx, kEsOnly, nullptr, "opengles2", ""},
        {"OpenGL ES only, opengl named", kNoGlx, kEsOnly, "opengl", "opengles2",
         "SDL_RENDER_DRIVER names \"opengl\", which cannot be made here: the frames are shown through SDL's "
         "\"opengles2\" renderer\n"},
        {"OpenGL ES only, software named", kNoGlx, kEsOnly, "software", "software", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VirtualDisplay display(c.displayOptions);
        ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start (scripts/install-deps.sh installs it)";
        PlayerEnvironment env = UserEnvironment(display.Name());
        env.set.insert(env.set.end(), c.driver.begin(), c.driver.end());
        if (c.named != nullptr) env.set.emplace_back("SDL_RENDER_DRIVER", c.named);
        const HiddenWindowCloseRun run =
            RunWithACloseToTheHiddenWindow(c.name, display, env, {"--renderer-log=renderer.txt"});
        EXPECT_EQ(ReadWholeFile(run.folder + "/renderer.txt"), std::string(c.renderer) + "\n");
        const std::string& err = run.result.errorText;
        const size_t line = err.find("SDL_RENDER_DRIVER");
        EXPECT_EQ(line == std::string::npos ? "" : err.substr(line, err.find('\n', line) + 1 - line), c.line) << err;
    }
}

// The headless host has every step of start-up but the two of the SDL host's own window. A run told
// to stop at one stops there, before any frame is logged where the step comes before the first
// frame can, and plays to its frame limit once continued.
TEST(PlayerRun, HeadlessHostStopsAtEachStepOfStartUpItHas)
{
    struct Case {
        const char* step;
        bool bBeforeAnyFrame;   // false: the game thread may have presented one already
    };
    const Case cases[] = {{"main-window", true}, {"graphics", true}, {"game-thread", true},
                          {"game-thread-started", false}, {"first-frame", true}};
    constexpr size_t kFrameLimit = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        const std::string folder = MakeTempFolder(std::string("project ") + c.step);
        WriteTestProject(folder, TestProjectSpec{});
        const std::string errors = MakeTempFolder(std::string("errors ") + c.step) + "/stderr.txt";
        const int pid = StartPlayer(folder,
                                    {std::string("--stop-at=") + c.step, "--frames=" + std::to_string(kFrameLimit),
                                     "--frame-log=frames.txt"},
                                    MakeTempFolder("runtime"), errors);
        ASSERT_GT(pid, 0);
        const bool bStopped = StopsAtItsStep(pid);
        EXPECT_TRUE(bStopped) << "the run did not stop at the step: " << ReadWholeFile(errors);
        if (bStopped) {
            if (c.bBeforeAnyFrame) {
                EXPECT_TRUE(ReadFrameLog(folder + "/frames.txt").empty());
            }
            kill(pid, SIGCONT);
        }
        const PlayerResult result = WaitPlayer(pid, errors);
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0) << result.errorText;
        EXPECT_GE(ReadFrameLog(folder + "/frames.txt").size(), kFrameLimit);
    }
}
