// The rules a sub-step applies to objects that have just moved: the contact action of the block
// under the hero's feet, items hidden in blocks, contacts between factions (shots against
// characters, characters against characters, shots against shots), and deaths turned into their
// outcome.
#include "stage/ContactRules.h"
#include "objects/PlayNumbers.h"

#include <algorithm>
#include <cassert>
#include <cstdint>

#include "core/CheckedAccess.h"
#include "data/EdStage.h"
#include "data/EdSystem.h"
#include "data/PaletteInheritance.h"
#include "flows/FlowRuntime.h"
#include "objects/Chara.h"
#include "objects/Hero.h"
#include "objects/Item.h"
#include "objects/Motion.h"
#include "objects/ObjectLinks.h"
#include "objects/Shot.h"
#include "stage/BlockCharaRules.h"
#include "stage/BlockMap.h"
#include "stage/CharaList.h"
#include "stage/PlayState.h"
#include "stage/Player.h"
#include "stage/StageSounds.h"

namespace {

// Contacts count only on screen when the stage says so.
bool OnScreenContactOnly()
{
    return g_Stage.m_bPlayOption93 != 0;
}

// A character joins contact tests only after it has appeared and before it is defeated, and only
// while on screen when the stage's on-screen rule is set.
bool TakesPart(const cCharaBase* lpChara)
{
    if (lpChara->m_bAppeared == 0 || lpChara->m_bDefeated != 0) return false;
    return !OnScreenContactOnly() || lpChara->m_bOnScreen != 0;
}

// A shot joins while it is not gone, with the same on-screen rule as characters.
bool ShotTakesPart(const cShot* lpShot)
{
    return lpShot->m_bGone == 0 && (!OnScreenContactOnly() || lpShot->m_bOnScreen != 0);
}

// Shots are tested against the character's shot box, while character pairs use the contact box.
bool ShotBoxOverlaps(const cCharaBase* lpChara, const cShot* lpShot)
{
    return Overlaps(lpChara->m_ShotBox.Edges(), lpShot->ShotBox());
}

bool ContactBoxesOverlap(const cCharaBase* a, const cCharaBase* b)
{
    return Overlaps(a->m_CharaBox.Edges(), b->m_CharaBox.Edges());
}

bool ShotsOverlap(const cShot* a, const cShot* b)
{
    return Overlaps(a->ShotBox(), b->ShotBox());
}

// Keys of the characters this shot has already struck. A listed key keeps the shot from hitting
// that character again.
bool HasHit(const cShot* lpShot, int32_t nKey)
{
    return std::find(lpShot->m_lHitKeys.begin(), lpShot->m_lHitKeys.end(), nKey) !=
           lpShot->m_lHitKeys.end();
}

// Player 1 takes an item of a palette, as if touching it: the item is built for the moment.
int32_t TakePaletteItem(int8_t nKind, int16_t nIndex)
{
    // A missing palette item or an empty player list yields 0, so the caller goes on.
    cEdItem* lpDef = GetPaletteItem(nKind, nIndex);
    if (lpDef == nullptr || Player.empty()) return 0;
    // The item exists only for this call. TakeItem's result becomes the caller's result.
    cItem item;
    item.m_Rec = *lpDef;
    item.Init(0, *lpDef, 0);
    item.m_bAppeared = 1;
    return TakeItem(&item, &Player[0]);
}

void EndStage(cPlayState& state)
{
    // Rankings are checked before phase 4 is set.
    state.CheckRankings();
    state.m_nPhase = 4;
}

// Player 1 dies: sound, defeat, and the results when that defeat ended the stage.
void PlayerOneDies(cPlayState& state)
{
    // The sound plays even with no player. The stage ends only when Defeat returns 1.
    PlaySystemSound(8);
    if (Player.empty()) return;
    if (Player[0].Defeat() == 1) EndStage(state);
}

// Shots of faction i against the characters of every other faction.
int32_t ShotsAgainstCharacters(cPlayState& state)
{
    // Every ordered pair of distinct factions is visited, so shots of faction 0 meet characters of
    // faction 1 and shots of faction 1 meet characters of faction 0.
    for (int32_t i = 0; i < kFactionCount; ++i) {
        cLinkList<cShot>& shots = FactionShots(state, i);
        if (shots.Empty()) continue;
        for (int32_t j = 0; j < kFactionCount; ++j) {
            if (j == i) continue;
            cLinkList<cCharaBase>& charas = FactionCharas(state, j);
            if (charas.Empty()) continue;
            for (cShot* lpShot : shots) {
                if (!ShotTakesPart(lpShot)) continue;
                bool bVanish = false;
                for (cCharaBase* lpChara : charas) {
                    if (!TakesPart(lpChara)) continue;
                    // Invincible kind 2 skips even the kind-7 flows, unlike the IsInvincible test
                    // below.
                    if (lpChara->m_Def.m_nInvincible == 2) continue;
                    if (!ShotBoxOverlaps(lpChara, lpShot)) continue;
                    if (HasHit(lpShot, lpChara->m_nKey)) continue;

                    // Kind-7 flows fire on every overlap with a shot that has not yet hit this
                    // character, even a shot with no power, impact or item.
                    FireFlows(lpChara, 7);
                    const cEdShot& rec = lpShot->m_Rec;
                    // Such a shot only fires the flows. It records no key and never vanishes, so
                    // it fires them again on later overlaps.
                    if (rec.m_nPower == 0 && rec.m_nImpact == 0 && rec.m_nItemPalette == 0)
                        continue;
                    // A character that is invincible for now fired its flows but takes no damage
                    // and leaves the shot unchanged.
                    if (lpChara->IsInvincible() != 0) continue;

                    // A nonzero result is treated as a death. KillCharacter results 1 and 2 end
                    // the whole test at once for the caller to resolve, and 0 lets the loop go on.
                    if (lpChara->TakeShotDamage(lpShot) != 0) {
                        if (lpChara->m_nSide != 0) PlaySystemSound(9);
                        const int32_t nResult = KillCharacter(lpChara);
                        if (nResult == 1 || nResult == 2) return nResult;
                    } else {
                        PlaySystemSound(7);
                        lpChara->SetInvincibleFrames();
                    }

                    // With m_bIsShot 0 the shot only remembers the key. A real shot keeps going
                    // only if it pierces the kind struck, since block characters have their own
                    // pierce switch. Otherwise it is marked to vanish.
                    if (lpShot->m_bIsShot == 0) {
                        lpShot->m_lHitKeys.push_back(lpChara->m_nKey);
                    } else {
                        const int8_t nPierce = IsBlockChara(*lpChara) ? lpShot->m_Rec.m_bPierceBlockCharas
                                                                      : lpShot->m_Rec.m_bPierceCharas;
                        if (nPierce == 1)
                            lpShot->m_lHitKeys.push_back(lpChara->m_nKey);
                        else
                            bVanish = true;
                    }

                    // The palette item is given even after a non-side-0 death that returned 0. A
                    // nonzero result from taking it ends the test.
                    if (rec.m_nItemPalette != 0) {
                        const int32_t nResult = TakePaletteItem(rec.m_nItemPalette, rec.m_nItemIndex);
                        if (nResult != 0) return nResult;
                    }
                }
                // The shot is removed only after every character of faction j was tested, so one
                // shot can still hit several of them in this pass.
                if (bVanish && lpShot->m_bGone == 0) RemoveShotFromStage(*lpShot);
            }
        }
    }
    return 0;
}

// One character of a touching pair after both damages were computed.
int32_t AfterContactDamage(cCharaBase* lpChara, bool bDamaged, bool bDied, int32_t nOtherKey)
{
    // A character that took no damage is left alone, even if its partner was hurt.
    if (!bDamaged) return 0;
    if (bDied) {
        if (lpChara->m_nSide != 0) PlaySystemSound(9);
        const int32_t nResult = KillCharacter(lpChara);
        if (nResult == 1 || nResult == 2) return nResult;
    } else {
        // The invincibility is keyed by the other character, which is what IsInvincibleTo checks
        // above.
        lpChara->StartInvincibility(nOtherKey);
    }
    return 0;
}

// Characters of faction i against those of every later faction; both sides of a pair take their
// damage before either death is handled.
int32_t CharactersAgainstCharacters(cPlayState& state)
{
    // Only pairs with j > i are tried, so each pair of factions meets once and both sides are
    // handled in that visit.
    for (int32_t i = 0; i < kFactionCount; ++i) {
        cLinkList<cCharaBase>& first = FactionCharas(state, i);
        if (first.Empty()) continue;
        for (int32_t j = i + 1; j < kFactionCount; ++j) {
            cLinkList<cCharaBase>& second = FactionCharas(state, j);
            if (second.Empty()) continue;
            for (cCharaBase* g : first) {
                // Block characters never take part in character-to-character contact, on either
                // side.
                if (IsBlockChara(*g)) continue;
                for (cCharaBase* o : second) {
                    // g is rechecked on each pass because an earlier contact may have defeated it.
                    // Once it drops out, the rest of the second faction is skipped.
                    if (!TakesPart(g)) break;
                    if (!TakesPart(o) || IsBlockChara(*o)) continue;
                    if (!ContactBoxesOverlap(g, o)) continue;

                    FireFlows(g, 4);
                    FireFlows(o, 4);
                    bool bDamagedG = false, bDamagedO = false, bDiedG = false, bDiedO = false;
                    // A side is hurt only if its partner has nonzero power or impact and it is not
                    // invincible to the partner's key. For example, if o has power 0 and impact 0,
                    // g is untouched even when o is hurt.
                    if ((o->m_Def.m_nPower != 0 || o->m_Def.m_nImp != 0) &&
                        g->IsInvincibleTo(o->m_nKey) == 0) {
                        bDiedG = g->TakeContactDamage(o) != 0;
                        bDamagedG = true;
                    }
                    if ((g->m_Def.m_nPower != 0 || g->m_Def.m_nImp != 0) &&
                        o->IsInvincibleTo(g->m_nKey) == 0) {
                        bDiedO = o->TakeContactDamage(g) != 0;
                        bDamagedO = true;
                    }
                    // With no damage on either side, only the kind-4 flows fired and no sound
                    // plays.
                    if (!bDamagedG && !bDamagedO) continue;
                    PlaySystemSound(7);
                    // g's outcome is handled before o's. If g's death ends the stage or kills
                    // player 1, o's death is not handled here.
                    int32_t nResult = AfterContactDamage(g, bDamagedG, bDiedG, o->m_nKey);
                    if (nResult != 0) return nResult;
                    nResult = AfterContactDamage(o, bDamagedO, bDiedO, g->m_nKey);
                    if (nResult != 0) return nResult;
                }
            }
        }
    }
    return 0;
}

// Breakable shots of different factions cancel each other by their vanish values.
void ShotsAgainstShots(cPlayState& state)
{
    // Factions pair as for characters, with j > i. Only breakable shots can vanish.
    for (int32_t i = 0; i < kFactionCount; ++i) {
        cLinkList<cShot>& first = FactionShots(state, i);
        if (first.Empty()) continue;
        for (int32_t j = i + 1; j < kFactionCount; ++j) {
            cLinkList<cShot>& second = FactionShots(state, j);
            if (second.Empty()) continue;
            for (cShot* a : first) {
                if (!ShotTakesPart(a)) continue;
                bool bVanishA = false;
                for (cShot* b : second) {
                    if (!ShotTakesPart(b) || !ShotsOverlap(a, b)) continue;
                    const bool bBreakA = a->m_Rec.m_bBreakable != 0;
                    const bool bBreakB = b->m_Rec.m_bBreakable != 0;
                    if (!bBreakA && !bBreakB) continue;
                    // When both shots are breakable, the lower vanish value loses and equal values
                    // remove both. For example, with a at 3 and b at 5, a goes and b stays; with
                    // both at 5, both go.
                    if (bBreakA && bBreakB) {
                        if (b->m_Rec.m_nVanish >= a->m_Rec.m_nVanish) bVanishA = true;
                        if (b->m_Rec.m_nVanish <= a->m_Rec.m_nVanish) RemoveShotFromStage(*b);
                    } else if (bBreakA) {
                        bVanishA = true;
                    } else {
                        RemoveShotFromStage(*b);
                    }
                }
                // a is removed only after meeting every shot of faction j, so it may cancel
                // several of them first.
                if (bVanishA) RemoveShotFromStage(*a);
            }
        }
    }
}

}  // namespace

