// Named mutexes as locked files, and other processes by their ids.
#include "platform/win/WinProcess.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/Host.h"
#include "platform/win/WinKernel.h"

namespace {

// How long a look at a mutex's entries waits for another process that is looking at them. A look
// takes a moment; a lock file busy for longer is held by a process that was stopped in the middle
// of one, or by someone who means to keep this program from starting or closing: the caller goes
// on without the look rather than wait for ever. A process that has once waited that long in vain
// waits no more, but looks only if the lock file is free at that moment: whoever keeps it busy
// would otherwise hold up each later window and the close by as long again.
constexpr auto kGuardWait = std::chrono::seconds(3);
constexpr auto kGuardPoll = std::chrono::milliseconds(2);
std::atomic<bool> g_bGuardWaitedInVain{false};

// An entry file as its maker leaves it: a plain file with this mode and one link, named after the
// lock file, a full stop and the six letters or digits mkostemp puts in place of XXXXXX.
constexpr mode_t kEntryMode = 0600;
constexpr char kEntryPattern[] = "XXXXXX";

// How much of what an entry says (the classes of its holder's top-level windows) is read.
constexpr size_t kEntryTextLimit = 4096;

// What an entry says begins with this word and a null byte, written as the entry is made, before
// any other process can look at it. The word is never written again: a later rewrite of the classes
// after it that is cut short cannot make the entry read as an earlier build's. Earlier builds left
// entries without it: the last of them listed the classes alone (a start of it still asking lists
// the class of its question's box), and those before wrote nothing and made their main window
// without saying so; only an empty entry is thus a copy that says nothing of its windows.
constexpr char kEntryForm[] = "window classes";
constexpr size_t kEntryHead = sizeof kEntryForm;   // the word and its null byte

// Why the lock file of a named mutex cannot be used: the line on standard error, and the last
// error the caller is given.
struct LockProblem {
    std::string text;
    DWORD error = ERROR_SUCCESS;
};

std::string SystemReason()
{
    return std::strerror(errno);
}

// Why the folder at dir cannot hold the lock files (empty when it can): only a real folder of this
// user's that no other user may write, and that this user may write, does. Another user who could
// write it could plant something at the lock file's name, or a link to one of this user's files
// where an entry goes; what this user makes there, nobody else may open.
std::string FolderProblem(const std::string& dir)
{
    struct stat st;
    if (lstat(dir.c_str(), &st) != 0) return "the folder " + dir + " cannot be read: " + SystemReason();
    if (S_ISLNK(st.st_mode)) return dir + " is a symbolic link, not a folder";
    if (!S_ISDIR(st.st_mode)) return dir + " is not a folder";
    if (st.st_uid != geteuid()) return "the folder " + dir + " belongs to another user";
    if ((st.st_mode & 022) != 0) return "other users may write the folder " + dir;
    if (faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return "the folder " + dir + " cannot be written: " + SystemReason();
    return {};
}

// The folder of the lock files: the user's runtime folder, or else a folder of the user's own in
// /tmp. Either is used only when it passes the same checks: the runtime folder that a session
// gives may be one that others share (a folder open to all, or the first user's, which su leaves
// in place). The name of the folder in /tmp is known to every user of the machine, and /tmp lets
// any of them make it first. Empty, with the problem, when neither can be used.
std::string LockFolder(LockProblem& problem)
{
    problem.error = ERROR_ACCESS_DENIED;
    std::string passedOver;   // why the runtime folder is not used
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) {
        passedOver = FolderProblem(runtime);
        if (passedOver.empty()) return runtime;
        passedOver += ", and ";
    }
    const std::string dir = "/tmp/player-" + std::to_string(geteuid());
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        problem.text = passedOver + "the folder " + dir + " cannot be made: " + SystemReason();
        return {};
    }
    problem.text = FolderProblem(dir);
    if (problem.text.empty()) return dir;
    problem.text = passedOver + problem.text;
    return {};
}

std::string LockPath(const std::string& dir, const char* name)
{
    std::string file = "player-mutex-";
    // The name may hold any byte; hexadecimal keeps the file name plain.
    static const char digits[] = "0123456789abcdef";
    for (const char* p = name; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        file += digits[c >> 4];
        file += digits[c & 15];
    }
    return dir + "/" + file + ".lock";
}

