/*
 * Plays background music by track number, either as Ogg Vorbis through players that a function
 * loaded from Vox.dll makes, or as MIDI through cMidiStream. cBgm owns a cVox and a vector of MIDI
 * player slots, one per channel. InitBgm must run first: every other cBgm call returns early until
 * m_bInitialized is set. SetBgmTrack writes a track's file names into caller-owned name arrays and
 * records which kind to try, and PlayBgm reads that kind, starts one player and stops the other
 * kind. At most one Ogg channel plays at a time, tracked by m_nChannel, and PlayMidi keeps at most
 * one MIDI player alive.
 */
#include "media/sound/Bgm.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/CheckedAccess.h"
#include "core/Log.h"
#include "core/MessageBox.h"
#include "core/Path.h"
#include "media/sound/MidiStream.h"
#include "platform/sound/SoundFile.h"
#include "platform/win/WinFile.h"

namespace {

// Copies a path into a fixed name slot; false (slot emptied) when it does not fit.
template <size_t N>
bool StoreName(char (&slot)[N], const char* path)
{
    // Example with N = 8: "abcdefg" has length 7 and is copied with its terminator, while
    // "abcdefgh" has length 8, which leaves no room for the terminator, so the slot is emptied.
    const size_t length = std::strlen(path);
    if (length >= N) {
        slot[0] = '\0';
        return false;
    }
    std::memcpy(slot, path, length + 1);
    return true;
}

// The reason an Ogg file did not load, in the words the MIDI reader uses for its own files: the
// file cannot be opened, it is larger than any music file read, or it is not an Ogg Vorbis file
// the player can decode.
void ReportOggFailure(const char* path)
{
    // The file is opened again only to tell the three reasons apart; the player's own Load gives
    // no reason.
    FILE* file = PlatformFopen(path, "rb");
    if (!file) {
        WriteReportTrace("Ogg %s Create ファイルが開けません", path);
        return;
    }
    // A failed seek gives -1, and that case falls through to the "not Ogg Vorbis" report.
    const long size = std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1L;
    std::fclose(file);
    if (size >= 0 && static_cast<uint64_t>(size) > kMaxSoundFileBytes)
        WriteReportTrace("Ogg %s Init ファイルが大きすぎます", path);
    else
        WriteReportTrace("Ogg %s Init Ogg Vorbisでない", path);
}

}  // namespace

cVox::~cVox()
{
    // Releases the players and frees the library, so the destructor needs no earlier call to
    // ReleaseVox.
    ReleaseVox();
}

int cVox::VoxInit()
{
    m_hModule = LoadLibraryA("Vox.dll");
    // GetProcAddress runs only when the library loaded; otherwise the factory pointer stays null
    // and the library handle is cleared below.
    m_lpCreateVox =
        m_hModule ? reinterpret_cast<CREATEVOX>(GetProcAddress(m_hModule, "CreateVox")) : nullptr;
    if (!m_lpCreateVox) {
        if (m_hModule) FreeLibrary(m_hModule);
        m_hModule = nullptr;
        ErrorBox("oggの初期化に失敗！");
        return 0;
    }
    return 1;
}

int cVox::CreateVoxPlayers(int32_t count)
{
    // Stops whatever plays before the player array it belongs to is destroyed.
    StopVox();
    if (m_lplpPlayer) {
        for (int32_t i = 0; i < m_nPlayerCount; ++i)
            if (m_lplpPlayer[i]) m_lplpPlayer[i]->Destroy();
        std::free(m_lplpPlayer);
        m_lplpPlayer = nullptr;
    }
    m_nPlayerCount = 0;
    // A count of zero or less leaves no players and still counts as success.
    if (count <= 0) return 1;
    if (!m_lpCreateVox) return 0;
    m_lplpPlayer = static_cast<cVoxPlayer**>(std::calloc(static_cast<size_t>(count), sizeof(void*)));
    if (!m_lplpPlayer) {
        ReportOutOfMemory();
        return 0;
    }
    // The count is set before the players are made, so a failure part way leaves null entries that
    // StopVox, PlayVox and ReleaseVox all skip.
    m_nPlayerCount = count;
    for (int32_t i = 0; i < count; ++i) {
        m_lplpPlayer[i] = m_lpCreateVox();
        if (!m_lplpPlayer[i]) {
            ReportOutOfMemory();
            return 0;
        }
    }
    return 1;
}

