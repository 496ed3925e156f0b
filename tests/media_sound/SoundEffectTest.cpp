// Sound effects: WAVE files accepted and refused, the round robin over a sound's buffers,
// volumes, missing sounds that stay silent, and plays from several threads at once.
#include <atomic>
#include <memory>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include "media/sound/SoundEffect.h"
#include "tests/media_sound/MediaSoundTest.h"

using namespace soundtest;

namespace {

// Each case opens a device at 22,050 Hz, 8-bit, mono on top of the media-sound fixture and closes
// it in TearDown. A failed DS_Init is fatal in SetUp, so the body never runs without a device.
class SoundEffectTest : public MediaSoundTest {
protected:
    void SetUp() override
    {
        MediaSoundTest::SetUp();
        ASSERT_TRUE(DS_Init(nullptr, 22050, 8, 1));
    }
    void TearDown() override { DS_UnInit(); }

    // The sound tables live as long as the device, as the program's own do.
    std::vector<DSSOUNDDATA>& Sounds(size_t count)
    {
        // Each table is owned through its own unique_ptr, so the reference returned stays valid
        // when later calls grow m_vSounds. The fixture's members outlive TearDown, so every table
        // is still alive when DS_UnInit runs.
        m_vSounds.emplace_back(std::make_unique<std::vector<DSSOUNDDATA>>(count));
        return *m_vSounds.back();
    }
    std::vector<std::unique_ptr<std::vector<DSSOUNDDATA>>> m_vSounds;

    // A sound of ms milliseconds at +0.5 (8-bit, 22,050 Hz, mono).
    std::string HalfLevelWave(const char* name, uint32_t ms)
    {
        // Byte 192 is 64 above the 8-bit midpoint of 128, which is +0.5 of full scale. The length
        // is 22050 * ms / 1000 samples: for example, 300 ms gives 6,615 bytes.
        WriteFile(m_Dir / name, Wave(1, 22050, 8, Bytes(22050 * ms / 1000, 192)));
        return P(name);
    }

    DSSOUNDDESC Desc(const std::string& file, int32_t count, int32_t volume)
    {
        DSSOUNDDESC d{};
        // Copying through "%s" treats the path as plain text and truncates it to the field.
        std::snprintf(d.m_szFile, sizeof d.m_szFile, "%s", file.c_str());
        d.m_nBufferCount = count;
        d.m_nVolume = volume;
        d.m_nUnused = 1;
        return d;
    }