// Holds the lock file's flock while it lives. Every look at a mutex's entries, and every entry
// made or removed, happens under it: a new entry is locked before another process looks at it, so
// an entry found unlocked is always one whose holder has ended; and of two starts at one moment the
// later sees the earlier. Only a regular file of this user's is taken for the lock file: whatever
// else stands at its name (a link, a folder, a named pipe, a file another user made to hold its
// flock) is left as it is. The wait for the flock is bounded, so that no process that holds it
// (one that may open the file) keeps this one from starting or closing.
class EntriesGuard {
public:
    explicit EntriesGuard(const std::string& path)
    {
        // Non-blocking, so that a named pipe at the name cannot stop the open itself.
        const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
        m_Problem.error = ERROR_ACCESS_DENIED;
        if (fd < 0) {
            m_Problem.text = errno == ELOOP    ? path + " is a symbolic link, not the lock file"
                             : errno == EISDIR ? path + " is a folder, not the lock file"
                                               : "the lock file " + path + " cannot be opened: " + SystemReason();
            return;
        }
        struct stat st;
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
            m_Problem.text = "the lock file " + path + " is not a regular file of this user's";
            close(fd);
            return;
        }
        const bool bWaits = !g_bGuardWaitedInVain.load();
        const auto deadline = std::chrono::steady_clock::now() + (bWaits ? kGuardWait : std::chrono::seconds(0));
        while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR) {
                m_Problem.text = "the lock file " + path + " cannot be locked: " + SystemReason();
                close(fd);
                return;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                m_Problem.text = "the lock file " + path +
                                 (bWaits ? " stayed locked by another process for " +
                                               std::to_string(std::chrono::seconds(kGuardWait).count()) + " s"
                                         : " is still locked by another process");
                m_Problem.error = ERROR_TIMEOUT;
                g_bGuardWaitedInVain = true;
                close(fd);
                return;
            }
            std::this_thread::sleep_for(kGuardPoll);
        }
        m_nFd = fd;
        m_Problem = {};
    }
    ~EntriesGuard()
    {
        if (m_nFd >= 0) close(m_nFd);   // lets the flock go
    }
    EntriesGuard(const EntriesGuard&) = delete;
    EntriesGuard& operator=(const EntriesGuard&) = delete;
    bool Held() const { return m_nFd >= 0; }
    const LockProblem& Problem() const { return m_Problem; }

private:
    int m_nFd = -1;
    LockProblem m_Problem;
};

void SayLockProblem(const LockProblem& problem, const char* consequence)
{
    std::fprintf(stderr, "single-copy check: %s; %s\n", problem.text.c_str(), consequence);
}

// The classes of this process's top-level windows (lower-case), as its entry lists them after the
// word: each ended by a null byte, so that another copy can tell a copy whose main window exists
// from one that is still starting (asking whether to end the running copy, say), which has none.
// A name cut short has no null byte after it and is not read.
std::string EntryClasses()
{
    std::set<std::string> classes;
    for (auto& [key, window] : TheKernel().windows)
        if (!window->parent && !window->destroying) classes.insert(KernelLowerAscii(window->className.c_str()));
    std::string text;
    for (const std::string& name : classes) text += name + '\0';
    return text;
}

std::set<std::string> WindowClassesOf(const std::string& text)
{
    std::set<std::string> classes;
    for (size_t at = 0, end; (end = text.find('\0', at)) != std::string::npos; at = end + 1)
        classes.insert(text.substr(at, end - at));
    return classes;
}

// Writes text at the offset at of the entry, which ends there. Empty when done; otherwise why not.
// The file is cut to at first, so that whatever stands in it at any moment (the write cut short
// by a full disk, or read meanwhile by a process that looks without the guard) is the start of
// the new text: every class it lists whole is a class this process has.
std::string WriteEntry(int fd, size_t at, const std::string& text, HostFault fault)
{
    if (ftruncate(fd, static_cast<off_t>(at)) != 0) return SystemReason();
    // A disk that fills up as the text goes in takes only part of it.
    const size_t size = HostTakeFault(fault) ? text.size() / 2 : text.size();
    const ssize_t written = pwrite(fd, text.data(), size, static_cast<off_t>(at));
    if (written < 0) return SystemReason();
    if (static_cast<size_t>(written) < text.size()) return "the disk took only part of it";
    return {};
}

