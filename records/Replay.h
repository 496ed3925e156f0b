#pragma once
// Replays: the recorded input of one play of a stage with the random seed of that play. The game
// is deterministic for a seed and an input, so playing the input back repeats the play. The
// current play's replay and the previous play's are kept, each with the progress record as it
// was at its start. The play step records and plays them back (stage/ReplayKeys.h has its save
// keys); the front end only chooses their files (frontend/ReplayFiles.h).
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "data/FieldListRecord.h"

class cEdStage;
class cSaveData;

class cReplay : public cFieldListRecord {
public:
    FIELD_LIST_RECORD_CLONE(cReplay)
    cReplay();
    void RegisterFields(uint32_t nVersion) override;
    // The seed, then the two value streams and the two run streams, each a u32 count and its
    // elements. Load refuses a count the file cannot hold, streams whose values and runs differ
    // in number, and a run below 1.
    bool Load(FILE* fp) override;
    bool Save(FILE* fp) override;

    // No frames, seed 0, playback at the start.
    void Clear();
    // The streams and the seed of another replay; the playback position is not copied.
    void CopyReplay(const cReplay& other);
    // Appends one frame of player 1's two input words.
    void RecordReplayFrame(int16_t wDirection, int16_t wButton);
    // The next recorded frame's two words and 0; 1 when the recording is exhausted (the words
    // are left as they were).
    int PlayReplayFrame(int16_t& wDirection, int16_t& wButton);
    // Playback starts again from the first frame.
    void RewindPlayback();
    // Number of recorded frames (the sum of the runs of stream 0).
    int64_t FrameCount() const;

    // A replay file: the stage as it was at its start (fields, backgrounds and texts of start,
    // palette and placements of stage), this replay, the progress snapshot. Written beside the
    // target and renamed over it. 1 written, 0 not (nothing is left at the name then).
    int WriteReplayFile(const char* lpName, cEdStage& stage, cEdStage& start, cSaveData& snapshot);
    // Reads a replay file: its stage into stage and, without placements and palette, into
    // second; the replay into this; the progress snapshot (files after version 172) into save.
    // The whole file is read before anything is taken over, so a damaged file changes none of
    // them. 1 read, 0 not.
    int ReadReplayFile(const char* lpName, cEdStage& stage, cEdStage& second, cSaveData& save);

    std::vector<int16_t> vWord0;   // direction word values, each differing from the one before
    std::vector<int16_t> vWord1;   // button word values
    std::vector<int32_t> vRun0;    // frames each vWord0 value was held
    std::vector<int32_t> vRun1;
    int32_t nSeed = 0;
    // Playback position: value index and frames played of the current run, per stream.
    int32_t nPlayIndex0 = 0;
    int32_t nPlayIndex1 = 0;
    int32_t nPlayRun0 = 0;
    int32_t nPlayRun1 = 0;
};

// The play in progress (or the replay being played back), and the play before it.
extern cReplay ReplayCurrent;
extern cReplay ReplayPrevious;
