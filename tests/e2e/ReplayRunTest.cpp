// Replays on the headless host with the demo project: F1 during free play saves the play through
// the save chooser under the default name, and the title's replay item opens that file and plays
// it with the replay banner, going round again when its input runs out, or, when the play reached
// the clear, standing at its clear until Z, with the results only where the project keeps rankings
// for replays; a stage's name typed in the save chooser saves a replay beside the stage, never over
// it. Every frame of the attempt a replay holds comes back in playback, whatever the attempt began
// with: a death, a retry from the pause menu, keys held from before its start. The play state comes
// back on every frame; the picture too where nothing but play went before (the stage's first
// attempt, up to a pause): a pause or a new start lets the sky and the colour cycles run on in live
// play.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/DemoRun.h"

namespace fs = std::filesystem;

namespace {

// Pixels of the replay banner that a frame does not show: the 128 x 32 cell at (0, 32) of the word
// sheet, which playback shows at (256, 224) before play.
int ReplayBannerMisses(const std::string& folder, const Frame& f)
{
    return Sheet(folder, "bmp\\Word.bmp").Mismatches(f, 256, 224, 0, 32, 128, 32);
}

class ReplayRun : public DemoProjectRun {
public:
    ReplayRun() : DemoProjectRun("replayrun") {}
    // A run with every frame in the log; the frame at the limit is dumped when a name is given.
    PlayerResult Run(int frames, const std::string& input, const std::string& dialogs, const char* dump,
                     const char* log = "frames.txt")
    {
        WriteWholeFile(m_Folder + "/input.txt", input);
        WriteWholeFile(m_Folder + "/dialogs.txt", dialogs);
        std::vector<std::string> args = {"--frames=" + std::to_string(frames), std::string("--frame-log=") + log,
                                         "--dialogs=dialogs.txt", "--dialog-log=dialogs.log", "--input=input.txt"};
        if (dump != nullptr) {
            fs::remove(m_Folder + "/" + dump);
            args.push_back(std::string("--dump-frame=") + dump);
        }
        return RunPlayer(m_Folder, args, MakeTempFolder("runtime"));
    }
    // The title's replay item opens the replay the dialogs choose: the playback runs without a
    // box and shows the replay banner.
    void ExpectPlaybackFromTheTitle(const std::string& dialogs)
    {
        const PlayerResult result = Run(170, kChooseReplay, dialogs, "replay.bmp");
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0) << result.errorText;
        EXPECT_EQ(result.errorText.find("[box]"), std::string::npos) << result.errorText;
        const Frame frame = Dump("replay.bmp");
        ASSERT_EQ(frame.pixels.size(), 640u * 480u);
        EXPECT_EQ(ReplayBannerMisses(m_Folder, frame), 0);
    }
};

constexpr char kReplayFile[] = "user_data/rpl4/Stage1_00.rpl4_751";

