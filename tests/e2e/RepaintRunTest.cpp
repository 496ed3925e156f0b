// The window uncovered on every frame while the script's keys are taken, on both back ends: the
// repaints that brings change nothing of the game (the same frames, the same frame log, the same
// frame dumps, numbered alike) and the run ends on its frame limit.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/DemoRun.h"

namespace {

// The first lines of a file (the frames after a run's limit, shown while the close goes on, vary).
std::vector<std::string> FirstLines(const std::string& path, size_t count)
{
    std::vector<std::string> lines;
    std::istringstream in(ReadWholeFile(path));
    for (std::string line; lines.size() < count && std::getline(in, line);) lines.push_back(line);
    return lines;
}

class RepaintRun : public DemoProjectRun {
public:
    RepaintRun() : DemoProjectRun("repaint") {}

protected:
    // Stage 1 from the command line for the frames given; frame log and every 40th frame dumped
    // under the name.
    PlayerResult Play(int frames, const std::string& input, const std::string& name)
    {
        WriteWholeFile(m_Folder + "/" + name + ".txt", input);
        return RunPlayer(m_Folder,
                         {"--frames=" + std::to_string(frames), "--input=" + name + ".txt",
                          "--frame-log=" + name + ".log", "--dump-frame=" + name + ".bmp", "--dump-every=40",
                          "data\\stg4\\Stage1.stg4_000"},
                         MakeTempFolder("runtime"));
    }
};

TEST_F(RepaintRun, UncoveringTheWindowAddsNoFrameAndChangesNothing)
{
    constexpr int kFrames = 200;
    struct Case {
        const char* lpName;
        int nDirect3D;
        int nBpp;   // 32: a window; 8: full screen
    };
    const Case cases[] = {{"Direct3D", 1, 32}, {"DirectDraw window", 0, 32}, {"DirectDraw full screen", 0, 8}};
    // A key goes down or up on every frame: right and the jump in turn.
    std::string keys;
    for (int f = 1; f < kFrames; ++f) {
        const char* lpKey = f % 4 < 2 ? "RIGHT" : "Z";
        keys += std::to_string(f) + (f % 2 ? " down " : " up ") + lpKey + "\n";
    }
    std::string uncovered = keys;
    for (int f = 1; f < kFrames; ++f) uncovered += std::to_string(f) + " uncover\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpName);
        SetDisplay(c.nDirect3D, c.nBpp);
        const PlayerResult plain = Play(kFrames, keys, "plain");
        const PlayerResult repainted = Play(kFrames, uncovered, "repainted");
        ASSERT_FALSE(plain.timedOut);
        ASSERT_FALSE(repainted.timedOut) << "the run hung";
        EXPECT_EQ(plain.exitCode, 0) << plain.errorText;
        EXPECT_EQ(repainted.exitCode, 0) << repainted.errorText;
        // A line a frame, each showing the same picture and play state at the same time.
        const std::vector<std::string> plainLog = FirstLines(m_Folder + "/plain.log", kFrames);
        const std::vector<std::string> repaintedLog = FirstLines(m_Folder + "/repainted.log", kFrames);
        ASSERT_EQ(plainLog.size(), size_t(kFrames));
        ASSERT_EQ(repaintedLog.size(), size_t(kFrames));
        for (size_t i = 0; i < plainLog.size(); ++i) {
            if (repaintedLog[i] == plainLog[i]) continue;
            ADD_FAILURE() << "frame log line " << i + 1 << ": \"" << repaintedLog[i] << "\" instead of \""
                          << plainLog[i] << "\"";
            break;
        }
        for (int f = 40; f <= kFrames; f += 40) {
            const std::string dump = "_" + std::to_string(f) + ".bmp";
            const Frame frame = Dump("plain" + dump);
            ASSERT_FALSE(frame.pixels.empty()) << dump;
            EXPECT_TRUE(Dump("repainted" + dump).pixels == frame.pixels) << dump;
        }
    }
}

}  // namespace
