// Whole-program runs of stage features the demo never uses: a block placed by a flow over a
// character shut in a cell, with and without the switches that take the placement back, the
// drawing-priority passes, and the beep of a running-out time limit.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/EdFlow.h"
#include "data/EdSystem.h"
#include "tests/e2e/DemoRun.h"
#include "tests/e2e/FeatureFlows.h"
#include "tools/demo/DemoPalette.h"
#include "tools/demo/DemoStage.h"

namespace fs = std::filesystem;

namespace {

constexpr int16_t kPalettePurpleBlock = 10;   // the common palette's purple block

// One purple block from the common palette, nCells cells from the cell in front of the one
// placing it (his facing mirrors the offset: for one facing right a positive one goes back).
cEdCommand PlaceBlock(int16_t nCells, int8_t bUndoOnHero, int8_t bUndoOnChara)
{
    cEdCommand cmd = FlowCommand(kCommandPlaceBlock);
    cmd.NewShot();
    cEdShot& s = *cmd.m_lpShot;
    s.m_nCount = 1;
    s.m_nSummonPalette = 0;
    s.m_nSummonIndex = kPalettePurpleBlock;
    s.m_nOffsetX = int16_t(nCells * 32);
    s.m_bBlockUndoOnHero = bUndoOnHero;
    s.m_bBlockUndoOnChara = bUndoOnChara;
    return cmd;
}

class StageFeatureRun : public DemoProjectRun {
public:
    StageFeatureRun() : DemoProjectRun("feature") {}

protected:
    // Runs the stage written as "Feature" for the frames given, its last frame dumped as f.bmp,
    // and every nth as f_<frame>.bmp when every is set. The dumps of an earlier run go first, so
    // that a run which ends early leaves nothing of another case to read.
    PlayerResult Play(int frames, const std::string& input, int every = 0)
    {
        for (const fs::directory_entry& entry : fs::directory_iterator(m_Folder)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("f_", 0) == 0 && entry.path().extension() == ".bmp")
                fs::remove(entry.path());
        }
        std::vector<std::string> args{"data\\stg4\\Feature.stg4_000"};
        if (every > 0) args.push_back("--dump-every=" + std::to_string(every));
        return RunWithInput(frames, input, "f.bmp", args);
    }
};

// Pixels of one colour of the demo's palette in the cell at column c, row r of a one-screen stage.
int CellColourPixels(const Frame& f, int32_t c, int32_t r, uint8_t nPaletteIndex)
{
    const DemoColour shade = DemoPalette()[nPaletteIndex];
    const uint32_t colour = uint32_t(shade.r) << 16 | uint32_t(shade.g) << 8 | shade.b;
    return CountPixels(f, c * 32, r * 32, c * 32 + 32, r * 32 + 32, [colour](uint32_t p) { return p == colour; });
}

// The purple block's face, and a slime's body, in a cell.
int PurpleBlockPixels(const Frame& f, int32_t c, int32_t r) { return CellColourPixels(f, c, r, Shade(RampPurple, 8)); }
int SlimePixels(const Frame& f, int32_t c, int32_t r) { return CellColourPixels(f, c, r, Shade(RampGreen, 7)); }

// The hero and a slime each stand in a stone cell one block wide and high, open only where they
// stand: a block placed there can push neither out.
const std::vector<const char*> kCells = {
    "                    ", "                    ", "                    ", "                    ",
    "                    ", "                    ", "                    ", "                    ",
    "                    ", "                    ", "                    ", " SSS   SSS          ",
    " SPS   SsS          ", "####################", "EEEEEEEEEEEEEEEEEEEE",
};

