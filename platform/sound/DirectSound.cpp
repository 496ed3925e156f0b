// The sound-effect device over the mixer. A secondary buffer is a voice of the mixer while it
// plays: its frames are resampled to the mixer's rate by linear interpolation and scaled by the
// gain of its volume, 10^(volume / 2000), with the minimum volume silent.
#include "platform/sound/DirectSound.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/sound/SoundHost.h"
#include "platform/sound/SoundMixer.h"

namespace {

using snd::cMixer;

// Converts hundredths of a decibel to an amplitude factor. For example, -600 gives 10^(-0.3),
// about 0.50, which halves the amplitude, and 0 gives 1.0, the samples as stored. The early return
// makes the minimum exactly zero, where the formula would still give 10^-5.
float VolumeGain(LONG volume)
{
    if (volume <= DSBVOLUME_MIN) return 0.0f;
    return static_cast<float>(std::pow(10.0, static_cast<double>(volume) / 2000.0));
}

// Sample decodes frames by stepping nBlockAlign bytes and reading them by bit depth and channel
// count, and the frame count is divided by nBlockAlign, so these fields must agree. For example,
// stereo 16-bit needs a block align of 4. Any other format is refused before a buffer holds it.
bool IsPlayableFormat(const WAVEFORMATEX& f)
{
    return f.wFormatTag == WAVE_FORMAT_PCM && (f.nChannels == 1 || f.nChannels == 2) &&
           (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) && f.nSamplesPerSec >= 100 &&
           f.nSamplesPerSec <= 192000 && f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8;
}

// Stands for the output format only and holds no samples. Lock, Unlock and the position calls
// refuse with DSERR_INVALIDCALL, Play and Stop do nothing, the status is always playing, and a
// volume is range-checked but not kept.
class cPrimaryBuffer final : public IDirectSoundBuffer {
public:
    cPrimaryBuffer()
    {
        // Reported until SetFormat: PCM, mono, 22,050 Hz, 22,050 bytes a second, block align 1, 8
        // bits.
        m_Format = {WAVE_FORMAT_PCM, 1, 22050, 22050, 1, 8, 0};
    }
    ULONG AddRef() override { return ++m_nRefs; }
    ULONG Release() override
    {
        // The count starts at 1 for the creator, so the object is deleted on the Release that
        // balances creation plus every AddRef.
        ULONG left = --m_nRefs;
        if (left == 0) delete this;
        return left;
    }
    // The mixer keeps its own output rate; the format asked for is kept and reported.
    HRESULT SetFormat(const WAVEFORMATEX* format) override
    {
        if (!format || !IsPlayableFormat(*format)) return DSERR_BADFORMAT;
        std::lock_guard<std::mutex> lock(cMixer::Instance().m_mutex);
        m_Format = *format;
        // Only the base structure is copied, so the kept format claims no extra bytes.
        m_Format.cbSize = 0;
        return DS_OK;
    }
    HRESULT GetFormat(WAVEFORMATEX* format, DWORD size, DWORD* written) override
    {
        std::lock_guard<std::mutex> lock(cMixer::Instance().m_mutex);
        // With no format pointer the call only reports the size a full copy would need.
        if (!format) {
            if (!written) return DSERR_INVALIDPARAM;
            *written = sizeof(WAVEFORMATEX);
            return DS_OK;
        }
        // A smaller size copies just that prefix of the structure, and written reports the bytes
        // copied; for example, 14 gives the first 14 bytes.
        const DWORD n = size < sizeof(WAVEFORMATEX) ? size : sizeof(WAVEFORMATEX);
        std::memcpy(format, &m_Format, n);
        if (written) *written = n;
        return DS_OK;
    }
    HRESULT Lock(DWORD, DWORD, void**, DWORD*, void**, DWORD*, DWORD) override
    {
        return DSERR_INVALIDCALL;
    }
    HRESULT Unlock(void*, DWORD, void*, DWORD) override { return DSERR_INVALIDCALL; }
    HRESULT Play(DWORD, DWORD, DWORD) override { return DS_OK; }
    HRESULT Stop() override { return DS_OK; }
    HRESULT SetCurrentPosition(DWORD) override { return DSERR_INVALIDCALL; }
    HRESULT GetCurrentPosition(DWORD*, DWORD*) override { return DSERR_INVALIDCALL; }
    HRESULT GetStatus(DWORD* status) override
    {
        if (!status) return DSERR_INVALIDPARAM;
        *status = DSBSTATUS_PLAYING;
        return DS_OK;
    }
    HRESULT SetVolume(LONG volume) override
    {
        if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
        return DS_OK;
    }
    HRESULT GetVolume(LONG* volume) override
    {
        if (!volume) return DSERR_INVALIDPARAM;
        *volume = 0;
        return DS_OK;
    }

private:
    std::atomic<ULONG> m_nRefs{1};
    WAVEFORMATEX m_Format;
};

// Both a buffer for the program and a voice of the mixer. The samples live in a shared vector, so
// duplicates write and read the same bytes, while each object keeps its own position, volume and
// play state. Every method that changes or reads that state takes the mixer's mutex and calls
// CatchUp first, so frames already due are mixed under the old state before the change lands. Mix
// runs inside the mixer's mix.
class cSecondaryBuffer final : public IDirectSoundBuffer, public snd::cSource {
public:
    cSecondaryBuffer(std::shared_ptr<std::vector<uint8_t>> data, const WAVEFORMATEX& format,
                     LONG volume)
        : m_lpData(std::move(data)), m_Format(format)
    {
        m_Format.cbSize = 0;
        // Whole frames only; trailing bytes of a partial frame are never played. For example, 10
        // bytes of stereo 16-bit give 2 frames.
        m_nFrames = static_cast<uint32_t>(m_lpData->size() / m_Format.nBlockAlign);
        // Source frames advanced per mixer frame, in 32.32 fixed point. For example, 22,050 Hz
        // gives 2^31, half a frame per output frame, and 44,100 Hz gives exactly 2^32.
        m_nStep = (static_cast<uint64_t>(m_Format.nSamplesPerSec) << 32) / SoundMixRate;
        // The object becomes a source of the mixer only in Play, so no other thread reads these
        // fields yet.
        SetVolumeLocked(volume);
    }

