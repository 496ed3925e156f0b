/*
 * Declares the handlers a flow uses for the object commands. Each Cmd function acts on a character
 * through a running command instance. Each Work function takes the character and the edited
 * command record and returns a 32-bit result.
 */
#pragma once
// Warp, target, status operation, status flags, vanish and take-item (kinds 20 to 25).
#include <cstdint>

// Forward declarations are enough because only pointers cross this interface, so the header pulls
// in nothing but cstdint.
class cCharaBase;
class cCommandInstance;
class cEdCommand;

// Defined in ObjectCommands.cpp.
void CmdWarp(cCharaBase* lpObject, cCommandInstance* lpInst);               // 20
void CmdSetTarget(cCharaBase* lpObject, cCommandInstance* lpInst);          // 21
void CmdStatusOperation(cCharaBase* lpObject, cCommandInstance* lpInst);    // 22, rules/StatusOps.h's
void CmdStatusFlag(cCharaBase* lpObject, cCommandInstance* lpInst);         // 23
void CmdVanish(cCharaBase* lpObject, cCommandInstance* lpInst);             // 24
void CmdTakeItem(cCharaBase* lpObject, cCommandInstance* lpInst);           // 25
// These Work functions take the edited command rather than a running instance.
int32_t WorkWarp(cCharaBase* lpObject, cEdCommand* lpCmd);
int32_t WorkSetTarget(cCharaBase* lpObject, cEdCommand* lpCmd);
int32_t WorkStatusFlag(cCharaBase* lpObject, cEdCommand* lpCmd);
int32_t WorkVanish(cCharaBase* lpObject, cEdCommand* lpCmd);
int32_t WorkTakeItem(cCharaBase* lpObject, cEdCommand* lpCmd);
