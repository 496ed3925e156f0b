/*
 * Keeps the stop question and the look hook in atomics, so any thread may install or clear them.
 * Each look between pieces runs the hook first and then asks the question; with no question
 * installed, the look answers false.
 */
#include "platform/win/LongStep.h"

#include <atomic>

namespace {

std::atomic<LongStepStopQuery> g_lpfnStopQuery{nullptr};
std::atomic<LongStepLookHook> g_lpfnLookHook{nullptr};

}  // namespace

void SetLongStepStopQuery(LongStepStopQuery query) { g_lpfnStopQuery.store(query, std::memory_order_release); }

void SetLongStepLookHook(LongStepLookHook hook) { g_lpfnLookHook.store(hook, std::memory_order_release); }

bool LongStepShouldStop() {
    if (const LongStepLookHook hook = g_lpfnLookHook.load(std::memory_order_acquire)) hook();
    const LongStepStopQuery query = g_lpfnStopQuery.load(std::memory_order_acquire);
    return query != nullptr && query();
}
