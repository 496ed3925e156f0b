#include "tools/demo/DemoStage.h"

#include <string>
#include <vector>

#include "data/EdPalette.h"
#include "data/EdStage.h"
#include "data/ProjectPaths.h"
#include "tools/demo/DemoFlows.h"
#include "tools/demo/DemoPalette.h"
#include "tools/demo/DemoProject.h"

namespace {

struct BlockKind {
    int16_t graphic;
    const char* name;
    int8_t hit;   // 0 none, 1 solid, 2 solid and deadly for the hero
};

const BlockKind kBlocks[] = {
    {BlockGrass, "Grass", 1},       {BlockEarth, "Earth", 1},          {BlockMossStone, "Mossy stones", 1},
    {BlockStone, "Stone", 1},         {BlockCrystal, "Crystal", 1},   {BlockIce, "Ice", 1},
    {BlockWood, "Wood", 1},          {BlockBlue, "Blue block", 1},   {BlockGreen, "Green block", 1},
    {BlockPurple, "Purple block", 1}, {BlockSpikes, "Spikes", 2},       {BlockCloud, "Cloud", 1},
    {BlockLadder, "Ladder", 0},    {BlockWater, "Water", 0},
};

struct CharaKind {
    int16_t graphic;
    const char* name;
    int8_t controller;   // 0 player, 1 computer
    int8_t flying;
    int32_t hp, power, score;
};

const CharaKind kCharas[] = {
    {CharaHero, "Hero", 0, 0, 10, 1, 0},
    {CharaSlime, "Slime", 1, 0, 2, 1, 100},
    {CharaBat, "Bat", 1, 1, 2, 1, 150},
    {CharaBeetle, "Beetle", 1, 0, 3, 1, 200},
    {CharaRobot, "Robot", 1, 0, 6, 2, 500},
    {CharaGhost, "Ghost", 1, 1, 4, 1, 300},
};

struct ItemKind {
    int16_t graphic;
    const char* name;
};

const ItemKind kItems[] = {
    {ItemAcorn, "Acorn"}, {ItemHeart, "Heart"}, {ItemStar, "Star"}, {ItemGem, "Gem"},
    {ItemKey, "Key"},    {ItemPotion, "Potion"}, {ItemLife, "1UP"},    {ItemFruit, "Apple"},
};

cEdBlock MakeBlock(const BlockKind& k)
{
    cEdBlock b;
    b.SetDefaults();
    b.m_strName = k.name;
    b.m_nGraphicKind = 0;
    b.m_nGraphicIndex = k.graphic;
    b.m_nHit = k.hit;
    // Ladders and water are drawn over the characters that pass them.
    b.m_nLayer = (k.graphic == BlockWater) ? 1 : 0;
    return b;
}

cEdChara MakeChara(const CharaKind& k)
{
    cEdChara c;
    c.SetDefaults();
    c.m_strName = k.name;
    c.m_nGraphicKind = 1;
    c.m_nGraphicIndex = k.graphic;
    c.m_nController = k.controller;
    c.m_nHitGroup = k.controller == 0 ? 0 : 1;
    c.m_nFlying = k.flying;
    c.m_nMaxHP = k.hp;
    c.m_nPower = k.power;
    c.m_nScore = k.score;
    c.m_nStartDir = k.controller == 0 ? 1 : 0;   // the hero looks into the stage, enemies at him
    // The hero's Left and Right flows are plain moves: they turn him only while his facing is free.
    if (k.controller == 0) c.m_bFixedDir = 0;
    AddDemoFlows(c);
    return c;
}

cEdItem MakeItem(const ItemKind& k)
{
    cEdItem i;
    i.SetDefaults();
    i.m_strName = k.name;
    i.m_nGraphicKind = 2;
    i.m_nGraphicIndex = k.graphic;
    AddDemoItemCommands(i, DemoGoal::None);
    return i;
}

// Spikes: they sit in a pit of the floor, one block deep, and hurt the hero who falls in as an
// enemy's touch does, a point of HP every half second while he stays (a block could only take the
// life at once). A computer-side character drawn from the block sheet: it stands still with the
// enemies, whom it leaves alone, shots and the sword pass it, and nothing harms it.
cEdChara MakeSpikes()
{
    cEdChara c = DemoBlockChara("Spikes", BlockSpikes);
    c.m_nHitGroup = 1;
    c.m_nHitRange = 1;      // touched over most of its cell, not from the floor beside the pit
    c.m_nMaxHP = 1;
    c.m_nPower = 1;
    return c;
}

const BlockKind& FindBlock(int16_t graphic)
{
    for (const BlockKind& k : kBlocks) {
        if (k.graphic == graphic) return k;
    }
    return kBlocks[0];
}

const CharaKind& FindChara(int16_t graphic)
{
    for (const CharaKind& k : kCharas) {
        if (k.graphic == graphic) return k;
    }
    return kCharas[0];
}

const ItemKind& FindItem(int16_t graphic)
{
    for (const ItemKind& k : kItems) {
        if (k.graphic == graphic) return k;
    }
    return kItems[0];
}

// A stage drawn as text, one letter per block: '#' grass on top of earth, 'E' earth, 'B' mossy stones,
// 'S' stone, 'X' crystal block, 'I' ice, 'W' wood, 'C' cloud, 'H' ladder, '~' water, '^' spikes (a
// cell of a pit, with the spikes in it: the block below is its floor),
// 'b' 'g' 'p' blue, green and purple blocks; 'P' the hero; 's' slime, 'v' bat, 'm' beetle,
// 'r' robot, 'o' ghost; 'c' acorn, 'h' heart, '*' star, 'd' gem, 'k' key, 'l' extra life,
// 'f' fruit, 'G' the goal (a key that clears the stage), 'K' the story's last key (it clears the
// stage after the closing words); 'M' a cloud that carries the hero left and right. Everything
// else is empty. The signs take the place of the hero's greeting; the lessons stand beside it.
bool BuildStage(cEdStage& stage, const std::vector<const char*>& rows, int16_t nBackground,
                const std::vector<DemoSign>& signs = {}, const std::vector<DemoSign>& lessons = {})
{
    stage.SetDefaults();
    const int32_t height = static_cast<int32_t>(rows.size());
    const int32_t width = static_cast<int32_t>(std::string(rows[0]).size());
    stage.m_nWidth = width;
    stage.m_nHeight = height;
    stage.m_nBgm = 1;
    stage.m_bBgmLoop = 1;
    stage.m_bTimeLimit = 1;
    stage.m_nTimeLimit = 300;
    // The hero has no SP: a stage played from its file lists no SP left in its results either.
    stage.m_vResultKind[4] = 0;
    stage.m_bScrollLimitLeft = 1;
    stage.m_bScrollLimitRight = 1;
    stage.m_bScrollLimitTop = 1;
    stage.m_bScrollLimitBottom = 1;
    stage.m_nScrollLimitLeft = 0;
    stage.m_nScrollLimitRight = width - 1;
    stage.m_nScrollLimitTop = 0;
    stage.m_nScrollLimitBottom = height - 1;
    // Backgrounds: the sky far away, hills closer.
    stage.m_vBackground.clear();
    cEdStageBackground sky;
    sky.SetDefaults();
    sky.m_strFile = nBackground == 0 ? "bmp\\back\\Sky.bmp" : "bmp\\back\\Hills.bmp";
    sky.m_dFactorX = 0.2;
    sky.m_dFactorY = 0.0;
    stage.m_vBackground.push_back(sky);

    for (int32_t y = 0; y < height; ++y) {
        const std::string row = rows[static_cast<size_t>(y)];
        if (static_cast<int32_t>(row.size()) != width) return false;
        for (int32_t x = 0; x < width; ++x) {
            const char ch = row[static_cast<size_t>(x)];
            int16_t block = 0, chara = 0, item = 0;
            switch (ch) {
            case '#': block = BlockGrass; break;
            case 'E': block = BlockEarth; break;
            case 'B': block = BlockMossStone; break;
            case 'S': block = BlockStone; break;
            case 'X': block = BlockCrystal; break;
            case 'I': block = BlockIce; break;
            case 'W': block = BlockWood; break;
            case 'C': block = BlockCloud; break;
            case 'H': block = BlockLadder; break;
            case '~': block = BlockWater; break;
            case 'b': block = BlockBlue; break;
            case 'g': block = BlockGreen; break;
            case 'p': block = BlockPurple; break;
            case 'P': chara = CharaHero; break;
            case 's': chara = CharaSlime; break;
            case 'v': chara = CharaBat; break;
            case 'm': chara = CharaBeetle; break;
            case 'r': chara = CharaRobot; break;
            case 'o': chara = CharaGhost; break;
            case 'c': item = ItemAcorn; break;
            case 'h': item = ItemHeart; break;
            case '*': item = ItemStar; break;
            case 'd': item = ItemGem; break;
            case 'k': item = ItemKey; break;
            case 'l': item = ItemLife; break;
            case 'f': item = ItemFruit; break;
            case 'G': item = ItemKey; break;
            case 'K': item = ItemKey; break;
            default: break;
            }
            if (block) {
                cEdBlock b = MakeBlock(FindBlock(block));
                b.m_nX = static_cast<int16_t>(x);
                b.m_nY = static_cast<int16_t>(y);
                stage.m_vBlock.push_back(b);
            }
            if (ch == 'M' || ch == '^') {
                cEdChara c = ch == 'M' ? DemoCloudPlatform() : MakeSpikes();
                c.m_nX = static_cast<int16_t>(x);
                c.m_nY = static_cast<int16_t>(y);
                stage.m_vChara.push_back(c);
            }
            if (chara) {
                cEdChara c = MakeChara(FindChara(chara));
                c.m_nX = static_cast<int16_t>(x);
                c.m_nY = static_cast<int16_t>(y);
                c.m_nCarriedItem = -1;
                if (chara == CharaHero) {
                    if (signs.empty())
                        SetDemoGreeting(c, 0);
                    else
                        SetDemoSigns(c, signs);
                    if (!lessons.empty()) AddDemoSignsBesideGreeting(c, lessons);
                }
                stage.m_vChara.push_back(c);
            }
            if (item) {
                cEdItem i = MakeItem(FindItem(item));
                i.m_nX = static_cast<int16_t>(x);
                i.m_nY = static_cast<int16_t>(y);
                if (ch == 'G') AddDemoItemCommands(i, DemoGoal::Clear);
                if (ch == 'K') AddDemoItemCommands(i, DemoGoal::StoryEnd);
                stage.m_vItem.push_back(i);
            }
        }
    }
    return true;
}

// Every stage leaves a newcomer the first seconds of play to read the screen: a hero who stands
// still after START is reached by nothing for some eight seconds. A walker starts twelve blocks or
// more from him, or beyond water it does not cross; a robot, whose fire reaches some twelve blocks,
// more than twenty. Every sign on the first screen stands whole on it, a pixel or more in from its
// edges; one that starts further on is narrower than the screen. No sign stands where it would hide
// the hero at the top of a held jump from his ground: over a pit, that is where the jump it
// teaches takes him. The signs of the first screen stand above the band in the middle of the
// screen where START and the other banners of a stage's start are drawn. On the last screen, where
// the key is taken, the signs and the items stand clear of CLEAR as it slides in and of the results
// beside it: a treasure left behind shows whole beside them.

// A jump carries the hero forward only while the arrow is held, and a short press of Z makes a low,
// short one: a pit is cleared by walking up to it with the arrow held and then holding Z. Each
// stage with pits says so on a sign before its first; the first that hurts is a block wide, to
// learn on.
const char* const kPitLesson = "Pits:\nhold the arrow,\nthen hold Z";

// Stage 1, the meadow: 64 x 15 blocks. It teaches one thing at a time, each under its sign: walking,
// a jump onto a step, a held jump onto a wall, a gap with a floor to jump pits on, the acorns to pick
// up, a slime to shoot, a beetle for the sword, a pit of water, and the key; a star waits on a shelf
// for a full jump.
const std::vector<const char*> kMeadow = {
    "                                                                ",
    "                                                                ",
    "                                                                ",
    "                                                                ",
    "                                                                ",
    "                                                                ",
    "                                                                ",
    "                                                                ",
    "                                                                ",
    "                                        *                       ",
    "               l    cc      ccc        bbb                      ",
    "              BB            WWW                                 ",
    "  P        B  BB       ccc           s          m        s  G   ",
    "####################  ############################## ###########",
    "EEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEE~EEEEEEEEEEE",
};
const std::vector<DemoSign> kMeadowSigns = {
    {1, 5, "Arrows: walk"}, {9, 5, "Z: jump"}, {12, 2, "Hold Z to\njump higher"}, {20, 3, kPitLesson},
    {22, 6, "Take the acorns"}, {33, 6, "X: shoot"}, {44, 6, "C: sword", -4}, {56, 4, "Take the key!"},
};

// Stage 2, the riverside path, in two parts of which the second is played again after a lost
// life. The first: a slime that comes to meet the hero, real pits of water, the first one block wide
// and the second two, and a beetle under a shelf of acorns watched by a bat; its key leads on to the
// second part.
const std::vector<const char*> kRiverside1 = {
    "                                               ",
    "                                               ",
    "                                               ",
    "                                               ",
    "                                               ",
    "                                               ",
    "                                               ",
    "                        v                      ",
    "                                               ",
    "                      c c c                    ",
    "                      WWWWW                    ",
    "                                               ",
    "  P            s           m      f  s     G   ",
    "################## ##########  ################",
    "EEEEEEEEEEEEEEEEEE~EEEEEEEEEE~~EEEEEEEEEEEEEEEE",
};
const std::vector<DemoSign> kRiverside1Lessons = {{8, 3, kPitLesson}};
// The second: a river crossed on a moving cloud, taught by the signs before it. The cloud starts at
// the near bank, drifts toward the far one for two seconds and comes back for two; near its far end
// the far bank is little more than a block away. Nothing walks on the near bank, where the hero
// waits for the cloud; a slime does on the far one. Then a shelf up to an extra life, a pit of one
// block and a slime by the key.
const std::vector<const char*> kRiverside2 = {
    "                                            ",
    "                                            ",
    "                                            ",
    "                                            ",
    "                                            ",
    "                                            ",
    "                        l                   ",
    "                       CCCC       v         ",
    "                                            ",
    "                                 *          ",
    "                   WWW          WWW         ",
    "                                            ",
    "  P              s                   s   G  ",
    "########M     ########### ##################",
    "EEEEEEEE~~~~~~EEEEEEEEEEE~EEEEEEEEEEEEEEEEEE",
};
const std::vector<DemoSign> kRiverside2Signs = {
    {1, 5, "Wait for the cloud, hop on"}, {7, 3, "Jump off at its far end"}, {20, 3, kPitLesson},
};

// Stage 3, the rocky castle: 64 x 15 blocks. Pits of spikes in the floor, the first one block wide,
// the others two; a slime beyond the first; robots on the floor, where the hero's shots reach them,
// and taught on a sign of the first screen; a ghost over a ledge of acorns; and before the key a
// star on a shelf, left of where the results stand at the clear.
const std::vector<const char*> kCastle = {
    "SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS",
    "S                                                              S",
    "S                                                              S",
    "S                                                              S",
    "S                                                              S",
    "S                                        o                     S",
    "S               v                                              S",
    "S                                                              S",
    "S             c c c                 c c             *          S",
    "S            IIIIII                BBBBB           ppp         S",
    "S                                                              S",
    "S P            s          r                       m      r l K S",
    "SSSSSSSSSS^SSSSSSSSSSSSSSSSSSS^^SSSSSSSSSSSS^^SSSSSSSSSSSSSSSSSS",
    "SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS",
    "SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS",
};

// The robots, taught on the first screen of each stage where a player may meet them first: the
// castle in the story, and each challenge that has them, since every challenge is open from the
// start. A robot shot at from afar has fired its volleys before it falls; one walked up to under
// steady fire falls before its first reaches the hero. The robots' sign and the pits' stand side by
// side in the open sky of the first screen, apart from each other, from the greeting over the hero
// and, in the bat valley, from the ledge of the star.
const char* const kRobotLesson = "Robots fire\nback! Shoot\nas you walk up";
const std::vector<DemoSign> kRobotAndPitLessons = {{10, 3, kRobotLesson, -8}, {1, 3, kPitLesson}};

// Challenge 1, the slime field: 32 x 15 blocks, slimes to shoot on open ground, and acorns on
// ledges, the highest two blocks over the others and below where CLEAR stands at the clear.
const std::vector<const char*> kChallenge1 = {
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                   ccc          ",
    "                  BBBBB         ",
    "              c c         c c   ",
    "             WWWWW       WWWWW  ",
    "                                ",
    "  P            s    s   s   s G ",
    "################################",
    "EEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEE",
};

// Challenge 2, the bat valley: 32 x 15 blocks. A block of spikes in the floor between a slime and a
// robot, a bat that sweeps down to the floor, and ledges up to the star and the extra life, the
// first of them beyond the greeting's sky; the extra life's shelf runs on from the star's, above
// where CLEAR and the results stand at the clear; the robot's sign on the first screen.
const std::vector<const char*> kChallenge2 = {
    "SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS",
    "S                              S",
    "S                       v      S",
    "S                  *  l        S",
    "S                 SSSSSS       S",
    "S                     v        S",
    "S             c c              S",
    "S             SSS              S",
    "S                              S",
    "S                              S",
    "S            SSS       SS      S",
    "S                              S",
    "S P            s        v  r G S",
    "SSSSSSSSSSSSSSSSSSSS^SSSSSSSSSSS",
    "SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS",
};

// Challenge 3, the castle: 47 x 15 blocks. Two pits of spikes, of one block and of two, a beetle, a
// low bat and two robots; the robots' sign on the first screen; an extra life on a shelf beyond the
// second pit, left of where the results stand at the clear and clear of the jump over the pit.
const std::vector<const char*> kChallenge3 = {
    "SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS",
    "S                                             S",
    "S                                             S",
    "S                                             S",
    "S                                  o          S",
    "S                                             S",
    "S                                             S",
    "S                      cccc        l          S",
    "S                      IIII       ppp         S",
    "S                                             S",
    "S                                             S",
    "S P            m      v   r            r   G  S",
    "SSSSSSSSSSSSSSSSSS^SSSSSSSSSSSS^^SSSSSSSSSSSSSS",
    "SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS",
    "SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS",
};

// The riverside path's first part: its key leads on to the second part, not to the clear, and
// the hero's greeting says so.
void GreetAsThePartBeforeTheSecond(cEdStage& stage)
{
    for (cEdChara& c : stage.m_vChara)
        if (c.m_nController == 0) SetDemoGreeting(c, 2);
}

}   // namespace