int32_t ApplyContactAction(cHero* lpHero)
{
    // Fliers feel no block action. The result is always 0.
    if (lpHero == nullptr || lpHero->m_bFlying != 0) return 0;
    // An action lasts N sub-steps, and the push amounts below are divided by N.
    const int32_t N = SubSteps();
    BLOCKCELL* lpBlock = lpHero->m_lpStandBlock;
    assert(lpBlock == nullptr || lpHero->m_BlockPin.Holds(BlockMap.m_vCells));
    // A new action starts only while none is running and the block under the hero is active for
    // the hero's faction.
    if (lpBlock != nullptr && lpHero->m_nFloorTime == 0 && lpBlock->IsActive(lpHero->m_nFaction) != 0) {
        const cEdBlock& block = lpBlock->m_Block;
        const int32_t X = block.m_nEffectValue;
        switch (block.m_nEffect) {
        // Case 1 springs the hero up by X half blocks. The jump counts as ended and not ready, and
        // its held time is the count up to the apex.
        case 1:
            PlaySystemSound(10);
            lpHero->m_dSpeedY = JumpSpeedForHalfBlocks(static_cast<int8_t>(X), lpHero);
            lpHero->m_bJumping = 1;
            lpHero->m_bJumpEnded = 1;
            lpHero->m_bJumpReady = 0;
            lpHero->m_nJumpHeld = FramesToApex(lpHero->m_dSpeedY);
            break;
        case 2:
            lpHero->m_bNoJump = 1;
            break;
        case 3:
            lpHero->m_nFloorAction = 3;
            // For example, X 50 gives 0.5, so speed X is halved on each sub-step the action runs.
            lpHero->m_dFloorValue = X * 0.01;
            lpHero->m_nFloorTime = N;
            break;
        case 4:
        case 5:
            lpHero->m_nFloorAction = block.m_nEffect;
            // For example, with N 2 and X 10, 10 * 0.1 / 2 = 0.5 is taken from speed X (case 4) or
            // added to it (case 5) on each sub-step, 1.0 in all.
            lpHero->m_dFloorValue = X * 0.1 / N;
            lpHero->m_nFloorTime = N;
            break;
        default:
            break;
        }
        // Standing on any other active block clears the no-jump flag that case 2 sets.
        if (block.m_nEffect != 2) lpHero->m_bNoJump = 0;
    }
    // This runs on every call until the count reaches 0, even after the hero leaves the block.
    if (lpHero->m_nFloorTime != 0) {
        switch (lpHero->m_nFloorAction) {
        case 3:
            lpHero->m_dSpeedX *= lpHero->m_dFloorValue;
            break;
        case 4:
            lpHero->m_dSpeedX -= lpHero->m_dFloorValue;
            // Acceleration against the push is dropped: case 4 pushes toward minus and zeroes
            // positive acceleration, and case 5 does the reverse.
            if (lpHero->m_dAccelX > 0.0) lpHero->m_dAccelX = 0.0;
            break;
        case 5:
            lpHero->m_dSpeedX += lpHero->m_dFloorValue;
            if (lpHero->m_dAccelX < 0.0) lpHero->m_dAccelX = 0.0;
            break;
        default:
            break;
        }
        --lpHero->m_nFloorTime;
        // Pressed back onto the block, so that standing on it starts the action again.
        if (lpHero->m_nFloorTime == 0 && lpHero->m_dSpeedY >= 0.0) lpHero->m_dSpeedY += 1.0;
    }
    return 0;
}

