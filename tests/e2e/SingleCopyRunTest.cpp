// Whole-program runs of the single running copy's lock: which running copies a second start ends,
// and a lock the player cannot trust, or cannot have for a while.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <grp.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/CaseGuard.h"
#include "tests/e2e/PlayerRun.h"
#include "tests/e2e/TestProject.h"

namespace fs = std::filesystem;

namespace {

// The lock file's name for the program's mutex, in whatever folder the lock goes to.
const char kLockName[] = "player-mutex-8351815b8380.lock";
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

// A running copy is a copy of the player whatever file it was started from: a copy of the program
// file, or the file that an upgrade or a rebuild has replaced since it started. A second start asks
// about it, ends itself on "No" (nothing played, the copy runs on) and ends the copy on "Yes".
TEST(PlayerRun, ASecondStartEndsACopyRunningAnotherFileOfThePlayerOnYes)
{
    const struct {
        const char* what;
        bool bReplaced;
    } cases[] = {
        {"the running copy was started from a copy of the program file", false},
        {"the running copy's program file was replaced while it runs", true},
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
        const int pid = StartPlayer(first, {"--frame-log=frames.txt"}, runtime, firstErr, firstEnv);
        const KilledAtTheEnd leftOver(pid);
        ASSERT_TRUE(WaitUntilOrGuard([&] { return !ReadWholeFile(first + "/frames.txt").empty(); }, 20));
        PlayerEnvironment secondEnv;   // the built player: another file than the running copy's
        if (c.bReplaced) {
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
// goes: at the lock's name in a runtime folder that users share, or in /tmp where the lock's folder
// goes when no runtime folder is given. Whatever stands there, the player starts, plays and ends
// as always, writes nothing through it or into it, and says on standard error and in its report
// that it plays without the single-copy check. Without a runtime folder the lock lives in a folder
// of the user's alone, and the check works there.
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

    enum class Where { SharedRuntimeFolder, NoRuntimeFolder, UnwritableRuntimeFolder };
    enum class What { HeldFile, HeldNamedPipe, Folder, Link, Nothing };
    const struct {
        const char* what;
        Where where;
        What planted;
    } cases[] = {
        {"another user's folder at the lock's name", Where::SharedRuntimeFolder, What::Folder},
        {"a link at the lock's name into another user's folder", Where::SharedRuntimeFolder, What::Link},
        {"another user's folder where the lock's folder goes", Where::NoRuntimeFolder, What::Folder},
        {"a link where the lock's folder goes, into another user's folder", Where::NoRuntimeFolder, What::Link},
        {"a runtime folder the user may not write", Where::UnwritableRuntimeFolder, What::Nothing},
        {"another user's named pipe at the lock's name, its flock held", Where::SharedRuntimeFolder,
         What::HeldNamedPipe},
        {"another user's file at the lock's name, its flock held", Where::SharedRuntimeFolder, What::HeldFile},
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
            planted = runtime + "/" + kLockName;
            break;
        case Where::NoRuntimeFolder:
            env.unset.push_back("XDG_RUNTIME_DIR");
            planted = fallback;
            break;
        case Where::UnwritableRuntimeFolder: ASSERT_TRUE(own(runtime, player, 0500)); break;
        }
        const char* at = planted.c_str();
        const std::string target = theirs + (c.where == Where::NoRuntimeFolder ? "" : "/lock");
        pid_t holder = 0;
        switch (c.planted) {
        case What::HeldFile:
            holder = AsUser(other, true, [&] {
                return close(open(at, O_WRONLY | O_CREAT | O_EXCL, 0666)) == 0 && chmod(at, 0666) == 0 &&
                       HoldFlock(at);
            });
            break;
        case What::HeldNamedPipe:
            holder = AsUser(other, true, [&] { return mkfifo(at, 0666) == 0 && chmod(at, 0666) == 0 && HoldFlock(at); });
            break;
        case What::Folder:
            holder = AsUser(other, false, [&] { return mkdir(at, 0777) == 0 && chmod(at, 0777) == 0; });
            break;
        case What::Link: holder = AsUser(other, false, [&] { return symlink(target.c_str(), at) == 0; }); break;
        case What::Nothing: break;
        }
        ASSERT_GE(holder, 0) << "the other user could not plant it";
        const KilledAtTheEnd plantedHolder(holder);

        const PlayerResult run = RunPlayer(project, {"--frames=5", "--frame-log=frames.txt"}, runtime, env);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, 0) << run.errorText;
        EXPECT_GE(ReadFrameLog(project + "/frames.txt").size(), 5u) << run.errorText;
        EXPECT_NE(run.errorText.find("single-copy check:"), std::string::npos) << run.errorText;
        EXPECT_NE(ReadWholeFile(project + "/Report_Game.txt").find(kUncheckedLine), std::string::npos)
            << run.errorText;
        // Nothing written into the other user's folder, into what was planted or beside it.
        EXPECT_EQ(EntriesIn(theirs), 0u);
        switch (c.where) {
        case Where::SharedRuntimeFolder: EXPECT_EQ(EntriesIn(runtime), 1u); break;
        case Where::NoRuntimeFolder: break;
        case Where::UnwritableRuntimeFolder: EXPECT_EQ(EntriesIn(runtime), 0u); break;
        }
        struct stat st{};
        ASSERT_EQ(lstat(at, &st), c.planted == What::Nothing ? -1 : 0);
        if (c.planted != What::Nothing) {
            EXPECT_EQ(st.st_uid, other);
        }
        if (c.planted == What::Folder) {
            EXPECT_EQ(EntriesIn(planted), 0u);
        }
        if (c.planted == What::HeldFile) {
            EXPECT_EQ(st.st_size, 0);
        }
    }

    // Nothing planted, no runtime folder: the lock's folder is made the user's alone, and a second
    // start sees the running copy.
    fs::remove_all(fallback);
    const std::string first = MakeTempFolder("first");
    const std::string second = MakeTempFolder("second");
    for (const std::string& folder : {first, second}) {
        WriteTestProject(folder, TestProjectSpec{});
        ASSERT_TRUE(own(folder, player, 0755));
    }
    PlayerEnvironment env = env0;
    env.unset.push_back("XDG_RUNTIME_DIR");
    const std::string firstErr = first + "/stderr.txt";
    const int pid = StartPlayer(first, {"--frame-log=frames.txt"}, "", firstErr, env);
    const KilledAtTheEnd leftOver(pid);
    ASSERT_TRUE(WaitUntilOrGuard([&] { return !ReadWholeFile(first + "/frames.txt").empty(); }, 20));
    const PlayerResult refused = RunPlayer(second, {"--frames=5", "--frame-log=frames.txt", "--box-answers=7"}, "", env);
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
    EXPECT_TRUE(fs::is_regular_file(fallback + "/" + kLockName));
    fs::remove_all(fallback);
}

// A lock file of the user's own that another process keeps busy (a copy stopped while it looks at
// the lock, say) holds up neither the start nor the close: each waits a few seconds for it and then
// goes on without it. The start plays without the check and says so; the close still removes the
// copy's own entry.
TEST(PlayerRun, ACopyLockKeptBusyHoldsUpNeitherStartNorClose)
{
    const std::string runtime = MakeTempFolder("runtime");
    const std::string lock = runtime + "/" + kLockName;
    auto takeLock = [&] {
        const int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        EXPECT_EQ(flock(fd, LOCK_EX), 0);
        return fd;
    };
    {
        SCOPED_TRACE("busy as the player starts");
        const std::string project = MakeTempFolder("project busy at the start");
        WriteTestProject(project, TestProjectSpec{});
        const int fd = takeLock();
        const PlayerResult run = RunPlayer(project, {"--frames=5", "--frame-log=frames.txt"}, runtime);
        close(fd);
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
        const PlayerResult run = WaitPlayer(pid, errors);
        close(fd);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, 0) << run.errorText;
        EXPECT_GE(ReadFrameLog(project + "/frames.txt").size(), 5u) << run.errorText;
        EXPECT_EQ(ReadWholeFile(project + "/Report_Game.txt").find(kUncheckedLine), std::string::npos);
        EXPECT_EQ(EntriesIn(runtime), 1u) << "the copy's entry was left behind";
    }
}
