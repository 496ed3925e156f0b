/*
 * Implements the check behind each fuzz target and the seeds each target starts from. Most checks
 * load the input with the program's own reader, save what was read, load that save into a new
 * record, and require the second save to match the first byte for byte. They report Refused,
 * Loaded or Broken. Targets that choose among several record types read a selector from the first
 * input byte, and the record body check also reads a version from the next four bytes, so its
 * seeds carry the same prefix. FuzzTargets maps names to checks, and FuzzSeeds builds each
 * target's seeds by saving default records with the same saving code the checks reload.
 */
#include "fuzz/FuzzChecks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "data/EdCommand.h"
#include "data/EdDatabase.h"
#include "data/EdFlow.h"
#include "data/EdPalette.h"
#include "data/EdStage.h"
#include "data/EdSystem.h"
#include "data/EdWorldMap.h"
#include "data/RecordStream.h"
#include "data/StageLoader.h"
#include "fuzz/FuzzFiles.h"
#include "media/sound/MidiStream.h"
#include "platform/host/Host.h"
#include "platform/sound/SoundHost.h"

namespace {

using fuzz::Bytes;
using fuzz::PrepareHost;
using fuzz::ReadFileBytes;
using fuzz::SavedBytes;
using fuzz::ScratchPath;
using fuzz::WriteScratch;

// Database lists: no saving code of their own, so a list file is written as the list loader
// reads it (the format version, then the record vector).
template <class T>
Bytes SaveListFile(std::vector<T>& list)
{
    // SaveRecordListFile takes a path, so the list goes through a scratch file. A failed save
    // gives empty bytes, which the callers report as Broken.
    const std::string path = ScratchPath("list");
    Bytes bytes = SaveRecordListFile(path.c_str(), list) ? ReadFileBytes(path) : Bytes();
    std::remove(path.c_str());
    return bytes;
}

// Round trip for one list type. A load that returns 0 refuses the input. After a successful load,
// the first save must be non-empty and must load again, and that reload must save to the same
// bytes.
template <class T>
FuzzOutcome CheckList(const uint8_t* data, size_t size)
{
    const std::string path = ScratchPath("input");
    WriteScratch(path, data, size);
    std::vector<T> list;
    const int nLoaded = LoadDatabaseList(list, path.c_str(), T());
    // The scratch file is removed before the outcome is decided, so no input leaves one behind.
    std::remove(path.c_str());
    if (!nLoaded) return FuzzOutcome::Refused;

    const Bytes first = SaveListFile(list);
    if (first.empty()) return FuzzOutcome::Broken;
    WriteScratch(path, first.data(), first.size());
    std::vector<T> again;
    const int nReloaded = LoadDatabaseList(again, path.c_str(), T());
    std::remove(path.c_str());
    if (!nReloaded) return FuzzOutcome::Broken;
    return SaveListFile(again) == first ? FuzzOutcome::Loaded : FuzzOutcome::Broken;
}

// Count of list types in CheckListOf. The selector byte is reduced modulo this count, so it must
// equal the number of cases, the default case included.
constexpr int kDatabaseLists = 10;

// Index 9 falls to the default case. For example, selector byte 23 gives 23 % 10 = 3, which
// selects the sword type list.
FuzzOutcome CheckListOf(int nList, const uint8_t* data, size_t size)
{
    switch (nList) {
    case 0: return CheckList<cEdAnimeSet>(data, size);
    case 1: return CheckList<cEdAnime>(data, size);
    case 2: return CheckList<cEdBmpCharaExc>(data, size);
    case 3: return CheckList<cEdSwordType>(data, size);
    case 4: return CheckList<cEdEffect>(data, size);
    case 5: return CheckList<cEdCharaEffect>(data, size);
    case 6: return CheckList<cEdScrEffect>(data, size);
    case 7: return CheckList<cEdPicture>(data, size);
    case 8: return CheckList<cEdSound>(data, size);
    default: return CheckList<cEdBgm>(data, size);
    }
}

constexpr int kRecordBodyClasses = 6;

// Any byte picks a class. For example, 7 % 6 = 1 gives a command. FuzzSeeds relies on index 1
// naming the command and index 4 naming the movement.
std::unique_ptr<cFieldListRecord> NewBodyRecord(uint8_t nClass)
{
    switch (nClass % kRecordBodyClasses) {
    case 0: return std::make_unique<cEdFlow>(cEdFlow::Default());
    case 1: return std::make_unique<cEdCommand>(cEdCommand::Default());
    case 2: return std::make_unique<cEdCondition>(cEdCondition::Default());
    case 3: return std::make_unique<cEdKeyList>(cEdKeyList::Default());
    case 4: return std::make_unique<cEdMove>();
    default: return std::make_unique<cEdShot>();
    }
}

bool LoadBody(cFieldListRecord& record, const uint8_t* data, size_t size, uint32_t nVersion)
{
    // An empty input is read from a fresh "w+b" stream, which holds nothing, so the reader meets
    // end of file at once.
    FILE* fp = size ? fmemopen(const_cast<uint8_t*>(data), size, "rb") : fmemopen(nullptr, 1, "w+b");
    if (!fp) return false;
    // The version reaches the record only through the global g_nFileVersion, which is set just
    // before Load.
    g_nFileVersion = nVersion;
    const bool bOk = record.Load(fp);
    std::fclose(fp);
    return bOk;
}

// Empty when the save failed.
Bytes SavedBody(cFieldListRecord& record)
{
    char* lpBuffer = nullptr;
    size_t nSize = 0;
    // open_memstream grows its buffer as Save writes. lpBuffer and nSize are final only after
    // fclose, so the bytes are copied after it, and the buffer is freed here.
    FILE* fp = open_memstream(&lpBuffer, &nSize);
    if (!fp) std::abort();
    const bool bSaved = record.Save(fp);
    std::fclose(fp);
    Bytes bytes;
    if (bSaved) bytes.assign(lpBuffer, lpBuffer + nSize);
    std::free(lpBuffer);
    return bytes;
}

// The versions below this are the ones that change record layouts.
constexpr uint32_t kBodyVersions = 800;

// Puts the selector bytes, or the selector and version bytes, before a saved body, so a seed has
// the layout its check reads.
Bytes WithPrefix(const Bytes& prefix, const Bytes& body)
{
    Bytes bytes = prefix;
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

Bytes SavedFileOf(cFieldListRecord& record)
{
    return SavedBytes(record, "seed");
}

// A command holding a movement with the given inertia factor.
cEdCommand MoveCommandOf(double dInertiaFactor)
{
    cEdCommand command = cEdCommand::Default();
    command.NewMove();
    command.m_lpMove->m_dInertiaFactor = dInertiaFactor;
    return command;
}

// A format 0 file of one track: a tempo, a program change, one note on and off, the track end.
Bytes SmallMidiFile()
{
    const Bytes track = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,   // tempo 500000
                         0x00, 0xC0, 0x05,                           // program 5
                         0x00, 0x90, 0x3C, 0x64,                     // note on
                         0x60, 0x80, 0x3C, 0x00,                     // note off after 96 ticks
                         0x00, 0xFF, 0x2F, 0x00};                    // end of track
    // The track length goes only in the last byte of its four-byte field. That holds only while
    // the track stays under 256 bytes.
    Bytes file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0,
                  static_cast<uint8_t>(track.size())};
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

}  // namespace

