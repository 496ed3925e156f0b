// Whether a placed block is there: its appearance conditions, judged for player 1 by the owner
// rule every owner of a condition list follows, and its pass faction.
#include "stage/BlockMap.h"

#include "rules/Conditions.h"
#include "stage/Player.h"

int8_t BLOCKCELL::IsActive(int32_t nFaction)
{
    if (!m_Block.m_vCondition.empty() && CheckAppearanceConditions(*this) == 0) return 0;
    if (static_cast<int32_t>(m_Block.m_nHitExcept) == nFaction) return 0;
    return m_Block.m_nHit;
}

int32_t CheckAppearanceConditions(BLOCKCELL& cell)
{
    // Before the heroes exist there is nobody to judge for.
    return CheckOwnerConditions(cell.m_Block.m_vCondition, cell.m_Block.m_nCondMode, cell.m_Block.m_bCondOnce,
                                cell.m_nLatch, PlayerOne());
}
