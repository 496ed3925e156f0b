// Stage play on every back end and depth, in one run, ending with tables:
//   crowd   a crowded stage: 200 characters running their flows, about 400 shots in flight and a
//           block in every cell, a whole frame stepped (every sub-step), drawn and presented;
//           beside it SDL drawing the same sprites (the same number of blocks, characters and
//           shots of the same sizes, keyed, over a full-screen background) and converting the
//           frame for display, in the same pixel format. The same crowd is also run widened to
//           400, 800 and 1,600 characters (the same density on a wider stage; the screen shows as
//           much as before), to show how the rules' cost grows with the characters.
//   demo    the demo project's busiest stage, its hero walking to and fro about his start,
//           jumping and shooting. It is played from a copy in which neither the characters nor
//           the blocks can end his play (see WriteDemoCopy), so that every frame measured is a
//           frame of play however the demo's stages change; a play that still ends before its
//           frames are measured ends the case with an error.
//   load    a 1,000 x 30-block stage (a block in every cell, 200 characters, 200 items): the
//           file read and the set-up that builds the play state from it.
//   floor   the memory copy of one 640 x 480 frame of 32-bit pixels.
// Everything runs as the player runs it: the demo project written to a temporary folder, its
// settings, palette and definitions loaded, the stage file read by the stage loader, the stage
// scene entered (its pictures loaded) and played by PlayStep on the headless host.
//
// Run: build/release/bench/bench_stage [--benchmark_repetitions=3]
// Every time is the smallest CPU time per iteration over the repetitions.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/BenchTable.h"
#include "data/AnimePattern.h"
#include "data/CommandParamTable.h"
#include "data/EdCommand.h"
#include "data/EdDatabase.h"
#include "data/EdFlow.h"
#include "data/EdPalette.h"
#include "data/EdStage.h"
#include "data/EdSystem.h"
#include "data/FieldListRecord.h"
#include "data/ProjectPaths.h"
#include "data/StageLoader.h"
#include "flows/CharaEffect.h"
#include "flows/ScreenEffect.h"
#include "media/graphics/ColorPalette.h"
#include "media/graphics/DDBlt.h"
#include "media/graphics/DDPalette.h"
#include "media/graphics/GraphicsState.h"
#include "media/graphics/SceneTarget.h"
#include "media/input/KeyInput.h"
#include "media/text/Font.h"
#include "objects/ObjectLinks.h"
#include "platform/graphics/GraphicsControl.h"
#include "platform/host/Host.h"
#include "records/SaveData.h"
#include "shell/GameStartup.h"
#include "shell/SceneManager.h"
#include "shell/ShellGlobals.h"
#include "shell/SystemIni.h"
#include "stage/BlockMap.h"
#include "stage/CharaList.h"
#include "stage/ItemList.h"
#include "stage/PlayState.h"
#include "stage/Player.h"
#include "stage/StagePlayScene.h"
#include "stage/StageStart.h"
#include "tools/demo/DemoProject.h"
#include "tools/demo/DemoStage.h"

