// The character rules give the same frames as they always have: a crowded stage with moving
// platforms among its walkers and the demo's three stages are played with input on two back ends,
// and the pictures of every frame, chained into one hash every 60 frames, match the values that
// the rules walking the whole character list gave. A difference names the first 60 frames in
// which the play went another way.
//
// The values are the pictures' own: a legitimate change of what the stage shows or of how a back
// end draws changes them, and then they are taken anew from a run of the list-walking rules.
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
     {0xa41b999f6d3df075ull, 0x51ddcfad92b56ecbull, 0xa1d35ab3e518580full,
      0x8e4e40696c87ab10ull, 0x6aca9e6cf33bd98dull, 0x6ac1be649b1f8ba4ull,
      0x7d9c2b3603a7e862ull, 0xf1ad1a726c9d0df4ull, 0x3367c08781426199ull,
      0x29f3bcef16632dbdull}},
    {"Stage1D3D32", "data\\stg4\\Stage1.stg4_000", 1, 32,
     {0x36186aabd8826fe1ull, 0x7af7f7c522766b69ull, 0xc422a40321fcab79ull,
      0x54dbe70c450ba7efull, 0xb2e3171a10d9a2c6ull, 0x82e4bb0f7765d5d0ull,
      0xd81124f4e9a6eb0cull, 0x2fc9a0b182897df5ull, 0xcffd77b76962e376ull,
      0xa6722206000ccbceull}},
    {"Stage1DD16", "data\\stg4\\Stage1.stg4_000", 0, 16,
     {0x1be905c56d258de1ull, 0x939f45d5f7b9e45eull, 0x1700c08ba92a1166ull,
      0xeba0e11fdd16f287ull, 0xdaff9c9521b0d99eull, 0x3bc617e16ff2307eull,
      0x52697db9b9c00a5eull, 0x2d093cfb1d6d6089ull, 0x1170a59f3c15ffbfull,
      0x4e8f5b2b676ca95full}},
    {"Stage2D3D32", "data\\stg4\\Stage2.stg4_000", 1, 32,
     {0x85fe3812f93b209bull, 0x773abf72f3c54365ull, 0x044fb609183771d8ull,
      0x61569b10f405f2acull, 0x077436fd28f1d92full, 0xa61c46f11547085eull,
      0x10b95a4e0082e972ull, 0xb4b535eb7f3c479cull, 0x5c5925b30a3195bdull,
      0xebd51d6decfbc610ull}},
    {"Stage2DD16", "data\\stg4\\Stage2.stg4_000", 0, 16,
     {0x0b2e77b58da24583ull, 0x521df25a72ee1ef6ull, 0x057cc1a3f8bfe123ull,
      0x25b3583b66688cbdull, 0x3f746fcc360d944bull, 0x7d000d97dec18f5eull,
      0xcb5bdd5633d949a2ull, 0x9caf8ce697cc5908ull, 0x8ec3f0f76f8d6395ull,
      0xe47b4f71ea22ac6dull}},
    {"Stage3D3D32", "data\\stg4\\Stage3.stg4_000", 1, 32,
     {0x3efd739847b10954ull, 0x29791efceca605a6ull, 0xfbe2355b8ba4ad82ull,
      0xce1c088c4b2da8d4ull, 0x00b5a8d63581b8a0ull, 0xf398fbb7d96aedbfull,
      0x372077bc3e76610full, 0x1dff511575dde010ull, 0x8d95de06f8518a18ull,
      0x31a3b286795c5eb9ull}},
    {"Stage3DD16", "data\\stg4\\Stage3.stg4_000", 0, 16,
     {0xfe15813744da481aull, 0xa1b746920da4930cull, 0x9d3a6ddf4c7d228bull,
      0x18b89a5358d16da6ull, 0xe184a0b4151f74f6ull, 0x174894dca6ef0eccull,
      0xf1ee3b84b17dbf0bull, 0x02e075d2b49be893ull, 0xe34e6e213e533b20ull,
      0x6029e79c72589e3bull}},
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