int32_t TakeBlockItem(cHero* lpHero)
{
    // Returns 0, or TakePaletteItem's nonzero result when taking the item ends the stage or a
    // life.
    if (lpHero == nullptr || lpHero->m_bFlying != 0) return 0;
    bool bTaken = false;
    BLOCKCELL* lpBlock = lpHero->m_lpStandBlock;
    assert(lpBlock == nullptr || lpHero->m_BlockPin.Holds(BlockMap.m_vCells));
    // The block must be active, name a palette and hold an item that palette has.
    // m_bBlockItemTaken must be 0, meaning no recent take is still counting down.
    if (lpBlock != nullptr && lpHero->m_bBlockItemTaken == 0 &&
        lpBlock->IsActive(lpHero->m_nFaction) != 0 && lpBlock->m_Block.m_nItemFrom != 0 &&
        GetPaletteItem(lpBlock->m_Block.m_nItemFrom, lpBlock->m_Block.m_nItem) != nullptr) {
        const int32_t nResult = TakePaletteItem(lpBlock->m_Block.m_nItemFrom, lpBlock->m_Block.m_nItem);
        if (nResult != 0) return nResult;
        // Further takes wait 60 times SubSteps calls while the hero stays grounded. For example, 2
        // sub-steps give 120 calls.
        lpHero->m_bBlockItemTaken = SubSteps() * 60;
        bTaken = true;
    }
    if (lpHero->m_bBlockItemTaken != 0) {
        // Leaving the ground ends the wait at once, so the next landing can take an item.
        if (lpHero->m_bAirborne != 0) {
            lpHero->m_bBlockItemTaken = 0;
        } else {
            --lpHero->m_bBlockItemTaken;
            // Landing on another block lets its item be taken at once.
            if (lpHero->m_lpStandBlock != nullptr && lpHero->m_lpLandBlock != lpHero->m_lpPrevStandBlock &&
                !bTaken) {
                lpHero->m_bBlockItemTaken = 0;
                if (lpHero->m_dSpeedY >= 0.0) lpHero->m_dSpeedY += 1.0;
            }
        }
    }
    return 0;
}

