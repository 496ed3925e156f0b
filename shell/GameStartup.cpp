// Start-up runs on the user-interface thread before any game thread exists, so it needs no
// locks; every failure records its reason (FailStartup) and returns false, and the caller shuts
// down whatever was started.
#include "shell/GameStartup.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "core/Log.h"
#include "core/MainWindow.h"
#include "core/MessageBox.h"
#include "core/Path.h"
#include "core/ProgramLogs.h"
#include "core/Random.h"
#include "core/SystemReport.h"
#include "core/Text.h"
#include "data/AnimePattern.h"
#include "data/CommandParamTable.h"
#include "data/DataFolder.h"
#include "data/EdDatabase.h"
#include "data/EdPalette.h"
#include "data/EdSystem.h"
#include "data/EdWorldMap.h"
#include "data/FieldListRecord.h"
#include "data/FontFaceTable.h"
#include "data/ProjectPaths.h"
#include "data/RecordReferences.h"
#include "flows/CharaEffect.h"
#include "flows/ScreenEffect.h"
#include "media/graphics/BitmapTable.h"
#include "media/graphics/ColorPalette.h"
#include "media/graphics/DDPalette.h"
#include "media/graphics/DisplayReport.h"
#include "media/graphics/GraphicsState.h"
#include "media/input/KeyConfig.h"
#include "media/input/KeyInput.h"
#include "media/text/Font.h"
#include "platform/graphics/Gdi.h"
#include "platform/host/Host.h"
#include "platform/sound/SoundHost.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinMessage.h"
#include "platform/win/WinMessageBox.h"
#include "platform/win/WinProcess.h"
#include "platform/win/WinSystem.h"
#include "platform/win/WinThread.h"
#include "platform/win/WinTime.h"
#include "platform/win/WinWindowState.h"
#include "shell/MainWindowProc.h"
#include "shell/SceneManager.h"
#include "shell/SettingsRecords.h"
#include "shell/ShellGlobals.h"
#include "shell/SystemIni.h"
#include "shell/DialogResources.h"
#include "shell/WindowList.h"
#include "shell/cHook.h"
#include "shell/cStartDialog.h"

cBootSettings BootSettings;
cWindowPlacement WindowPlacement;
cOptionData OptionData;

