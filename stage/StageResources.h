#pragma once
// The bitmaps each stage loads: shot sheets, character bitmaps, swords, effects; and the picture
// and message surfaces it empties.

class cPlayState;

// Defined in StageResources.cpp.
void BuildShotSheets();
void LoadStageCharaBitmaps();
void LoadStageSwords();
void LoadStageEffects();
// The state's pictures and messages give their surfaces back before the containers are emptied.
void ClearStagePictures(cPlayState& state);
void ClearMessageSurfaces(cPlayState& state);
