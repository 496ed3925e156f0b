/*
 * Holds the player's progress record and the files it is kept in. Fields are registered according
 * to the version that added them. Load reads the fields, the save time and six vectors, gives
 * defaults to fields an older file lacks, and then validates everything against the world map and
 * the system settings. Save validates first and writes the same order back. Stage-name keys feed
 * the per-stage high scores. The story-slot and challenge-save helpers tell the player in a
 * message box when a write fails and play continues.
 */
#include "records/SaveData.h"

#include <algorithm>
#include <ctime>
#include <utility>

#include "core/CheckedAccess.h"
#include "core/Log.h"
#include "core/MessageBox.h"
#include "core/Path.h"
#include "core/SaturatingStep.h"
#include "core/Text.h"
#include "data/EdSystem.h"
#include "data/EdWorldMap.h"
#include "data/ProjectPaths.h"
#include "data/RecordStream.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinMessageBox.h"
#include "records/NumberFormat.h"
#include "shell/SystemIni.h"

namespace {

// Challenge stages are named by two digits; the bound keeps a damaged project setting from
// growing the records without end.
constexpr int32_t kMaxChallengeStages = 9999;

// First versions of the fields added over time, and the last version without stored groups.
constexpr uint32_t kVersionBgmOption = 166;
constexpr uint32_t kVersionAutoSave = 169;
constexpr uint32_t kVersionHpSpTotals = 182;
constexpr uint32_t kVersionGaveUp = 190;
constexpr uint32_t kVersionPrevMap = 191;
constexpr uint32_t kVersionFacing = 194;
constexpr uint32_t kLastVersionWithoutGroups = 500;
constexpr uint32_t kVersionStartPos = 678;
constexpr uint32_t kVersionStartFacing = 679;
constexpr uint32_t kVersionSecondString = 724;
// A file at or below this version goes through the migration block in Load; newer files skip it
// entirely.
constexpr uint32_t kLastMigratedVersion = 750;

template <class T>
T& SettingAt(std::vector<T>& v, int32_t nIndex)
{
    return CheckedAt(v, nIndex);
}

}  // namespace

// Builds the save stamp from the local clock; tm_mon counts from 0 and tm_year from 1900, so a
// tm_mon of 0 is stored as month 1.
SAVETIME LocalSaveTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    SAVETIME t{};
    t.wYear = static_cast<uint16_t>(local.tm_year + 1900);
    t.wMonth = static_cast<uint16_t>(local.tm_mon + 1);
    t.wDayOfWeek = static_cast<uint16_t>(local.tm_wday);
    t.wDay = static_cast<uint16_t>(local.tm_mday);
    t.wHour = static_cast<uint16_t>(local.tm_hour);
    t.wMinute = static_cast<uint16_t>(local.tm_min);
    // tm_sec may be 60 on a leap second, so it is clamped to keep the stored seconds within 0 to
    // 59.
    t.wSecond = static_cast<uint16_t>(std::min(local.tm_sec, 59));
    return t;
}

// ---- element records ----

cSavedCharaStatus::cSavedCharaStatus() { RegisterFields(g_nDataVersion); }

void cSavedCharaStatus::RegisterFields(uint32_t)
{
    // The list is emptied first, so a second registration starts from nothing instead of adding
    // the five carries again.
    ClearFields();
    AddInt32Field(&nCarry0);
    AddInt32Field(&nCarry1);
    AddInt32Field(&nCarry2);
    AddInt32Field(&nCarry3);
    AddInt32Field(&nCarry4);
}

bool cSavedCharaStatus::Load(FILE* fp)
{
    // Fields come first, then the character record; Save writes the same order, so the two must
    // change together.
    return LoadRecordFields(fp) && m_Chara.Load(fp);
}

bool cSavedCharaStatus::Save(FILE* fp)
{
    return SaveRecordFields(fp) && m_Chara.Save(fp);
}

