/*
 * Defines the working and start-of-stage globals and the stage file format. The format is a field
 * list of scalars, then the result kinds, five scroll-range settings, the stage palette, the three
 * placement lists, backgrounds, texts and, from version 173, a trailer value. Load reads in that
 * order under a palette scope, fills in fields that older files lack, then validates.
 * SaveForReplay writes the same order but takes the scalar part from a start stage. Validate calls
 * SetSpeedLevel with the stored level, so the derived sub-step values are recomputed after each
 * load and before each save.
 */
#include "data/EdStage.h"

#include <algorithm>

#include "core/ClampToInt32.h"
#include "data/EdDatabase.h"
#include "data/EdPalette.h"
#include "data/PaletteInheritance.h"
#include "data/RecordStream.h"

cEdStage g_Stage;
cEdStage g_StageStart;

namespace {

// value := at most nLimit (signed); the limit is computed wide so that no width overflows it.
void LimitTo(int32_t& nValue, int64_t nLimit)
{
    // The value is only lowered; a value at or below the limit stays. Example: width INT32_MIN
    // gives a left limit of INT32_MIN - 20, below the int32 range; every value exceeds it, and
    // ClampToInt32 stores INT32_MIN.
    if (nValue > nLimit) nValue = ClampToInt32(nLimit);
}

// A placement in a file: the leading u32 and at least the smallest body of its definition.
// Placements are added as they load, each after a look at the stop request: a list of many
// placements is the longest part of a stage load, and building it ahead would not look.
template <class T>
bool LoadPlacements(FILE* fp, std::vector<T>& v, uint32_t nMinBodyBytes)
{
    uint32_t nCount = 0;
    // The count passes RecordCountFits, using 4 bytes plus the smallest body per entry, before
    // anything is reserved, so the reserve below only sees a count that passed that check.
    if (!ReadU32(fp, nCount) || !RecordCountFits(fp, nCount, 4 + nMinBodyBytes)) {
        ReportRecordReadError(fp, "placement count");
        return false;
    }
    // The vector is emptied only after the count is read. A later failure returns false with the
    // entries loaded so far still in it.
    v.clear();
    v.reserve(nCount);
    for (uint32_t i = 0; i < nCount; ++i) {
        // The stop request is checked before each entry, so a stop returns false after the last
        // complete entry.
        if (RecordLoadStopped()) return false;
        uint32_t nIgnored = 0;
        // The leading u32 is read and dropped; SavePlacements writes 0 in its place.
        if (!ReadU32(fp, nIgnored)) {
            ReportRecordReadError(fp, "placement");
            return false;
        }
        v.emplace_back();
        if (!v.back().Load(fp)) return false;
    }
    return true;
}

template <class T>
bool SavePlacements(FILE* fp, std::vector<T>& v)
{
    if (!WriteU32(fp, static_cast<uint32_t>(v.size()))) return false;
    for (T& element : v) {
        // Each entry is written as a 0 u32 followed by the element's own body, matching what
        // LoadPlacements reads.
        if (!WriteU32(fp, 0) || !element.Save(fp)) return false;
    }
    return true;
}

}  // namespace

cEdStage::cEdStage()
{
    // The fields are registered before SetDefaults, whose first step is ResetFields.
    for (cEdStageSetting& setting : m_Setting) setting.ResetFields();
    RegisterFields(kCurrentDataVersion);
    SetDefaults();
}

// Copying goes through the copy assignment, so a member added to the stage needs handling there
// and in the move assignment.
cEdStage::cEdStage(const cEdStage& source) : cFieldListRecord(source)
{
    *this = source;
}

