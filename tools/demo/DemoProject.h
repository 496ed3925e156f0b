#pragma once
// The bundled demo project: a complete project folder (settings, database, world map, palette of
// definitions, stages, pictures, sounds and music) written by code, the same bytes on every run.
#include <cstdint>
#include <string>

// The project's title as the game shows it.
extern const char* const DemoGameTitle;
// The story's stage files in the order they are played: the meadow, the riverside path's two
// parts and the castle. The world map leads to the meadow, the riverside path's first part and
// the castle; the first part's key leads on to the second.
extern const char* const DemoStoryFiles[4];
// The challenge stages, in challenge order.
extern const char* const DemoChallengeFiles[3];

// The results' hint for entering the ranking, which the player writes in white at the screen's
// foot, centred, one 16-pixel cell a letter, over the stage's lowest row of blocks, and only
// while F3 would enter a ranking.
extern const char* const DemoRankingHint;

// Writes the project into folder (created when missing). The current directory is the folder
// while it runs and is put back afterwards. False with a reason in error on the first failure.
bool GenerateDemoProject(const std::string& folder, std::string* error);
