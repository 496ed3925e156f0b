// Whole runs on project files that are not what their names promise: a stage whose gravity is not
// a number, and a pipe or an endless device where a stage, a sound or the title music should be.
// Each is reported, the program goes on as with a missing or default value, and an Esc still
// ends it at once.
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/Host.h"
#include "tests/e2e/DemoRun.h"

namespace fs = std::filesystem;

namespace {

class FileInputRun : public DemoProjectRun {
public:
    FileInputRun() : DemoProjectRun("fileinput") {}

    std::string Report() const { return Cp932ToUtf8(ReadWholeFile(m_Folder + "/Report_Game.txt")); }

    // Stage1 of the demo with its gravity replaced (the double at byte 88 of a stage file).
    void WriteGravity(const std::string& name, double dGravity)
    {
        std::string bytes = ReadWholeFile(m_Folder + "/data/stg4/Stage1.stg4_000");
        ASSERT_EQ(U32At(bytes, 0), 751u);
        for (int i = 0; i < 8; ++i) {
            uint64_t bits = 0;
            std::memcpy(&bits, &dGravity, 8);
            bytes[88 + size_t(i)] = char(bits >> (8 * i));
        }
        WriteWholeFile(m_Folder + "/data/stg4/" + name + ".stg4_000", bytes);
    }

    // Stage play from the command line, the hero running right for a while.
    PlayerResult PlayStage(const std::string& name, const std::string& frameLog)
    {
        WriteWholeFile(m_Folder + "/input.txt", "160 down RIGHT\n300 up RIGHT\n");
        return RunPlayer(m_Folder,
                         {"--frames=400", "--input=input.txt", "--frame-log=" + frameLog,
                          "data\\stg4\\" + name + ".stg4_000"},
                         MakeTempFolder("runtime"));
    }
};

void ExpectCleanEnd(const PlayerResult& result)
{
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.errorText;
    EXPECT_EQ(result.errorText.find("runtime error"), std::string::npos) << result.errorText;
    EXPECT_EQ(result.errorText.find("Sanitizer"), std::string::npos) << result.errorText;
}

TEST_F(FileInputRun, StageWhoseGravityIsNotFinitePlaysAsWithTheDefaultGravity)
{
    WriteGravity("Default", 0.4);
    const PlayerResult reference = PlayStage("Default", "default.txt");
    ExpectCleanEnd(reference);
    // The frames up to the limit; the close that the limit asks for may take one more.
    std::vector<uint64_t> expected = ReadFrameHashes(m_Folder + "/default.txt");
    ASSERT_GE(expected.size(), 400u);
    expected.resize(400);
    EXPECT_EQ(Report().find("is not finite"), std::string::npos);

    for (const double dGravity : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(dGravity);
        fs::remove(m_Folder + "/Report_Game.txt");
        WriteGravity("Odd", dGravity);
        const PlayerResult result = PlayStage("Odd", "odd.txt");
        ExpectCleanEnd(result);
        // Every frame the same as the stage's with the gravity of a new stage.
        std::vector<uint64_t> frames = ReadFrameHashes(m_Folder + "/odd.txt");
        ASSERT_GE(frames.size(), 400u);
        frames.resize(400);
        EXPECT_EQ(frames, expected);
        EXPECT_NE(Report().find("data\\stg4\\Odd.stg4_000 : the number at byte 88 is not finite; 0.4 is used in its "
                                "place"),
                  std::string::npos)
            << Report();
    }
}

TEST_F(FileInputRun, PipesAndDevicesUnderProjectNamesAreMissingFilesAndEscStillEnds)
{
    // Nothing ever writes to the pipe; the links lead to devices that never end.
    ASSERT_EQ(mkfifo((m_Folder + "/data/stg4/Fifo.stg4_000").c_str(), 0600), 0);
    fs::remove(m_Folder + "/bgm/Title.ogg");
    fs::create_symlink("/dev/urandom", m_Folder + "/bgm/Title.ogg");
    fs::remove(m_Folder + "/wave/Cursor.wav");
    fs::create_symlink("/dev/zero", m_Folder + "/wave/Cursor.wav");

    // Named on the command line: passed over as a missing stage file, the title comes up, and
    // the Esc of frame 60 ends the program.
    const PlayerResult named = RunWithInput(200, Press(60, "ESCAPE"), "named.bmp",
                                            {"--frame-log=named.txt", "data\\stg4\\Fifo.stg4_000"});
    ExpectCleanEnd(named);
    EXPECT_LE(ReadFrameLog(m_Folder + "/named.txt").size(), 80u);
    const std::string report = Report();
    EXPECT_NE(report.find("「data\\stg4\\Fifo.stg4_000」の読み込みに失敗しました！"), std::string::npos) << report;
    EXPECT_NE(report.find("Ogg bgm\\Title.ogg Create ファイルが開けません"), std::string::npos) << report;
    EXPECT_NE(report.find("wave\\Cursor.wav読み込み失敗！"), std::string::npos) << report;

    // Chosen in free play: the chooser says it is not there, as for a missing file, and the Esc
    // of frame 150 ends the program.
    fs::remove(m_Folder + "/Report_Game.txt");
    WriteWholeFile(m_Folder + "/dialogs.txt", "choose data\\stg4\\Fifo.stg4_000\n");
    const PlayerResult chosen = RunWithInput(
        400, kChooseFreePlay + Press(150, "ESCAPE"),
        "chosen.bmp", {"--frame-log=chosen.txt", "--dialogs=dialogs.txt"});
    ExpectCleanEnd(chosen);
    EXPECT_LE(ReadFrameLog(m_Folder + "/chosen.txt").size(), 170u);
    EXPECT_NE(chosen.errorText.find("「data\\stg4\\Fifo.stg4_000」\nファイルが見つかりません。"), std::string::npos)
        << chosen.errorText;
    EXPECT_TRUE(fs::is_fifo(m_Folder + "/data/stg4/Fifo.stg4_000"));
}

}  // namespace
