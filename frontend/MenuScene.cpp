/*
 * Holds the frame every menu scene shares: input is prepared, Enter runs once on the first frame,
 * then the handler of the current phase runs. The helpers around it request scene music, load and
 * release system surfaces and scene pictures, build the lists of offered title and option items,
 * and register the scene factories.
 */
#include "frontend/MenuScene.h"

#include <algorithm>

#include "frontend/ChallengeSelectScene.h"
#include "frontend/MapMenuScene.h"
#include "frontend/OptionsScene.h"
#include "frontend/ReplayFiles.h"
#include "frontend/TitleScene.h"
#include "frontend/WorldMapScene.h"
#include "stage/StageStart.h"

#include "core/CheckedAccess.h"
#include "core/Log.h"
#include "core/MainWindow.h"
#include "data/EdSystem.h"
#include "media/graphics/BitmapTable.h"
#include "media/graphics/DDBlitEffects.h"
#include "media/graphics/Surface.h"
#include "media/input/KeyInput.h"
#include "platform/win/WinMessage.h"
#include "shell/MainWindowProc.h"
#include "shell/ShellGlobals.h"

int cMenuScene::RunFrame()
{
    cKeyInput& input = CheckedAt(InputStates, 0);
    input.ApplyAutoRepeat();
    input.LatchButtons(m_wLatchMask);
    // An exception thrown as a C string by Enter closes the program with its text; the phase still
    // becomes 0, so the fade-in handler runs on this same frame.
    if (m_nPhase == -1) {
        try {
            Enter();
        } catch (const char* lpText) {
            TraceAndClose(hMainWnd.load(), "%s", lpText);
        }
        m_nPhase = 0;
    }
    // A phase past the end of the table runs nothing; the frame returns 1 in every case.
    if (m_nPhase >= 0 && m_nPhase < static_cast<int32_t>(m_vPhases.size()))
        (this->*m_vPhases[static_cast<size_t>(m_nPhase)])();
    return 1;
}

void RequestSceneMusic(int32_t nSlot)
{
    const int32_t nBgm = CheckedAt(g_System.m_vSystemBgm, nSlot);
    // Two scenes both on tune 7 send one request; a slot value of 0, or LastBgm reset to 0, makes
    // the next request go out.
    if (nBgm == 0 || nBgm != SceneManager.LastBgm) {
        SceneManager.LastBgm = nBgm;
        SendMessage(hMainWnd.load(), UM_PLAYBGM, static_cast<WPARAM>(nSlot), 0);
    }
}

void LoadSceneSurfaces(const int32_t* lpIndices, int32_t nCount)
{
    if (!DDLoadBitmapTable(SystemSurfaces, lpIndices, nCount)) PostMessage(hMainWnd.load(), WM_CLOSE, 0, 0);
}

void ReleaseSceneSurfaces(const int32_t* lpIndices, int32_t nCount)
{
    // Scene pictures are released with the surfaces, so a scene that made one with
    // MakeScenePicture needs no separate release.
    for (int32_t i = 0; i < nCount; ++i) DDReleaseSurface(&SystemSurfaces[lpIndices[i]]);
    DDReleaseSurfaceVector(ScenePictures);
    ScenePictures.clear();
    ScenePictureDescs.clear();
}

bool MakeScenePicture(int32_t nWidth, int32_t nHeight, int32_t bColorKey)
{
    // Any earlier picture is released first, so on success ScenePictures holds only the new one.
    DDReleaseSurfaceVector(ScenePictures);
    ScenePictures.clear();
    ScenePictureDescs.clear();
    if (!DDAddSurfaceToVector(ScenePictures, ScenePictureDescs, nWidth, nHeight, bColorKey, 0, 0, 0)) {
        PostMessage(hMainWnd.load(), WM_CLOSE, 0, 0);
        return false;
    }
    return true;
}

std::vector<int32_t> BuildTitleItems()
{
    std::vector<int32_t> items;
    // At most the first seven entries are looked at; item 0 stands in when none is enabled.
    const int32_t nCount = std::min<int32_t>(static_cast<int32_t>(g_System.m_vTitleMenu.size()), 7);
    for (int32_t j = 0; j < nCount; ++j) {
        if (g_System.m_vTitleMenu[static_cast<size_t>(j)].m_bEnabled) items.push_back(j);
    }
    if (items.empty()) items.push_back(0);
    return items;
}

int32_t TitleStartRow(const std::vector<int32_t>& items, int32_t nTitleChoice)
{
    for (size_t i = 0; i < items.size(); ++i) {
        // Items {0, 2, 5} and choice 5 give row 2; a choice not offered, such as 3, is returned as
        // it is.
        if (items[i] == nTitleChoice) return static_cast<int32_t>(i);
    }
    return nTitleChoice;
}

std::vector<int32_t> BuildOptionItems()
{
    std::vector<int32_t> items;
    const int32_t nCount = std::min<int32_t>(static_cast<int32_t>(g_System.m_vOptionMenu.size()), 6);
    for (int32_t j = 0; j < nCount; ++j) {
        if (g_System.m_vOptionMenu[static_cast<size_t>(j)].m_bEnabled) items.push_back(j);
    }
    if (items.empty()) items.push_back(0);
    return items;
}

namespace {

cScene* MakeTitleScene() { return new cTitleScene(); }
cScene* MakeOptionsScene() { return new cOptionsScene(); }
cScene* MakeWorldMapScene() { return new cWorldMapScene(); }
cScene* MakeMapMenuScene() { return new cMapMenuScene(); }

}  // namespace

void RegisterFrontendScenes()
{
    // Each scene id maps to a factory that makes a new scene; the challenge select registers its
    // own.
    RegisterSceneFactory(kSceneTitle, MakeTitleScene);
    RegisterSceneFactory(kSceneWorldMap, MakeWorldMapScene);
    RegisterSceneFactory(kSceneMapMenu, MakeMapMenuScene);
    RegisterSceneFactory(kSceneOptions, MakeOptionsScene);
    RegisterChallengeSelectScene();
    SetStageFileStarter(StartFromStageFile);
    RegisterReplayRequests();
}
