#pragma once
// A test's waits for what must come (a thread's end, a player's exit, a window's paint) guard
// against a hang; they measure nothing. Each gives up only at the case's guard,
// PLAYER_TEST_GUARD_SECONDS into the case (player_test in cmake/GameModule.cmake derives it from
// CTest's time-out of the case): a busy machine never trips it, and a hang still fails with the
// test's own message, with time left for the case to end before CTest would stop it unheard.
// (No <chrono> here: the game code's tests compile with a narrow character set it cannot take.)
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include <gtest/gtest.h>

// Milliseconds left until the running case's guard; none once it has passed. CTest runs each case
// in a process of its own and counts its time-out from there, so a process that runs one case
// counts from its own start; one that runs several (the executable started by hand) from each
// case's.
inline uint32_t CaseGuardMilliseconds()
{
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    const testing::TestInfo* test = unit.current_test_info();
    const int64_t start = unit.test_to_run_count() > 1 && test != nullptr ? test->result()->start_timestamp()
                                                                           : unit.start_timestamp();
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);   // the clock of gtest's time stamps
    const int64_t nowMs = int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    const int64_t left = start + int64_t(PLAYER_TEST_GUARD_SECONDS) * 1000 - nowMs;
    return static_cast<uint32_t>(std::clamp<int64_t>(left, 0, INT32_MAX));   // an int, never INFINITE
}

// Polls until the condition holds (true) or the case's guard has passed (false).
template <typename F>
bool WaitUntilOrGuard(F condition, unsigned pollMilliseconds = 1)
{
    while (!condition()) {
        if (CaseGuardMilliseconds() == 0) return condition();
        usleep(pollMilliseconds * 1000);
    }
    return true;
}
