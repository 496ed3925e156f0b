#pragma once
// Pure rules of the stage's end.
#include <cstdint>

// Defined in StageEnd.cpp.
// The lives a rise of the total score from nOld to nNew earns at nPointsPerLife points a life
// (whole multiples crossed); 0 for a setting of 0 or less.
int32_t ExtraLivesEarned(int32_t nOld, int32_t nNew, int32_t nPointsPerLife);

// What a cleared story stage leads to. The scene that starts story stages answers it; stage play
// only asks, so it never reaches into that scene.
enum StoryClearFollowUp : int32_t {
    kClearBackToMap = 0,
    kClearNewPlaythrough = 1,
    kClearToTitle = 2,
};
using StoryClearQuery = int32_t (*)();
// Without a query a clear goes back to the map.
void SetStoryClearQuery(StoryClearQuery lpfnQuery);