    // A copy of the shared pointer, so the samples live until the last buffer holding them is
    // released.
    std::shared_ptr<std::vector<uint8_t>> Data() const { return m_lpData; }
    const WAVEFORMATEX& Format() const { return m_Format; }
    // The caller must hold the mixer's mutex, as DuplicateSoundBuffer does.
    LONG VolumeLocked() const { return m_nVolume; }

    ULONG AddRef() override { return ++m_nRefs; }
    ULONG Release() override
    {
        ULONG left = --m_nRefs;
        if (left == 0) {
            {
                // The mixer keeps a plain pointer, so it must drop this source before the object
                // is deleted, or the next mix would call Mix on freed memory.
                std::lock_guard<std::mutex> lock(cMixer::Instance().m_mutex);
                cMixer::Instance().RemoveSource(this);
            }
            delete this;
        }
        return left;
    }
    // The format is fixed when the buffer is created.
    HRESULT SetFormat(const WAVEFORMATEX*) override { return DSERR_INVALIDCALL; }
    HRESULT GetFormat(WAVEFORMATEX* format, DWORD size, DWORD* written) override
    {
        if (!format) {
            if (!written) return DSERR_INVALIDPARAM;
            *written = sizeof(WAVEFORMATEX);
            return DS_OK;
        }
        const DWORD n = size < sizeof(WAVEFORMATEX) ? size : sizeof(WAVEFORMATEX);
        std::memcpy(format, &m_Format, n);
        if (written) *written = n;
        return DS_OK;
    }
    // Returns pointers straight into the shared sample vector, so writes reach the mixer and every
    // duplicate without an Unlock.
    HRESULT Lock(DWORD offset, DWORD bytes, void** region1, DWORD* bytes1, void** region2,
                 DWORD* bytes2, DWORD flags) override
    {
        if (!region1 || !bytes1) return DSERR_INVALIDPARAM;
        const DWORD size = static_cast<DWORD>(m_lpData->size());
        if (flags & DSBLOCK_ENTIREBUFFER) {
            offset = 0;
            bytes = size;
        }
        // The offset must lie inside the buffer, and the length may not exceed the whole buffer.
        if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
        uint8_t* base = m_lpData->data();
        // For example, with a size of 100, an offset of 80 and 50 bytes, region1 is base+80 for 20
        // bytes and region2 is base for 30 bytes.
        const DWORD first = bytes <= size - offset ? bytes : size - offset;
        *region1 = base + offset;
        *bytes1 = first;
        if (region2) *region2 = first < bytes ? base : nullptr;
        if (bytes2) *bytes2 = bytes - first;
        // A lock that wraps must have both second-region outputs to report the rest.
        if (first < bytes && (!region2 || !bytes2)) return DSERR_INVALIDPARAM;
        return DS_OK;
    }
    HRESULT Unlock(void*, DWORD, void*, DWORD) override { return DS_OK; }
    // Only DSBPLAY_LOOPING is read; the priority and reserved arguments are ignored.
    HRESULT Play(DWORD, DWORD, DWORD flags) override
    {
        cMixer& mixer = cMixer::Instance();
        std::lock_guard<std::mutex> lock(mixer.m_mutex);
        mixer.CatchUp();
        m_bLooping = (flags & DSBPLAY_LOOPING) != 0;
        // A buffer that played to its end, where Mix leaves the position, starts again from frame
        // 0; a stopped one resumes where it stopped.
        if (m_nPos >= (static_cast<uint64_t>(m_nFrames) << 32)) m_nPos = 0;
        m_bPlaying = true;
        // AddSource skips a pointer already listed, so a second Play does not mix the buffer
        // twice.
        mixer.AddSource(this);
        return DS_OK;
    }
    HRESULT Stop() override
    {
        cMixer& mixer = cMixer::Instance();
        std::lock_guard<std::mutex> lock(mixer.m_mutex);
        mixer.CatchUp();
        // The position is kept, so the next Play resumes from it.
        m_bPlaying = false;
        mixer.RemoveSource(this);
        return DS_OK;
    }
    HRESULT SetCurrentPosition(DWORD position) override
    {
        if (position >= m_lpData->size()) return DSERR_INVALIDPARAM;
        cMixer& mixer = cMixer::Instance();
        std::lock_guard<std::mutex> lock(mixer.m_mutex);
        mixer.CatchUp();
        // The byte offset is rounded down to a frame, and the fractional part is cleared. For
        // example, with a block align of 4, position 10 becomes frame 2, read back as byte 8.
        m_nPos = static_cast<uint64_t>(position / m_Format.nBlockAlign) << 32;
        return DS_OK;
    }
    HRESULT GetCurrentPosition(DWORD* play, DWORD* write) override
    {
        cMixer& mixer = cMixer::Instance();
        std::lock_guard<std::mutex> lock(mixer.m_mutex);
        mixer.CatchUp();
        uint64_t frame = m_nPos >> 32;
        // A finished buffer, whose position equals the end, reports the last frame's offset, not
        // the buffer's size.
        if (frame >= m_nFrames) frame = m_nFrames == 0 ? 0 : m_nFrames - 1;
        const DWORD bytes = static_cast<DWORD>(frame * m_Format.nBlockAlign);
        if (play) *play = bytes;
        if (write) *write = bytes;
        return DS_OK;
    }
    HRESULT GetStatus(DWORD* status) override
    {
        if (!status) return DSERR_INVALIDPARAM;
        cMixer& mixer = cMixer::Instance();
        std::lock_guard<std::mutex> lock(mixer.m_mutex);
        mixer.CatchUp();
        *status = m_bPlaying ? (DSBSTATUS_PLAYING | (m_bLooping ? DSBSTATUS_LOOPING : 0)) : 0;
        return DS_OK;
    }
    HRESULT SetVolume(LONG volume) override
    {
        if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
        cMixer& mixer = cMixer::Instance();
        std::lock_guard<std::mutex> lock(mixer.m_mutex);
        mixer.CatchUp();
        // After CatchUp, frames already due keep the old gain and only later frames get the new
        // one.
        SetVolumeLocked(volume);
        return DS_OK;
    }
    HRESULT GetVolume(LONG* volume) override
    {
        if (!volume) return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> lock(cMixer::Instance().m_mutex);
        *volume = m_nVolume;
        return DS_OK;
    }