namespace {

// The first five are the folders the player writes its own files in.
constexpr size_t kPlayerFileFolders = 5;
const char* const StandardFolders[22] = {
    "user_data", "user_data\\story", "user_data\\challenge", "user_data\\free", "user_data\\rpl4",
    "data", "data\\database", "data\\stg4", "data\\stg4\\old_ver", "data\\work", "data\\plt4",
    "bmp", "bmp\\back", "bmp\\chara_sp", "bmp\\effect", "bmp\\picture", "bmp\\sword",
    "bmp\\convert", "bmp\\plt", "bmp\\hbt", "wave", "bgm"};

constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;

constexpr DWORD MainWindowStyle =
    static_cast<DWORD>(WS_POPUP) | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

HANDLE hMutex = nullptr;
// This start made the copy lock and no other copy held it: none can be writing the player's files.
bool bSoleCopy = false;
// Other starts notice this copy through the copy lock (until it lets go of it).
bool bCopyLockHeld = false;
bool bCopyLockLossReported = false;
std::string StartupFailureText;

// A start that plays without the copy lock says so in the report log, naming what failed.
void ReportUncheckedStart(DWORD dwError)
{
    WriteReportLog("single-copy check cannot be made (%s): a second start will not be noticed",
                   dwError == ERROR_TIMEOUT       ? "its lock file stayed busy"
                   : dwError == ERROR_WRITE_FAULT ? "its entry cannot be written"
                   : dwError == ERROR_CANNOT_MAKE ? "its entry cannot be made"
                                                  : "its lock file cannot be used");
}

// The copy lock lets go of this copy when it cannot write into its entry which windows it has (a
// full runtime folder) as a window comes or goes: the report log says so once, as it says of a
// lock that could not be had at the start.
void ReportCopyLockLoss()
{
    if (!bCopyLockHeld || bCopyLockLossReported || MutexStillHeld(hMutex)) return;
    bCopyLockLossReported = true;
    WriteReportLog("single-copy check cannot be made any more (its entry cannot be written): "
                   "a second start will not be noticed");
}

void CloseMutex()
{
    if (hMutex == nullptr) return;
    ReportCopyLockLoss();
    ReleaseMutex(hMutex);
    CloseHandle(hMutex);
    hMutex = nullptr;
}

// Keeps deleted flows while the editor test-plays, as well as when the project says so.
bool KeepDeletedFlowsInPlayer()
{
    return bTestPlay.load() != 0 || g_System.m_bKeepDeletedFlows != 0;
}

int32_t DesktopBpp(HWND hwnd)
{
    HDC dc = GetDC(hwnd);
    const int32_t bpp = GetDeviceCaps(dc, BITSPIXEL);
    ReleaseDC(hwnd, dc);
    return bpp;
}

// Window flag, vertical sync and colour depth from "System.ini" and the project settings.
bool ResolveDisplayMode(HWND hwnd)
{
    SYSTEMINI& ini = SystemIni;
    if (ini.Direct3D == 1) {
        bWindowMode = ini.WindowMode != 0 ? 1 : 0;
        if (ini.VSync >= 2) ini.VSync = 1;
    } else if (ini.WindowMode != 0) {
        bWindowMode = 1;
        ini.VSync = 0;
    } else {
        bWindowMode = 0;
        if (ini.VSync >= 2) ini.VSync = IsOsAtLeast(6, 0) ? 0 : 1;
    }
    const int32_t desktop = DesktopBpp(hwnd);
    if (ini.Bpp == 0) {
        if (bWindowMode.load() != 0)
            ini.Bpp = desktop;
        else if (ini.Direct3D == 1)
            ini.Bpp = g_System.m_nDepthFullColour == 1 ? 16 : 32;
        else if (g_System.m_nDepthPalette == 1)
            ini.Bpp = 16;
        else if (g_System.m_nDepthPalette == 2 && g_System.m_bFullColour == 0)
            ini.Bpp = 8;
        else
            ini.Bpp = 32;
    }
    const bool bCommon = ini.Bpp == 16 || ini.Bpp == 32;
    const bool bAllowed = bCommon || (ini.Direct3D != 1 && ini.Bpp == 8 && bWindowMode.load() == 0 &&
                                      g_System.m_bFullColour == 0);
    if (bWindowMode.load() != 0 && bCommon && ini.Bpp != desktop) {
        ErrorBoxF("画面モードが不正です！\nウインドウモードではSystem.iniの設定と画面の色の設定を合わせて下さい！");
        return false;
    }
    if (!bAllowed || (bWindowMode.load() != 0 && ini.Bpp != desktop)) {
        ErrorBoxF("画面モードが不正です！\nSystem.iniと画面の設定を見直して下さい！");
        return false;
    }
    return true;
}

bool StartGraphics(HWND hwnd, int& nCmdShow)
{
    SYSTEMINI& ini = SystemIni;
    const int32_t bVSync = ini.VSync != 0 ? 1 : 0;
    bool bOk = DDInit(ini.Direct3D, hwnd, 640, 480, ini.Bpp, bVSync, bWindowMode.load(), 1, 60, bVSync,
                      SystemSurfaces, BitmapFileTable, SystemSurfaceCount, 0);
    if (!bOk && ini.Direct3D == 1) {
        DDUnInit();
        ini.Direct3D = 0;
        ShowWindow(hwnd, ini.WindowMode != 0 ? nCmdShow : SW_MAXIMIZE);
        bOk = DDInit(0, hwnd, 640, 480, ini.Bpp, bVSync, bWindowMode.load(), 1, 60, bVSync, SystemSurfaces,
                     BitmapFileTable, SystemSurfaceCount, 0);
    }
    if (!bOk) {
        WriteTraceLog("DDInit失敗");
        return false;
    }
    HostStartupStep("graphics");
    if (ini.Direct3D == 1 && lpDTCon != nullptr) {
        lpDTCon->strTextureError =
            "テクスチャの作成に失敗しました！\nビデオカードの性能が十分ではないかもしれません。\n"
            "System.iniファイルで「Direct3D=0」に変更してDirect3Dを無効にすれば改善される可能性があります。";
        LinkMirrorSurfaces();
    }
    if (ini.WindowMode != 0 && WindowPlacement.LoadFromFile("user_data\\Window.dat")) {
        MainWindow.MoveWindowTo(WindowPlacement.m_nX, WindowPlacement.m_nY);
        if (ini.Direct3D == 1 && ini.WindowMode == 2) MainWindow.SetClientSize(WindowPlacement.m_nWidth, WindowPlacement.m_nHeight);
        if (WindowPlacement.m_bMaximised != 0) nCmdShow = SW_SHOWMAXIMIZED;
    }
    ShowWindow(hwnd, (ini.Direct3D == 1 || bWindowMode.load() != 0) ? nCmdShow : SW_SHOWMAXIMIZED);
    WriteDisplayReport(1);
    WriteTraceLog("DDInit成功");
    return true;
}

}  // namespace

