/*
 * Stores one condition as a field-list record whose field layout depends on the data version, and
 * brings conditions from older files to today's numbering. For files before 110, Load first checks
 * which of two layouts holds the two unused values, loads with that layout, and clears the choice.
 * It then applies the version steps in order. Copying and loading a list go through the shared
 * record-vector helpers, with Default() making the new entries.
 */
#include "data/EdCondition.h"

#include <cstdio>
#include <utility>

#include "core/SaturatingStep.h"
#include "data/RecordStream.h"

cEdCondition::cEdCondition()
{
    RegisterFields(kCurrentDataVersion);
}

cEdCondition cEdCondition::Default()
{
    cEdCondition condition;
    condition.ResetFields();
    return condition;
}

void cEdCondition::RegisterFields(uint32_t nVersion)
{
    ClearFields();
    AddInt8Field(&m_nKind);
    AddInt32Field(&m_nValue);
    // From 110 the full set of fields is stored. Older files hold only the two unused 16-bit
    // values in their place, either as one block of two or as two blocks.
    if (nVersion >= 110) {
        AddInt32Field(&m_nRandMin);
        AddInt32Field(&m_nRandMax);
        AddInt8Field(&m_nLeftOwner);
        AddInt8Field(&m_nLeftStatus);
        AddInt8Field(&m_nLeftKind);
        AddInt8Field(&m_nLeftScope);
        AddInt16Field(&m_nVarIndex);
        AddInt8Field(&m_nRightKind);
        AddInt8Field(&m_nRightOwner);
        AddInt8Field(&m_nRightStatus);
        AddInt8Field(&m_nRightScope);
        AddInt16Field(&m_nRightVarIndex);
    } else if (m_bObsoleteInTwoBlocks) {
        AddInt16Field(&m_nObsolete[0]);
        AddInt16Field(&m_nObsolete[1]);
    } else {
        AddInt16Field(m_nObsolete, 2);
    }
    AddInt8Field(&m_nCompare);
    if (nVersion >= 43) AddInt8Field(&m_bPercent);
    AddInt8Field(&m_nExtra);
}

// Whether the record body at the file's position holds one field block more than the single
// block of the two unused values gives: then they stand in two blocks. The position is kept.
bool cEdCondition::HoldsUnusedValuesInTwoBlocks(FILE* fp)
{
    // The single-block count comes from registering with the flag as Load leaves it, cleared after
    // every load. For versions 43 to 109 that is six fields (kind, value, unused, compare,
    // percent, extra), so a body that starts with 7 is taken as two blocks.
    RegisterFields(g_nFileVersion);
    const size_t nOneBlock = Fields().size();
    const long nAt = std::ftell(fp);
    // When the position cannot be read or restored, the single-block layout is assumed.
    if (nAt < 0) return false;
    uint32_t nFields = 0;
    const bool bRead = ReadU32(fp, nFields);
    if (std::fseek(fp, nAt, SEEK_SET) != 0) return false;
    return bRead && nFields == nOneBlock + 1;
}

bool cEdCondition::Load(FILE* fp)
{
    m_bObsoleteInTwoBlocks = g_nFileVersion < 110 && HoldsUnusedValuesInTwoBlocks(fp);
    const bool bLoaded = cFieldListRecord::Load(fp);
    // Cleared so that later registrations, such as those for copies and saves, use the
    // single-block layout.
    m_bObsoleteInTwoBlocks = false;
    if (!bLoaded) return false;
    if (g_nFileVersion >= 751) return true;
    // Each step sees the kind and fields as the steps before it left them.
    const uint32_t v = g_nFileVersion;
    // Kinds from 5 up move two places, so kind 5 becomes 7. The checks below see the new numbers.
    if (v < 160 && m_nKind >= 5) StepUp(m_nKind, 2);
    // Flips the lowest bit of the compare code, so 0 and 1 trade places, as do 2 and 3.
    if (v < 161 && m_nKind == 6 && m_nLeftStatus == 2) m_nCompare = static_cast<int8_t>(m_nCompare ^ 1);
    // Status numbers were inserted twice: at 10 (before 168) and at 5 (before 203).
    for (const auto& [nBefore, nThreshold] : {std::pair<uint32_t, int8_t>{168, 10}, {203, 5}}) {
        if (v >= nBefore || m_nKind != 4) continue;
        if (m_nLeftKind == 0 && m_nLeftOwner != 2 && m_nLeftStatus >= nThreshold) StepUp(m_nLeftStatus);
        if (m_nRightKind == 2 && m_nRightOwner != 2 && m_nRightStatus >= nThreshold) StepUp(m_nRightStatus);
    }
    if (v < 210 && m_nKind == 5 && m_nLeftOwner != 2 && m_nLeftStatus >= 6) StepUp(m_nLeftStatus);
    if (m_nKind == 7) {
        if (v < 657) m_nLeftOwner = 0;
        if (v < 745) m_nLeftKind = 0;
        if (v < 746) {
            m_nRightKind = 1;
            m_nRightOwner = 1;
        }
    }
    NoOpHook();
    return true;
}

bool cEdCondition::Save(FILE* fp)
{
    return cFieldListRecord::Save(fp);
}

void CopyConditionList(std::vector<cEdCondition>& target, const std::vector<cEdCondition>& source)
{
    CopyRecordVectorWith(target, source, [] { return cEdCondition::Default(); });
}

bool LoadConditionList(FILE* fp, std::vector<cEdCondition>& list)
{
    return LoadRecordVectorWith(fp, list, [] { return cEdCondition::Default(); });
}
