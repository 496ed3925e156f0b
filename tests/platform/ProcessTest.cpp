#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/Host.h"
#include "platform/win/WinMessage.h"
#include "platform/win/WinProcess.h"
#include "platform/win/WinThread.h"
#include "tests/CaseGuard.h"
#include "tests/CopyLockEntries.h"
#include "tests/RecordLockHolder.h"
#include "tests/TempFolder.h"
#include "tests/platform/TestWindow.h"

extern char** environ;

namespace {

// This test program, started again with the name of a mutex in this variable, holds that mutex
// until it is ended: a running copy of the same program, which makes its main window once it holds
// the mutex (of the class in kHolderWindowClass; none when that is empty: a copy still starting).
// With kHolderWindowGone it destroys that window again. With kHolderForks set it also starts a
// child that runs on without the mutex; with kHolderInAChild a child of it holds the mutex, and it
// never collects that child. kHolderDiskFull "none" has the disk take no new file for its entry,
// "made" or "rewritten" has it take only part of its entry as the entry is made, or as its window
// comes. It tells the holder's id, the other child's, the last error of its CreateMutex and whether
// it holds the mutex in the end.
const char kHolderVariable[] = "PLATFORM_TEST_MUTEX_HOLDER";
const char kHolderWindowClass[] = "PLATFORM_TEST_MUTEX_HOLDER_WINDOW_CLASS";
const char kHolderWindowGone[] = "PLATFORM_TEST_MUTEX_HOLDER_WINDOW_GONE";
const char kHolderForks[] = "PLATFORM_TEST_MUTEX_HOLDER_FORKS";
const char kHolderInAChild[] = "PLATFORM_TEST_MUTEX_HOLDER_IN_A_CHILD";
const char kHolderDiskFull[] = "PLATFORM_TEST_MUTEX_HOLDER_DISK_FULL";

[[noreturn]] void HoldMutex(const char* name)
{
    alarm(PLAYER_TEST_GUARD_SECONDS);   // never outlives a broken test; its case's guard comes first
    if (std::getenv(kHolderInAChild) && fork() != 0) {
        for (;;) pause();
    }
    const std::string diskFull = std::getenv(kHolderDiskFull) ? std::getenv(kHolderDiskFull) : "";
    if (diskFull == "none") HostArmFault(HostFault::CopyEntryMake);
    if (diskFull == "made") HostArmFault(HostFault::CopyEntryWrite);
    if (diskFull == "rewritten") HostArmFault(HostFault::CopyEntryRewrite);
    HANDLE mutex = CreateMutex(nullptr, 0, name);
    const DWORD error = GetLastError();
    const char* windowClass = std::getenv(kHolderWindowClass);
    if (windowClass && *windowClass) {
        HWND window = CreateTestWindow(windowClass);
        if (std::getenv(kHolderWindowGone)) DestroyWindow(window);
    }
    pid_t child = 0;
    if (std::getenv(kHolderForks) && (child = fork()) == 0) {
        alarm(PLAYER_TEST_GUARD_SECONDS);
        for (;;) pause();
    }
    std::printf("ready %d %d %u %d\n", static_cast<int>(getpid()), static_cast<int>(child),
                static_cast<unsigned>(error), mutex && MutexStillHeld(mutex) ? 1 : 0);
    std::fflush(stdout);
    for (;;) pause();
}

[[maybe_unused]] const bool kRunsAsHolder = [] {
    if (const char* name = std::getenv(kHolderVariable)) HoldMutex(name);
    return false;
}();

// The state letter in a stat file of /proc; empty when there is none.
std::string StateIn(const std::string& statFile)
{
    std::ifstream stat(statFile);
    std::string pid, comm, state;
    return stat >> pid >> comm >> state ? state : std::string();
}

// The process's state letter ("Z": ended, not yet collected by its parent); empty once it is gone.
std::string StateOf(pid_t id)
{
    return StateIn("/proc/" + std::to_string(id) + "/stat");
}

// Whether every thread of the process has ended. The process's state is its main thread's, which
// may have ended (a zombie) while others still run, and the kernel lets the process's record
// locks go only as the last of them ends.
bool AllThreadsEnded(pid_t id)
{
    std::error_code error;
    std::filesystem::directory_iterator task("/proc/" + std::to_string(id) + "/task", error);
    for (; !error && task != std::filesystem::directory_iterator(); task.increment(error)) {
        const std::string state = StateIn(task->path() / "stat");
        if (!state.empty() && state != "Z" && state != "X") return false;
    }
    return true;
}

// Whether the process has not ended (a zombie has).
bool Runs(pid_t id)
{
    const std::string state = StateOf(id);
    return !state.empty() && state != "Z";
}

// A process of this test that only waits to be ended: it runs this test's program file.
pid_t StartIdleChild()
{
    pid_t child = fork();
    if (child == 0) {
        alarm(PLAYER_TEST_GUARD_SECONDS);
        for (;;) pause();
    }
    return child;
}

// Lock files go to a runtime directory of the test's own.
class SingleCopy : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_strDir = MakeScratchFolder("platform-runtime-").string();
        ASSERT_FALSE(m_strDir.empty());
        setenv("XDG_RUNTIME_DIR", m_strDir.c_str(), 1);
    }
    void TearDown() override
    {
        EndProcesses();
        std::filesystem::remove_all(m_strDir);
    }
    void EndProcesses()
    {
        for (pid_t* id : {&m_nHolder, &m_nHolderChild, &m_nHolderParent, &m_nBystander}) {
            if (*id <= 0) continue;
            kill(*id, SIGKILL);
            waitpid(*id, nullptr, 0);   // fails for the children of the holder or of its parent
            *id = -1;
        }
    }
    // Starts a process holding the mutex and waits until it does: this test's own program (a
    // running copy, whose main window is of the class given), or another program (a copy whose
    // main window is of the program's class). Of this test's program, whose disk may take only
    // part of its entry, the last error of its CreateMutex and whether it holds the mutex are kept.
    enum class Holder { ThisProgram, ThisProgramWithAChild, ThisProgramUnderAParentThatNeverCollects, AnotherProgram };
    pid_t StartHolder(const std::string& name, Holder holder, const std::string& windowClass = "Quillmoor",
                      bool bWindowGone = false, const std::string& diskFull = "")
    {
        int fds[2];
        if (pipe(fds) != 0) return -1;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::string program = holder == Holder::AnotherProgram ? MUTEX_HOLDER : "/proc/self/exe";
        char* args[] = {program.data(), const_cast<char*>(name.c_str()), nullptr};
        std::vector<std::string> settings;
        for (char** e = environ; *e; ++e) settings.emplace_back(*e);
        settings.push_back(std::string(kHolderVariable) + "=" + name);
        settings.push_back(std::string(kHolderWindowClass) + "=" + windowClass);
        if (bWindowGone) settings.push_back(std::string(kHolderWindowGone) + "=1");
        if (!diskFull.empty()) settings.push_back(std::string(kHolderDiskFull) + "=" + diskFull);
        if (holder == Holder::ThisProgramWithAChild) settings.push_back(std::string(kHolderForks) + "=1");
        if (holder == Holder::ThisProgramUnderAParentThatNeverCollects)
            settings.push_back(std::string(kHolderInAChild) + "=1");
        std::vector<char*> env;
        for (std::string& e : settings) env.push_back(e.data());
        env.push_back(nullptr);
        pid_t spawned = -1;
        int rc = posix_spawn(&spawned, program.c_str(), &actions, nullptr, args,
                             holder == Holder::AnotherProgram ? environ : env.data());
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        char line[64] = {};
        ssize_t n = rc == 0 ? read(fds[0], line, sizeof line - 1) : -1;
        close(fds[0]);
        m_nHolder = spawned;
        if (n <= 0 || std::string(line).rfind("ready", 0) != 0) return -1;
        int holderId = 0, childId = 0, holds = 1;   // another program tells none of them
        unsigned error = ERROR_SUCCESS;
        if (std::sscanf(line, "ready %d %d %u %d", &holderId, &childId, &error, &holds) == 4 && holderId != spawned) {
            m_nHolderParent = spawned;
            m_nHolder = holderId;
        }
        m_nHolderChild = childId;
        m_nHolderError = error;
        m_bHolderHolds = holds != 0;
        return m_nHolder;
    }
    // A copy of an earlier build, whose entry says what such a build wrote there (nothing, or the
    // classes of its windows without the word): a process that holds the entry's record lock.
    pid_t StartEarlierBuildHolder(const std::string& entryText)
    {
        m_nHolder = StartEarlierBuildCopy(m_strDir + "/" + kCopyLockName, entryText);
        return m_nHolder;
    }
    // Ends the holder as SIGKILL does, with no chance to give the mutex up, and waits until it
    // has ended, every thread of it, without being collected: its parent has not looked yet, or
    // never does.
    void KillHolder()
    {
        kill(m_nHolder, SIGKILL);
        if (m_nHolderParent > 0) {
            EXPECT_TRUE(WaitUntilOrGuard([&] { return AllThreadsEnded(m_nHolder); }));
            EXPECT_EQ(StateOf(m_nHolder), "Z");
            return;
        }
        siginfo_t info{};
        waitid(P_PID, static_cast<id_t>(m_nHolder), &info, WEXITED | WNOWAIT);
    }
    // Ends the holder found as a start ends a running copy: it may, and is gone at once.
    void EndFoundHolder(DWORD processId)
    {
        HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, 0, processId);
        ASSERT_NE(process, nullptr);
        EXPECT_TRUE(TerminateProcess(process, 0));
        EXPECT_EQ(WaitForSingleObject(process, CaseGuardMilliseconds()), WAIT_OBJECT_0);
        EXPECT_TRUE(CloseHandle(process));
        m_nHolder = -1;   // reaped by the wait
    }
    size_t FilesInRuntimeFolder() const
    {
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(m_strDir),
                                                 std::filesystem::directory_iterator()));
    }
    std::string m_strDir;
    pid_t m_nHolder = -1;
    pid_t m_nHolderChild = -1;
    pid_t m_nHolderParent = -1;   // when the holder is not this test's child
    pid_t m_nBystander = -1;
    DWORD m_nHolderError = ERROR_SUCCESS;   // its CreateMutex's last error
    bool m_bHolderHolds = false;
};

