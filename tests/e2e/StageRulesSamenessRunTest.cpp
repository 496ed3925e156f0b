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
     {0xb26c71b56729b7feull, 0xea46665c743ea80eull, 0x7489a210a828e9f7ull,
      0xd06308c6ea235663ull, 0x79cb1957a7977cfcull, 0x461356c662ced7c5ull,
      0x782ac610ff938c08ull, 0xa2d6c672daa6b7f1ull, 0x6fc324291fc76950ull,
      0x793e52723f59028bull}},
    {"CrowdDD16", "data\\stg4\\Crowd.stg4_000", 0, 16,
     {0x2c459553c736b18bull, 0xfa4f1b00795cbdd9ull, 0xfaf64a89f8b5233dull,
      0x32eb9d701053055cull, 0x01583f9d53059067ull, 0x5f63fbc69ac12ea2ull,
      0x377b8fcf4959ecfcull, 0x944a7d24812974eeull, 0x7648158ae7eb3c7bull,
      0x397578c504e251bbull}},
    {"Stage1D3D32", "data\\stg4\\Stage1.stg4_000", 1, 32,
     {0x39810c7f96decf88ull, 0x5b2499c3557b6304ull, 0x49ff4b26e3d8ede8ull,
      0x32443104ca7f1c56ull, 0x762fd92b23c31b23ull, 0x4c8a877c9a37f635ull,
      0x2276c0080e8bbb55ull, 0xbd828df9d48bfc68ull, 0x8245b441e132cb67ull,
      0x0e79d127e15df16full}},
    {"Stage1DD16", "data\\stg4\\Stage1.stg4_000", 0, 16,
     {0x3b66087b11cb57c1ull, 0x59743a96e90edcc2ull, 0xc0808871f964a0aeull,
      0x59452c3e3e477f55ull, 0x6b7e9f8d9b15d484ull, 0x9975750354c6abacull,
      0xe43cd332e567c6acull, 0xb1136b4a5e208057ull, 0xb8d27083a4b283d9ull,
      0xcc1e965ffe9e2369ull}},
    {"Stage2D3D32", "data\\stg4\\Stage2.stg4_000", 1, 32,
     {0xfeb252fea97b9f22ull, 0xfd7be277abc23394ull, 0x73ae622c5ae3dfd5ull,
      0xff2ba7774761ccd1ull, 0x56b225b35b912a66ull, 0x8cc55a4527e69897ull,
      0x4a4bd2bb47201ba7ull, 0x98eeb6d65e218495ull, 0x82f89a82b2134decull,
      0x8626b4af80cef165ull}},
    {"Stage2DD16", "data\\stg4\\Stage2.stg4_000", 0, 16,
     {0x416f7f1f40a2b05dull, 0xd74c2b0ec5c6ef2cull, 0x937d978f1ee2419dull,
      0xabe9d8000fa2fe79ull, 0xf50498cec7ebe208ull, 0x1b55555a208e791aull,
      0x6a64e26ff8f1521aull, 0xf3f4f796c45dc010ull, 0xa64457f093a0c541ull,
      0x7a1776ea28a3f1a1ull}},
    {"Stage3D3D32", "data\\stg4\\Stage3.stg4_000", 1, 32,
     {0x9a672194141d2955ull, 0xbfb5701656d6d16bull, 0xadd02c17303a9b1bull,
      0x44c3102591e0db8dull, 0xe7e150a4acef683dull, 0x77309311d90786b2ull,
      0x8ba92427a02e0edaull, 0xf68a31e623fdcfcdull, 0x77260359e06fc949ull,
      0x5473d2758303ca60ull}},
    {"Stage3DD16", "data\\stg4\\Stage3.stg4_000", 0, 16,
     {0x3b2e0ee8adff8434ull, 0x6568695e013d278eull, 0x4ababef862829319ull,
      0x05589c664c10dac9ull, 0xcb644bb4a247e197ull, 0x2366c035ea3eb163ull,
      0xe493c509fa029c12ull, 0xec3778c59e1f8a3cull, 0xdd915c344f6df1c9ull,
      0xf6cfb70da95a44c2ull}},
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
