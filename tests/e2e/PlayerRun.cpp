/*
 * Starts the player as a forked child and sets its folder, error file, environment and optional
 * user before exec; WaitPlayer then polls it until it ends or the case's guard runs out, kills a
 * hung child, and collects the error text. RunPlayer simply chains the two. StopsAtItsStep peeks
 * at the child without reaping it, so WaitPlayer can still collect it afterwards. The remaining
 * helpers build input-script lines, split the frame log into its columns, and decode 24-bit BMP
 * dumps into top-row-first pixels for colour counts.
 */
#include "tests/e2e/PlayerRun.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/CaseGuard.h"
#include "tests/e2e/TestProject.h"

int StartPlayer(const std::string& folder, const std::vector<std::string>& args, const std::string& runtimeDir,
                const std::string& errorFile, const PlayerEnvironment& env)
{
    const pid_t pid = fork();
    // The parent returns at once, and a failed fork's -1 comes back as is; everything below runs
    // only in the child.
    if (pid != 0) return pid;
    // The distinct exit codes 125, 124 and 126 tell apart a failed chdir, a failed identity change
    // and a failed exec, since the child can only report through its exit status.
    if (chdir(folder.c_str()) != 0) _exit(125);
    const int fd = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // When the error file cannot be opened, the child keeps the inherited standard error, and
    // WaitPlayer then reads whatever the file holds.
    if (fd >= 0) {
        dup2(fd, 2);
        close(fd);
    }
    setenv("PLAYER_HOST", "headless", 1);
    // The system libraries' own leaks do not fail the sanitized player, run by CTest or not.
    setenv("LSAN_OPTIONS", "suppressions=" PLAYER_LSAN_SUPPRESSIONS, 0);
    setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
    for (const std::string& name : env.unset) unsetenv(name.c_str());
    // These changes come after the defaults, so env can override PLAYER_HOST or XDG_RUNTIME_DIR.
    for (const auto& [name, value] : env.set) setenv(name.c_str(), value.c_str(), 1);
    if (env.uid >= 0) {
        const auto id = static_cast<uid_t>(env.uid);
        // The order matters: supplementary groups, then the group, then the user, because once the
        // user is changed the process may no longer change its groups.
        if (setgroups(0, nullptr) != 0 || setresgid(id, id, id) != 0 || setresuid(id, id, id) != 0) _exit(124);
    }
    std::vector<char*> argv;
    std::string exe = env.program.empty() ? std::string(PLAYER_EXE) : env.program;
    argv.push_back(exe.data());
    // The copies keep writable strings alive for argv's char pointers until execv.
    std::vector<std::string> copies = args;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    _exit(126);
}

PlayerResult WaitPlayer(int pid, const std::string& errorFile)
{
    PlayerResult result;
    int status = 0;
    if (WaitUntilOrGuard([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 20)) {
        // A child ended by a signal leaves exitCode at -1.
        if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    } else {
        kill(pid, SIGKILL);
        // This blocking wait reaps the killed child so that no zombie remains.
        waitpid(pid, &status, 0);
        result.timedOut = true;
        ADD_FAILURE() << "the player still ran " << PLAYER_TEST_GUARD_SECONDS
                      << " s into the case, which only a hang takes: it was stopped";
    }
    result.errorText = ReadWholeFile(errorFile);
    // No run may leave a thread running when it ends, whatever else its test looks at.
    EXPECT_EQ(result.errorText.find("given up"), std::string::npos) << result.errorText;
    return result;
}

bool StopsAtItsStep(int pid)
{
    siginfo_t info{};
    const bool bChanged = WaitUntilOrGuard([&] {
        // The reset is needed because a WNOHANG waitid may return 0 with si_pid still zero when
        // nothing has changed yet.
        info = {};
        // WNOWAIT leaves the state uncollected, so WaitPlayer can still reap the child.
        return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WSTOPPED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid == pid;
    }, 20);
    return bChanged && info.si_code == CLD_STOPPED;
}

PlayerResult RunPlayer(const std::string& folder, const std::vector<std::string>& args,
                       const std::string& runtimeDir, const PlayerEnvironment& env)
{
    const std::string errorFile = folder + "/player_stderr.txt";
    return WaitPlayer(StartPlayer(folder, args, runtimeDir, errorFile, env), errorFile);
}

std::string Press(int frame, const char* key)
{
    // For example, Press(60, "Z") gives "60 down Z\n61 up Z\n".
    return std::to_string(frame) + " down " + key + "\n" + std::to_string(frame + 1) + " up " + key + "\n";
}

std::string Repeated(const char* text, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i) s += text;
    return s;
}