int32_t ResolveFactionContacts(cPlayState& state)
{
    // m_nSubStep is treated as one-based here. An index outside the mask counts as unset.
    const int32_t nSubStep = state.m_nSubStep - 1;
    const bool bMaskSet = nSubStep >= 0 && static_cast<size_t>(nSubStep) < state.m_vShotTestMask.size() &&
                          state.m_vShotTestMask[static_cast<size_t>(nSubStep)] != 0;
    // At collision level 0 shots test against characters in every sub-step. Otherwise they test
    // only in sub-steps whose mask entry is nonzero. The other two tests always run.
    if (g_Stage.m_nCollisionLevel == 0 || bMaskSet) {
        const int32_t nResult = ShotsAgainstCharacters(state);
        if (nResult != 0) return nResult;
    }
    // Shot hits come first, then contacts, then shot cancelling. A nonzero result skips the later
    // tests.
    const int32_t nResult = CharactersAgainstCharacters(state);
    if (nResult != 0) return nResult;
    ShotsAgainstShots(state);
    return 0;
}

// Results: 0 to go on, 1 when the defeat ended the stage, and 2 for a side-0 character, which is
// not defeated here but left to the caller.
int32_t KillCharacter(cCharaBase* lpChara)
{
    if (lpChara == nullptr) return 0;
    if (lpChara->m_nSide == 0) return 2;
    // A character that is already defeated is not defeated twice.
    if (lpChara->m_bDefeated != 0) return 0;
    return lpChara->Defeat() == 1 ? 1 : 0;
}

