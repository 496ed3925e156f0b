// Reading the whole of a script file that a test names on the command line.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/host/Host.h"

bool HostReadScriptFile(const std::string& hostPath, const char* kind, std::string* text, std::string* error)
{
    const int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = std::string("cannot open ") + kind + " " + hostPath;
        return false;
    }
    // A folder opens like a file and fails only at its first read: taken as an empty script, it
    // would have the run go on without the answers or keys it was given.
    text->clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            text->append(buffer, static_cast<size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            *error = std::string("cannot read ") + kind + " " + hostPath + ": " + std::strerror(errno);
            close(fd);
            return false;
        }
    }
    close(fd);
    return true;
}