TEST_F(ReplayRun, F1SavesThePlayAndTheTitleOpensItForPlayback)
{
    // Free play: right is held for a while, then F1 saves the replay where the save chooser is
    // told.
    const std::string record = kChooseFreePlay + "250 down RIGHT\n300 up RIGHT\n" + Press(320, "F1");
    PlayerResult result = Run(360, record,
                              "choose data\\stg4\\Stage1.stg4_000\nchoose user_data\\rpl4\\Stage1_00.rpl4_751\n",
                              "record.bmp");
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.errorText;
    ASSERT_TRUE(fs::exists(m_Folder + "/" + kReplayFile)) << result.errorText;
    const std::string bytes = ReadWholeFile(m_Folder + "/" + kReplayFile);
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\xEF\x02\0\0", 4));   // version 751
    // The save chooser offered the default name.
    EXPECT_NE(ReadWholeFile(m_Folder + "/dialogs.log").find("Stage1_00.rpl4_751"), std::string::npos);
    EXPECT_EQ(result.errorText.find("[box]"), std::string::npos) << result.errorText;
    // Free play shows no replay banner (a sign may stand where it would).
    const Frame played = Dump("record.bmp");
    ASSERT_EQ(played.pixels.size(), 640u * 480u);
    EXPECT_GT(ReplayBannerMisses(m_Folder, played), 1000);

    // The replay item and the file from the chooser: the replay banner.
    const std::string open = kChooseReplay;
    result = Run(170, open, "choose user_data\\rpl4\\Stage1_00.rpl4_751\n", "replay.bmp");
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.errorText;
    const Frame frame = Dump("replay.bmp");
    ASSERT_EQ(frame.pixels.size(), 640u * 480u);
    EXPECT_EQ(ReplayBannerMisses(m_Folder, frame), 0);

    // The same moment of play, recorded and played back, looks the same: the hero has walked as
    // the recording says, though the keyboard now holds nothing.
    ASSERT_EQ(Run(310, record, "choose data\\stg4\\Stage1.stg4_000\n", "live310.bmp").exitCode, 0);
    ASSERT_EQ(Run(310, open, "choose user_data\\rpl4\\Stage1_00.rpl4_751\n", "replay310.bmp").exitCode, 0);
    const Frame live = Dump("live310.bmp");
    const Frame replayed = Dump("replay310.bmp");
    ASSERT_EQ(live.pixels.size(), 640u * 480u);
    EXPECT_EQ(live.pixels, replayed.pixels);
    EXPECT_NE(live.pixels, played.pixels);   // the picture at 360 is another one: play went on

    // Long past the end of the recording the replay has started again from its file, and the
    // program runs on without a box.
    result = Run(900, open, "choose user_data\\rpl4\\Stage1_00.rpl4_751\n", "again.bmp");
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.errorText;
    EXPECT_GE(ReadFrameLog(m_Folder + "/frames.txt").size(), 900u);
    EXPECT_EQ(result.errorText.find("[box]"), std::string::npos) << result.errorText;
}

// A replay of a play that reached the clear: F1 on the results saves the whole play. Its playback
// comes to the same clear (the clear banner from frame 440) and stops there, the picture standing
// still, until Z (at 700) plays it again from its start under the replay banner. What stands under
// the banner is the project's choice: a project that keeps no rankings for replays, as the demo,
// shows no results there, though the live play showed them; one that keeps them shows the results
// the live play showed.
TEST_F(ReplayRun, APlaybackThatReachesTheClearStopsThereUntilZPlaysItAgain)
{
    WriteStage("Arena", GroundStage("  P        s     G  "));
    std::string record = kChooseFreePlay + "250 down RIGHT\n";
    for (int f = 260; f < 440; f += 12) record += Press(f, "X");
    record += "450 up RIGHT\n" + Press(520, "F1");
    PlayerResult result = Run(560, record, "choose data\\stg4\\Arena.stg4_000\nchoose user_data\\rpl4\\Arena_00.rpl4_751\n", "live.bmp");
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.errorText;
    ASSERT_TRUE(fs::exists(m_Folder + "/user_data/rpl4/Arena_00.rpl4_751")) << result.errorText;
    const Frame live = Dump("live.bmp");
    ASSERT_EQ(live.pixels.size(), 640u * 480u);
    EXPECT_GT(ResultsPanel(live), 10000);
    const Sheet word(m_Folder, "bmp\\Word.bmp");
    EXPECT_EQ(word.Mismatches(live, 256, 192, 0, 64, 128, 32), 0);

    struct Case {
        const char* name;
        bool rankings;   // the project keeps rankings for replays, of the kinds free play keeps
    };
    const Case cases[] = {{"no rankings for replays, as the demo", false}, {"rankings for replays", true}};
    WriteWholeFile(m_Folder + "/dialogs.txt", "choose user_data\\rpl4\\Arena_00.rpl4_751\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.rankings) ChangeSystem([](cEdSystem& s) { s.m_vRanking[3] = s.m_vRanking[2]; });
        result = RunWithInput(800, kChooseReplay + Press(700, "Z"), "playback.bmp", {"--dialogs=dialogs.txt", "--dump-every=20"});
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0) << result.errorText;
        const Frame results = Dump("playback_500.bmp");
        ASSERT_EQ(results.pixels.size(), 640u * 480u);
        EXPECT_EQ(word.Mismatches(results, 256, 192, 0, 64, 128, 32), 0);
        for (const int frame : {560, 600, 680}) {
            SCOPED_TRACE(frame);
            EXPECT_TRUE(Dump("playback_" + std::to_string(frame) + ".bmp").pixels == results.pixels);
        }
        // The very picture of the live play's results, or the clear banner over the stage alone.
        if (c.rankings) {
            EXPECT_TRUE(results.pixels == live.pixels);
        } else {
            EXPECT_EQ(ResultsPanel(results), 0);
            EXPECT_EQ(WhitePixels(results, 0, kHintTop, 640, kHintBottom), 0);
        }
        const Frame again = Dump("playback_780.bmp");
        ASSERT_EQ(again.pixels.size(), 640u * 480u);
        EXPECT_EQ(ReplayBannerMisses(m_Folder, again), 0);
        EXPECT_GT(word.Mismatches(again, 256, 192, 0, 64, 128, 32), 1000);
    }
}