cEdStage& cEdStage::operator=(const cEdStage& source)
{
    if (this == &source) return *this;
    cFieldListRecord::operator=(source);
    // Every listed member, then the rest member by member.
    CopyFields(const_cast<cEdStage&>(source));
    m_vBlock = source.m_vBlock;
    m_vChara = source.m_vChara;
    m_vItem = source.m_vItem;
    m_vPaletteBlock = source.m_vPaletteBlock;
    m_vPaletteChara = source.m_vPaletteChara;
    m_vPaletteItem = source.m_vPaletteItem;
    // Backgrounds and texts are copied through their own copy functions rather than by vector
    // assignment.
    CopyStageBackgrounds(m_vBackground, source.m_vBackground);
    CopyStageTexts(m_vText, source.m_vText);
    m_vResultKind = source.m_vResultKind;
    // m_Setting is a plain array of five, so it is copied element by element.
    for (int i = 0; i < 5; ++i) m_Setting[i] = source.m_Setting[i];
    // The derived values are listed as well; 6 b is not.
    m_nSubSteps6 = source.m_nSubSteps6;
    m_strFilePath = source.m_strFilePath;
    m_bUseLatest = source.m_bUseLatest;
    // A std::atomic cannot be copied, so its value is read with load() and stored.
    m_bLoaded = source.m_bLoaded.load();
    return *this;
}

cEdStage& cEdStage::operator=(cEdStage&& source)
{
    if (this == &source) return *this;
    cFieldListRecord::operator=(source);
    // The registered scalars, including the name, are copied. Only the vectors and the path string
    // are moved.
    CopyFields(source);
    m_vBlock = std::move(source.m_vBlock);
    m_vChara = std::move(source.m_vChara);
    m_vItem = std::move(source.m_vItem);
    m_vPaletteBlock = std::move(source.m_vPaletteBlock);
    m_vPaletteChara = std::move(source.m_vPaletteChara);
    m_vPaletteItem = std::move(source.m_vPaletteItem);
    m_vBackground = std::move(source.m_vBackground);
    m_vText = std::move(source.m_vText);
    m_vResultKind = std::move(source.m_vResultKind);
    for (int i = 0; i < 5; ++i) m_Setting[i] = source.m_Setting[i];
    m_nSubSteps6 = source.m_nSubSteps6;
    m_strFilePath = std::move(source.m_strFilePath);
    m_bUseLatest = source.m_bUseLatest;
    m_bLoaded = source.m_bLoaded.load();
    return *this;
}

