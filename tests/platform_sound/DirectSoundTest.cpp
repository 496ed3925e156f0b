// Sound-effect buffers through the mixer: formats, gain from volume, duplicates, positions,
// device failure and many threads at once. Expected samples are computed here from the inputs.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "platform/sound/DirectSound.h"
#include "tests/platform_sound/SoundTestUtil.h"

using namespace soundtest;

namespace {

// Each test gets fresh shared sound state, a temporary folder for recordings, and a DirectSound
// object at priority level.
class DirectSoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedState();
        m_Dir = TempFolder("ds");
        ASSERT_EQ(DirectSoundCreate(nullptr, &m_lpDS, nullptr), DS_OK);
        ASSERT_EQ(m_lpDS->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
    }
    void TearDown() override
    {
        // The check covers the device-failure test, which sets m_lpDS to null before reopening and
        // may stop with it still null.
        if (m_lpDS) m_lpDS->Release();
    }

    // The format is PCM (tag 1), with bytes per second = rate × channels × bits / 8 and block
    // align = channels × bits / 8. For example, 16-bit stereo at 48000 gives 192000 and 4. The
    // buffer is sized to the samples, and a failed create returns null. A whole-buffer lock
    // ignores offset and size, and must return one region that holds every sample.
    IDirectSoundBuffer* Make(uint16_t channels, uint32_t rate, uint16_t bits, const Bytes& samples)
    {
        WAVEFORMATEX format{1, channels, rate, rate * channels * bits / 8,
                            static_cast<WORD>(channels * bits / 8), bits, 0};
        DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_STATIC | DSBCAPS_CTRLVOLUME,
                          static_cast<DWORD>(samples.size()), 0, &format};
        IDirectSoundBuffer* buffer = nullptr;
        if (m_lpDS->CreateSoundBuffer(&desc, &buffer, nullptr) != DS_OK) return nullptr;
        void* p1;
        DWORD n1;
        EXPECT_EQ(buffer->Lock(0, 0, &p1, &n1, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
        EXPECT_EQ(n1, samples.size());
        std::memcpy(p1, samples.data(), n1);
        buffer->Unlock(p1, n1, nullptr, 0);
        return buffer;
    }

    IDirectSound* m_lpDS = nullptr;
    std::filesystem::path m_Dir;
};

int Expected(double value)
{
    // Clamped, scaled by 32767 and rounded to nearest, so 0.5 gives 16383.5, which lrint rounds to
    // even: 16384.
    return static_cast<int>(std::lrint(std::clamp(value, -1.0, 1.0) * 32767.0));
}

TEST_F(DirectSoundTest, VolumeInHundredthsOfADecibelScalesByTenToTheVolumeOver2000)
{
    // 8-bit samples are unsigned around 128, so 192 is +64/128 = +0.5.
    IDirectSoundBuffer* buffer = Make(1, 22050, 8, Bytes(2205, 192));   // +0.5, 100 ms
    ASSERT_NE(buffer, nullptr);
    for (LONG volume : {0, -600, -2000, -4500, -9999, -10000}) {
        SCOPED_TRACE(volume);
        ASSERT_EQ(buffer->SetVolume(volume), DS_OK);
        // Pre-setting read to 1 makes a GetVolume that writes nothing fail, even for volume 0.
        LONG read = 1;
        buffer->GetVolume(&read);
        EXPECT_EQ(read, volume);
        cRecording rec;
        rec.Start(m_Dir / "v.wav");
        // The looping buffer is rewound so each volume starts at the same point.
        buffer->SetCurrentPosition(0);
        buffer->Play(0, 0, DSBPLAY_LOOPING);
        Advance(40);
        buffer->Stop();
        ASSERT_TRUE(rec.Stop());
        ASSERT_GE(rec.Frames(), MsToFrames(39));
        // -600 gives 10^-0.3 ≈ 0.501, so 0.5 × 0.501 × 32767 ≈ 8211. -2000 gives exactly 0.1.
        // -10000 counts as silence rather than 10^-5.
        const double gain = volume <= -10000 ? 0.0 : std::pow(10.0, volume / 2000.0);
        // Frames near the start, middle and end of the 40 ms stretch.
        for (size_t f : {size_t{10}, size_t{800}, size_t{1700}}) {
            EXPECT_NEAR(rec.Left(f), Expected(0.5 * gain), 1);
            EXPECT_NEAR(rec.Right(f), Expected(0.5 * gain), 1);
        }
    }
    // Volumes above 0 or below -10000 are refused.
    EXPECT_EQ(buffer->SetVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->SetVolume(-10001), DSERR_INVALIDPARAM);
    buffer->Release();
}

TEST_F(DirectSoundTest, EveryPcmFormatPlaysItsOwnChannels)
{
    struct Case {
        uint16_t channels;
        uint32_t rate;
        uint16_t bits;
        Bytes frame;    // one frame, repeated
        double left, right;
    };
    // 8-bit 64 is (64 − 128)/128 = −0.5, and mono plays on both sides. Stereo 255 and 0 give
    // 127/128 and −1. 16-bit samples are little-endian: 0x2000 = 8192, 0x1F40 = 8000 and 0xF060 =
    // −4000.
    const Case cases[] = {
        {1, 22050, 8, {64}, -0.5, -0.5},
        {2, 11025, 8, {255, 0}, 127.0 / 128, -1.0},
        {1, 44100, 16, {0x00, 0x20}, 8192.0 / 32768, 8192.0 / 32768},
        {2, 48000, 16, {0x40, 0x1F, 0x60, 0xF0}, 8000.0 / 32768, -4000.0 / 32768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        Bytes samples;
        // rate / 10 frames is 100 ms at any rate.
        for (uint32_t i = 0; i < c.rate / 10; ++i) Append(samples, c.frame);
        IDirectSoundBuffer* buffer = Make(c.channels, c.rate, c.bits, samples);
        ASSERT_NE(buffer, nullptr);
        cRecording rec;
        rec.Start(m_Dir / "f.wav");
        buffer->Play(0, 0, 0);
        Advance(150);
        ASSERT_TRUE(rec.Stop());
        EXPECT_NEAR(rec.Left(100), Expected(c.left), 1);
        EXPECT_NEAR(rec.Right(100), Expected(c.right), 1);
        // A one-shot sound ends after its 100 ms and leaves silence.
        EXPECT_EQ(rec.Peak(MsToFrames(102), rec.Frames()), 0);
        EXPECT_NE(rec.Left(MsToFrames(98)), 0);
        // Pre-set to 1 so that a cleared status, meaning the one-shot sound is no longer playing,
        // must really be written.
        DWORD status = 1;
        buffer->GetStatus(&status);
        EXPECT_EQ(status, 0u);
        buffer->Release();
    }
}

TEST_F(DirectSoundTest, DuplicatesShareSamplesAndPlayOnTheirOwn)
{
    // One second of 8-bit silence at 22050 Hz, one byte per frame.
    IDirectSoundBuffer* original = Make(1, 22050, 8, Bytes(22050, 128));
    ASSERT_NE(original, nullptr);
    IDirectSoundBuffer* copy = nullptr;
    ASSERT_EQ(m_lpDS->DuplicateSoundBuffer(original, &copy), DS_OK);
    // Writing the original's samples after duplicating changes what the copy plays.
    void* p1;
    DWORD n1;
    ASSERT_EQ(original->Lock(0, 0, &p1, &n1, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
    std::memset(p1, 192, n1);
    original->Unlock(p1, n1, nullptr, 0);
    copy->SetVolume(-2000);

    cRecording rec;
    rec.Start(m_Dir / "d.wav");
    copy->Play(0, 0, 0);
    Advance(50);
    original->Play(0, 0, 0);
    Advance(50);
    copy->Stop();
    Advance(50);
    ASSERT_TRUE(rec.Stop());
    // At 25 ms only the copy plays, at −2000 (gain 0.1), giving 0.05. At 75 ms both play, 0.05 +
    // 0.5, with a tolerance of 2 for two roundings. At 125 ms the original plays alone.
    EXPECT_NEAR(rec.Left(MsToFrames(25)), Expected(0.05), 1);
    EXPECT_NEAR(rec.Left(MsToFrames(75)), Expected(0.55), 2);
    EXPECT_NEAR(rec.Left(MsToFrames(125)), Expected(0.5), 1);
    LONG volume = 1;
    original->GetVolume(&volume);
    EXPECT_EQ(volume, 0);

    // Positions are each buffer's own: the copy stopped at 100 ms, the original plays on.
    DWORD copyPos = 0, originalPos = 0;
    copy->GetCurrentPosition(&copyPos, nullptr);
    original->GetCurrentPosition(&originalPos, nullptr);
    // Positions are byte offsets, and 100 ms at 22050 one-byte frames is 2205. The copy ran from 0
    // to 100 ms and the original from 50 to 150 ms.
    EXPECT_NEAR(copyPos, 2205.0, 2.0);
    EXPECT_NEAR(originalPos, 2205.0, 2.0);
    ASSERT_EQ(copy->SetCurrentPosition(0), DS_OK);
    copy->GetCurrentPosition(&copyPos, nullptr);
    EXPECT_EQ(copyPos, 0u);
    // 22050 equals the buffer's size, one past its last byte.
    EXPECT_EQ(copy->SetCurrentPosition(22050), DSERR_INVALIDPARAM);
    original->Stop();
    copy->Release();   // the samples live on with the original
    original->Play(0, 0, 0);
    Advance(10);
    original->Release();
}

TEST_F(DirectSoundTest, RefusesFormatsItCannotPlay)
{
    struct Case {
        WAVEFORMATEX format;
        DWORD bytes;
        HRESULT result;
    };
    // Fields are format tag, channels, rate, bytes per second, block align and bits. The last case
    // is a valid format, so its too-small size fails as a bad parameter, not a bad format.
    const Case cases[] = {
        {{3, 1, 22050, 88200, 4, 32, 0}, 400, DSERR_BADFORMAT},    // floating point
        {{1, 3, 22050, 66150, 3, 8, 0}, 300, DSERR_BADFORMAT},     // three channels
        {{1, 1, 22050, 66150, 3, 24, 0}, 300, DSERR_BADFORMAT},    // 24 bits
        {{1, 2, 22050, 44100, 1, 8, 0}, 300, DSERR_BADFORMAT},     // wrong block align
        {{1, 1, 0, 0, 1, 8, 0}, 300, DSERR_BADFORMAT},             // no rate
        {{1, 2, 22050, 88200, 4, 16, 0}, 2, DSERR_INVALIDPARAM},   // smaller than a frame
    };
    for (const Case& c : cases) {
        WAVEFORMATEX format = c.format;
        DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_STATIC, c.bytes, 0, &format};
        // A non-null pre-set proves that a failed create writes null to the out pointer.
        IDirectSoundBuffer* buffer = reinterpret_cast<IDirectSoundBuffer*>(1);
        EXPECT_EQ(m_lpDS->CreateSoundBuffer(&desc, &buffer, nullptr), c.result);
        EXPECT_EQ(buffer, nullptr);
    }
}

TEST_F(DirectSoundTest, PrimaryBufferKeepsTheFormatAskedFor)
{
    // A primary buffer is asked for with no size and no format.
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLVOLUME, 0, 0,
                      nullptr};
    IDirectSoundBuffer* primary = nullptr;
    ASSERT_EQ(m_lpDS->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
    WAVEFORMATEX format{1, 1, 22050, 22050, 1, 8, 0};
    EXPECT_EQ(primary->SetFormat(&format), DS_OK);
    WAVEFORMATEX read{};
    DWORD written = 0;
    ASSERT_EQ(primary->GetFormat(&read, sizeof read, &written), DS_OK);
    EXPECT_EQ(read.nSamplesPerSec, 22050u);
    EXPECT_EQ(read.wBitsPerSample, 8);
    EXPECT_EQ(read.nBlockAlign, 1);
    primary->Release();
}

// A device that will not open and a mixer whose thread cannot be started fail alike: the device is
// refused (the mixer's failure with its reason kept until an open succeeds), nothing is left half
// open, and the next try opens the output and plays.
TEST_F(DirectSoundTest, DeviceThatWillNotOpenFailsOnDemand)
{
    struct Case {
        const char* name;
        SoundFault fault;
        const char* reason;   // what SoundOutputError says
    };
    // An empty reason is found in any text, so only the mixer case checks wording.
    const Case cases[] = {
        {"audio device", SoundFault::AudioDevice, ""},
        {"mixer thread", SoundFault::MixerThread, "the mixer's thread cannot be started"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's object is released and the output closed so the armed fault hits a fresh
        // open.
        m_lpDS->Release();
        m_lpDS = nullptr;
        SoundCloseOutput();
        SoundArmFault(c.fault);
        IDirectSound* ds = reinterpret_cast<IDirectSound*>(1);
        EXPECT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DSERR_NODRIVER);
        EXPECT_EQ(ds, nullptr);
        EXPECT_NE(SoundOutputError().find(c.reason), std::string::npos) << SoundOutputError();

        // After the failed open, the next open succeeds and clears the kept reason.
        ASSERT_EQ(DirectSoundCreate(nullptr, &m_lpDS, nullptr), DS_OK);
        EXPECT_EQ(SoundOutputError(), "");
        // 882 frames of 16-bit mono at 44100 Hz are 20 ms. Every byte is 0x20, so each sample is
        // 0x2020 = 8224.
        IDirectSoundBuffer* buffer = Make(1, 44100, 16, Bytes(882 * 2, 0x20));
        ASSERT_NE(buffer, nullptr);
        cRecording rec;
        rec.Start(m_Dir / "after.wav");
        buffer->Play(0, 0, 0);
        Advance(30);
        ASSERT_TRUE(rec.Stop());
        EXPECT_NEAR(rec.Peak(0, rec.Frames()), Expected(0x2020 / 32768.0), 1);
        buffer->Release();
    }
}

TEST_F(DirectSoundTest, ManyThreadsPlayStopAndDuplicateAtOnce)
{
    IDirectSoundBuffer* source = Make(1, 22050, 16, Bytes(4410, 0x10));
    ASSERT_NE(source, nullptr);
    std::atomic<bool> stop{false};
    // The clock keeps advancing virtual time and mixing for as long as the workers run, so their
    // calls race with the mixer.
    std::thread clock([&] {
        while (!stop) {
            HostAdvanceVirtualTime(1);
            SoundPump();
        }
    });
    std::vector<std::thread> workers;
    std::atomic<int> failures{0};
    for (int t = 0; t < 6; ++t) {
        workers.emplace_back([&, t] {
            IDirectSoundBuffer* mine = nullptr;
            if (m_lpDS->DuplicateSoundBuffer(source, &mine) != DS_OK) {
                ++failures;
                return;
            }
            for (int i = 0; i < 300; ++i) {
                // Every third round works on the shared source, so threads also race on one
                // buffer, not only on their own copies.
                IDirectSoundBuffer* target = (i + t) % 3 == 0 ? source : mine;
                if (target->Stop() != DS_OK) ++failures;
                // (i × 2) mod 4410 stays even and inside the 4410-byte buffer, so each position
                // falls on a 16-bit frame.
                if (target->SetCurrentPosition(static_cast<DWORD>((i * 2) % 4410)) != DS_OK)
                    ++failures;
                if (target->Play(0, 0, i % 5 == 0 ? DSBPLAY_LOOPING : 0) != DS_OK) ++failures;
                // i × 37 mod 10000 keeps the volume between 0 and −9999, all accepted values, so
                // any failure counts as a real one.
                if (target->SetVolume(-(i * 37 % 10000)) != DS_OK) ++failures;
                if (i % 50 == 0) {
                    IDirectSoundBuffer* extra = nullptr;
                    // Every 50 rounds a copy of a copy is played and released at once, while it
                    // may still be playing.
                    if (m_lpDS->DuplicateSoundBuffer(mine, &extra) != DS_OK) ++failures;
                    else {
                        extra->Play(0, 0, 0);
                        extra->Release();
                    }
                }
            }
            mine->Release();
        });
    }
    // The workers are joined before the clock stops, so mixing runs through every call.
    for (auto& w : workers) w.join();
    stop = true;
    clock.join();
    EXPECT_EQ(failures.load(), 0);
    source->Stop();
    source->Release();
}

}  // namespace
