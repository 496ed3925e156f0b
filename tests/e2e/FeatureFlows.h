#pragma once
// The flow records that the whole runs of stage features give the demo's characters: trigger,
// key and command numbers, a command of a kind with its time and parameters, and the hero's flow
// on his first button.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "data/EdChara.h"
#include "data/EdCommand.h"
#include "data/EdFlow.h"

constexpr int8_t kTriggerAlways = 0;
constexpr int8_t kTriggerOnDeath = 3;
constexpr size_t kKeyButton1 = 11;   // key-list entry of the first button

constexpr int8_t kCommandWait = 1;
constexpr int8_t kCommandPlaceBlock = 13;
constexpr int8_t kCommandStageClear = 17;
constexpr int8_t kCommandCharaEffect = 30;
constexpr int8_t kCommandScreenEffect = 31;
constexpr int8_t kCommandPicture = 32;

inline cEdCommand FlowCommand(int8_t nKind, int16_t nTime = 0, std::vector<int32_t> params = {})
{
    cEdCommand cmd = cEdCommand::Default();
    cmd.m_nKind = nKind;
    cmd.m_nTime = nTime;
    cmd.m_vParam = std::move(params);
    return cmd;
}

// The demo hero's flow on the first button (his jump), its commands replaced.
inline cEdFlow OnButton(const cEdChara& hero, std::vector<cEdCommand> commands)
{
    for (const cEdFlow& flow : hero.m_vFlow) {
        if (flow.m_vKeyList.empty()) continue;
        const auto& keys = flow.m_vKeyList.front().m_vKeyState;
        if (keys.size() <= kKeyButton1 || keys[kKeyButton1] == 0) continue;
        cEdFlow onButton = flow;
        onButton.m_vCommand = std::move(commands);
        return onButton;
    }
    ADD_FAILURE() << "the demo's hero has no flow on the first button";
    return cEdFlow::Default();
}