// "ゲーム" in code page 932.
const char kName[] = "\x83\x51\x81\x5B\x83\x80";

// The process of the running copy whose window a start finds, as the program looks for it; 0 when
// it finds none.
DWORD FoundCopyProcess()
{
    DWORD processId = 0;
    if (HWND other = FindWindow("Quillmoor", nullptr)) GetWindowThreadProcessId(other, &processId);
    return processId;
}

// A start that finds no running copy: it holds the mutex alone, finds no other copy's window, and
// cannot end the bystander (when there is one), which runs on.
void ExpectAloneBeside(pid_t bystander)
{
    HANDLE mutex = CreateMutex(nullptr, 0, kName);
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(FindWindow("Quillmoor", nullptr), nullptr);
    if (bystander > 0) {
        HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, 0, static_cast<DWORD>(bystander));
        ASSERT_NE(process, nullptr);
        EXPECT_FALSE(TerminateProcess(process, 0));
        EXPECT_TRUE(CloseHandle(process));
        EXPECT_TRUE(Runs(bystander));
    }
    EXPECT_TRUE(CloseHandle(mutex));
}

TEST_F(SingleCopy, SecondCopyFindsTheFirstAndEndsIt)
{
    pid_t first = StartHolder(kName, Holder::ThisProgram);
    ASSERT_GT(first, 0);

    HANDLE mutex = CreateMutex(nullptr, 0, kName);
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);

    HWND other = FindWindow("Quillmoor", nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(FindWindow("Quillmoor", "a caption"), nullptr);
    EXPECT_TRUE(IsWindow(other));
    DWORD processId = 0;
    GetWindowThreadProcessId(other, &processId);
    EXPECT_EQ(processId, static_cast<DWORD>(first));

    HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, 0, processId);
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(WaitForSingleObject(process, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(TerminateProcess(process, 0));
    EXPECT_EQ(WaitForSingleObject(process, CaseGuardMilliseconds()), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(process));
    m_nHolder = -1;   // reaped by the wait

    EXPECT_FALSE(IsWindow(other));
    EXPECT_EQ(FindWindow("Quillmoor", nullptr), nullptr);
    // This copy holds the mutex now: a third start sees it, and it is free once closed.
    HANDLE third = CreateMutex(nullptr, 0, kName);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(CloseHandle(third));
    EXPECT_TRUE(CloseHandle(mutex));
    HANDLE alone = CreateMutex(nullptr, 0, kName);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(alone);
}

// A process that holds the name is a running copy whatever program file it runs (a copy of the
// program, another build): the start is told the name is taken, finds its window and ends it.
TEST_F(SingleCopy, AHolderRunningAnotherProgramFileIsFoundAndEnded)
{
    pid_t holder = StartHolder(kName, Holder::AnotherProgram);
    ASSERT_GT(holder, 0);
    HANDLE mutex = CreateMutex(nullptr, 0, kName);
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    const DWORD processId = FoundCopyProcess();
    ASSERT_EQ(processId, static_cast<DWORD>(holder));
    EndFoundHolder(processId);
    EXPECT_TRUE(CloseHandle(mutex));
}

// A copy that ended without giving the mutex up (killed, crashed, its display lost) holds it no
// more, whatever became of its process id: the next start is alone, and a process standing where
// the dead copy was is neither taken for it nor ended.
TEST_F(SingleCopy, ACopyThatEndedWithoutClosingLeavesNothingThatCounts)
{
    enum class After { NotYetCollected, ItsChildRunsOn, ItsIdWrittenForAnotherProcess };
    const struct {
        const char* what;
        After after;
    } cases[] = {
        {"killed, its parent (not this test) has not collected it", After::NotYetCollected},
        {"killed while a child it started runs on", After::ItsChildRunsOn},
        {"killed, an unrelated process's id in every file it left", After::ItsIdWrittenForAnotherProcess},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EndProcesses();
        for (const auto& file : std::filesystem::directory_iterator(m_strDir)) std::filesystem::remove(file.path());
        const Holder holder = c.after == After::ItsChildRunsOn    ? Holder::ThisProgramWithAChild
                              : c.after == After::NotYetCollected ? Holder::ThisProgramUnderAParentThatNeverCollects
                                                                  : Holder::ThisProgram;
        ASSERT_GT(StartHolder(kName, holder), 0);
        KillHolder();
        if (c.after == After::ItsChildRunsOn) {
            ASSERT_GT(m_nHolderChild, 0);
            m_nBystander = std::exchange(m_nHolderChild, -1);   // runs this program's file too
        }
        if (c.after == After::ItsIdWrittenForAnotherProcess) {
            waitpid(std::exchange(m_nHolder, -1), nullptr, 0);
            m_nBystander = StartIdleChild();
            for (const auto& file : std::filesystem::directory_iterator(m_strDir))
                std::ofstream(file.path()) << m_nBystander << "\n";
        }

        ExpectAloneBeside(m_nBystander);
        // What the dead copy left is gone with this copy's own hold: only the lock file stays.
        EXPECT_EQ(FilesInRuntimeFolder(), 1u);
    }
}

// The copy a second start ends is the one whose main window exists. A holder of the mutex without
// a window of the program's class is a copy still starting (it asks whether to end the running
// copy before it makes its window) or one closing: the start is told that the name is taken, but
// finds no window to end. The build before the entries' word listed the classes alone: a start of
// it still asking lists its question's box. The builds before it said nothing of their windows in
// their entries, and made their main window right after they took the mutex: such a copy is
// found, and ended.
TEST_F(SingleCopy, OnlyAHolderWithAWindowOfTheClassIsFound)
{
    const struct {
        const char* what;
        const char* windowClass;
        bool bWindowGone;
        bool bFound;
        bool bEarlierBuild;
        std::string earlierEntry;   // what the earlier build's copy wrote in its entry
    } cases[] = {
        {"a copy still starting, with no window yet", "", false, false, false, ""},
        {"a copy with a window of another class only", "Quillmoor_Editor", false, false, false, ""},
        {"a copy whose window is destroyed", "Quillmoor", true, false, false, ""},
        {"a copy with a window of the class in other capitals", "QUILLMOOR", false, true, false, ""},
        {"a copy of an earlier build, whose entry says nothing", "", false, true, true, ""},
        {"a start of the build before the word, still asking", "", false, false, true, std::string("#32770\0", 7)},
        {"a copy of the build before the word, playing", "", false, true, true, std::string("quillmoor\0", 10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EndProcesses();
        const pid_t holder = c.bEarlierBuild ? StartEarlierBuildHolder(c.earlierEntry)
                                             : StartHolder(kName, Holder::ThisProgram, c.windowClass, c.bWindowGone);
        ASSERT_GT(holder, 0);
        HANDLE mutex = CreateMutex(nullptr, 0, kName);
        ASSERT_NE(mutex, nullptr);
        EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
        const DWORD processId = FoundCopyProcess();
        EXPECT_EQ(processId, c.bFound ? static_cast<DWORD>(holder) : 0u);
        if (processId != 0) {
            EndFoundHolder(processId);
        } else {
            EXPECT_TRUE(Runs(holder));
        }
        EXPECT_TRUE(CloseHandle(mutex));
    }
}

// Of two holders that may be the copy to end, one whose entry names the main window's class is
// ended before an earlier build's whose entry says nothing (a copy with its window, or a start of
// the build before the word that has not yet shown its question), in whichever order the folder
// lists them.
TEST_F(SingleCopy, AHolderNamingTheWindowIsFoundBeforeOneThatSaysNothing)
{
    for (const bool bSaysNothingListedFirst : {true, false}) {
        SCOPED_TRACE(bSaysNothingListedFirst ? "the folder lists the one that says nothing first"
                                             : "the folder lists the one naming the window first");
        EndProcesses();
        for (const auto& file : std::filesystem::directory_iterator(m_strDir)) std::filesystem::remove(file.path());
        const pid_t naming = StartHolder(kName, Holder::ThisProgram);
        ASSERT_GT(naming, 0);
        m_nBystander = StartEarlierBuildCopy(m_strDir + "/" + kCopyLockName);
        ASSERT_GT(m_nBystander, 0);
        // Only the earlier build's entry is moved: its holder never looks at the entries.
        ASSERT_TRUE(bSaysNothingListedFirst ? ListBefore(m_strDir, m_nBystander, naming, m_nBystander)
                                            : ListBefore(m_strDir, naming, m_nBystander, m_nBystander));

        HANDLE mutex = CreateMutex(nullptr, 0, kName);
        ASSERT_NE(mutex, nullptr);
        EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
        const DWORD processId = FoundCopyProcess();
        ASSERT_EQ(processId, static_cast<DWORD>(naming));
        EndFoundHolder(processId);
        EXPECT_TRUE(Runs(m_nBystander));
        // With the copy gone, the one that says nothing is all that is left to end.
        EXPECT_EQ(FoundCopyProcess(), static_cast<DWORD>(m_nBystander));
        EXPECT_TRUE(CloseHandle(mutex));
    }
}

// A holder whose disk takes only part of its entry (a full runtime folder), as the entry is made
// or later as a window comes, lets the entry go: what stood in it could not say what windows the
// holder has, and cut short it could read as an earlier build's copy with its window (so that a
// start still asking would be ended) or hide a copy's window. A holder whose disk takes no new
// file makes none. The next start finds nobody holding the name and ends nothing.
TEST_F(SingleCopy, AHolderThatCannotWriteItsEntryLetsItGo)
{
    const struct {
        const char* what;
        const char* diskFull;
        const char* windowClass;
        DWORD error;   // of its CreateMutex
    } cases[] = {
        {"a start still asking, no entry made at all", "none", "", ERROR_CANNOT_MAKE},
        {"a start still asking, its entry cut short as it is made", "made", "", ERROR_WRITE_FAULT},
        {"a start still asking, its entry cut short as its question's box comes", "rewritten", "#32770", ERROR_SUCCESS},
        {"a copy, its entry cut short as its main window comes", "rewritten", "Quillmoor", ERROR_SUCCESS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EndProcesses();
        const pid_t holder = StartHolder(kName, Holder::ThisProgram, c.windowClass, false, c.diskFull);
        ASSERT_GT(holder, 0);
        EXPECT_EQ(m_nHolderError, c.error);
        EXPECT_FALSE(m_bHolderHolds);
        EXPECT_EQ(FilesInRuntimeFolder(), 1u) << "an entry was left";   // the lock file alone
        ExpectAloneBeside(holder);
    }
}

// A start that finds a running copy but whose own entry cannot be made, or cannot be written (a
// full runtime folder), is told that the name is taken all the same, finds the copy's window and
// may end it. It holds no entry, and says why. Once the copy is gone it tries again: the ended
// copy's entry is let go first, and a try that fails says why as the first did; one that takes the
// entry holds the name as any holder does, and a later start is told so.
TEST_F(SingleCopy, AStartWhoseEntryCannotBeMadeOrWrittenStillFindsTheRunningCopyAndTriesAgainOnceItIsGone)
{
    const struct {
        const char* what;
        HostFault fault;
        DWORD error;
    } cases[] = {
        {"no entry can be made", HostFault::CopyEntryMake, ERROR_CANNOT_MAKE},
        {"the entry is cut short as it is made", HostFault::CopyEntryWrite, ERROR_WRITE_FAULT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EndProcesses();
        const pid_t holder = StartHolder(kName, Holder::ThisProgram);
        ASSERT_GT(holder, 0);
        HostArmFault(c.fault);
        HANDLE mutex = CreateMutex(nullptr, 0, kName);
        HostDisarmAllFaults();
        ASSERT_NE(mutex, nullptr);
        EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
        EXPECT_FALSE(MutexStillHeld(mutex));
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_EQ(FilesInRuntimeFolder(), 2u) << "the lock file and the copy's entry, and no other";

        const DWORD processId = FoundCopyProcess();
        ASSERT_EQ(processId, static_cast<DWORD>(holder));
        EndFoundHolder(processId);

        HostArmFault(c.fault);
        EXPECT_FALSE(MutexTakeEntryAgain(mutex));
        HostDisarmAllFaults();
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_FALSE(MutexStillHeld(mutex));
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_EQ(FilesInRuntimeFolder(), 1u) << "the ended copy's entry is still there, or the failed one";
        EXPECT_TRUE(MutexTakeEntryAgain(mutex));
        EXPECT_TRUE(MutexStillHeld(mutex));
        EXPECT_EQ(FilesInRuntimeFolder(), 2u) << "the lock file and this start's entry, and no other";
        ASSERT_GT(StartHolder(kName, Holder::ThisProgram), 0);
        EXPECT_EQ(m_nHolderError, static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "a later start is not told of it";
        EndProcesses();
        EXPECT_TRUE(CloseHandle(mutex));
        ExpectAloneBeside(-1);
    }
}

// A process of the user's may hold a record lock on any file of the user's (a database, say), and
// wherever the folder of the lock files is not the user's alone another user may link such a file
// in at an entry's name. Only a file that stands as a holder of the mutex leaves its entry counts:
// anything else at an entry-like name is neither taken for a running copy, nor ended, nor removed,
// held or not, whatever it says.
TEST_F(SingleCopy, AFileNotLeftAsAnEntryIsNeitherCountedNorRemoved)
{
    const std::string lock = m_strDir + "/" + kCopyLockName;
    const struct {
        const char* what;
        int mode;
        bool bSecondLink;
        const char* heldName;   // after the lock file's name and a full stop
        const char* freeName;
    } cases[] = {
        {"a second link to a file", 0600, true, "Held01", "Free01"},
        {"a file of another mode", 0666, false, "Held01", "Free01"},
        {"a name with a seventh letter", 0600, false, "Held01a", "Free01a"},
        {"a name with a character a made entry never has", 0600, false, "Held-1", "Free-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EndProcesses();
        for (const auto& file : std::filesystem::directory_iterator(m_strDir)) std::filesystem::remove_all(file.path());
        std::vector<std::string> planted;
        for (const char* suffix : {c.heldName, c.freeName}) {
            const std::string entry = lock + "." + suffix;
            // It says what a copy with its main window says.
            const std::string made = c.bSecondLink ? m_strDir + "/elsewhere-" + suffix : entry;
            std::ofstream(made, std::ios::binary) << std::string("quillmoor\0", 10);
            ASSERT_EQ(chmod(made.c_str(), static_cast<mode_t>(c.mode)), 0);
            if (c.bSecondLink) {
                ASSERT_EQ(link(made.c_str(), entry.c_str()), 0);
            }
            planted.push_back(entry);
        }
        m_nBystander = HoldRecordLock(planted.front());
        ASSERT_GT(m_nBystander, 0);

        ExpectAloneBeside(m_nBystander);
        for (const std::string& entry : planted) EXPECT_TRUE(std::filesystem::exists(entry)) << entry;
    }
}

TEST_F(SingleCopy, FirstCopyFindsNoOther)
{
    HANDLE mutex = CreateMutex(nullptr, 1, kName);
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(FindWindow("Quillmoor", nullptr), nullptr);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_FAILED);
    EXPECT_TRUE(ReleaseMutex(mutex));   // created owned
    EXPECT_FALSE(ReleaseMutex(mutex));
    EXPECT_TRUE(CloseHandle(mutex));
    EXPECT_FALSE(ReleaseMutex(mutex));
}

TEST(Processes, OpeningAProcessThatDoesNotRunFails)
{
    EXPECT_EQ(OpenProcess(PROCESS_ALL_ACCESS, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);   // gone and reaped: its id names nothing now
    EXPECT_EQ(OpenProcess(PROCESS_ALL_ACCESS, 0, static_cast<DWORD>(child)), nullptr);
    EXPECT_FALSE(TerminateProcess(nullptr, 0));
}

}  // namespace
