// The generated demo project: it loads back through the player's own loaders, every system
// bitmap exists with the size and palette the drawing code expects, each greeting tells what the
// stage's key does, the blend tables mix colours, and the generator writes the same bytes on every
// run.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <queue>

#include "data/EdDatabase.h"
#include "data/EdSystem.h"
#include "data/EdPalette.h"
#include "data/EdStage.h"
#include "data/EdWorldMap.h"
#include "data/StageLoader.h"
#include "platform/graphics/BitmapFile.h"
#include "tools/demo/DemoFlows.h"
#include "tools/demo/DemoProject.h"
#include "tools/demo/DemoStage.h"
#include "tests/tools/DemoProjectFixture.h"

namespace {

using namespace demotest;

TEST_F(DemoProjectTest, SettingsAndDatabaseLoadThroughThePlayersLoaders)
{
    cEdSystem system;
    ASSERT_EQ(system.LoadFromFile("data\\System.dat"), 1);
    EXPECT_EQ(system.m_strGameTitle, "Sample Game");
    ASSERT_EQ(system.m_vSoundFile.size(), 17u);
    for (const std::string& file : system.m_vSoundFile) {
        SCOPED_TRACE(file);
        EXPECT_NE(GetFileAttributes(file.c_str()), INVALID_FILE_ATTRIBUTES);
    }

    // The options screen labels each value it shows: entry k of the list is option kind k (palette
    // pattern, music, volume, ranking mode, name, back); the palette pattern, which only the 8-bit
    // display uses, is not offered.
    const char* const kOptionLabels[6] = {"Palette", "Music", "Sound", "Ranking", "Name", "Back"};
    ASSERT_EQ(system.m_vOptionMenu.size(), 6u);
    for (size_t k = 0; k < 6; ++k) {
        EXPECT_EQ(system.m_vOptionMenu[k].m_strText, kOptionLabels[k]) << k;
        EXPECT_EQ(system.m_vOptionMenu[k].m_bEnabled, k == 0 ? 0 : 1) << k;
    }

    g_Database.SetDefaults();
    ASSERT_EQ(g_Database.LoadDatabase(), 1);
    ASSERT_GE(g_Database.m_vSound.size(), 3u);
    for (size_t i = 1; i < g_Database.m_vSound.size(); ++i) {
        SCOPED_TRACE(g_Database.m_vSound[i].m_strFile);
        EXPECT_NE(GetFileAttributes(g_Database.m_vSound[i].m_strFile.c_str()), INVALID_FILE_ATTRIBUTES);
    }
    // Every menu scene's music names a database entry whose file exists.
    for (int32_t bgm : system.m_vSystemBgm) {
        ASSERT_GT(bgm, 0);
        ASSERT_LT(static_cast<size_t>(bgm), g_Database.m_vBgm.size());
        EXPECT_NE(GetFileAttributes(g_Database.m_vBgm[static_cast<size_t>(bgm)].m_strFile.c_str()), INVALID_FILE_ATTRIBUTES);
    }
    g_Database.SetDefaults();
}

// Every text the project stores is plain ASCII, the English of the README: what the player shows
// (system texts, menus, status names, map and stage names, messages) and the names the editor
// lists.
class cTextWalk {
public:
    void Text(const std::string& text, const std::string& where)
    {
        ++m_nTexts;
        for (const char ch : text) {
            if (static_cast<unsigned char>(ch) < 0x80) continue;
            ADD_FAILURE() << where << ": \"" << text << "\" is not plain ASCII";
            return;
        }
    }
    void Commands(const std::vector<cEdCommand>& commands, const std::string& where)
    {
        for (const cEdCommand& cmd : commands) {
            Text(cmd.m_strText, where + " command");
            for (const cEdFlow& flow : cmd.m_vFlow) Flow(flow, where + " command's flow");
        }
    }
    void Flow(const cEdFlow& flow, const std::string& where)
    {
        Text(flow.m_strName, where);
        Commands(flow.m_vCommand, where);
    }
    void Definitions(const std::vector<cEdBlock>& blocks, const std::vector<cEdChara>& charas,
                     const std::vector<cEdItem>& items, const std::string& where)
    {
        for (const cEdBlock& b : blocks) Text(b.m_strName, where + " block");
        for (const cEdChara& c : charas) {
            Text(c.m_strName, where + " character");
            for (const cEdFlow& flow : c.m_vFlow) Flow(flow, where + " " + c.m_strName + "'s flow");
        }
        for (const cEdItem& i : items) {
            Text(i.m_strName, where + " item");
            Commands(i.m_vCommand, where + " " + i.m_strName);
        }
    }
    template <class T>
    void Names(const std::vector<T>& list, const std::string& where)
    {
        for (const T& entry : list) Text(entry.m_strName, where);
    }
    int m_nTexts = 0;
};

TEST_F(DemoProjectTest, EveryTextIsPlainAscii)
{
    cTextWalk walk;
    cEdSystem system;
    ASSERT_EQ(system.LoadFromFile("data\\System.dat"), 1);
    walk.Text(system.m_strGameTitle, "game title");
    for (size_t i = 0; i < system.m_vText.size(); ++i) walk.Text(system.m_vText[i], "system text " + std::to_string(i));
    for (const auto* menu : {&system.m_vTitleMenu, &system.m_vMapMenu, &system.m_vOptionMenu})
        for (const cEdSystemText& item : *menu) walk.Text(item.m_strText, "menu item");
    for (const std::string& name : system.m_vRankingModeName) walk.Text(name, "ranking mode");
    walk.Names(system.m_vStatus, "status item");

    g_Database.SetDefaults();
    ASSERT_EQ(g_Database.LoadDatabase(), 1);
    for (const cEdAnimeSet& set : g_Database.m_vAnimeSet) {
        walk.Text(set.m_strName, "animation set");
        walk.Names(set.m_vAnimes, "animation set " + set.m_strName);
    }
    walk.Names(g_Database.m_vAnime, "animation");
    walk.Names(g_Database.m_vBmpCharaExc, "character bitmap");
    walk.Names(g_Database.m_vSwordType, "sword type");
    walk.Names(g_Database.m_vEffect, "effect");
    walk.Names(g_Database.m_vCharaEffect, "character effect");
    walk.Names(g_Database.m_vScrEffect, "screen effect");
    walk.Names(g_Database.m_vPicture, "picture");
    walk.Names(g_Database.m_vSound, "sound");
    walk.Names(g_Database.m_vBgm, "music");
    g_Database.SetDefaults();

    cEdWorldMap map;
    ASSERT_EQ(map.LoadFromFile("data\\WorldMap.dat"), 1);
    walk.Text(map.m_strName, "world map");
    for (const cEdWorldMapChip& chip : map.m_vChip) {
        walk.Text(chip.m_strName, "map chip");
        walk.Text(chip.m_strText, "map chip " + chip.m_strName);
    }
    for (const auto* entries : {&map.m_vEntry, &map.m_vEntry2})
        for (const cEdWorldEntry& entry : *entries) {
            walk.Text(entry.m_strName, "map entry");
            for (const cEdWorldEntryItem& item : entry.m_vEntryItem) walk.Text(item.m_strTitle, "map entry " + entry.m_strName);
        }

    cEdPalette palette;
    ASSERT_EQ(palette.LoadFromFile("data\\CommonPalette.cplt4"), 1);
    walk.Definitions(palette.m_vBlock, palette.m_vChara, palette.m_vItem, "palette");
    std::vector<const char*> files(std::begin(DemoStoryFiles), std::end(DemoStoryFiles));
    files.insert(files.end(), std::begin(DemoChallengeFiles), std::end(DemoChallengeFiles));
    for (const char* file : files) {
        SCOPED_TRACE(file);
        cEdStage stage;
        ASSERT_EQ(stage.LoadFromFile(file), 1);
        walk.Text(stage.m_strName, "stage name");
        walk.Definitions(stage.m_vBlock, stage.m_vChara, stage.m_vItem, "stage");
        walk.Definitions(stage.m_vPaletteBlock, stage.m_vPaletteChara, stage.m_vPaletteItem, "stage palette");
        for (const cEdStageText& text : stage.m_vText) walk.Text(text.m_strText, "stage text");
    }
    EXPECT_GT(walk.m_nTexts, 200);
}

// "System.ini" chooses a window through Direct3D at 32 bits (no start dialog), the player's
// dialogs in English, names only keys of the project's option list and ends with "Exit".
TEST_F(DemoProjectTest, SystemIniSelectsAWindowWithoutTheStartDialog)
{
    cEdSystem system;
    ASSERT_EQ(system.LoadFromFile("data\\System.dat"), 1);
    const Bytes bytes = ReadProjectFile("System.ini");
    const std::string text(bytes.begin(), bytes.end());
    std::map<std::string, std::string> values;
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        ASSERT_NE(end, std::string::npos) << "every line ends with CR LF";
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Exit");
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        const size_t eq = lines[i].find('=');
        ASSERT_NE(eq, std::string::npos) << lines[i];
        const std::string key = lines[i].substr(0, eq);
        bool bKnown = false;
        for (const cEdSystemOption& option : system.m_vOption) bKnown = bKnown || option.m_strName == key;
        EXPECT_TRUE(bKnown) << key;
        values[key] = lines[i].substr(eq + 1);
    }
    EXPECT_EQ(values["Direct3D"], "1");
    EXPECT_EQ(values["WindowMode"], "1");
    EXPECT_EQ(values["Bpp"], "32");
    EXPECT_EQ(values["English"], "1");
}