void cEdStage::RegisterFields(uint32_t nVersion)
{
    // The Add calls follow the order of the scalar blocks in the file. Each versioned field is
    // absent from older files and is filled in by Load.
    ClearFields();
    AddStringField(&m_strName);
    AddInt32Field(&m_nWidth);
    AddInt32Field(&m_nStageValue1);
    AddInt32Field(&m_nStageValue2);
    AddInt32Field(&m_nHeight);
    AddInt32Field(&m_bScrollLimitLeft);
    AddInt32Field(&m_bScrollLimitRight);
    AddInt32Field(&m_bScrollLimitTop);
    AddInt32Field(&m_bScrollLimitBottom);
    AddInt32Field(&m_nScrollLimitLeft);
    AddInt32Field(&m_nScrollLimitRight);
    AddInt32Field(&m_nScrollLimitTop);
    AddInt32Field(&m_nScrollLimitBottom);
    AddInt32Field(&m_nFrameRate);
    AddInt32Field(&m_bTimeLimit);
    AddInt32Field(&m_nTimeLimit);
    AddInt32Field(&m_nTimeWarning);
    AddInt32Field(&m_bAutoScrollX);
    AddInt32Field(&m_bAutoScrollY);
    AddInt32Field(&m_nAutoScrollSpeedX);
    AddInt32Field(&m_nAutoScrollSpeedY);
    AddDoubleField(&m_dGravity);
    AddInt32Field(&m_nSpeedLevel);
    AddInt32Field(&m_nCollisionLevel);
    AddInt32Field(&m_nBgm);
    if (nVersion >= 166) AddInt32Field(&m_bBgmLoop);
    if (nVersion >= 199) AddInt32Field(&m_bBgmKeepOnRestart);
    AddInt32Field(&m_bDrawByZ);
    AddInt32Field(&m_bStatusCarryOver);
    AddInt32Field(&m_bCarryOverPlayers);
    if (nVersion >= 183) AddInt32Field(&m_bPlayOption29);
    if (nVersion >= 184) AddInt32Field(&m_bSkipResults);
    AddInt32Field(&m_bStageNoBanner);
    if (nVersion >= 225) AddInt32Field(&m_bStartBanner);
    AddInt32Field(&m_bClearBanner);
    AddInt32Field(&m_bWaitBanner);
    if (nVersion >= 200) {
        AddInt32Field(&m_nHeroWidth);
        AddInt32Field(&m_nHeroHeight);
        AddInt32Field(&m_nHeroWidthAlt);
        AddInt32Field(&m_nHeroHeightAlt);
    }
    AddInt32Field(&m_nHeroHitWidth0);
    AddInt32Field(&m_nHeroHitHeight0);
    if (nVersion >= 155) {
        AddInt32Field(&m_nHeroHitWidth0Alt);
        AddInt32Field(&m_nHeroHitHeight0Alt);
    }
    AddInt32Field(&m_nHeroHitWidth1);
    AddInt32Field(&m_nHeroHitHeight1);
    AddInt32Field(&m_nHeroBoxWidth);
    AddInt32Field(&m_nHeroBoxHeight);
    if (nVersion >= 200) {
        AddInt32Field(&m_bHeroSizeBottom);
        AddInt32Field(&m_bHeroSizeBottomAlt);
    }
    if (nVersion >= 155) {
        AddInt32Field(&m_bHeroHitBottom);
        AddInt32Field(&m_bHeroHitBottomAlt);
    }
    // Only the first element of each hero box array is versioned; the other three are present in
    // every version.
    if (nVersion >= 200) AddInt32Field(&m_nHeroBoxValue[0]);
    AddInt32Field(&m_nHeroBoxValue[1]);
    AddInt32Field(&m_nHeroBoxValue[2]);
    AddInt32Field(&m_nHeroBoxValue[3]);
    if (nVersion >= 200) AddInt32Field(&m_nHeroBoxIndex[0]);
    AddInt32Field(&m_nHeroBoxIndex[1]);
    AddInt32Field(&m_nHeroBoxIndex[2]);
    AddInt32Field(&m_nHeroBoxIndex[3]);
    if (nVersion >= 200) {
        AddInt32Field(&m_nCharaWidth);
        AddInt32Field(&m_nCharaHeight);
        AddInt32Field(&m_nCharaWidthAlt);
        AddInt32Field(&m_nCharaHeightAlt);
    }
    AddInt32Field(&m_nCharaHitWidth0);
    AddInt32Field(&m_nCharaHitHeight0);
    if (nVersion >= 155) {
        AddInt32Field(&m_nCharaHitWidth0Alt);
        AddInt32Field(&m_nCharaHitHeight0Alt);
    }
    AddInt32Field(&m_nCharaHitWidth1);
    AddInt32Field(&m_nCharaHitHeight1);
    if (nVersion >= 200) {
        AddInt32Field(&m_bCharaSizeBottom);
        AddInt32Field(&m_bCharaSizeBottomAlt);
    }
    if (nVersion >= 155) {
        AddInt32Field(&m_bCharaHitBottom);
        AddInt32Field(&m_bCharaHitBottomAlt);
    }
    AddInt32Field(&m_nItemBoxWidth);
    AddInt32Field(&m_nItemBoxHeight);
    AddInt32Field(&m_nHeroHitWidth2);
    AddInt32Field(&m_nHeroHitHeight2);
    AddInt32Field(&m_nHeroShotBoxWidth);
    AddInt32Field(&m_nHeroShotBoxHeight);
    AddInt32Field(&m_nCharaHitWidth2);
    AddInt32Field(&m_nCharaHitHeight2);
    AddInt32Field(&m_nCharaShotBoxWidth);
    AddInt32Field(&m_nCharaShotBoxHeight);
    AddInt32Field(&m_nStageValue83);
    AddInt32Field(&m_nScrollExtX);
    AddInt32Field(&m_nScrollExtY);
    // The derived sub-step values are also stored in the file. Load overwrites them through
    // Validate and SetSpeedLevel, so only the level itself decides them.
    AddInt32Field(&m_nSubSteps);
    AddDoubleField(&m_dSubSteps);
    AddDoubleField(&m_dSpeedDivisor);
    AddDoubleField(&m_dSpeedLimit);
    AddDoubleField(&m_dGravityStep);
    AddDoubleField(&m_dSpeedLimitStep);
    AddInt32Field(&m_nAirThreshold);
    AddInt32Field(&m_bPlayOption93);
    AddInt32Field(&m_nHitRepeat1);
    AddInt32Field(&m_nInvincible1);
    AddInt32Field(&m_nHitRepeat2);
    AddInt32Field(&m_nInvincible2);
}

