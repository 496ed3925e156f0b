#pragma once
// Runs the player executable on the headless host inside a project folder and collects what a
// watcher sees: the exit code, the standard error stream (boxes, notices), and the files left.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct PlayerResult {
    int exitCode = -1;
    bool timedOut = false;
    std::string errorText;   // standard error
};

// Changes to the environment the player starts with, made after the defaults below.
struct PlayerEnvironment {
    std::vector<std::string> unset;
    std::vector<std::pair<std::string, std::string>> set;
    std::string program;   // the program file started: the built player when empty
    int uid = -1;          // when set, the player runs as this user and the group of that number (root only)
};

// Starts the player (arguments after the program name) in the folder, on the headless host unless
// env says otherwise; the lock files of the single running copy live in runtimeDir. A run still
// going at the case's guard (tests/CaseGuard.h) has hung: it is killed, reported as timed out, and
// fails the test.
PlayerResult RunPlayer(const std::string& folder, const std::vector<std::string>& args,
                       const std::string& runtimeDir, const PlayerEnvironment& env = {});

// The same, started in the background; WaitPlayer collects it. A run whose standard error tells of a
// thread given up at its end fails the test that made it.
int StartPlayer(const std::string& folder, const std::vector<std::string>& args, const std::string& runtimeDir,
                const std::string& errorFile, const PlayerEnvironment& env = {});
PlayerResult WaitPlayer(int pid, const std::string& errorFile);
// Waits until a run started with --stop-at stops itself at its step (true) or ends (false; left for
// WaitPlayer to collect); false too at the case's guard.
bool StopsAtItsStep(int pid);

// Input-script lines that press a key at a frame and release it at the next.
std::string Press(int frame, const char* key);
// A name of n times the text (a UTF-8 character, for names that take many bytes).
std::string Repeated(const char* text, int n);
// The frame log of a run: presented frame and virtual milliseconds, one pair a frame (empty when
// the file is missing).
std::vector<std::pair<uint64_t, uint32_t>> ReadFrameLog(const std::string& path);
// The same log's third column: a hash of each presented frame's picture, in order.
std::vector<uint64_t> ReadFrameHashes(const std::string& path);
// Its fourth: a hash of the play state each frame showed (0 outside stage play), in order.
std::vector<uint64_t> ReadPlayStateHashes(const std::string& path);

// A frame dump of the player (24-bit BMP) as 0x00RRGGBB pixels, top row first; empty when the
// file is missing or short.
struct Frame {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
};
Frame ReadBmp24(const std::string& path);
// Pixels of the colour inside and outside the rectangle from (x0, y0) to the frame's corner.
std::pair<int, int> CountColour(const Frame& f, uint32_t colour, int32_t x0, int32_t y0);
