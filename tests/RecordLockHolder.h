#pragma once
// Another process that holds a record lock on a file, for the tests of the single running copy's
// lock: a process of the user's that locks a file of his, or a running copy of an earlier build of
// the player, whose entry beside the lock file says what such a build wrote there.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

// Holds a record lock on the whole file at path in a child process until the test kills it; the
// child dies with the test as well, and at the case's guard at the latest. -1 when it cannot.
inline pid_t HoldRecordLock(const std::string& path)
{
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        alarm(PLAYER_TEST_GUARD_SECONDS);
        close(fds[0]);
        struct flock hold{};
        hold.l_type = F_WRLCK;
        hold.l_whence = SEEK_SET;
        const int fd = open(path.c_str(), O_RDWR);
        const char ok = fd >= 0 && fcntl(fd, F_SETLK, &hold) == 0 ? '1' : '0';
        if (write(fds[1], &ok, 1) != 1 || ok != '1') _exit(1);
        for (;;) pause();
    }
    close(fds[1]);
    char ok = '0';
    const bool bHeld = child > 0 && read(fds[0], &ok, 1) == 1 && ok == '1';
    close(fds[0]);
    if (child > 0 && !bHeld) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    return bHeld ? child : -1;
}

// A running copy of an earlier build of the player, whose mutex has the lock file at lockPath: its
// entry beside the lock file (mode 0600, named as entries are) says what such a copy wrote there:
// nothing (the earliest builds), or the classes of its top-level windows, each ended by a null
// byte, without the word that entries begin with now (the build before). A child process holds it
// as HoldRecordLock holds it. The lock file is made when it is not there. -1 when it cannot be.
inline pid_t StartEarlierBuildCopy(const std::string& lockPath, const std::string& text = "")
{
    const int lock = open(lockPath.c_str(), O_RDWR | O_CREAT, 0600);
    if (lock < 0) return -1;
    close(lock);
    std::string entry = lockPath + ".XXXXXX";
    const int fd = mkstemp(entry.data());
    if (fd < 0) return -1;
    const bool bMade = fchmod(fd, 0600) == 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return bMade ? HoldRecordLock(entry) : -1;
}