TEST_F(DemoProjectTest, WorldMapLoadsAndItsStagePlacesAreReachableFromTheStart)
{
    cEdWorldMap map;
    ASSERT_EQ(map.LoadFromFile("data\\WorldMap.dat"), 1);
    ASSERT_EQ(map.m_vEntry.size(), 3u);
    // One stage may be walked past; the others must be played.
    int32_t nPassable = 0;
    for (const cEdWorldEntry& entry : map.m_vEntry) nPassable += entry.m_vEntryItem.at(0).m_bStopOnPlace != 0;
    EXPECT_EQ(nPassable, 1);
    const auto passable = [&](int32_t x, int32_t y) {
        if (x < 0 || y < 0 || x >= map.m_nWidth || y >= map.m_nHeight) return false;
        const int32_t chip = map.CellAt(x, y);
        if (map.FindEntryAt(x, y)) return true;
        return chip >= 0 && static_cast<size_t>(chip) < map.m_vChip.size() && map.m_vChip[static_cast<size_t>(chip)].m_bBlocked == 0;
    };
    ASSERT_TRUE(passable(map.m_nStartX, map.m_nStartY));
    // Flood the passable cells from the start, counting the steps to each.
    std::vector<int32_t> steps(static_cast<size_t>(map.m_nWidth * map.m_nHeight), -1);
    std::queue<std::pair<int32_t, int32_t>> open;
    open.push({map.m_nStartX, map.m_nStartY});
    steps[static_cast<size_t>(map.m_nStartY * map.m_nWidth + map.m_nStartX)] = 0;
    while (!open.empty()) {
        const auto [x, y] = open.front();
        open.pop();
        const int32_t d[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& step : d) {
            const int32_t nx = x + step[0], ny = y + step[1];
            if (!passable(nx, ny) || steps[static_cast<size_t>(ny * map.m_nWidth + nx)] >= 0) continue;
            steps[static_cast<size_t>(ny * map.m_nWidth + nx)] = steps[static_cast<size_t>(y * map.m_nWidth + x)] + 1;
            open.push({nx, ny});
        }
    }
    // The road meets the stages in the order of their numbers, and a stage that waits for a clear
    // waits for one before it.
    std::map<int32_t, int32_t> stepsToStage;
    for (const cEdWorldEntry& entry : map.m_vEntry) {
        SCOPED_TRACE(entry.m_nX * 100 + entry.m_nY);
        const int32_t nSteps = steps[static_cast<size_t>(entry.m_nY * map.m_nWidth + entry.m_nX)];
        EXPECT_GE(nSteps, 0);
        ASSERT_EQ(entry.m_vEntryItem.size(), 1u);
        const cEdWorldEntryItem& item = entry.m_vEntryItem[0];
        EXPECT_EQ(item.m_nKind, 0);
        EXPECT_FALSE(item.m_strStageFile.empty());
        EXPECT_LT(item.m_nNeedFlag, item.m_nStageNo);
        stepsToStage[item.m_nStageNo] = nSteps;
    }
    ASSERT_EQ(stepsToStage.size(), 3u);
    EXPECT_EQ(stepsToStage.begin()->first, 1);
    for (auto it = std::next(stepsToStage.begin()); it != stepsToStage.end(); ++it)
        EXPECT_GT(it->second, std::prev(it)->second) << "stage " << it->first << " is reached before stage " << std::prev(it)->first;
}

