// The scene switch, the colour pulse helper, the start of the colour cycles and the presentation's
// wait for the vertical blank.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/EdStage.h"
#include "data/EdSystem.h"
#include "media/graphics/ColorPalette.h"
#include "platform/graphics/GraphicsControl.h"
#include "platform/host/Host.h"
#include "shell/SceneManager.h"
#include "shell/ShellGlobals.h"
#include "tests/media_graphics/GraphicsTestSupport.h"

namespace {

std::vector<std::string> Events;

template <int Id>
class RecordingScene : public cScene {
public:
    RecordingScene() { Events.push_back("make " + std::to_string(Id)); }
    ~RecordingScene() override { Events.push_back("delete " + std::to_string(Id)); }
    int RunFrame() override { return 1; }
};

template <int Id>
cScene* Make()
{
    return new RecordingScene<Id>();
}

class SceneSwitch : public testing::Test {
protected:
    void SetUp() override
    {
        RegisterSceneFactory(0, Make<0>);
        RegisterSceneFactory(1, Make<1>);
        RegisterSceneFactory(2, Make<2>);
        RegisterSceneFactory(4, Make<4>);
        Events.clear();
    }
    void TearDown() override
    {
        m_Manager.DeleteAllScenes();
        for (int i = 0; i < SceneCount; ++i) RegisterSceneFactory(i, nullptr);
    }
    cSceneManager m_Manager;
};

}  // namespace

TEST_F(SceneSwitch, OnlyTheNamedSceneExistsAfterASwitch)
{
    m_Manager.UpdateScene(0);
    m_Manager.UpdateScene(0);   // the running scene is left alone
    EXPECT_EQ(Events, (std::vector<std::string>{"make 0"}));
    m_Manager.UpdateScene(2);
    EXPECT_EQ(Events, (std::vector<std::string>{"make 0", "delete 0", "make 2"}));
    EXPECT_EQ(m_Manager.Scene(0), nullptr);
    EXPECT_NE(m_Manager.Scene(2), nullptr);
    // An id outside 0..5, or a scene this build does not have, leaves no scene at all.
    m_Manager.UpdateScene(9);
    EXPECT_EQ(m_Manager.Scene(2), nullptr);
    m_Manager.UpdateScene(3);
    EXPECT_EQ(m_Manager.Scene(3), nullptr);
}

TEST_F(SceneSwitch, StagePlayPointerNeverOutlivesTheScene)
{
    m_Manager.UpdateScene(4);
    ASSERT_NE(lpStagePlayScene.load(), nullptr);
    EXPECT_EQ(lpStagePlayScene.load(), m_Manager.Scene(4));
    m_Manager.UpdateScene(1);
    EXPECT_EQ(lpStagePlayScene.load(), nullptr);
    m_Manager.UpdateScene(4);
    m_Manager.DeleteAllScenes();
    EXPECT_EQ(lpStagePlayScene.load(), nullptr);
    EXPECT_EQ(m_Manager.Scene(4), nullptr);
}

TEST(PingPong, StaysInBoundsAndReportsEachCycleOnceAtTheBottom)
{
    struct Step {
        int32_t value, direction, step;
        int result;
        int32_t valueAfter, directionAfter;
    };
    const Step steps[] = {
        {0, 0, 100, 0, 100, 0},      // upwards
        {200, 0, 100, 0, 200, 1},    // would reach the top: undone, turns
        {100, 1, 100, 1, 100, 0},    // would reach the bottom: undone, turns, reports
        {150, 1, 100, 0, 50, 1},     // downwards
        {254, 0, 1, 0, 254, 1},      // reaching high exactly turns
    };
    for (const Step& s : steps) {
        int32_t value = s.value, direction = s.direction;
        EXPECT_EQ(PingPong(value, direction, s.step, 0, 255), s.result);
        EXPECT_EQ(value, s.valueAfter);
        EXPECT_EQ(direction, s.directionAfter);
    }
    // A whole cycle at step 5 reports exactly once.
    int32_t value = 0, direction = 0, reports = 0;
    for (int i = 0; i < 102; ++i) {
        reports += PingPong(value, direction, 5, 0, 255);
        ASSERT_GE(value, 0);
        ASSERT_LE(value, 255);
    }
    EXPECT_EQ(reports, 1);
}

namespace {

// Direct3D at every depth, and the one DirectDraw depth with a palette to turn.
bool HasColourCycles(const ModeCase& m)
{
    return m.nBackEnd != 0 || m.nDepth == 8;
}

// The colour cycles on a running graphics layer: the pulse of the blink colours under Direct3D,
// the rotation of palette entries 208..239 at 8 bits.
class ColourCycling : public GraphicsTest {
protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        g_System.m_bPaletteCycle = 1;
        g_System.m_nPaletteCycleStep = 16;
    }
    void TearDown() override
    {
        g_System.m_bPaletteCycle = 0;
        ResetColourCycling();
        GraphicsTest::TearDown();
    }
    // What n frames show after a reset that follows h frames of other drawing: the blink colours
    // a frame draws with (those the step of the frame before wrote), or the palette entries it is
    // presented with (its own step has run). As at a stage's set-up, the rotated entries are put
    // back before the reset.
    std::vector<uint32_t> ShownAfterReset(int h, int n)
    {
        for (int i = 0; i < h; ++i) CyclePalette();
        std::memcpy(ColorPaletteWork, ColorPalette, sizeof(ColorPaletteWork));
        ResetColourCycling();
        std::vector<uint32_t> shown;
        for (int f = 0; f < n; ++f) {
            if (IsD3D())
                for (int i = 1; i <= 9; ++i) {
                    shown.push_back(BlinkColours[i].dwDiffuse);
                    shown.push_back(static_cast<uint32_t>(BlinkColours[i].nColorOp));
                }
            CyclePalette();
            if (!IsD3D())
                for (int i = 208; i < 240; ++i) {
                    const PALETTEENTRY& e = ColorPaletteWork[i];
                    shown.push_back(uint32_t(e.peRed) << 16 | uint32_t(e.peGreen) << 8 | e.peBlue);
                }
        }
        return shown;
    }
    // Entry i of frame f as ShownAfterReset gives it.
    static uint32_t Pulse(const std::vector<uint32_t>& shown, int f, int i)
    {
        return shown[size_t(f * 18 + i * 2 - 2)];
    }
    static int32_t Op(const std::vector<uint32_t>& shown, int f, int i)
    {
        return int32_t(shown[size_t(f * 18 + i * 2 - 1)]);
    }
    static uint32_t Entry(const std::vector<uint32_t>& shown, int f, int i) { return shown[size_t(f * 32 + i - 208)]; }
    static uint32_t Rgb(int i)
    {
        return uint32_t(ColorPalette[i].peRed) << 16 | uint32_t(ColorPalette[i].peGreen) << 8 | ColorPalette[i].peBlue;
    }
};

}  // namespace

