#include "records/Replay.h"

#include <climits>
#include <memory>
#include <new>

#include "core/Log.h"
#include "data/EdStage.h"
#include "data/EdSystem.h"
#include "data/RecordStream.h"
#include "platform/win/WinFile.h"
#include "records/SaveData.h"

cReplay ReplayCurrent;
cReplay ReplayPrevious;

namespace {

// Files of this version and older carry no progress snapshot.
constexpr uint32_t kLastVersionWithoutSnapshot = 172;
// The stage files' trailer is stored from this version on.
constexpr uint32_t kFirstVersionWithTrailer = 173;

bool LoadShortVector(FILE* fp, std::vector<int16_t>& v, const char* lpWhat)
{
    uint32_t nCount = 0;
    if (!ReadU32(fp, nCount) || !RecordCountFits(fp, nCount, sizeof(int16_t))) {
        ReportRecordReadError(fp, lpWhat);
        return false;
    }
    v.resize(nCount);
    if (nCount != 0 && !ReadRecordBytes(fp, v.data(), v.size() * sizeof(int16_t))) {
        ReportRecordReadError(fp, lpWhat);
        return false;
    }
    return true;
}

bool SaveShortVector(FILE* fp, const std::vector<int16_t>& v)
{
    if (!WriteU32(fp, static_cast<uint32_t>(v.size()))) return false;
    return v.empty() || WriteRecordBytes(fp, v.data(), v.size() * sizeof(int16_t));
}

// A stream whose values and runs pair up, every run at least one frame long.
bool StreamIsSound(const std::vector<int16_t>& vWords, const std::vector<int32_t>& vRuns)
{
    if (vWords.size() != vRuns.size()) return false;
    for (int32_t nRun : vRuns)
        if (nRun < 1) return false;
    return true;
}

void RecordStream(std::vector<int16_t>& vWords, std::vector<int32_t>& vRuns, int16_t w)
{
    // A run that has reached the largest count goes on as a new run of the same value.
    if (!vWords.empty() && vWords.back() == w && vRuns.back() < INT32_MAX) {
        ++vRuns.back();
        return;
    }
    vWords.push_back(w);
    vRuns.push_back(1);
}

void PlayStream(const std::vector<int16_t>& vWords, const std::vector<int32_t>& vRuns, int32_t& nIndex,
                int32_t& nRun, int16_t& wOut)
{
    const size_t i = static_cast<size_t>(nIndex);
    wOut = vWords[i];
    if (++nRun >= vRuns[i]) {
        nRun = 0;
        ++nIndex;
    }
}

// The stage's trailer, the last four bytes read: a stage part that does not end with it is
// damaged, and what follows it would be read from the wrong place.
bool StageTrailerFollows(FILE* fp, uint32_t nVersion)
{
    if (nVersion < kFirstVersionWithTrailer) return true;
    const long nEnd = std::ftell(fp);
    uint32_t nTrailer = 0;
    if (nEnd < 4 || std::fseek(fp, nEnd - 4, SEEK_SET) != 0 || !ReadU32(fp, nTrailer)) return false;
    return nTrailer == kStageTrailer;
}

// The second stage of a replay holds the stage's settings, backgrounds and texts but no
// placements and no palette, as the start-of-stage copy of a loaded stage does.
void FillSecondStage(cEdStage& second, cEdStage& stage)
{
    second.CopyFields(stage);
    CopyStageBackgrounds(second.m_vBackground, stage.m_vBackground);
    CopyStageTexts(second.m_vText, stage.m_vText);
    for (int i = 0; i < 5; ++i) second.m_Setting[i] = stage.m_Setting[i];
    second.m_vResultKind = stage.m_vResultKind;
    std::vector<cEdBlock>().swap(second.m_vBlock);
    std::vector<cEdChara>().swap(second.m_vChara);
    std::vector<cEdItem>().swap(second.m_vItem);
    std::vector<cEdBlock>().swap(second.m_vPaletteBlock);
    std::vector<cEdChara>().swap(second.m_vPaletteChara);
    std::vector<cEdItem>().swap(second.m_vPaletteItem);
}

}  // namespace

cReplay::cReplay()
{
    RegisterFields(g_nDataVersion);
    ResetFields();
}

void cReplay::RegisterFields(uint32_t)
{
    RegisterOneInt(&nSeed);
}

bool cReplay::Load(FILE* fp)
{
    if (!LoadRecordFields(fp)) return false;
    if (!LoadShortVector(fp, vWord0, "replay direction values") ||
        !LoadShortVector(fp, vWord1, "replay button values"))
        return false;
    if (!LoadIntVector(fp, vRun0) || !LoadIntVector(fp, vRun1)) return false;
    if (!StreamIsSound(vWord0, vRun0) || !StreamIsSound(vWord1, vRun1)) {
        ReportRecordReadError(fp, "replay runs that do not match their values");
        return false;
    }
    RewindPlayback();
    return true;
}

