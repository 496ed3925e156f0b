// The common set-up of every stage object and its change of scale.
#include "objects/GameObject.h"

#include "objects/PlayNumbers.h"

// Stores the identifying numbers and both copies of each size, with the lifetime at the int32
// maximum. The animation is built only when a list is given. Speeds and accelerations start at 0,
// and the object starts neither appeared nor on screen; lpDefinition is not used.
void cGameObject::SetupGraphics(int32_t nKey, int32_t nSide, int32_t nSubKind, int32_t nFaction,
                                int32_t nGraphic, const int32_t* const* lpAnimeList,
                                int32_t nFirstPattern, int32_t nOffsetX, int32_t nOffsetY,
                                int32_t nHitWidth, int32_t nHitHeight, int32_t nWidth,
                                int32_t nHeight, int32_t nDir, int32_t nFlyKind,
                                int32_t nFormationIndex, const void* lpDefinition)
{
    (void)lpDefinition;
    m_nKey = nKey;
    m_nSide = nSide;
    m_nLifeTime = 2147483647;
    m_nSubKind = nSubKind;
    m_nFaction = nFaction;
    m_nGraphic = nGraphic;
    if (lpAnimeList != nullptr) {
        m_Anime.Build(lpAnimeList);
        m_Anime.SetPattern(nFirstPattern, 1);
    }
    // Each size is kept twice: scaled, and at scale 1 as the template the scale multiplies.
    m_nOffsetX = m_nBaseOffsetX = nOffsetX;
    m_nOffsetY = m_nBaseOffsetY = nOffsetY;
    m_nHitWidth = m_nBaseHitWidth = nHitWidth;
    m_nHitHeight = m_nBaseHitHeight = nHitHeight;
    m_nWidth = m_nBaseWidth = nWidth;
    m_nHeight = m_nBaseHeight = nHeight;
    m_dSpeedX = m_dSpeedY = 0.0;
    m_dAccelX = m_dAccelY = 0.0;
    m_nDir = nDir;
    m_bAppeared = 0;
    m_bOnScreen = 0;
    m_bAppearLatch = 0;
    m_nFormationIndex = static_cast<int16_t>(nFormationIndex);
    SetFlyKind(nFlyKind);
}

// Kinds 0 to 3 set the flying flag and the block mode; any other number leaves both as they were.
void cGameObject::SetFlyKind(int32_t nFlyKind)
{
    switch (nFlyKind) {
    case 0: m_bFlying = 0; m_nBlockMode = 1; break;
    case 1: m_bFlying = 1; m_nBlockMode = 0; break;
    case 2: m_bFlying = 1; m_nBlockMode = 1; break;
    case 3: m_bFlying = 1; m_nBlockMode = 2; break;
    default: break;
    }
}

// Equal scales change nothing. Otherwise the sizes are rebuilt from the base copies before the
// position is moved and the boxes are scaled.
void cGameObject::SetScale(int32_t nNew, int32_t nOld)
{
    if (nNew == nOld) return;
    ScaleSizes(nNew);
    RescaleKeepBottom(nNew, nOld);
    ScaleBoxes(nNew);
}

// Each size comes from its scale-1 base, never from the current value, so repeated rescaling does
// not compound rounding.
void cGameObject::ScaleSizes(int32_t nScale)
{
    m_nHitWidth = ScaledSize(m_nBaseHitWidth, nScale);
    m_nHitHeight = ScaledSize(m_nBaseHitHeight, nScale);
    m_nOffsetX = ScaledSize(m_nBaseOffsetX, nScale);
    m_nOffsetY = ScaledSize(m_nBaseOffsetY, nScale);
    m_nWidth = ScaledSize(m_nBaseWidth, nScale);
    m_nHeight = ScaledSize(m_nBaseHeight, nScale);
}

// From scale 1 to 3 with a base hit width of 16, m_dX drops by 2 × 8 = 16. A base width of 15
// gives 7 per unit, because the half is integer-divided.
void cGameObject::RescaleKeepBottom(int32_t nNew, int32_t nOld)
{
    // Half the width gained on each side keeps the hit box's centre where it was.
    m_dX -= (static_cast<double>(nNew) - nOld) * (m_nBaseHitWidth / 2);
    // The shift can carry x past a limit, so it is clamped before the bottom is kept.
    ClampX(2);
    KeepBottomOnRescale(nNew, nOld);
}