int cVox::PlayVox(int32_t channel, const char* path, int32_t loop)
{
    // A null or empty path fails before the current channel is stopped, so the playing track keeps
    // playing.
    if (!path || path[0] == '\0') return 0;
    // Stopping first keeps only one Ogg channel sounding, even when the new load then fails.
    StopVox();
    if (channel < 0 || channel >= m_nPlayerCount || !m_lplpPlayer || !m_lplpPlayer[channel])
        return 0;
    cVoxPlayer* player = m_lplpPlayer[channel];
    player->Unload();
    if (!player->Load(path)) {
        ReportOggFailure(path);
        m_nChannel = -1;
        return 0;
    }
    // Any nonzero loop flag becomes endless looping; zero plays once.
    player->SetLoop(loop != 0 ? cBgm::kLoopForever : 0);
    player->Play();
    // Remembered so that StopVox knows which player to stop.
    m_nChannel = channel;
    return 1;
}

void cVox::StopVox()
{
    // m_nChannel is -1 when nothing plays, so repeated calls do nothing.
    if (m_nChannel < 0) return;
    if (m_lplpPlayer && m_nChannel < m_nPlayerCount && m_lplpPlayer[m_nChannel])
        m_lplpPlayer[m_nChannel]->Stop();
    m_nChannel = -1;
}

void cVox::ReleaseVox()
{
    m_nChannel = -1;
    if (m_lplpPlayer) {
        for (int32_t i = 0; i < m_nPlayerCount; ++i)
            if (m_lplpPlayer[i]) m_lplpPlayer[i]->Destroy();
        std::free(m_lplpPlayer);
        m_lplpPlayer = nullptr;
    }
    m_nPlayerCount = 0;
    if (m_hModule) FreeLibrary(m_hModule);
    m_hModule = nullptr;
    m_lpCreateVox = nullptr;
}

cBgm::cBgm() = default;

cBgm::~cBgm()
{
    ReleaseBgm();
    // ReleaseBgm returns early when the manager was never set up, so the Ogg players and the
    // library are released here in every case.
    m_Vox.ReleaseVox();
}

int cBgm::InitBgm(int32_t channels, BgmOggName* oggNames, BgmMidName* midNames, int32_t tracks)
{
    // A second InitBgm first tears down the earlier setup.
    if (m_bInitialized) ReleaseBgm();
    DeleteMidiPlayers();
    if (!m_Vox.VoxInit()) {
        WriteTraceLog("m_Vox.Init失敗！");
        return 0;
    }
    // The manager counts as set up only once its players exist.
    m_bInitialized = 1;
    // ResizeBgmChannels does nothing before m_bInitialized is set, which is why the flag is raised
    // first; on failure ReleaseBgm lowers it again.
    if (!ResizeBgmChannels(channels)) {
        ReleaseBgm();
        return 0;
    }
    m_lpOggNames = oggNames;
    m_lpMidNames = midNames;
    // The track table stays empty when the count is not positive or either name array is null, and
    // IsTrack then rejects every track.
    m_vTrackKind.assign(static_cast<size_t>(tracks > 0 && oggNames && midNames ? tracks : 0),
                        TryOggThenMidi);
    m_nCurrentTrack = -1;
    return 1;
}

int cBgm::ResizeBgmChannels(int32_t channels)
{
    if (!m_bInitialized) return 1;
    if (channels < 0) channels = 0;
    // MIDI players past the new size are deleted before resize drops their pointers; new slots
    // start null.
    if (static_cast<size_t>(channels) < m_vMidi.size()) {
        for (size_t i = static_cast<size_t>(channels); i < m_vMidi.size(); ++i) delete m_vMidi[i];
    }
    m_vMidi.resize(static_cast<size_t>(channels), nullptr);
    return m_Vox.CreateVoxPlayers(channels);
}

bool cBgm::IsTrack(int32_t track, const char* caller) const
{
    // Valid tracks run from 0 to the table size minus one; anything else is reported with the
    // caller's name.
    if (track >= 0 && static_cast<size_t>(track) < m_vTrackKind.size()) return true;
    WriteReportTrace("%s : 曲番号%dは範囲外です", caller, track);
    return false;
}