namespace {

constexpr int32_t kFrameW = 640;
constexpr int32_t kFrameH = 480;
// Characters of the crowded stage: 10 per column of its width; the first is the one-screen crowd.
constexpr int32_t kCrowdSizes[] = {200, 400, 800, 1600};
constexpr int32_t kCrowdPerColumn = 10;
constexpr const char* kWideStage = "data\\stg4\\BenchWide.stg4_000";
// Frames of play before the stage is set up again (outside the timing): play keeps the shape it
// has after the first seconds and no stage end comes into the measurement.
constexpr int32_t kFramesPerPlay = 600;
// Frames of play after each set-up before the measurement: the crowd has fired its shots.
constexpr int32_t kWarmUpFrames = 180;
// Frames the demo's hero walks one way before he turns.
constexpr int32_t kWalkTurn = 40;

// ---- The project -------------------------------------------------------------------------------

std::string g_strDemoStage;   // the busiest of the demo's stages
constexpr const char* kDemoCopy = "data\\stg4\\BenchDemo.stg4_000";

std::string CrowdStagePath(int32_t nCharas)
{
    return "data\\stg4\\BenchCrowd" + std::to_string(nCharas) + ".stg4_000";
}

// The crowded stage, w x 15 blocks (one screen at w = 20): four floors of walkers (slimes,
// beetles, robots) and rows of fliers (bats, ghosts) between them, nLimit in all, the hero on the
// ground.
std::vector<std::string> CrowdRows(int32_t w, int32_t nLimit)
{
    std::vector<std::string> rows(15, std::string(static_cast<size_t>(w), ' '));
    const char walkers[] = "smr";
    const char fliers[] = "vo";
    for (int32_t floorRow : {2, 6, 10, 14}) rows[static_cast<size_t>(floorRow)] = std::string(static_cast<size_t>(w), 'S');
    rows[13][10] = 'P';
    int32_t n = 0;
    for (int32_t row : {13, 9, 5, 1})
        for (int32_t x = 0; x < w; ++x) {
            char& cell = rows[static_cast<size_t>(row)][static_cast<size_t>(x)];
            if (cell == ' ') cell = walkers[n++ % 3];
        }
    for (int32_t row : {3, 4, 7, 8, 11, 12, 0})
        for (int32_t x = 1; x < w && n < nLimit; ++x) rows[static_cast<size_t>(row)][static_cast<size_t>(x)] = fliers[n++ % 2];
    return rows;
}

// The wide stage, 1,000 x 30 blocks: ground, platforms every few columns, a character and an item
// every fifth column.
std::vector<std::string> WideRows()
{
    const int32_t w = 1000;
    std::vector<std::string> rows(30, std::string(static_cast<size_t>(w), ' '));
    for (int32_t row = 26; row < 30; ++row) rows[static_cast<size_t>(row)] = std::string(static_cast<size_t>(w), row == 26 ? '#' : 'E');
    for (int32_t x = 0; x < w; ++x) {
        if (x % 7 < 4) rows[static_cast<size_t>(10 + x % 13)][static_cast<size_t>(x)] = 'B';
        if (x % 5 == 0) rows[25][static_cast<size_t>(x)] = "smrvo"[x / 5 % 5];
        if (x % 5 == 2) rows[24][static_cast<size_t>(x)] = "chd*kf"[x / 5 % 6];
    }
    rows[25][1] = 'P';
    return rows;
}

bool WriteRows(const char* path, const std::vector<std::string>& rows)
{
    std::vector<const char*> lines;
    for (const std::string& row : rows) lines.push_back(row.c_str());
    std::string error;
    if (!WriteDemoStage(path, lines, "bench", &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    return true;
}

// Every empty cell of the stage gets a block its objects pass (the ladder of the demo's palette),
// so that the block map is full and every cell on screen is drawn.
void FillEmptyCells(cEdStage& stage)
{
    std::vector<char> used(static_cast<size_t>(stage.m_nWidth) * static_cast<size_t>(stage.m_nHeight), 0);
    cEdBlock filler;
    for (const cEdBlock& b : stage.m_vBlock) {
        used[static_cast<size_t>(b.m_nY) * static_cast<size_t>(stage.m_nWidth) + static_cast<size_t>(b.m_nX)] = 1;
        if (b.m_nHit == 0) filler = b;
    }
    for (int32_t y = 0; y < stage.m_nHeight; ++y)
        for (int32_t x = 0; x < stage.m_nWidth; ++x) {
            if (used[static_cast<size_t>(y) * static_cast<size_t>(stage.m_nWidth) + static_cast<size_t>(x)]) continue;
            cEdBlock b = filler;
            b.m_nX = static_cast<int16_t>(x);
            b.m_nY = static_cast<int16_t>(y);
            stage.m_vBlock.push_back(b);
        }
}

// A flow of the crowd's characters: one shot ahead that lives 2.6 seconds, about every 1.3 seconds, so that
// the crowd keeps about 400 shots in flight.
cEdFlow ShootingFlow()
{
    cEdFlow flow = cEdFlow::Default();
    flow.m_nTrigger = 0;
    cEdCommand cmd = cEdCommand::Default();
    cmd.m_nKind = 11;
    cmd.m_nTime = 1;
    cmd.NewShot();
    cEdShot& s = *cmd.m_lpShot;
    s.m_nCount = 1;
    s.m_nGraphic = 1;
    s.m_nSize = 1;
    s.m_nSpeed = 10;
    s.m_bLife = 1;
    s.m_nLife = 26;
    s.m_nBlockPass = 1;
    s.m_nPower = 1;
    flow.m_vCommand.push_back(cmd);
    cEdCommand wait = cEdCommand::Default();
    wait.m_nKind = 1;
    wait.m_nTime = 9;
    flow.m_vCommand.push_back(wait);
    return flow;
}

// A stage of the rows with its empty cells filled, changed by tweak before it is saved. The ladder
// the filler copies must be in the stage: one in the top-left corner, which the rows leave free.
bool WriteFilledStage(const char* path, std::vector<std::string> rows, const std::function<void(cEdStage&)>& tweak)
{
    rows[0][0] = 'H';
    if (!WriteRows(path, rows)) return false;
    cEdStage stage;
    if (!stage.LoadFromFile(path)) return false;
    FillEmptyCells(stage);
    tweak(stage);
    return stage.SaveToFile(path) != 0;
}

bool WriteCrowdStage(int32_t nCharas)
{
    const int32_t w = nCharas / kCrowdPerColumn;
    return WriteFilledStage(CrowdStagePath(nCharas).c_str(), CrowdRows(w, nCharas), [](cEdStage& stage) {
        stage.m_bTimeLimit = 0;
        for (cEdChara& c : stage.m_vChara) {
            if (c.m_nController == 0) {
                c.m_nInvincible = 1;   // the hero stays to watch the crowd
                continue;
            }
            c.m_vFlow.push_back(ShootingFlow());
        }
    });
}

bool WriteWideStage()
{
    return WriteFilledStage(kWideStage, WideRows(), [](cEdStage&) {});
}

// The demo's stage with the most characters and items (blocks decide between equals).
bool ChooseDemoStage()
{
    size_t best = 0;
    for (const char* path : DemoStoryFiles) {
        cEdStage stage;
        if (!stage.LoadFromFile(path)) return false;
        const size_t weight = (stage.m_vChara.size() + stage.m_vItem.size()) * 100000 + stage.m_vBlock.size();
        if (weight > best) {
            best = weight;
            g_strDemoStage = path;
        }
    }
    return !g_strDemoStage.empty();
}

// The busiest demo stage as the bench plays it: the same blocks, characters and items, drawn the
// same, but the hero cannot be hurt (his definition makes him invincible), the blocks deadly to
// him are plain solid ones, and there is no time limit. Play then goes on for as long as the hero
// keeps to his ground, which his walk about his start does.
bool WriteDemoCopy()
{
    cEdStage stage;
    if (!stage.LoadFromFile(g_strDemoStage.c_str())) return false;
    stage.m_bTimeLimit = 0;
    for (cEdBlock& b : stage.m_vBlock)
        if (b.m_nHit == 2) b.m_nHit = 1;
    for (cEdChara& c : stage.m_vChara)
        if (c.m_nController == 0) c.m_nInvincible = 1;
    return stage.SaveToFile(kDemoCopy) != 0;
}

// The demo project in a temporary folder, current from here on, with what start-up loads before
// the graphics: definitions, settings, tables and the common palette.
bool StartProject()
{
    char folder[] = "/tmp/stagebenchXXXXXX";
    if (mkdtemp(folder) == nullptr) return false;
    std::string error;
    if (!GenerateDemoProject(folder, &error)) {
        std::fprintf(stderr, "demo project: %s\n", error.c_str());
        return false;
    }
    if (chdir(folder) != 0) return false;
    g_nDataVersion = 751;
    g_bStripCR = 1;
    BuildCommandParamTable();
    if (!g_Database.LoadDatabase()) return false;
    CopyEffectWorkLists();
    BuildAnimePatterns(g_AnimePatternTable);
    BuildEffectTable(g_EffectPatternTable);
    BuildCharaEffectTables(g_CharaEffectTable, g_CharaEffectTableReversed);
    BuildScreenEffectTables(g_ScreenEffectTable, g_ScreenEffectTableReversed);
    if (!g_System.LoadFromFile("data\\System.dat")) return false;
    SetSystemIniDefaults(SystemIni, g_System.m_vOption);
    // The project's own settings (its glyph caches among them); each run sets the back end and depth.
    if (!ReadSystemIni("System.ini", SystemIni, g_System.m_vOption)) return false;
    if (!g_CommonPalette.LoadFromFile(ProjectPathTable[7])) return false;
    SceneManager.FrameRate = 60;
    InputStates.resize(std::max<size_t>(InputStates.size(), 1));
    if (!ChooseDemoStage() || !WriteDemoCopy()) return false;
    for (int32_t nCharas : kCrowdSizes)
        if (!WriteCrowdStage(nCharas)) return false;
    return WriteWideStage();
}

void RemoveProject()
{
    char cwd[4096];
    if (getcwd(cwd, sizeof(cwd)) == nullptr) return;
    const std::string folder = cwd;
    if (folder.rfind("/tmp/stagebench", 0) != 0) return;
    if (chdir("/tmp") != 0) return;
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

// ---- Our side ----------------------------------------------------------------------------------

// A back end running full screen on the headless host with the project's palette, transparent
// colour and fonts, as start-up leaves it.
class Graphics {
public:
    Graphics(const Config& c)
    {
        HostSelect(HostKind::Headless);
        GraphicsProfile p = GetGraphicsProfile();
        p.nDesktopBpp = static_cast<uint32_t>(c.depth == 8 ? 32 : c.depth);
        SetGraphicsProfile(p);
        SystemIni.Direct3D = c.backEnd;
        SystemIni.Bpp = c.depth;
        bWindowMode = 0;
        bTimerPacing = 0;
        if (!DDInit(c.backEnd, nullptr, kFrameW, kFrameH, c.depth, 0, 0, 1, 60, 0, SystemSurfaces, BitmapFileTable,
                    SystemSurfaceCount, 0))
            return;
        m_bInit = true;
        if (c.backEnd == 1 && lpDTCon != nullptr) LinkMirrorSurfaces();
        if (!LoadPaletteAndColourKey()) return;
        const int32_t debugSurface[1] = {kDebugSurface};
        if (!DDLoadBitmapTable(SystemSurfaces, debugSurface, 1)) return;
        // Start-up settles the descriptors' "as the settings say" glyph caches for its one back
        // end; the next configuration needs them back.
        std::copy(std::begin(DefaultFontDescs), std::end(DefaultFontDescs), m_savedFontDescs);
        m_bFonts = true;
        if (!StartFonts()) return;
        if (nBpp == 8 && !LoadHbtPalette(0)) return;
        m_bUp = true;
    }
    ~Graphics()
    {
        if (m_bFonts) {
            for (cFont& font : FontTable) ReleaseFont(&font);
            std::copy(std::begin(m_savedFontDescs), std::end(m_savedFontDescs), DefaultFontDescs);
        }
        for (DDSURFACEDATA& strip : FontDigitStrips) DDReleaseSurface(&strip);
        DDReleaseSurface(&SystemSurfaces[kDebugSurface]);
        if (m_bInit) DDUnInit();
        ResetGraphicsProfile();
    }
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;
    bool Up() const { return m_bUp; }

private:
    bool m_bInit = false, m_bFonts = false, m_bUp = false;
    FontDesc m_savedFontDescs[FONT_COUNT]{};
};

// The finished frame handed to the host, as the scene manager presents it (without the wait for
// the frame's time slot).
void Present()
{
    if (lpDTCon != nullptr && lpDevice != nullptr) {
        if (lpDTCon->bVirBackBuffer) DDCopyVirtualBackBuffer(&BackBuffer, &VirBackBuffer);
        DDEndScene();
        lpDevice->Present(nullptr, nullptr, nullptr, nullptr);
    } else if (PrimarySD.lpDDraw != nullptr && PrimarySD.lpDDraw->lpDDSurface != nullptr) {
        PrimarySD.lpDDraw->lpDDSurface->Flip(nullptr, 0);
    }
}

// The stage file loaded as a stage named at start-up is, and its scene entered and playing.
class StagePlay {
public:
    // bMoves: the hero walks, jumps and shoots (in the crowd it stands still, so that the crowd
    // stays whole and on screen).
    StagePlay(const std::string& path, bool bMoves) : m_bButtons(bMoves)
    {
        bDirectStage = 1;
        SceneManager.GameMode = 2;
        SceneManager.ModeHasRanking = 1;
        SceneManager.TitleChoice = 3;
        SceneManager.CurrentScene = kSceneStagePlay;
        SceneManager.PreviousScene = kSceneTitle;
        if (!StartFromStageFile(path.c_str(), 0)) return;
        m_lpScene = new cStagePlayScene;
        m_lpScene->Enter();
        if (m_lpScene->m_bSetupFailed != 0) return;
        m_lpScene->m_nPhase = 2;
        m_bUp = true;
    }
    ~StagePlay()
    {
        delete m_lpScene;
        bDirectStage = 0;
    }
    StagePlay(const StagePlay&) = delete;
    StagePlay& operator=(const StagePlay&) = delete;
    bool Up() const { return m_bUp; }

    // One frame with the hero's keys of frame n: walking right and left in turns, a jump and a
    // shot now and then. Each way lasts as long, so he stays about his start, however the
    // stage around it is laid out.
    void Frame(int32_t n)
    {
        cKeyInput& input = InputStates[0];
        input.m_wDirection = static_cast<uint16_t>(m_bButtons ? (n % (2 * kWalkTurn) < kWalkTurn ? 2 : 1) : 0);
        input.m_wButton = static_cast<uint16_t>(m_bButtons ? (n % 90 == 0 ? 1 : 0) | (n % 20 == 0 ? 2 : 0) : 0);
        m_lpScene->PlayStep();
        Present();
    }
    // Whether play goes on (no death display ended, no stage end, no pause).
    bool Playing() const { return m_lpScene->m_nPhase == 2 && !Player.empty() && Player[0].m_bDefeated == 0; }
    void Restart()
    {
        m_lpScene->SetStage(1, 0);
        m_lpScene->m_nPhase = 2;
    }
    cPlayState& State() { return *m_lpScene; }

private:
    cStagePlayScene* m_lpScene = nullptr;
    bool m_bButtons;
    bool m_bUp = false;
};

// What a frame of the crowd shows, the mean of every 30th frame measured: the SDL side draws as
// many sprites of the same sizes.
struct CrowdCounts {
    int32_t nCharas = 0, nOnScreen = 0, nShots = 0, nShotsOnScreen = 0, nBlocks = 0;
    int32_t nSamples = 0;
    void Add(const CrowdCounts& c)
    {
        nCharas += c.nCharas;
        nOnScreen += c.nOnScreen;
        nShots += c.nShots;
        nShotsOnScreen += c.nShotsOnScreen;
        nBlocks += c.nBlocks;
        ++nSamples;
    }
    CrowdCounts Mean() const
    {
        if (nSamples == 0) return *this;
        return {nCharas / nSamples, nOnScreen / nSamples, nShots / nSamples, nShotsOnScreen / nSamples,
                nBlocks / nSamples, 1};
    }
};
std::map<std::string, CrowdCounts> g_Counts;

CrowdCounts Count(cPlayState& state)
{
    CrowdCounts c;
    for (cChara& chara : CharaList) {
        ++c.nCharas;
        if (chara.m_bOnScreen != 0) ++c.nOnScreen;
    }
    for (cShot& shot : state.m_ShotList) {
        ++c.nShots;
        if (shot.IsOnScreen() != 0) ++c.nShotsOnScreen;
    }
    // Every cell holds a block: a screen shows 21 x 16 cells once it is scrolled off the grid.
    c.nBlocks = std::min(g_Stage.m_nWidth, 21) * std::min(g_Stage.m_nHeight, 16);
    return c;
}

void OursStage(benchmark::State& state, const Config& c, const std::string& path, const char* countKey)
{
    Graphics g(c);
    if (!g.Up()) return state.SkipWithError("back end did not start");
    StagePlay play(path, countKey == nullptr);
    if (!play.Up()) return state.SkipWithError("stage did not start");
    // Frames of play since the last set-up. Play is set up again after kFramesPerPlay frames;
    // a play that ends before that ends the case, since setting it up again after every end
    // would measure little but the set-ups (and nothing at all where it ends in the warm-up).
    int32_t n = 0;
    auto playTo = [&](int32_t nUntil) {
        while (n < nUntil) {
            play.Frame(n++);
            if (!play.Playing()) {
                state.SkipWithError(("play ended " + std::to_string(n) + " frames after the set-up").c_str());
                return false;
            }
        }
        return true;
    };
    if (!playTo(kWarmUpFrames)) return;
    CrowdCounts counts;
    for (auto _ : state) {
        if (n >= kFramesPerPlay) {
            state.PauseTiming();
            play.Restart();
            n = 0;
            if (!playTo(kWarmUpFrames)) break;   // the error has stopped the timing
            state.ResumeTiming();
        }
        if (!playTo(n + 1)) break;
        if (countKey != nullptr && n % 30 == 0) counts.Add(Count(play.State()));
    }
    if (countKey != nullptr) g_Counts[countKey] = counts.Mean();
}

void OursLoadFile(benchmark::State& state)
{
    for (auto _ : state) {
        if (!LoadStageFile(kWideStage, 0, &g_StageStart)) return state.SkipWithError("stage did not load");
    }
}

// The set-up of a stage entered anew: the last stage's objects and block map are gone (outside
// the timing), as after the scene of another stage.
void OursSetUp(benchmark::State& state)
{
    Graphics g(kConfigs[1]);
    if (!g.Up()) return state.SkipWithError("back end did not start");
    StagePlay play(kWideStage, false);
    if (!play.Up()) return state.SkipWithError("stage did not start");
    for (auto _ : state) {
        state.PauseTiming();
        ClearStageObjects(play.State());
        BlockMap.Clear();
        state.ResumeTiming();
        play.State().SetStage(0, 0);
    }
}

void FrameCopy(benchmark::State& state)
{
    std::vector<uint32_t> from(static_cast<size_t>(kFrameW) * kFrameH, 0x00123456u), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
        benchmark::ClobberMemory();
    }
}

// ---- SDL ---------------------------------------------------------------------------------------

Uint32 SdlFormat(int32_t depth)
{
    return depth == 8 ? SDL_PIXELFORMAT_INDEX8 : depth == 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888;
}

// A picture in the mode's pixel format: round shapes in 32-pixel cells, about a third of it
// transparent (the colour key) when keyed.
SDL_Surface* SdlPicture(int32_t w, int32_t h, int32_t depth, bool keyed)
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, depth, SdlFormat(depth));
    if (s->format->palette) {
        SDL_Color colours[256];
        for (int32_t i = 0; i < 256; ++i)
            colours[i] = {static_cast<Uint8>(i), static_cast<Uint8>(255 - i), static_cast<Uint8>(i * 7), 255};
        SDL_SetPaletteColors(s->format->palette, colours, 0, 256);
    }
    const uint32_t key = depth == 8 ? 0 : depth == 16 ? 0xF81F : 0xFF00FF;
    for (int32_t y = 0; y < h; ++y) {
        auto* row = static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
        for (int32_t x = 0; x < w; ++x) {
            const int32_t dx = x % 32 * 2 - 31, dy = y % 32 * 2 - 31;
            const bool hole = keyed && dx * dx + dy * dy > 30 * 30;
            const uint32_t v = hole ? key : static_cast<uint32_t>(1 + (x * 3 + y * 5) % 200) * 0x010203u % (depth == 16 ? 0xF000u : 0xF00000u);
            if (depth == 8)
                row[x] = static_cast<uint8_t>(hole ? 0 : 1 + (x * 3 + y * 5) % 255);
            else if (depth == 16)
                std::memcpy(row + x * 2, &v, 2);
            else
                std::memcpy(row + x * 4, &v, 4);
        }
    }
    if (keyed) SDL_SetColorKey(s, SDL_TRUE, key);
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
    return s;
}

// The key of a crowd's counts and the name of its benchmark: "crowd/DD32/ours" for the one-screen
// crowd, "crowd800/DD32/ours" for a widened one.
std::string CrowdName(int32_t nCharas, const Config& c, const char* side)
{
    const std::string size = nCharas == kCrowdSizes[0] ? "" : std::to_string(nCharas);
    return "crowd" + size + "/" + c.name + "/" + side;
}

void SdlCrowd(benchmark::State& state, const Config& c, const std::string& countKey)
{
    const auto it = g_Counts.find(countKey);
    if (it == g_Counts.end()) return state.SkipWithError("our crowd did not run");
    const CrowdCounts& n = it->second;
    SDL_Surface* screen = SdlPicture(kFrameW, kFrameH, c.depth, false);
    SDL_Surface* background = SdlPicture(kFrameW, kFrameH, c.depth, false);
    SDL_Surface* blocks = SdlPicture(256, 256, c.depth, true);
    SDL_Surface* charas = SdlPicture(256, 256, c.depth, true);
    SDL_Surface* shots = SdlPicture(64, 64, c.depth, true);
    SDL_Surface* shown = SDL_CreateRGBSurfaceWithFormat(0, kFrameW, kFrameH, 32, SDL_PIXELFORMAT_ARGB8888);
    auto blit = [&](SDL_Surface* from, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t x, int32_t y) {
        SDL_Rect src{sx, sy, w, h}, dst{x, y, w, h};
        SDL_BlitSurface(from, &src, screen, &dst);
    };
    for (auto _ : state) {
        blit(background, 0, 0, kFrameW, kFrameH, 0, 0);
        for (int32_t i = 0; i < n.nBlocks; ++i) blit(blocks, i % 8 * 32, i / 8 % 8 * 32, 32, 32, i % 21 * 32 - 16, i / 21 % 16 * 32 - 16);
        for (int32_t i = 0; i < n.nOnScreen; ++i) blit(charas, i % 8 * 32, i / 8 % 8 * 32, 32, 32, (i * 97) % 640 - 16, (i * 61) % 480 - 16);
        for (int32_t i = 0; i < n.nShotsOnScreen; ++i) blit(shots, i % 4 * 16, i / 4 % 4 * 16, 16, 16, (i * 89) % 640 - 8, (i * 53) % 480 - 8);
        SDL_Rect all{0, 0, kFrameW, kFrameH};
        SDL_BlitSurface(screen, nullptr, shown, &all);
    }
    for (SDL_Surface* s : {screen, background, blocks, charas, shots, shown}) SDL_FreeSurface(s);
}

// ---- Registration and the tables -----------------------------------------------------------------

void RegisterAll()
{
    for (int32_t nCharas : kCrowdSizes)
        for (const Config& c : kConfigs) {
            const std::string key = CrowdName(nCharas, c, "ours");
            Register(key, [c, key, nCharas](benchmark::State& s) {
                OursStage(s, c, CrowdStagePath(nCharas), key.c_str());
            });
            Register(CrowdName(nCharas, c, "sdl"), [c, key](benchmark::State& s) { SdlCrowd(s, c, key); });
        }
    for (const Config& c : kConfigs)
        Register(std::string("demo/") + c.name + "/ours",
                 [c](benchmark::State& s) { OursStage(s, c, kDemoCopy, nullptr); });
    // The stage loader reads on its own thread: the CPU time of every thread counts.
    benchmark::RegisterBenchmark("load/file", OursLoadFile)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
    Register("load/setup", OursSetUp);
    Register("floor/frame copy", FrameCopy);
}

std::string Ms(double us)
{
    char text[32];
    if (us < 0)
        std::snprintf(text, sizeof(text), "%9s", "-");
    else
        std::snprintf(text, sizeof(text), "%9.3f", us / 1000.0);
    return text;
}

std::string Ratio(double a, double b)
{
    char text[32];
    if (a < 0 || b <= 0)
        std::snprintf(text, sizeof(text), "%7s", "-");
    else
        std::snprintf(text, sizeof(text), "%7.2f", a / b);
    return text;
}

void PrintTables(const TableReporter& r)
{
    const double floor = r.Best("floor/frame copy");
    std::printf("\nTimes in milliseconds of CPU per frame (best of the repetitions). Floor: one 640 x 480 x 32-bit "
                "frame copied, %s ms.\n", Ms(floor).c_str());

    std::printf("\nCrowded stage (200 characters with flows, shots, a block in every cell), whole frame stepped,\n"
                "drawn and presented; SDL drawing as many sprites and converting the frame. Budget: 16.7 ms.\n");
    std::printf("%-6s %9s %9s %7s %7s %7s   %s\n", "mode", "ours", "SDL", "/SDL", "/floor", "%60Hz", "on screen (chars, shots, blocks) / all");
    for (const Config& c : kConfigs) {
        const std::string key = CrowdName(kCrowdSizes[0], c, "ours");
        const double ours = r.Best(key);
        const double sdl = r.Best(CrowdName(kCrowdSizes[0], c, "sdl"));
        const CrowdCounts n = g_Counts.count(key) ? g_Counts[key] : CrowdCounts{};
        char budget[16];
        std::snprintf(budget, sizeof(budget), "%6.1f%%", ours < 0 ? 0.0 : ours / 16667.0 * 100.0);
        std::printf("%-6s %s %s %s %s %s   %d, %d, %d / %d, %d\n", c.name, Ms(ours).c_str(), Ms(sdl).c_str(),
                    Ratio(ours, sdl).c_str(), Ratio(ours, floor).c_str(), budget, n.nOnScreen, n.nShotsOnScreen,
                    n.nBlocks, n.nCharas, n.nShots);
    }

    std::printf("\nThe crowd widened: the same density of characters on a wider stage, one screen drawn. Goal:\n"
                "x800 at most 4.0, x1600 at most 8.0, and 200 characters at most 1.2 ms.\n");
    std::printf("%-6s", "mode");
    for (int32_t nCharas : kCrowdSizes) std::printf(" %9d", nCharas);
    for (int32_t nCharas : kCrowdSizes) std::printf(" %9s", ("SDL " + std::to_string(nCharas)).c_str());
    for (size_t i = 1; i < std::size(kCrowdSizes); ++i) std::printf(" %7s", ("x" + std::to_string(kCrowdSizes[i])).c_str());
    std::printf("  goal\n");
    for (const Config& c : kConfigs) {
        std::vector<double> ours;
        for (int32_t nCharas : kCrowdSizes) ours.push_back(r.Best(CrowdName(nCharas, c, "ours")));
        std::printf("%-6s", c.name);
        for (double t : ours) std::printf(" %s", Ms(t).c_str());
        for (int32_t nCharas : kCrowdSizes) std::printf(" %s", Ms(r.Best(CrowdName(nCharas, c, "sdl"))).c_str());
        for (size_t i = 1; i < ours.size(); ++i) std::printf(" %s", Ratio(ours[i], ours[0]).c_str());
        static_assert(std::size(kCrowdSizes) == 4, "the goal reads 200, 800 and 1,600");
        const bool bRan = ours[0] > 0 && ours[2] > 0 && ours[3] > 0;
        const bool bMet = ours[0] <= 1200.0 && ours[2] <= 4.0 * ours[0] && ours[3] <= 8.0 * ours[0];
        std::printf("  %s\n", !bRan ? "" : bMet ? "met" : "MISSED");
    }

    double fastest = -1;
    for (const Config& c : kConfigs) {
        const double t = r.Best(std::string("demo/") + c.name + "/ours");
        if (t > 0 && (fastest < 0 || t < fastest)) fastest = t;
    }
    std::printf("\nThe demo's busiest stage (%s), whole frame; goal: the fastest at most 2 ms, every other\n"
                "within 2x of it.\n", g_strDemoStage.c_str());
    std::printf("%-6s %9s %7s %7s  %s\n", "mode", "ours", "/best", "/floor", "goal");
    for (const Config& c : kConfigs) {
        const double t = r.Best(std::string("demo/") + c.name + "/ours");
        if (t < 0) {
            std::printf("%-6s %s %7s %7s\n", c.name, Ms(t).c_str(), "-", "-");
            continue;
        }
        const bool met = t == fastest ? t <= 2000.0 : t <= 2.0 * fastest;
        std::printf("%-6s %s %s %s  %s\n", c.name, Ms(t).c_str(), Ratio(t, fastest).c_str(), Ratio(t, floor).c_str(),
                    met ? "met" : "MISSED");
    }

    const double file = r.Best("load/file/process_time"), setup = r.Best("load/setup");
    std::printf("\nA 1,000 x 30-block stage (30,000 blocks, 200 characters, 200 items); goal: under 50 ms.\n");
    std::printf("%-16s %9s %7s\n", "step", "ms", "/floor");
    std::printf("%-16s %s %s\n", "file read", Ms(file).c_str(), Ratio(file, floor).c_str());
    std::printf("%-16s %s %s\n", "set-up", Ms(setup).c_str(), Ratio(setup, floor).c_str());
    const double total = file < 0 || setup < 0 ? -1 : file + setup;
    std::printf("%-16s %s %s  %s\n", "load", Ms(total).c_str(), Ratio(total, floor).c_str(),
                total < 0 ? "" : total < 50000.0 ? "met" : "MISSED");
}

}   // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!StartProject()) {
        std::fprintf(stderr, "the demo project could not be made and loaded\n");
        RemoveProject();
        return 1;
    }
    RegisterAll();
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintTables(reporter);
    benchmark::Shutdown();
    RemoveProject();
    return 0;
}
