// The flow run-time per sub-step on a crowded stage: 200 characters with 8 running flows each
// stepped once, and the same characters' key sequences matched against player 1's history; and
// building flows whose loops expand to long lists, which should cost in step with the result.
#include <benchmark/benchmark.h>

#include <vector>

#include "data/EdAnime.h"
#include "data/EdCommand.h"
#include "data/EdDatabase.h"
#include "data/EdFlow.h"
#include "data/EdKeyList.h"
#include "data/EdStage.h"
#include "flows/FlowBuild.h"
#include "flows/FlowInstance.h"
#include "flows/FlowRuntime.h"
#include "flows/KeySequence.h"
#include "media/input/KeyInput.h"
#include "objects/Chara.h"
#include "stage/PlayState.h"

namespace {

constexpr int32_t kCharas = 200;
constexpr int32_t kFlowsEach = 8;

cEdCommand Wait(int32_t nTime, int32_t nSameFrame)
{
    cEdCommand cmd = cEdCommand::Default();
    cmd.m_nKind = 1;
    cmd.m_nTime = static_cast<int16_t>(nTime);
    cmd.m_bSameFrame = static_cast<int8_t>(nSameFrame);
    return cmd;
}

cEdFlow BusyFlow()
{
    cEdFlow flow = cEdFlow::Default();
    flow.m_vCommand = {Wait(2, 1), Wait(1, 1), Wait(3, 0), Wait(1, 0), Wait(2, 1), Wait(4, 0)};
    // A quarter circle and a button.
    for (int32_t k : {4, 8, 2, 11}) {
        cEdKeyList step = cEdKeyList::Default();
        step.m_vKeyState[static_cast<size_t>(k)] = 1;
        step.m_bAnyLength = 1;
        step.m_bFacingRelative = 1;
        flow.m_vKeyList.push_back(step);
    }
    flow.m_nKeyTolerance = 3;
    return flow;
}

struct FlowStage {
    FlowStage()
    {
        // The flow calls in this file reach the play state through the global lpPlayState; it
        // points at this stage's own state for the fixture's lifetime, and the destructor clears
        // it so it is not left pointing at a destroyed object.
        lpPlayState = &m_State;
        g_Stage.SetSpeedLevel(1);
        m_vCharas.resize(kCharas);
        for (cChara& chara : m_vCharas) {
            // Each character's three flow-id lists are filled with 27 zeros before
            // BuildFlowInstances builds eight copies of BusyFlow for it.
            chara.m_vFlowIdRunning.assign(27, 0);
            chara.m_vFlowIdStopped.assign(27, 0);
            chara.m_vFlowIdStarted.assign(27, 0);
            chara.m_Def.m_vFlow.assign(kFlowsEach, BusyFlow());
            BuildFlowInstances(&chara, chara.m_Def.m_vFlow, 0, -1);
        }
        cKeyInput& input = InputStates[0];
        // Player 1's history holds 10 direction lists and 9 button lists, each of 32 runs set to
        // {0, 7}; the lines below then rewrite the first runs of directions 2, 8 and 4, three of
        // the keys BusyFlow's steps ask for.
        input.m_vDirEvents.assign(10, std::vector<KeyEventRun>(32, KeyEventRun{0, 7}));
        input.m_vButtonEvents.assign(9, std::vector<KeyEventRun>(32, KeyEventRun{0, 7}));
        input.m_vDirEvents[2][0] = {1, 2};
        input.m_vDirEvents[8][0] = {0, 2};
        input.m_vDirEvents[8][1] = {1, 3};
        input.m_vDirEvents[4][0] = {0, 5};
        input.m_vDirEvents[4][1] = {1, 4};
    }
    ~FlowStage() { lpPlayState = nullptr; }

