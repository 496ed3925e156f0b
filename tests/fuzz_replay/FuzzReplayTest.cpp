// What the committed fuzz corpora must keep beyond passing the targets: each holds an input that
// loads, so that running it reaches the round trip, not only the refusals. Every input of them,
// and every seed, passes through the targets themselves in the tests fuzz_<name>
// (tests/fuzz_replay/CMakeLists.txt); the seeds are checked to load by fuzz_seeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/FuzzChecks.h"

namespace {

std::vector<uint8_t> ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FuzzReplayTest : public ::testing::TestWithParam<FuzzTarget> {};

// A format change that made the reader refuse every committed input would leave the corpus
// exercising nothing but the refusals. The inputs run in name order up to the first that loads.
TEST_P(FuzzReplayTest, CorpusHoldsAnInputThatLoads)
{
    const FuzzTarget& target = GetParam();
    const std::filesystem::path folder = std::filesystem::path(FUZZ_CORPUS_DIR) / target.m_lpName;
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    std::vector<std::filesystem::path> inputs;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file()) inputs.push_back(entry.path());
    std::sort(inputs.begin(), inputs.end());
    const auto loads = [&](const std::filesystem::path& path) {
        const std::vector<uint8_t> input = ReadAll(path);
        const FuzzOutcome outcome = target.m_lpCheck(input.data(), input.size());
        EXPECT_NE(outcome, FuzzOutcome::Broken) << path;
        return outcome == FuzzOutcome::Loaded;
    };
    EXPECT_TRUE(std::any_of(inputs.begin(), inputs.end(), loads)) << folder;
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplayTest, ::testing::ValuesIn(FuzzTargets()),
                         [](const ::testing::TestParamInfo<FuzzTarget>& info) {
                             return std::string(info.param.m_lpName);
                         });

}  // namespace
