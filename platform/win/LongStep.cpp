#include "platform/win/LongStep.h"

#include <atomic>

namespace {

std::atomic<LongStepStopQuery> g_lpfnStopQuery{nullptr};

}  // namespace

void SetLongStepStopQuery(LongStepStopQuery query) { g_lpfnStopQuery.store(query, std::memory_order_release); }

bool LongStepShouldStop() {
    const LongStepStopQuery query = g_lpfnStopQuery.load(std::memory_order_acquire);
    return query != nullptr && query();
}
