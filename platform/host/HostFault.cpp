// Failures armed by tests; each fires on the next matching calls inside the layer.
#include <mutex>
#include <unordered_map>

#include "platform/host/Host.h"

namespace {

struct ArmedFaults {
    std::mutex lock;
    std::unordered_map<int, int> counts;   // fault -> remaining count
};

// Made on first use: a test program may arm a fault before the layer's own globals are made (a
// copy of it started again to stand in for another process, which runs from a static initialiser).
ArmedFaults& Faults()
{
    static ArmedFaults* faults = new ArmedFaults;   // never destroyed: threads may look at exit
    return *faults;
}

}  // namespace

void HostArmFault(HostFault fault, int count)
{
    ArmedFaults& f = Faults();
    std::lock_guard<std::mutex> lock(f.lock);
    if (count > 0) f.counts[static_cast<int>(fault)] = count;
    else f.counts.erase(static_cast<int>(fault));
}

void HostDisarmAllFaults()
{
    ArmedFaults& f = Faults();
    std::lock_guard<std::mutex> lock(f.lock);
    f.counts.clear();
}

bool HostTakeFault(HostFault fault)
{
    ArmedFaults& f = Faults();
    std::lock_guard<std::mutex> lock(f.lock);
    auto it = f.counts.find(static_cast<int>(fault));
    if (it == f.counts.end()) return false;
    if (--it->second <= 0) f.counts.erase(it);
    return true;
}