void cEdStage::SetDefaults()
{
    ResetFields();
    m_vBlock.clear();
    m_vChara.clear();
    m_vItem.clear();
    // Each palette starts with only its none entry; Validate later pads each palette to two
    // entries.
    m_vPaletteBlock.assign(1, cEdBlock());
    m_vPaletteChara.assign(1, cEdChara());
    m_vPaletteItem.assign(1, cEdItem());
    m_vBackground.assign(1, cEdStageBackground());
    m_vBackground[0].m_bColorFill = 1;
    m_vText.clear();
    m_vResultKind.assign(5, 1);
    // The first three scroll ranges are all zero. The fourth starts with four 1s; the fifth adds
    // four 10s after them.
    for (int i = 0; i < 3; ++i) m_Setting[i].Set(0, 0, 0, 0, 0, 0, 0, 0);
    m_Setting[3].Set(1, 1, 1, 1, 0, 0, 0, 0);
    m_Setting[4].Set(1, 1, 1, 1, 10, 10, 10, 10);

    // The speed level is set to 10 here, but the derived sub-step values stay zero until Validate
    // calls SetSpeedLevel.
    m_nFrameRate = 60;
    m_nTimeLimit = 200;
    m_nTimeWarning = 20;
    m_dGravity = 0.4;
    m_nSpeedLevel = 10;
    m_bDrawByZ = 1;
    m_bPlayOption29 = 1;
    m_bStartBanner = 1;
    m_bClearBanner = 1;
    m_bWaitBanner = 1;
    m_nHeroWidth = 16;
    m_nHeroHeight = 24;
    m_nHeroWidthAlt = 16;
    m_nHeroHeightAlt = 16;
    m_nHeroHitWidth0 = 16;
    m_nHeroHitHeight0 = 24;
    m_nHeroHitWidth0Alt = 16;
    m_nHeroHitHeight0Alt = 16;
    m_nHeroHitWidth1 = 12;
    m_nHeroHitHeight1 = 8;
    m_nHeroBoxWidth = 16;
    m_nHeroBoxHeight = 16;
    m_bHeroSizeBottom = 1;
    m_bHeroHitBottom = 1;
    m_nCharaWidth = 16;
    m_nCharaHeight = 24;
    m_nCharaWidthAlt = 16;
    m_nCharaHeightAlt = 16;
    m_nCharaHitWidth0 = 12;
    m_nCharaHitHeight0 = 24;
    m_nCharaHitWidth0Alt = 12;
    m_nCharaHitHeight0Alt = 16;
    m_nCharaHitWidth1 = 30;
    m_nCharaHitHeight1 = 30;
    m_bCharaSizeBottom = 1;
    m_bCharaHitBottom = 1;
    m_nItemBoxWidth = 28;
    m_nItemBoxHeight = 28;
    m_nHeroHitWidth2 = 16;
    m_nHeroHitHeight2 = 16;
    m_nHeroShotBoxWidth = 16;
    m_nHeroShotBoxHeight = 16;
    m_nCharaHitWidth2 = 16;
    m_nCharaHitHeight2 = 16;
    m_nCharaShotBoxWidth = 16;
    m_nCharaShotBoxHeight = 16;
    m_nStageValue83 = 1;
    m_bPlayOption93 = 1;
    m_nHitRepeat1 = 30;
    m_nHitRepeat2 = 30;
}