TEST_F(StageFeatureRun, ABlockPlacedOverACharacterCrushesItUnlessItsSwitchTakesThePlacementBack)
{
    struct Case {
        const char* name;
        bool onHero;      // the block goes over the hero himself, else over the slime six cells ahead
        int8_t undoOnHero, undoOnChara;
        bool placed;      // the block stays and the character under it is crushed
    };
    const Case cases[] = {
        {"slime, no switch", false, 0, 0, true},
        {"slime, switch for characters", false, 0, 1, false},
        {"slime, switch for the hero only", false, 1, 0, true},
        {"hero, no switch", true, 0, 0, true},
        {"hero, switch for the hero", true, 1, 0, false},
        {"hero, switch for characters only", true, 0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteStage("Feature", kCells, [&c](cEdStage& stage) {
            stage.m_nBgm = 0;
            for (cEdChara& chara : stage.m_vChara) {
                if (chara.m_nController == 0) {
                    // Nothing but the placement, so that the hero stands still.
                    chara.m_vFlow = {OnButton(chara, {PlaceBlock(c.onHero ? 1 : -5, c.undoOnHero, c.undoOnChara)})};
                } else {
                    // The slime stands still; its defeat clears the stage.
                    cEdFlow death = cEdFlow::Default();
                    death.m_nTrigger = kTriggerOnDeath;
                    death.m_vCommand.push_back(FlowCommand(kCommandStageClear));
                    chara.m_vFlow = {death};
                }
            }
        });
        const PlayerResult result = Play(400, Press(200, "Z"), 10);
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0) << result.errorText;
        const int32_t nColumn = c.onHero ? 2 : 8;
        bool bRestarted = false, bCleared = false, bFirstFrameBlock = false;
        int nBlockFrames = 0;
        for (int f = 210; f <= 400; f += 10) {
            const Frame frame = Dump("f_" + std::to_string(f) + ".bmp");
            ASSERT_EQ(frame.pixels.size(), 640u * 480u) << f;
            const bool bBlock = PurpleBlockPixels(frame, nColumn, 12) >= 150;
            nBlockFrames += bBlock ? 1 : 0;
            if (f == 210) bFirstFrameBlock = bBlock;
            // A crushed hero's death sets the stage up again: the start banner, and the cell as
            // the stage file has it.
            if (BannerPixels(frame, 0, 0, 640, 480) > 50) {
                bRestarted = true;
                EXPECT_FALSE(bBlock) << f;
            }
            // The slime's defeat clears the stage: the results panel.
            if (WhitePixels(frame, 336, 224, 592, 304) > 50) bCleared = true;
        }
        // Placed, the block shows from the frame after the key on; taken back, never.
        EXPECT_EQ(bFirstFrameBlock, c.placed);
        if (!c.placed) {
            EXPECT_EQ(nBlockFrames, 0);
        }
        EXPECT_EQ(bRestarted, c.placed && c.onHero);
        EXPECT_EQ(bCleared, c.placed && !c.onHero);
    }
}

TEST_F(StageFeatureRun, ObjectsAreDrawnInTheirPriorityPassesWhenTheStageSaysSo)
{
    // A slime of the hero's own side stands in his cell, another alone two cells on: the lone
    // one shows the body the first shows when it is drawn over the hero.
    struct Case {
        int32_t bByPriority;
        int8_t nHeroZ, nSlimeZ;
        bool slimeOnTop;
    };
    const Case cases[] = {
        {0, 5, 1, true},    // one pass: the hero first, then the characters
        {1, 5, 1, false},   // the slime's pass comes first
        {1, 1, 5, true},
        {1, 3, 3, true},    // one pass for both: the hero first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "priorities " << c.bByPriority << ", hero " << int(c.nHeroZ) << ", slime "
                                        << int(c.nSlimeZ));
        WriteStage("Feature", GroundStage("    P s             "), [&c](cEdStage& stage) {
            stage.m_nBgm = 0;
            stage.m_bDrawByZ = c.bByPriority;
            for (cEdChara& chara : stage.m_vChara) {
                chara.m_vFlow.clear();
                chara.m_nZ = chara.m_nController == 0 ? c.nHeroZ : c.nSlimeZ;
                chara.m_nHitGroup = 0;
            }
            cEdChara twin = stage.m_vChara[1];
            twin.m_nX = stage.m_vChara[0].m_nX;
            stage.m_vChara.push_back(twin);
        });
        const PlayerResult result = Play(240, "");
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0) << result.errorText;
        const Frame frame = Dump("f.bmp");
        ASSERT_EQ(frame.pixels.size(), 640u * 480u);
        const int nAlone = SlimePixels(frame, 6, 12), nWithHero = SlimePixels(frame, 4, 12);
        ASSERT_GT(nAlone, 100);
        if (c.slimeOnTop)
            EXPECT_EQ(nWithHero, nAlone);
        else
            EXPECT_LT(nWithHero, nAlone * 3 / 4);
    }
}

