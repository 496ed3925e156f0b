#pragma once
// The conditions of blocks, characters, items and flows: the rule every owner of a condition list
// follows, and the judging of the conditions. The blocks' check is stage/BlockMap.h's, the flows'
// flows/FlowRuntime.h's.
#include <cstdint>
#include <vector>

class cCharaBase;
class cChara;
class cItem;
class cEdCondition;

// Defined in Conditions.cpp.
// The owner rule: an empty list holds; with the once-true setting a list that held once keeps
// holding; otherwise the list is judged for the subject (nCombine 0 all, 1 any) and the latch set
// each time it holds. The latch is the owner's, in the width it keeps it.
int32_t CheckOwnerConditions(std::vector<cEdCondition>& vConditions, int8_t nCombine, int8_t bOnceTrue,
                             int8_t& nLatch, cCharaBase* lpSubject);
int32_t CheckOwnerConditions(std::vector<cEdCondition>& vConditions, int8_t nCombine, int8_t bOnceTrue,
                             int32_t& nLatch, cCharaBase* lpSubject);
int32_t CheckCharaAppearance(cChara& chara);
// Items are judged for player 1.
int32_t CheckItemAppearance(cItem& item);
int32_t EvaluateConditionList(std::vector<cEdCondition>& vConditions, int32_t nCombine,
                              cCharaBase* lpSubject);
int32_t EvaluateCondition(cEdCondition& condition, cCharaBase* lpSubject);