// Whether name is that of an entry of the lock file whose name is lockName.
bool IsEntryName(const std::string& name, const std::string& lockName)
{
    if (name.size() != lockName.size() + 1 + std::strlen(kEntryPattern) || name.compare(0, lockName.size(), lockName) != 0 ||
        name[lockName.size()] != '.')
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(lockName.size() + 1), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

// A process that holds a mutex, and the classes of its top-level windows as its entry says; an
// earlier build's copy whose entry is empty says nothing of them, and may have any.
struct Holder {
    int id = 0;
    bool bSaysItsWindows = true;
    std::set<std::string> windowClasses;

    bool NamesWindowOf(const char* className) const
    {
        if (!bSaysItsWindows) return false;
        return className ? windowClasses.count(KernelLowerAscii(className)) != 0 : !windowClasses.empty();
    }
};

// Guard held. The processes that hold the mutex of the lock file at path: each holds a record lock
// on an entry file "<path>.<unique>" for as long as it has the mutex open, and the kernel names the
// holder of that lock. A record lock is never inherited by a child and ends with its process however
// the process ends, so an entry nobody holds was left by a holder that ended without closing: it is
// removed. Only a file that stands as an entry's maker left it counts, or goes: any other process of
// the user's may hold a record lock on a file of the user's, and a link to such a file (which
// another user may make where others can write) holds that lock too. A holder seen from another
// process-id space has id 0. ownEntry (this process's own entry, if any) is never opened: closing
// any descriptor of a file lets go of this process's record locks on it.
std::vector<Holder> HoldersOf(const std::string& path, const std::string& ownEntry)
{
    std::vector<Holder> holders;
    const size_t slash = path.rfind('/');
    const std::string dir = path.substr(0, slash);
    const std::string lockName = path.substr(slash + 1);
    DIR* folder = opendir(dir.c_str());
    if (!folder) return holders;
    while (const dirent* item = readdir(folder)) {
        const std::string name = item->d_name;
        const std::string entry = dir + "/" + name;
        if (!IsEntryName(name, lockName) || entry == ownEntry) continue;
        int fd = open(entry.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat st;
        struct flock query{};
        query.l_type = F_WRLCK;
        query.l_whence = SEEK_SET;
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && st.st_nlink == 1 &&
            (st.st_mode & 07777) == kEntryMode && fcntl(fd, F_GETLK, &query) == 0) {
            if (query.l_type == F_UNLCK) {
                unlink(entry.c_str());
            } else {
                std::string text(kEntryTextLimit, '\0');
                const ssize_t n = pread(fd, text.data(), text.size(), 0);
                text.resize(n > 0 ? static_cast<size_t>(n) : 0);
                if (text.compare(0, kEntryHead, kEntryForm, kEntryHead) == 0)
                    holders.push_back({query.l_pid, true, WindowClassesOf(text.substr(kEntryHead))});
                else if (!text.empty())
                    holders.push_back({query.l_pid, true, WindowClassesOf(text)});
                else
                    holders.push_back({query.l_pid, false, {}});
            }
        }
        close(fd);
    }
    closedir(folder);
    return holders;
}

}  // namespace

// This process's hold on a named mutex: its entry file, locked through fd. A hold given up (its
// entry could not be rewritten) has neither: the name may be another process's entry by now.
struct KernelMutexEntry {
    std::string lockPath;
    std::string path;
    int fd = -1;   // holds the record lock; closed only when the mutex is closed or the hold given up

    KernelMutexEntry(std::string lock, std::string entry, int descriptor)
        : lockPath(std::move(lock)), path(std::move(entry)), fd(descriptor)
    {
    }
    ~KernelMutexEntry()
    {
        if (!Held()) return;
        // Under the guard when it can be had; without it the entry still goes, so that no lock
        // file kept busy by another process holds up the close. Another process that looks at the
        // entries meanwhile sees this one locked, or gone.
        EntriesGuard guard(lockPath);
        if (!guard.Held()) SayLockProblem(guard.Problem(), "this copy's entry is removed without it");
        Remove();
    }
    KernelMutexEntry(const KernelMutexEntry&) = delete;
    KernelMutexEntry& operator=(const KernelMutexEntry&) = delete;