TEST_P(ColourCycling, StartsAfreshAtEveryReset)
{
    // 130 frames hold a whole round of entry 9's four colours.
    const std::vector<uint32_t> fresh = ShownAfterReset(0, 130);
    if (IsD3D()) {
        // The first frame draws every blink colour at the pulse's bottom, the second one step up.
        for (int i = 1; i <= 9; ++i) {
            EXPECT_EQ(Pulse(fresh, 0, i), 0xFF000000u) << i;
            EXPECT_EQ(Op(fresh, 0, i), i == 2 ? 10 : 7) << i;
        }
        EXPECT_EQ(Pulse(fresh, 1, 1), 0xFF101010u);
        EXPECT_EQ(Pulse(fresh, 1, 9), 0xFF100000u);
    } else {
        // The first rotation comes with the sixth frame: each group of four turns by one place.
        for (int f = 0; f < 5; ++f)
            for (int i = 208; i < 240; ++i) ASSERT_EQ(Entry(fresh, f, i), Rgb(i)) << "frame " << f << " entry " << i;
        for (int k = 0; k < 8; ++k) {
            const int first = 208 + 4 * k;
            EXPECT_EQ(Entry(fresh, 5, first), Rgb(first + 1));
            EXPECT_EQ(Entry(fresh, 5, first + 3), Rgb(first));
        }
    }
    // Whatever was drawn before: the pulse rising, falling, in entry 9's second colour; the
    // rotation's count part way.
    for (int h : {1, 17, 45, 77}) EXPECT_EQ(ShownAfterReset(h, 130), fresh) << "after " << h << " frames";
}

INSTANTIATE_TEST_SUITE_P(Modes, ColourCycling, testing::ValuesIn(ModesWhere(HasColourCycles)), ModeName);

namespace {

class IdleScene : public cScene {
public:
    int RunFrame() override { return 1; }
};

// PresentFrame under DirectDraw, in window mode (parameter 1) and full screen (0): whether it waits
// for the display's vertical blank, seen on the headless host's virtual clock, which only a wait
// moves.
class StagePresentation : public testing::TestWithParam<int32_t> {
protected:
    void SetUp() override
    {
        HostSelect(HostKind::Headless);
        HostSetClockDriver(0);
        ResetGraphicsProfile();
        ASSERT_TRUE(DDInit(0, nullptr, 640, 480, 32, 0, GetParam(), 1, 60, 0, nullptr, nullptr, 0, 0));
        bWindowMode = GetParam();
        bTimerPacing = 0;
        rcClient = RECT{0, 0, 640, 480};
    }
    void TearDown() override
    {
        lpStagePlayScene = nullptr;
        g_Stage.m_nFrameRate = 0;
        SceneManager.FrameRate = 0;
        DDUnInit();
        ResetGraphicsProfile();
    }
};

}  // namespace

TEST_P(StagePresentation, AStageSetAboveSixtyFramesNeverWaitsForTheVerticalBlank)
{
    struct Case {
        const char* lpName;
        bool bStagePlays;
        int32_t nStageRate;   // the stage's own setting
        int32_t nPacing;      // the rate the frames are paced at
        bool bWaits;
    };
    const Case cases[] = {
        {"no stage: a menu paced at 120", false, 120, 120, true},
        {"a stage at 60", true, 60, 60, true},
        {"a stage at 61", true, 61, 61, false},
        {"a fast stage's fade-out, paced at 60 again", true, 120, 60, false},
        {"a stage at 60 paced faster", true, 60, 120, true},
    };
    IdleScene scene;
    uint32_t nStart = 100000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpName);
        lpStagePlayScene = c.bStagePlays ? &scene : nullptr;
        g_Stage.m_nFrameRate = c.nStageRate;
        SceneManager.FrameRate = c.nPacing;
        // Just past a blank, so that a wait for the next one moves the clock.
        nStart += 100000;
        HostSetVirtualTime(nStart + 1);
        PresentFrame();
        EXPECT_EQ(HostVirtualTime() != nStart + 1, c.bWaits);
    }
}

INSTANTIATE_TEST_SUITE_P(WindowAndFullScreen, StagePresentation, testing::Values(1, 0),
                         [](const testing::TestParamInfo<int32_t>& info) {
                             return std::string(info.param != 0 ? "Window" : "FullScreen");
                         });