// First runs the player's stage file check on the raw bytes, then the shared whole-file round
// trip. For a loaded stage it also loads the input directly, saves it, and requires CheckStageFile
// to return 1 for that save.
FuzzOutcome CheckStageInput(const uint8_t* data, size_t size)
{
    PrepareHost();
    const std::string path = ScratchPath("stage");
    WriteScratch(path, data, size);
    // The player refuses a file that fails the trailer check before reading it; the load itself
    // must still be safe for any bytes, so both run.
    CheckStageFile(path.c_str());
    std::remove(path.c_str());
    // Message boxes recorded by the check are cleared so they do not carry into the round trip.
    HostClearRecordedMessageBoxes();
    const FuzzOutcome outcome = fuzz::CheckWholeFile<cEdStage>(data, size);
    // Only a loaded input goes on to the trailer check.
    if (outcome != FuzzOutcome::Loaded) return outcome;
    // A stage the loader took saves with its trailer.
    cEdStage stage;
    WriteScratch(path, data, size);
    const int nLoaded = stage.LoadFromFile(path.c_str());
    std::remove(path.c_str());
    if (!nLoaded) return FuzzOutcome::Broken;
    // The save gets its own scratch name, "trailer", and is then copied to the "stage" path that
    // CheckStageFile reads.
    const Bytes saved = SavedBytes(stage, "trailer");
    WriteScratch(path, saved.data(), saved.size());
    const int nChecked = CheckStageFile(path.c_str());
    std::remove(path.c_str());
    HostClearRecordedMessageBoxes();
    return nChecked == 1 ? FuzzOutcome::Loaded : FuzzOutcome::Broken;
}

FuzzOutcome CheckDatabaseListInput(const uint8_t* data, size_t size)
{
    // Only the selector byte is required. The rest, possibly empty, is the list file.
    if (size < 1) return FuzzOutcome::Refused;
    PrepareHost();
    return CheckListOf(data[0] % kDatabaseLists, data + 1, size - 1);
}

FuzzOutcome CheckSystemInput(const uint8_t* data, size_t size)
{
    return fuzz::CheckWholeFile<cEdSystem>(data, size);
}