cStageHighScore::cStageHighScore() { RegisterFields(g_nDataVersion); }

void cStageHighScore::RegisterFields(uint32_t)
{
    ClearFields();
    AddInt32Field(&nScore);
    AddStringField(&strName);
}

cChallengeRecord::cChallengeRecord() { RegisterFields(g_nDataVersion); }

void cChallengeRecord::RegisterFields(uint32_t) { RegisterTwoInts(&bCleared, &nBest); }

// ---- the progress record ----

cSaveData::cSaveData()
{
    RegisterFields(g_nDataVersion);
    Reset();
}

// A field is listed only from the version that added it; for example, nHpTotal and nSpTotal appear
// only for version 182 and later.
void cSaveData::RegisterFields(uint32_t nVersion)
{
    ClearFields();
    AddInt32Field(&bStatusStored);
    AddInt32Field(&nMapX);
    AddInt32Field(&nMapY);
    AddInt32Field(&PlayingItem);
    AddInt32Field(&nPlaythrough);
    AddInt32Field(&nStage);
    AddInt32Field(&nPart);
    AddInt32Field(&nStageStartLives);
    AddInt32Field(&nLives);
    AddInt32Field(&nScore);
    AddInt32Field(&nTotalScore);
    AddInt32Field(&nHighScoreTotal);
    AddInt32Field(&nTimeBonusTotal);
    AddInt32Field(&nPlayTimeTotal);
    if (nVersion >= kVersionHpSpTotals) {
        AddInt32Field(&nHpTotal);
        AddInt32Field(&nSpTotal);
    }
    AddInt32Field(&bPartChain);
    AddInt32Field(&nBgm);
    if (nVersion >= kVersionBgmOption) AddInt32Field(&nBgmOption);
    if (nVersion >= kVersionFacing) AddInt32Field(&nFacing);
    if (nVersion >= kVersionGaveUp) AddInt32Field(&bGaveUp);
    if (nVersion >= kVersionPrevMap) {
        AddInt32Field(&nPrevMapX);
        AddInt32Field(&nPrevMapY);
    }
    AddInt32Field(&nOpenChallenge);
    AddInt32Field(&nCurrentSlot);
    if (nVersion >= kVersionAutoSave) AddInt32Field(&bAutoSave);
    AddInt32Field(&bRankingPanel);
    AddInt32Field(&nRankingKind);
    if (nVersion >= kVersionStartPos) {
        AddInt32Field(&bStartPos);
        AddInt32Field(&nStartX);
        AddInt32Field(&nStartY);
    }
    if (nVersion >= kVersionStartFacing) AddInt32Field(&nStartFacing);
    AddStringField(&CurrentStageName);
    if (nVersion >= kVersionSecondString) AddStringField(&strSecond);
    AddStringField(&strPlayerName);
}

void cSaveData::Reset()
{
    ResetFields();
    // Reset fills StoredGroups, ClearFlags and CommonVars to their full lengths, so indexing them
    // straight after a reset needs no padding.
    StoredGroups.assign(kCarryGroups, 0);
    CharaStatus.assign(1, cSavedCharaStatus());
    ClearFlags.assign(kClearFlagCount, 0);
    // Only the first clear flag starts set; BeginNewPlaythrough clears it again along with the
    // rest.
    ClearFlags[0] = 1;
    CommonVars.assign(kCommonVarCount, 0);
    HighScores.clear();
    ChallengeRecords.clear();
    nOpenChallenge = 1;
    // -1 means no story slot; ValidateSaveData accepts it as the lower bound.
    nCurrentSlot = -1;
    strPlayerName = "aaa";
    SaveTime = SAVETIME{};
}

