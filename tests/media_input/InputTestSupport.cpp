/*
 * Gives each input test a fresh headless host. SetUp disarms faults, clears scripted input,
 * releases keys, detaches joysticks, resets the key configuration to its defaults and moves the
 * working directory into a new scratch folder. TearDown clears input again, returns to the old
 * directory and deletes the folder. WriteBytes writes relative to that folder.
 */
#include "InputTestSupport.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/host/Host.h"
#include "platform/win/HostInput.h"
#include "tests/TempFolder.h"

void InputTest::SetUp()
{
    HostSelect(HostKind::Headless);
    HostDisarmAllFaults();
    HostClearInputScript();
    HostReleaseAllKeys();
    HostJoystickDetachAll();
    KeyConfig = KeyConfigData{};
    DefaultKeyConfig(KeyConfig);
    m_strFolder = MakeScratchFolder("input_test_").string();
    ASSERT_FALSE(m_strFolder.empty());
    m_strOldFolder = std::filesystem::current_path().string();
    std::filesystem::current_path(m_strFolder);
}

void InputTest::TearDown()
{
    HostClearInputScript();
    HostReleaseAllKeys();
    HostJoystickDetachAll();
    // The old directory must be restored before remove_all, because the folder being deleted is
    // still the current one until this line runs.
    std::filesystem::current_path(m_strOldFolder);
    std::error_code ignored;
    std::filesystem::remove_all(m_strFolder, ignored);
}

void InputTest::HoldKeys(std::initializer_list<int> keys)
{
    HostReleaseAllKeys();
    for (int key : keys) HostSetKeyDown(key, true);
}

void InputTest::WriteBytes(const char* hostName, const std::string& bytes)
{
    const auto parent = std::filesystem::path(hostName).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent);
    std::ofstream out(hostName, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