// Opaque pixels of a rectangle of a bitmap; none lie beyond its edges.
int32_t CountOpaque(const DECODEDBITMAP& b, int32_t x, int32_t y, int32_t w, int32_t h)
{
    int32_t n = 0;
    for (int32_t j = y; j < y + h && j < b.nHeight; ++j) {
        for (int32_t i = x; i < x + w && i < b.nWidth; ++i) n += DecodedBitmapRaw(b, i, j) != 0;
    }
    return n;
}

// The cell a definition's graphic is drawn from holds a picture: blocks at ((n / 15) x 32,
// (n mod 15) x 32) of the block sheet, characters at column 0 of row n mod 15 of character sheet
// n / 15 + 1, items at ((n / 15) x 64, (n mod 15) x 32) of the item sheet.
void ExpectGraphicDrawn(int8_t kind, int16_t n, int32_t minOpaque)
{
    SCOPED_TRACE("graphic kind " + std::to_string(kind) + " number " + std::to_string(n));
    ASSERT_GT(n, 0);
    std::string path;
    int32_t x = 0, y = (n % 15) * 32;
    if (kind == 0) {
        path = "bmp\\Block.bmp";
        x = (n / 15) * 32;
    } else if (kind == 1) {
        path = "bmp\\Character" + std::to_string(n / 15 + 1) + ".bmp";
    } else {
        ASSERT_EQ(kind, 2);
        path = "bmp\\Item.bmp";
        x = (n / 15) * 64;
    }
    DECODEDBITMAP b;
    std::string error;
    ASSERT_TRUE(LoadBitmapFile(path.c_str(), &b, &error)) << error;
    EXPECT_GE(CountOpaque(b, x, y, 32, 32), minOpaque);
}

TEST_F(DemoProjectTest, CommonPaletteLoadsWithDrawnDefinitions)
{
    // As at start-up: the database first, which the palette's references are checked against.
    g_Database.SetDefaults();
    ASSERT_EQ(g_Database.LoadDatabase(), 1);
    cEdPalette palette;
    ASSERT_EQ(palette.LoadFromFile("data\\CommonPalette.cplt4"), 1);
    EXPECT_GE(palette.m_vBlock.size(), 6u);
    EXPECT_GE(palette.m_vChara.size(), 4u);
    EXPECT_GE(palette.m_vItem.size(), 4u);
    int32_t heroes = 0;
    for (size_t i = 1; i < palette.m_vBlock.size(); ++i) ExpectGraphicDrawn(palette.m_vBlock[i].m_nGraphicKind, palette.m_vBlock[i].m_nGraphicIndex, 100);
    for (size_t i = 1; i < palette.m_vChara.size(); ++i) {
        ExpectGraphicDrawn(palette.m_vChara[i].m_nGraphicKind, palette.m_vChara[i].m_nGraphicIndex, 100);
        heroes += palette.m_vChara[i].m_nController == 0;
    }
    EXPECT_EQ(heroes, 1);
    int32_t stars = 0;
    for (size_t i = 1; i < palette.m_vItem.size(); ++i) {
        const cEdItem& item = palette.m_vItem[i];
        ExpectGraphicDrawn(item.m_nGraphicKind, item.m_nGraphicIndex, 100);
        // The star sounds when taken: the saved palette keeps its reference to the project's sound.
        if (item.m_nGraphicIndex != ItemStar) continue;
        ++stars;
        EXPECT_EQ(item.m_nSound, SoundPowerUp);
    }
    EXPECT_EQ(stars, 1);
    g_Database.SetDefaults();
}

