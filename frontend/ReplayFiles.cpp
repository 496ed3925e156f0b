#include "frontend/ReplayFiles.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/Log.h"
#include "core/MessageBox.h"
#include "core/Path.h"
#include "core/Text.h"
#include "data/EdStage.h"
#include "data/EdSystem.h"
#include "media/graphics/FullScreenBox.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinFileDialog.h"
#include "platform/win/WinMessage.h"
#include "records/Replay.h"
#include "records/SaveData.h"
#include "shell/FileDialogs.h"
#include "shell/MainWindowProc.h"
#include "shell/SystemIni.h"

namespace {

constexpr char kReplayFolder[] = "user_data\\rpl4\\";

}  // namespace

std::string ReplayFileExtension()
{
    std::string strExt;
    FormatString(strExt, "rpl4_%u", static_cast<unsigned>(kCurrentDataVersion));
    return strExt;
}

std::string DefaultReplayFileName(const std::string& strStageName)
{
    if (strStageName.empty()) return std::string();
    const std::string strExt = ReplayFileExtension();
    // The key form keeps its full stop, so the extension goes after it.
    std::string strName = strStageName;
    const size_t nDot = strName.rfind('.');
    if (nDot == std::string::npos)
        strName += '.';
    else
        strName.erase(nDot + 1);
    strName += strExt;
    StripDirectory(strName);
    const std::string strBase = std::string(kReplayFolder) + strName;
    // "_NN" comes before the extension.
    const size_t nExtAt = strBase.rfind('.');
    auto numbered = [&](int d1, int d2) {
        return strBase.substr(0, nExtAt) + "_" + static_cast<char>('0' + d1) + static_cast<char>('0' + d2) +
               strBase.substr(nExtAt);
    };
    // A name the host could not hold as a replay file offers none: the player gives a shorter one.
    if (!HostCanHoldRecordFile(numbered(0, 0).c_str())) return std::string();
    std::string strCandidate;
    for (int d1 = 0; d1 <= 8; ++d1) {
        for (int d2 = 0; d2 <= 8; ++d2) {
            strCandidate = numbered(d1, d2);
            if (GetFileAttributes(strCandidate.c_str()) == INVALID_FILE_ATTRIBUTES) {
                StripDirectory(strCandidate);
                return strCandidate;
            }
        }
    }
    // Every name is taken: the last one is offered (the dialog asks before overwriting it).
    StripDirectory(strCandidate);
    return strCandidate;
}

int ChooseReplaySaveFile(std::string& strOut, const std::string& strStageName)
{
    const std::string strExt = ReplayFileExtension();
    // Room for the path of any file the host can make; the name offered always fits it.
    std::vector<char> path(kMaxProjectPath);
    const std::string strDefault = DefaultReplayFileName(strStageName);
    std::memcpy(path.data(), strDefault.c_str(), std::min(strDefault.size(), path.size() - 1));
    DDSetDialogBoxMode(1);
    std::string strFilter;
    FormatString(strFilter, "ReplayFile ( *.%s )", strExt.c_str());
    strFilter.push_back('\0');
    strFilter += "*." + strExt;
    strFilter.push_back('\0');
    strFilter.push_back('\0');
    const char* lpTitle = SystemIni.English != 0 ? "Save replay file" : "リプレイファイルの保存";
    const bool bChosen = SaveFileDialog(GetActiveWindow(), path.data(), static_cast<DWORD>(path.size()), kReplayFolder,
                                        lpTitle, strFilter.c_str(), strExt.c_str(), 1);
    DDSetDialogBoxMode(0);
    strOut = bChosen ? path.data() : "";
    // A path longer than the host takes (a typed name too long for its file system, or even for
    // the chooser's room) can hold no replay; the player must not take it for a replay that was
    // saved.
    if (bChosen && !HostCanHoldRecordFile(strOut.c_str())) {
        WriteReportTrace("%s : the replay was not saved, the path is longer than the host takes", strOut.c_str());
    } else if (!bChosen && CommDlgExtendedError() == FNERR_BUFFERTOOSMALL) {
        WriteReportTrace("the replay was not saved, the path chosen is longer than the host takes");
    } else {
        return bChosen ? 1 : 0;
    }
    ShowSaveFailedBox("リプレイファイルのパスが長すぎるため保存できませんでした！",
                      "Could not save the replay: the path of its file is too long.", std::string());
    strOut.clear();
    return 0;
}

int SaveReplayFile(const std::string& strPath, int32_t nWhich)
{
    const char* szPath = strPath.c_str();
    cReplay& replay = nWhich == 0 ? ReplayCurrent : ReplayPrevious;
    cSaveData& snapshot = nWhich == 0 ? SaveSnapshotCurrent : SaveSnapshotPrevious;
    if (replay.WriteReplayFile(szPath, g_Stage, g_StageStart, snapshot)) return 1;
    // A replay is an optional save: the player is told in the box of every other failed save, and
    // the game in progress goes on.
    const std::string strReason = RecordWriteErrorText();
    WriteReportTrace("%s : the replay could not be written (%s)", szPath, ProjectFormOfText(strReason).c_str());
    ShowSaveFailedBoxNaming("リプレイファイル %s を保存できませんでした！", "Could not save the replay file %s.", strPath,
                            strReason);
    return 0;
}

int SaveReplayViaDialog(int32_t nWhich)
{
    std::string strPath;
    if (!ChooseReplaySaveFile(strPath, g_SaveData.CurrentStageName)) return 0;
    return SaveReplayFile(strPath, nWhich) ? 1 : -1;
}

int OpenReplayFile(const char* lpPath)
{
    if (!ReplayCurrent.ReadReplayFile(lpPath, g_Stage, g_StageStart, g_SaveData)) {
        ErrorBoxF("リプレイファイル %s の読み込みに失敗しました！", lpPath);
        return 0;
    }
    // Every restart of the playback reads the file again from here.
    g_Stage.m_strFilePath = lpPath;
    return 1;
}

void RegisterReplayRequests()
{
    SetReplayHandlers(SaveReplayViaDialog, OpenReplayFile);
}
