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
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/WinKernel.h"

namespace {

std::string LockPath(const char* name)
{
    std::string file = "player-mutex-";
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st;
    std::string dir;
    if (runtime && *runtime && stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) {
        dir = runtime;
    } else {
        dir = "/tmp";
        file += std::to_string(getuid()) + "-";   // /tmp is shared by every user
    }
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
// later sees the earlier.
class EntriesGuard {
public:
    explicit EntriesGuard(const std::string& path)
        : m_nFd(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600))
    {
        if (m_nFd >= 0 && flock(m_nFd, LOCK_EX) != 0) {
            close(m_nFd);
            m_nFd = -1;
        }
    }
    ~EntriesGuard()
    {
        if (m_nFd >= 0) close(m_nFd);   // lets the flock go
    }
    EntriesGuard(const EntriesGuard&) = delete;
    EntriesGuard& operator=(const EntriesGuard&) = delete;
    bool Held() const { return m_nFd >= 0; }

private:
    int m_nFd;
};

// Guard held. The processes that hold the mutex of the lock file at path: each holds a record lock
// on an entry file "<path>.<unique>" for as long as it has the mutex open, and the kernel names the
// holder of that lock. A record lock is never inherited by a child and ends with its process however
// the process ends, so an entry nobody holds was left by a holder that ended without closing: it is
// removed. A holder seen from another process-id space has id 0. ownEntry (this process's own
// entry, if any) is never opened: closing any descriptor of a file lets go of this process's record
// locks on it.
std::vector<int> HoldersOf(const std::string& path, const std::string& ownEntry)
{
    std::vector<int> holders;
    const size_t slash = path.rfind('/');
    const std::string dir = path.substr(0, slash);
    const std::string prefix = path.substr(slash + 1) + ".";
    DIR* folder = opendir(dir.c_str());
    if (!folder) return holders;
    while (const dirent* item = readdir(folder)) {
        const std::string name = item->d_name;
        const std::string entry = dir + "/" + name;
        if (name.compare(0, prefix.size(), prefix) != 0 || entry == ownEntry) continue;
        int fd = open(entry.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat st;
        // In the shared /tmp, files of another user are none of ours.
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid()) {
            struct flock query{};
            query.l_type = F_WRLCK;
            query.l_whence = SEEK_SET;
            if (fcntl(fd, F_GETLK, &query) == 0) {
                if (query.l_type == F_UNLCK)
                    unlink(entry.c_str());
                else
                    holders.push_back(query.l_pid);
            }
        }
        close(fd);
    }
    closedir(folder);
    return holders;
}

// Whether the process runs the very program file this one runs.
bool RunsThisProgram(int processId)
{
    struct stat self, other;
    const std::string exe = "/proc/" + std::to_string(processId) + "/exe";
    return stat("/proc/self/exe", &self) == 0 && stat(exe.c_str(), &other) == 0 && self.st_dev == other.st_dev &&
           self.st_ino == other.st_ino;
}

}  // namespace

// This process's hold on a named mutex: its entry file, locked through fd.
struct KernelMutexEntry {
    std::string lockPath;
    std::string path;
    int fd = -1;   // holds the record lock; closed only when the mutex is closed

    KernelMutexEntry(std::string lock, std::string entry, int descriptor)
        : lockPath(std::move(lock)), path(std::move(entry)), fd(descriptor)
    {
    }
    ~KernelMutexEntry()
    {
        EntriesGuard guard(lockPath);
        unlink(path.c_str());
        close(fd);
    }
    KernelMutexEntry(const KernelMutexEntry&) = delete;
    KernelMutexEntry& operator=(const KernelMutexEntry&) = delete;
};

namespace {

// The other running copies of this program that hold the mutex: a process is trusted as one only
// while it holds an entry's lock and runs this program's file.
std::vector<int> RunningCopies(const KernelMutex& mutex)
{
    std::vector<int> copies;
    EntriesGuard guard(mutex.path);
    if (!guard.Held()) return copies;
    const int self = getpid();
    for (int id : HoldersOf(mutex.path, mutex.entry->path))
        if (id > 0 && id != self && RunsThisProgram(id)) copies.push_back(id);
    return copies;
}

// Takes an entry of the mutex of the lock file at path; existed tells whether another process
// held the mutex already. Null when the files cannot be used.
std::shared_ptr<KernelMutexEntry> TakeEntry(const std::string& path, bool& existed)
{
    EntriesGuard guard(path);
    if (!guard.Held()) return nullptr;
    existed = !HoldersOf(path, "").empty();
    std::string entry = path + ".XXXXXX";
    int fd = mkostemp(entry.data(), O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct flock hold{};
    hold.l_type = F_WRLCK;
    hold.l_whence = SEEK_SET;
    if (fcntl(fd, F_SETLK, &hold) != 0) {
        unlink(entry.c_str());
        close(fd);
        return nullptr;
    }
    return std::make_shared<KernelMutexEntry>(path, entry, fd);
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

HWND KernelFindOtherCopyWindow()
{
    Kernel& k = TheKernel();
    for (auto& [value, entry] : k.handles) {
        if (!entry.mutex || !entry.mutex->entry) continue;
        for (int id : RunningCopies(*entry.mutex)) {
            for (auto& [hwnd, process] : k.otherCopyWindows)
                if (process == id) return reinterpret_cast<HWND>(hwnd);
            uintptr_t hwnd = k.nextOtherCopyWindow;
            k.nextOtherCopyWindow += 0x10;
            k.otherCopyWindows[hwnd] = id;
            return reinterpret_cast<HWND>(hwnd);
        }
    }
    return nullptr;
}

int KernelOtherCopyProcess(HWND hwnd)
{
    Kernel& k = TheKernel();
    auto it = k.otherCopyWindows.find(reinterpret_cast<uintptr_t>(hwnd));
    return it == k.otherCopyWindows.end() ? 0 : it->second;
}

HANDLE CreateMutex(void*, BOOL initialOwner, const char* name)
{
    SetLastError(ERROR_SUCCESS);
    auto mutex = std::make_shared<KernelMutex>();
    mutex->owned = initialOwner != 0;
    Kernel& k = TheKernel();
    KernelLock lock(k.lock);
    if (name && *name) {
        mutex->path = LockPath(name);
        bool existed = false;
        for (auto& [value, entry] : k.handles) {
            if (entry.mutex && entry.mutex->path == mutex->path) {
                mutex->entry = entry.mutex->entry;   // this process holds it already
                existed = true;
                break;
            }
        }
        if (!mutex->entry) mutex->entry = TakeEntry(mutex->path, existed);
        if (!mutex->entry) {
            std::fprintf(stderr, "mutex lock file %s cannot be used\n", mutex->path.c_str());
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        if (existed) {
            mutex->owned = false;   // another holder has it
            SetLastError(ERROR_ALREADY_EXISTS);
        }
    }
    return KernelAddHandle({nullptr, mutex, 0});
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
    // The id may have passed to another program since the handle was opened: only a process
    // proved a running copy at this moment is ended.
    const bool ended = KillChecked(id, [&] {
        for (auto& [value, entry] : k.handles) {
            if (!entry.mutex || !entry.mutex->entry) continue;
            const std::vector<int> copies = RunningCopies(*entry.mutex);
            if (std::find(copies.begin(), copies.end(), id) != copies.end()) return true;
        }
        return false;
    });
    if (!ended) SetLastError(ERROR_ACCESS_DENIED);
    return ended ? 1 : 0;
}