// Every stage the world map leads to, and the second part the riverside path's first leads to,
// loads through the stage loader with a hero standing on solid ground, enemies and items to meet,
// a key whose taking clears the stage (the end the map waits for), every
// placement drawn from a filled cell, and every sign inside the stage.
TEST_F(DemoProjectTest, StagesOfTheWorldMapLoadWithAHeroOnGroundEnemiesItemsAndAGoal)
{
    g_Database.SetDefaults();
    ASSERT_EQ(g_Database.LoadDatabase(), 1);
    ASSERT_EQ(g_CommonPalette.LoadFromFile("data\\CommonPalette.cplt4"), 1);
    cEdWorldMap map;
    ASSERT_EQ(map.LoadFromFile("data\\WorldMap.dat"), 1);
    // The world map's stages, and the challenge stages by the names the challenge select builds
    // ("data\stg4\cNN-1." and the newest numbered file).
    std::vector<std::pair<std::string, int32_t>> files;
    for (const cEdWorldEntry& entry : map.m_vEntry) files.push_back({entry.m_vEntryItem[0].m_strStageFile, 0});
    // The riverside path's second part, to which the first part's key leads.
    files.push_back({DemoStoryFiles[2], 0});
    cEdSystem system;
    ASSERT_EQ(system.LoadFromFile("data\\System.dat"), 1);
    EXPECT_EQ(system.m_nChallengeStages, 3);
    for (int32_t n = 1; n <= system.m_nChallengeStages; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, "data\\stg4\\c%02d-1.stg4", n);
        files.push_back({name, 1});
    }
    for (const auto& [file, useLatest] : files) {
        SCOPED_TRACE(file);
        ASSERT_EQ(LoadStageFile(file.c_str(), useLatest, &g_StageStart), 1);
        const cEdStage& stage = g_Stage;
        ASSERT_GT(stage.m_nWidth, 20);
        ASSERT_GE(stage.m_nHeight, 15);
        const int32_t hero = stage.FindHero();
        ASSERT_GE(hero, 0);
        std::vector<int8_t> solid(static_cast<size_t>(stage.m_nWidth * stage.m_nHeight), 0);
        for (const cEdBlock& b : stage.m_vBlock) {
            ASSERT_GE(b.m_nX, 0);
            ASSERT_LT(b.m_nX, stage.m_nWidth);
            ASSERT_GE(b.m_nY, 0);
            ASSERT_LT(b.m_nY, stage.m_nHeight);
            solid[static_cast<size_t>(b.m_nY * stage.m_nWidth + b.m_nX)] = b.m_nHit;
        }
        const cEdChara& h = stage.m_vChara[static_cast<size_t>(hero)];
        ASSERT_LT(h.m_nY + 1, stage.m_nHeight);
        EXPECT_EQ(solid[static_cast<size_t>((h.m_nY + 1) * stage.m_nWidth + h.m_nX)], 1) << "ground under the hero";
        EXPECT_EQ(solid[static_cast<size_t>(h.m_nY * stage.m_nWidth + h.m_nX)], 0) << "room for the hero";
        // His Left and Right flows are plain moves, which turn only a character whose facing is free.
        EXPECT_EQ(h.m_bFixedDir, 0) << "the hero cannot turn to the way he walks";
        int32_t enemies = 0;
        for (const cEdChara& c : stage.m_vChara) {
            enemies += c.m_nController != 0;
            ExpectGraphicDrawn(c.m_nGraphicKind, c.m_nGraphicIndex, 100);
        }
        EXPECT_GE(enemies, 3);
        EXPECT_GE(stage.m_vItem.size(), 3u);
        int32_t goals = 0;
        for (const cEdItem& i : stage.m_vItem) {
            ExpectGraphicDrawn(i.m_nGraphicKind, i.m_nGraphicIndex, 100);
            for (const cEdCommand& cmd : i.m_vCommand) goals += cmd.m_nFamily != 0 && cmd.m_nKind == 2;
        }
        EXPECT_GE(goals, 1) << "no key clears the stage";
        // A sign stands at a place of the stage, its text in the message font's 16-pixel cells; the
        // view stops at the stage's edges, so a sign that ran past one would never be read whole.
        for (const cEdFlow& flow : h.m_vFlow)
            for (const cEdCommand& cmd : flow.m_vCommand) {
                if (cmd.m_nFamily != 0 || cmd.m_nKind != 19 || cmd.m_vParam.at(0) != 8) continue;
                size_t longest = 0, line = 0;
                for (const char ch : cmd.m_strText) {
                    line = ch == '\n' ? 0 : line + 1;
                    longest = std::max(longest, line);
                }
                SCOPED_TRACE(cmd.m_strText);
                EXPECT_GE(cmd.m_vParam[1], 0);
                EXPECT_LE(cmd.m_vParam[1] * 32 + int32_t(longest) * 16 + 2, stage.m_nWidth * 32);
                EXPECT_GE(cmd.m_vParam[2], 1);   // below the status bar
                EXPECT_LT(cmd.m_vParam[2], stage.m_nHeight);
            }
        EXPECT_GT(stage.m_vBlock.size(), static_cast<size_t>(stage.m_nWidth));
        for (const cEdStageBackground& bg : stage.m_vBackground) {
            if (!bg.m_bColorFill) {
                EXPECT_NE(GetFileAttributes(bg.m_strFile.c_str()), INVALID_FILE_ATTRIBUTES) << bg.m_strFile;
            }
        }
        ASSERT_GT(stage.m_nBgm, 0);
        EXPECT_NE(GetFileAttributes(g_Database.m_vBgm[static_cast<size_t>(stage.m_nBgm)].m_strFile.c_str()), INVALID_FILE_ATTRIBUTES);
    }
    g_Stage.SetDefaults();
    g_StageStart.SetDefaults();
    g_CommonPalette = cEdPalette();
    g_Database.SetDefaults();
}

