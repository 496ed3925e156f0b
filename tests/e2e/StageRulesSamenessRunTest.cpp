// The character rules give the same frames as they always have: a crowded stage with moving
// platforms among its walkers and the demo's three stages are played with input on two back ends,
// and the pictures of every frame, chained into one hash every 60 frames, match the values that
// the rules walking the whole character list gave. A difference names the first 60 frames in
// which the play went another way.
//
// The values are the pictures' own: a legitimate change of what the stage shows or of how a back
// end draws changes them, and then they are taken anew. The crowd's come from the list-walking
// rules; the demo stages' were last taken from the indexed rules, when the stages were laid out
// anew, after those rules had matched the list walk on the stages before them.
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
     {0x6034bd55796c390full, 0xf6831ae70bed0ff3ull, 0xda4e36f01a8f0db2ull,
      0xc08f464fa90e76a2ull, 0x2a1b77862e981dbdull, 0x6b85d1ba7c76e9fcull,
      0x1612ec18239c34f9ull, 0x25c71386ba23b830ull, 0xf9d78b28018ea0cdull,
      0xcfecf7430b5f436eull}},
    {"CrowdDD16", "data\\stg4\\Crowd.stg4_000", 0, 16,
     {0x1faaafafec8e2571ull, 0x8e49360f74b34b3full, 0xf431f6879e43c02bull,
      0x3934797240bc361eull, 0x366bb628cfe45c81ull, 0x8e71497962194408ull,
      0x3e00506c13c1183eull, 0xd6c3c009292d8a30ull, 0xe52229e26ac4f1cdull,
      0x343eb530485ce4f9ull}},
    {"Stage1D3D32", "data\\stg4\\Stage1.stg4_000", 1, 32,
     {0x7bdc68ffa887b796ull, 0xf5f9695da63bb7a2ull, 0xe6022203aaa03d77ull,
      0xf3e183d9ca74a113ull, 0xbf9aea760ed56b41ull, 0x1598d8217984a9c5ull,
      0x254544ee3421c02full, 0x433ba7a17854a63cull, 0x8e081013ed45524cull,
      0x75e9d7ef376aa6ecull}},
    {"Stage1DD16", "data\\stg4\\Stage1.stg4_000", 0, 16,
     {0xb92036bd358caf4aull, 0xdc467893b65bf792ull, 0x61de7d29d6767bfaull,
      0x0e195e630b20db22ull, 0xd70bf298b1d21211ull, 0x4efdaa1ff277718bull,
      0xe13d37e97203019cull, 0xbbdb58fcc5c04c3aull, 0x38c564820736b3b2ull,
      0x045bcf2c09daa842ull}},
    {"Stage2D3D32", "data\\stg4\\Stage2.stg4_000", 1, 32,
     {0x9b635f43ee748badull, 0x134bfe116cef886full, 0xfddff0dc2dfcf16dull,
      0x8614af3c84cc48e5ull, 0x9d9e1b461990d0b2ull, 0x068684c66cf3ef91ull,
      0x94c2806d8d079611ull, 0xa278da5dce486c52ull, 0xb821b9a29adf50deull,
      0x6c1336ebf6ddadccull}},
    {"Stage2DD16", "data\\stg4\\Stage2.stg4_000", 0, 16,
     {0x6238be02181c33beull, 0xdfadcc1902c0a962ull, 0xc033ffd57b4eaf62ull,
      0x3d938836f3910e94ull, 0xdd43497527284d89ull, 0x9867eed920a0e31dull,
      0x17d245f8c9c3394dull, 0x3352a084e9cd13cbull, 0xb2a009e4cab35586ull,
      0x88d5beb60c3df0faull}},
    {"Stage3D3D32", "data\\stg4\\Stage3.stg4_000", 1, 32,
     {0x421209875351192eull, 0x5066fdbe5183432aull, 0xb1c5ac6a12fc74ebull,
      0xda033fc7709076eaull, 0xd7d2691c435b32a2ull, 0x64ab6563a463e488ull,
      0x2a4751baa0dbe8cbull, 0xaeb377c20dbe617aull, 0x998c91811c32bb04ull,
      0xb0d0ae32ba18d962ull}},
    {"Stage3DD16", "data\\stg4\\Stage3.stg4_000", 0, 16,
     {0xa8d84e9974a14aaeull, 0x46a5c24d4f00e312ull, 0xc522a4b85b1c0b0dull,
      0x791ed8c64e3c8279ull, 0x72e0a9dd184f633cull, 0xe1fa8a755092f63dull,
      0xda2772eaa4daa7c8ull, 0x85dbd0263cca66cfull, 0xc02101b2ab3fd2e9ull,
      0x4eadc52cc6babb46ull}},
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
                                          MakeTempFolder("runtime"), 300);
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
