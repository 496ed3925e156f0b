/*
 * Registers the shot settings as an ordered list of typed fields whose makeup depends on the file
 * version, so the base record can read and write them in that order. Load then gives fields that
 * older files lack their values, and both Load and Save pass through Validate. StepValue1 and
 * StepValue2 turn the base and per-clone offsets into the launch offset of one clone.
 */
#include "data/EdShot.h"

#include "data/RecordReferences.h"

cEdShot::cEdShot()
{
    SetDefaults();
}

void cEdShot::SetDefaults()
{
    // Registration comes first and the non-zero defaults are written after ResetFields, so that
    // ResetFields cannot overwrite them.
    RegisterFields(kCurrentDataVersion);
    ResetFields();
    m_bMirrorAngle = 1;
    m_bMirrorX = 1;
    m_bSameSide = 1;
    m_nSize = 1;
}

void cEdShot::RegisterFields(uint32_t nVersion)
{
    // Clearing first lets the list be rebuilt for another file version without duplicate entries.
    // The Add calls follow the file's order, so a new field belongs at its file position, gated by
    // the version that brought it in.
    ClearFields();
    AddInt8Field(&m_nCount);
    AddInt8Field(&m_nFormation);
    AddInt16Field(m_nFormationValue, 3);
    // A field gated by a version is absent from older files; Load gives it a value after the base
    // read.
    if (nVersion >= 671) AddInt8Field(&m_nTargetChoice);
    AddInt8Field(&m_nDirectionMode);
    AddInt8Field(&m_bAim);
    AddInt16Field(&m_nAngle);
    AddInt16Field(&m_nAngleStep);
    if (nVersion >= 158) AddInt8Field(&m_bMirrorAngle);
    AddInt16Field(&m_nSpread);
    AddInt8Field(&m_bRowRotate);
    AddInt8Field(&m_nClones);
    AddInt16Field(&m_nOffsetX);
    AddInt16Field(&m_nOffsetXStep);
    AddInt16Field(&m_nOffsetY);
    AddInt16Field(&m_nOffsetYStep);
    AddInt8Field(&m_bMirrorX);
    AddInt8Field(&m_bMirrorY);
    AddInt16Field(&m_nGraphic);
    AddInt8Field(&m_nZ);
    AddInt8Field(&m_bHidden);
    AddInt8Field(&m_bSameSide);
    AddInt8Field(&m_nSide);
    AddInt8Field(&m_nSetting23);
    AddInt8Field(&m_nSize);
    AddInt8Field(&m_nSetting25);
    AddInt8Field(&m_nMoveKind);
    AddInt16Field(m_nMoveValue, 3);
    if (nVersion >= 211) AddInt8Field(&m_bScreenFixed);
    AddInt16Field(&m_nSpeed);
    AddInt16Field(&m_nSpeedStep);
    if (nVersion >= 213) {
        AddInt8Field(&m_bAccel);
        AddInt16Field(&m_nAccel);
        AddInt16Field(&m_nAccelStep);
    }
    AddInt16Field(&m_nRange);
    AddInt8Field(&m_bRange);
    AddInt16Field(&m_nRangeStep);
    AddInt8Field(&m_bStopAtRange);
    AddInt8Field(&m_bLife);
    AddInt16Field(&m_nLife);
    AddInt16Field(&m_nLifeStep);
    AddInt8Field(&m_nBlockPass);
    AddInt8Field(&m_nBlockMode);
    if (nVersion >= 636) AddInt8Field(&m_nFactionChoice);
    AddInt8Field(&m_bReverseFacing);
    AddInt8Field(&m_nVanish);
    AddInt32Field(&m_nPower);
    AddInt16Field(&m_nSetting47);
    AddInt8Field(&m_nImpact);
    AddInt16Field(&m_nEffect);
    AddInt8Field(&m_nItemPalette);
    AddInt16Field(&m_nItemIndex);
    AddInt8Field(&m_bPierceCharas);
    AddInt8Field(&m_bPierceBlockCharas);
    if (nVersion >= 197) AddInt8Field(&m_bBreakable);
    AddInt8Field(&m_nSummonPalette);
    AddInt16Field(&m_nSummonIndex);
    AddInt8Field(&m_bSummonNoScore);
    AddInt8Field(&m_bBlockUndoOnHero);
    AddInt8Field(&m_bBlockUndoOnChara);
}

bool cEdShot::Load(FILE* fp)
{
    if (!cFieldListRecord::Load(fp)) return false;
    // Files from 751 on are taken as stored. For older files, each step gives a field the value it
    // had before its version existed, from a constant or a related field.
    if (g_nFileVersion < 751) {
        if (g_nFileVersion < 158) m_bMirrorAngle = 0;
        // Before 197, breakability followed the pierce-block flag, so it is copied from there.
        if (g_nFileVersion < 197) m_bBreakable = m_bPierceBlockCharas;
        // Before 212 the flag followed from the movement kind (the homing kinds), whatever a 211 file
        // stored.
        if (g_nFileVersion < 212) m_bScreenFixed = (m_nMoveKind >= 4 && m_nMoveKind <= 7) ? 1 : 0;
        if (g_nFileVersion < 213) {
            m_bAccel = 0;
            m_nAccel = 0;
            m_nAccelStep = 0;
        }
        // Before 636, the summon side is taken from the block mode value.
        if (g_nFileVersion < 636) m_nFactionChoice = m_nBlockMode;
        if (g_nFileVersion < 671) m_nTargetChoice = 0;
    }
    Validate();
    return true;
}

bool cEdShot::Save(FILE* fp)
{
    // Validating before the write keeps a size below 1 and a known out-of-range Effect index out
    // of the saved file.
    Validate();
    return cFieldListRecord::Save(fp);
}

void cEdShot::Validate()
{
    // This covers both 0 and negative sizes from a file.
    if (m_nSize <= 0) m_nSize = 1;
    // A negative index is never an Effect; the upper bound is known once the database is.
    if (m_nEffect < 0) {
        m_nEffect = 0;
        return;
    }
    // A negative count leaves the index as it is. With 10 Effects, an index of 10 becomes 0 and an
    // index of 9 stays.
    const int32_t nEffects = DatabaseCount(DatabaseList::Effect);
    if (nEffects >= 0 && m_nEffect >= nEffects) m_nEffect = 0;
}

double cEdShot::StepValue1(int32_t nClone, int32_t nFacing) const
{
    // The clone number is cast before the multiply, so the product is done in double. Example:
    // offset 4, step 2, clone 3 gives 3 × 2 + 4 = 10; facing 1 with the X mirror flag set gives
    // -10.
    const double d = static_cast<double>(nClone) * m_nOffsetXStep + m_nOffsetX;
    return (nFacing == 1 && m_bMirrorX) ? -d : d;
}

double cEdShot::StepValue2(int32_t nClone, int32_t nFacing) const
{
    // The same as StepValue1, using the Y offset, the Y step and the Y mirror flag.
    const double d = static_cast<double>(nClone) * m_nOffsetYStep + m_nOffsetY;
    return (nFacing == 1 && m_bMirrorY) ? -d : d;
}