namespace {

// The report log could not be made: the line names what stands in its way. A folder the player
// may not write comes first, whatever it holds, since the player's own files could not be kept
// there either; in a folder that may be written, the thing of that name that is no file, or the
// file that refuses to be written over.
void FailReportLog()
{
    const char* const lpLog = "Report_Game.txt";
    if (!HostMayWrite("")) {
        std::string strFolder = ".";
        MakePathAbsolute(strFolder);
        FailStartup("the folder %s cannot be written (it keeps the report log %s and user_data)", strFolder.c_str(), lpLog);
        return;
    }
    switch (HostEntryKindOf(lpLog)) {
    case HostEntryKind::Folder: FailStartup("the report log %s is a folder, not a file", lpLog); return;
    case HostEntryKind::NamedPipe: FailStartup("the report log %s is a named pipe, not a file", lpLog); return;
    case HostEntryKind::Device: FailStartup("the report log %s is a device, not a file", lpLog); return;
    case HostEntryKind::Socket: FailStartup("the report log %s is a socket, not a file", lpLog); return;
    case HostEntryKind::File:
        if (!HostMayWrite(lpLog)) {
            FailStartup("the report log %s is read-only", lpLog);
            return;
        }
        break;
    case HostEntryKind::None: break;
    }
    FailStartup("the report log %s cannot be created", lpLog);
}

}  // namespace

bool FailStartup(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatProjectFormV(StartupFailureText, format, args);
    va_end(args);
    WriteReportLog("start-up failed: %s", StartupFailureText.c_str());
    return false;
}

const std::string& StartupFailure()
{
    return StartupFailureText;
}

// Every back end and depth needs the palette and the transparent colour: without them a
// true-colour DirectDraw display would show every sprite's transparent colour.
bool LoadPaletteAndColourKey()
{
    if (!DDLoadPaletteFromFile(ColorPalette, BitmapFileTable[kPaletteSurface].szFileName, bWindowMode.load())) {
        WriteTraceLog("DDLoadPaletteFromFile失敗");
        return false;
    }
    std::memcpy(ColorPaletteWork, ColorPalette, sizeof(ColorPaletteWork));
    if (g_System.m_bFullColour == 0 || nBpp == 16) {
        if (!SetTrans(BitmapFileTable[kPaletteSurface].szFileName)) {
            WriteTraceLog("DDSetTransmit失敗");
            return false;
        }
        if (g_System.m_bFullColour != 0) {
            RGBTRIPLE key{g_System.m_byTransBlue, g_System.m_byTransGreen, g_System.m_byTransRed};
            if (lpDTCon != nullptr) lpDTCon->rgbColorKey = key;
            if (lpDDCon != nullptr) lpDDCon->rgbTransmit = key;
        }
    } else {
        DDSetTransmit(g_System.m_byTransRed, g_System.m_byTransGreen, g_System.m_byTransBlue);
    }
    return true;
}