bool cEdStage::Load(FILE* fp)
{
    // The placed definitions of this file inherit from the stage palette read before them.
    cPaletteScope scope(kPaletteStage, &m_vPaletteBlock, &m_vPaletteChara, &m_vPaletteItem);
    if (!LoadRecordFields(fp)) return false;
    // The result kinds, scroll settings and palette are read before the placements. This lets the
    // scope above give the placed definitions palette entries that are already loaded.
    if (!LoadIntVector(fp, m_vResultKind)) return false;
    for (cEdStageSetting& setting : m_Setting) {
        if (!setting.Load(fp)) return false;
    }
    if (!LoadBlockList(m_vPaletteBlock, fp) || !LoadCharaList(m_vPaletteChara, fp) ||
        !LoadItemList(m_vPaletteItem, fp))
        return false;
    // Entry 0 of each palette is reset whatever the file stored there, so after a load the none
    // entry holds defaults.
    if (!m_vPaletteBlock.empty()) m_vPaletteBlock[0].SetDefaults();
    if (!m_vPaletteChara.empty()) m_vPaletteChara[0].SetDefaults();
    if (!m_vPaletteItem.empty()) m_vPaletteItem[0].SetDefaults();
    if (!LoadPlacements(fp, m_vBlock, kMinBlockBodyBytes) || !LoadPlacements(fp, m_vChara, kMinCharaBodyBytes) ||
        !LoadPlacements(fp, m_vItem, kMinItemBodyBytes))
        return false;
    if (!LoadRecordVector(fp, m_vBackground, cEdStageBackground())) return false;
    if (!LoadRecordVector(fp, m_vText, cEdStageText())) return false;
    // The trailer is read but not compared with kStageTrailer; only a failed read stops the load.
    if (g_nFileVersion >= 173) {
        uint32_t nTrailer = 0;
        if (!ReadU32(fp, nTrailer)) {
            ReportRecordReadError(fp, "stage trailer");
            return false;
        }
    }
    // Files from 751 on are taken as stored. For older files, each block fills fields from
    // versions later than the file.
    if (g_nFileVersion < 751) {
        const uint32_t v = g_nFileVersion;
        if (v < 155) {
            // Before 155 there was one hit box per kind, so the alternate sizes copy the main ones
            // and the bottom flags are cleared.
            m_nHeroHitWidth0Alt = m_nHeroHitWidth0;
            m_nHeroHitHeight0Alt = m_nHeroHitHeight0;
            m_nCharaHitWidth0Alt = m_nCharaHitWidth0;
            m_nCharaHitHeight0Alt = m_nCharaHitHeight0;
            m_bHeroHitBottom = 0;
            m_bHeroHitBottomAlt = 0;
            m_bCharaHitBottom = 0;
            m_bCharaHitBottomAlt = 0;
        }
        if (v < 166) m_bBgmLoop = 1;
        // Before 181, resize pads a shorter vector with 0, and the fourth and fifth flags are set
        // to 0 even if the file held them.
        if (v < 181) {
            m_vResultKind.resize(5, 0);
            m_vResultKind[3] = 0;
            m_vResultKind[4] = 0;
        }
        if (v < 183) m_bPlayOption29 = 1;
        if (v < 184) m_bSkipResults = 0;
        if (v < 199) m_bBgmKeepOnRestart = 0;
        // Before 200 these sizes are forced whatever the file held. They differ from SetDefaults;
        // for example, the character height is 30 rather than 24.
        if (v < 200) {
            m_nHeroWidth = 16;
            m_nHeroHeight = 24;
            m_nHeroWidthAlt = 16;
            m_nHeroHeightAlt = 16;
            m_bHeroSizeBottom = 1;
            m_bHeroSizeBottomAlt = 0;
            m_nHeroBoxValue[0] = 0;
            m_nHeroBoxIndex[0] = 5;
            m_nCharaWidth = 16;
            m_nCharaHeight = 30;
            m_nCharaWidthAlt = 16;
            m_nCharaHeightAlt = 30;
            m_bCharaSizeBottom = 1;
            m_bCharaSizeBottomAlt = 1;
        }
        if (v < 225) m_bStartBanner = 0;
    }
    // Validate runs after the version steps, so the scroll limits see the loaded width and height,
    // and the derived values follow the loaded speed level.
    Validate();
    return true;
}

bool cEdStage::Save(FILE* fp)
{
    // A plain save is a replay save that uses this stage as its own start stage.
    return SaveForReplay(fp, *this);
}

