// The settings that change play, applied to a stage in the demo's letters in pairs of values (every
// pair of two settings' values meets in some run, not every product): each back end and depth,
// automatic scroll per axis, scroll ranges narrower and wider than the screen, the hero's sight,
// a shot box smaller than the cell, the stage hidden in the pause menu and one to four sub-steps.
// Every run plays all screen effects one after the other, and a mosaic and a blur on the hero,
// while he walks, jumps, shoots and pauses. Each must end cleanly, and no frame may be one colour
// or lose the hero while he plays.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "data/EdCharaEffect.h"
#include "data/EdDatabase.h"
#include "data/EdFlow.h"
#include "data/RecordStream.h"
#include "platform/graphics/GraphicsControl.h"
#include "tests/e2e/DemoRun.h"
#include "tests/e2e/FeatureFlows.h"
#include "tools/demo/DemoPalette.h"

namespace fs = std::filesystem;

namespace {

// One run's settings; the numbers index the value lists below.
struct SweepCase {
    int display;      // kDisplays
    int autoScroll;   // 0 none, 1 across, 2 down, 3 both
    int range;        // 0 the stage, 1 narrower than the screen, 2 wider than the screen
    int sight;        // the hero's sight: 0 none, 1 round, 2 ahead of him
    int shotBox;      // 0 the stage's default, 1 four pixels square
    int hideInPause;  // the project's switch that hides the stage behind the pause menu
    int subSteps;     // 1..4, less one
};

struct Display {
    const char* name;
    int direct3d;
    int bpp;
};
// Direct3D takes no 8-bit mode.
constexpr Display kDisplays[5] = {{"D3D32", 1, 32}, {"D3D16", 1, 16}, {"DD32", 0, 32}, {"DD16", 0, 16}, {"DD8", 0, 8}};

// Every pair of two settings' values is in some row.
const std::vector<SweepCase> kCases = {
    {0, 0, 0, 1, 0, 1, 2}, {3, 2, 2, 1, 1, 0, 0}, {4, 3, 1, 2, 0, 0, 3}, {1, 1, 2, 0, 1, 1, 3},
    {2, 2, 0, 2, 1, 1, 1}, {2, 0, 1, 0, 0, 0, 0}, {1, 1, 1, 1, 0, 0, 1}, {3, 3, 1, 0, 1, 1, 2},
    {0, 1, 2, 2, 1, 0, 2}, {4, 0, 2, 0, 1, 1, 1}, {1, 3, 0, 2, 0, 1, 0}, {0, 2, 0, 0, 0, 0, 3},
    {2, 3, 2, 1, 0, 1, 3}, {3, 0, 0, 2, 0, 0, 3}, {4, 1, 0, 1, 1, 1, 0}, {4, 2, 1, 0, 1, 1, 2},
    {0, 3, 1, 2, 0, 0, 1}, {2, 1, 0, 0, 1, 1, 2}, {1, 0, 0, 1, 0, 0, 2}, {3, 1, 1, 2, 1, 0, 1},
    {0, 1, 1, 1, 0, 0, 0}, {1, 2, 2, 1, 1, 0, 2},
};

// The sweep's stage: flat ground the hero walks along, slimes to shoot and a bat, acorns on
// ledges. Walls at columns 18 and 34 keep him inside the narrow and the wide scroll range, which
// add them.
std::vector<const char*> SweepStage()
{
    std::vector<const char*> rows(6, "                                                            ");
    for (const char* row : {"                            c c                             ",
                            "          ccc              WWWWW         v                  ",
                            "         WWWWW                                              ",
                            "                      v                                     ",
                            "                                                            ",
                            "                                                            ",
                            "  P        s             s         s          s             ",
                            "############################################################",
                            "EEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEE"})
        rows.push_back(row);
    return rows;
}

// The screen effects, database entries 1..13 in kind order, each running 0.4 s: kind and the
// four parameters after the time, chosen so that the hero stays in the picture.
struct EffectSpec {
    int32_t kind;
    int32_t p1, p2, p3, p4;
};
constexpr int32_t kEffectTenths = 4;
constexpr EffectSpec kScreenEffects[13] = {
    {1, 0, 0, 40, 20},  // move
    {2, 8, 3, 0, 0},    // shake across
    {3, 8, 3, 0, 0},    // shake up and down
    {4, 0, 24, 8, 0},   // stripes across
    {5, 0, 24, 8, 0},   // stripes up and down
    {6, 0, 8, 4, 8},    // wave across
    {7, 0, 8, 4, 8},    // wave up and down
    {8, 3, 0, 0, 0},    // blink every 3 frames
    {9, 0, 20, 0, 0},   // rotate
    {10, 400, 120, 1, 0},   // circle round the hero, drawn row by row
    {11, 640, 800, 0, 0},   // zoom in
    {12, 0, 40, 0, 0},  // lens
    {13, 1, 2, 0, 0},   // blur
};
// Character effects 1 and 2: a mosaic and a blur of the hero, 0.3 s each.
constexpr EffectSpec kCharaEffects[2] = {{15, 2, 6, 0, 0}, {16, 1, 3, 0, 0}};

// The hero's effect flow: a mosaic on him, then the screen effects in turn, a blur on him half
// way, then a rest before it all starts again.
cEdFlow EffectFlow()
{
    cEdFlow flow = cEdFlow::Default();
    flow.m_nTrigger = kTriggerAlways;
    flow.m_vCommand.push_back(FlowCommand(kCommandCharaEffect, 0, {1, 0, 0}));
    for (int32_t n = 1; n <= 13; ++n) {
        if (n == 7) flow.m_vCommand.push_back(FlowCommand(kCommandCharaEffect, 0, {2, 0, 0}));
        flow.m_vCommand.push_back(FlowCommand(kCommandScreenEffect, 0, {n, 0, 0}));
        flow.m_vCommand.push_back(FlowCommand(kCommandWait, kEffectTenths));
    }
    flow.m_vCommand.push_back(FlowCommand(kCommandWait, 10));
    return flow;
}

// Frames are sampled every kSample frames. The hero counts as seen with kHeroSeen pixels of his
// skin (he has some 48). The screen's blur mixes his colours for its 24 frames, and blinks and
// shots in front hide him for some; longer than kGap samples in a row, he is lost.
constexpr int kSample = 3;
constexpr int kHeroSeen = 8;
constexpr int kGap = 10;
constexpr int32_t kStatusBarHeight = 20;
constexpr int kFrames = 560;
// The input: right held once play has begun, a shot every 12 frames, a jump every 40, and the
// pause menu opened near the end and left by its "continue", where its cursor starts.
constexpr int kPauseFrom = 500, kPauseTo = 520;

std::string SweepInput()
{
    std::string input = "150 down RIGHT\n";
    for (int f = 156; f < kPauseFrom - 10; f += 12) input += Press(f, "X");
    for (int f = 170; f < kPauseFrom - 20; f += 40)
        input += std::to_string(f) + " down Z\n" + std::to_string(f + 8) + " up Z\n";
    input += Press(kPauseFrom, "SPACE") + Press(kPauseTo, "Z");
    return input;
}

// The frame log's picture hash of a dumped frame, whose pixels hold no alpha.
uint64_t FrameHash(const Frame& f)
{
    return FrameHashOf(f.width, f.height, f.pixels.size(), [&f](size_t i) { return 0xFF000000u | f.pixels[i]; });
}

uint64_t UniformFrameHash(uint32_t colour)
{
    return FrameHashOf(640, 480, 640u * 480u, [colour](size_t) { return 0xFF000000u | colour; });
}

// The frame's most common colour and its number of pixels.
std::pair<uint32_t, int> MostCommonColour(const Frame& f)
{
    std::map<uint32_t, int> counts;
    for (uint32_t p : f.pixels) ++counts[p];
    return *std::max_element(counts.begin(), counts.end(),
                             [](const auto& a, const auto& b) { return a.second < b.second; });
}

// The hero's face and hand: skin, which nothing else on the sweep's stage has, under the status
// bar (whose life icon has it too). Within a step of the 16-bit modes' rounding.
int HeroPixels(const Frame& f)
{
    const DemoColour skin = DemoPalette()[ColSkin];
    return CountPixels(f, 0, kStatusBarHeight, 640, 480, [&skin](uint32_t p) {
        return std::abs(int(p >> 16 & 0xFF) - skin.r) <= 12 && std::abs(int(p >> 8 & 0xFF) - skin.g) <= 12 &&
               std::abs(int(p & 0xFF) - skin.b) <= 12;
    });
}

class SettingsSweep : public DemoProjectRun, public ::testing::WithParamInterface<SweepCase> {
public:
    SettingsSweep() : DemoProjectRun("sweep") {}

protected:
    void Prepare(const SweepCase& c)
    {
        SetDisplay(kDisplays[c.display].direct3d, kDisplays[c.display].bpp);
        ChangeSystem([&c](cEdSystem& s) { s.m_bDrawFrontBackgrounds = c.hideInPause; });
        ASSERT_TRUE(InFolder(m_Folder, [] {
            g_Database.m_vScrEffect.resize(1);
            for (const EffectSpec& e : kScreenEffects) {
                cEdScrEffect rec;
                rec.m_nKind = e.kind;
                const int32_t params[5] = {kEffectTenths, e.p1, e.p2, e.p3, e.p4};
                std::copy(params, params + 5, rec.m_anParam);
                g_Database.m_vScrEffect.push_back(rec);
            }
            g_Database.m_vCharaEffect.resize(1);
            for (const EffectSpec& e : kCharaEffects) {
                cEdCharaEffect rec;
                rec.m_nKind = e.kind;
                const int32_t params[5] = {3, e.p1, e.p2, e.p3, e.p4};
                std::copy(params, params + 5, rec.m_anParam);
                g_Database.m_vCharaEffect.push_back(rec);
            }
            return SaveRecordListFile(DatabaseFilePath(6), g_Database.m_vScrEffect) &&
                   SaveRecordListFile(DatabaseFilePath(5), g_Database.m_vCharaEffect);
        }));
        WriteStage("Sweep", SweepStage(), [&c](cEdStage& stage) {
            stage.m_nBgm = 0;
            stage.m_bAutoScrollX = c.autoScroll & 1;
            stage.m_bAutoScrollY = c.autoScroll >> 1 & 1;
            stage.m_nAutoScrollSpeedX = 10;   // a pixel a frame
            stage.m_nAutoScrollSpeedY = 10;
            auto wall = [&stage](int16_t x) {
                for (int16_t y = 4; y <= 12; ++y) {
                    cEdBlock b = stage.m_vBlock.front();
                    b.m_nX = x;
                    b.m_nY = y;
                    stage.m_vBlock.push_back(b);
                }
            };
            if (c.range == 1) {
                // 15 columns and 10 rows: the view stands at the ranges' minimums.
                stage.m_nScrollLimitRight = 14;
                stage.m_nScrollLimitTop = 5;
                wall(18);
            } else if (c.range == 2) {
                stage.m_nScrollLimitRight = 35;
                wall(34);
            }
            stage.SetSpeedLevel(c.subSteps + 1);
            if (c.shotBox != 0) {
                // The hero's shots are the ones that fly on this stage; the computer side's take
                // the same box so that a stage of shooters would meet it too.
                stage.m_nHeroShotBoxWidth = 4;
                stage.m_nHeroShotBoxHeight = 4;
                stage.m_nCharaShotBoxWidth = 4;
                stage.m_nCharaShotBoxHeight = 4;
            }
            const int32_t nHero = stage.FindHero();
            cEdChara& hero = stage.m_vChara[size_t(nHero)];
            hero.m_nSightMode = int8_t(c.sight);
            hero.m_nSight = 8;
            hero.m_vFlow.push_back(EffectFlow());
        });
    }
};

TEST_P(SettingsSweep, PlaysCleanlyAndKeepsTheHeroInThePicture)
{
    const SweepCase& c = GetParam();
    Prepare(c);
    if (HasFatalFailure()) return;
    WriteWholeFile(m_Folder + "/input.txt", SweepInput());
    const PlayerResult result = RunPlayer(
        m_Folder,
        {"--frames=" + std::to_string(kFrames), "--dump-frame=f.bmp", "--dump-every=" + std::to_string(kSample),
         "--frame-log=frames.txt", "--input=input.txt", "data\\stg4\\Sweep.stg4_000"},
        MakeTempFolder("runtime"));
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.errorText;
    EXPECT_EQ(result.errorText.find("Sanitizer"), std::string::npos) << result.errorText;
    EXPECT_EQ(result.errorText.find("runtime error"), std::string::npos) << result.errorText;
    const std::vector<uint64_t> hashes = ReadFrameHashes(m_Folder + "/frames.txt");
    ASSERT_GE(hashes.size(), size_t(kFrames));

    // The sampled frames: never one colour, and the hero seen in every stretch of kGap samples
    // outside the pause menu.
    std::set<uint32_t> candidates = {0x000000, 0xFFFFFF};
    int unseen = 0, longestUnseen = 0, longestEnd = 0;
    for (int f = kSample; f <= kFrames; f += kSample) {
        const std::string name = "f_" + std::to_string(f) + ".bmp";
        const Frame frame = Dump(name);
        ASSERT_EQ(frame.pixels.size(), 640u * 480u) << name;
        EXPECT_EQ(FrameHash(frame), hashes[size_t(f) - 1]) << name << " is the frame the log has";
        const auto [common, count] = MostCommonColour(frame);
        candidates.insert(common);
        EXPECT_LT(count, 640 * 480) << name << " is one colour";
        const bool paused = f > kPauseFrom && f <= kPauseTo + 4;
        if (paused || HeroPixels(frame) >= kHeroSeen) {
            unseen = 0;
        } else if (++unseen > longestUnseen) {
            longestUnseen = unseen;
            longestEnd = f;
        }
        fs::remove(m_Folder + "/" + name);
    }
    EXPECT_LE(longestUnseen, kGap) << "the hero was out of the picture for " << longestUnseen * kSample
                                   << " frames up to frame " << longestEnd;
    // Every frame up to the limit, sampled or not, after the fade-in from black: none is one of the
    // colours that filled most of a sampled one. (How many frames run while the close goes on
    // depends on the machine's load.)
    size_t fadeIn = 0;
    while (fadeIn < hashes.size() && hashes[fadeIn] == UniformFrameHash(0x000000)) ++fadeIn;
    EXPECT_LT(fadeIn, size_t(kSample));
    for (uint32_t colour : candidates) {
        const uint64_t uniform = UniformFrameHash(colour);
        for (size_t f = fadeIn; f < size_t(kFrames); ++f)
            EXPECT_NE(hashes[f], uniform) << "frame " << f + 1 << " is all " << std::hex << colour;
    }
}

// The case's number and settings, as CTest lists it.
std::string CaseName(const ::testing::TestParamInfo<SweepCase>& info)
{
    const SweepCase& c = info.param;
    static const char* const kScroll[4] = {"Still", "AcrossScroll", "DownScroll", "BothScroll"};
    static const char* const kRange[3] = {"StageRange", "NarrowRange", "WideRange"};
    static const char* const kSight[3] = {"NoSight", "RoundSight", "AheadSight"};
    return std::to_string(info.index) + "_" + kDisplays[c.display].name + "_" + kScroll[c.autoScroll] + "_" +
           kRange[c.range] + "_" + kSight[c.sight] + (c.shotBox ? "_SmallShots" : "") +
           (c.hideInPause ? "_HiddenInPause" : "") + "_" + std::to_string(c.subSteps + 1) + "Steps";
}

INSTANTIATE_TEST_SUITE_P(Pairs, SettingsSweep, ::testing::ValuesIn(kCases), CaseName);

}  // namespace