    bool Held() const { return fd >= 0; }

    // The classes of this process's top-level windows, after the word. Under the guard when it can
    // be had, so that no other process reads half of it; without it the entry still says what is
    // true. An entry that cannot say them all is given up, as a lock that cannot be had at the
    // start is: what it would say (a start of the list) would have a second start ask about this
    // copy and then play beside it; the user is told instead that this copy is not noticed.
    void Write(const std::string& classes)
    {
        if (!Held()) return;
        EntriesGuard guard(lockPath);
        if (!guard.Held()) SayLockProblem(guard.Problem(), "this copy's windows are written into its entry without it");
        const std::string reason = WriteEntry(fd, kEntryHead, classes, HostFault::CopyEntryRewrite);
        if (reason.empty()) return;
        SayLockProblem({"the entry " + path + " cannot be written: " + reason},
                       "this copy lets its entry go, and a second start will not notice it");
        Remove();
    }

private:
    void Remove()
    {
        unlink(path.c_str());
        close(fd);
        fd = -1;
        path.clear();
    }
};

namespace {

// The other processes that hold the mutex: those that hold an entry's lock at this moment. Which
// program file a holder runs does not matter: a copy started from a copy of the program, or from
// a file that has since been replaced by a newer build, is as much a running copy as any.
std::vector<Holder> RunningCopies(const KernelMutex& mutex)
{
    std::vector<Holder> copies;
    EntriesGuard guard(mutex.path);
    if (!guard.Held()) {
        SayLockProblem(guard.Problem(), "no running copy is found");
        return copies;
    }
    const int self = getpid();
    for (Holder& holder : HoldersOf(mutex.path, mutex.entry ? mutex.entry->path : std::string()))
        if (holder.id > 0 && holder.id != self) copies.push_back(std::move(holder));
    return copies;
}

// Takes an entry of the mutex of the lock file at path, saying what windows this process has;
// existed tells whether another process held the mutex already, and is told also when no entry
// can be taken after the look. Null, with the problem, when the files cannot be used. Kernel lock
// held.
std::shared_ptr<KernelMutexEntry> TakeEntry(const std::string& path, bool& existed, LockProblem& problem)
{
    EntriesGuard guard(path);
    if (!guard.Held()) {
        problem = guard.Problem();
        return nullptr;
    }
    existed = !HoldersOf(path, "").empty();
    std::string entry = path + "." + kEntryPattern;
    int fd = -1;
    if (HostTakeFault(HostFault::CopyEntryMake))
        errno = ENOSPC;   // what a folder with no room for a new file gives
    else
        fd = mkostemp(entry.data(), O_CLOEXEC);
    problem.error = ERROR_CANNOT_MAKE;
    if (fd < 0) {
        problem.text = "no entry can be made beside the lock file " + path + ": " + SystemReason();
        return nullptr;
    }
    struct flock hold{};
    hold.l_type = F_WRLCK;
    hold.l_whence = SEEK_SET;
    // The mode as entries have it whatever the umask: another start counts only such a file.
    if (fchmod(fd, kEntryMode) != 0 || fcntl(fd, F_SETLK, &hold) != 0) {
        problem.text = "the entry " + entry + " cannot be locked: " + SystemReason();
        unlink(entry.c_str());
        close(fd);
        return nullptr;
    }
    // Still under the guard: no other process has seen the entry yet, and none ever sees it
    // without the word. One without it would be taken for an earlier build's copy whose main
    // window exists, and ended while it still asks.
    const std::string text = std::string(kEntryForm, kEntryHead) + EntryClasses();
    const std::string reason = WriteEntry(fd, 0, text, HostFault::CopyEntryWrite);
    if (!reason.empty()) {
        problem.text = "the entry " + entry + " cannot be written: " + reason;
        problem.error = ERROR_WRITE_FAULT;
        unlink(entry.c_str());
        close(fd);
        return nullptr;
    }
    return std::make_shared<KernelMutexEntry>(path, entry, fd);
}

// This process's entry of the mutex of the lock file at path: the one its other handles on the
// name share, or else a new one (see TakeEntry). Kernel lock held.
std::shared_ptr<KernelMutexEntry> HeldOrNewEntry(const std::string& path, bool& existed, LockProblem& problem)
{
    for (auto& [value, entry] : TheKernel().handles) {
        if (entry.mutex && entry.mutex->path == path && entry.mutex->entry && entry.mutex->entry->Held()) {
            existed = true;   // this process holds it already
            return entry.mutex->entry;
        }
    }
    return TakeEntry(path, existed, problem);
}

// Sends SIGKILL to the process that had the id when its check ran, never to a process that took
// the id over after that check.
bool KillChecked(int processId, const std::function<bool()>& check)
{
    const int process = static_cast<int>(syscall(SYS_pidfd_open, processId, 0));
    if (process < 0 && errno == ESRCH) return false;   // it has ended
    bool sent = false;
    if (check()) {
        // The process the descriptor names had the id throughout the check, or it has ended and
        // the signal goes nowhere. Without process descriptors (an old kernel, a sandbox) the
        // signal goes by id right after the check.
        sent = process >= 0 ? syscall(SYS_pidfd_send_signal, process, SIGKILL, nullptr, 0) == 0
                            : kill(processId, SIGKILL) == 0;
    }
    if (process >= 0) close(process);
    return sent;
}

}  // namespace

