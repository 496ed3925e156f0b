#include "tools/demo/DemoProject.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "data/EdDatabase.h"
#include "data/EdSystem.h"
#include "data/EdWorldMap.h"
#include "data/ProjectPaths.h"
#include "data/RecordStream.h"
#include "platform/win/WinFile.h"
#include "tools/demo/DemoArt.h"
#include "tools/demo/DemoCanvas.h"
#include "tools/demo/DemoFlows.h"
#include "tools/demo/DemoSound.h"
#include "tools/demo/DemoStage.h"
#include "tools/demo/DemoPalette.h"

const char* const DemoGameTitle = "Sample Game";
const char* const DemoStoryFiles[4] = {"data\\stg4\\Stage1.stg4_000", "data\\stg4\\Stage2-1.stg4_000",
                                       "data\\stg4\\Stage2-2.stg4_000", "data\\stg4\\Stage3.stg4_000"};
const char* const DemoChallengeFiles[3] = {"data\\stg4\\c01-1.stg4_000", "data\\stg4\\c02-1.stg4_000",
                                          "data\\stg4\\c03-1.stg4_000"};
const char* const DemoRankingHint = "F3: sign the ranking (3 letters)";

namespace {

constexpr int32_t kStoryLives = 7;
constexpr int32_t kChallengeLives = 3;

// The folders the project's files go into, parents first.
const char* const kFolders[] = {
    "user_data", "user_data\\story", "user_data\\challenge", "user_data\\free", "user_data\\rpl4",
    "data", "data\\database", "data\\stg4", "data\\plt4", "data\\work",
    "bmp", "bmp\\plt", "bmp\\hbt", "bmp\\back", "bmp\\chara_sp", "bmp\\effect", "bmp\\picture", "bmp\\sword",
    "wave", "bgm",
};

bool MakeFolders(std::string* error)
{
    for (const char* folder : kFolders) {
        const DWORD attributes = GetFileAttributes(folder);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        if (!CreateDirectory(folder, nullptr)) {
            *error = std::string("cannot create folder ") + folder;
            return false;
        }
    }
    return true;
}

// "System.ini": a window through Direct3D at 32 bits, so the start dialog is not shown, and the
// player's own dialogs in English, as the project's texts are.
bool WriteSystemIni(std::string* error)
{
    const std::string text =
        "Direct3D=1\r\n"
        "WindowMode=1\r\n"
        "Bpp=32\r\n"
        "VSync=2\r\n"
        "D3D_FontCache=0\r\n"
        "DD_FontCache=1\r\n"
        "DD_VideoStretch=0\r\n"
        "ShowFps=0\r\n"
        "English=1\r\n"
        "Exit\r\n";
    if (!WriteProjectFile("System.ini", std::vector<uint8_t>(text.begin(), text.end()))) {
        *error = "cannot write System.ini";
        return false;
    }
    return true;
}

// The texts the menus, prompts, captions and results show, by their fixed numbers. The fonts give
// every letter a full cell, and a box of texts is as wide as its longest text and a cell for the
// cursor in front, so the longest text of each box ends on a blank that keeps its last letter off
// the box's right edge (the notice, which has no cursor, has one at each end). The challenge
// list's label has the four letters that line its best scores up under their heading. A result
// kind's name follows "Ranking" and five blanks in the head of its ranking, whose window has room
// for five letters more: the names have four at most, so the last one stands clear of the edge.
// "Left" is the time left, which the results show under the stage's own counter, and "Time" the
// clear time, which they show as a clock. The ranking's hint says how long a name may be. The
// ranking table's hint for the next kind is written on the last line of its window, whose frame's
// bottom line is the line's last row of pixels: it has no letter with a tail below the line.
const char* const kSystemTexts[28] = {
    "No. ", "Stage", "Best ", "Best", "Total ",
    "Pts", "Left", "Time", "HP", "SP",   // the five result kinds
    "Play this stage ", "Not now", "Save here ", "Cancel", "Auto-save on", "Auto-save off ",
    " Choose a slot with Save first! ", "Back to the title ", "Cancel",
    "Quit", "Continue ", "Retry",   // the pause menu
    "Retry", "Back to the map ",    // after a lost life
    "V: next kind", "Space: back to the title", "Space: quit", DemoRankingHint,
};

void SetTexts(std::vector<cEdSystemText>& list, std::initializer_list<const char*> texts)
{
    size_t i = 0;
    for (const char* text : texts) {
        if (i < list.size()) list[i].m_strText = text;
        ++i;
    }
}

bool WriteSystem(std::string* error)
{
    cEdSystem system;
    system.SetDefaults();
    system.m_strGameTitle = DemoGameTitle;
    system.m_vText.assign(std::begin(kSystemTexts), std::end(kSystemTexts));
    SetTexts(system.m_vTitleMenu, {"New game", "Continue", "Challenge", "Free play", "Replay", "Options", "Exit"});
    SetTexts(system.m_vMapMenu, {"Save", "Auto-save", "Close", "Back to the title "});
    system.m_vRankingModeName = {"Ask for a name", "Fixed name", "Automatic, ask for a name", "Automatic, fixed name"};
    static const char* const kStatusNames[5] = {"Score", "Stage", "HP", "SP", "Lives"};
    for (size_t i = 0; i < system.m_vStatus.size() && i < 5; ++i) system.m_vStatus[i].m_strName = kStatusNames[i];
    const std::vector<DemoSoundFile>& sounds = DemoSystemSounds();
    for (size_t i = 0; i < sounds.size() && i < system.m_vSoundFile.size(); ++i) system.m_vSoundFile[i] = sounds[i].m_lpPath;
    // Every menu scene plays the title music (database music 1).
    for (int32_t& bgm : system.m_vSystemBgm) bgm = 1;
    // The options screen: one label per option, in the order of the values it shows. The palette
    // pattern acts only in the 8-bit display mode, which the demo does not use, so it is not
    // offered.
    static const char* const kOptionLabels[6] = {"Palette", "Music", "Sound", "Ranking", "Name", "Back"};
    system.m_vOptionMenu.assign(6, cEdSystemText());
    for (size_t i = 0; i < 6; ++i) {
        system.m_vOptionMenu[i].m_strText = kOptionLabels[i];
        system.m_vOptionMenu[i].m_bEnabled = i == 0 ? 0 : 1;
    }
    // The status bar: the scores, the hero's HP gauge (red from 30 percent down) and the lives,
    // each behind its icon. The demo's hero has no SP, so its gauge is not shown.
    system.m_vStatus[3].m_bShow = 0;
    system.m_vStatus[2].m_nThreshold = 30;
    system.m_vStatus[2].m_bThresholdPercent = 1;
    // The hero has no SP, so no mode ranks it or lists it in the results.
    for (cEdRankingSetting& ranking : system.m_vRanking)
        if (ranking.m_vKind.size() > 4) ranking.m_vKind[4] = 0;
    // Lives: the story's are carried from place to place, and the score a place makes earns one
    // more for every thousand points; a challenge stage is played on fewer of its own, and free
    // play has the story's. The count includes the life in play.
    system.m_vInfiniteLives = {0, 0, 0, 1};
    system.m_vStartLives = {kStoryLives, kChallengeLives, kStoryLives, 99};
    system.m_bExtraLifeByScore = 1;
    system.m_nExtraLifeScore = 1000;
    system.m_nChallengeStages = 3;
    if (!system.SaveToFile(ProjectPathTable[35])) {
        *error = std::string("cannot write ") + ProjectPathTable[35];
        return false;
    }
    return true;
}

bool WriteDatabase(std::string* error)
{
    cEdDatabase db;
    db.SetDefaults();
    // Sounds: entry 0 stays the "none" entry; the project's effects follow.
    const cEdSound soundPrototype = db.m_vSound[0];
    db.m_vSound.resize(1);
    for (const DemoSoundFile& s : DemoProjectSounds()) {
        cEdSound sound = soundPrototype;
        sound.m_strName = s.m_lpName;
        sound.m_strFile = s.m_lpPath;
        db.m_vSound.push_back(sound);
    }
    // Music: 1 the title theme as Ogg, 2 the same theme as MIDI.
    const cEdBgm bgmPrototype = db.m_vBgm[0];
    db.m_vBgm.resize(1);
    cEdBgm title = bgmPrototype;
    title.m_strName = "Title";
    title.m_strFile = "bgm\\Title.ogg";
    db.m_vBgm.push_back(title);
    cEdBgm titleMidi = bgmPrototype;
    titleMidi.m_strName = "Title (MIDI)";
    titleMidi.m_strFile = "bgm\\Title.mid";
    db.m_vBgm.push_back(titleMidi);

    // Effect 1: the burst a defeated character leaves.
    cEdEffect burst = db.m_vEffect[0];
    burst.m_strName = "Burst";
    burst.m_strFile = "bmp\\Burst.bmp";
    burst.m_nCellWidth = 32;
    burst.m_nCellHeight = 32;
    burst.m_vFrames.clear();
    for (int32_t k = 0; k < 4; ++k) {
        cEdEffectEntry frame;
        frame.m_nFrame = k;
        frame.m_nTime = 1;
        burst.m_vFrames.push_back(frame);
    }
    db.m_vEffect.resize(1);
    db.m_vEffect.push_back(burst);

    // Sword type 1: the hero's sword, three poses in front of him.
    cEdSwordType sword = db.m_vSwordType[0];
    sword.m_strName = "Sword";
    sword.m_strLeftFile = "bmp\\SwordL.bmp";
    sword.m_strRightFile = "bmp\\SwordR.bmp";
    sword.m_vSteps.clear();
    for (int32_t k = 0; k < 3; ++k) {
        cEdSwordTypeEntry step;
        step.m_nSide = 0;
        step.m_nOffsetX = 10;   // into the hero's hand: his picture is narrower than its cell
        step.m_nSrcX = k * 32;
        step.m_nSrcY = 0;
        step.m_nWidth = 32;
        step.m_nHeight = 16;
        step.m_nTime = 1;
        sword.m_vSteps.push_back(step);
    }
    db.m_vSwordType.resize(1);
    db.m_vSwordType.push_back(sword);

    // Picture 1: what a star shows for a moment; 2: the end of the story.
    cEdPicture super = db.m_vPicture[0];
    super.m_strName = "Super";
    super.m_strFile = "bmp\\Super.bmp";
    cEdPicture theEnd = db.m_vPicture[0];
    theEnd.m_strName = "The end";
    theEnd.m_strFile = "bmp\\TheEnd.bmp";
    db.m_vPicture.resize(1);
    db.m_vPicture.push_back(super);
    db.m_vPicture.push_back(theEnd);

    // The animations' names, as the editor lists them.
    db.m_vAnime[0].m_strName = "None";
    db.m_vAnime[1].m_strName = "Action A";
    static const char* const kAnimeNames[4] = {"Stand", "Walk", "Fly", "Fly and move"};
    for (cEdAnimeSet& set : db.m_vAnimeSet)
        for (size_t k = 0; k < set.m_vAnimes.size() && k < 4; ++k) set.m_vAnimes[k].m_strName = kAnimeNames[k];

    // Entry 0 of both effect lists is "no effect"; the loader makes it so, and the files say so.
    db.m_vCharaEffect[0].m_nKind = 0;
    db.m_vScrEffect[0].m_nKind = 0;

    bool bOk = SaveRecordListFile(DatabaseFilePath(0), db.m_vAnimeSet) &&
               SaveRecordListFile(DatabaseFilePath(1), db.m_vAnime) &&
               SaveRecordListFile(DatabaseFilePath(2), db.m_vBmpCharaExc) &&
               SaveRecordListFile(DatabaseFilePath(3), db.m_vSwordType) &&
               SaveRecordListFile(DatabaseFilePath(4), db.m_vEffect) &&
               SaveRecordListFile(DatabaseFilePath(5), db.m_vCharaEffect) &&
               SaveRecordListFile(DatabaseFilePath(6), db.m_vScrEffect) &&
               SaveRecordListFile(DatabaseFilePath(7), db.m_vPicture) &&
               SaveRecordListFile(DatabaseFilePath(8), db.m_vSound) &&
               SaveRecordListFile(DatabaseFilePath(9), db.m_vBgm);
    if (!bOk) *error = "cannot write the database lists";
    // Saving the palette and the stages checks their sound and effect numbers against the
    // database: it is this one, as it will be when the player loads them.
    g_Database = db;
    return bOk;
}

// The world map: an island with two stage places joined by a road, a bridge to a castle.
bool WriteWorldMap(std::string* error)
{
    cEdWorldMap map;
    map.SetDefaults();
    map.m_strName = "Island";
    static const char* const kChipNames[10] = {"Sea", "Mountain", "Forest", "Rocks", "Shallows", "Grass", "Sand", "Road", "Bridge", "Flowers"};
    for (int32_t i = 0; i < 10; ++i) {
        cEdWorldMapChip& chip = map.m_vChip[static_cast<size_t>(i)];
        chip.m_strName = kChipNames[i];
        chip.m_strText = chip.m_bBlocked != 0 ? "Blocked" : "Open";
    }
    for (cEdWorldEntry& entry : map.m_vEntry2) entry.m_strName = "Default";
    // Rows of the map, one letter per cell: ~ sea, ^ mountain, T forest, o rocks, - shallows,
    // . grass, s sand, = road, H bridge, * flowers.
    static const char* const kRows[15] = {
        "~~~~~~~~~~~~~~~~~~~~",
        "~~~sssssss-sssss~~~~",
        "~~ss.......-..^^^s~~",
        "~~s..TTT...-..^^^^s~",
        "~~s.TTTTT..-...^^.s~",
        "~~s..TTT...-.*....s~",
        "~~s.....*..-......s~",
        "~~s..======H=====.s~",
        "~~s.**.....-....=.s~",
        "~~s..*.....-....=.s~",
        "~~s........-..o.=.s~",
        "~~ss...TT..-...==.s~",
        "~~~ss......-....ss~~",
        "~~~~ssssss---sss~~~~",
        "~~~~~~~~~~~~~~~~~~~~",
    };
    const std::string kKeys = "~^To-.s=H*";
    for (int32_t y = 0; y < 15; ++y) {
        for (int32_t x = 0; x < 20; ++x) {
            const size_t k = kKeys.find(kRows[y][x]);
            map.m_vCell[static_cast<size_t>(x + (y << map.m_nPitchShift))] = k == std::string::npos ? 0 : static_cast<int32_t>(k);
        }
    }
    // Stages in the order the road meets them: the meadow at the start may be walked past; the
    // riverside path on the road east of the bridge must be played to go on; the castle at the
    // road's end appears once the riverside path is cleared and must be played too. The castle's
    // key ends the story: its clear leads back to the title.
    struct Place {
        int32_t x, y, icon, stage, passable, needFlag, endAction;
        const char* title;
        const char* file;
    };
    const Place kPlaces[3] = {
        {5, 7, 0, 1, 1, 0, kPlaceEndBackToMap, "Stage 1: the meadow", DemoStoryFiles[0]},
        {14, 7, 2, 2, 0, 0, kPlaceEndBackToMap, "Stage 2: the riverside path", DemoStoryFiles[1]},
        {16, 11, 1, 3, 0, 2, kPlaceEndToTitle, "Stage 3: the rocky castle", DemoStoryFiles[3]},
    };
    for (const Place& p : kPlaces) {
        cEdWorldEntry entry;
        entry.m_nX = p.x;
        entry.m_nY = p.y;
        entry.m_strName = p.title;
        cEdWorldEntryItem& item = entry.m_vEntryItem[0];
        item.m_nKind = 0;
        item.m_nIcon = p.icon;
        item.m_nStageNo = p.stage;
        item.m_bStopOnPlace = p.passable;
        item.m_bReplayable = 1;
        item.m_nNeedFlag = p.needFlag;
        item.m_nSpare = p.endAction;   // what the clear leads to
        item.m_strTitle = p.title;
        item.m_strStageFile = p.file;
        map.m_vEntry.push_back(entry);
    }
    map.m_nStartX = 5;
    map.m_nStartY = 7;
    map.m_nBackColor = Shade(RampBlue, 6);
    if (!map.SaveToFile(ProjectPathTable[13])) {
        *error = std::string("cannot write ") + ProjectPathTable[13];
        return false;
    }
    return true;
}

class cDirectoryGuard {
public:
    explicit cDirectoryGuard(std::filesystem::path previous) : m_Previous(std::move(previous)) {}
    ~cDirectoryGuard()
    {
        std::error_code ec;
        std::filesystem::current_path(m_Previous, ec);
    }

private:
    std::filesystem::path m_Previous;
};

}   // namespace

bool GenerateDemoProject(const std::string& folder, std::string* error)
{
    std::string ignored;
    if (!error) error = &ignored;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::filesystem::path previous = std::filesystem::current_path(ec);
    std::filesystem::current_path(folder, ec);
    if (ec) {
        *error = "cannot enter " + folder;
        return false;
    }
    cDirectoryGuard guard(previous);
    // Records are written in the current format whatever a previous load left behind.
    g_nDataVersion = kCurrentDataVersion;
    std::string failed;
    if (!MakeFolders(error) || !WriteSystemIni(error) || !WriteSystem(error) || !WriteDatabase(error) ||
        !WriteWorldMap(error) || !WriteDemoPaletteAndStages(error)) {
        return false;
    }
    if (!WriteDemoBitmaps(&failed) || !WriteDemoBlendTables(&failed) || !WriteDemoSounds(&failed)) {
        *error = "cannot write " + failed;
        return false;
    }
    return true;
}
