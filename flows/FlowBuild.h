#pragma once
// Building the flow instances of a character from its definitions, loop expansion, deletion by
// change group and the animations commands schedule.
#include <cstddef>
#include <cstdint>
#include <vector>

class cCharaBase;
class cCommandInstance;
class cEdCommand;
class cEdFlow;

// Most commands a list may hold once its loops are expanded. Each costs about 0.6 KB with its
// running state, and again in every copy of its character, so a runaway loop stops near 160 MB;
// a flow that long would take over an hour at one command a sub-step.
constexpr size_t kMaxExpandedCommands = size_t{1} << 18;

// Defined in FlowBuild.cpp.
// Expands every "ループ" of the list; 1 when it expanded in full, 0 when a runaway loop had to be
// cut (reported with an error box and a close request).
int32_t ExpandLoops(std::vector<cEdCommand>& vCommands);
int32_t ExpandFirstLoop(std::vector<cEdCommand>& vCommands);
// Without bAdd, vFlows is the object's own definition list and every instance is rebuilt; with
// it, the flows are inserted before nPosition or appended (nPosition -1 or past the end).
void BuildFlowInstances(cCharaBase* lpObject, std::vector<cEdFlow>& vFlows, int32_t bAdd,
                        int32_t nPosition);
int32_t DeleteFlowsByGroup(cCharaBase* lpObject, int32_t nGroup);
void ApplyFlowAnimations(cCharaBase* lpObject);
void SolveTimeSpeedDistance(cCommandInstance* lpInst, const cEdCommand& command,
                            int32_t nClone);
