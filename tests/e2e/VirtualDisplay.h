#pragma once
// An X server of the test's own for runs of the SDL host as a user starts it.
#include <sys/types.h>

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
