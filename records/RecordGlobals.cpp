// The player's records that live for the whole program.
#include "records/RankingFile.h"
#include "records/SaveData.h"

cSaveData g_SaveData;
cSaveData SaveSnapshotCurrent;
cSaveData SaveSnapshotPrevious;
std::vector<cSaveSlotInfo> SaveSlots;
cRankingFile g_RankingFile;