bool StartFonts()
{
    const std::string& face = GetFontFaceName(g_System.m_nFontFace);
    for (FontDesc& desc : DefaultFontDescs) {
        std::memset(desc.szFaceName, 0, sizeof(desc.szFaceName));
        std::strncpy(desc.szFaceName, face.c_str(), sizeof(desc.szFaceName) - 1);
        if (desc.nGlyphCache == 2)
            desc.nGlyphCache = SystemIni.Direct3D == 1 ? SystemIni.D3D_FontCache : SystemIni.DD_FontCache;
    }
    if (!CreateFontTable(FontTable, DefaultFontDescs, FONT_COUNT)) return false;
    FontTable[1].m_bCentre = g_System.m_bCentreGlyphs;
    FontTable[1].m_bLetterPictures = g_System.m_bLetterPictures;
    if (!CreateDigitSurfaces(FontDigitStrips, DefaultDigitStripDescs, FONT_COUNT, FontTable, DefaultFontDescs))
        return false;
    WriteTraceLog("3");
    return true;
}

namespace {

void BuildSoundTables()
{
    const size_t nSounds = g_Database.m_vSound.size();
    const size_t nEntries = nSounds + 16;
    SoundDescTable.assign(nEntries, DSSOUNDDESC{});
    SoundTable.assign(nEntries, DSSOUNDDATA{});
    for (size_t k = 0; k < nEntries; ++k) {
        const std::string* lpFile = nullptr;
        if (k <= 16) {
            if (k < g_System.m_vSoundFile.size()) lpFile = &g_System.m_vSoundFile[k];
        } else if (k - 16 < nSounds) {
            lpFile = &g_Database.m_vSound[k - 16].m_strFile;
        }
        DSSOUNDDESC& desc = SoundDescTable[k];
        if (lpFile != nullptr) std::strncpy(desc.m_szFile, lpFile->c_str(), sizeof(desc.m_szFile) - 1);
        desc.m_nBufferCount = 1;
        desc.m_nVolume = 0;
        desc.m_nUnused = 1;
    }
}

// A stage named for direct play that is not there: the title shows instead. A path the host
// cannot hold names no file at all, and the line says so rather than that the file could not be
// read.
void PassOverDirectStage(const std::string& strPath)
{
    switch (HostPathProblemOf(strPath.c_str())) {
    case HostPathProblem::NameTooLong:
        WriteReportTrace("「%s」: a name in the path is longer than the host's file system takes; the title is shown",
                         strPath.c_str());
        break;
    case HostPathProblem::PathTooLong:
        WriteReportTrace("「%s」: the path is longer than the host takes; the title is shown", strPath.c_str());
        break;
    default:
        WriteReportTrace("「%s」の読み込みに失敗しました！", strPath.c_str());
        break;
    }
    SystemIni.FreeStage[0] = 0;
}

// The stage named by the command line or "FreeStage", when start-up plays one directly.
bool StartDirectStage()
{
    if (SystemIni.FreeStage[0] == 0) return true;
    std::string strLatest = SystemIni.FreeStage;
    FindLatestNumberedFile(strLatest, strLatest, "stg4");
    // The newest numbered name may be a few bytes longer than the name given. The path of a file
    // the host holds always fits the setting; one that does not fit names no file.
    if (strLatest.size() >= sizeof(SystemIni.FreeStage) ||
        GetFileAttributes(strLatest.c_str()) == INVALID_FILE_ATTRIBUTES) {
        PassOverDirectStage(strLatest);
        return true;
    }
    std::memcpy(SystemIni.FreeStage, strLatest.c_str(), strLatest.size() + 1);
    bDirectStage = 1;
    if (!StartStageFile(SystemIni.FreeStage, 1)) {
        // Closed while the file loaded: start-up ends as the player asked, without a failure.
        if (MainWindow.ClosedWhileStartingUp()) return false;
        return FailStartup("the stage file %s cannot be started", SystemIni.FreeStage);
    }
    if (!HasSceneFactory(kSceneStagePlay)) {
        // Loaded, but there is no stage play to start it in: the title is shown instead of an
        // empty screen.
        WriteReportTrace("「%s」: stage play cannot be made; the title is shown", SystemIni.FreeStage);
        bDirectStage = 0;
        SystemIni.FreeStage[0] = 0;
        return true;
    }
    SceneManager.GameMode = 2;
    SceneManager.ModeHasRanking = 1;
    SceneManager.TitleChoice = 3;
    SceneManager.CurrentScene = kSceneStagePlay;
    SceneManager.PreviousScene = kSceneTitle;
    return true;
}

// The drawing-mode choice; false when the player stopped the game there.
bool RunStartDialog()
{
    STARTDIALOGBINDING binding;
    binding.lpDrawingMode = &BootSettings.m_nDrawingMode;
    binding.lpNoAskAgain = &BootSettings.m_bDontAsk;
    binding.lpRecord = &BootSettings;
    cStartDialog* lpDialog = nullptr;
    try {
        lpDialog = new cStartDialog(kStartDialogResource, &MainWindow, 1, &WindowList, binding, g_System.m_strGameTitle,
                                    SystemIni.English);
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory();
        return FailStartup("out of memory for the start dialog");
    }
    const INT_PTR nCode = lpDialog->DoModal(0);
    DeleteWindowObject(&lpDialog);
    return nCode != 0;
}

// Starts thGame and posts to it until its queue takes the post, so that every later WM_QUIT
// reaches it. False when the thread cannot be made.
bool StartGameThread()
{
    if (!thGame.Start(GameLoop, nullptr)) return false;
    while (!PostThreadMessage(thGame.m_dwThreadId, THREAD_START_MESSAGE, 0, 0)) {
        // A new thread takes posts once its queue exists; one that has already ended never will.
        if (WaitForSingleObject(thGame.m_hThread.load(), 0) != WAIT_TIMEOUT) return false;
    }
    return true;
}

}  // namespace