FuzzOutcome CheckWorldMapInput(const uint8_t* data, size_t size)
{
    return fuzz::CheckWholeFile<cEdWorldMap>(data, size);
}

FuzzOutcome CheckPaletteInput(const uint8_t* data, size_t size)
{
    return fuzz::CheckWholeFile<cEdPalette>(data, size);
}

FuzzOutcome CheckRecordBodyInput(const uint8_t* data, size_t size)
{
    // A class byte and a four-byte version must come before the body. For example, size 5 leaves
    // an empty body, which LoadBody still reads.
    if (size < 5) return FuzzOutcome::Refused;
    PrepareHost();
    uint32_t nVersion;
    // The version is copied in host byte order, the same way FuzzSeeds writes it.
    std::memcpy(&nVersion, data + 1, 4);
    // Reduced so that every version below kBodyVersions is reachable. For example, 1000 becomes
    // 200.
    nVersion %= kBodyVersions;
    std::unique_ptr<cFieldListRecord> lpRecord = NewBodyRecord(data[0]);
    // A body the reader rejects is Refused, not Broken.
    if (!LoadBody(*lpRecord, data + 5, size - 5, nVersion)) return FuzzOutcome::Refused;
    if (!fuzz::DoublesFinite(*lpRecord)) return FuzzOutcome::Broken;

    const Bytes first = SavedBody(*lpRecord);
    if (first.empty()) return FuzzOutcome::Broken;
    // The same selector byte builds a fresh record of the same class.
    std::unique_ptr<cFieldListRecord> lpAgain = NewBodyRecord(data[0]);
    // The first save is written in the current layout, so it is reloaded at kCurrentDataVersion
    // whatever version the input named.
    if (!LoadBody(*lpAgain, first.data(), first.size(), kCurrentDataVersion)) return FuzzOutcome::Broken;
    return SavedBody(*lpAgain) == first ? FuzzOutcome::Loaded : FuzzOutcome::Broken;
}

FuzzOutcome CheckMidiInput(const uint8_t* data, size_t size)
{
    PrepareHost();
    const std::string path = ScratchPath("midi.mid");
    WriteScratch(path, data, size);
    SoundArmFault(SoundFault::MidiDevice);   // the reader and the buffers, not the synthesiser
    cMidiStream midi(path.c_str());
    SoundDisarmAllFaults();
    std::remove(path.c_str());
    // A null image means the reader refused the file.
    if (!midi.GetImage()) return FuzzOutcome::Refused;
    std::vector<char> buffer(cMidiStream::kBufferSize);
    MIDIHDR header{};
    header.lpData = buffer.data();
    header.dwBufferLength = cMidiStream::kBufferSize;
    // Buffers are filled from just past the image header until the image size is reached. Each
    // FillMidiBuffer call returns how far it advanced.
    uint32_t nAt = cMidiFile::kImageHeaderSize;
    while (nAt < midi.GetImageSize()) {
        const uint32_t nUsed = midi.FillMidiBuffer(nAt, &header);
        if (nUsed == 0) return FuzzOutcome::Broken;   // a stream that could never move on
        nAt += nUsed;
    }
    return FuzzOutcome::Loaded;
}

// Built once on the first call. Each name is the string FuzzSeeds compares against. Names it does
// not list go on to PlayerFileSeeds and MediaSeeds.
const std::vector<FuzzTarget>& FuzzTargets()
{
    static const std::vector<FuzzTarget> targets = {
        {"stage", &CheckStageInput},           {"database_list", &CheckDatabaseListInput},
        {"system", &CheckSystemInput},         {"world_map", &CheckWorldMapInput},
        {"palette", &CheckPaletteInput},       {"record_body", &CheckRecordBodyInput},
        {"midi_reader", &CheckMidiInput},      {"option", &CheckOptionInput},
        {"boot", &CheckBootInput},             {"window", &CheckWindowInput},
        {"save_data", &CheckSaveDataInput},    {"ranking", &CheckRankingInput},
        {"key_config", &CheckKeyConfigInput},  {"system_ini", &CheckSystemIniInput},
        {"bitmap", &CheckBitmapInput},         {"wave", &CheckWaveInput},
        {"ogg", &CheckOggInput},               {"replay", &CheckReplayInput},
    };
    return targets;
}