// The hero's greeting, where a stage has one instead of signs, says what the stage's key does: a
// part whose next part is on disk (the name's "-1" followed by "-2", as the player looks for it)
// goes on to that part, and its greeting says so and promises no clear; every other stage's key
// clears it, as its greeting says.
TEST_F(DemoProjectTest, EachGreetingSaysWhatTheStagesKeyDoes)
{
    g_Database.SetDefaults();
    ASSERT_EQ(g_Database.LoadDatabase(), 1);
    ASSERT_EQ(g_CommonPalette.LoadFromFile("data\\CommonPalette.cplt4"), 1);
    std::vector<std::string> files(std::begin(DemoStoryFiles), std::end(DemoStoryFiles));
    files.insert(files.end(), std::begin(DemoChallengeFiles), std::end(DemoChallengeFiles));
    int32_t nGreetings = 0, nLeadingOn = 0;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        cEdStage stage;
        ASSERT_EQ(stage.LoadFromFile(file.c_str()), 1);
        const int32_t hero = stage.FindHero();
        ASSERT_GE(hero, 0);
        std::string next = file;
        const size_t at = next.rfind("-1.");
        if (at != std::string::npos) next.replace(at, 3, "-2.");
        const bool bLeadsOn = at != std::string::npos && GetFileAttributes(next.c_str()) != INVALID_FILE_ATTRIBUTES;
        nLeadingOn += bLeadsOn;
        for (const cEdFlow& flow : stage.m_vChara[static_cast<size_t>(hero)].m_vFlow)
            for (const cEdCommand& cmd : flow.m_vCommand) {
                // A message above the hero: the greeting (a sign stands at a place of the stage).
                if (cmd.m_nFamily != 0 || cmd.m_nKind != 19 || cmd.m_vParam.at(0) != 4) continue;
                ++nGreetings;
                SCOPED_TRACE(cmd.m_strText);
                EXPECT_EQ(cmd.m_strText.find("clear") == std::string::npos, bLeadsOn);
                EXPECT_EQ(cmd.m_strText.find("part 2") != std::string::npos, bLeadsOn);
            }
    }
    EXPECT_EQ(nLeadingOn, 1);
    EXPECT_GE(nGreetings, 3);
    g_CommonPalette = cEdPalette();
    g_Database.SetDefaults();
}

// The files of the system bitmap table (blank entries aside), with the sizes the drawing code
// takes its cells from.
struct BitmapExpectation {
    const char* path;
    int32_t width, height;
};

const BitmapExpectation kBitmaps[] = {
    {"bmp\\plt\\Palette.bmp", 16, 24},  {"bmp\\Debug.bmp", 128, 48},     {"bmp\\Block.bmp", 256, 480},
    {"bmp\\Character1.bmp", 640, 480},  {"bmp\\Character2.bmp", 640, 480}, {"bmp\\Character3.bmp", 640, 480},
    {"bmp\\Character4.bmp", 640, 480},  {"bmp\\Character5.bmp", 640, 480}, {"bmp\\Character6.bmp", 640, 480},
    {"bmp\\Character7.bmp", 640, 480},  {"bmp\\Character8.bmp", 640, 480}, {"bmp\\Shot.bmp", 128, 480},
    {"bmp\\Item.bmp", 128, 480},        {"bmp\\Item_Mini.bmp", 64, 240},    {"bmp\\Mark.bmp", 256, 480},
    {"bmp\\Window.bmp", 640, 480},      {"bmp\\StatusWindow.bmp", 640, 64}, {"bmp\\Title.bmp", 640, 480},
    {"bmp\\GameMode.bmp", 256, 224},    {"bmp\\Accessory.bmp", 128, 224},   {"bmp\\Symbol.bmp", 416, 16},
    {"bmp\\Word.bmp", 320, 192},        {"bmp\\WorldMapChip.bmp", 160, 64}, {"bmp\\WorldEvent.bmp", 64, 96},
    {"bmp\\WorldBack.bmp", 640, 480},   {"背景その1.bmp", 640, 480},        {"背景その2.bmp", 640, 480},
    {"背景その3.bmp", 640, 480},        {"背景その4.bmp", 640, 480},        {"背景その5.bmp", 640, 480},
    {"背景その6.bmp", 640, 480},        {"背景その7.bmp", 640, 480},        {"背景その8.bmp", 640, 480},
};