bool InitGame(const char* lpCmdLine, int nCmdShow)
{
    HWND hwnd = MainWindow.m_hWnd;
    timeBeginPeriod(1);
    GameSrand(timeGetTime());
    g_nDataVersion = 751;
    g_bStripCR = 1;
    BuildCommandParamTable();
    if (!CheckDataFolder(hwnd)) {
        // The question whether to make the folder was closed with the window: no failure.
        if (MainWindow.ClosedWhileStartingUp()) return false;
        WriteReportTraceBox("「data」フォルダの作成に失敗…\n「default」フォルダに問題がある可能性があります。");
        return FailStartup("the data folder is missing and cannot be made from the default folder");
    }
    if (MainWindow.ClosedWhileStartingUp()) return false;
    for (const char* lpFolder : StandardFolders) CreateDirectory(lpFolder, nullptr);
    // A save cut short (a kill, a crash, a power cut) leaves its temporary beside the file. A save
    // in progress holds its own, and only what nobody holds goes. The clean-up runs still only at
    // a start that found no other copy through the copy lock: a copy of an older build writes its
    // temporaries without holding them.
    if (bSoleCopy) {
        for (size_t i = 0; i < kPlayerFileFolders; ++i) RemoveRecordTemporaries(StandardFolders[i]);
    }
    if (!g_Database.LoadDatabase()) {
        WriteReportTraceBox("データベースの読み込みに失敗…");
        return FailStartup("the database cannot be read");
    }
    g_RecordReferences.lpfnKeepDeletedFlows = KeepDeletedFlowsInPlayer;
    CopyEffectWorkLists();
    BuildAnimePatterns(g_AnimePatternTable);
    BuildEffectTable(g_EffectPatternTable);
    BuildCharaEffectTables(g_CharaEffectTable, g_CharaEffectTableReversed);
    BuildScreenEffectTables(g_ScreenEffectTable, g_ScreenEffectTableReversed);
    if (!g_System.LoadFromFile("data\\System.dat")) {
        WriteReportTraceBox("%s の読み込みに失敗…", "data\\System.dat");
        return FailStartup("%s cannot be read", "data\\System.dat");
    }
    SetSystemIniDefaults(SystemIni, g_System.m_vOption);
    if (!ReadSystemIni("System.ini", SystemIni, g_System.m_vOption)) {
        WriteReportTraceBox("System.ini の読み込みに失敗しました！");
        SetSystemIniDefaults(SystemIni, g_System.m_vOption);
        // Closed while the notice was shown: no start dialog and no graphics after that.
        if (MainWindow.ClosedWhileStartingUp()) return false;
    }
    // The layer's own boxes and file choosers speak the language of the player's dialogs.
    SetLayerLanguage(SystemIni.English != 0 ? LayerLanguage::English : LayerLanguage::Japanese);
    if (SystemIni.Direct3D >= 2) {
        BootSettings.LoadFromFile("user_data\\Boot.dat");
        if (BootSettings.m_bDontAsk == 0 && !RunStartDialog()) return false;
        SystemIni.Direct3D = BootSettings.m_nDrawingMode == 1 ? 1 : 0;
    }
    if (lpCmdLine != nullptr && lpCmdLine[0] != 0) {
        const size_t nLength = std::strlen(lpCmdLine);
        if (nLength < sizeof(SystemIni.FreeStage)) {
            std::memcpy(SystemIni.FreeStage, lpCmdLine, nLength + 1);
        } else {
            // Longer than the project form of any path the host can hold: no file has that name,
            // and a cut name could start the wrong one.
            PassOverDirectStage(lpCmdLine);
        }
    }
    SceneManager.FrameRate = 60;
    SceneManager.FadeSpeed = 10;
    for (cKeyInput& input : InputStates) input.SetAutoRepeat(18, 6);
    if (!ResolveDisplayMode(hwnd)) return FailStartup("the display mode of System.ini is refused");
    if (SystemIni.Direct3D == 1 && SystemIni.WindowMode == 2) MainWindow.AddWindowStyle(WS_THICKFRAME);
    hMainWnd = hwnd;
    SetWindowText(hwnd, g_System.m_strGameTitle.c_str());
    if (SystemIni.Bpp == 8) SystemIni.DD_VideoStretch = 0;
    if (!StartGraphics(hwnd, nCmdShow)) return FailStartup("the graphics cannot be started");
    if (!LoadPaletteAndColourKey())
        return FailStartup("the palette or the transparent colour of %s cannot be set", BitmapFileTable[kPaletteSurface].szFileName);
    WriteTraceLog("1");
    if (SystemIni.Direct3D == 0) {
        if (bWindowMode.load() != 0) {
            bTimerPacing = 1;
        } else {
            DWORD dwRefresh = 0;
            if (lpDD != nullptr) lpDD->GetMonitorFrequency(&dwRefresh);
            bTimerPacing = (SystemIni.VSync == 0 || static_cast<int32_t>(dwRefresh) < SceneManager.FrameRate.load()) ? 1 : 0;
        }
    }
    const int32_t debugSurface[1] = {kDebugSurface};
    if (!DDLoadBitmapTable(SystemSurfaces, debugSurface, 1))
        return FailStartup("%s cannot be loaded", BitmapFileTable[kDebugSurface].szFileName);
    if (!StartFonts()) return FailStartup("the fonts cannot be made");
    for (cKeyInput& input : InputStates) input.ResetJoyButtonMap();
    if (!ReadKeyConfigFile("user_data\\KeyConfig.dat", KeyConfig)) DefaultKeyConfig(KeyConfig);
    OptionData.LoadFromFile("user_data\\Option.dat");
    if (nBpp == 8 && !LoadHbtPalette(OptionData.nPalettePattern))
        return FailStartup("the 8-bit palette pattern %d cannot be loaded", OptionData.nPalettePattern);
    if (OptionData.bBgm != 0) BgmManager.InitBgm(1, BgmOggFiles, BgmMidFiles, 5);
    BuildSoundTables();
    if (!DS_Init(hwnd, 22050, 8, 1)) {
        WriteTraceLog("DS_Init失敗！");
        // The host's words say why; the report log gets them as well as standard error, kept
        // whole in the project form as a host path would be.
        const std::string device = ProjectPathOfHostText(SoundOutputError());
        if (device.empty()) return FailStartup("the sound device cannot be opened");
        return FailStartup("the sound device cannot be opened (%s)", device.c_str());
    }
    DS_CreateSounds(&SoundTable, &SoundDescTable, VolumeOfLevel(OptionData.nVolume));
    if (!g_WorldMap.LoadFromFile(ProjectPathTable[13])) {
        WriteReportTraceBox("%s のロードに失敗！", ProjectPathTable[13]);
        return FailStartup("%s cannot be loaded", ProjectPathTable[13]);
    }
    if (!g_CommonPalette.LoadFromFile(ProjectPathTable[7])) {
        WriteReportTraceBox("%s のロードに失敗！", ProjectPathTable[7]);
        return FailStartup("%s cannot be loaded", ProjectPathTable[7]);
    }
    WriteTraceLog("4");
    return StartDirectStage();
}

