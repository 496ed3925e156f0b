/*
 * Starts a headless Xvfb server in a child process, learns its display name through a pipe, and
 * stops it on destruction; the free functions then open that display by name to send keys to its
 * shown windows or read back its screen. UserEnvironment builds the variables a player process
 * should start with so it draws on that display.
 */
#include "tests/e2e/VirtualDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/CaseGuard.h"

// Last: its macros (None, Status, True) would clash with names of the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

PlayerEnvironment UserEnvironment(const std::string& display)
{
    PlayerEnvironment env;
    // These host, display and SDL driver variables are cleared so the player inherits none of them
    // from whoever runs the tests.
    env.unset = {"PLAYER_HOST",     "DISPLAY",         "WAYLAND_DISPLAY",         "SDL_VIDEODRIVER",
                 "SDL_AUDIODRIVER", "SDL_RENDER_DRIVER", "SDL_VIDEO_X11_FORCE_EGL", "SDL_VIDEO_EGL_DRIVER"};
    // DISPLAY is set only for a non-empty name.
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
        // Silences the server's stdout and stderr.
        dup2(null, 1);
        dup2(null, 2);
        // With -displayfd the server writes its display number to the pipe's write end, which the
        // child keeps open for that purpose.
        std::vector<std::string> args{"Xvfb", "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp", "-screen", "0",
                                      "1024x768x24"};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        execvp("Xvfb", argv.data());
        // If exec fails, the child exits and the pipe reaches end of file, so the name stays
        // empty.
        _exit(127);
    }
    // The parent closes its write end so that a read sees end of file once the child is gone.
    close(fds[1]);
    // The server writes its display number once it takes connections.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    // Reads one byte at a time up to the newline, each wait capped by the case guard; "99\n"
    // becomes ":99", while a timeout, end of file or failed fork leaves the name empty.
    while (m_pid > 0 && poll(&p, 1, int(CaseGuardMilliseconds())) == 1 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (!number.empty()) m_name = ":" + number;
}

VirtualDisplay::~VirtualDisplay()
{
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    // Reaps the stopped server so no zombie is left.
    waitpid(m_pid, nullptr, 0);
}

// Returns how many top-level windows got a press and a release; 0 when the display will not open
// or the key name maps to no keycode.
int PressKeyInShownWindows(const std::string& display, const char* lpKeyName)
{
    Display* lpDisplay = XOpenDisplay(display.c_str());
    if (lpDisplay == nullptr) return 0;
    const KeyCode code = XKeysymToKeycode(lpDisplay, XStringToKeysym(lpKeyName));
    Window root = 0, parent = 0;
    Window* lpChildren = nullptr;
    unsigned int nChildren = 0;
    int sent = 0;
    if (code != 0 && XQueryTree(lpDisplay, DefaultRootWindow(lpDisplay), &root, &parent, &lpChildren, &nChildren) != 0) {
        for (unsigned int i = 0; i < nChildren; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(lpDisplay, lpChildren[i], &attributes) == 0 || attributes.map_state != IsViewable)
                continue;
            for (const int type : {KeyPress, KeyRelease}) {
                XEvent event{};
                event.xkey.type = type;
                event.xkey.display = lpDisplay;
                event.xkey.window = lpChildren[i];
                event.xkey.root = root;
                event.xkey.subwindow = 0;
                event.xkey.time = CurrentTime;
                event.xkey.same_screen = True;
                event.xkey.keycode = code;
                XSendEvent(lpDisplay, lpChildren[i], True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
            }
            ++sent;
        }
        if (lpChildren != nullptr) XFree(lpChildren);
    }
    // Flushes the sent events before the connection closes.
    XSync(lpDisplay, False);
    XCloseDisplay(lpDisplay);
    return sent;
}

std::vector<uint32_t> ScreenPixels(const std::string& display)
{
    std::vector<uint32_t> pixels;
    Display* lpDisplay = XOpenDisplay(display.c_str());
    if (lpDisplay == nullptr) return pixels;
    const Window root = DefaultRootWindow(lpDisplay);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(lpDisplay, root, &attributes) != 0) {
        XImage* lpImage = XGetImage(lpDisplay, root, 0, 0, static_cast<unsigned>(attributes.width),
                                    static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        if (lpImage != nullptr) {
            pixels.reserve(size_t(attributes.width) * size_t(attributes.height));
            for (int y = 0; y < attributes.height; ++y)
                for (int x = 0; x < attributes.width; ++x)
                    pixels.push_back(static_cast<uint32_t>(XGetPixel(lpImage, x, y)) & 0xFFFFFFu);
            XDestroyImage(lpImage);
        }
    }
    XCloseDisplay(lpDisplay);
    return pixels;
}
