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
// meadow's and the castle's signs were placed anew and the castle's spikes stood in pits.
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
     {0x03e4a6439286ee8eull, 0xeda712facf3b0552ull, 0xc69734c59729a2e1ull,
      0xe5852393c5b9b0f3ull, 0xe0d48f333d4e2ba2ull, 0x53a3b3be45770e29ull,
      0x604355208c794c10ull, 0x8df31ff7c32e43adull, 0x8d6c2be39be0c0ccull,
      0x3019eecc4991a8e3ull}},
    {"CrowdDD16", "data\\stg4\\Crowd.stg4_000", 0, 16,
     {0xbcd897e216c50b97ull, 0x937590b3a0f5efd1ull, 0x430d6f47dffff96aull,
      0x925cfc54ad75cbd9ull, 0x26e201bf35bcc607ull, 0x5443e2cc572cc8e7ull,
      0xf1c279654d5c4f01ull, 0xa40901b582d3dffbull, 0xb2842c437c5ec80eull,
      0x53abd5b632a2cb02ull}},
    {"Stage1D3D32", "data\\stg4\\Stage1.stg4_000", 1, 32,
     {0xfbcbd98b60af459full, 0x5f1b35cfc5a1c107ull, 0xb49da0e356003662ull,
      0x6d4113c579bdd20eull, 0x30ee128adc569c5eull, 0x33685a2651165d9eull,
      0xd73cbd4adeff4ce8ull, 0x2830f718d8c6b959ull, 0x05b07fc0772fc9b9ull,
      0xba05a2460b5a2c45ull}},
    {"Stage1DD16", "data\\stg4\\Stage1.stg4_000", 0, 16,
     {0x4dae78b3f03dea3bull, 0x798393b35ca8d01bull, 0x87992195b981ebb7ull,
      0x277923801ab2b5d3ull, 0xa4dfd7732cf17e7dull, 0x3fcd6e5c0d09315full,
      0x7dba8b32b6d97218ull, 0x9effc3460469d06aull, 0x9bf76b3a7df52332ull,
      0x5beee83e4b46b63eull}},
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
     {0x35f4b3fae83de9d3ull, 0x25c63f2ab8aa3a22ull, 0x7ea7b2c843b778acull,
      0x88b1039292b0fe82ull, 0x320f5289e29904a0ull, 0x7fdb54ae6bc5993cull,
      0x7c530eb1f6b3a023ull, 0x1867b666cbc36b07ull, 0xd6c09f793def8765ull,
      0xd1415ae7c36bb433ull}},
    {"Stage3DD16", "data\\stg4\\Stage3.stg4_000", 0, 16,
     {0x5af67071e832f99bull, 0x3aedf49fecf9d2eaull, 0x3af8affcdcd7cecfull,
      0x2f1a79174dd14efaull, 0x8ecad96248df44e0ull, 0xa2144302860bcd97ull,
      0xeb3905ee7a34d8b4ull, 0xdb3228e025b54b10ull, 0xed8a92671aed23aaull,
      0x7e53b0a40de222a9ull}},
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
