// Commands that act on the script and the game: flow operation (16), stage clear (17) and game
// wait (18). Stage clear and game wait are also item commands.
#include "flows/FlowOpCommands.h"

#include <string>

#include "core/CheckedAccess.h"
#include "core/MessageBox.h"
#include "core/Path.h"
#include "data/EdCommand.h"
#include "data/EdFlow.h"
#include "data/EdWorldMap.h"
#include "flows/FlowInstance.h"
#include "flows/FlowRuntime.h"
#include "flows/MessageObject.h"
#include "objects/CharaBase.h"
#include "records/SaveData.h"
#include "shell/ShellGlobals.h"
#include "stage/DisplayLoops.h"
#include "stage/PlayState.h"
#include "stage/Player.h"

namespace {

// A world-map coordinate inside 0 .. size - 1 (0 for a map of no size).
int32_t ClampToMap(int32_t n, int32_t nSize)
{
    // Clamping the top before the bottom makes an empty map give 0. For nSize 0 and n 5, n first
    // becomes -1 and then 0.
    if (n >= nSize) n = nSize - 1;
    return n < 0 ? 0 : n;
}

// Applies one operation to one instance: 0 restarts, 1 stops, 2 pauses, 3 resumes, 4 marks for
// deletion and 5 stops for good. Other values do nothing. Setting m_bAbort makes StepFlow return 0
// right after the current command, so a flow that operates on itself leaves its step at once.
void OperateOnFlow(cCharaBase* lpObject, cFlowInstance& inst, int32_t nOperation)
{
    switch (nOperation) {
    case 0:
        StopFlow(&inst, lpObject);
        lpObject->StopAnimeByKey(inst.m_nSerial);
        // StopFlow runs first so that it clears the bindings and marks the flow ID stopped.
        // StartFlow then resets the frontier, the done flags and the running state.
        StartFlow(&inst);
        inst.m_bAbort = 1;
        break;
    case 1:
        StopFlow(&inst, lpObject);
        lpObject->StopAnimeByKey(inst.m_nSerial);
        inst.m_bAbort = 1;
        break;
    case 2:
        PauseFlow(&inst);
        lpObject->StopFinishedAnimeByKey(inst.m_nSerial);
        inst.m_bAbort = 1;
        break;
    case 3:
        ResumeFlow(&inst);
        lpObject->ReleaseAnimeKey(inst.m_nSerial);
        break;
    case 4:
        // The run-time takes deleted instances out after the object's flow run.
        inst.m_bDeleted = 1;
        inst.m_bAbort = 1;
        // The instance is only marked, not erased, so the vector and the index loops that walk it
        // keep their sizes.
        lpObject->m_bFlowDeleted = 1;
        break;
    case 5:
        StopFlowForever(&inst, lpObject);
        lpObject->StopAnimeByKey(inst.m_nSerial);
        inst.m_bAbort = 1;
        break;
    default: break;
    }
}

}  // namespace

void CmdFlowOperation(cCharaBase* lpObject, cCommandInstance* lpInst)
{
    cPlayState* lpState = PlayState();
    if (lpObject == nullptr || lpInst == nullptr || lpInst->m_lpCmd == nullptr || lpState == nullptr) return;
    const cEdCommand& cmd = *lpInst->m_lpCmd;
    // Param 1 picks the scope: 0 is the flow running this command, 1 is every other flow of the
    // object, and 2 is the flows whose group equals Param 2.
    const int32_t nOperation = cmd.Param(0), nScope = cmd.Param(1), nGroup = cmd.Param(2);
    cFlowInstance* lpCurrent = lpState->m_lpCurFlow;
    // By index: starting a flow may run commands at once, but never changes the vector.
    for (size_t i = 0; i < lpObject->m_vFlow.size(); ++i) {
        cFlowInstance& inst = lpObject->m_vFlow[i];
        bool bSelected = false;
        switch (nScope) {
        case 0: bSelected = &inst == lpCurrent; break;
        case 1: bSelected = &inst != lpCurrent; break;
        // Group 0 selects nothing, so flows without a group are never reached by scope 2.
        case 2: bSelected = nGroup != 0 && inst.m_lpFlow != nullptr && inst.m_lpFlow->m_nGroup == nGroup; break;
        default: break;
        }
        if (bSelected) OperateOnFlow(lpObject, inst, nOperation);
    }
}

