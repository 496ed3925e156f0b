// Opening, closing, loading and saving whole record files through the platform file layer.
#include <cerrno>
#include <new>
#include <string>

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

// Temporaries left by interrupted writes are passed over; this many would be a folder no write
// should go on trying in.
constexpr int kTemporaryAttempts = 1000;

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

// A new file for the write, made where nothing stands; null when none can be made.
FILE* CreateTemporary(const char* path, std::string& temporary)
{
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
        temporary = RecordTemporaryPath(path, attempt);
        FILE* fp = PlatformFopen(temporary.c_str(), "wbx");
        if (fp != nullptr) return fp;
        if (errno != EEXIST) break;
    }
    temporary.clear();
    return nullptr;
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

std::string RecordTemporaryPath(const char* path, int attempt)
{
    return FolderOf(RecordPathOrErr(path)) + "~" + std::to_string(attempt) + ".tmp";
}

bool HostCanHoldRecordFile(const char* path)
{
    return HostCanHoldPath(RecordPathOrErr(path)) &&
           HostCanHoldPath(RecordTemporaryPath(path, kTemporaryAttempts - 1).c_str());
}

bool WriteRecordFileWhole(const char* path, const std::function<bool(FILE*)>& write)
{
    path = RecordPathOrErr(path);
    if (!HostCanHoldPath(path)) return false;
    std::string temporary;
    FILE* fp = CreateTemporary(path, temporary);
    if (fp == nullptr) return false;
    const bool bWritten = WriteU32(fp, g_nDataVersion) && write(fp);
    const bool bClosed = CloseRecordFile(fp);
    if (bWritten && bClosed && MoveFileEx(temporary.c_str(), path, MOVEFILE_REPLACE_EXISTING)) return true;
    // The temporary is this write's own: it was made new.
    DeleteFile(temporary.c_str());
    return false;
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
    // whose write fails later, and is reported the same way.
    WriteReportTrace("%s : could not be written", RecordPathOrErr(path));
    return 0;
}