// Every seed is made by saving defaults with the code the checks reload, so each one is expected
// to come back Loaded. A name no branch or seed maker knows yields an empty list.
std::vector<Bytes> FuzzSeeds(const std::string& strTarget)
{
    PrepareHost();
    std::vector<Bytes> seeds;
    if (strTarget == "stage") {
        cEdStage stage;
        stage.SetDefaults();
        seeds.push_back(SavedFileOf(stage));
        // One with something in every vector, so that the fuzzer starts from each element reader.
        stage.m_vBlock.resize(2);
        stage.m_vChara.resize(2);
        stage.m_vItem.resize(2);
        stage.m_vPaletteBlock.resize(3);
        stage.m_vPaletteChara.resize(3);
        stage.m_vPaletteItem.resize(3);
        stage.m_vBackground.resize(1);
        stage.m_vText.resize(1);
        seeds.push_back(SavedFileOf(stage));
        // Numbers that are not finite in each kind of double a stage holds: its own (the
        // derived values follow the gravity), a background's and a movement's.
        stage.m_dGravity = std::numeric_limits<double>::quiet_NaN();
        stage.m_vBackground[0].m_dFactorX = std::numeric_limits<double>::infinity();
        stage.m_vBackground[0].m_dOffsetY = -std::numeric_limits<double>::infinity();
        stage.m_vChara[1].m_vFlow.assign(1, cEdFlow::Default());
        stage.m_vChara[1].m_vFlow[0].m_vCommand.assign(1, MoveCommandOf(std::numeric_limits<double>::quiet_NaN()));
        seeds.push_back(SavedFileOf(stage));
    } else if (strTarget == "database_list") {
        cEdDatabase database;
        database.SetDefaults();
        const Bytes lists[kDatabaseLists] = {
            SaveListFile(database.m_vAnimeSet), SaveListFile(database.m_vAnime),
            SaveListFile(database.m_vBmpCharaExc), SaveListFile(database.m_vSwordType),
            SaveListFile(database.m_vEffect), SaveListFile(database.m_vCharaEffect),
            SaveListFile(database.m_vScrEffect), SaveListFile(database.m_vPicture),
            SaveListFile(database.m_vSound), SaveListFile(database.m_vBgm)};
        // Each list gets its index as the selector byte, matching the order of the cases in
        // CheckListOf.
        for (int i = 0; i < kDatabaseLists; ++i) seeds.push_back(WithPrefix({static_cast<uint8_t>(i)}, lists[i]));
    } else if (strTarget == "system") {
        cEdSystem system;
        system.SetDefaults();
        seeds.push_back(SavedFileOf(system));
    } else if (strTarget == "world_map") {
        cEdWorldMap map;
        map.SetDefaults();
        seeds.push_back(SavedFileOf(map));
        map.m_vEntry.resize(2);
        map.m_vEntry2.resize(1);
        seeds.push_back(SavedFileOf(map));
    } else if (strTarget == "palette") {
        cEdPalette palette;
        palette.Validate();
        seeds.push_back(SavedFileOf(palette));
        // Entries are appended to what Validate left, so m_vChara has at least two entries and
        // index 1 exists for the step below.
        palette.m_vBlock.resize(palette.m_vBlock.size() + 2);
        palette.m_vChara.resize(palette.m_vChara.size() + 2);
        palette.m_vItem.resize(palette.m_vItem.size() + 2);
        seeds.push_back(SavedFileOf(palette));
        palette.m_vChara[1].m_vFlow.assign(1, cEdFlow::Default());
        palette.m_vChara[1].m_vFlow[0].m_vCommand.assign(1, MoveCommandOf(-std::numeric_limits<double>::infinity()));
        seeds.push_back(SavedFileOf(palette));
    } else if (strTarget == "record_body") {
        const uint32_t nVersion = kCurrentDataVersion;
        for (uint8_t nClass = 0; nClass < kRecordBodyClasses; ++nClass) {
            std::unique_ptr<cFieldListRecord> lpRecord = NewBodyRecord(nClass);
            // The class byte, then four bytes that the next line fills with nVersion.
            Bytes prefix = {nClass, 0, 0, 0, 0};
            std::memcpy(prefix.data() + 1, &nVersion, 4);
            seeds.push_back(WithPrefix(prefix, SavedBody(*lpRecord)));
        }
        // A movement, alone and in a command, whose inertia factor is not a number.
        Bytes prefix = {4, 0, 0, 0, 0};
        std::memcpy(prefix.data() + 1, &nVersion, 4);
        cEdMove move;
        move.m_dInertiaFactor = std::numeric_limits<double>::quiet_NaN();
        seeds.push_back(WithPrefix(prefix, SavedBody(move)));
        cEdCommand command = MoveCommandOf(std::numeric_limits<double>::infinity());
        // Selector 1 makes NewBodyRecord build a command, which matches the record saved here.
        prefix[0] = 1;
        seeds.push_back(WithPrefix(prefix, SavedBody(command)));
    } else if (strTarget == "midi_reader") {
        seeds.push_back(SmallMidiFile());
    } else {
        seeds = fuzz::PlayerFileSeeds(strTarget);
        if (seeds.empty()) seeds = fuzz::MediaSeeds(strTarget);
    }
    return seeds;
}
