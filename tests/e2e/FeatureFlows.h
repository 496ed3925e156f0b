#pragma once
// The flow records that the whole runs of stage features give the demo's characters: trigger,
// key and command numbers, and a command of a kind with its time and parameters.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "data/EdCommand.h"

constexpr int8_t kTriggerAlways = 0;
constexpr int8_t kTriggerOnDeath = 3;
constexpr size_t kKeyButton1 = 11;   // key-list entry of the first button

constexpr int8_t kCommandWait = 1;
constexpr int8_t kCommandPlaceBlock = 13;
constexpr int8_t kCommandStageClear = 17;
constexpr int8_t kCommandCharaEffect = 30;
constexpr int8_t kCommandScreenEffect = 31;

inline cEdCommand FlowCommand(int8_t nKind, int16_t nTime = 0, std::vector<int32_t> params = {})
{
    cEdCommand cmd = cEdCommand::Default();
    cmd.m_nKind = nKind;
    cmd.m_nTime = nTime;
    cmd.m_vParam = std::move(params);
    return cmd;
}