bool WriteDemoStage(const std::string& path, const std::vector<const char*>& rows, const std::string& name,
                    std::string* error)
{
    cEdStage stage;
    if (rows.empty() || !BuildStage(stage, rows, 0)) {
        *error = "stage rows of unequal length in " + path;
        return false;
    }
    stage.m_strName = name;
    if (!stage.SaveToFile(path.c_str())) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

bool WriteDemoPaletteAndStages(std::string* error)
{
    cEdPalette palette;
    palette.m_vBlock.resize(1);
    palette.m_vChara.resize(1);
    palette.m_vItem.resize(1);
    for (const BlockKind& k : kBlocks) palette.m_vBlock.push_back(MakeBlock(k));
    for (const CharaKind& k : kCharas) palette.m_vChara.push_back(MakeChara(k));
    for (const ItemKind& k : kItems) palette.m_vItem.push_back(MakeItem(k));
    if (!palette.SaveToFile(ProjectPathTable[7])) {
        *error = std::string("cannot write ") + ProjectPathTable[7];
        return false;
    }
    // The stages' summons name entries of this palette, which saving checks against the common
    // palette: it is this one, as it will be when the player loads the stages.
    g_CommonPalette = palette;
    // The story's stages, then the challenge's, which are timed. The riverside path's parts show
    // their numbers before they start.
    struct StageFile {
        const char* lpPath;
        const std::vector<const char*>* lpRows;
        int16_t nBackground;
        const char* lpName;
        int32_t nTimeLimit;
        const std::vector<DemoSign>* lpSigns;
        bool bPartBanner;
        const std::vector<DemoSign>* lpLessons;
    };
    const StageFile kFiles[7] = {
        {DemoStoryFiles[0], &kMeadow, 0, "The meadow", 300, &kMeadowSigns, false, nullptr},
        {DemoStoryFiles[1], &kRiverside1, 0, "The riverside path", 300, nullptr, true, &kRiverside1Lessons},
        {DemoStoryFiles[2], &kRiverside2, 0, "The riverside path", 300, &kRiverside2Signs, true, nullptr},
        {DemoStoryFiles[3], &kCastle, 1, "The rocky castle", 300, nullptr, false, &kRobotAndPitLessons},
        {DemoChallengeFiles[0], &kChallenge1, 0, "Slime field", 120, nullptr, false, nullptr},
        {DemoChallengeFiles[1], &kChallenge2, 1, "Bat valley", 120, nullptr, false, &kRobotAndPitLessons},
        {DemoChallengeFiles[2], &kChallenge3, 1, "Castle challenge", 200, nullptr, false, &kRobotAndPitLessons},
    };
    for (const StageFile& file : kFiles) {
        cEdStage stage;
        if (!BuildStage(stage, *file.lpRows, file.nBackground, file.lpSigns ? *file.lpSigns : std::vector<DemoSign>{},
                        file.lpLessons ? *file.lpLessons : std::vector<DemoSign>{})) {
            *error = std::string("stage rows of unequal length in ") + file.lpPath;
            return false;
        }
        if (std::string(file.lpPath) == DemoStoryFiles[1]) GreetAsThePartBeforeTheSecond(stage);
        stage.m_strName = file.lpName;
        stage.m_nTimeLimit = file.nTimeLimit;
        stage.m_bStageNoBanner = file.bPartBanner ? 1 : 0;
        if (!stage.SaveToFile(file.lpPath)) {
            *error = std::string("cannot write ") + file.lpPath;
            return false;
        }
    }
    return true;
}
