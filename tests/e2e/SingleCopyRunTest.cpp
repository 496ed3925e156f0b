// Whole-program runs of the single running copy's lock: which running copies a second start ends,
// and a lock the player cannot trust, or cannot have for a while.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <grp.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/CaseGuard.h"
#include "tests/CopyLockEntries.h"
#include "tests/RecordLockHolder.h"
#include "tests/e2e/PlayerRun.h"
#include "tests/e2e/Readme.h"
#include "tests/e2e/TestProject.h"

namespace fs = std::filesystem;

namespace {

const char kAskedLine[] = "二重起動 | 既に起動しています。";
const char kUncheckedLine[] = "single-copy check cannot be made";

size_t EntriesIn(const std::string& folder)
{
    std::error_code error;
    fs::directory_iterator it(folder, error);
    return error ? 0 : static_cast<size_t>(std::distance(it, fs::directory_iterator()));
}

bool Ended(int pid)
{
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// A player started in the background that a failed check leaves behind (running, or stopped at a
// step) is killed and collected when the case ends.
class KilledAtTheEnd {
public:
    explicit KilledAtTheEnd(int pid) : m_nPid(pid) {}
    ~KilledAtTheEnd()
    {
        // Only a child not yet collected: a collected one's id may be another process's by now.
        if (m_nPid <= 0 || waitpid(m_nPid, nullptr, WNOHANG) != 0) return;
        kill(m_nPid, SIGKILL);
        waitpid(m_nPid, nullptr, 0);
    }
    KilledAtTheEnd(const KilledAtTheEnd&) = delete;
    KilledAtTheEnd& operator=(const KilledAtTheEnd&) = delete;

private:
    int m_nPid;
};

}  // namespace

// Of the copies that hold the lock, a start's "Yes" ends the one whose main window exists (the copy
// that plays), never a start that is still asking whether to end it (it has no window yet), in
// whichever order the lock's folder lists them. The start then plays, and the asking start's own
// "Yes" ends it in turn.
TEST(PlayerRun, YesEndsTheCopyThatPlaysNotAStartStillAsking)
{
    const struct {
        const char* what;
        bool bPlayingListedFirst;
    } cases[] = {
        {"the folder lists the playing copy first", true},
        {"the folder lists the asking start first", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string runtime = MakeTempFolder(std::string("runtime ") + c.what);
        ASSERT_EQ(chmod(runtime.c_str(), 0700), 0);
        std::string projects[3];
        for (int i = 0; i < 3; ++i) {
            projects[i] = MakeTempFolder(std::string(1, static_cast<char>('a' + i)) + " " + c.what);
            WriteTestProject(projects[i], TestProjectSpec{});
        }
        const std::string& playing = projects[0];
        const std::string& asking = projects[1];
        const std::string& third = projects[2];
        const int playingPid = StartPlayer(playing, {"--frame-log=frames.txt"}, runtime, playing + "/stderr.txt");
        const KilledAtTheEnd playingLeftOver(playingPid);
        ASSERT_TRUE(WaitUntilOrGuard([&] { return !ReadWholeFile(playing + "/frames.txt").empty(); }, 20));
        // Asked, it stands still at the question until it is continued, and then answers "Yes".
        const int askingPid = StartPlayer(asking, {"--stop-at=question", "--box-answers=6", "--frames=5",
                                                   "--frame-log=frames.txt"},
                                          runtime, asking + "/stderr.txt");
        const KilledAtTheEnd askingLeftOver(askingPid);
        ASSERT_TRUE(StopsAtItsStep(askingPid)) << ReadWholeFile(asking + "/stderr.txt");
        const bool bOrdered = c.bPlayingListedFirst ? ListBefore(runtime, playingPid, askingPid, playingPid)
                                                    : ListBefore(runtime, askingPid, playingPid, playingPid);
        ASSERT_TRUE(bOrdered) << "the folder does not list the entries in the order the case needs";

        const int thirdPid = StartPlayer(third, {"--box-answers=6", "--frame-log=frames.txt"}, runtime,
                                         third + "/stderr.txt");
        const KilledAtTheEnd thirdLeftOver(thirdPid);
        ASSERT_TRUE(WaitUntilOrGuard([&] { return !ReadWholeFile(third + "/frames.txt").empty() || Ended(thirdPid); }, 20));
        EXPECT_NE(ReadWholeFile(third + "/stderr.txt").find(kAskedLine), std::string::npos);
        EXPECT_FALSE(Ended(thirdPid)) << ReadWholeFile(third + "/stderr.txt");
        // The third start ended the copy before it made its own window.
        EXPECT_TRUE(Ended(playingPid)) << "the playing copy runs on beside the third start";
        EXPECT_FALSE(Ended(askingPid)) << "the start still asking was ended";

        kill(askingPid, SIGCONT);
        const PlayerResult asked = WaitPlayer(askingPid, asking + "/stderr.txt");
        EXPECT_EQ(asked.exitCode, 0) << asked.errorText;
        EXPECT_NE(asked.errorText.find(kAskedLine), std::string::npos) << asked.errorText;
        EXPECT_GE(ReadFrameLog(asking + "/frames.txt").size(), 5u) << asked.errorText;
        EXPECT_TRUE(Ended(thirdPid)) << "the asking start's Yes left the third start running";
        // Killed, not ended by themselves.
        for (const auto& [pid, project] : {std::pair{playingPid, playing}, std::pair{thirdPid, third}}) {
            if (Ended(pid)) {
                EXPECT_EQ(WaitPlayer(pid, project + "/stderr.txt").exitCode, -1);
            }
        }
    }
}

// A running copy is a copy of the player whatever file it was started from: a copy of the program
// file, the file that an upgrade or a rebuild has replaced since it started, or an earlier build,
// whose entry beside the copy lock says nothing of its windows (it made its main window at once).
// A second start asks about it, ends itself on "No" (nothing played, the copy runs on) and ends
// the copy on "Yes".
TEST(PlayerRun, ASecondStartEndsACopyRunningAnotherFileOfThePlayerOnYes)
{
    enum class Running { CopyOfTheFile, ReplacedFile, EarlierBuild };
    const struct {
        const char* what;
        Running running;
    } cases[] = {
        {"the running copy was started from a copy of the program file", Running::CopyOfTheFile},
        {"the running copy's program file was replaced while it runs", Running::ReplacedFile},
        {"the running copy is of an earlier build", Running::EarlierBuild},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string program = MakeTempFolder(std::string("bin ") + c.what) + "/player";
        fs::copy_file(PLAYER_EXE, program);
        const std::string runtime = MakeTempFolder(std::string("runtime ") + c.what);
        const std::string first = MakeTempFolder(std::string("first ") + c.what);
        const std::string second = MakeTempFolder(std::string("second ") + c.what);
        WriteTestProject(first, TestProjectSpec{});
        WriteTestProject(second, TestProjectSpec{});
        PlayerEnvironment firstEnv;
        firstEnv.program = program;
        const std::string firstErr = first + "/stderr.txt";
        const int pid = c.running == Running::EarlierBuild
                            ? StartEarlierBuildCopy(runtime + "/" + kCopyLockName)
                            : StartPlayer(first, {"--frame-log=frames.txt"}, runtime, firstErr, firstEnv);
        ASSERT_GT(pid, 0);
        const KilledAtTheEnd leftOver(pid);
        if (c.running != Running::EarlierBuild) {
            ASSERT_TRUE(WaitUntilOrGuard([&] { return !ReadWholeFile(first + "/frames.txt").empty(); }, 20));
        }
        PlayerEnvironment secondEnv;   // the built player: another file than the running copy's
        if (c.running == Running::ReplacedFile) {
            // As an installer or a build replaces a program: a new file renamed over the old name.
            fs::copy_file(PLAYER_EXE, program + ".new");
            fs::rename(program + ".new", program);
            secondEnv.program = program;
        }

        PlayerResult refused =
            RunPlayer(second, {"--frames=5", "--frame-log=frames.txt", "--box-answers=7"}, runtime, secondEnv);
        EXPECT_EQ(refused.exitCode, 0) << refused.errorText;
        EXPECT_NE(refused.errorText.find(kAskedLine), std::string::npos) << refused.errorText;
        EXPECT_TRUE(ReadFrameLog(second + "/frames.txt").empty()) << "the refused start played";
        EXPECT_FALSE(Ended(pid)) << "the running copy was ended on No";

        PlayerResult replacing =
            RunPlayer(second, {"--frames=5", "--frame-log=frames.txt", "--box-answers=6"}, runtime, secondEnv);
        EXPECT_EQ(replacing.exitCode, 0) << replacing.errorText;
        EXPECT_NE(replacing.errorText.find(kAskedLine), std::string::npos) << replacing.errorText;
        EXPECT_GE(ReadFrameLog(second + "/frames.txt").size(), 5u) << replacing.errorText;
        // Nothing but the second start's "Yes" ends the copy: a copy left running is a hang here.
        const PlayerResult ended = WaitPlayer(pid, firstErr);
        EXPECT_FALSE(ended.timedOut) << "the running copy was not ended on Yes";
        EXPECT_EQ(ended.exitCode, -1) << "it ended by itself, not killed: " << ended.errorText;
    }
}

namespace {

// The ways a copy's entry beside the copy lock fails, each as --fail makes it fail, and what the
// copy says of it on standard error and in its report log.
struct EntryFailure {
    const char* what;
    const char* failure;
    const char* said;
    const char* reported;
};
const EntryFailure kNoEntryMade = {
    "no entry can be made", "copy-entry-make", "single-copy check: no entry can be made beside the lock file ",
    "single-copy check cannot be made (its entry cannot be made): a second start will not be noticed"};
const EntryFailure kEntryCutShort = {
    "the entry is cut short as it is made", "copy-entry", "single-copy check: the entry ",
    "single-copy check cannot be made (its entry cannot be written): a second start will not be noticed"};
const EntryFailure kEntryCutShortLater = {
    "the entry is cut short as the main window comes", "copy-entry-rewrite", "single-copy check: the entry ",
    "single-copy check cannot be made any more (its entry cannot be written): a second start will not be noticed"};

}  // namespace

// A copy whose disk takes no new file for its entry beside the copy lock, or only part of the
// entry (a full runtime folder), as it starts or later as its main window comes, has no entry or
// lets it go and plays without the check, as with a lock it cannot use: standard error and its
// report log say so, naming what failed, and a second start neither asks about it nor ends it.
TEST(PlayerRun, ACopyThatCannotWriteItsCopyLockEntryPlaysWithoutTheCheckAndSaysSo)
{
    for (const EntryFailure& c : {kNoEntryMade, kEntryCutShort, kEntryCutShortLater}) {
        SCOPED_TRACE(c.what);
        const std::string runtime = MakeTempFolder(std::string("runtime ") + c.what);
        ASSERT_EQ(chmod(runtime.c_str(), 0700), 0);
        const std::string first = MakeTempFolder(std::string("first ") + c.what);
        const std::string second = MakeTempFolder(std::string("second ") + c.what);
        WriteTestProject(first, TestProjectSpec{});
        WriteTestProject(second, TestProjectSpec{});
        const std::string firstErr = first + "/stderr.txt";
        // Stopped at its first frame, while a second start runs.
        const int pid = StartPlayer(first, {std::string("--fail=") + c.failure, "--stop-at=first-frame", "--frames=5",
                                            "--frame-log=frames.txt"},
                                    runtime, firstErr);
        const KilledAtTheEnd leftOver(pid);
        ASSERT_TRUE(StopsAtItsStep(pid)) << ReadWholeFile(firstErr);
        EXPECT_NE(ReadWholeFile(firstErr).find(c.said), std::string::npos) << ReadWholeFile(firstErr);
        EXPECT_NE(ReadWholeFile(first + "/Report_Game.txt").find(c.reported), std::string::npos)
            << ReadWholeFile(first + "/Report_Game.txt");
        EXPECT_EQ(EntriesIn(runtime), 1u) << "an entry was left beside the lock file";

        // Any question is answered "Yes": nothing must be there to end.
        const PlayerResult run =
            RunPlayer(second, {"--frames=5", "--frame-log=frames.txt", "--box-answers=6"}, runtime);
        EXPECT_EQ(run.exitCode, 0) << run.errorText;
        EXPECT_EQ(run.errorText.find(kAskedLine), std::string::npos) << run.errorText;
        EXPECT_GE(ReadFrameLog(second + "/frames.txt").size(), 5u) << run.errorText;
        EXPECT_EQ(ReadWholeFile(second + "/Report_Game.txt").find(kUncheckedLine), std::string::npos);
        EXPECT_FALSE(Ended(pid)) << "the copy that could not write its entry was ended";

        kill(pid, SIGCONT);
        const PlayerResult played = WaitPlayer(pid, firstErr);
        EXPECT_EQ(played.exitCode, 0) << played.errorText;
        EXPECT_GE(ReadFrameLog(first + "/frames.txt").size(), 5u) << played.errorText;
        // Said once, however long it plays on without the check.
        const std::string report = ReadWholeFile(first + "/Report_Game.txt");
        EXPECT_EQ(report.find(kUncheckedLine), report.rfind(kUncheckedLine)) << report;
    }
}

namespace {

// A copy plays in the runtime folder; then, once prepare has put in place what keeps a second
// start from having an entry of its own beside the copy lock, a second start (with the arguments
// given) is asked about the copy all the same, as one with an entry is, and says why it has no
// entry: "No" ends that start with nothing played and the copy running on; "Yes" ends the copy,
// and the start tries again for its entry and plays. When reported is empty the second try takes
// the entry: its report log tells of no check that could not be made, and a third start is asked
// about it and its "Yes" ends it. Otherwise the second start plays without an entry and says so in
// its report log (reported), and a third start, not asked, plays beside it.
void ExpectAStartWithoutAnEntryAskedAndItsYesEndingTheCopy(const std::string& what, const std::string& runtime,
                                                            const std::vector<std::string>& args,
                                                            const std::function<void()>& prepare,
                                                            const std::string& said, const std::string& reported)
{
    const std::string first = MakeTempFolder("first " + what);
    const std::string second = MakeTempFolder("second " + what);
    const std::string third = MakeTempFolder("third " + what);
    for (const std::string& project : {first, second, third}) WriteTestProject(project, TestProjectSpec{});
    const std::string firstErr = first + "/stderr.txt";
    const int pid = StartPlayer(first, {"--frame-log=frames.txt"}, runtime, firstErr);
    const KilledAtTheEnd leftOver(pid);
    ASSERT_TRUE(WaitUntilOrGuard([&] { return !ReadWholeFile(first + "/frames.txt").empty() || Ended(pid); }, 20));
    ASSERT_FALSE(Ended(pid)) << ReadWholeFile(firstErr);
    ASSERT_EQ(ReadWholeFile(first + "/Report_Game.txt").find(kUncheckedLine), std::string::npos);
    prepare();
    auto withAnswer = [&](const char* answer) {
        std::vector<std::string> all = args;
        for (const char* arg : {"--frame-log=frames.txt", answer}) all.emplace_back(arg);
        return all;
    };

    std::vector<std::string> refusing = withAnswer("--box-answers=7");
    refusing.emplace_back("--frames=5");
    const PlayerResult refused = RunPlayer(second, refusing, runtime);
    EXPECT_EQ(refused.exitCode, 0) << refused.errorText;
    EXPECT_NE(refused.errorText.find(kAskedLine), std::string::npos) << "not asked: " << refused.errorText;
    EXPECT_TRUE(ReadFrameLog(second + "/frames.txt").empty()) << "the refused start played";
    EXPECT_EQ(ReadWholeFile(second + "/Report_Game.txt").find(kUncheckedLine), std::string::npos)
        << "the refused start reported a check it never played without";
    EXPECT_FALSE(Ended(pid)) << "the running copy was ended on No";

    // It plays on until the third start's "Yes" ends it, or the case does.
    const std::string secondErr = second + "/stderr.txt";
    const int secondPid = StartPlayer(second, withAnswer("--box-answers=6"), runtime, secondErr);
    const KilledAtTheEnd secondLeftOver(secondPid);
    ASSERT_TRUE(WaitUntilOrGuard(
        [&] { return !ReadWholeFile(second + "/frames.txt").empty() || Ended(secondPid); }, 20));
    const std::string secondSaid = ReadWholeFile(secondErr);
    ASSERT_FALSE(Ended(secondPid)) << secondSaid;
    EXPECT_NE(secondSaid.find(kAskedLine), std::string::npos) << "not asked: " << secondSaid;
    EXPECT_NE(secondSaid.find(said), std::string::npos) << secondSaid;
    const std::string report = ReadWholeFile(second + "/Report_Game.txt");
    if (reported.empty()) {
        EXPECT_EQ(report.find(kUncheckedLine), std::string::npos) << "the second try took no entry: " << report;
    } else {
        EXPECT_NE(report.find(reported), std::string::npos) << report;
        EXPECT_EQ(report.find(kUncheckedLine), report.rfind(kUncheckedLine)) << "said more than once: " << report;
    }
    // Nothing but the second start's "Yes" ends the copy: a copy left running is a hang here.
    const PlayerResult ended = WaitPlayer(pid, firstErr);
    EXPECT_FALSE(ended.timedOut) << "the running copy was not ended on Yes";
    EXPECT_EQ(ended.exitCode, -1) << "it ended by itself, not killed: " << ended.errorText;

    const PlayerResult run = RunPlayer(third, {"--frames=5", "--frame-log=frames.txt", "--box-answers=6"}, runtime);
    EXPECT_EQ(run.exitCode, 0) << run.errorText;
    EXPECT_GE(ReadFrameLog(third + "/frames.txt").size(), 5u) << run.errorText;
    if (reported.empty()) {
        ASSERT_NE(run.errorText.find(kAskedLine), std::string::npos) << "the third start was not asked: " << run.errorText;
        const PlayerResult secondEnded = WaitPlayer(secondPid, secondErr);
        EXPECT_FALSE(secondEnded.timedOut) << "the second start was not ended on the third start's Yes";
        EXPECT_EQ(secondEnded.exitCode, -1) << "it ended by itself, not killed: " << secondEnded.errorText;
    } else {
        EXPECT_EQ(run.errorText.find(kAskedLine), std::string::npos) << run.errorText;
        EXPECT_FALSE(Ended(secondPid)) << "the second start, which has no entry, was ended";
    }
}

}  // namespace

// A second start that finds a running copy but cannot make its own entry beside the copy lock, or
// cannot write it (a full runtime folder), asks about the copy as always, and its "Yes" ends it.
// It then tries again for its entry, and has it unless that try fails too.
TEST(PlayerRun, ASecondStartWhoseEntryCannotBeMadeOrWrittenAsksAndItsYesEndsTheCopy)
{
    const struct {
        const char* what;
        const char* failures;
        const char* said;       // before the question
        const char* reported;   // after the second try; none when it takes the entry
    } cases[] = {
        {kNoEntryMade.what, kNoEntryMade.failure, kNoEntryMade.said, ""},
        {kEntryCutShort.what, kEntryCutShort.failure, kEntryCutShort.said, ""},
        {"no entry can be made, and the second try's is cut short", "copy-entry-make,copy-entry", kNoEntryMade.said,
         kEntryCutShort.reported},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string runtime = MakeTempFolder(std::string("runtime ") + c.what);
        ASSERT_EQ(chmod(runtime.c_str(), 0700), 0);
        ExpectAStartWithoutAnEntryAskedAndItsYesEndingTheCopy(c.what, runtime, {std::string("--fail=") + c.failures},
                                                              [] {}, c.said, c.reported);
    }
    ExpectSaidByTheReadme("A start that finds a running copy but cannot make or write its own entry still asks "
                          "about that copy; after \"Yes\" it tries again once that copy has ended, and plays without "
                          "the check only when that fails too.");
}

namespace {

// Fills the folder's file system: what is left of it takes no new page of data.
void FillFolder(const std::string& folder)
{
    const std::string block(4096, 'z');
    const int big = open((folder + "/zz-fill").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    while (big >= 0 && write(big, block.data(), block.size()) > 0) {
    }
    const int small = open((folder + "/zz-fill-small").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    while (small >= 0 && write(small, "z", 1) == 1) {
    }
    for (const int fd : {big, small})
        if (fd >= 0) close(fd);
}

// A file system of its own mounted on a folder, until the end of the case.
class MountedFolder {
public:
    MountedFolder(const std::string& folder, const std::string& options) : m_strFolder(folder)
    {
        m_bMounted = mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
        if (!m_bMounted) m_strError = std::strerror(errno);
    }
    ~MountedFolder()
    {
        if (m_bMounted) umount2(m_strFolder.c_str(), MNT_DETACH);
    }
    MountedFolder(const MountedFolder&) = delete;
    MountedFolder& operator=(const MountedFolder&) = delete;
    bool Mounted() const { return m_bMounted; }
    const std::string& Error() const { return m_strError; }

private:
    std::string m_strFolder;
    bool m_bMounted = false;
    std::string m_strError;
};

}  // namespace

// The same in a runtime folder that is really full: a small file system of its own, filled up once
// the copy plays, or with no room for a file beyond the lock file and the copy's entry. The room
// the ended copy's entry took is the second start's after its "Yes", and a third start's after its
// own.
TEST(PlayerRun, InAFullRuntimeFolderASecondStartAsksAndAfterItsYesTakesTheRoomTheCopyLeft)
{
    if (geteuid() != 0) GTEST_SKIP() << "only root can mount a file system of the test's own";
    const struct {
        const char* what;
        const char* options;
        bool bFilledOnceTheCopyPlays;
        const EntryFailure& failure;   // what the second start says of it
    } cases[] = {
        {"the folder fills up once the copy plays", "size=64k,mode=0700", true, kEntryCutShort},
        {"no file can be made beyond the lock file and the copy's entry", "size=1m,nr_inodes=3,mode=0700", false,
         kNoEntryMade},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string runtime = MakeTempFolder(std::string("runtime ") + c.what);
        const MountedFolder mounted(runtime, c.options);
        if (!mounted.Mounted()) GTEST_SKIP() << "a file system of the test's own cannot be mounted: " << mounted.Error();
        ExpectAStartWithoutAnEntryAskedAndItsYesEndingTheCopy(
            c.what, runtime, {},
            [&] {
                if (c.bFilledOnceTheCopyPlays) FillFolder(runtime);
            },
            c.failure.said, "");
    }
}

// An earlier build's holder of the copy lock may be the copy to end only as far as its entry says:
// the build before the entries' word listed its windows' classes alone (a start of it still asking
// lists its question's box), and the builds before it wrote nothing. A start's "Yes" ends the copy
// whose entry names the main window before such a holder, even one the folder lists first, which
// runs on.
TEST(PlayerRun, YesEndsTheCopyThatPlaysBeforeAnEarlierBuildsHolderThatDoesNotNameItsWindow)
{
    const struct {
        const char* what;
        std::string entry;
    } cases[] = {
        {"a start of the build before the word, still asking", std::string("#32770\0", 7)},
        {"a copy of an earlier build, whose entry says nothing", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string runtime = MakeTempFolder(std::string("runtime ") + c.what);
        ASSERT_EQ(chmod(runtime.c_str(), 0700), 0);
        const std::string playing = MakeTempFolder(std::string("playing ") + c.what);
        const std::string third = MakeTempFolder(std::string("third ") + c.what);
        WriteTestProject(playing, TestProjectSpec{});
        WriteTestProject(third, TestProjectSpec{});
        const std::string playingErr = playing + "/stderr.txt";
        const int playingPid = StartPlayer(playing, {"--frame-log=frames.txt"}, runtime, playingErr);
        const KilledAtTheEnd playingLeftOver(playingPid);
        ASSERT_TRUE(WaitUntilOrGuard([&] { return !ReadWholeFile(playing + "/frames.txt").empty(); }, 20));
        const int earlier = StartEarlierBuildCopy(runtime + "/" + kCopyLockName, c.entry);
        ASSERT_GT(earlier, 0);
        const KilledAtTheEnd earlierLeftOver(earlier);
        // Its holder never looks at the entries: its entry may be moved.
        ASSERT_TRUE(ListBefore(runtime, earlier, playingPid, earlier))
            << "the folder does not list the entries in the order the case needs";

        const PlayerResult run =
            RunPlayer(third, {"--frames=5", "--frame-log=frames.txt", "--box-answers=6"}, runtime);
        EXPECT_EQ(run.exitCode, 0) << run.errorText;
        EXPECT_NE(run.errorText.find(kAskedLine), std::string::npos) << run.errorText;
        EXPECT_GE(ReadFrameLog(third + "/frames.txt").size(), 5u) << run.errorText;
        EXPECT_FALSE(Ended(earlier)) << "the earlier build's holder was ended";
        const PlayerResult ended = WaitPlayer(playingPid, playingErr);
        EXPECT_FALSE(ended.timedOut) << "the playing copy runs on beside the third start";
        EXPECT_EQ(ended.exitCode, -1) << "it ended by itself, not killed: " << ended.errorText;
    }
    ExpectSaidByTheReadme("\"Yes\" ends it when no running copy's entry names the player's window, even while it is "
                          "itself still asking.");
}

namespace {

// Runs plant in a child process as the given user (and the group of that number). With bStays the
// child lives on, holding what plant opened, until it is killed (it dies with the test as well);
// its id is returned. Otherwise the child is collected and 0 returned. -1 when plant failed.
pid_t AsUser(uid_t user, bool bStays, const std::function<bool()>& plant)
{
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        close(fds[0]);
        const char ok = setgroups(0, nullptr) == 0 && setresgid(user, user, user) == 0 &&
                                setresuid(user, user, user) == 0 && plant()
                            ? '1'
                            : '0';
        if (write(fds[1], &ok, 1) != 1 || !bStays || ok != '1') _exit(0);
        for (;;) pause();
    }
    close(fds[1]);
    char ok = '0';
    const bool bRead = child > 0 && read(fds[0], &ok, 1) == 1;
    close(fds[0]);
    if (child > 0 && (!bStays || !bRead || ok != '1')) waitpid(child, nullptr, 0);
    if (!bRead || ok != '1') return -1;
    return bStays ? child : 0;
}

// Opens the file at path as it stands and holds its flock.
bool HoldFlock(const char* path)
{
    const int fd = open(path, O_RDWR | O_NONBLOCK);
    return fd >= 0 && flock(fd, LOCK_EX) == 0;
}

}  // namespace

// The copy lock trusts no file it did not make. A local user can plant something where the lock
// goes: in a runtime folder that users share (one open to all, or the first user's, which su
// leaves), or in /tmp where the lock's folder goes when the runtime folder is not the user's
// alone. Such a runtime folder is passed over for the folder in /tmp, where the check works; and
// whatever stands where the lock goes, the player starts, plays and ends as always, ends no
// process, writes nothing through it or into it, and says on standard error and in its report when
// it plays without the single-copy check.
TEST(PlayerRun, ACopyLockThatCannotBeTrustedNeitherStopsNorMisleadsThePlayer)
{
    if (geteuid() != 0) GTEST_SKIP() << "only root can run the player and another user side by side";
    // Two users of the test's own, none of them a real one: the player's, and another.
    const uid_t player = 40000 + 2 * static_cast<uid_t>(getpid() % 10000);
    const uid_t other = player + 1;
    const std::string fallback = "/tmp/player-" + std::to_string(player);
    fs::remove_all(fallback);
    // A copy of the player that the user may run, wherever the build lies.
    const std::string bin = MakeTempFolder("bin");
    fs::permissions(bin, fs::perms(0755));
    fs::copy_file(PLAYER_EXE, bin + "/player");
    fs::copy_file(PLAYER_LSAN_SUPPRESSIONS, bin + "/lsan.txt");
    fs::permissions(bin + "/lsan.txt", fs::perms(0644));
    auto own = [](const std::string& path, uid_t user, int mode) {
        bool bOwned = chown(path.c_str(), user, user) == 0 && chmod(path.c_str(), static_cast<mode_t>(mode)) == 0;
        for (const auto& item : fs::recursive_directory_iterator(path))
            bOwned = bOwned && lchown(item.path().c_str(), user, user) == 0;
        return bOwned;
    };
    const std::string home = MakeTempFolder("home");
    ASSERT_TRUE(own(home, player, 0700));
    PlayerEnvironment env0;
    env0.program = bin + "/player";
    env0.uid = static_cast<int>(player);
    env0.set = {{"HOME", home}, {"LSAN_OPTIONS", "suppressions=" + bin + "/lsan.txt"}};

    // Where the runtime folder (XDG_RUNTIME_DIR) is: one that all may write (as /tmp), the user's
    // own, one the user may not write, or none. In the user's own folder only the user (or root)
    // can put something: there root plants it, as the other user's.
    enum class Where { SharedRuntimeFolder, OwnRuntimeFolder, UnwritableRuntimeFolder, NoRuntimeFolder };
    // Another user's file or named pipe (its flock held where the other user can hold it), or
    // folder, or a link into another user's folder; or a link, made by the other user, to a file
    // of the player's user that another program of that user holds under a record lock, at an
    // entry's name.
    enum class What { File, NamedPipe, Folder, Link, LinkedLockedFile, Nothing };
    const struct {
        const char* what;
        Where where;
        What planted;
    } cases[] = {
        {"another user's folder at the lock's name in a shared runtime folder", Where::SharedRuntimeFolder, What::Folder},
        {"a link at the lock's name in a shared runtime folder", Where::SharedRuntimeFolder, What::Link},
        {"another user's named pipe at the lock's name in a shared runtime folder, its flock held",
         Where::SharedRuntimeFolder, What::NamedPipe},
        {"another user's file at the lock's name in a shared runtime folder, its flock held", Where::SharedRuntimeFolder,
         What::File},
        {"a locked file of the user's linked at an entry's name in a shared runtime folder", Where::SharedRuntimeFolder,
         What::LinkedLockedFile},
        {"a runtime folder the user may not write", Where::UnwritableRuntimeFolder, What::Nothing},
        {"another user's folder at the lock's name", Where::OwnRuntimeFolder, What::Folder},
        {"a link at the lock's name into another user's folder", Where::OwnRuntimeFolder, What::Link},
        {"another user's named pipe at the lock's name", Where::OwnRuntimeFolder, What::NamedPipe},
        {"another user's file at the lock's name", Where::OwnRuntimeFolder, What::File},
        {"another user's folder where the lock's folder goes", Where::NoRuntimeFolder, What::Folder},
        {"a link where the lock's folder goes, into another user's folder", Where::NoRuntimeFolder, What::Link},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(fallback);
        const std::string project = MakeTempFolder(std::string("project ") + c.what);
        WriteTestProject(project, TestProjectSpec{});
        ASSERT_TRUE(own(project, player, 0755));
        // A folder of the other user's that anyone may write: what followed a link would land here.
        const std::string theirs = MakeTempFolder(std::string("theirs ") + c.what);
        ASSERT_TRUE(own(theirs, other, 0777));
        const std::string runtime = MakeTempFolder(std::string("runtime ") + c.what);
        std::string planted;
        PlayerEnvironment env = env0;
        switch (c.where) {
        case Where::SharedRuntimeFolder:
            ASSERT_EQ(chmod(runtime.c_str(), 01777), 0);   // as /tmp
            planted = runtime + "/" + kCopyLockName + (c.planted == What::LinkedLockedFile ? ".Notes1" : "");
            break;
        case Where::OwnRuntimeFolder:
            ASSERT_TRUE(own(runtime, player, 0700));
            planted = runtime + "/" + kCopyLockName;
            break;
        case Where::NoRuntimeFolder:
            env.unset.push_back("XDG_RUNTIME_DIR");
            planted = fallback;
            break;
        case Where::UnwritableRuntimeFolder: ASSERT_TRUE(own(runtime, player, 0500)); break;
        }
        // A runtime folder that others may write, or that the user may not, is passed over for the
        // folder in /tmp; the player's own is used, and what stands in it is the lock's.
        const bool bChecked = c.where == Where::SharedRuntimeFolder || c.where == Where::UnwritableRuntimeFolder;
        const char* at = planted.c_str();
        const std::string target = theirs + (c.where == Where::NoRuntimeFolder ? "" : "/lock");
        // The file of the player's user, and the program of that user that holds it locked.
        std::string notes;
        pid_t locker = 0;
        if (c.planted == What::LinkedLockedFile) {
            const std::string data = MakeTempFolder(std::string("data ") + c.what);
            ASSERT_TRUE(own(data, player, 0755));
            notes = data + "/notes.db";
            locker = AsUser(player, true, [&] {
                struct flock hold{};
                hold.l_type = F_WRLCK;
                hold.l_whence = SEEK_SET;
                const int fd = open(notes.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
                return fd >= 0 && fchmod(fd, 0666) == 0 && fcntl(fd, F_SETLK, &hold) == 0;
            });
            ASSERT_GT(locker, 0);
        }
        const KilledAtTheEnd lockerLeftOver(locker);
        std::function<bool()> plant;
        const bool bHeld = (c.planted == What::File || c.planted == What::NamedPipe) && c.where != Where::OwnRuntimeFolder;
        switch (c.planted) {
        case What::File:
            plant = [&] {
                return close(open(at, O_WRONLY | O_CREAT | O_EXCL, 0666)) == 0 && chmod(at, 0666) == 0 &&
                       (!bHeld || HoldFlock(at));
            };
            break;
        case What::NamedPipe:
            plant = [&] { return mkfifo(at, 0666) == 0 && chmod(at, 0666) == 0 && (!bHeld || HoldFlock(at)); };
            break;
        case What::Folder: plant = [&] { return mkdir(at, 0777) == 0 && chmod(at, 0777) == 0; }; break;
        case What::Link: plant = [&] { return symlink(target.c_str(), at) == 0; }; break;
        case What::LinkedLockedFile: plant = [&] { return link(notes.c_str(), at) == 0; }; break;
        case What::Nothing: break;
        }
        pid_t holder = 0;
        if (plant && c.where == Where::OwnRuntimeFolder) {
            holder = plant() && lchown(at, other, other) == 0 ? 0 : -1;
        } else if (plant) {
            holder = AsUser(other, bHeld, plant);
        }
        ASSERT_GE(holder, 0) << "the other user could not plant it";
        const KilledAtTheEnd plantedHolder(holder);

        // Any question is answered "Yes": nothing must be there to end.
        const PlayerResult run =
            RunPlayer(project, {"--frames=5", "--frame-log=frames.txt", "--box-answers=6"}, runtime, env);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, 0) << run.errorText;
        EXPECT_GE(ReadFrameLog(project + "/frames.txt").size(), 5u) << run.errorText;
        EXPECT_EQ(run.errorText.find(kAskedLine), std::string::npos) << run.errorText;
        if (locker > 0) {
            EXPECT_FALSE(Ended(locker)) << "the program that held the user's file was ended";
        }
        EXPECT_EQ(run.errorText.find("single-copy check:") == std::string::npos, bChecked) << run.errorText;
        EXPECT_EQ(ReadWholeFile(project + "/Report_Game.txt").find(kUncheckedLine) == std::string::npos, bChecked)
            << run.errorText;
        if (bChecked) {
            EXPECT_TRUE(fs::is_regular_file(fallback + "/" + kCopyLockName));
        }
        // Nothing written into the other user's folder, into what was planted or beside it.
        EXPECT_EQ(EntriesIn(theirs), 0u);
        switch (c.where) {
        case Where::SharedRuntimeFolder:
        case Where::OwnRuntimeFolder: EXPECT_EQ(EntriesIn(runtime), 1u); break;
        case Where::NoRuntimeFolder: break;
        case Where::UnwritableRuntimeFolder: EXPECT_EQ(EntriesIn(runtime), 0u); break;
        }
        struct stat st{};
        ASSERT_EQ(lstat(at, &st), c.planted == What::Nothing ? -1 : 0);
        if (c.planted != What::Nothing) {
            EXPECT_EQ(st.st_uid, c.planted == What::LinkedLockedFile ? player : other);
        }
        if (c.planted == What::Folder) {
            EXPECT_EQ(EntriesIn(planted), 0u);
        }
        if (c.planted == What::File || c.planted == What::LinkedLockedFile) {
            EXPECT_EQ(st.st_size, 0);
        }
    }

    // Nothing planted, and no runtime folder, or the first user's (as su leaves it): the lock's
    // folder is made the user's alone, and a second start sees the running copy.
    const std::string firstUsers = MakeTempFolder("runtime of the first user");
    ASSERT_TRUE(own(firstUsers, other, 0700));
    for (const std::string& runtime : {std::string(), firstUsers}) {
        const std::string what = runtime.empty() ? "no runtime folder" : "another user's runtime folder";
        SCOPED_TRACE(what);
        fs::remove_all(fallback);
        const std::string first = MakeTempFolder("first, " + what);
        const std::string second = MakeTempFolder("second, " + what);
        for (const std::string& folder : {first, second}) {
            WriteTestProject(folder, TestProjectSpec{});
            ASSERT_TRUE(own(folder, player, 0755));
        }
        PlayerEnvironment env = env0;
        if (runtime.empty()) env.unset.push_back("XDG_RUNTIME_DIR");
        const std::string firstErr = first + "/stderr.txt";
        const int pid = StartPlayer(first, {"--frame-log=frames.txt"}, runtime, firstErr, env);
        const KilledAtTheEnd leftOver(pid);
        ASSERT_TRUE(WaitUntilOrGuard([&] { return !ReadWholeFile(first + "/frames.txt").empty(); }, 20));
        const PlayerResult refused =
            RunPlayer(second, {"--frames=5", "--frame-log=frames.txt", "--box-answers=7"}, runtime, env);
        EXPECT_EQ(refused.exitCode, 0) << refused.errorText;
        EXPECT_NE(refused.errorText.find(kAskedLine), std::string::npos) << refused.errorText;
        EXPECT_TRUE(ReadFrameLog(second + "/frames.txt").empty()) << "the refused start played";
        kill(pid, SIGKILL);
        WaitPlayer(pid, firstErr);
        EXPECT_EQ(ReadWholeFile(first + "/Report_Game.txt").find(kUncheckedLine), std::string::npos);
        struct stat st{};
        ASSERT_EQ(lstat(fallback.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_uid, player);
        EXPECT_EQ(st.st_mode & 07777, 0700u);
        EXPECT_TRUE(fs::is_regular_file(fallback + "/" + kCopyLockName));
        EXPECT_EQ(EntriesIn(firstUsers), 0u);
    }
    fs::remove_all(fallback);
}

// A lock file of the user's own that another process keeps busy (a copy stopped while it looks at
// the lock, say) holds up neither the start nor the close: the copy waits once, three seconds, for
// it and then goes on without it; every later look at it finds it still busy and goes on at once.
// The start plays without the check and says so; the close still removes the copy's own entry.
TEST(PlayerRun, ACopyLockKeptBusyHoldsUpNeitherStartNorClose)
{
    // What the copy says on standard error of each look at the lock file: after its one wait, and
    // when it finds the lock file still busy and does not wait again.
    const char kWaitedLine[] = " stayed locked by another process for 3 s; ";
    const char kStillBusyLine[] = " is still locked by another process; ";
    auto count = [](const std::string& text, const char* line) {
        size_t n = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
        return n;
    };
    // Only a hang takes this long: the one wait is 3 s, and a busy machine needs a few more for
    // what the start does around it and the close after it.
    constexpr auto kHungAfter = std::chrono::seconds(20);
    auto milliseconds = [](std::chrono::steady_clock::duration d) {
        return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(d).count()) + " ms";
    };
    const std::string runtime = MakeTempFolder("runtime");
    const std::string lock = runtime + "/" + kCopyLockName;
    auto takeLock = [&] {
        const int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        EXPECT_EQ(flock(fd, LOCK_EX), 0);
        return fd;
    };
    {
        SCOPED_TRACE("busy as the player starts");
        const std::string project = MakeTempFolder("project busy at the start");
        WriteTestProject(project, TestProjectSpec{});
        const std::string errors = project + "/stderr.txt";
        const int fd = takeLock();
        const int pid = StartPlayer(project, {"--frames=5", "--frame-log=frames.txt"}, runtime, errors);
        const KilledAtTheEnd leftOver(pid);
        // The last of the machine's lines in its report log comes just before it looks at the
        // lock, and it has stopped waiting for the lock file once it says that it goes on without.
        ASSERT_TRUE(WaitUntilOrGuard([&] {
            return ReadWholeFile(project + "/Report_Game.txt").find("HD Free : ") != std::string::npos || Ended(pid);
        }));
        const auto looking = std::chrono::steady_clock::now();
        ASSERT_TRUE(WaitUntilOrGuard([&] {
            return ReadWholeFile(errors).find("single-copy check:") != std::string::npos || Ended(pid);
        }));
        const auto heldUp = std::chrono::steady_clock::now() - looking;
        const PlayerResult run = WaitPlayer(pid, errors);
        close(fd);
        EXPECT_LE(heldUp, kHungAfter) << "the start waited " << milliseconds(heldUp);
        // The start looks once: it waits, and plays without the copy lock from then on.
        EXPECT_EQ(count(run.errorText, kWaitedLine), 1u) << run.errorText;
        EXPECT_EQ(count(run.errorText, kStillBusyLine), 0u) << run.errorText;
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, 0) << run.errorText;
        EXPECT_GE(ReadFrameLog(project + "/frames.txt").size(), 5u) << run.errorText;
        EXPECT_NE(ReadWholeFile(project + "/Report_Game.txt").find(std::string(kUncheckedLine) + " (its lock file stayed busy)"),
                  std::string::npos)
            << run.errorText;
        EXPECT_EQ(EntriesIn(runtime), 1u);
    }
    {
        SCOPED_TRACE("busy as the player closes");
        const std::string project = MakeTempFolder("project busy at the close");
        WriteTestProject(project, TestProjectSpec{});
        const std::string errors = project + "/stderr.txt";
        // Stopped once it holds the lock, until the lock file is busy.
        const int pid = StartPlayer(project, {"--stop-at=main-window", "--frames=5", "--frame-log=frames.txt"},
                                    runtime, errors);
        const KilledAtTheEnd leftOver(pid);
        ASSERT_TRUE(StopsAtItsStep(pid)) << ReadWholeFile(errors);
        EXPECT_EQ(EntriesIn(runtime), 2u);   // the lock file and the copy's entry
        const int fd = takeLock();
        kill(pid, SIGCONT);
        // Its fifth frame is its last: from there on it closes.
        ASSERT_TRUE(WaitUntilOrGuard([&] { return ReadFrameLog(project + "/frames.txt").size() >= 5 || Ended(pid); }, 2));
        const auto closing = std::chrono::steady_clock::now();
        const PlayerResult run = WaitPlayer(pid, errors);
        const auto heldUp = std::chrono::steady_clock::now() - closing;
        close(fd);
        EXPECT_LE(heldUp, kHungAfter) << "the close took " << milliseconds(heldUp);
        // The close looks twice (its window goes, then its entry): the first look waits, the
        // second finds the lock file still busy and does not wait again.
        EXPECT_EQ(count(run.errorText, kWaitedLine), 1u) << run.errorText;
        EXPECT_EQ(count(run.errorText, kStillBusyLine), 1u) << run.errorText;
        EXPECT_LT(run.errorText.find(kWaitedLine), run.errorText.find(kStillBusyLine)) << run.errorText;
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, 0) << run.errorText;
        EXPECT_GE(ReadFrameLog(project + "/frames.txt").size(), 5u) << run.errorText;
        EXPECT_EQ(ReadWholeFile(project + "/Report_Game.txt").find(kUncheckedLine), std::string::npos);
        EXPECT_EQ(EntriesIn(runtime), 1u) << "the copy's entry was left behind";
    }
}
