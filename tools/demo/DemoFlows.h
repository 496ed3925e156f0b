#pragma once
// The event scripts that make the demo play: the hero walks, jumps and shoots on the keys and is
// greeted by a message; walkers pace their ground, fliers circle, the robot fires at the hero, the
// ghost calls bats, a cloud carries the hero over a river; signs by the path name the keys and say
// how the cloud is ridden and the robots are beaten; items add score, lives and a flash.
#include <vector>

#include "data/EdChara.h"
#include "data/EdCommand.h"
#include "data/EdItem.h"

// The project's own sounds in the database (entry 0 is none).
enum DemoSound : int16_t { SoundJump = 1, SoundShot, SoundHit, SoundPowerUp };

// The database's pictures (entry 0 is none): what a star shows, and the story's end, which is
// DemoTheEndWidth pixels wide.
enum DemoPicture : int32_t { DemoPictureSuper = 1, DemoPictureTheEnd };
constexpr int32_t DemoTheEndWidth = 320;

// Palette numbers of the common palette's characters and items (0 is the empty entry).
enum DemoPaletteChara : int16_t { PaletteHero = 1, PaletteSlime, PaletteBat, PaletteBeetle, PaletteRobot, PaletteGhost };
enum DemoPaletteItem : int16_t { PaletteAcorn = 1, PaletteHeart, PaletteStar, PaletteGem, PaletteKey };

// Gives the character the flows of its kind, by its graphic (see DemoStage.h) and controller.
void AddDemoFlows(cEdChara& chara);
// A short notice shown on the stage at block (nX, nY), moved nOffsetX pixels across, as a sign by
// the path.
struct DemoSign {
    int16_t nX, nY;
    const char* lpText;
    int16_t nOffsetX = 0;
};
// The hero's greeting gives way to the signs, which stand from the stage's start to its end.
void SetDemoSigns(cEdChara& hero, const std::vector<DemoSign>& signs);
// The hero's greeting tells what the stage's key does: with nNextPart 0 it clears the stage; in a
// part that leads on, it goes on to part nNextPart. It stands over him until his first step or
// jump. It is placed for the hero's column, so the hero is placed first.
void SetDemoGreeting(cEdChara& hero, int32_t nNextPart);
// Signs that stand beside the hero's greeting, in a flow of their own at the stage's start: a
// lesson of the stage, in one whose greeting still names the keys.
void AddDemoSignsBesideGreeting(cEdChara& hero, const std::vector<DemoSign>& signs);
// A computer-side character drawn from the block sheet, which neither falls nor is hurt: shots
// pass through it.
cEdChara DemoBlockChara(const char* lpName, int16_t nGraphic);
// The moving cloud: a block character that flies left and right.
cEdChara DemoCloudPlatform();
// What taking an item does to the stage: nothing, clear it, or end the story (the closing words
// and picture, then the clear).
enum class DemoGoal { None, Clear, StoryEnd };
// Gives the item the commands of its kind, by its graphic, or those of the goal.
void AddDemoItemCommands(cEdItem& item, DemoGoal goal);