    // Adds into interleaved stereo floats rather than overwriting them, since the other sources
    // and the timed source share the same output.
    void Mix(float* out, uint32_t frames) override
    {
        if (!m_bPlaying) return;
        const uint64_t end = static_cast<uint64_t>(m_nFrames) << 32;
        for (uint32_t i = 0; i < frames; ++i) {
            // A non-looping buffer stops and pins the position at the end, so Play restarts it and
            // GetCurrentPosition clamps. A looping one subtracts the length and keeps the
            // fractional overshoot.
            if (m_nPos >= end) {
                if (!m_bLooping || m_nFrames == 0) {
                    m_bPlaying = false;
                    m_nPos = end;
                    return;
                }
                m_nPos -= end;
            }
            const uint32_t index = static_cast<uint32_t>(m_nPos >> 32);
            // The low 32 bits as a fraction. For example, a position of 3.5 frames gives index 3
            // and frac 0.5, halfway between frames 3 and 4.
            const float frac = static_cast<float>(m_nPos & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
            uint32_t next = index + 1;
            // The last frame blends toward frame 0 when looping, so the wrap has no step, and
            // toward itself otherwise, so nothing past the end is read.
            if (next >= m_nFrames) next = m_bLooping ? 0 : index;
            float l0, r0, l1, r1;
            Sample(index, l0, r0);
            Sample(next, l1, r1);
            out[i * 2] += (l0 + (l1 - l0) * frac) * m_fGain;
            out[i * 2 + 1] += (r0 + (r1 - r0) * frac) * m_fGain;
            m_nPos += m_nStep;
        }
    }
    // The mixer drops a finished source from its list after each mix; Play adds it back.
    bool Finished() const override { return !m_bPlaying; }

private:
    ~cSecondaryBuffer() override = default;

    void SetVolumeLocked(LONG volume)
    {
        m_nVolume = volume;
        m_fGain = VolumeGain(volume);
    }

    // 8-bit samples are unsigned around 128, so a byte of 0 gives -1.0 and 255 gives 0.9921875.
    // 16-bit samples are signed little-endian over 32768. A mono frame is copied to both channels.
    void Sample(uint32_t frame, float& left, float& right) const
    {
        const uint8_t* p = m_lpData->data() + static_cast<size_t>(frame) * m_Format.nBlockAlign;
        if (m_Format.wBitsPerSample == 8) {
            left = (static_cast<float>(p[0]) - 128.0f) / 128.0f;
            right = m_Format.nChannels == 2 ? (static_cast<float>(p[1]) - 128.0f) / 128.0f : left;
        } else {
            auto s16 = [](const uint8_t* q) {
                return static_cast<float>(static_cast<int16_t>(q[0] | (q[1] << 8))) / 32768.0f;
            };
            left = s16(p);
            right = m_Format.nChannels == 2 ? s16(p + 2) : left;
        }
    }

    std::atomic<ULONG> m_nRefs{1};
    std::shared_ptr<std::vector<uint8_t>> m_lpData;
    WAVEFORMATEX m_Format;
    uint32_t m_nFrames = 0;
    uint64_t m_nStep = 0;
    uint64_t m_nPos = 0;   // frames, 32.32 fixed point
    LONG m_nVolume = 0;
    float m_fGain = 1.0f;
    bool m_bPlaying = false;
    bool m_bLooping = false;
};

class cDirectSound final : public IDirectSound {
public:
    ULONG AddRef() override { return ++m_nRefs; }
    ULONG Release() override
    {
        ULONG left = --m_nRefs;
        if (left == 0) delete this;
        return left;
    }
    HRESULT SetCooperativeLevel(HWND, DWORD level) override
    {
        // Any level from DSSCL_NORMAL to 4 is accepted; neither the level nor the window is kept.
        return level >= DSSCL_NORMAL && level <= 4 ? DS_OK : DSERR_INVALIDPARAM;
    }
    HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer,
                              void* outer) override
    {
        // Cleared first, so the caller sees null after every later failure.
        if (!buffer) return DSERR_INVALIDPARAM;
        *buffer = nullptr;
        // Aggregation through outer is refused.
        if (!desc || desc->dwSize < sizeof(DSBUFFERDESC) || outer) return DSERR_INVALIDPARAM;
        if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
            if (desc->dwBufferBytes != 0 || desc->lpwfxFormat) return DSERR_INVALIDPARAM;
            *buffer = new (std::nothrow) cPrimaryBuffer();
            return *buffer ? DS_OK : DSERR_OUTOFMEMORY;
        }
        if (!desc->lpwfxFormat) return DSERR_INVALIDPARAM;
        if (!IsPlayableFormat(*desc->lpwfxFormat)) return DSERR_BADFORMAT;
        // At least one block keeps the frame count above zero.
        if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX ||
            desc->dwBufferBytes < desc->lpwfxFormat->nBlockAlign)
            return DSERR_INVALIDPARAM;
        // Flags other than DSBCAPS_PRIMARYBUFFER are not read. The buffer starts stopped at frame
        // 0 with volume 0, which is full gain. Both allocations can throw bad_alloc, and either
        // becomes DSERR_OUTOFMEMORY.
        try {
            auto data = std::make_shared<std::vector<uint8_t>>(desc->dwBufferBytes, 0);
            // Silence of 8-bit samples is 128.
            if (desc->lpwfxFormat->wBitsPerSample == 8) std::fill(data->begin(), data->end(), 128);
            *buffer = new cSecondaryBuffer(std::move(data), *desc->lpwfxFormat, 0);
        } catch (const std::bad_alloc&) {
            return DSERR_OUTOFMEMORY;
        }
        return DS_OK;
    }
    HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* original,
                                 IDirectSoundBuffer** duplicate) override
    {
        if (!duplicate) return DSERR_INVALIDPARAM;
        *duplicate = nullptr;
        // The primary buffer and null are refused with DSERR_INVALIDCALL.
        auto* source = dynamic_cast<cSecondaryBuffer*>(original);
        if (!source) return DSERR_INVALIDCALL;
        LONG volume;
        {
            // SetVolume writes the volume under the same mutex.
            std::lock_guard<std::mutex> lock(cMixer::Instance().m_mutex);
            volume = source->VolumeLocked();
        }
        // The copy shares the samples, the format and the current volume, but starts stopped at
        // frame 0 with its own count of 1.
        auto* copy = new (std::nothrow) cSecondaryBuffer(source->Data(), source->Format(), volume);
        if (!copy) return DSERR_OUTOFMEMORY;
        *duplicate = copy;
        return DS_OK;
    }

private:
    std::atomic<ULONG> m_nRefs{1};
};

}  // namespace

HRESULT DirectSoundCreate(const void* device, IDirectSound** directSound, void* outer)
{
    if (!directSound) return DSERR_INVALIDPARAM;
    *directSound = nullptr;
    if (device || outer) return DSERR_INVALIDPARAM;
    // An armed AudioDevice fault takes one count and fails before the mixer is touched. Open
    // returns true at once when the output is already open, so every device object shares the one
    // mixer.
    if (SoundTakeFault(SoundFault::AudioDevice) || !cMixer::Instance().Open())
        return DSERR_NODRIVER;
    *directSound = new (std::nothrow) cDirectSound();
    return *directSound ? DS_OK : DSERR_OUTOFMEMORY;
}