bool KernelProcessEnded(int processId)
{
    if (processId <= 0) return true;
    int status;
    if (waitpid(processId, &status, WNOHANG) == processId) return true;   // a child of ours
    return kill(processId, 0) != 0 && errno == ESRCH;
}

void KernelCloseMutex(KernelMutex& mutex)
{
    mutex.entry.reset();   // the last of this process's handles on the name lets it go
    mutex.path.clear();
}

HWND KernelFindOtherCopyWindow(const char* className)
{
    Kernel& k = TheKernel();
    std::vector<Holder> copies;
    for (auto& [value, entry] : k.handles) {
        if (!entry.mutex || entry.mutex->path.empty()) continue;
        for (Holder& copy : RunningCopies(*entry.mutex)) copies.push_back(std::move(copy));
    }
    // A copy still starting has no window yet: it is not the copy a second start ends. A copy
    // whose entry names the class has the window; one of an earlier build whose entry says nothing
    // may have it, or may be such a start: it is taken only when no copy names the window.
    auto found = std::find_if(copies.begin(), copies.end(),
                              [&](const Holder& copy) { return copy.NamesWindowOf(className); });
    if (found == copies.end())
        found = std::find_if(copies.begin(), copies.end(), [](const Holder& copy) { return !copy.bSaysItsWindows; });
    if (found == copies.end()) return nullptr;
    for (auto& [hwnd, process] : k.otherCopyWindows)
        if (process == found->id) return reinterpret_cast<HWND>(hwnd);
    uintptr_t hwnd = k.nextOtherCopyWindow;
    k.nextOtherCopyWindow += 0x10;
    k.otherCopyWindows[hwnd] = found->id;
    return reinterpret_cast<HWND>(hwnd);
}

int KernelOtherCopyProcess(HWND hwnd)
{
    Kernel& k = TheKernel();
    auto it = k.otherCopyWindows.find(reinterpret_cast<uintptr_t>(hwnd));
    return it == k.otherCopyWindows.end() ? 0 : it->second;
}

void KernelAnnounceWindows()
{
    const std::string text = EntryClasses();
    std::set<KernelMutexEntry*> written;   // this process's handles on one name share one entry
    for (auto& [value, handle] : TheKernel().handles)
        if (handle.mutex && handle.mutex->entry && written.insert(handle.mutex->entry.get()).second)
            handle.mutex->entry->Write(text);
}