    // Turns a fraction of full scale into a 16-bit sample for comparing with recorded values,
    // rounding to nearest. Level(0.5) is 16384 (16383.5 rounds to even) and Level(0.05) is 1638.
    static int Level(double value) { return static_cast<int>(std::lrint(value * 32767.0)); }
};

TEST_F(SoundEffectTest, LoadsPcmWaveFilesOfSeveralShapes)
{
    struct Case {
        const char* name;
        Bytes file;
        uint16_t channels;
        uint16_t bits;
        int32_t dataSize;
    };
    // FormatData's last argument sets the format chunk's length. At 50 bytes, the reader has to
    // step over the extra bytes to reach the 100-byte data chunk.
    Bytes longFormat = Chunk("fmt ", FormatData(1, 1, 22050, 8, 50));   // longer than 20 bytes
    Append(longFormat, Chunk("data", Bytes(100, 200)));
    // A LIST chunk comes first, so the format and data chunks must be found by their tags, not by
    // their position.
    Bytes listFirst = Chunk("LIST", Bytes{'I', 'N', 'F', 'O'});
    Append(listFirst, Chunk("fmt ", FormatData(1, 2, 44100, 16, 18)));
    Append(listFirst, Chunk("data", Bytes(40, 1)));
    const Case cases[] = {
        {"8-bit mono, 16-byte format", Wave(1, 22050, 8, Bytes(11, 128)), 1, 8, 11},
        {"16-bit stereo, 18-byte format after a list", RiffWave(listFirst), 2, 16, 40},
        {"format chunk of 50 bytes", RiffWave(longFormat), 1, 8, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(m_Dir / "w.wav", c.file);
        DSWAVEDATA wave;
        ASSERT_TRUE(DS_LoadWave(P("w.wav").c_str(), &wave));
        // m_abyFormat is read as a little-endian WAVEFORMATEX. Bytes 0-1 hold the format tag (1
        // for PCM), byte 2 the low byte of the channel count, and byte 14 the low byte of the bits
        // per sample.
        EXPECT_EQ(wave.m_abyFormat[0] | (wave.m_abyFormat[1] << 8), 1);
        EXPECT_EQ(wave.m_abyFormat[2], c.channels);
        EXPECT_EQ(wave.m_abyFormat[14], c.bits);
        EXPECT_EQ(wave.m_nSize, c.dataSize);
        ASSERT_NE(wave.m_lpData, nullptr);
        DS_FreeWave(&wave);
        EXPECT_EQ(wave.m_lpData, nullptr);
    }
}

TEST_F(SoundEffectTest, RefusesWaveFilesItCannotUseAndTheSoundStaysSilent)
{
    struct Case {
        const char* name;
        Bytes file;
    };
    Bytes noData = RiffWave(Chunk("fmt ", FormatData(1, 1, 22050, 8)));
    // An 8-byte format body, short of the 16 that PCM needs: tag 1, one channel, then the 22,050
    // Hz sample rate and nothing after it.
    Bytes shortFormat = Chunk("fmt ", Bytes{1, 0, 1, 0, 0x22, 0x56, 0, 0});
    Append(shortFormat, Chunk("data", Bytes(10, 1)));
    Bytes cutData = RiffWave(Chunk("fmt ", FormatData(1, 1, 22050, 8)));
    // The data chunk declares 0x1000 (4,096) bytes, little-endian, but only three bytes follow it.
    Append(cutData, Bytes{'d', 'a', 't', 'a', 0x00, 0x10, 0, 0, 1, 2, 3});
    // The 11 appended bytes (tag, size and three samples) are added to the low byte of the RIFF
    // size. That way only the data chunk's own length is wrong.
    cutData[4] += 11;
    Bytes emptyData = Chunk("fmt ", FormatData(1, 1, 22050, 8));
    Append(emptyData, Chunk("data", Bytes{}));
    // Format tag 3 with 32-bit samples, which is not PCM.
    Bytes floatFormat = Chunk("fmt ", FormatData(3, 1, 22050, 32));
    Append(floatFormat, Chunk("data", Bytes(16, 0)));
    // Six-channel PCM reads correctly and is refused only when the device makes the buffer. That
    // is why bad6 is traced as not made rather than not read.
    Bytes badChannels = Chunk("fmt ", FormatData(1, 6, 22050, 16));
    Append(badChannels, Chunk("data", Bytes(24, 0)));
    const Case cases[] = {
        {"not PCM", RiffWave(floatFormat)},
        {"no data chunk", noData},
        {"format chunk too short", RiffWave(shortFormat)},
        {"data longer than the file", cutData},
        {"empty data", RiffWave(emptyData)},
        {"not a RIFF file", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6}},
        {"six channels", RiffWave(badChannels)},
    };
    // Eight slots cover the seven bad files and the missing one. The two emplace_back calls below
    // add the odd-name and empty-name slots, keeping the table as long as descs (10 entries).
    std::vector<DSSOUNDDATA>& sounds = Sounds(std::size(cases) + 1);
    std::vector<DSSOUNDDESC> descs;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string name = "bad" + std::to_string(i) + ".wav";
        WriteFile(m_Dir / name, cases[i].file);
        descs.push_back(Desc(P(name), 1, 0));
    }
    // A file that does not exist gets no buffers, even though two are asked for.
    descs.push_back(Desc(P("missing.wav"), 2, 0));
    sounds.emplace_back();
    descs.push_back(Desc(P("100%s%n%d.wav"), 1, 0));   // a name is text, never a format
    sounds.emplace_back();
    descs.push_back(Desc("", 1, 0));                   // a slot without a file
    // DS_CreateSounds returns 1 even though no sound was made. Failures show only as a count of 0
    // and as traced lines.
    EXPECT_EQ(DS_CreateSounds(&sounds, &descs, 0), 1);

