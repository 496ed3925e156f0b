// The folders a whole-program test makes lie right in the temporary folder, where the sweep at the
// test's end finds them, whatever the test's name holds: a parameterised test's holds "/".
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/TempFolder.h"
#include "tests/e2e/TestProject.h"

namespace {

namespace fs = std::filesystem;

class TempFolderOfATest : public testing::TestWithParam<int> {};

TEST_P(TempFolderOfATest, LiesInTheTemporaryFolderAndGoesWhenTheTestPasses)
{
    const fs::path folder = MakeTempFolder("project/one");
    ASSERT_TRUE(fs::is_directory(folder)) << folder;
    EXPECT_TRUE(fs::equivalent(folder.parent_path(), fs::temp_directory_path())) << folder;

    // The sweep as the end of a passing test runs it, here so that the test can look after it.
    temp_folder_sweep::cSweeper sweeper;
    static_cast<testing::TestEventListener&>(sweeper).OnTestEnd(*testing::UnitTest::GetInstance()->current_test_info());
    const std::string mine = "player_e2e_" + std::to_string(getpid()) + "_";
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::temp_directory_path()))
        EXPECT_NE(entry.path().filename().string().rfind(mine, 0), 0u) << "left behind: " << entry.path();
}

INSTANTIATE_TEST_SUITE_P(Named, TempFolderOfATest, testing::Values(1));

}  // namespace
