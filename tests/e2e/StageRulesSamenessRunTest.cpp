// The character rules give the same frames as they always have: a crowded stage with moving
// platforms among its walkers and the demo's three stages are played with input on two back ends,
// and the pictures of every frame, chained into one hash every 60 frames, match the values that
// the rules walking the whole character list gave. A difference names the first 60 frames in
// which the play went another way.
//
// The values are the pictures' own: a legitimate change of what the stage shows or of how a back
// end draws changes them, and then they are taken anew. The crowd's first came from the
// list-walking rules, the demo stages' from the indexed rules after those had matched the list
// walk; all were last taken anew when the status bar was drawn anew, the frames of the crowd and of
// the unchanged stages then differing from the ones before only in the bar's twenty rows, and the
// riverside path's from its second part, the one with the cloud, when the path was laid out in two;
// the crowd's, the riverside path's and the castle's were taken anew when the stone and the water
// were drawn darker and the hero's greeting got a blank after its first line; the
// riverside path's and the castle's once more when their enemies were moved back from the hero's
// start and the castle got its sign for the robots; the crowd's and the castle's when the
// greeting's lines got a blank before them; the meadow's and the riverside path's when their signs'
// lines did and two of the signs moved a block, to stand apart and on the first screen whole.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/DemoRun.h"