int cBgm::SetBgmTrack(int32_t track, const char* path)
{
    if (!m_bInitialized) return 1;
    if (!IsTrack(track, "SetBgmTrack")) return 0;
    if (!path) path = "";
    char extension[MAX_PATH];
    // A path without an extension clears both names, so the track no longer plays anything.
    if (!GetExtension(extension, path)) {
        m_lpOggNames[track][0] = '\0';
        m_lpMidNames[track][0] = '\0';
        m_vTrackKind[track] = TryOggThenMidi;
        return 0;
    }
    if (std::strlen(path) >= sizeof(BgmOggName)) {
        WriteReportTrace("SetBgmTrack : %s は長すぎます", path);
        m_lpOggNames[track][0] = '\0';
        m_lpMidNames[track][0] = '\0';
        m_vTrackKind[track] = TryOggThenMidi;
        return 0;
    }
    // An upper-case .MID name is stored with a lower-case extension because PlayMidi accepts only
    // "mid".
    if (std::strcmp(extension, "mid") == 0 || std::strcmp(extension, "MID") == 0) {
        char name[MAX_PATH];
        if (!ReplaceExtension(name, path, "mid")) StoreName(name, path);
        StoreName(m_lpMidNames[track], name);
        m_vTrackKind[track] = MidiOnly;
        return 1;
    }
    if (std::strcmp(extension, "ogg") == 0 || std::strcmp(extension, "OGG") == 0) {
        StoreName(m_lpOggNames[track], path);
        m_vTrackKind[track] = OggOnly;
        return 1;
    }
    // An unknown extension keeps the path under both names and returns 0, yet the track stays
    // playable, first as Ogg and then as MIDI.
    StoreName(m_lpOggNames[track], path);
    StoreName(m_lpMidNames[track], path);
    m_vTrackKind[track] = TryOggThenMidi;
    return 0;
}

int cBgm::PlayBgm(int32_t channel, int32_t track, int32_t loop, int32_t pauseOther, int32_t force)
{
    if (!m_bInitialized) return 1;
    if (!IsTrack(track, "PlayBgm")) return 0;
    // Asking for the track already current does nothing unless force is nonzero.
    if (track == m_nCurrentTrack && force == 0) return 1;
    // Set before the attempt so a repeated request is skipped while it plays, and reset to -1
    // below when no player starts.
    m_nCurrentTrack = track;
    const char* ogg = m_lpOggNames[track];
    const char* mid = m_lpMidNames[track];
    switch (m_vTrackKind[track]) {
    case TryOggThenMidi:
        if (m_Vox.PlayVox(channel, ogg, loop)) {
            // Only this case passes pauseOther through; an Ogg-only track always stops MIDI with
            // 0.
            StopAllMidi(pauseOther);
            return 1;
        }
        if (PlayMidi(channel, mid, loop)) {
            m_Vox.StopVox();
            return 1;
        }
        break;
    case OggOnly:
        if (m_Vox.PlayVox(channel, ogg, loop)) {
            StopAllMidi(0);
            return 1;
        }
        break;
    case MidiOnly:
        if (PlayMidi(channel, mid, loop)) {
            m_Vox.StopVox();
            return 1;
        }
        break;
    default: break;
    }
    // When no player started, both kinds are stopped so that no earlier track keeps sounding.
    m_nCurrentTrack = -1;
    m_Vox.StopVox();
    StopAllMidi(0);
    return 0;
}

void cBgm::StopBgm()
{
    if (!m_bInitialized) return;
    StopAllMidi(0);
    m_Vox.StopVox();
}

void cBgm::ReleaseBgm()
{
    if (!m_bInitialized) return;
    m_Vox.ReleaseVox();
    DeleteMidiPlayers();
    m_vMidi.clear();
    m_nCurrentTrack = -1;
    m_bInitialized = 0;
}

void cBgm::StopAllMidi(int32_t pause)
{
    for (cMidiStream* player : m_vMidi)
        if (player) player->StopMidi(pause);
}

void cBgm::DeleteMidiPlayers()
{
    for (cMidiStream*& player : m_vMidi) {
        delete player;
        player = nullptr;
    }
}

int cBgm::PlayMidi(int32_t channel, const char* path, int32_t loop)
{
    // Every MIDI slot is stopped and deleted before the new file is checked, so a rejected file
    // also silences MIDI.
    StopAllMidi(1);
    DeleteMidiPlayers();
    char extension[MAX_PATH];
    // The extension must be exactly lower-case "mid"; SetBgmTrack stores MIDI names that way.
    if (!path || !GetExtension(extension, path) || std::strcmp(extension, "mid") != 0) return 0;
    if (channel < 0 || static_cast<size_t>(channel) >= m_vMidi.size()) {
        CheckedAt(m_vMidi, channel);   // reported as a bad index; nothing is made
        return 0;
    }
    cMidiStream* player = new cMidiStream(path);
    // The player stays in its slot even when it cannot play, and the next PlayMidi or ReleaseBgm
    // deletes it.
    m_vMidi[static_cast<size_t>(channel)] = player;
    if (!player->IsPlayable()) return 0;
    player->RestartMidi(static_cast<uint32_t>(loop));
    return 1;
}
