// The step a test runs at a moment inside the file layer.
#include <atomic>
#include <mutex>

#include "platform/host/Host.h"

namespace {
std::atomic<bool> g_bStepSet{false};
std::mutex g_stepLock;
std::function<void(HostFileMoment, const std::string&)> g_step;
}  // namespace

void HostSetFileStep(std::function<void(HostFileMoment moment, const std::string& hostPath)> step)
{
    std::lock_guard<std::mutex> lock(g_stepLock);
    g_step = std::move(step);
    g_bStepSet = static_cast<bool>(g_step);
}

bool HostFileStepSet()
{
    return g_bStepSet.load();
}

void HostTakeFileStep(HostFileMoment moment, const std::string& hostPath)
{
    // Run on a copy, outside the lock: the step may reach the same moment again on its own
    // thread (a save made inside it), or hold this thread while another one gets there.
    std::function<void(HostFileMoment, const std::string&)> step;
    {
        std::lock_guard<std::mutex> lock(g_stepLock);
        step = g_step;
    }
    if (step) step(moment, hostPath);
}