void cSaveData::ResetProgress()
{
    Reset();
    nMapX = g_WorldMap.m_nStartX;
    nMapY = g_WorldMap.m_nStartY;
    nPlaythrough = 0;
    // The start of a new game uses mode 0's lives settings.
    if (SettingAt(g_System.m_vInfiniteLives, 0)) {
        nStageStartLives = nLives = kInfiniteLives;
    } else {
        nStageStartLives = SettingAt(g_System.m_vStartLives, 0);
        // One life is taken for the play being started: a start-lives setting of 3 leaves nLives
        // at 2.
        nLives = nStageStartLives - 1;
    }
}

// Only the running totals are zeroed; nScore, nHighScoreTotal and the stored high scores stay.
void cSaveData::ClearPartial()
{
    nTotalScore = 0;
    nTimeBonusTotal = 0;
    nPlayTimeTotal = 0;
    nHpTotal = 0;
    nSpTotal = 0;
}

void cSaveData::BeginNewPlaythrough()
{
    // Every clear flag goes to 0, including flag 0 that Reset sets, while high scores and
    // challenge records are kept.
    StepUp(nPlaythrough);
    std::fill(ClearFlags.begin(), ClearFlags.end(), 0);
    nMapX = g_WorldMap.m_nStartX;
    nMapY = g_WorldMap.m_nStartY;
}

bool cSaveData::Load(FILE* fp)
{
    // The version of the file being read comes from the global, so the caller must set
    // g_nFileVersion before Load.
    const uint32_t nVersion = g_nFileVersion;
    if (!LoadRecordFields(fp)) return false;
    if (!ReadRecordBytes(fp, &SaveTime, sizeof SaveTime)) {
        ReportRecordReadError(fp, "save time");
        return false;
    }
    // Files up to version 500 have no stored groups; in that case the vector is reassigned in the
    // migration block below.
    if (nVersion > kLastVersionWithoutGroups && !LoadIntVector(fp, StoredGroups)) return false;
    if (!LoadRecordVector(fp, CharaStatus, cSavedCharaStatus())) return false;
    if (!LoadRecordVector(fp, HighScores, cStageHighScore())) return false;
    if (!LoadRecordVector(fp, ChallengeRecords, cChallengeRecord())) return false;
    if (!LoadIntVector(fp, ClearFlags)) return false;
    if (!LoadIntVector(fp, CommonVars)) return false;

    if (nVersion <= kLastMigratedVersion) {
        // Fields the file's version did not have keep what the record held before the load, so
        // they are given their defaults here; for example, nBgmOption becomes 1 for files before
        // version 166.
        if (nVersion < kVersionBgmOption) nBgmOption = 1;
        if (nVersion < kVersionAutoSave) bAutoSave = 0;
        if (nVersion < kVersionHpSpTotals) nHpTotal = nSpTotal = 0;
        if (nVersion < kVersionGaveUp) bGaveUp = 0;
        if (nVersion < kVersionPrevMap) nPrevMapX = nPrevMapY = 0;
        if (nVersion < kVersionFacing) nFacing = 0;
        // Before the groups were stored every group was carried whenever a status was stored.
        if (nVersion <= kLastVersionWithoutGroups) StoredGroups.assign(kCarryGroups, 1);
    }
    // Validation runs after migration, so defaulted values are range-checked too.
    ValidateSaveData();
    return true;
}

bool cSaveData::Save(FILE* fp)
{
    // Save also validates the record before writing, so it can change the in-memory values.
    ValidateSaveData();
    return SaveRecordFields(fp) && WriteRecordBytes(fp, &SaveTime, sizeof SaveTime) &&
           SaveIntVector(fp, StoredGroups) && SaveRecordVector(fp, CharaStatus) &&
           SaveRecordVector(fp, HighScores) && SaveRecordVector(fp, ChallengeRecords) &&
           SaveIntVector(fp, ClearFlags) && SaveIntVector(fp, CommonVars);
}

