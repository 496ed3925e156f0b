// Facts about the machine for the report log, from the host's own sources; the language of the
// layer's own texts.
#include "platform/win/WinSystem.h"

#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>
#include <string>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#endif

#include "platform/host/Host.h"
#include "platform/win/WinFile.h"

namespace {

// Set by the program's thread that reads the settings, read by whichever thread shows a box.
std::atomic<LayerLanguage> g_LayerLanguage{LayerLanguage::Japanese};

// Values above 32 bits are capped rather than wrapped: 8 GB (8589934592) becomes 0xFFFFFFFF, not
// 0.
DWORD Saturate(uint64_t value)
{
    return value > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(value);
}

std::string UnameText()
{
    utsname names;
    // When uname fails, the bare word "Linux" still gives callers some name.
    if (uname(&names) != 0) return "Linux";
    return std::string(names.sysname) + " " + names.release;
}

// PRETTY_NAME="Debian GNU/Linux 12 (bookworm)" -> Debian GNU/Linux 12 (bookworm)
std::string OsReleaseName()
{
    std::ifstream in("/etc/os-release");
    std::string line;
    while (std::getline(in, line)) {
        // rfind at position 0 only tests whether the line starts with the key.
        if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
        // 12 is the length of "PRETTY_NAME=".
        std::string value = line.substr(12);
        // Quotes are stripped only when both ends carry the same kind, so a value with a lone
        // quote is kept as it is.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return value;
    }
    // Empty when the file is missing or lacks the key; GetHostSystemName then falls back to uname.
    return std::string();
}

}  // namespace

BOOL GetVersionEx(OSVERSIONINFO* info)
{
    if (!info) return 0;
    info->dwMajorVersion = 10;
    info->dwMinorVersion = 0;
    info->dwBuildNumber = 0;
    info->dwPlatformId = 2;
    std::string text = Utf8ToCp932(UnameText());
    // At most 127 bytes are copied, which leaves room for the terminator in the 128-byte field.
    size_t n = std::min(text.size(), sizeof info->szCSDVersion - 1);
    std::memcpy(info->szCSDVersion, text.data(), n);
    info->szCSDVersion[n] = '\0';
    return 1;
}

const char* GetHostSystemName()
{
    static std::string name;
    static std::once_flag once;
    // The name is computed once, even with concurrent first calls, and the returned pointer stays
    // valid afterwards.
    std::call_once(once, [] {
        std::string utf8 = OsReleaseName();
        name = Utf8ToCp932(utf8.empty() ? UnameText() : utf8);
    });
    return name.c_str();
}

void GlobalMemoryStatus(MEMORYSTATUS* status)
{
    if (!status) return;
    struct sysinfo si;
    // If sysinfo fails, every figure is zero, so the totals are 0 and the load is 0.
    if (sysinfo(&si) != 0) std::memset(&si, 0, sizeof si);
    // A zero unit is taken as one byte.
    uint64_t unit = si.mem_unit ? si.mem_unit : 1;
    uint64_t totalPhys = si.totalram * unit;
    // Buffer memory counts as available along with free memory.
    uint64_t availPhys = (si.freeram + si.bufferram) * unit;
    uint64_t totalPage = totalPhys + si.totalswap * unit;
    uint64_t availPage = availPhys + si.freeswap * unit;
    status->dwLength = sizeof(MEMORYSTATUS);
    // Example: 8000 MB in total and 2000 MB available gives 100 - 25 = 75 percent load.
    status->dwMemoryLoad =
        totalPhys ? static_cast<DWORD>(100 - std::min<uint64_t>(100, availPhys * 100 / totalPhys)) : 0;
    status->dwTotalPhys = Saturate(totalPhys);
    status->dwAvailPhys = Saturate(availPhys);
    status->dwTotalPageFile = Saturate(totalPage);
    status->dwAvailPageFile = Saturate(availPage);
    // A 64-bit process's address space is beyond what 32 bits can say.
    status->dwTotalVirtual = 0xFFFFFFFFu;
    status->dwAvailVirtual = 0xFFFFFFFFu;
}

BOOL GetDiskFreeSpaceEx(const char* directory, uint64_t* freeToCaller, uint64_t* total,
                        uint64_t* totalFree)
{
    std::string host = directory ? HostPath(directory) : std::string(".");
    struct statvfs fs;
    // An empty host path falls back to the current directory.
    if (statvfs(host.empty() ? "." : host.c_str(), &fs) != 0) return 0;
    // The fragment size is the unit for the block counts; the block size is used when the fragment
    // size is zero.
    uint64_t unit = fs.f_frsize ? fs.f_frsize : fs.f_bsize;
    if (freeToCaller) *freeToCaller = static_cast<uint64_t>(fs.f_bavail) * unit;
    if (total) *total = static_cast<uint64_t>(fs.f_blocks) * unit;
    if (totalFree) *totalFree = static_cast<uint64_t>(fs.f_bfree) * unit;
    return 1;
}

BOOL IsCpuidAvailable()
{
#if defined(__x86_64__)
    // Every x86-64 processor has the instruction.
    return 1;
#elif defined(__i386__)
    return __get_cpuid_max(0, nullptr) != 0;
#else
    return 0;
#endif
}

void Cpuid(uint32_t leaf, uint32_t regs[4])
{
    // The registers are zeroed first, so a machine without the instruction reads all zeros.
    regs[0] = regs[1] = regs[2] = regs[3] = 0;
#if defined(__x86_64__) || defined(__i386__)
    if (!IsCpuidAvailable()) return;
    __cpuid_count(leaf, 0, regs[0], regs[1], regs[2], regs[3]);
#else
    (void)leaf;
#endif
}

uint64_t ReadTimeStampCounter()
{
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    // Without a cycle counter, monotonic nanoseconds take its place; they still only increase.
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
#endif
}

void SetLayerLanguage(LayerLanguage language) { g_LayerLanguage = language; }

LayerLanguage GetLayerLanguage() { return g_LayerLanguage.load(); }
