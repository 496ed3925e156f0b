// A test that hangs fails the test command instead of stalling it: every test case the build
// registers has a time-out. Tried on a small project that declares, as the suite does, a test
// case that would run for 100 seconds, with a time-out of two.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/CaseGuard.h"
#include "tests/TempFolder.h"

namespace {

namespace fs = std::filesystem;

struct CommandRun {
    int exitCode = -1;   // 124: the guard stopped it
    std::string output;
};

// Runs a shell command under a guard of `guardSeconds`, with its output in a file of `folder`.
CommandRun RunGuarded(const std::string& command, int guardSeconds, const fs::path& folder)
{
    const fs::path outputFile = folder / "output.txt";
    const std::string guarded = "timeout -k 5 " + std::to_string(guardSeconds) + " " + command +
                                " > '" + outputFile.string() + "' 2>&1";
    const int status = std::system(guarded.c_str());
    CommandRun run;
    if (status != -1 && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    std::ifstream in(outputFile);
    run.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}

void WriteFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path) << text;
}

TEST(TestTimeout, ACaseThatRunsPastItsTimeOutIsStoppedAndCountedFailed)
{
    const fs::path folder = MakeScratchFolder("test_timeout_");
    ASSERT_FALSE(folder.empty());
    SweepAtTestEnd(folder);
    WriteFile(folder / "Hang.cpp",
              "#include <gtest/gtest.h>\n"
              "#include <unistd.h>\n"
              "TEST(Hang, NeverEnds) { sleep(100); }\n");
    WriteFile(folder / "CMakeLists.txt",
              "cmake_minimum_required(VERSION 3.25)\n"
              "project(Hang LANGUAGES C CXX)\n"
              "set(CMAKE_CXX_STANDARD 20)\n"
              "include(" PLAYER_ROOT "/cmake/GameModule.cmake)\n"
              "enable_testing()\n"
              "find_package(GTest REQUIRED)\n"
              "include(GoogleTest)\n"
              "set(PLAYER_TEST_TIMEOUT 2 CACHE STRING \"\" FORCE)\n"
              "player_test(hang PLATFORM SOURCES Hang.cpp DEPS)\n");
    const std::string build = "'" + (folder / "build").string() + "'";
    const CommandRun made = RunGuarded(
        std::string("sh -c \"'" CMAKE_COMMAND "' -S '") + folder.string() + "' -B " + build +
            " -G '" CMAKE_GENERATOR "' -DCMAKE_CXX_COMPILER='" CMAKE_CXX_COMPILER
            "' -DCMAKE_C_COMPILER='" CMAKE_C_COMPILER "' -DPLAYER_BUILD=plain && '" CMAKE_COMMAND
            "' --build " + build + "\"",
        std::max(1, int(CaseGuardMilliseconds() / 1000)), folder);
    ASSERT_EQ(made.exitCode, 0) << made.output;

    const CommandRun tested = RunGuarded("'" CMAKE_CTEST_COMMAND "' --test-dir " + build, 60, folder);
    EXPECT_NE(tested.exitCode, 124) << "the test command waited for the case to end:\n"
                                    << tested.output;
    EXPECT_NE(tested.exitCode, 0) << tested.output;
    EXPECT_NE(tested.output.find("Hang.NeverEnds"), std::string::npos) << tested.output;
    EXPECT_NE(tested.output.find("Timeout"), std::string::npos) << tested.output;
}

}  // namespace