void cSaveData::ValidateSaveData()
{
    // The file is the player's: every value that indexes something or counts something is
    // brought back into range, and vectors shorter than their users index are padded. Longer
    // vectors keep what they hold.
    if (nMapX < 0 || nMapX >= g_WorldMap.m_nWidth) nMapX = g_WorldMap.m_nStartX;
    if (nMapY < 0 || nMapY >= g_WorldMap.m_nHeight) nMapY = g_WorldMap.m_nStartY;
    // The previous position falls back to the current one, which has already been corrected.
    if (nPrevMapX < 0 || nPrevMapX >= g_WorldMap.m_nWidth) nPrevMapX = nMapX;
    if (nPrevMapY < 0 || nPrevMapY >= g_WorldMap.m_nHeight) nPrevMapY = nMapY;
    if (nFacing < 0 || nFacing > 3) nFacing = 0;
    if (nStartFacing < 0 || nStartFacing > 3) nStartFacing = 0;
    if (nCurrentSlot < -1 || nCurrentSlot >= kStorySlotCount) nCurrentSlot = -1;
    if (nRankingKind < 0 || nRankingKind > 4) nRankingKind = 0;
    if (StoredGroups.size() < kCarryGroups) StoredGroups.resize(kCarryGroups, 0);
    if (CharaStatus.empty()) CharaStatus.assign(1, cSavedCharaStatus());
    if (ClearFlags.size() < kClearFlagCount) ClearFlags.resize(kClearFlagCount, 0);
    if (CommonVars.size() < kCommonVarCount) CommonVars.resize(kCommonVarCount, 0);
    // Challenge records are resized to exactly the clamped count, so extra records are cut off
    // here despite the rule above. A setting of 12000 gives 9999 records; a setting of -3 gives
    // none and an nOpenChallenge of 0.
    const int32_t nChallenges = std::clamp(g_System.m_nChallengeStages, 0, kMaxChallengeStages);
    ChallengeRecords.resize(static_cast<size_t>(nChallenges), cChallengeRecord());
    nOpenChallenge = std::clamp(nOpenChallenge, 0, nChallenges);
}

// nMode indexes the per-mode settings, with 0 for story and 1 for challenge. When the mode has
// finite lives and infinite lives were carried in, the mode's start lives replace them, but
// nStageStartLives is left unchanged.
void cSaveData::ApplyLivesRule(int32_t nMode)
{
    if (SettingAt(g_System.m_vInfiniteLives, nMode)) {
        nStageStartLives = nLives = kInfiniteLives;
    } else if (nLives == kInfiniteLives) {
        nLives = SettingAt(g_System.m_vStartLives, nMode);
    }
}

// ---- stage names and high scores ----

namespace {

// The position of the last "-1" in the text, or npos.
size_t FindPartMark(const std::string& text)
{
    if (text.size() < 2) return std::string::npos;
    // The scan starts at size-2 and moves down, so text[i+1] always exists; for "a-1-1", i=3
    // matches first and 3 is returned.
    for (size_t i = text.size() - 1; i-- > 0;) {
        if (text[i] == '-' && text[i + 1] == '1') return i;
    }
    return std::string::npos;
}

}  // namespace

// The name is cut down to the key used for high scores. "w1-1.stg" becomes "w1." with bPartChain
// set to 1. "w2-2.stg" becomes "w2-2." with bPartChain 0. A name without a dot gives an empty key.
void cSaveData::SetCurrentStageName(const std::string& name)
{
    CurrentStageName = name;
    bPartChain = 0;
    const size_t nMark = FindPartMark(CurrentStageName);
    if (nMark != std::string::npos) {
        bPartChain = 1;
        CurrentStageName.resize(nMark);
        CurrentStageName += '.';
        return;
    }
    const size_t nDot = CurrentStageName.rfind('.');
    if (nDot == std::string::npos) CurrentStageName.clear();
    else CurrentStageName.resize(nDot + 1);
}