    cPlayState m_State;
    std::vector<cChara> m_vCharas;
};

void BM_StepFlowsOfACrowd(benchmark::State& state)
{
    FlowStage stage;
    for (auto _ : state) {
        for (cChara& chara : stage.m_vCharas) {
            // Each character becomes the state's current object before its flows step; the pointer
            // is cleared after the sweep.
            stage.m_State.m_lpCurObj = &chara;
            for (cFlowInstance& inst : chara.m_vFlow) {
                // A flow that has stopped is started again, so every iteration steps all 8 flows
                // of all 200 characters; a nonzero result from StepFlow stops that flow.
                if (inst.m_bRunning == 0) StartFlow(&inst);
                if (StepFlow(&inst) != 0) StopFlow(&inst, &chara);
            }
        }
        stage.m_State.m_lpCurObj = nullptr;
        benchmark::ClobberMemory();
    }
    // There are 200 x 8 = 1,600 flow steps per iteration.
    state.SetItemsProcessed(state.iterations() * kCharas * kFlowsEach);
}
BENCHMARK(BM_StepFlowsOfACrowd);

void BM_MatchKeySequencesOfACrowd(benchmark::State& state)
{
    FlowStage stage;
    int32_t nMatched = 0;
    for (auto _ : state) {
        for (cChara& chara : stage.m_vCharas) {
            stage.m_State.m_lpCurObj = &chara;
            // Only the first flow's key steps are matched, with 3, the same value BusyFlow sets as
            // m_nKeyTolerance; the sum goes to DoNotOptimize so the calls are kept.
            nMatched += MatchKeySequence(chara.m_vFlow[0].m_vKeySteps, 3);
        }
        benchmark::DoNotOptimize(nMatched);
    }
    state.SetItemsProcessed(state.iterations() * kCharas);
}
BENCHMARK(BM_MatchKeySequencesOfACrowd);


cEdCommand Loop(int32_t nRepeat, int32_t nLength)
{
    // Starting from Wait(0, 0) keeps every other field at its default; the kind and the {repeat,
    // length} parameters are then set on top.
    cEdCommand cmd = Wait(0, 0);
    cmd.m_nKind = 39;
    cmd.m_vParam = {nRepeat, nLength};
    return cmd;
}

// One character's flow built from loops: range(0) repetitions of 50 commands, or three levels
// of range(0) x 10 x 10 around one command, every tenth command with an animation.
void BM_BuildLoopedFlow(benchmark::State& state, bool bNested)
{
    FlowStage stage;
    // Anime 1 has a single frame of time 3; the commands below point at it through m_nAnime.
    g_Database.m_vAnime.assign(2, cEdAnime());
    g_Database.m_vAnime[1].m_vFrames.resize(1);
    g_Database.m_vAnime[1].m_vFrames[0].m_nTime = 3;
    const int32_t n = static_cast<int32_t>(state.range(0));
    cEdFlow flow = cEdFlow::Default();
    if (bNested) {
        // Each Loop wraps the commands after it (3, then 2, then 1), so Arg(100) should expand to
        // 100 x 10 x 10 = 10,000 copies of the final wait.
        flow.m_vCommand = {Loop(n, 3), Loop(10, 2), Loop(10, 1), Wait(0, 0)};
        flow.m_vCommand.back().m_nAnime = 1;
    } else {
        flow.m_vCommand.push_back(Loop(n, 50));
        for (int32_t i = 0; i < 50; ++i) {
            // Every third command waits 1, and i = 0, 10, 20, 30 and 40 carry the anime, giving 5
            // of the 50.
            flow.m_vCommand.push_back(Wait(i % 3 == 0 ? 1 : 0, 0));
            if (i % 10 == 0) flow.m_vCommand.back().m_nAnime = 1;
        }
    }
    cChara& chara = stage.m_vCharas[0];
    size_t nCommands = 0;
    for (auto _ : state) {
        // The unexpanded definition is copied back before each build, so every build starts from
        // the loops; the copy is timed too.
        chara.m_Def.m_vFlow.assign(1, flow);
        BuildFlowInstances(&chara, chara.m_Def.m_vFlow, 0, -1);
        nCommands = chara.m_vFlow[0].m_vCmd.size();
    }
    state.counters["commands"] = static_cast<double>(nCommands);
    // Items scale with the size of the expanded list, so the time per item stays flat when the
    // build cost keeps step with its result.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(nCommands));
}
BENCHMARK_CAPTURE(BM_BuildLoopedFlow, repeated, false)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildLoopedFlow, nested, true)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}   // namespace

BENCHMARK_MAIN();
