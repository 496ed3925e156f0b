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
// riverside path's from its second part, the one with the cloud, when the path was laid out in two.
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
     {0xef0d3ee3f9c871d5ull, 0xdb19a85b50705bc5ull, 0x36c016bc6eb3c760ull,
      0x68b651d66037bd7cull, 0x532a8a10d113f20bull, 0xe8900eea068e17faull,
      0x1bcbe4a068d132e3ull, 0x9c32ee01ed214a56ull, 0xf2f124e392577ad7ull,
      0x71c13d5e343e24dcull}},
    {"CrowdDD16", "data\\stg4\\Crowd.stg4_000", 0, 16,
     {0xfe9a317a658d77f4ull, 0x61b3c142dba7ec1eull, 0x6f18ea38bb6d9fb6ull,
      0xa814480bb8c83717ull, 0x5e210c0fc503b7b0ull, 0xa464be1ef0a3f33dull,
      0xce2bbd37b0cb5357ull, 0x33e9165f4f681505ull, 0x69070e5cc4a3a81cull,
      0x7960ed653add69f4ull}},
    {"Stage1D3D32", "data\\stg4\\Stage1.stg4_000", 1, 32,
     {0x7944e17c13762c30ull, 0x0154f0e8c77f5c2cull, 0x4383e9f284440b89ull,
      0x4d1a8fccbd9b8ecdull, 0x539456e57d342fbbull, 0xc1afe6a5b7eb1b1full,
      0xbf11939f5e725b01ull, 0x2c195366548b9d7aull, 0x62a3c998aa25f452ull,
      0x13e361abe502cb0aull}},
    {"Stage1DD16", "data\\stg4\\Stage1.stg4_000", 0, 16,
     {0x9fc11cf643f4c487ull, 0x09af7f9b0fc7034full, 0xef5ee0b307c2f177ull,
      0x0690e45b1636575full, 0x222da78608e39428ull, 0x8bc00be1df26808eull,
      0x031a3a353bbbc291ull, 0x0936aa6e337c4adfull, 0xc7ccd152cc8d776full,
      0x3b8374bf494972a3ull}},
    {"Stage2D3D32", "data\\stg4\\Stage2-2.stg4_000", 1, 32,
     {0xfe4c395f81bb47a6ull, 0xbc9722e38aa55fecull, 0x4a988a61221ab49cull,
      0xa88ef5d38d9f74ecull, 0x51378841a5a5f3bdull, 0xe4341f7f0346ddcbull,
      0x2ae61f41610102a1ull, 0xbd842bfc25f1bf01ull, 0x68986ae509efa75eull,
      0xa5958fca5c364efcull}},
    {"Stage2DD16", "data\\stg4\\Stage2-2.stg4_000", 0, 16,
     {0xfdebd06538f60cb3ull, 0x6fdde73b52cb899bull, 0xbe3d79f45ecbd1e3ull,
      0x062e13f9a2e7f837ull, 0xdd1e20875799a66dull, 0xcf942f6b5c432c1eull,
      0xf77273db120c1d5eull, 0xd5cfaaa4889f896eull, 0x8f27cd96f37fd2e2ull,
      0xd6b2e8dea9bb2096ull}},
    {"Stage3D3D32", "data\\stg4\\Stage3.stg4_000", 1, 32,
     {0x80c5187158cf6168ull, 0x7bf526a4c35d04ccull, 0x20977fff6fedf14dull,
      0x75015a52ab4892f4ull, 0xa44f277d7d8a9f20ull, 0x54077d4e16b677ceull,
      0x062f72e2f6fca771ull, 0xd4b45b04fae94168ull, 0x7c420be180c87d8eull,
      0x5f37a94eb35d6590ull}},
    {"Stage3DD16", "data\\stg4\\Stage3.stg4_000", 0, 16,
     {0xdef0587d56c13ba7ull, 0xfabd57e642cc7747ull, 0x248402b1d06c7c4cull,
      0x953004f0c83ed368ull, 0x5acb810f975b31c1ull, 0x8684144a135b9858ull,
      0x6035fd1683161f41ull, 0x669c15aaf5e75eeaull, 0xd0811267acad0004ull,
      0xe58bc6b3fd72190bull}},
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