void UnInitGame()
{
    if (bGraphicsUp.load() != 0) {
        if (FontTable[0].m_lpFastFont_FullAdd != nullptr)
            WriteReportLog("Font10 : %d", FontTable[0].m_lpFastFont_FullAdd->m_nCount);
        if (FontTable[1].m_lpFastFont_FullAdd != nullptr)
            WriteReportLog("Font16 : %d", FontTable[1].m_lpFastFont_FullAdd->m_nCount);
    }
    timeEndPeriod(1);
    DS_UnInit();
    BgmManager.ReleaseBgm();
    SceneManager.DeleteAllScenes();
    for (cFont& font : FontTable) ReleaseFont(&font);
    for (DDSURFACEDATA& strip : FontDigitStrips) DDReleaseSurface(&strip);
    DDUnInit();
    RemoveHooks();
}

unsigned GameLoop(void*)
{
    MSG msg;
    for (;;) {
        if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                WriteTraceLogF("GameLoop WM_QUIT!");
                return 1;
            }
            continue;
        }
        // Once the program has begun to close, no frame runs: the thread waits for its quit.
        if (bAppActive.load() == 0 || cThread::StopRequested()) {
            Sleep(1);
            continue;
        }
        if (!SceneManager.GameFrame()) {
            PostMessage(hMainWnd.load(), WM_CLOSE, 0, 0);
            return 1;
        }
    }
}

