#include "stage/StageStart.h"

#include <string>

#include "core/CheckedAccess.h"
#include "core/MessageBox.h"
#include "core/Path.h"
#include "core/Thread.h"
#include "data/EdStage.h"
#include "data/EdSystem.h"
#include "data/StageLoader.h"
#include "records/SaveData.h"
#include "shell/SceneManager.h"
#include "shell/ShellGlobals.h"
#include "stage/PlayState.h"

bool LoadStageForStart(const char* lpName)
{
    if (LoadStageFile(lpName, 1, &g_StageStart)) return true;
    // A load stopped by the close of the program has nothing to report, and a box would hold the
    // close up until someone answered it.
    if (!cThread::StopRequested()) ErrorBoxF("ステージファイル %s が読み込めません！", lpName);
    return false;
}

int StartFromStageFile(const char* lpPath, int32_t bNewestVersion)
{
    // The path is copied whole: one whose host characters take many bytes is still the file chosen.
    std::string strPath = lpPath != nullptr ? lpPath : "";
    g_SaveData.Reset();
    if (!LoadStageFile(strPath.c_str(), bNewestVersion, &g_StageStart)) return 0;
    g_SaveData.nStage = 1;
    g_SaveData.nPart = 1;
    if (bDirectStage.load() != 0 || CheckedAt(g_System.m_vInfiniteLives, 2) != 0) {
        g_SaveData.nStageStartLives = g_SaveData.nLives = kInfiniteLives;
    } else {
        g_SaveData.nStageStartLives = CheckedAt(g_System.m_vStartLives, 2);
        g_SaveData.nLives = g_SaveData.nStageStartLives - 1;
    }
    MakePathRelative(strPath);
    g_SaveData.SetCurrentStageName(strPath);
    return 1;
}

int32_t FreePlayStageEnded(cPlayState& state, StageOutcome nOutcome)
{
    if (nOutcome != kStageCleared) return kSceneTitle;
    if (g_SaveData.bPartChain == 0 || bDirectStage.load() != 0) {
        g_SaveData.bStartPos = 0;
        return kSceneStagePlay;
    }
    const int32_t nClearedPart = g_SaveData.nPart;
    if (state.GoOnToNextPart()) return kSceneStagePlay;
    g_SaveData.nPart = nClearedPart;
    return kSceneTitle;
}