// Sets the next stage, and optionally a world-map position and a start position, in the play state
// and the save data. Every path returns 1.
int32_t WorkStageClear(cCharaBase* lpObject, cEdCommand* lpCmd)
{
    (void)lpObject;
    cPlayState* lpState = PlayState();
    if (lpState == nullptr || lpCmd == nullptr) return 1;
    const cEdCommand& cmd = *lpCmd;
    const int32_t nCurrent = g_SaveData.nPart;
    // 0 is the next part, 1 is the part in Param 1, 2 is the current part with a stage file, and 3
    // is part 0. Any other value keeps the stage already set but still applies the map and start
    // settings below.
    switch (cmd.Param(0)) {
    case 0:
        lpState->m_nNextStage = nCurrent + 1;
        lpState->m_NextStagePath.clear();
        break;
    case 1:
        lpState->m_nNextStage = cmd.Param(1);
        lpState->m_NextStagePath.clear();
        break;
    case 2:
        lpState->m_nNextStage = nCurrent;
        if (cmd.m_strText.empty()) {
            // An empty file name leaves no path, so the stage falls back to the current part
            // number.
            ErrorBoxF("ステージファイル %s が不正です。\nステージファイルとして認識できません。", "");
            lpState->m_NextStagePath.clear();
        } else {
            std::string strPath = cmd.m_strText;
            RemoveExtension(strPath);
            lpState->m_NextStagePath = strPath + ".";
        }
        break;
    case 3:
        lpState->m_nNextStage = 0;
        lpState->m_NextStagePath.clear();
        break;
    default: break;
    }
    if (cmd.Param(2) != 0) {
        // Both coordinates are held inside the world map, and the facing on the map is reset to 0.
        g_SaveData.nMapX = ClampToMap(cmd.Param(3), g_WorldMap.m_nWidth);
        g_SaveData.nMapY = ClampToMap(cmd.Param(4), g_WorldMap.m_nHeight);
        g_SaveData.nFacing = 0;
    }
    if (cmd.Param(5) != 0) {
        g_SaveData.bStartPos = 1;
        g_SaveData.nStartX = cmd.Param(6);
        g_SaveData.nStartY = cmd.Param(7);
        // A facing of 2 copies the first player's current direction. Any other value is stored as
        // given.
        g_SaveData.nStartFacing = cmd.Param(8) == 2 ? CheckedAt(Player, 0).m_nDir : cmd.Param(8);
    } else {
        g_SaveData.bStartPos = 0;
    }
    return 1;
}

void CmdStageClear(cCharaBase* lpObject, cCommandInstance* lpInst)
{
    if (lpInst == nullptr || lpInst->m_lpCmd == nullptr) return;
    const int32_t nResult = WorkStageClear(lpObject, lpInst->m_lpCmd);
    // The result is stored only when a play state exists. Since WorkStageClear always returns 1,
    // it is always 1.
    if (cPlayState* lpState = PlayState()) lpState->m_nResult = nResult;
}

int32_t WorkGameWait(cCharaBase* lpObject, cEdCommand* lpCmd)
{
    (void)lpObject;
    cPlayState* lpState = PlayState();
    if (lpState == nullptr || lpCmd == nullptr) return 0;
    // Param 0 counts units of 6 frames, so 5 waits 30 frames.
    const int32_t nFrames = lpCmd->Param(0) * 6;

    // An invisible game-stopping message stands for the wait in the message list.
    MessageSetup setup;
    setup.nKind = 0;
    setup.bFixedOnScreen = 1;
    setup.nTimeMode = 2;
    setup.nFrames = nFrames;
    setup.bStopsGame = 1;
    // The reference stays in use across the nested loop and is removed by identity afterwards, so
    // the wait needs AppendNew to keep the element where it is.
    cMessageObject& placeholder = lpState->m_MessageList.AppendNew();
    placeholder.Setup(setup, 0);

    lpState->m_PauseWait.m_nKind = 0;
    lpState->m_PauseWait.m_nDelay = 0;
    lpState->m_PauseWait.m_bWaitForKey = 0;
    lpState->m_PauseWait.m_nFrames = nFrames;
    lpState->m_PauseWait.m_nCounter = 0;
    // Join blocks this command until the nested display loop ends the wait. If Start fails,
    // nothing waits and the placeholder goes at once.
    if (thPause.Start(NestedDisplayLoop, lpState)) thPause.Join();

    // The wait's own placeholder goes, by identity.
    lpState->m_MessageList.Remove(placeholder);
    return 0;
}

void CmdGameWait(cCharaBase* lpObject, cCommandInstance* lpInst)
{
    // The worker's result is dropped. A missing command does nothing.
    if (lpInst != nullptr && lpInst->m_lpCmd != nullptr) WorkGameWait(lpObject, lpInst->m_lpCmd);
}