bool cEdStage::SaveForReplay(FILE* fp, cEdStage& start)
{
    // Only this stage is validated; the start stage's scalars are written as they are.
    Validate();
    if (!start.SaveRecordFields(fp) || !SaveIntVector(fp, start.m_vResultKind)) return false;
    for (cEdStageSetting& setting : start.m_Setting) {
        if (!setting.Save(fp)) return false;
    }
    if (!SaveRecordVector(fp, m_vPaletteBlock) || !SaveRecordVector(fp, m_vPaletteChara) ||
        !SaveRecordVector(fp, m_vPaletteItem))
        return false;
    if (!SavePlacements(fp, m_vBlock) || !SavePlacements(fp, m_vChara) || !SavePlacements(fp, m_vItem))
        return false;
    // The trailer value is written last, where Load reads it for files from 173 on.
    return SaveRecordVector(fp, start.m_vBackground) && SaveRecordVector(fp, start.m_vText) &&
           WriteU32(fp, kStageTrailer);
}

void cEdStage::Validate()
{
    // The scope is set as in Load, so the entry checks below see this stage's palette.
    cPaletteScope scope(kPaletteStage, &m_vPaletteBlock, &m_vPaletteChara, &m_vPaletteItem);
    // Example: width 100 caps the left limit at 80 and the right at 99; height 30 caps the top at
    // 15 and the bottom at 29. No lower bound is applied.
    LimitTo(m_nScrollLimitLeft, int64_t{m_nWidth} - 20);
    LimitTo(m_nScrollLimitRight, int64_t{m_nWidth} - 1);
    LimitTo(m_nScrollLimitTop, int64_t{m_nHeight} - 15);
    LimitTo(m_nScrollLimitBottom, int64_t{m_nHeight} - 1);
    SetSpeedLevel(m_nSpeedLevel);
    // The cast through uint32_t turns a negative index into a large value, so it is reset too: -1
    // becomes 4294967295.
    if (static_cast<uint64_t>(static_cast<uint32_t>(m_nBgm)) >= g_Database.m_vBgm.size()) m_nBgm = 0;
    while (m_vPaletteBlock.size() < 2) m_vPaletteBlock.emplace_back();
    while (m_vPaletteChara.size() < 2) m_vPaletteChara.emplace_back();
    while (m_vPaletteItem.size() < 2) m_vPaletteItem.emplace_back();
    // At this point each palette has at least two entries. Palette entries are checked first, then
    // the placed definitions.
    ValidatePaletteEntries(m_vPaletteBlock, m_vPaletteChara, m_vPaletteItem);
    ValidatePaletteEntries(m_vBlock, m_vChara, m_vItem);
}

void cEdStage::SetSpeedLevel(int32_t nLevel)
{
    // The level is stored as given, while the derived values use it clamped to 1..19.
    m_nSpeedLevel = nLevel;
    const int32_t nValid = std::clamp(nLevel, 1, 19);
    const bool bFast = nValid >= 11;
    // Levels 11 to 19 reuse sub-step counts 1 to 9, with a fixed limit of 60. Example: level 14
    // gives b 4, divisor 16, limit 60, limit per step 15, air threshold 32 and a six-fold value of
    // 24. Level 4 gives the same b and divisor, but a limit of 24 and 6 per step.
    const int32_t b = bFast ? nValid - 10 : nValid;
    m_nSubSteps = b;
    m_dSubSteps = b;
    m_nSubSteps6 = 6 * b;
    m_dSpeedDivisor = static_cast<double>(b) * b;
    m_dSpeedLimit = bFast ? 60.0 : 6.0 * b;
    m_dSpeedLimitStep = m_dSpeedLimit / b;
    m_nAirThreshold = 8 * b;
    // The current m_dGravity is used here, so a later change of gravity needs another call to
    // update the step.
    m_dGravityStep = m_dGravity / m_dSpeedDivisor;
}

int32_t cEdStage::FindHero() const
{
    for (size_t i = 0; i < m_vChara.size(); ++i) {
        // A character with graphic index 0 is passed over even when its controller is 0.
        if (m_vChara[i].m_nGraphicIndex != 0 && m_vChara[i].m_nController == 0) return static_cast<int32_t>(i);
    }
    return -1;
}
