/*
 * Provides the scratch files, the headless host setup and the load-save-load check that the fuzz
 * targets share. ScratchPath makes a folder for the process on first use and gives one path per
 * purpose inside it. Callers write inputs there with WriteScratch, read saves back with
 * ReadFileBytes, and remove each file themselves. CheckRecordFile saves a fresh record before
 * loading, so it can show that a refused input left the record unchanged. After a load it requires
 * finite doubles and a byte-identical second save. DoublesFinite walks nested record types by
 * dynamic_cast.
 */
#include "fuzz/FuzzFiles.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "data/EdCommand.h"
#include "data/EdFlow.h"
#include "data/EdPalette.h"
#include "data/EdStage.h"
#include "platform/host/Host.h"
#include "records/SaveData.h"

namespace fuzz {

namespace {

// The process's scratch folder, in the system's temporary folder. A folder of its own keeps short
// the search that the file layer makes through a folder for a name that is not there yet (every
// save's temporary file).
char g_szScratchFolder[4096];

// Registered with atexit. rmdir removes only an empty folder, so a scratch file left behind keeps
// the folder in place.
void RemoveScratchFolder()
{
    rmdir(g_szScratchFolder);
}

}  // namespace

std::string ScratchPath(const char* lpPurpose)
{
    // An empty first character means the folder has not been made yet in this process.
    if (!g_szScratchFolder[0]) {
        const char* lpTemp = std::getenv("TMPDIR");
        // An unset or relative TMPDIR falls back to /tmp, which keeps the path absolute.
        if (lpTemp == nullptr || lpTemp[0] != '/') lpTemp = "/tmp";
        const int nLength = std::snprintf(g_szScratchFolder, sizeof g_szScratchFolder, "%s/player_fuzz_%d", lpTemp,
                                          static_cast<int>(getpid()));
        // A truncated path would name another folder, so truncation aborts.
        if (nLength < 0 || static_cast<size_t>(nLength) >= sizeof g_szScratchFolder) std::abort();
        // EEXIST is accepted, so a folder already present under the same name is reused.
        if (mkdir(g_szScratchFolder, 0700) != 0 && errno != EEXIST) std::abort();
        std::atexit(RemoveScratchFolder);
    }
    return std::string(g_szScratchFolder) + "/" + lpPurpose;
}

void WriteScratch(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* fp = std::fopen(path.c_str(), "wb");
    if (!fp) std::abort();
    // A zero size writes nothing and counts as written. fclose is still checked, because buffered
    // data reaches the file only then.
    const bool bWritten = size == 0 || std::fwrite(data, 1, size, fp) == size;
    if (std::fclose(fp) != 0 || !bWritten) std::abort();
}

Bytes ReadFileBytes(const std::string& path)
{
    Bytes bytes;
    FILE* fp = std::fopen(path.c_str(), "rb");
    // A missing file gives empty bytes, which callers read as a failed save.
    if (!fp) return bytes;
    uint8_t buffer[4096];
    size_t nRead;
    while ((nRead = std::fread(buffer, 1, sizeof buffer, fp)) > 0) bytes.insert(bytes.end(), buffer, buffer + nRead);
    std::fclose(fp);
    return bytes;
}

void PrepareHost()
{
    // HostSelect runs once per process, through the static's initializer. Only the clearing of
    // message boxes repeats on each call.
    static const bool bStarted = [] {
        HostSelect(HostKind::Headless);
        return true;
    }();
    (void)bStarted;
    HostClearRecordedMessageBoxes();
}

Bytes SavedBytes(cFieldListRecord& record, const char* lpPurpose)
{
    const std::string path = ScratchPath(lpPurpose);
    if (!record.SaveToFile(path.c_str())) return {};
    Bytes bytes = ReadFileBytes(path);
    std::remove(path.c_str());
    return bytes;
}

namespace {

bool OwnDoublesFinite(cFieldListRecord& record)
{
    // The lists are built again first: a copied record may still hold those of its source.
    record.RegisterFields(kCurrentDataVersion);
    for (const FieldDescriptor& field : record.Fields()) {
        // Only 8-byte fields are read as doubles, and each field's m_nCount elements are checked.
        if (field.m_nSize != 8) continue;
        const double* lpValues = static_cast<const double*>(field.m_lpAddress);
        for (int32_t i = 0; i < field.m_nCount; ++i)
            if (!std::isfinite(lpValues[i])) return false;
    }
    return true;
}

template <class T>
bool EveryDoubleFinite(std::vector<T>& records)
{
    for (T& record : records)
        if (!DoublesFinite(record)) return false;
    return true;
}

}  // namespace

bool DoublesFinite(cFieldListRecord& record)
{
    if (!OwnDoublesFinite(record)) return false;
    // The records that hold others which may hold doubles: movements and shots sit in commands,
    // commands in flows and items, flows in characters and commands.
    if (auto* lpStage = dynamic_cast<cEdStage*>(&record))
        return EveryDoubleFinite(lpStage->m_vBackground) && EveryDoubleFinite(lpStage->m_vPaletteChara) &&
               EveryDoubleFinite(lpStage->m_vPaletteItem) && EveryDoubleFinite(lpStage->m_vChara) &&
               EveryDoubleFinite(lpStage->m_vItem);
    if (auto* lpPalette = dynamic_cast<cEdPalette*>(&record))
        return EveryDoubleFinite(lpPalette->m_vChara) && EveryDoubleFinite(lpPalette->m_vItem);
    if (auto* lpChara = dynamic_cast<cEdChara*>(&record)) return EveryDoubleFinite(lpChara->m_vFlow);
    if (auto* lpItem = dynamic_cast<cEdItem*>(&record)) return EveryDoubleFinite(lpItem->m_vCommand);
    if (auto* lpFlow = dynamic_cast<cEdFlow*>(&record)) return EveryDoubleFinite(lpFlow->m_vCommand);
    // A command's movement and shot are optional pointers, and a null one counts as finite.
    if (auto* lpCommand = dynamic_cast<cEdCommand*>(&record))
        return (!lpCommand->m_lpMove || DoublesFinite(*lpCommand->m_lpMove)) &&
               (!lpCommand->m_lpShot || DoublesFinite(*lpCommand->m_lpShot)) && EveryDoubleFinite(lpCommand->m_vFlow);
    if (auto* lpSave = dynamic_cast<cSaveData*>(&record)) return EveryDoubleFinite(lpSave->CharaStatus);
    if (auto* lpStatus = dynamic_cast<cSavedCharaStatus*>(&record)) return DoublesFinite(lpStatus->m_Chara);
    // Any other type has no nested records checked here.
    return true;
}

FuzzOutcome CheckRecordFile(const uint8_t* data, size_t size,
                            const std::function<std::unique_ptr<cFieldListRecord>()>& make)
{
    PrepareHost();
    const std::string path = ScratchPath("input");
    WriteScratch(path, data, size);
    std::unique_ptr<cFieldListRecord> lpRecord = make();
    // The fresh record is saved before the load. If it cannot save, nothing can be compared, so
    // the result is Broken.
    const Bytes before = SavedBytes(*lpRecord, "before");
    if (before.empty()) return FuzzOutcome::Broken;
    const int nLoaded = lpRecord->LoadFromFile(path.c_str());
    std::remove(path.c_str());
    // A reader that changed some fields before failing would save to different bytes than before,
    // and that counts as Broken.
    if (!nLoaded) return SavedBytes(*lpRecord, "after") == before ? FuzzOutcome::Refused : FuzzOutcome::Broken;
    if (!DoublesFinite(*lpRecord)) return FuzzOutcome::Broken;

    const Bytes first = SavedBytes(*lpRecord, "first");
    if (first.empty()) return FuzzOutcome::Broken;
    WriteScratch(path, first.data(), first.size());
    // A new record from make() is used, not the loaded one, so the reload depends only on the
    // saved bytes.
    std::unique_ptr<cFieldListRecord> lpAgain = make();
    const int nReloaded = lpAgain->LoadFromFile(path.c_str());
    std::remove(path.c_str());
    if (!nReloaded) return FuzzOutcome::Broken;
    return SavedBytes(*lpAgain, "second") == first ? FuzzOutcome::Loaded : FuzzOutcome::Broken;
}

}  // namespace fuzz
