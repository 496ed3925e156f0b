// What the file layer sent to the disk, kept for tests while they ask for it.
#include <atomic>
#include <mutex>

#include "platform/host/Host.h"

namespace {
std::atomic<bool> g_bRecording{false};
std::mutex g_recordLock;
std::vector<std::string> g_lines;
}  // namespace

void HostRecordDiskWrites(bool record)
{
    g_bRecording = record;
    std::lock_guard<std::mutex> lock(g_recordLock);
    g_lines.clear();
}

std::vector<std::string> HostTakeRecordedDiskWrites()
{
    std::lock_guard<std::mutex> lock(g_recordLock);
    std::vector<std::string> lines;
    lines.swap(g_lines);
    return lines;
}

bool HostRecordingDiskWrites()
{
    return g_bRecording.load();
}

void HostRecordDiskWrite(const std::string& line)
{
    if (!g_bRecording.load()) return;
    std::lock_guard<std::mutex> lock(g_recordLock);
    g_lines.push_back(line);
}
