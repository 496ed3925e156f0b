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
     {0xb26c71b56729b7feull, 0xea46665c743ea80eull, 0x7489a210a828e9f7ull,
      0xd06308c6ea235663ull, 0x79cb1957a7977cfcull, 0x461356c662ced7c5ull,
      0x782ac610ff938c08ull, 0xa2d6c672daa6b7f1ull, 0x6fc324291fc76950ull,
      0x793e52723f59028bull}},
    {"CrowdDD16", "data\\stg4\\Crowd.stg4_000", 0, 16,
     {0x206dfcff6fe205abull, 0x3b22bd5f04b1d9e9ull, 0xe50b1d4ee23771f5ull,
      0xa58c7e0bfca03bd2ull, 0xb510726b9e1a2fe3ull, 0xce2aca435bf43d7aull,
      0xe26e94c281cee944ull, 0x21b5b3ef8a9dca06ull, 0xefc5199f0366fd43ull,
      0x3944d7325dec81d3ull}},
    {"Stage1D3D32", "data\\stg4\\Stage1.stg4_000", 1, 32,
     {0x41962b464c1285d7ull, 0x2ca9a70ca7e30d0full, 0xafc7274936ad7812ull,
      0x43739b4c9e4499deull, 0xd7f9515268b0a918ull, 0xc2c6cf0b474e7e90ull,
      0x200c07a7a7b785b6ull, 0xee0e95f0b1d77ba1ull, 0x66ee6c1f09ea85f9ull,
      0xa74bb2ca10673841ull}},
    {"Stage1DD16", "data\\stg4\\Stage1.stg4_000", 0, 16,
     {0x2e2dd58493470d12ull, 0x1a820ee715cf3a92ull, 0x753067719bae7fb2ull,
      0x38423fa4605c0f3aull, 0x7f03e2dafb718ea6ull, 0x8edeeb9da89d35a8ull,
      0x3e08158b327b858bull, 0xb90e073e50bfa577ull, 0x1bb7ade6a48c86b7ull,
      0x9de397b369d54a73ull}},
    {"Stage2D3D32", "data\\stg4\\Stage2.stg4_000", 1, 32,
     {0x0089b923ecb3ae08ull, 0xfef6c91fcaa36bcaull, 0x703ada79d5f7adecull,
      0x8a0579a3cb7cebfcull, 0x287c48197393b74bull, 0x48364b75da1c9d5cull,
      0x087eb4027be54880ull, 0x38be27aa48faf743ull, 0x41641f49f305816full,
      0xabf2ff0e88106679ull}},
    {"Stage2DD16", "data\\stg4\\Stage2.stg4_000", 0, 16,
     {0xa792bbdb13a3252cull, 0x90ba7a7c3f67bc0cull, 0x152abcf07ec0ec0cull,
      0xb24cca9970fa6da6ull, 0x585e8849b85b568eull, 0xef71cdfda031b0ccull,
      0xeb5e4196cd3c2670ull, 0x6ac0af484fcd5914ull, 0x5c2d9cedabdf80bbull,
      0xa6f590b79de22507ull}},
    {"Stage3D3D32", "data\\stg4\\Stage3.stg4_000", 1, 32,
     {0xc815e72304c9e333ull, 0xed64cb1a0e1fb5e3ull, 0x39f2a1030f34eb7aull,
      0x7633851886137a0bull, 0x6ec02737f96989d3ull, 0x3e534aee40872f95ull,
      0x55364e52bede1f5eull, 0xd4aedd74c2beca1full, 0x76d13b488491bee9ull,
      0xf2464692e7957833ull}},
    {"Stage3DD16", "data\\stg4\\Stage3.stg4_000", 0, 16,
     {0x8a70eb029ac0d854ull, 0x1968fe70147ff758ull, 0xda695437b5572d0full,
      0x42a32832bae24309ull, 0xddaec0ed113e92e1ull, 0xcc890d8d82ec9cf0ull,
      0xdc804784b782893bull, 0xf40be8149fedeb1bull, 0xbb71a5850131d2feull,
      0x442ebf8e03660731ull}},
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