TEST_F(ReplayRun, AStageNameTypedInTheSaveChooserNeverOverwritesTheStage)
{
    constexpr char kStage[] = "data/stg4/Stage1.stg4_000";
    const std::string stageBefore = ReadWholeFile(m_Folder + "/" + kStage);
    ASSERT_FALSE(stageBefore.empty());
    // Free play of the stage; in play F1, and the save chooser is given the stage's own name (an
    // overwrite question would be answered yes, its first button).
    PlayerResult result = Run(360, kChooseFreePlay + "250 down RIGHT\n300 up RIGHT\n" + Press(320, "F1"),
                              "choose data\\stg4\\Stage1.stg4_000\nchoose data\\stg4\\Stage1.stg4_000\n", "saved.bmp");
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.errorText;
    EXPECT_TRUE(ReadWholeFile(m_Folder + "/" + kStage) == stageBefore) << "the stage file was written over";
    // The replay is saved beside it, with the replay extension.
    const std::string replay = ReadWholeFile(m_Folder + "/" + kStage + ".rpl4_751");
    ASSERT_GT(replay.size(), 8u) << result.errorText;
    EXPECT_EQ(replay.substr(0, 4), std::string("\xEF\x02\0\0", 4));
    EXPECT_EQ(result.errorText.find("[box]"), std::string::npos) << result.errorText;

    // The stage still plays: its start banner shows.
    result = Run(170, kChooseFreePlay, "choose data\\stg4\\Stage1.stg4_000\n", "again.bmp");
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.errorText;
    const Frame frame = Dump("again.bmp");
    ASSERT_EQ(frame.pixels.size(), 640u * 480u);
    EXPECT_GT(BannerPixels(frame, 256, 224, 384, 256), 50);
}