int32_t KillAndResolve(cPlayState& state, cCharaBase* lpChara)
{
    // Unlike KillCharacter, this acts on the result: 1 ends the stage and 2 runs player 1's death.
    const int32_t nResult = KillCharacter(lpChara);
    if (nResult == 1) EndStage(state);
    if (nResult == 2) PlayerOneDies(state);
    return nResult;
}

int32_t ProcessPendingDeaths(cPlayState& state)
{
    // The flag is cleared before the scan, whatever the scan finds.
    state.m_bDeathPending = 0;
    // Player 1 at 0 HP or below ends the pass with 1 before any enemy is handled.
    if (!Player.empty() && Player[0].m_nHP <= 0) {
        PlayerOneDies(state);
        return 1;
    }
    const bool bKeep = g_System.KeepDefeatedCharas() != 0;
    auto it = CharaList.begin();
    while (it != CharaList.end()) {
        cChara& chara = *it;
        // RemoveEnemy's return value continues the walk, so the loop keeps a usable position.
        if (chara.m_bRemoved != 0) {
            it = RemoveEnemy(it);
            continue;
        }
        if (chara.m_nHP > 0) {
            ++it;
            continue;
        }
        // A kept defeated character has had its death already: its display runs on.
        if (bKeep && chara.m_bDefeated != 0) {
            ++it;
            continue;
        }
        // When defeated characters are not kept, each dead one leaves the list. When they are
        // kept, it stays and sound 9 plays, except that one whose defeat ended the stage is
        // removed and the pass returns.
        const int32_t nResult = KillAndResolve(state, &chara);
        if (!bKeep) {
            it = RemoveEnemy(it);
        } else if (nResult == 1) {
            RemoveEnemy(it);
            return 1;
        } else {
            PlaySystemSound(9);
            ++it;
        }
        // Any nonzero result stops the scan with 1, leaving the characters after it in the list
        // unexamined.
        if (nResult != 0) return 1;
    }
    return 0;
}