TEST_F(DemoProjectTest, EveryTableBitmapDecodesWithItsSizeAndThePaletteOfThePaletteImage)
{
    DECODEDBITMAP palette;
    std::string error;
    ASSERT_TRUE(LoadBitmapFile("bmp\\plt\\Palette.bmp", &palette, &error)) << error;
    ASSERT_EQ(palette.vColourTable.size(), 256u);
    for (const BitmapExpectation& e : kBitmaps) {
        SCOPED_TRACE(e.path);
        DECODEDBITMAP bitmap;
        ASSERT_TRUE(LoadBitmapFile(e.path, &bitmap, &error)) << error;
        EXPECT_EQ(bitmap.nBitCount, 8);
        EXPECT_EQ(bitmap.nWidth, e.width);
        EXPECT_EQ(bitmap.nHeight, e.height);
        ASSERT_EQ(bitmap.vColourTable.size(), 256u);
        EXPECT_EQ(std::memcmp(bitmap.vColourTable.data(), palette.vColourTable.data(), 256 * sizeof(RGBQUAD)), 0);
    }
}

// The palette image: its top-left pixel is index 0, the 16 x 16 block from row 8 holds entry n at
// (n mod 16, 8 + n / 16), and no other entry shares the transparent colour.
TEST_F(DemoProjectTest, PaletteImageHoldsThePaletteBlockAndAUniqueTransparentColour)
{
    DECODEDBITMAP palette;
    std::string error;
    ASSERT_TRUE(LoadBitmapFile("bmp\\plt\\Palette.bmp", &palette, &error)) << error;
    EXPECT_EQ(DecodedBitmapRaw(palette, 0, 0), 0u);
    for (uint32_t n = 0; n < 256; ++n) {
        ASSERT_EQ(DecodedBitmapRaw(palette, static_cast<int32_t>(n % 16), static_cast<int32_t>(8 + n / 16)), n);
    }
    const uint32_t transparent = DecodedBitmapPixel(palette, 0, 0);
    for (uint32_t n = 1; n < 256; ++n) {
        EXPECT_NE(DecodedBitmapPixel(palette, static_cast<int32_t>(n % 16), static_cast<int32_t>(8 + n / 16)), transparent) << n;
    }
}

// The cells the scenes and objects draw from hold a picture, and the cells around sprites are
// transparent, so nothing draws a box around a character.
TEST_F(DemoProjectTest, DrawnCellsHoldPicturesOnATransparentGround)
{
    struct Cell {
        const char* path;
        int32_t x, y, w, h;
        int32_t minOpaque;
    };
    const Cell kCells[] = {
        {"bmp\\Character1.bmp", 0, 32, 32, 32, 200},    // the hero (graphic 1), standing
        {"bmp\\Character1.bmp", 32, 32, 32, 32, 200},   // the hero, walking
        {"bmp\\Character1.bmp", 0, 64, 32, 32, 150},    // the first enemy (graphic 2)
        {"bmp\\Block.bmp", 0, 32, 32, 32, 1024},       // block 1 fills its cell
        {"bmp\\Item.bmp", 0, 32, 32, 32, 150},         // item 1
        {"bmp\\Accessory.bmp", 0, 0, 32, 32, 100},     // the menu cursor
        {"bmp\\Accessory.bmp", 64, 0, 16, 16, 20},     // the small cursor
        {"bmp\\StatusWindow.bmp", 16, 48, 16, 16, 20},  // the ranking place indicator
        {"bmp\\StatusWindow.bmp", 0, 0, 640, 20, 640 * 20},   // the status bar's band
        {"bmp\\Accessory.bmp", 0, 32, 16, 16, 40},    // the status bar's icons, in the line of
        {"bmp\\Accessory.bmp", 16, 32, 16, 16, 40},   // the numbers: total score, stage score,
        {"bmp\\Accessory.bmp", 32, 32, 16, 16, 40},   // HP,
        {"bmp\\Accessory.bmp", 48, 32, 16, 16, 40},   // SP,
        {"bmp\\Accessory.bmp", 64, 32, 16, 16, 40},   // lives
        {"bmp\\Accessory.bmp", 0, 128, 50, 16, 50 * 9},    // the bar's HP gauge frame,
        {"bmp\\Accessory.bmp", 64, 128, 50, 16, 50 * 9},   // its SP gauge frame,
        {"bmp\\Accessory.bmp", 0, 144, 50, 32, 46 * 10},   // their fills, normal and low
        {"bmp\\Accessory.bmp", 64, 144, 50, 32, 46 * 10},
        {"bmp\\Accessory.bmp", 0, 208, 50, 10, 50 * 10},    // the gauges over characters
        {"bmp\\Accessory.bmp", 64, 208, 50, 10, 50 * 10},
        {"bmp\\WorldMapChip.bmp", 0, 0, 160, 64, 160 * 64},
    };
    for (const Cell& c : kCells) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.x) + "," + std::to_string(c.y));
        DECODEDBITMAP b;
        std::string error;
        ASSERT_TRUE(LoadBitmapFile(c.path, &b, &error)) << error;
        EXPECT_GE(CountOpaque(b, c.x, c.y, c.w, c.h), c.minOpaque);
    }
    DECODEDBITMAP chara;
    std::string error;
    ASSERT_TRUE(LoadBitmapFile("bmp\\Character1.bmp", &chara, &error)) << error;
    for (int32_t row = 0; row < 8; ++row) {
        EXPECT_EQ(DecodedBitmapRaw(chara, 0, row * 32), 0u) << row;
        EXPECT_EQ(DecodedBitmapRaw(chara, 31, row * 32 + 31 - 31), 0u) << row;
    }
    // Each title menu band holds its word.
    DECODEDBITMAP menu;
    ASSERT_TRUE(LoadBitmapFile("bmp\\GameMode.bmp", &menu, &error)) << error;
    for (int32_t band = 0; band < 7; ++band) EXPECT_GT(CountOpaque(menu, 0, band * 32, 256, 32), 256 * 20) << band;
}