namespace {

constexpr int kFrames = 600;
constexpr int kCheckpointEvery = 60;
constexpr int kCheckpoints = kFrames / kCheckpointEvery;

// 30 x 15 blocks: four floors of walkers with a moving cloud platform every seventh cell of their
// rows (riding, pushing, head bumps and squeezes between platforms and walkers), rows of fliers
// between the floors, the hero on the ground. About 150 characters, a screen and a half wide, so
// that scrolling brings the far side on screen.
std::vector<std::string> CrowdRows()
{
    const int32_t w = 30;
    std::vector<std::string> rows(15, std::string(size_t(w), ' '));
    for (int32_t row : {2, 6, 10, 14}) rows[size_t(row)] = std::string(size_t(w), 'S');
    int32_t n = 0;
    for (int32_t row : {13, 9, 5, 1})
        for (int32_t x = 0; x < w; ++x) rows[size_t(row)][size_t(x)] = x % 7 == 3 ? 'M' : "smr"[n++ % 3];
    for (int32_t row : {3, 7, 11})
        for (int32_t x = 2; x < w; x += 2) rows[size_t(row)][size_t(x)] = "vo"[n++ % 2];
    rows[13][1] = 'P';
    return rows;
}

// The hero walks right through the crowd for some seconds, jumping and shooting, then back left.
std::string Input()
{
    std::string input = "160 down RIGHT\n400 up RIGHT\n420 down LEFT\n560 up LEFT\n";
    for (int f = 170; f < kFrames; f += 45) input += Press(f, "Z");
    for (int f = 165; f < kFrames; f += 15) input += Press(f, "X");
    return input;
}

struct SamenessCase {
    const char* name;
    const char* stage;
    int direct3d, bpp;
    uint64_t checkpoints[kCheckpoints];
};

const SamenessCase kCases[] = {
    {"CrowdD3D32", "data\\stg4\\Crowd.stg4_000", 1, 32,
     {0x04302b82c54dea2eull, 0xa0c072ef29c5aff2ull, 0xb38789ee9f740277ull,
      0x7a8552f2aea3eb4full, 0xd44e602f614157dcull, 0x42595550ad291dc9ull,
      0x769c43019d7df830ull, 0xa1a130d555e0518dull, 0xb50140a9d3d5236cull,
      0x46ce05a5024b4d03ull}},
    {"CrowdDD16", "data\\stg4\\Crowd.stg4_000", 0, 16,
     {0x90979dacb0026dd7ull, 0x30477c68b5ad4711ull, 0x6598c015acc72225ull,
      0x321e2c6ccd985d68ull, 0x4e1afe3c927be153ull, 0x2d947fbc0f0a8312ull,
      0x96d433297e1e37a0ull, 0x603f931df94f6796ull, 0x22c48a87291fb12full,
      0x7557428423a9cd17ull}},
    {"Stage1D3D32", "data\\stg4\\Stage1.stg4_000", 1, 32,
     {0x6a5b66a14bb43552ull, 0x52fc1609695ca806ull, 0xab51e28f67af6d23ull,
      0x8424dc6487910fc7ull, 0x4869416aac1d5d61ull, 0x24662aff9272012dull,
      0x8fae001a63d0a483ull, 0x09b2655c884352ebull, 0xc7cb099a8d9c349bull,
      0x74bb065b0283f2ffull}},
    {"Stage1DD16", "data\\stg4\\Stage1.stg4_000", 0, 16,
     {0x4792de036c6241fcull, 0xc0b2af261b113664ull, 0xff2d06c645cd2488ull,
      0xd07f4867c9a37a24ull, 0x86d5330f9fa8bb5aull, 0xad574cff872f98e0ull,
      0xc09638ab9b63f0dbull, 0x9ce59e0df84aca4bull, 0xcae7949e7cc40b1bull,
      0x63128cafb986b48full}},
    {"Stage2D3D32", "data\\stg4\\Stage2-2.stg4_000", 1, 32,
     {0x7add72486a4f1a1dull, 0x3ecefad3d6074f2full, 0x7b949032b3ee04c1ull,
      0x3f4e0d7596c70795ull, 0x1baa62560897940eull, 0xb31097baeda87505ull,
      0x8083b0f8870a34dfull, 0xf9095ef7ce52d379ull, 0x9a89e3afa6d7271aull,
      0x0741be5891aa971cull}},
    {"Stage2DD16", "data\\stg4\\Stage2-2.stg4_000", 0, 16,
     {0x567e778d24244041ull, 0xf299971847684285ull, 0xb1ace7767fe04b77ull,
      0xc4944288903d3a57ull, 0x7cf73c6de72a5856ull, 0xad91bd73e5058a24ull,
      0xe3cc1a1c14abcda0ull, 0x933b78cb0fff79f2ull, 0x1d682917376827eaull,
      0xc35865800f8906d6ull}},
    {"Stage3D3D32", "data\\stg4\\Stage3.stg4_000", 1, 32,
     {0xe62a8b1cee23d732ull, 0x6e7610e76942b6d7ull, 0xe3846d36101be02eull,
      0xae7ea9f3ad35214bull, 0x9d0ac3d8acdfb216ull, 0xf726d69e3fc0711eull,
      0xced27c7f9f0aec51ull, 0x33fff093b24576bdull, 0x57820a11b88a2dbbull,
      0xd93390a35fa012eaull}},
    {"Stage3DD16", "data\\stg4\\Stage3.stg4_000", 0, 16,
     {0x48ffd4982743be33ull, 0x1c4f741d58a5170eull, 0x67c48f24e07db3c3ull,
      0x0949cb5ced64d281ull, 0x9eafd944287f9b47ull, 0xae16c4575daa7abaull,
      0x45c9cbc1c4c8fd3eull, 0x2d20a65685625cc2ull, 0x2ee29d1895902118ull,
      0xd065868ab7944c0dull}},
};

class StageRulesSameness : public DemoProjectRun, public ::testing::WithParamInterface<SamenessCase> {
public:
    StageRulesSameness() : DemoProjectRun("sameness") {}
};

TEST_P(StageRulesSameness, EveryFrameIsTheOneTheListWalkGave)
{
    const SamenessCase& c = GetParam();
    const std::vector<std::string> rows = CrowdRows();
    std::vector<const char*> lines;
    for (const std::string& row : rows) lines.push_back(row.c_str());
    WriteStage("Crowd", lines, [](cEdStage& stage) {
        stage.m_bTimeLimit = 0;
        for (cEdChara& chara : stage.m_vChara)
            if (chara.m_nController == 0) chara.m_nInvincible = 1;   // the hero stays to the end
    });
    SetDisplay(c.direct3d, c.bpp);
    WriteWholeFile(m_Folder + "/input.txt", Input());
    const PlayerResult result = RunPlayer(m_Folder,
                                          {"--frames=" + std::to_string(kFrames), "--frame-log=frames.txt",
                                           "--input=input.txt", c.stage},
                                          MakeTempFolder("runtime"));
    ASSERT_FALSE(result.timedOut);
    ASSERT_EQ(result.exitCode, 0) << result.errorText;
    const std::vector<uint64_t> frames = ReadFrameHashes(m_Folder + "/frames.txt");
    ASSERT_GE(frames.size(), size_t(kFrames));

    uint64_t chain = 14695981039346656037ull;
    std::string table;
    int firstDiffering = -1;
    for (int i = 0; i < kCheckpoints; ++i) {
        for (int f = i * kCheckpointEvery; f < (i + 1) * kCheckpointEvery; ++f)
            chain = (chain ^ frames[size_t(f)]) * 1099511628211ull;
        char text[32];
        std::snprintf(text, sizeof(text), "0x%016" PRIx64 "ull, ", chain);
        table += text;
        if (firstDiffering < 0 && chain != c.checkpoints[i]) firstDiffering = i;
    }
    EXPECT_EQ(firstDiffering, -1) << "frames " << firstDiffering * kCheckpointEvery << " to "
                                  << (firstDiffering + 1) * kCheckpointEvery - 1 << " differ; this run: {" << table
                                  << "}";
}

INSTANTIATE_TEST_SUITE_P(Stages, StageRulesSameness, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SamenessCase>& info) { return info.param.name; });

}  // namespace
