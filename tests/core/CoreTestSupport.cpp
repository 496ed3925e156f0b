/*
 * Gives each core test a headless host with no armed faults or recorded boxes, a scratch folder as
 * the current folder, fresh log state and a test window as the main window; TearDown undoes these
 * in reverse. The file helpers take names relative to that folder.
 */
#include "CoreTestSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/Log.h"
#include "core/MainWindow.h"
#include "platform/host/Host.h"
#include "platform/win/WinMessage.h"
#include "tests/platform/TestWindow.h"
#include "tests/TempFolder.h"

namespace {

LRESULT TestWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

void CoreTest::SetUp()
{
    HostSelect(HostKind::Headless);
    HostDisarmAllFaults();
    HostClearRecordedMessageBoxes();
    m_strFolder = MakeScratchFolder("core_test_").string();
    ASSERT_FALSE(m_strFolder.empty());
    m_strOldFolder = std::filesystem::current_path().string();
    std::filesystem::current_path(m_strFolder);

    // With no report path and the started flag cleared, a case begins without a report log, and
    // its first trace line truncates the file.
    ReportLogPath[0] = '\0';
    TraceLogStarted = 0;
    SetTraceLog(0, "EC_Game.txt");

    m_hWindow = CreateTestWindow("CoreTestWindow", TestWindowProc);
    hMainWnd = m_hWindow;
}

void CoreTest::TearDown()
{
    // Cleared before the window goes, so the global never names a destroyed window.
    hMainWnd = nullptr;
    if (m_hWindow != nullptr) DestroyWindow(m_hWindow);
    MSG msg;
    // Drains queued messages, so none reach the next case.
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    // Leaves the scratch folder before removing it.
    std::filesystem::current_path(m_strOldFolder);
    std::filesystem::remove_all(m_strFolder);
}

std::string CoreTest::ReadBytes(const char* hostName)
{
    std::ifstream file(hostName, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

bool CoreTest::Exists(const char* hostName)
{
    return std::filesystem::exists(hostName);
}

void CoreTest::WriteBytes(const char* hostName, const std::string& bytes)
{
    std::ofstream file(hostName, std::ios::binary);
    file << bytes;
}

int CoreTest::TakeCloseRequests()
{
    return ::TakeCloseRequests(m_hWindow);
}

void CoreTest::StartReportLog()
{
    ASSERT_TRUE(CreateReportLog("Report_Game.txt"));
}