// The status bar's icons (16 x 16 at (16 x item, 32) of the accessory sheet): each item the bar
// shows (both scores, the HP and the lives; the hero has no SP) has a picture of its own.
TEST_F(DemoProjectTest, StatusBarIconsAreDrawnAndTellTheirItemsApart)
{
    DECODEDBITMAP sheet;
    std::string error;
    ASSERT_TRUE(LoadBitmapFile("bmp\\Accessory.bmp", &sheet, &error)) << error;
    const auto same = [&](int32_t a, int32_t b) {
        for (int32_t j = 0; j < 16; ++j)
            for (int32_t i = 0; i < 16; ++i)
                if (DecodedBitmapRaw(sheet, 16 * a + i, 32 + j) != DecodedBitmapRaw(sheet, 16 * b + i, 32 + j)) return false;
        return true;
    };
    const int32_t kShown[4] = {0, 1, 2, 4};
    for (const int32_t a : kShown) {
        EXPECT_GT(CountOpaque(sheet, 16 * a, 32, 16, 16), 30) << a;
        for (const int32_t b : kShown) {
            if (a < b) {
                EXPECT_FALSE(same(a, b)) << a << " " << b;
            }
        }
    }
}

// The story's jumps leave the hero the margin of the meadow's, the stage that teaches them: every
// gap in the ground the hero walks on (a pit, or spikes) is at most two blocks wide, except a river
// that a moving cloud crosses; that cloud, at the far end of its drift, leaves at most two blocks
// to the far bank, and a sign stands before it to say how it is ridden.
TEST_F(DemoProjectTest, StoryJumpsAreNoWiderThanTheMeadowsAndTheCloudHasASign)
{
    g_Database.SetDefaults();
    ASSERT_EQ(g_Database.LoadDatabase(), 1);
    ASSERT_EQ(g_CommonPalette.LoadFromFile("data\\CommonPalette.cplt4"), 1);
    int32_t nClouds = 0;
    for (const char* file : DemoStoryFiles) {
        SCOPED_TRACE(file);
        cEdStage stage;
        ASSERT_EQ(stage.LoadFromFile(file), 1);
        const int32_t hero = stage.FindHero();
        ASSERT_GE(hero, 0);
        const cEdChara& h = stage.m_vChara[static_cast<size_t>(hero)];
        // The ground: the row under the hero's feet, solid and harmless where he can stand.
        const int32_t nGround = h.m_nY + 1;
        std::vector<int8_t> standable(static_cast<size_t>(stage.m_nWidth), 0);
        for (const cEdBlock& b : stage.m_vBlock)
            if (b.m_nY == nGround && b.m_nHit == 1) standable[static_cast<size_t>(b.m_nX)] = 1;
        for (int32_t x = 0; x < stage.m_nWidth;) {
            if (standable[static_cast<size_t>(x)] != 0) {
                ++x;
                continue;
            }
            int32_t nEnd = x;
            while (nEnd < stage.m_nWidth && standable[static_cast<size_t>(nEnd)] == 0) ++nEnd;
            SCOPED_TRACE(x);
            // A cloud that starts in the gap, on the ground's row, drifts right by its first move
            // (the spikes in a pit are drawn from the block sheet too, and stay where they are).
            const cEdChara* lpCloud = nullptr;
            for (const cEdChara& c : stage.m_vChara)
                if (c.m_nController != 0 && c.m_nGraphicKind == 0 && c.m_nGraphicIndex == BlockCloud && c.m_nY == nGround &&
                    c.m_nX >= x && c.m_nX < nEnd)
                    lpCloud = &c;
            if (lpCloud == nullptr) {
                EXPECT_LE(nEnd - x, 2);
            } else {
                ++nClouds;
                ASSERT_FALSE(lpCloud->m_vFlow.empty());
                ASSERT_FALSE(lpCloud->m_vFlow[0].m_vCommand.empty());
                const cEdCommand& drift = lpCloud->m_vFlow[0].m_vCommand[0];
                ASSERT_TRUE(drift.m_lpMove);
                // A speed of v moves v / 10 pixels a frame; a time is in tenths of a second.
                const double dDrift = drift.m_lpMove->m_nSpeed / 10.0 * drift.m_nTime * 6;
                EXPECT_LE(nEnd * 32 - (lpCloud->m_nX * 32 + 32 + dDrift), 2 * 32);
                // The sign: a message at a place of the stage before the cloud, fired by the hero.
                int32_t nSigns = 0;
                for (const cEdFlow& flow : h.m_vFlow)
                    for (const cEdCommand& cmd : flow.m_vCommand)
                        nSigns += cmd.m_nFamily == 0 && cmd.m_nKind == 19 && cmd.m_vParam.at(0) == 8 &&
                                  cmd.m_vParam.at(1) < lpCloud->m_nX && cmd.m_vParam.at(1) >= h.m_nX - 2;
                EXPECT_GE(nSigns, 1);
            }
            x = nEnd;
        }
    }
    EXPECT_EQ(nClouds, 1);
    g_CommonPalette = cEdPalette();
    g_Database.SetDefaults();
}

