#include "tests/e2e/VirtualDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/CaseGuard.h"

PlayerEnvironment UserEnvironment(const std::string& display)
{
    PlayerEnvironment env;
    env.unset = {"PLAYER_HOST",     "DISPLAY",         "WAYLAND_DISPLAY",         "SDL_VIDEODRIVER",
                 "SDL_AUDIODRIVER", "SDL_RENDER_DRIVER", "SDL_VIDEO_X11_FORCE_EGL", "SDL_VIDEO_EGL_DRIVER"};
    if (!display.empty()) env.set.emplace_back("DISPLAY", display);
    return env;
}

VirtualDisplay::VirtualDisplay(const std::vector<std::string>& options)
{
    int fds[2];
    if (pipe(fds) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
        close(fds[0]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        std::vector<std::string> args{"Xvfb", "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp", "-screen", "0",
                                      "1024x768x24"};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        execvp("Xvfb", argv.data());
        _exit(127);
    }
    close(fds[1]);
    // The server writes its display number once it takes connections.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (m_pid > 0 && poll(&p, 1, int(CaseGuardMilliseconds())) == 1 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (!number.empty()) m_name = ":" + number;
}

VirtualDisplay::~VirtualDisplay()
{
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
}