HANDLE CreateMutex(void*, BOOL initialOwner, const char* name)
{
    SetLastError(ERROR_SUCCESS);
    auto mutex = std::make_shared<KernelMutex>();
    mutex->owned = initialOwner != 0;
    Kernel& k = TheKernel();
    KernelLock lock(k.lock);
    if (name && *name) {
        LockProblem problem;
        const std::string dir = LockFolder(problem);
        if (dir.empty()) {
            SayLockProblem(problem, "a second start will not be noticed");
            SetLastError(problem.error);
            return nullptr;
        }
        mutex->path = LockPath(dir, name);
        bool existed = false;
        mutex->entry = HeldOrNewEntry(mutex->path, existed, problem);
        if (!mutex->entry && !existed) {
            SayLockProblem(problem, "a second start will not be noticed");
            SetLastError(problem.error);
            return nullptr;
        }
        if (!mutex->entry) {
            // Another copy holds the name: this start learns of it, and may end it, as one with an
            // entry of its own does. Without an entry it holds the name only for itself, and no
            // later start notices it unless it takes one yet (MutexTakeEntryAgain).
            SayLockProblem(problem, "a running copy is found all the same; should this start end it, it tries "
                                    "again once that copy is gone, and should that fail too, a second start "
                                    "will not be noticed");
            mutex->entryError = problem.error;
        }
        if (existed) {
            mutex->owned = false;   // another holder has it
            SetLastError(ERROR_ALREADY_EXISTS);
        }
    }
    return KernelAddHandle({nullptr, mutex, 0});
}

namespace {

// The mutex the handle stands for; null, with the last error ERROR_INVALID_PARAMETER, when it
// stands for none. Kernel lock held.
KernelMutex* MutexOf(HANDLE handle)
{
    KernelHandle* entry = KernelFindHandle(handle);
    if (entry && entry->mutex) return entry->mutex.get();
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

// Whether other processes see this process hold the mutex (an unnamed one only this process sees).
bool HeldAsOthersSeeIt(const KernelMutex& mutex)
{
    return mutex.path.empty() || (mutex.entry && mutex.entry->Held());
}

}  // namespace

BOOL MutexStillHeld(HANDLE handle)
{
    KernelLock lock(TheKernel().lock);
    const KernelMutex* mutex = MutexOf(handle);
    if (!mutex) return 0;
    if (HeldAsOthersSeeIt(*mutex)) return 1;
    // An entry given up could not be rewritten; one never taken says why itself.
    SetLastError(mutex->entry ? ERROR_WRITE_FAULT : mutex->entryError);
    return 0;
}

BOOL MutexTakeEntryAgain(HANDLE handle)
{
    KernelLock lock(TheKernel().lock);
    KernelMutex* mutex = MutexOf(handle);
    if (!mutex) return 0;
    if (HeldAsOthersSeeIt(*mutex)) return 1;
    // The look that comes first lets go of the entries of holders that have ended since: the
    // room one of them took is this entry's.
    bool existed = false;
    LockProblem problem;
    mutex->entry = HeldOrNewEntry(mutex->path, existed, problem);
    if (mutex->entry) return 1;
    SayLockProblem(problem, "a second start will not be noticed");
    mutex->entryError = problem.error;
    SetLastError(problem.error);
    return 0;
}

BOOL ReleaseMutex(HANDLE handle)
{
    KernelLock lock(TheKernel().lock);
    KernelHandle* entry = KernelFindHandle(handle);
    if (!entry || !entry->mutex || !entry->mutex->owned) return 0;
    entry->mutex->owned = false;
    return 1;
}

HANDLE OpenProcess(DWORD, BOOL, DWORD processId)
{
    int id = static_cast<int>(processId);
    if (id <= 0 || KernelProcessEnded(id)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (kill(id, 0) != 0) {   // another user's process
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    KernelLock lock(TheKernel().lock);
    return KernelAddHandle({nullptr, nullptr, id});
}

BOOL TerminateProcess(HANDLE handle, UINT)
{
    Kernel& k = TheKernel();
    KernelLock lock(k.lock);
    KernelHandle* found = KernelFindHandle(handle);
    if (!found || found->process <= 0) return 0;
    const int id = found->process;
    // The id may have passed to another process since the handle was opened: only a process that
    // holds one of this process's named mutexes at this moment is ended.
    const bool ended = KillChecked(id, [&] {
        for (auto& [value, entry] : k.handles) {
            if (!entry.mutex || entry.mutex->path.empty()) continue;
            const std::vector<Holder> copies = RunningCopies(*entry.mutex);
            if (std::any_of(copies.begin(), copies.end(), [&](const Holder& copy) { return copy.id == id; }))
                return true;
        }
        return false;
    });
    if (!ended) SetLastError(ERROR_ACCESS_DENIED);
    return ended ? 1 : 0;
}