// A stage's score only ever rises, and the total grows by the gain: a stored 500 beaten by 800
// adds 300. A name not yet present is appended and its whole score is added.
void cSaveData::RecordStageHighScore(const std::string& name, int32_t nNewScore)
{
    for (cStageHighScore& entry : HighScores) {
        if (entry.strName != name) continue;
        if (entry.nScore < nNewScore) {
            nHighScoreTotal += nNewScore - entry.nScore;
            entry.nScore = nNewScore;
        }
        return;
    }
    cStageHighScore entry;
    entry.strName = name;
    entry.nScore = nNewScore;
    HighScores.push_back(entry);
    nHighScoreTotal += nNewScore;
}

// Returns 0 for an unknown stage, which cannot be told apart from a stored score of 0.
int32_t cSaveData::FindStageHighScore(const std::string& name) const
{
    for (const cStageHighScore& entry : HighScores) {
        if (entry.strName == name) return entry.nScore;
    }
    return 0;
}

// Each world-map entry item of kind 0 is turned into a key the way SetCurrentStageName does it:
// the extension is removed, the text is cut at the last "-1", and a dot is added.
int IsStageOnWorldMap(const std::string& name)
{
    for (const cEdWorldEntry& entry : g_WorldMap.m_vEntry) {
        for (const cEdWorldEntryItem& item : entry.m_vEntryItem) {
            if (item.m_nKind != 0) continue;
            std::string key = item.m_strStageFile;
            RemoveExtension(key);
            const size_t nMark = FindPartMark(key);
            if (nMark != std::string::npos) key.resize(nMark);
            key += '.';
            if (key == name) return 1;
        }
    }
    return 0;
}

// Scores of stages no longer on the world map stay stored but stop counting toward the total.
void cSaveData::RecountHighScoreTotal()
{
    int32_t nTotal = 0;
    for (const cStageHighScore& entry : HighScores) {
        if (IsStageOnWorldMap(entry.strName)) nTotal += entry.nScore;
    }
    nHighScoreTotal = nTotal;
}

void cSaveData::StepEnabledMenuItem(int32_t nMode, int32_t nStep)
{
    const cEdRankingSetting& setting = SettingAt(g_System.m_vRanking, nMode);
    auto enabled = [&](int32_t nKind) {
        return static_cast<size_t>(nKind) < setting.m_vKind.size() && setting.m_vKind[static_cast<size_t>(nKind)] != 0;
    };
    bool bAny = false;
    for (int32_t k = 0; k < 5; ++k) bAny = bAny || enabled(k);
    // When no kind is enabled, nothing is changed; without this check, the do-while below would
    // never end.
    if (!bAny) return;
    if (nRankingKind < 0 || nRankingKind > 4) nRankingKind = 0;
    auto advance = [&](int32_t nDir) {
        // Adding 5 keeps the modulo non-negative: stepping back from kind 0 gives (0-1+5)%5 = 4.
        do nRankingKind = (nRankingKind + nDir + 5) % 5;
        while (!enabled(nRankingKind));
    };
    if (nStep > 0) {
        for (int32_t i = 0; i < nStep; ++i) advance(1);
    } else if (nStep < 0) {
        for (int32_t i = 0; i < -nStep; ++i) advance(-1);
    } else if (!enabled(nRankingKind)) {
        advance(1);
    }
}

// ---- slots and the challenge save ----

void BuildStorySlotPath(std::string& out, int32_t nSlot)
{
    std::string number;
    // The file number is the slot plus one, so slot 0 is written as number 1.
    FormatFixedNumber(number, nSlot + 1, 2, 1, 0);
    FormatString(out, "%s%s.dat", ProjectPathTable[41], number.c_str());
}

namespace {

// A lost save must not pass unseen: the player is told, and play goes on. The text is in the
// project form, so that a path in it shows as the host names it and the words as written.
void ShowSaveFailedText(std::string strText, const std::string& strReason)
{
    // The reason goes on its own line under the main text.
    if (!strReason.empty()) strText += "\n" + ProjectFormOfText(strReason);
    ShowMessageBox(strText.c_str(), SystemIni.English != 0 ? "Save" : "セーブ",
                   MB_OK | MB_ICONWARNING | MB_PROJECTFORMTEXT);
}

}  // namespace

