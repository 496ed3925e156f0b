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
// lines did and two of the signs moved a block, to stand apart and on the first screen whole; the
// crowd's, the meadow's and the castle's when the greeting was placed a letter's cell in from the
// screen's edge (the crowd's and the meadow's play states staying the same frame for frame), the
// meadow's and the castle's signs were placed anew and the castle's spikes stood in pits; and all
// when every window got a blank line above and below its text (the play states of the three demo
// stages staying the same frame for frame); the crowd's and the castle's when the greeting went
// along with the hero again (the castle's play state staying the same frame for frame); the
// meadow's and the castle's when the pits' and the robots' signs took three lines, above the reach
// of the hero's jumps (their play states staying the same frame for frame).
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
     {0x78b9fff709484bc8ull, 0x855ca07818ebf334ull, 0x3619421df34bfa24ull,
      0xdae79ff34ea11e03ull, 0xe77a352e88e2c8daull, 0x3940b1ec7e088a4dull,
      0xb29303fcbd290bb4ull, 0x003a2f2423f58f61ull, 0x604e8e517ae83d78ull,
      0xb2a9ab50badc08a7ull}},
    {"CrowdDD16", "data\\stg4\\Crowd.stg4_000", 0, 16,
     {0xc93ad3fe80e68709ull, 0xe22ffdde34f49348ull, 0x455595e937163580ull,
      0xf8e5fdd022bf13aeull, 0x7c6a3886266f753cull, 0x2607ebc538dbf8b1ull,
      0x94c020a592cffb9bull, 0x255963afa1bf57a5ull, 0x8a7d0a05469545d0ull,
      0x1f27a7450f070eb8ull}},
    {"Stage1D3D32", "data\\stg4\\Stage1.stg4_000", 1, 32,
     {0xd9f57a3938f2f112ull, 0x369f30f72542d9bbull, 0x8552e710fc81e926ull,
      0x826ac9dadc3019eaull, 0x6db1439208011d8aull, 0xdf5c913a12be13ceull,
      0xa50742dad396d114ull, 0xb56351ac8d1c9553ull, 0x35b5ca10713f0ad3ull,
      0x6d91e6004f7be217ull}},
    {"Stage1DD16", "data\\stg4\\Stage1.stg4_000", 0, 16,
     {0x011da68216e7051eull, 0xce155ef3765b9f9eull, 0xbef29e80abed7da2ull,
      0xb1da700273a30626ull, 0xd942ebf0a4933659ull, 0xe037fe970ac2901bull,
      0xbe697029192352bcull, 0x1c0b18f24f8368bdull, 0x79c4171ca22331b5ull,
      0x85f869ca499d7965ull}},
    {"Stage2D3D32", "data\\stg4\\Stage2-2.stg4_000", 1, 32,
     {0xe9f81548d7bb1d63ull, 0x42af7b9d1b53a1efull, 0x496dc66c93f39001ull,
      0xc2edffba2d818065ull, 0xc4352b65d7aaf0b6ull, 0xcc806eaeacd8e56dull,
      0xdeccbf2e724b8279ull, 0x19047fd919fbc585ull, 0xd2065c4472e313deull,
      0x3fc2e8409d598bd8ull}},
    {"Stage2DD16", "data\\stg4\\Stage2-2.stg4_000", 0, 16,
     {0x0b368216f3ea9c8bull, 0x7033ac6d0d04e8ffull, 0xb8590094236e2addull,
      0xbbdf1e0e98476445ull, 0x751c12989412e868ull, 0xe27e871a54388e72ull,
      0x6fa2668c8e25d6f6ull, 0xb87a1c5d7b8ea12aull, 0xe95a7dcb710ca212ull,
      0x95a0d1883a92852eull}},
    {"Stage3D3D32", "data\\stg4\\Stage3.stg4_000", 1, 32,
     {0x36c8b6924c051cabull, 0x35af9dc7afea81ceull, 0xcc3397c46b083763ull,
      0xd08d03502cefe910ull, 0x60e7b20ad75e2566ull, 0x5519e39bf5831675ull,
      0x3c057daaa5db4f52ull, 0x68bc7e11781fbd04ull, 0x94657d0eede315fdull,
      0x983b8273ad755395ull}},
    {"Stage3DD16", "data\\stg4\\Stage3.stg4_000", 0, 16,
     {0xb909fcea7de0f489ull, 0x31e878475534cae0ull, 0x53bcdc4df55b729eull,
      0x5d0fdf422e99da58ull, 0xbf2f4e68512776e0ull, 0x377eebac04598d59ull,
      0x82044bd331caaafbull, 0xe7a5fd34b7e0d36bull, 0xee36bc2d87c7c459ull,
      0x75ded1c955a5bd7aull}},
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