// Where sounds start in a recording of the mixer (16-bit stereo at 44,100 Hz after a 44-byte
// header): the milliseconds of every sample that is heard after a tenth of a second of silence.
std::vector<double> SoundOnsets(const std::string& wav)
{
    constexpr size_t kRate = 44100, kHeader = 44;
    std::vector<double> onsets;
    size_t quiet = kRate;
    for (size_t frame = 0; kHeader + 4 * frame + 4 <= wav.size(); ++frame) {
        int16_t left = 0, right = 0;
        std::memcpy(&left, wav.data() + kHeader + 4 * frame, 2);
        std::memcpy(&right, wav.data() + kHeader + 4 * frame + 2, 2);
        if (left == 0 && right == 0) {
            ++quiet;
            continue;
        }
        if (quiet >= kRate / 10) onsets.push_back(double(frame) * 1000.0 / kRate);
        quiet = 0;
    }
    return onsets;
}

TEST_F(StageFeatureRun, TheTimeWarningBeepsOnceASecondForTheLastSecondsItCovers)
{
    // Only the warning has a sound; the stage has no music.
    ChangeSystem([](cEdSystem& s) {
        for (size_t i = 0; i < s.m_vSoundFile.size(); ++i)
            if (i != 13) s.m_vSoundFile[i].clear();
    });
    // A beep as the time display turns to each second the warning covers: the count starts at
    // the limit without a turn, so a warning as long as the limit, or longer, beeps one less.
    struct Case {
        int32_t nWarning;
        size_t nBeeps;
    };
    const Case cases[] = {{0, 0}, {3, 3}, {5, 4}, {9, 4}};
    std::vector<std::vector<double>> runs;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "warning at " << c.nWarning << " s");
        WriteStage("Feature", GroundStage("  P                 "), [&c](cEdStage& stage) {
            stage.m_nBgm = 0;
            stage.m_bTimeLimit = 1;
            stage.m_nTimeLimit = 5;
            stage.m_nTimeWarning = c.nWarning;
        });
        // The time runs out near frame 390, inside the run, and that turn to 0 does not beep.
        const PlayerResult result = RunPlayer(
            m_Folder, {"--frames=430", "--record-sound=sound.wav", "data\\stg4\\Feature.stg4_000"},
            MakeTempFolder("runtime"));
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0) << result.errorText;
        const std::vector<double> onsets = SoundOnsets(ReadWholeFile(m_Folder + "/sound.wav"));
        ASSERT_EQ(onsets.size(), c.nBeeps);
        // Sixty frames apart (the headless clock's frames take 16 or 17 ms).
        for (size_t i = 1; i < onsets.size(); ++i) EXPECT_NEAR(onsets[i] - onsets[i - 1], 1000.0, 40.0) << i;
        runs.push_back(onsets);
    }
    // The beeps count down to the same last second, the time's last before it runs out; the
    // longer warning starts a second earlier.
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_NEAR(runs[2].back(), runs[1].back(), 40.0);
    EXPECT_NEAR(runs[1].front() - runs[2].front(), 1000.0, 40.0);
    EXPECT_EQ(runs[3], runs[2]) << "a warning longer than the limit beeps as one as long";
}

}  // namespace
