#pragma once
// The folders the tests make under the system's temporary folder ($TMPDIR, else /tmp). Those a test
// hands to the sweep go when the test has passed, so a run of the suite leaves nothing behind; a
// failed test keeps them, and names them, for a look at what the player wrote there.

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

namespace temp_folder_sweep {

inline std::vector<std::filesystem::path>& Made()
{
    static std::vector<std::filesystem::path> folders;
    return folders;
}

class cSweeper final : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo& info) override
    {
        const bool bFailed = info.result() != nullptr && info.result()->Failed();
        for (const std::filesystem::path& folder : Made()) {
            if (bFailed) {
                std::printf("kept for a look: %s\n", folder.c_str());
                continue;
            }
            std::error_code error;
            std::filesystem::remove_all(folder, error);
        }
        Made().clear();
    }
};

inline bool Register()
{
    testing::UnitTest::GetInstance()->listeners().Append(new cSweeper);
    return true;
}

inline const bool g_bRegistered = Register();

}  // namespace temp_folder_sweep

// Notes a folder the running test made, to be removed when the test ends well.
inline void SweepAtTestEnd(const std::filesystem::path& folder)
{
    static_cast<void>(temp_folder_sweep::g_bRegistered);
    temp_folder_sweep::Made().push_back(folder);
}

// A name that stays one folder: a parameterised test's name holds "/", which would put the folder
// one level down, inside one that nobody removes.
inline std::string OneFolderName(std::string name)
{
    for (char& c : name)
        if (c == '/') c = '_';
    return name;
}

// A fresh, empty folder under the temporary folder, named prefix and six characters of its own.
// Empty when none can be made.
inline std::filesystem::path MakeScratchFolder(const std::string& prefix)
{
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) return {};
    std::string pattern = (base / (OneFolderName(prefix) + "XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}