// The clear banner (128 x 32 at (0, 64) of the word sheet) and the game-over banner (144 x 32 at
// (0, 96)) are drawn over whatever the stage shows there, so the word stands on a plate without
// a hole: on every row of the cell's middle, from the first opaque pixel to the last, nothing is
// transparent (a bare word lets the stage show between its letters).
TEST_F(DemoProjectTest, ClearAndGameOverBannersStandOnAPlate)
{
    DECODEDBITMAP word;
    std::string error;
    ASSERT_TRUE(LoadBitmapFile("bmp\\Word.bmp", &word, &error)) << error;
    const struct {
        const char* name;
        int32_t y, w;
    } kBanners[] = {{"clear", 64, 128}, {"game over", 96, 144}};
    for (const auto& banner : kBanners) {
        SCOPED_TRACE(banner.name);
        for (int32_t row = banner.y + 8; row < banner.y + 24; ++row) {
            int32_t first = -1, last = -1;
            for (int32_t x = 0; x < banner.w; ++x)
                if (DecodedBitmapRaw(word, x, row) != 0) {
                    if (first < 0) first = x;
                    last = x;
                }
            ASSERT_GE(first, 0) << row;
            EXPECT_EQ(CountOpaque(word, first, row, last - first + 1, 1), last - first + 1) << row;
        }
    }
}

TEST_F(DemoProjectTest, BlendTablesMixColoursOfTheirPalettePattern)
{
    DECODEDBITMAP palette;
    std::string error;
    ASSERT_TRUE(LoadBitmapFile("bmp\\plt\\Palette.bmp", &palette, &error)) << error;
    const auto colour = [&](uint32_t n) { return palette.vColourTable[n]; };
    for (int32_t p = 0; p < 24; ++p) {
        char path[32];
        std::snprintf(path, sizeof path, "bmp\\hbt\\hbt%02d.dat", p);
        SCOPED_TRACE(path);
        const Bytes table = ReadProjectFile(path);
        ASSERT_EQ(table.size(), 65536u);
        for (uint32_t a = 0; a < 256; ++a) {
            ASSERT_EQ(table[a * 256 + a], a);
            ASSERT_EQ(table[a], a);   // with the transparent colour
            for (uint32_t b = 0; b < 256; b += 7) ASSERT_EQ(table[a * 256 + b], table[b * 256 + a]);
        }
    }
    // Pattern 0 keeps the palette as loaded: the mix of two colours is near their mean.
    const Bytes table = ReadProjectFile("bmp\\hbt\\hbt00.dat");
    const uint32_t pairs[][2] = {{16, 31}, {48, 160}, {100, 200}, {31, 110}};
    for (const auto& pair : pairs) {
        const RGBQUAD a = colour(pair[0]), b = colour(pair[1]), m = colour(table[pair[0] * 256 + pair[1]]);
        EXPECT_NEAR(m.rgbRed, (a.rgbRed + b.rgbRed) / 2, 48) << pair[0] << "," << pair[1];
        EXPECT_NEAR(m.rgbGreen, (a.rgbGreen + b.rgbGreen) / 2, 48) << pair[0] << "," << pair[1];
        EXPECT_NEAR(m.rgbBlue, (a.rgbBlue + b.rgbBlue) / 2, 48) << pair[0] << "," << pair[1];
    }
}

// Two runs write the same files with the same bytes.
TEST_F(DemoProjectTest, GeneratorWritesTheSameBytesOnEveryRun)
{
    std::string error;
    ASSERT_TRUE(GenerateDemoProject((s_Folder / "again").string(), &error)) << error;
    std::vector<std::filesystem::path> first, second;
    for (const auto& e : std::filesystem::recursive_directory_iterator(s_Folder / "game")) {
        if (e.is_regular_file()) first.push_back(std::filesystem::relative(e.path(), s_Folder / "game"));
    }
    for (const auto& e : std::filesystem::recursive_directory_iterator(s_Folder / "again")) {
        if (e.is_regular_file()) second.push_back(std::filesystem::relative(e.path(), s_Folder / "again"));
    }
    std::sort(first.begin(), first.end());
    std::sort(second.begin(), second.end());
    ASSERT_EQ(first, second);
    EXPECT_GT(first.size(), 60u);
    for (const auto& rel : first) {
        EXPECT_EQ(ReadHostFile(s_Folder / "game" / rel), ReadHostFile(s_Folder / "again" / rel)) << rel;
    }
}

}   // namespace
