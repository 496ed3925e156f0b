#pragma once
// An X server of the test's own for runs of the SDL host as a user starts it, and what a user does
// there: a key pressed in the player's window, a look at the screen.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/e2e/PlayerRun.h"

// The environment a user starts the player in: the SDL host by default and no SDL variable; the
// desktop is the given display (none when empty).
PlayerEnvironment UserEnvironment(const std::string& display);

// An X server on a display number the server picks, with the server options given; ended with
// the test. Its screen is 1024 x 768 at 24 bits.
class VirtualDisplay {
public:
    explicit VirtualDisplay(const std::vector<std::string>& options = {});
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    // Empty when the server did not start.
    const std::string& Name() const { return m_name; }

private:
    pid_t m_pid = -1;
    std::string m_name;
};

// Presses and releases the key (an X key name: "Escape", "Return") in every top-level window shown
// on the display, as the window system hands a key to the window that has the focus; how many
// windows it went to.
int PressKeyInShownWindows(const std::string& display, const char* lpKeyName);

// The display's whole screen as 0x00RRGGBB pixels, top row first; empty when it cannot be read.
std::vector<uint32_t> ScreenPixels(const std::string& display);