void ShowSaveFailedBox(const char* lpJapanese, const char* lpEnglish, const std::string& strReason)
{
    ShowSaveFailedText(ProjectFormOfText(SystemIni.English != 0 ? lpEnglish : lpJapanese), strReason);
}

void ShowSaveFailedBoxNaming(const char* lpJapanese, const char* lpEnglish, const std::string& strPath,
                             const std::string& strReason)
{
    std::string strText = ProjectFormOfText(SystemIni.English != 0 ? lpEnglish : lpJapanese);
    // Only the first "%s" is replaced by the path.
    const size_t nAt = strText.find("%s");
    if (nAt != std::string::npos) strText.replace(nAt, 2, strPath);
    ShowSaveFailedText(std::move(strText), strReason);
}

int SaveStorySlot(int32_t nSlot)
{
    std::string path;
    BuildStorySlotPath(path, nSlot);
    // The record is stamped before the write, so the stamp stays in g_SaveData even when the write
    // fails.
    g_SaveData.SaveTime = LocalSaveTime();
    if (!g_SaveData.SaveToFile(path)) {
        const std::string strReason = RecordWriteErrorText();
        WriteReportLog("story slot %d could not be written (%s)", nSlot + 1, ProjectFormOfText(strReason).c_str());
        std::string strJapanese, strEnglish;
        FormatString(strJapanese, "スロット %d に保存できませんでした！", nSlot + 1);
        FormatString(strEnglish, "Could not save to slot %d.", nSlot + 1);
        ShowSaveFailedBox(strJapanese.c_str(), strEnglish.c_str(), strReason);
        return 0;
    }
    // The slot list is grown to the full slot count so that the lookup below finds the slot.
    if (SaveSlots.size() < kStorySlotCount) SaveSlots.resize(kStorySlotCount);
    cSaveSlotInfo& info = CheckedAt(SaveSlots, nSlot);
    info.bValid = 1;
    info.SaveTime = g_SaveData.SaveTime;
    return 1;
}

int LoadStorySlot(int32_t nSlot)
{
    std::string path;
    BuildStorySlotPath(path, nSlot);
    if (!g_SaveData.LoadFromFile(path)) return 0;
    // Loading a story slot applies the lives rule for mode 0, the story mode.
    g_SaveData.ApplyLivesRule(0);
    return 1;
}

int LoadChallengeSave()
{
    if (!g_SaveData.LoadFromFile(ProjectPathTable[42])) return 0;
    // Loading the challenge save applies the lives rule for mode 1, the challenge mode.
    g_SaveData.ApplyLivesRule(1);
    return 1;
}

int SaveChallengeSave()
{
    if (g_SaveData.SaveToFile(ProjectPathTable[42])) return 1;
    ShowSaveFailedBox("チャレンジの記録を保存できませんでした！", "Could not save the challenge records.",
                      RecordWriteErrorText());
    return 0;
}

void LoadSaveSlotList(std::vector<cSaveSlotInfo>& list)
{
    // An empty list is given the full slot count; a list that is not empty keeps its length.
    if (list.empty()) list.resize(kStorySlotCount);
    cSaveData work;
    for (int32_t i = 0; i < static_cast<int32_t>(list.size()); ++i) {
        cSaveSlotInfo& info = list[static_cast<size_t>(i)];
        std::string path;
        BuildStorySlotPath(path, i);
        // Each entry starts invalid, and the working record starts from defaults, so a slot whose
        // file cannot be read shows as empty.
        info = cSaveSlotInfo{};
        work.Reset();
        if (work.LoadFromFile(path)) {
            info.bValid = 1;
            info.SaveTime = work.SaveTime;
        }
    }
}
