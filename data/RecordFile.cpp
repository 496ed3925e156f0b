// Opening, closing, loading and saving whole record files through the platform file layer.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "core/Log.h"
#include "core/Text.h"
#include "data/FieldListRecord.h"
#include "data/RecordStream.h"
#include "platform/win/WinFile.h"

namespace {

const char* RecordPathOrErr(const char* path)
{
    return (path == nullptr || path[0] == '\0') ? "err" : path;
}

// Why this thread's last write of a whole record file failed (an errno value, or a cause of the
// write's own); 0 after one that succeeded. Saves run on the game thread and on the window's
// thread alike, and each reports its own failure right after it.
thread_local int nRecordWriteError = 0;

// The largest number a temporary's name can take: numbers are counted up only past names that
// stand in the folder, so no folder holds enough to reach it.
constexpr uint64_t kLastTemporaryNumber = std::numeric_limits<uint64_t>::max();

// The folder part of a path, up to and with its last separator (never the second byte of a
// double-byte character), or its drive; empty for a name alone.
std::string FolderOf(const std::string& path)
{
    size_t end = 0;
    for (size_t i = 0; i < path.size();) {
        if (IsDbcsPair(path.c_str() + i)) {
            i += 2;
            continue;
        }
        if (path[i] == '\\' || path[i] == '/') end = i + 1;
        ++i;
    }
    const bool drive = path.size() >= 2 && path[1] == ':' &&
                       ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    if (end == 0 && drive) end = 2;
    return path.substr(0, end);
}

// The number of a name of the form a write's temporary takes ("~12.tmp", written as
// RecordTemporaryPath writes it), or false for any other name.
bool TemporaryNumber(const std::string& name, uint64_t& nNumber)
{
    constexpr size_t kDigitsMax = 20;   // the digits of kLastTemporaryNumber
    const size_t nDigits = name.size() - std::min(name.size(), sizeof("~.tmp") - 1);
    if (nDigits == 0 || nDigits > kDigitsMax || name[0] != '~' || name.compare(1 + nDigits, 4, ".tmp") != 0) return false;
    if (name[1] == '0' && nDigits > 1) return false;
    nNumber = 0;
    for (size_t i = 1; i <= nDigits; ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
        const uint64_t nDigit = static_cast<uint64_t>(name[i] - '0');
        if (nNumber > (kLastTemporaryNumber - nDigit) / 10) return false;
        nNumber = nNumber * 10 + nDigit;
    }
    return true;
}

// A new file for the write, made where nothing stands, under the lowest number that no name in
// the folder holds, and held by this write until it closes it; null, errno saying why, when none
// can be made. Temporaries left by interrupted runs are passed over however many there are: with
// n names in the folder one of the numbers 0 to n is free. Most writes find "~0.tmp" free and
// never read the folder; one that finds it taken reads the folder once, so that a write beside
// thousands of temporaries costs no more than a look at each. A name made since (a write on
// another thread or in another copy) is passed over as it turns up, and so is a file that a
// clean-up took before this write held it, and everything in a folder that cannot be read.
FILE* CreateTemporary(const char* path, std::string& temporary)
{
    std::vector<bool> taken;
    for (uint64_t nNumber = 0;; ++nNumber) {
        if (nNumber < taken.size() && taken[nNumber]) continue;
        temporary = RecordTemporaryPath(path, nNumber);
        FILE* fp = CreateHeldFile(temporary.c_str());
        if (fp != nullptr) return fp;
        if (errno != EEXIST || nNumber == kLastTemporaryNumber) break;
        if (nNumber > 0) continue;
        std::vector<std::string> names;
        if (!ListDirectory(FolderOf(path).c_str(), &names)) continue;
        taken.resize(names.size() + 1);
        for (const std::string& name : names) {
            uint64_t nTaken = 0;
            if (TemporaryNumber(name, nTaken) && nTaken < taken.size()) taken[nTaken] = true;
        }
    }
    temporary.clear();
    return nullptr;
}

// Keeps why the write failed for the lines and boxes that report it; false for the caller. Every
// call of the file layer says why it failed; only the record's own writing may fail without a
// reason of the host's, when the record could not be put into bytes.
bool FailRecordWrite(int nError)
{
    nRecordWriteError = nError != 0 ? nError : kRecordNotPutIntoBytes;
    return false;
}

// Gives up a write's temporary that failed before its rename: removed while this write still
// holds it and its name still stands for it, then closed, which lets its lock go.
void DropTemporary(FILE* fp, const std::string& temporary)
{
    if (PathNamesFile(temporary.c_str(), fp)) DeleteFile(temporary.c_str());
    std::fclose(fp);
}

}  // namespace

FILE* OpenRecordFileForRead(const char* path, bool bReportSize)
{
    path = RecordPathOrErr(path);
    if (!HostCanHoldPath(path)) {
        WriteReportTrace("%s : path too long", path);
        return nullptr;
    }
    FILE* fp = PlatformFopen(path, "rb");
    if (fp == nullptr) return nullptr;
    if (!RecordFileFits(fp, bReportSize ? path : nullptr)) {
        std::fclose(fp);
        return nullptr;
    }
    uint32_t nVersion = 0;
    if (!ReadU32(fp, nVersion)) {
        WriteReportTrace("%s : no format version", path);
        std::fclose(fp);
        return nullptr;
    }
    g_nFileVersion = nVersion;
    SetRecordFileName(path);
    return fp;
}