int WinMain(HINSTANCE instance, HINSTANCE, char* lpCmdLine, int nCmdShow)
{
    if (!OpenProgramLogs()) {
        FailReportLog();
        return 1;
    }
    bTestPlay = nCmdShow == TestPlayShowCommand ? 1 : 0;
    hMutex = CreateMutex(nullptr, 0, "ゲーム");
    const bool bOtherCopy = hMutex != nullptr && GetLastError() == ERROR_ALREADY_EXISTS;
    // A start that found a running copy but could not make or write its own entry (a full runtime
    // folder) asks about that copy all the same, and tries again once it has ended it.
    bCopyLockHeld = hMutex != nullptr && MutexStillHeld(hMutex);
    DWORD dwUncheckedError = bCopyLockHeld ? ERROR_SUCCESS : GetLastError();
    // Without a lock that can be trusted, or with another copy holding it (even one ended below),
    // this start cannot know that no other copy writes the player's files.
    bSoleCopy = bCopyLockHeld && !bOtherCopy;
    if (hMutex == nullptr) {
        // The lock that tells of a running copy cannot be had (what stands where it goes is not
        // the user's own, or it stays busy): playing without it beats not playing, but the user
        // is told that a second start will neither ask nor be asked about.
        ReportUncheckedStart(dwUncheckedError);
    } else if (bOtherCopy) {
        // Asked before start-up has read anything, yet its buttons speak the player's language.
        SetLayerLanguage(ReadEnglishSetting("System.ini", "data\\System.dat") != 0 ? LayerLanguage::English
                                                                                   : LayerLanguage::Japanese);
        // "No" is the default: Enter, or a run that nobody answers, ends this start and never the
        // copy that is running (and may hold an unsaved game).
        HostStartupStep("question");
        const int answer = MessageBoxA(nullptr,
                                       "既に起動しています。\n実行中のプログラムを閉じて再起動しますか？\n\nRunning this program now. Restart?",
                                       "二重起動", MB_YESNO | MB_DEFBUTTON2);
        if (answer != IDYES) {
            CloseMutex();
            return 0;
        }
        if (HWND hOther = FindWindow("Quillmoor", nullptr)) {
            DWORD dwProcessId = 0;
            GetWindowThreadProcessId(hOther, &dwProcessId);
            HANDLE hProcess = OpenProcess(PROCESS_ALL_ACCESS, 0, dwProcessId);
            if (hProcess == nullptr) {
                MessageBoxA(nullptr, "プログラムの終了に失敗しました。", "二重起動", MB_OK);
                FailStartup("the running copy cannot be ended");
                CloseMutex();
                return 1;
            }
            TerminateProcess(hProcess, 0);
            WaitForSingleObject(hProcess, 500);
            CloseHandle(hProcess);
        }
        // The room the ended copy's entry took (a full runtime folder) is this start's now: with
        // an entry of its own it is noticed, and a later start asks about it.
        if (!bCopyLockHeld) {
            bCopyLockHeld = MutexTakeEntryAgain(hMutex) != 0;
            if (!bCopyLockHeld) dwUncheckedError = GetLastError();
        }
        if (!bCopyLockHeld) ReportUncheckedStart(dwUncheckedError);
    }
    hInstance = instance;
    WNDCLASSEX wc{sizeof(WNDCLASSEX), CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, StaticWndProc, instance, "Quillmoor"};
    if (RegisterClassEx(&wc) == 0) {
        FailStartup("the window class cannot be registered");
        CloseMutex();
        return 1;
    }
    MainWindow.SetWindowGeometry(640, 480, 100, 100, 640, 480, MainWindowStyle, 0, 0, 0, 0, 0);
    HWND hwnd = CreateWindowEx(0, "Quillmoor", "", MainWindowStyle, 100, 100, MainWindow.m_nOuterW,
                               MainWindow.m_nOuterH, nullptr, nullptr, instance, nullptr);
    if (hwnd == nullptr) {
        ErrorBox("ウインドウが生成出来ません！");
        FailStartup("the main window cannot be made");
        CloseMutex();
        return 1;
    }
    MainWindow.m_hWnd = hwnd;
    ReportCopyLockLoss();   // the entry says from here on that this copy's window exists
    MainWindow.SetStartingUp(true);
    HostStartupStep("main-window");
    MainWindow.CenterOnDesktop();
    WriteTraceLogF("G");
    if (bTestPlay.load() != 0) NotifyEditorStart();
    WriteTraceLogF("H");
    // A close during start-up ends it there, before the game thread exists: nothing runs yet that
    // the close order would have to stop, and the services are shut down as after a failed start.
    if (!InitGame(lpCmdLine, nCmdShow) || MainWindow.ClosedWhileStartingUp()) {
        UnInitGame();
        if (bTestPlay.load() != 0) NotifyEditorExit(0);
        CloseMutex();
        // Stopping at the start dialog, or closing the window, is the player's own choice, not a
        // failure.
        return StartupFailureText.empty() ? 0 : 1;
    }
    bInitDone = 1;
    WriteTraceLogF("I");
    HostStartupStep("game-thread");
    if (!StartGameThread()) {
        // Without the game thread nothing would ever draw or end the program: shut down as after
        // a failed start-up, with the reason on record.
        bInitDone = 0;
        WriteReportTraceBox("ゲームスレッドの起動に失敗しました！");
        FailStartup("the game thread cannot be started");
        UnInitGame();
        if (bTestPlay.load() != 0) NotifyEditorExit(0);
        CloseMutex();
        return 1;
    }
    // From here on a close runs the close order, which stops the game thread.
    MainWindow.SetStartingUp(false);
    HostStartupStep("game-thread-started");
    WriteTraceLogF("J");
    MSG msg{};
    for (;;) {
        if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) break;
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        } else if (bAppActive.load() == 0) {
            WaitMessage();
        }
        ReportCopyLockLoss();
        Sleep(1);
    }
    UnInitGame();
    WriteTraceLogF("UnInitGame後");
    CloseMutex();
    WriteTraceLogF("ReleaseMutex後");
    return static_cast<int>(msg.wParam);
}