namespace {

// Each line of the frame log: frame count, virtual milliseconds, picture hash and play-state hash
// (both hexadecimal).
struct FrameLogLine {
    uint64_t frame = 0;
    uint32_t time = 0;
    uint64_t hash = 0;
    uint64_t play = 0;
};

std::vector<FrameLogLine> ReadFrameLogLines(const std::string& path)
{
    std::vector<FrameLogLine> lines;
    std::ifstream in(path);
    std::string text;
    while (std::getline(in, text)) {
        std::istringstream fields(text);
        FrameLogLine line;
        // The first line without two leading numbers ends the read; missing hashes stay 0.
        if (!(fields >> line.frame >> line.time)) break;
        fields >> std::hex >> line.hash >> line.play;
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

std::vector<std::pair<uint64_t, uint32_t>> ReadFrameLog(const std::string& path)
{
    std::vector<std::pair<uint64_t, uint32_t>> frames;
    for (const FrameLogLine& line : ReadFrameLogLines(path)) frames.emplace_back(line.frame, line.time);
    return frames;
}

std::vector<uint64_t> ReadFrameHashes(const std::string& path)
{
    std::vector<uint64_t> hashes;
    for (const FrameLogLine& line : ReadFrameLogLines(path)) hashes.push_back(line.hash);
    return hashes;
}

std::vector<uint64_t> ReadPlayStateHashes(const std::string& path)
{
    std::vector<uint64_t> hashes;
    for (const FrameLogLine& line : ReadFrameLogLines(path)) hashes.push_back(line.play);
    return hashes;
}

Frame ReadBmp24(const std::string& path)
{
    Frame f;
    const std::string b = ReadWholeFile(path);
    if (b.size() < 54) return f;
    auto u32 = [&b](size_t o) {
        return uint32_t(uint8_t(b[o])) | uint32_t(uint8_t(b[o + 1])) << 8 | uint32_t(uint8_t(b[o + 2])) << 16 |
               uint32_t(uint8_t(b[o + 3])) << 24;
    };
    const uint32_t offset = u32(10);
    f.width = int32_t(u32(18));
    const int32_t height = int32_t(u32(22));
    f.height = height < 0 ? -height : height;
    // Rows are padded to a multiple of 4 bytes: a width of 641 gives 1923 bytes, rounded up to
    // 1924.
    const size_t stride = (size_t(f.width) * 3 + 3) & ~size_t(3);
    if (b.size() < offset + stride * size_t(f.height)) return Frame{};
    f.pixels.resize(size_t(f.width) * f.height);
    for (int32_t y = 0; y < f.height; ++y) {
        // A positive height stores the rows bottom-up and a negative one top-down; both come out
        // top row first.
        const size_t row = offset + stride * size_t(height < 0 ? y : f.height - 1 - y);
        for (int32_t x = 0; x < f.width; ++x) {
            const size_t o = row + size_t(x) * 3;
            f.pixels[size_t(y) * f.width + x] =
                uint32_t(uint8_t(b[o])) | uint32_t(uint8_t(b[o + 1])) << 8 | uint32_t(uint8_t(b[o + 2])) << 16;
        }
    }
    return f;
}

std::pair<int, int> CountColour(const Frame& f, uint32_t colour, int32_t x0, int32_t y0)
{
    int inside = 0, outside = 0;
    for (int32_t y = 0; y < f.height; ++y)
        for (int32_t x = 0; x < f.width; ++x)
            if (f.pixels[size_t(y) * f.width + x] == colour) ++(x >= x0 && y >= y0 ? inside : outside);
    return {inside, outside};
}

