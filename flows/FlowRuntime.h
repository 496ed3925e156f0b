#pragma once
// Firing, starting, stepping and stopping the flows of one character.
#include <cstdint>

class cCharaBase;
class cFlowInstance;
class cCommandInstance;

// Defined in FlowRuntime.cpp.
void FireFlows(cCharaBase* lpObject, int32_t nTrigger);
// The flow's conditions by the owner rule of rules/Conditions.h with the instance's latch; 0 for
// no instance or no flow.
int32_t CheckFlowConditions(cFlowInstance* lpInst, cCharaBase* lpObject);
int32_t CheckFlowKeys(cCharaBase* lpObject, cFlowInstance* lpInst);
void StartFlow(cFlowInstance* lpInst);
// 1 when the flow has finished.
int32_t StepFlow(cFlowInstance* lpInst);
// 1 when the command has finished.
int32_t StepCommand(cCommandInstance* lpInst);
void ResetCommandInstance(cCommandInstance* lpInst);
void StopFlow(cFlowInstance* lpInst, cCharaBase* lpObject);
void PauseFlow(cFlowInstance* lpInst);
void ResumeFlow(cFlowInstance* lpInst);
void StopFlowForever(cFlowInstance* lpInst, cCharaBase* lpObject);
