#pragma once
// Contact, damage and death rules. Results: 0 go on, 1 the stage has ended, 2 player 1 dies;
// other non-zero values of item or flow code are handed up unchanged.
#include <cstdint>

class cCharaBase;
class cHero;
class cPlayState;

// Defined in ContactRules.cpp.
int32_t ApplyContactAction(cHero* lpHero);
int32_t TakeBlockItem(cHero* lpHero);
// The three faction passes of the state's sub-step.
int32_t ResolveFactionContacts(cPlayState& state);
int32_t KillCharacter(cCharaBase* lpChara);
// A death turned into its outcome: the stage's end goes to the results, player 1's death is his
// defeat.
int32_t KillAndResolve(cPlayState& state, cCharaBase* lpChara);
int32_t ProcessPendingDeaths(cPlayState& state);
