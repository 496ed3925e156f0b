#pragma once

// The folders a test makes under the system's temporary folder go when the test has passed, so a
// run of the suite leaves nothing behind; a failed test keeps them, and names them, for a look at
// what the player wrote there.

#include <cstdio>
#include <filesystem>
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