bool cReplay::Save(FILE* fp)
{
    return SaveRecordFields(fp) && SaveShortVector(fp, vWord0) && SaveShortVector(fp, vWord1) &&
           SaveIntVector(fp, vRun0) && SaveIntVector(fp, vRun1);
}

void cReplay::Clear()
{
    ResetFields();
    vWord0.clear();
    vWord1.clear();
    vRun0.clear();
    vRun1.clear();
    RewindPlayback();
}

void cReplay::CopyReplay(const cReplay& other)
{
    if (this == &other) return;
    vWord0 = other.vWord0;
    vWord1 = other.vWord1;
    vRun0 = other.vRun0;
    vRun1 = other.vRun1;
    nSeed = other.nSeed;
}

void cReplay::RecordReplayFrame(int16_t wDirection, int16_t wButton)
{
    RecordStream(vWord0, vRun0, wDirection);
    RecordStream(vWord1, vRun1, wButton);
}

int cReplay::PlayReplayFrame(int16_t& wDirection, int16_t& wButton)
{
    // Positions outside the streams (never made by recording or loading) count as the end too.
    if (nPlayIndex0 < 0 || nPlayIndex1 < 0 || static_cast<size_t>(nPlayIndex0) >= vWord0.size() ||
        static_cast<size_t>(nPlayIndex1) >= vWord1.size() || vRun0.size() != vWord0.size() ||
        vRun1.size() != vWord1.size())
        return 1;
    PlayStream(vWord0, vRun0, nPlayIndex0, nPlayRun0, wDirection);
    PlayStream(vWord1, vRun1, nPlayIndex1, nPlayRun1, wButton);
    return 0;
}

void cReplay::RewindPlayback()
{
    nPlayIndex0 = 0;
    nPlayIndex1 = 0;
    nPlayRun0 = 0;
    nPlayRun1 = 0;
}

int64_t cReplay::FrameCount() const
{
    int64_t n = 0;
    for (int32_t nRun : vRun0) n += nRun;
    return n;
}

int cReplay::WriteReplayFile(const char* lpName, cEdStage& stage, cEdStage& start, cSaveData& snapshot)
{
    if (lpName == nullptr || lpName[0] == '\0') return 0;
    return WriteRecordFileWhole(lpName, [&](FILE* fp) {
        return stage.SaveForReplay(fp, start) && Save(fp) && snapshot.Save(fp);
    }) ? 1 : 0;
}

int cReplay::ReadReplayFile(const char* lpName, cEdStage& stage, cEdStage& second, cSaveData& save)
{
    FILE* fp = OpenRecordFileForRead(lpName);
    if (fp == nullptr) {
        WriteReportTrace("%s : replay not read, the file cannot be opened", lpName != nullptr ? lpName : "");
        return 0;
    }
    const uint32_t nVersion = g_nFileVersion;
    bool bRead = false;
    const char* lpProblem = "the file is damaged";
    try {
        // Everything is read into copies first; the live records are changed only once the whole
        // file has been read.
        auto lpStage = std::make_unique<cEdStage>();
        // Members that an older file lacks keep the working stage's values, as for a stage file.
        lpStage->CopyFields(stage);
        for (int i = 0; i < 5; ++i) lpStage->m_Setting[i] = stage.m_Setting[i];
        auto lpReplay = std::make_unique<cReplay>();
        auto lpSave = std::make_unique<cSaveData>(save);
        bRead = lpStage->Load(fp) && StageTrailerFollows(fp, nVersion);
        if (bRead && !lpStage->HasHero()) {
            lpProblem = "its stage has no hero";
            bRead = false;
        }
        bRead = bRead && lpReplay->Load(fp);
        if (bRead && nVersion > kLastVersionWithoutSnapshot) {
            g_nFileVersion = nVersion;
            bRead = lpSave->Load(fp);
        }
        if (bRead) {
            const std::string strPath = stage.m_strFilePath;
            stage = std::move(*lpStage);
            stage.m_strFilePath = strPath;
            stage.m_bLoaded = 1;
            FillSecondStage(second, stage);
            CopyReplay(*lpReplay);
            RewindPlayback();
            if (nVersion > kLastVersionWithoutSnapshot) save = *lpSave;
        }
    } catch (const std::bad_alloc&) {
        lpProblem = "out of memory";
        bRead = false;
    }
    CloseRecordFile(fp);
    if (!bRead) WriteReportTrace("%s : replay not read, %s", lpName, lpProblem);
    return bRead ? 1 : 0;
}
