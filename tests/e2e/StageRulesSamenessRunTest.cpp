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
// of the hero's jumps (their play states staying the same frame for frame); all when the signs of
// the meadow and the riverside path's second part moved up out from under the start's banners and
// the greeting took three short lines a block in from the screen's edge (every play state staying
// the same frame for frame); the crowd's and the castle's when the greeting stayed where it opened
// and went at the hero's first step (every play state staying the same frame for frame).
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
     {0x6a20b7f04384c41dull, 0x814250b56341d752ull, 0xcdae4f717b909c26ull,
      0x7d84cba73393ea1aull, 0x51b048309c7327b4ull, 0xf0db99ceff8018c2ull,
      0xfcbbd71ceca72ba3ull, 0x8b9a75b98d135b82ull, 0x3fac159fb1a31a3bull,
      0x68f0afa1e165ef9cull}},
    {"CrowdDD16", "data\\stg4\\Crowd.stg4_000", 0, 16,
     {0x1f63b358c73ee646ull, 0x725d893d5e7d8c24ull, 0xbb54d4a5172efbc9ull,
      0x7bd7d83ce1c87f49ull, 0x0ba4193d262487deull, 0x0698924df562ce5eull,
      0xbccb9a28e56bbd24ull, 0x97e799346dca1212ull, 0x621217ce267259bbull,
      0x735a3395b275450bull}},
    {"Stage1D3D32", "data\\stg4\\Stage1.stg4_000", 1, 32,
     {0x165a17c20f389de2ull, 0xc8cb96a1bd4c73beull, 0x7dec107b95e61debull,
      0x7a8c4fd24a3b9977ull, 0xfb8463a646c9956full, 0x2d9446e3032c4f87ull,
      0x16d326d8bc3349fdull, 0x9bf249c57e6abaf6ull, 0xa84c317e7411a48eull,
      0x58a4298e3f69344eull}},
    {"Stage1DD16", "data\\stg4\\Stage1.stg4_000", 0, 16,
     {0xd26b940847a3238aull, 0x0a84268e77324c62ull, 0x14d9deb08e0d7726ull,
      0xa9d8f1157275d0faull, 0x802dc7a97b52c171ull, 0x2d089c3f3dcc5f4bull,
      0x1fea1997873da71cull, 0x8ef90c07943afaf1ull, 0xe69829deae4e9e41ull,
      0xafedad3218c5c9bdull}},
    {"Stage2D3D32", "data\\stg4\\Stage2-2.stg4_000", 1, 32,
     {0x3fcaecb4137769dcull, 0x7ee2200baac317caull, 0x7ea27d43a44f7088ull,
      0xcd216fe6ccfdec04ull, 0x27d2e7d2e2af836full, 0x3fe7bf802d1c25e8ull,
      0x1eb12aa08cf3625aull, 0xe0fe5443ecb04f7cull, 0x85d92b5d221bbaabull,
      0x37d36cdd7dc78975ull}},
    {"Stage2DD16", "data\\stg4\\Stage2-2.stg4_000", 0, 16,
     {0xcf2250cf9f3f1045ull, 0x5ca245ef564a671dull, 0x819940c2f56f05f7ull,
      0x91bf76927c40d9a3ull, 0xefc9481438892e8eull, 0x9ee67f5768ea5af0ull,
      0x1537f8400c761f68ull, 0x7628e66757a73016ull, 0xdd321dd54348c11aull,
      0x9dd31723548efcdaull}},
    {"Stage3D3D32", "data\\stg4\\Stage3.stg4_000", 1, 32,
     {0x712785b82995ed45ull, 0xb997714864391008ull, 0xa28fd324bf16b170ull,
      0x2987afa1b220afd2ull, 0x50b5611a2b45b806ull, 0xafa05f83636f4eceull,
      0x63f2b12a46c8c8e9ull, 0xa5eae5a46587dd9bull, 0xeef8de8ce8a9fe0aull,
      0x38f05b3356e44e72ull}},
    {"Stage3DD16", "data\\stg4\\Stage3.stg4_000", 0, 16,
     {0x76d0c53a13cd1160ull, 0x66f86e7048ee2275ull, 0xa02c0c3b43f87debull,
      0x3df6a3085534fee6ull, 0xc9783c03e69ec53bull, 0xece37afe36d49dd7ull,
      0x596b1a4814a5c8bdull, 0xc9934a5a76f47cd5ull, 0xd38cd226a08473b3ull,
      0xc6eb2bfbdab3762cull}},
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