TEST_F(ReplayRun, AStageUnderAHostNameIsChosenPlayedAndItsReplaySavedUnderTheNameOffered)
{
    // A stage file whose name code page 932 cannot hold, chosen by that name in free play; F1 in
    // play, and the save chooser offers the replay's name after it, which Enter takes; the
    // title's replay item lists that file as the host names it and opens it.
    fs::copy_file(m_Folder + "/data/stg4/Stage1.stg4_000", m_Folder + "/data/stg4/Odd ü.stg4_000");
    PlayerResult result = Run(360, kChooseFreePlay + "250 down RIGHT\n300 up RIGHT\n" + Press(320, "F1"),
                              "choose data\\stg4\\Odd ü.stg4_000\nkey 13\n", nullptr);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.errorText;
    EXPECT_EQ(result.errorText.find("[box]"), std::string::npos) << result.errorText;
    std::string log = ReadWholeFile(m_Folder + "/dialogs.log");
    EXPECT_NE(log.find("\n  1152 Odd ü_00.rpl4_751\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("?C3"), std::string::npos) << log;
    const std::string replay = ReadWholeFile(m_Folder + "/user_data/rpl4/Odd ü_00.rpl4_751");
    ASSERT_GT(replay.size(), 8u);
    EXPECT_EQ(replay.substr(0, 4), std::string("\xEF\x02\0\0", 4));

    result = Run(170, kChooseReplay, "choose user_data\\rpl4\\Odd ü_00.rpl4_751\n", "replay.bmp");
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.errorText;
    EXPECT_EQ(result.errorText.find("[box]"), std::string::npos) << result.errorText;
    log = ReadWholeFile(m_Folder + "/dialogs.log");
    EXPECT_NE(log.find("\n  Odd ü_00.rpl4_751\n"), std::string::npos) << log;
    const Frame frame = Dump("replay.bmp");
    ASSERT_EQ(frame.pixels.size(), 640u * 480u);
    EXPECT_EQ(ReplayBannerMisses(m_Folder, frame), 0);
}

TEST_F(ReplayRun, AStageWhosePathTakesManyBytesIsChosenOrTypedPlayedAndReplayed)
{
    // Every character code page 932 cannot hold takes six bytes in the program's own form of a
    // path, so 41 "ü" (82 bytes on disk) make the stage's path longer than 260 bytes there. Chosen
    // from the list or typed, the stage plays; F1 saves its replay under the name the save chooser
    // offers, and the replay chooser opens that, chosen or typed: the replay banner shows.
    const std::string stem = Repeated("ü", 41);
    const std::string stage = stem + ".stg4_000";
    const std::string replay = stem + "_00.rpl4_751";
    fs::copy_file(m_Folder + "/data/stg4/Stage1.stg4_000", m_Folder + "/data/stg4/" + stage);
    struct Case {
        const char* name;
        std::string stageDialog;
        std::string replayDialog;
    };
    const Case cases[] = {
        {"chosen", "choose data\\stg4\\" + stage + "\n", "choose user_data\\rpl4\\" + replay + "\n"},
        {"typed", "type " + stage + "\nkey 13\n", "type " + replay + "\nkey 13\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(m_Folder + "/user_data/rpl4/" + replay);
        PlayerResult result = Run(360, kChooseFreePlay + "250 down RIGHT\n300 up RIGHT\n" + Press(320, "F1"),
                                  c.stageDialog + "key 13\n", nullptr);
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0) << result.errorText;
        EXPECT_EQ(result.errorText.find("[box]"), std::string::npos) << result.errorText;
        const std::vector<uint64_t> played = ReadPlayStateHashes(m_Folder + "/frames.txt");
        EXPECT_GT(std::count_if(played.begin(), played.end(), [](uint64_t h) { return h != 0; }), 200) << c.name;
        std::string log = ReadWholeFile(m_Folder + "/dialogs.log");
        EXPECT_NE(log.find("\n  1152 " + replay + "\n"), std::string::npos) << log;
        const std::string bytes = ReadWholeFile(m_Folder + "/user_data/rpl4/" + replay);
        ASSERT_GT(bytes.size(), 8u) << result.errorText;
        EXPECT_EQ(bytes.substr(0, 4), std::string("\xEF\x02\0\0", 4));

        ASSERT_NO_FATAL_FAILURE(ExpectPlaybackFromTheTitle(c.replayDialog));
        const std::string report = ReadWholeFile(m_Folder + "/Report_Game.txt");
        EXPECT_EQ(report.find("too long"), std::string::npos) << report;
    }
}

TEST_F(ReplayRun, AReplayTakesANameOfAllTheBytesTheHostTakesAndALongerOneIsToldInABox)
{
    // The host takes file names of up to 255 bytes (in UTF-8: "ü" two, "ゲ" three), and a replay's
    // name may take them all: saved from play, the title's replay item plays it back. One byte more
    // and the save chooser offers no name; the name given there is refused with a box, nothing is
    // written, and the play goes on.
    struct Case {
        const char* name;
        std::string stem;   // the replay's name is the stem and "_00.rpl4_751" (12 bytes)
        bool saved;
    };
    const Case cases[] = {
        {"255 bytes, mostly ü", Repeated("ü", 121) + "a", true},
        {"255 bytes of ゲ", Repeated("ゲ", 81), true},
        {"256 bytes", Repeated("ü", 122), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_Folder + "/user_data/rpl4");
        fs::create_directories(m_Folder + "/user_data/rpl4");
        const std::string replay = c.stem + "_00.rpl4_751";
        fs::copy_file(m_Folder + "/data/stg4/Stage1.stg4_000", m_Folder + "/data/stg4/" + c.stem + ".stg4_000");
        const std::string dialogs =
            "choose data\\stg4\\" + c.stem + ".stg4_000\nchoose user_data\\rpl4\\" + replay + "\n";
        PlayerResult result =
            Run(400, kChooseFreePlay + "250 down RIGHT\n300 up RIGHT\n" + Press(320, "F1"), dialogs, nullptr);
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0) << result.errorText;
        const std::vector<uint64_t> played = ReadPlayStateHashes(m_Folder + "/frames.txt");
        ASSERT_GE(played.size(), 400u);
        EXPECT_NE(played.back(), 0u) << "the play goes on after the save";
        const std::string log = ReadWholeFile(m_Folder + "/dialogs.log");
        EXPECT_NE(log.find("\n  1152 " + std::string(c.saved ? replay : "") + "\n"), std::string::npos) << log;
        const std::string report = ReadWholeFile(m_Folder + "/Report_Game.txt");
        if (!c.saved) {
            EXPECT_NE(result.errorText.find("[box] セーブ | リプレイファイルのパスが長すぎるため保存できませんでした！"),
                      std::string::npos)
                << result.errorText;
            EXPECT_TRUE(fs::is_empty(m_Folder + "/user_data/rpl4"));
            EXPECT_NE(report.find("_00.rpl4_751 : the replay was not saved, the path is longer than the host takes"),
                      std::string::npos)
                << report;
            continue;
        }
        EXPECT_EQ(result.errorText.find("[box]"), std::string::npos) << result.errorText;
        EXPECT_EQ(report.find("too long"), std::string::npos) << report;
        const std::string bytes = ReadWholeFile(m_Folder + "/user_data/rpl4/" + replay);
        ASSERT_GT(bytes.size(), 8u) << result.errorText;
        EXPECT_EQ(bytes.substr(0, 4), std::string("\xEF\x02\0\0", 4));

        ASSERT_NO_FATAL_FAILURE(ExpectPlaybackFromTheTitle("choose user_data\\rpl4\\" + replay + "\n"));
    }
}

// The frames a replay file holds. After the stage record's end marker come the replay's one field
// (a count of 1, the seed, no strings), then its two value streams and its two run streams, each a
// count and its elements; the runs of the direction word add up to the recorded frames. 0 when the
// file does not read so.
size_t RecordedFrames(const std::string& bytes)
{
    auto u32 = [&bytes](size_t at) {
        uint32_t v = 0;
        for (size_t i = 0; i < 4 && at + i < bytes.size(); ++i) v |= uint32_t(uint8_t(bytes[at + i])) << (8 * i);
        return v;
    };
    for (size_t at = 4; at + 20 <= bytes.size(); ++at) {
        if (u32(at) != 123456789u || u32(at + 4) != 1 || u32(at + 12) != 0) continue;
        size_t next = at + 16;
        const uint32_t nValues0 = u32(next);
        next += 4 + 2 * size_t(nValues0);
        next += 4 + 2 * size_t(u32(next));
        const uint32_t nRuns0 = u32(next);
        next += 4;
        if (nRuns0 != nValues0 || next + 4 * size_t(nRuns0) > bytes.size()) return 0;
        size_t frames = 0;
        for (uint32_t i = 0; i < nRuns0; ++i) frames += u32(next + 4 * size_t(i));
        return frames;
    }
    return 0;
}

// A round of playback: its first frame, and the frames of the attempt, counted from its first, that
// it shows otherwise.
struct PlaybackRound {
    size_t start = 0;
    std::vector<size_t> differ;
};

// The frames of the attempt (counted from its first) that playback from its frame start shows
// otherwise, among the first n.
std::vector<size_t> DifferingFrames(const std::vector<uint64_t>& playback, size_t start,
                                    const std::vector<uint64_t>& attempt, size_t n)
{
    std::vector<size_t> differ;
    for (size_t i = 0; i < n; ++i)
        if (start + i >= playback.size() || playback[start + i] != attempt[i]) differ.push_back(i);
    return differ;
}

// The round of playback that starts in [from, to) and shows the attempt with the fewest frames
// otherwise.
PlaybackRound FindRound(const std::vector<uint64_t>& playback, size_t from, size_t to,
                        const std::vector<uint64_t>& attempt)
{
    PlaybackRound best;
    for (size_t start = from; start < to; ++start) {
        PlaybackRound round{start, DifferingFrames(playback, start, attempt, attempt.size())};
        if (start == from || round.differ.size() < best.differ.size()) best = round;
        if (best.differ.empty()) break;
    }
    return best;
}

// A one-screen stage: a slime to the left of the hero, spikes to his right that take all his HP at
// a touch.
const std::vector<const char*> kSpikeStage = GroundStage("s    P    ^^^       ");
constexpr char kSpikeReplay[] = "user_data\\rpl4\\Spikes_00.rpl4_751";

// Moves, jumps and shots from a frame on, for some 230 frames: the hero walks, the slime falls to
// the shots and bursts, the stage's message goes.
std::string Attempt(int from)
{
    std::string input = Press(from, "Z") + Press(from + 40, "X") + Press(from + 55, "X") + Press(from + 70, "X");
    input += std::to_string(from + 20) + " down LEFT\n" + std::to_string(from + 35) + " up LEFT\n";
    input += std::to_string(from + 100) + " down RIGHT\n" + std::to_string(from + 125) + " up RIGHT\n";
    input += Press(from + 140, "Z") + Press(from + 150, "X") + Press(from + 180, "C");
    input += std::to_string(from + 190) + " down LEFT\n" + std::to_string(from + 230) + " up LEFT\n";
    return input;
}

// An attempt that a replay holds, and how live play reached it.
struct PlaybackCase {
    const char* name;   // of the test case
    std::string play;   // input from the stage's first start on
    int after;          // the attempt starts after this frame
    int saveFrame;      // F1: the attempt ends before this frame
    int direct3d = 1;
    int bpp = 32;
    const char* stage = "Spikes";
    // Frames of live play that the replay does not hold: from the pause key to the resume.
    int pauseFrom = 0, pauseTo = -1;
    int banners = 1;   // shown before the attempt in live play, 79 frames each
    // The stage's first attempt: playback shows its pictures too, up to a pause.
    bool first = false;
};

// The attempts a replay is tried on: the stage's first, and those after a death, a retry, a pause
// or a part, each with what it began with.
std::vector<PlaybackCase> PlaybackCases()
{
    const std::string afterDeath = "250 down RIGHT\n320 up RIGHT\n" + Attempt(460);
    const std::string pausedInItsMiddle =
        "250 down RIGHT\n265 up RIGHT\n" + Press(275, "X") + Press(300, "SPACE") + Press(340, "Z") + Attempt(360);
    return {
        // The stage's first attempt, as it started after the stage's fade-in and banner.
        {.name = "TheFirst", .play = Attempt(200), .after = 100, .saveFrame = 520, .first = true},
        {.name = "TheFirstDirectDrawAt8Bits", .play = Attempt(200), .after = 100, .saveFrame = 520,
         .direct3d = 0, .bpp = 8, .first = true},
        // Right walks the hero into the spikes; the stage starts again after his defeat.
        {"AfterADeath", afterDeath, 320, 720},
        // A few steps and a shot, then the pause menu's retry (down from resume, confirm).
        {"AfterARetryFromThePauseMenu",
         "250 down RIGHT\n265 up RIGHT\n" + Press(275, "X") + Press(300, "SPACE") + Press(315, "DOWN") +
             Press(330, "Z") + Attempt(430),
         330, 690},
        // Left, jump and shot held from the defeat through the new start's banner into play.
        {"WithKeysHeldAcrossItsStart",
         "250 down RIGHT\n320 up RIGHT\n330 down LEFT\n340 down Z\n350 down X\n470 up Z\n480 up X\n500 up LEFT\n" +
             Attempt(520),
         350, 780},
        {"AfterADeathDirectDrawAt8Bits", afterDeath, 320, 720, 0, 8},
        // The stage's first attempt, paused in its middle for 40 frames and resumed.
        {.name = "PausedInItsMiddle", .play = pausedInItsMiddle, .after = 100, .saveFrame = 620,
         .pauseFrom = 300, .pauseTo = 340, .first = true},
        {.name = "PausedInItsMiddleDirectDrawAt8Bits", .play = pausedInItsMiddle, .after = 100,
         .saveFrame = 620, .direct3d = 0, .bpp = 8, .pauseFrom = 300, .pauseTo = 340, .first = true},
        // Without a start banner, live play starts the stage again right after the death.
        {.name = "AfterADeathWithoutAStartBanner", .play = afterDeath, .after = 320, .saveFrame = 720,
         .stage = "Unannounced", .banners = 0},
        // The second part of a stage, after the first part's clear: the part's number, then the
        // start banner.
        {.name = "OfASecondPart", .play = "200 down RIGHT\n220 up RIGHT\n" + Attempt(480), .after = 400,
         .saveFrame = 740, .stage = "Parts-1", .banners = 2},
    };
}

// Each attempt a case of its own: each takes two long runs of the player.
class ReplayPlaybackRun : public ReplayRun, public ::testing::WithParamInterface<PlaybackCase> {};

TEST_P(ReplayPlaybackRun, ShowsEveryFrameOfTheAttemptItHolds)
{
    // Five lives in free play, so that the status bar shows what a death took; backgrounds that
    // scroll by themselves, so that every frame shows how long the stage has been drawn. Colours
    // that cycle with the drawn frames: high in the sky an invincible slime that stays where it
    // is, drawn in the ninth blink colour, whose pulse runs through its four colours in some 120
    // frames under Direct3D, with the range of a distance condition shown around it; the frame
    // of the hero's hit box. Where the palette animation runs (at 8 bits) it turns the colours
    // of the sky, the range and the box instead.
    const auto spikes = [](cEdStage& stage) {
        SpikesTakeAllHP(stage);
        for (cEdStageBackground& background : stage.m_vBackground) {
            background.m_bAutoScrollX = 1;
            background.m_dFactorX = 1.5;
        }
        cEdChara glowing;
        for (const cEdChara& chara : stage.m_vChara)
            if (chara.m_nController == 1) glowing = chara;
        glowing.m_nX = 15;
        glowing.m_nY = 3;
        glowing.m_nFlying = 1;
        glowing.m_nInvincible = 1;
        glowing.m_nInvincibleSub = 9;
        // Its flow for its defeat, which never comes, keeps only a circle of 35 pixels, shown.
        glowing.m_vFlow.resize(1);
        cEdCondition range;
        range.m_nKind = 7;
        range.m_nLeftKind = 1;
        range.m_nRightKind = 1;
        range.m_nRightOwner = 1;
        range.m_nValue = 2;
        range.m_nRightVarIndex = 3;
        range.m_nLeftStatus = 1;
        range.m_nExtra = 6;
        glowing.m_vFlow[0].m_vCondition.push_back(range);
        stage.m_vChara.push_back(glowing);
        stage.m_nHeroBoxValue[0] = 2;
        stage.m_nHeroBoxIndex[0] = 1;
    };
    WriteStage("Spikes", kSpikeStage, spikes);
    // The same stage without its start banner: play starts right after the fade-in.
    WriteStage("Unannounced", kSpikeStage, [&spikes](cEdStage& stage) {
        spikes(stage);
        stage.m_bStartBanner = 0;
    });
    // A stage of two parts: the first is cleared at its goal, one step right of the hero, and
    // goes on to the second without results to confirm; the second is the stage above, which
    // shows the part's number before its start banner.
    WriteStage("Parts-1", GroundStage("    PG              "), [](cEdStage& stage) { stage.m_bSkipResults = 1; });
    WriteStage("Parts-2", kSpikeStage, [&spikes](cEdStage& stage) {
        spikes(stage);
        stage.m_bStageNoBanner = 1;
    });
    FiniteFreePlayLives(5);
    ChangeSystem([](cEdSystem& s) {
        s.m_bSwitch287 = 1;   // blink colours
        s.m_bPaletteCycle = 1;
    });
    const PlaybackCase& c = GetParam();
    const std::string replayFile = m_Folder + "/user_data/rpl4/Spikes_00.rpl4_751";
    SetDisplay(c.direct3d, c.bpp);
    // Live play to F1, which saves the attempt in progress.
    const std::string dialogs =
        "choose data\\stg4\\" + std::string(c.stage) + ".stg4_000\nchoose " + std::string(kSpikeReplay) + "\n";
    fs::remove(replayFile);
    PlayerResult result = Run(c.saveFrame + 20, kChooseFreePlay + c.play + Press(c.saveFrame, "F1"), dialogs,
                              nullptr, "live.txt");
    ASSERT_FALSE(result.timedOut);
    ASSERT_EQ(result.exitCode, 0) << result.errorText;
    const size_t recorded = RecordedFrames(ReadWholeFile(replayFile));
    // Longer than the stage's message is shown (4 seconds), so that it goes during the attempt.
    ASSERT_GT(recorded, 250u) << result.errorText;
    // The attempt: the last frame of its start banner, drawn without the banner, and the
    // recorded frames up to F1 (a key pressed for frame f is first seen in the f + 1st frame
    // of the log, index f), less those of a pause; its pictures and its play states.
    const std::vector<uint64_t> live = ReadFrameHashes(m_Folder + "/live.txt");
    const std::vector<uint64_t> liveStates = ReadPlayStateHashes(m_Folder + "/live.txt");
    const size_t saved = size_t(c.saveFrame);
    const size_t length = recorded + 1;
    const size_t paused = size_t(c.pauseTo + 1 - c.pauseFrom);
    ASSERT_GT(live.size(), saved);
    ASSERT_EQ(liveStates.size(), live.size());
    ASSERT_GT(saved, length + paused + size_t(c.after));
    const size_t liveStart = saved - length - paused;
    std::vector<uint64_t> attempt, attemptStates;
    for (size_t i = liveStart; i < saved; ++i) {
        if (int(i) >= c.pauseFrom && int(i) <= c.pauseTo) continue;
        attempt.push_back(live[i]);
        attemptStates.push_back(liveStates[i]);
    }
    ASSERT_EQ(attempt.size(), length);
    EXPECT_GT(std::set<uint64_t>(attempt.begin(), attempt.end()).size(), 100u);
    EXPECT_GT(std::set<uint64_t>(attemptStates.begin(), attemptStates.end()).size(), 100u);
    // Under a banner the sky scrolls on while play stands still: each banner shows 79
    // pictures of one play state, the state the attempt starts from.
    ASSERT_GT(liveStart, size_t(79 * c.banners));
    for (int b = 0; b < c.banners; ++b) {
        const size_t from = liveStart - size_t(79 * (b + 1));
        EXPECT_EQ(std::set<uint64_t>(live.begin() + std::ptrdiff_t(from), live.begin() + std::ptrdiff_t(from + 79)).size(),
                  79u)
            << "banner " << c.banners - b;
        EXPECT_EQ(std::set<uint64_t>(liveStates.begin() + std::ptrdiff_t(from),
                                     liveStates.begin() + std::ptrdiff_t(from + 79)).size(),
                  1u)
            << "banner " << c.banners - b;
    }
    EXPECT_EQ(liveStates[liveStart - 1], attemptStates[0]);

    // Playback from the title: its first round, then the second after the recording ran out
    // (the title and each replay banner take some 180 and 80 frames).
    result = Run(2 * int(length) + 320, kChooseReplay, "choose " + std::string(kSpikeReplay) + "\n",
                 nullptr, "playback.txt");
    ASSERT_FALSE(result.timedOut);
    ASSERT_EQ(result.exitCode, 0) << result.errorText;
    const std::vector<uint64_t> playback = ReadFrameHashes(m_Folder + "/playback.txt");
    const std::vector<uint64_t> playbackStates = ReadPlayStateHashes(m_Folder + "/playback.txt");
    // The first round starts after the title, the second after the recording ran out: the
    // next frame starts the replay again without being drawn, then come the replay banner's
    // 79 frames. Each holds the attempt's play state on every frame.
    ASSERT_GT(playback.size(), 80 + 2 * length);
    const PlaybackRound first = FindRound(playbackStates, 80, 80 + length, attemptStates);
    EXPECT_EQ(first.differ, std::vector<size_t>{}) << "first round from playback frame " << first.start + 1
                                                   << ", live frame " << liveStart + 1;
    const PlaybackRound second = FindRound(playbackStates, 80 + length, playback.size() - length + 1, attemptStates);
    EXPECT_EQ(second.differ, std::vector<size_t>{}) << "second round from playback frame " << second.start + 1
                                                    << ", live frame " << liveStart + 1;
    EXPECT_EQ(second.start, first.start + length + 1 + 79);
    // The first round of the stage's first attempt shows live play's pictures too, up to
    // where live play paused.
    if (c.first) {
        const size_t same = c.pauseFrom > 0 ? size_t(c.pauseFrom) - liveStart : length;
        EXPECT_EQ(DifferingFrames(playback, first.start, attempt, same), std::vector<size_t>{})
            << "pictures of the first round from playback frame " << first.start + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Attempts, ReplayPlaybackRun, ::testing::ValuesIn(PlaybackCases()),
                         [](const ::testing::TestParamInfo<PlaybackCase>& info) { return std::string(info.param.name); });

}  // namespace
