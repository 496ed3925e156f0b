/*
 * A scratch folder that becomes the current directory while one object lives and is removed when
 * it is destroyed, plus helpers that reset the headless host's dialog state, queue scripted dialog
 * actions and name screenshot paths in the build folder.
 */
#include "DialogTestSupport.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/graphics/DialogGraphics.h"
#include "platform/host/Host.h"
#include "platform/win/WinSystem.h"
#include "tests/TempFolder.h"

cScratchFolder::cScratchFolder()
{
    char buffer[4096];
    // The directory to return to; if getcwd fails, "." is kept, so the destructor changes to
    // whatever directory is current at that point.
    m_strPrevious = getcwd(buffer, sizeof buffer) ? buffer : ".";
    m_strPath = MakeScratchFolder("dialogs_").string();
    if (m_strPath.empty()) std::abort();
    if (chdir(m_strPath.c_str()) != 0) std::abort();
}

cScratchFolder::~cScratchFolder()
{
    if (chdir(m_strPrevious.c_str()) != 0) std::abort();
    std::error_code ec;
    // The error_code overload makes a failed removal silent, so the destructor never throws.
    std::filesystem::remove_all(m_strPath, ec);
}

void cScratchFolder::MakeFolder(const std::string& path) { std::filesystem::create_directories(m_strPath + "/" + path); }

void cScratchFolder::WriteFile(const std::string& path, const std::string& bytes)
{
    // The temporary stream is closed at the end of the statement, so the bytes are on disk once
    // the call returns.
    std::ofstream(m_strPath + "/" + path, std::ios::binary) << bytes;
}

std::string cScratchFolder::ReadFile(const std::string& path) const
{
    std::ifstream in(m_strPath + "/" + path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool cScratchFolder::Exists(const std::string& path) const { return std::filesystem::exists(m_strPath + "/" + path); }

void ResetDialogHost()
{
    HostSelect(HostKind::Headless);
    InstallDialogGraphics();
    HostClearDialogActions();
    HostClearRecordedDialogs();
    HostClearRecordedMessageBoxes();
    HostSetInputMethodAvailable(true);
    SetLayerLanguage(LayerLanguage::Japanese);
}

void Queue(DialogActionKind kind, int id, const std::string& text) { HostQueueDialogAction(DIALOGACTION{kind, id, text}); }

std::string ScreenshotPath(const std::string& name)
{
    std::filesystem::create_directories(PLAYER_BUILD_DIR);
    return std::string(PLAYER_BUILD_DIR) + "/" + name;
}