FILE* OpenRecordFileForWrite(const char* path)
{
    path = RecordPathOrErr(path);
    if (!HostCanHoldPath(path)) return nullptr;
    FILE* fp = PlatformFopen(path, "wb");
    if (fp == nullptr) return nullptr;
    if (!WriteU32(fp, g_nDataVersion)) {
        std::fclose(fp);
        return nullptr;
    }
    return fp;
}

std::string RecordTemporaryPath(const char* path, uint64_t nNumber)
{
    return FolderOf(RecordPathOrErr(path)) + "~" + std::to_string(nNumber) + ".tmp";
}

bool HostCanHoldRecordFile(const char* path)
{
    return HostCanHoldPath(RecordPathOrErr(path)) &&
           HostCanHoldPath(RecordTemporaryPath(path, kLastTemporaryNumber).c_str());
}

bool WriteRecordFileWhole(const char* path, const std::function<bool(FILE*)>& write)
{
    path = RecordPathOrErr(path);
    nRecordWriteError = 0;
    if (!HostCanHoldPath(path)) return FailRecordWrite(ENAMETOOLONG);
    std::string temporary;
    FILE* fp = CreateTemporary(path, temporary);
    if (fp == nullptr) return FailRecordWrite(errno);
    // The first step that fails says why; each of them sets errno when the host refuses it.
    errno = 0;
    bool bWritten = WriteU32(fp, g_nDataVersion) && write(fp);
    int nError = errno;
    // The new file's bytes are on the disk before its name replaces the old file's.
    if (bWritten && (!FlushFileBuffers(fp) || std::ferror(fp) != 0)) {
        bWritten = false;
        nError = errno;
    }
    if (!bWritten) {
        DropTemporary(fp, temporary);
        return FailRecordWrite(nError);
    }
    // The file is closed only once it has its place, so that it stays held until then: however
    // long the write stood here (a slow disk), no clean-up took it. A program that holds no locks
    // may have removed it all the same, and another file may stand at its name since: that one is
    // never put in place of this write's file, nor removed.
    if (!PathNamesFile(temporary.c_str(), fp)) {
        std::fclose(fp);
        return FailRecordWrite(kRecordTemporaryLost);
    }
    if (!MoveFileEx(temporary.c_str(), path, MOVEFILE_REPLACE_EXISTING)) {
        nError = errno;
        DropTemporary(fp, temporary);
        return FailRecordWrite(nError);
    }
    // Flushed already, the stream has nothing left to write: its close lets the lock go.
    std::fclose(fp);
    // The rename itself is on the disk once its folder is. Whatever the disk says to that, the
    // new file stands under the name: the save is made, and what the player is shown follows the
    // file; the report log keeps that the disk did not confirm it.
    if (!FlushFolderBuffers(FolderOf(path).c_str())) {
        WriteReportTrace("%s : written, but the disk did not confirm the flush of its folder (%s)", path,
                         ProjectFormOfText(HostErrorText(errno)).c_str());
    }
    return true;
}

int RecordWriteError()
{
    return nRecordWriteError;
}

std::string RecordWriteErrorText()
{
    if (nRecordWriteError == kRecordNotPutIntoBytes) return "The record could not be put into bytes";
    if (nRecordWriteError == kRecordTemporaryLost)
        return "The file written was removed or replaced before it could take its place";
    return HostErrorText(nRecordWriteError);
}

int RemoveRecordTemporaries(const char* folder)
{
    std::vector<std::string> names;
    if (folder == nullptr || !ListDirectory(folder, &names)) return 0;
    int nRemoved = 0;
    for (const std::string& name : names) {
        uint64_t nNumber = 0;
        if (!TemporaryNumber(name, nNumber)) continue;
        const std::string path = std::string(folder) + "\\" + name;
        if (DeleteUnheldFile(path.c_str())) ++nRemoved;
    }
    return nRemoved;
}

bool CloseRecordFile(FILE* fp)
{
    if (fp == nullptr) return true;
    const bool bClean = std::ferror(fp) == 0;
    return std::fclose(fp) == 0 && bClean;
}

bool cFieldListRecord::LoadFromStream(FILE* fp)
{
    // Read into a copy, so that a file that ends early or does not fit leaves this record as it was.
    // Memory runs out only for a file far beyond any project; it is a failed load like any other.
    try {
        std::unique_ptr<cFieldListRecord> lpWork = CloneRecord();
        if (!lpWork->Load(fp)) return false;
        AssignRecord(*lpWork);
        return true;
    } catch (const std::bad_alloc&) {
        ReportRecordReadError(fp, "out of memory");
        return false;
    }
}

int cFieldListRecord::LoadFromFile(const char* path)
{
    FILE* fp = OpenRecordFileForRead(path);
    if (fp == nullptr) return 0;
    const bool bRead = LoadFromStream(fp);
    CloseRecordFile(fp);
    if (!bRead) {
        WriteReportTrace("%s : not loaded, the file is damaged", RecordPathOrErr(path));
        return 0;
    }
    return 1;
}

int cFieldListRecord::SaveToFile(const char* path)
{
    if (WriteRecordFileWhole(path, [this](FILE* fp) { return Save(fp); })) return 1;
    // A file that cannot even be made (a read-only or missing folder) is as lost a save as one
    // whose write fails later, and is reported the same way, with the host's reason.
    WriteReportTrace("%s : could not be written (%s)", RecordPathOrErr(path),
                     ProjectFormOfText(RecordWriteErrorText()).c_str());
    return 0;
}