    const std::string trace = Trace();
    for (size_t i = 0; i < sounds.size(); ++i) {
        SCOPED_TRACE(i < std::size(cases) ? cases[i].name : "missing, odd or no name");
        EXPECT_EQ(sounds[i].m_nCount, 0);
        // With no buffers, DS_SetVolume returns 0 instead of the -100 it would otherwise set.
        EXPECT_EQ(DS_SetVolume(sounds[i], 0, -100, 0), 0);
    }
    // Files that do not load say so; a format the device refuses says it could not be made.
    EXPECT_NE(trace.find(P("bad0.wav") + "読み込み失敗！"), std::string::npos);
    EXPECT_NE(trace.find(P("missing.wav") + "読み込み失敗！"), std::string::npos);
    EXPECT_NE(trace.find(P("bad6.wav") + "生成失敗！"), std::string::npos);
    EXPECT_NE(trace.find(P("100%s%n%d.wav") + "読み込み失敗！"), std::string::npos);
    // The report log, which is always written, holds one line for each file that would not load
    // (the six refused by the reader, the missing one and the odd name) and the one the device
    // refused; a slot without a file has nothing to report.
    const std::string report = Report();
    EXPECT_NE(report.find(P("bad0.wav") + "読み込み失敗！\r\n"), std::string::npos);
    EXPECT_NE(report.find(P("missing.wav") + "読み込み失敗！\r\n"), std::string::npos);
    EXPECT_NE(report.find(P("bad6.wav") + "生成失敗！\r\n"), std::string::npos);
    auto Count = [&report](const std::string& text) {
        size_t n = 0;
        // Each search restarts one byte after the last hit, so every occurrence is counted.
        for (size_t at = report.find(text); at != std::string::npos; at = report.find(text, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(Count("読み込み失敗！"), 8u);
    EXPECT_EQ(Count("生成失敗！"), 1u);
    // No line starts with the message alone, so the empty-name slot wrote no line with an empty
    // path.
    EXPECT_EQ(report.find("\n読み込み失敗！"), std::string::npos);

    cRecording rec;
    rec.Start(m_Dir / "r.wav");
    // Slots without buffers must stay silent: the peak over the whole 50 ms recording is 0.
    for (DSSOUNDDATA& s : sounds) DS_Play(s, 0);
    Advance(50);
    ASSERT_TRUE(rec.Stop());
    EXPECT_EQ(rec.Peak(0, rec.Frames()), 0);
}

TEST_F(SoundEffectTest, PlaysTakeTheBuffersInTurnAndTheFifthCutsOffTheOldest)
{
    std::vector<DSSOUNDDATA>& sounds = Sounds(1);
    std::vector<DSSOUNDDESC> descs{Desc(HalfLevelWave("s.wav", 300), 4, -2000)};
    DS_CreateSounds(&sounds, &descs, 0);
    ASSERT_EQ(sounds[0].m_nCount, 4);
    EXPECT_STREQ(sounds[0].m_szName, P("s.wav").c_str());
    // Volumes are in hundredths of a decibel. -2000 is an amplitude factor of 10^(-20/20) = 0.1,
    // so +0.5 becomes 0.05, which is Level 1638.
    const int one = Level(0.05);   // +0.5 at -20 dB

    cRecording rec;
    rec.Start(m_Dir / "r.wav");
    std::vector<int32_t> nexts;
    for (int i = 0; i < 5; ++i) {
        DS_Play(sounds[0], 0);
        // m_nNext names the buffer the next play will take. Over four buffers it runs 1, 2, 3,
        // then wraps to 0.
        nexts.push_back(sounds[0].m_nNext);
        Advance(40);
    }
    Advance(400);
    ASSERT_TRUE(rec.Stop());
    EXPECT_EQ(nexts, (std::vector<int32_t>{1, 2, 3, 0, 1}));
    // One, two, three, four copies sound together; the fifth play restarts the first copy, so
    // four still sound; each copy ends 300 ms after its own start.
    for (int i = 0; i < 5; ++i) {
        const int copies = std::min(i + 1, 4);
        // Sampled 20 ms into each 40 ms step. The tolerance grows by one per copy because each
        // copy's rounding can add one. For example, at 100 ms, three copies are expected at 4914 ±
        // 4.
        EXPECT_NEAR(rec.Left(MsToFrames(40.0 * i + 20)), copies * one, copies + 1) << i;
    }
    EXPECT_NEAR(rec.Left(MsToFrames(350)), 3 * one, 4);   // the first copy was restarted at 160
    EXPECT_NEAR(rec.Left(MsToFrames(450)), one, 2);       // only the fifth play is left
    // At 470 ms, the restarted first copy (160 + 300 = 460) has ended, so the result is exact
    // silence.
    EXPECT_EQ(rec.Left(MsToFrames(470)), 0);
}

TEST_F(SoundEffectTest, OneBufferPlayedTwiceStartsAgainFromTheBeginning)
{
    std::vector<DSSOUNDDATA>& sounds = Sounds(1);
    std::vector<DSSOUNDDESC> descs{Desc(HalfLevelWave("s.wav", 200), 1, 0)};
    DS_CreateSounds(&sounds, &descs, 0);
    cRecording rec;
    rec.Start(m_Dir / "r.wav");
    DS_Play(sounds[0], 0);
    Advance(150);
    // With a single buffer, the second play restarts it at 150 ms instead of adding a copy.
    DS_Play(sounds[0], 0);
    Advance(300);
    ASSERT_TRUE(rec.Stop());
    EXPECT_EQ(sounds[0].m_nNext, 0);
    EXPECT_NEAR(rec.Left(MsToFrames(100)), Level(0.5), 1);   // never two copies
    EXPECT_NEAR(rec.Left(MsToFrames(300)), Level(0.5), 1);
    EXPECT_EQ(rec.Left(MsToFrames(360)), 0);                   // 150 + 200 ms
}

TEST_F(SoundEffectTest, VolumesClampAndTheCreateVolumeOverridesTheDescriptors)
{
    std::vector<DSSOUNDDATA>& sounds = Sounds(2);
    std::vector<DSSOUNDDESC> descs{Desc(HalfLevelWave("a.wav", 50), 2, -700),
                                   Desc(HalfLevelWave("b.wav", 50), 1, 0)};
    // Volume level 10 of the options (0): each sound keeps its descriptor's volume.
    DS_CreateSounds(&sounds, &descs, 0);
    EXPECT_EQ(DS_GetVolume(sounds[0], 0), -700);
    EXPECT_EQ(DS_GetVolume(sounds[0], 1), -700);
    EXPECT_EQ(DS_GetVolume(sounds[1], 0), 0);

    struct Step {
        int32_t start, volume, relative, expected;
    };
    // Each step sets a start volume, then applies volume either absolutely or, when relative is 1,
    // added to the start, with results clamped to -10000..0. For example, -9900 + -200 clamps to
    // -10000. -1 + INT32_MIN must also give -10000, so the sum may not wrap to a positive value.
    const Step steps[] = {
        {-9900, -200, 1, -10000}, {-100, 500, 1, 0}, {-5000, 20000, 0, 0},
        {0, -20000, 0, -10000},   {-3000, 0, 1, -3000}, {-300, -300, 0, -300},
        {-1, INT32_MIN, 1, -10000},
    };
    for (const Step& s : steps) {
        // Setting the start absolutely first makes each step independent of the one before.
        DS_SetVolume(sounds[1], 0, s.start, 0);
        EXPECT_EQ(DS_SetVolume(sounds[1], 0, s.volume, s.relative), s.expected);
        EXPECT_EQ(DS_GetVolume(sounds[1], 0), s.expected);
    }
    // Buffers that do not exist: nothing changes, 0 comes back.
    EXPECT_EQ(DS_SetVolume(sounds[1], 1, -500, 0), 0);
    EXPECT_EQ(DS_SetVolume(sounds[1], -1, -500, 0), 0);

    // Created again with a volume from the options, every buffer takes it.
    DS_UnInit();
    ASSERT_TRUE(DS_Init(nullptr, 22050, 8, 1));
    std::vector<DSSOUNDDATA>& fresh = Sounds(2);
    // A nonzero create volume replaces the descriptors' volumes. Here it is checked on a.wav's
    // second buffer, whose descriptor said -700, and on b.wav's only buffer, whose descriptor said
    // 0.
    DS_CreateSounds(&fresh, &descs, -1300);
    EXPECT_EQ(DS_GetVolume(fresh[0], 1), -1300);
    EXPECT_EQ(DS_GetVolume(fresh[1], 0), -1300);
}

TEST_F(SoundEffectTest, NothingHappensWithoutADeviceAndReleasingTwiceIsHarmless)
{
    std::vector<DSSOUNDDATA>& sounds = Sounds(1);
    std::vector<DSSOUNDDESC> descs{Desc(HalfLevelWave("a.wav", 50), 2, 0)};
    DS_CreateSounds(&sounds, &descs, 0);
    DS_UnInit();
    // DS_UnInit nulls the buffer pointers in the table it filled.
    EXPECT_EQ(sounds[0].m_lplpBuffer, nullptr);
    // A second DS_UnInit and then a release, a play and a volume change with no device must all
    // return without effect. The volume call reports 0.
    DS_UnInit();
    DS_ReleaseSound(sounds[0]);
    DS_Play(sounds[0], 0);
    EXPECT_EQ(DS_SetVolume(sounds[0], 0, -100, 0), 0);
    // Creating with no device still returns 1 but makes no buffers.
    EXPECT_EQ(DS_CreateSounds(&sounds, &descs, 0), 1);
    EXPECT_EQ(sounds[0].m_lplpBuffer, nullptr);

    // The armed fault fails only the next DS_Init; the call after it succeeds.
    SoundArmFault(SoundFault::AudioDevice);
    EXPECT_FALSE(DS_Init(nullptr, 22050, 8, 1));
    EXPECT_NE(Trace().find("DIRECTSOUNDCREATE_ERR!"), std::string::npos);
    ASSERT_TRUE(DS_Init(nullptr, 22050, 8, 1));

    // A mixer whose thread cannot be started is a device that will not open, reported as one.
    DS_UnInit();
    // The output is closed so that the next DS_Init has to start the mixer thread again, which is
    // where this fault strikes.
    SoundCloseOutput();
    SoundArmFault(SoundFault::MixerThread);
    // Searching from the current trace length finds only the line this failed DS_Init writes, not
    // the one left by the earlier failure.
    const size_t traced = Trace().size();
    EXPECT_FALSE(DS_Init(nullptr, 22050, 8, 1));
    EXPECT_NE(Trace().find("DIRECTSOUNDCREATE_ERR!", traced), std::string::npos);
    ASSERT_TRUE(DS_Init(nullptr, 22050, 8, 1));
}

// A buffer that only notes, in a shared list, when it is released.
class ReleaseNotingBuffer : public IDirectSoundBuffer {
public:
    ReleaseNotingBuffer(int32_t nNumber, std::vector<int32_t>& vReleased)
        : m_nNumber(nNumber), m_vReleased(vReleased)
    {
    }
    // Reference counting is faked. AddRef always reports 1, and Release records the buffer's
    // number and reports 0 without freeing anything; the test's unique_ptrs own these objects.
    ULONG AddRef() override { return 1; }
    ULONG Release() override
    {
        m_vReleased.push_back(m_nNumber);
        return 0;
    }
    HRESULT SetFormat(const WAVEFORMATEX*) override { return DS_OK; }
    HRESULT GetFormat(WAVEFORMATEX*, DWORD, DWORD*) override { return DS_OK; }
    // Lock fails with DSERR_INVALIDPARAM, so no samples can ever be written into this buffer.
    HRESULT Lock(DWORD, DWORD, void**, DWORD*, void**, DWORD*, DWORD) override { return DSERR_INVALIDPARAM; }
    HRESULT Unlock(void*, DWORD, void*, DWORD) override { return DS_OK; }
    HRESULT Play(DWORD, DWORD, DWORD) override { return DS_OK; }
    HRESULT Stop() override { return DS_OK; }
    HRESULT SetCurrentPosition(DWORD) override { return DS_OK; }
    HRESULT GetCurrentPosition(DWORD*, DWORD*) override { return DS_OK; }
    HRESULT GetStatus(DWORD*) override { return DS_OK; }
    HRESULT SetVolume(LONG) override { return DS_OK; }
    HRESULT GetVolume(LONG*) override { return DS_OK; }

private:
    int32_t m_nNumber;
    // Held by reference: the test's list must outlive every buffer. It does, because vReleased is
    // declared before vBuffers and so is destroyed after them.
    std::vector<int32_t>& m_vReleased;
};

TEST_F(SoundEffectTest, ReleaseGivesBackTheDuplicatesInOrderThenTheLoadedBuffer)
{
    std::vector<int32_t> vReleased;
    std::vector<std::unique_ptr<ReleaseNotingBuffer>> vBuffers;
    // The table is filled by hand with no device, so only DS_ReleaseSound's own release order is
    // recorded.
    DSSOUNDDATA sound{};
    sound.m_nCount = 4;
    sound.m_lplpBuffer = static_cast<IDirectSoundBuffer**>(std::malloc(4 * sizeof(IDirectSoundBuffer*)));
    ASSERT_NE(sound.m_lplpBuffer, nullptr);
    for (int32_t i = 0; i < 4; ++i) {
        vBuffers.push_back(std::make_unique<ReleaseNotingBuffer>(i, vReleased));
        sound.m_lplpBuffer[i] = vBuffers.back().get();
    }
    DS_ReleaseSound(sound);
    // Buffer 0 stands for the loaded sound and 1 to 3 for its duplicates.
    EXPECT_EQ(vReleased, (std::vector<int32_t>{1, 2, 3, 0}));
    EXPECT_EQ(sound.m_lplpBuffer, nullptr);
    EXPECT_EQ(sound.m_nCount, 0);
}

TEST_F(SoundEffectTest, PlaysAndVolumeChangesFromSeveralThreadsAtOnce)
{
    std::vector<DSSOUNDDATA>& sounds = Sounds(3);
    std::vector<DSSOUNDDESC> descs{Desc(HalfLevelWave("a.wav", 30), 4, 0),
                                   Desc(HalfLevelWave("b.wav", 10), 1, 0),
                                   Desc(HalfLevelWave("c.wav", 20), 3, -500)};
    DS_CreateSounds(&sounds, &descs, 0);
    std::atomic<bool> stop{false};
    // One thread advances virtual time a millisecond at a time and pumps the mixer while six
    // others play, so mixing and plays overlap.
    std::thread clock([&] {
        while (!stop) {
            HostAdvanceVirtualTime(1);
            SoundPump();
        }
    });
    std::vector<std::thread> players;
    for (int t = 0; t < 6; ++t) {
        players.emplace_back([&, t] {
            for (int i = 0; i < 400; ++i) {
                // (i + t) % 3 cycles each thread over the three sounds, starting from a different
                // sound per thread.
                DSSOUNDDATA& s = sounds[static_cast<size_t>((i + t) % 3)];
                DS_Play(s, 0);
                // Every seventh play lowers the volume relatively by 0 to 29. The buffer index i %
                // 4 runs past the counts of b (1) and c (3), so out-of-range indices are also hit
                // while other threads play.
                if (i % 7 == 0) DS_SetVolume(s, i % 4, -(i % 30), 1);
            }
        });
    }
    for (auto& p : players) p.join();
    stop = true;
    clock.join();
    // After all threads finish, each m_nNext must still name an existing buffer of its sound.
    for (const DSSOUNDDATA& s : sounds) {
        EXPECT_GE(s.m_nNext, 0);
        EXPECT_LT(s.m_nNext, s.m_nCount);
    }
    // 6 × 400 plays spread over three sounds: the turns of each sound add up.
    EXPECT_EQ((sounds[0].m_nNext + 0) % 4, (6 * 400 / 3) % 4);
}

}  // namespace
