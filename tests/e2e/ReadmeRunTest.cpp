// The README's words on the keys, the dialogs, the player's files and the exit codes, each held to
// what the player does: Esc in each kind of dialog (nothing in the start and ranking-name dialogs,
// Cancel in a file chooser, a message box's last button, never the program's end), Tab through a
// group of radio buttons and Enter on the focused button, F3 and Z on the results as the options
// have the ranking entered and the ranking table that stands after the entry, the English boxes of
// failed saves, the name of a place's ranking file, a System.ini comment that holds "=", the
// replay name the save chooser offers, a stage file named at start that is not there, the names
// --fail takes, and exit code 2. The dialogs run on the headless host under a dialog script; the
// message boxes, which that host answers from its own list, on the SDL host on a display of the
// test's own, where a key comes as a user's does.
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/Host.h"
#include "tests/CaseGuard.h"
#include "tests/e2e/DemoRun.h"
#include "tests/e2e/Readme.h"
#include "tests/e2e/VirtualDisplay.h"

namespace fs = std::filesystem;

namespace {

// Hero, slime and goal close together: walking right and shooting clears it, and the results
// stand 250 frames after the walk sets off, some 70 frames after play begins.
const std::vector<const char*> kArena = GroundStage("  P        s     G  ");

std::string WalkThroughTheArena(int from)
{
    std::string input = std::to_string(from) + " down RIGHT\n";
    for (int f = from + 10; f < from + 190; f += 12) input += Press(f, "X");
    return input + std::to_string(from + 200) + " up RIGHT\n";
}

// In free play of the arena: the results stand from frame 500.
std::string ClearTheArena() { return kChooseFreePlay + WalkThroughTheArena(250); }

// The title's challenge list, and its first stage played: its play begins some 50 frames later
// than free play's, so the arena there has its results from frame 552.
const std::string kPlayTheFirstChallenge = Press(60, "DOWN") + Press(66, "DOWN") + Press(72, "Z") + Press(130, "Z");

// Title: up twice to the options, confirm.
const std::string kOpenTheOptions = Press(60, "UP") + Press(66, "UP") + Press(72, "Z");
// The options left by X at once, which writes them.
const std::string kLeaveTheOptions = kOpenTheOptions + Press(160, "X");
// The demo's fourth option is the player's name.
const std::string kOpenNameDialog = kOpenTheOptions + Press(160, "DOWN") + Press(166, "DOWN") + Press(172, "DOWN") +
                                    Press(184, "Z");

class ReadmeRun : public DemoProjectRun {
protected:
    ReadmeRun() : DemoProjectRun("readme") {}
    // The player's files of the runs before are gone; the folders of some stay, empty.
    void ForgetThePlayersFiles(const std::vector<const char*>& folders = {})
    {
        fs::remove_all(m_Folder + "/user_data");
        for (const char* folder : folders) fs::create_directories(m_Folder + "/user_data/" + folder);
    }
    // A run on the input and dialog scripts; its dialog log is dialogs.log, its frame log
    // frames.txt.
    PlayerResult Run(int frames, const std::string& input, const std::string& dialogs)
    {
        fs::remove(m_Folder + "/dialogs.log");
        fs::remove(m_Folder + "/frames.txt");
        WriteWholeFile(m_Folder + "/dialogs.txt", dialogs);
        return RunWithInput(frames, input, "shot.bmp",
                            {"--dialogs=dialogs.txt", "--dialog-log=dialogs.log", "--frame-log=frames.txt"});
    }
    void AskForTheDrawingMode()
    {
        WriteWholeFile(m_Folder + "/System.ini", "Direct3D=2\nWindowMode=1\nBpp=32\nVSync=0\nShowFps=0\nExit\n");
    }
    // The player's files forgotten but for the options, with this ranking setting (the demo's: 0
    // "Ask for a name", 2 "Automatic, ask for a name") and the rest as a new option file has it.
    void EnterRankingsBy(int mode)
    {
        std::string options("\xEF\x02\0\0\x04\0\0\0\0\0\0\0\x01\0\0\0\x07\0\0\0", 20);
        options += std::string(1, char(mode)) + std::string("\0\0\0\x01\0\0\0\x04\0\0\0aaa\0", 15);
        ForgetThePlayersFiles({""});
        WriteWholeFile(m_Folder + "/user_data/Option.dat", options);
    }
    std::string DialogLog() const { return ReadWholeFile(m_Folder + "/dialogs.log"); }
    size_t Frames() const { return ReadFrameLog(m_Folder + "/frames.txt").size(); }
};

// Each case presses Esc in its dialog and then takes a step that leaves a mark only where the
// dialog is still open after Esc: a button pressed, a name typed, a file chosen.
struct EscCase {
    const char* name;
    bool bAsks;              // System.ini asks for the drawing mode with the start dialog
    std::string input;
    std::string dialogs;     // the dialog script: Esc, then the step
    int frames;
    const char* dialog;      // what the dialog log shows of the dialog
    bool (*marked)(const std::string& folder, const PlayerResult& result);
    bool bStays;             // Esc leaves the dialog open
    const char* readme;      // the README's words for what Esc does there
};

}  // namespace

TEST_F(ReadmeRun, EscDoesNothingInTheProgramsDialogsCancelsAFileChooserAndNeverQuits)
{
    WriteStage("Arena", kArena);
    const char* const kNothing = "In the start dialog and the ranking-name dialog Esc does nothing";
    const char* const kBackToTheTitle =
        "It cancels a file chooser, as its Cancel button does: free play and Replay go back to the title";
    const EscCase cases[] = {
        {"start dialog", true, "", "key 27\nclick 1003\nclick 1000\n", 30, "dialog 103 ",
         [](const std::string& folder, const PlayerResult&) {
             return ReadWholeFile(folder + "/user_data/Boot.dat") == BootRecord(0, 0);
         },
         true, kNothing},
        {"name dialog of the options", false, kOpenNameDialog + Press(200, "X"), "key 27\ntype xyz\nclick 1000\n", 240,
         "dialog 102 ",
         [](const std::string& folder, const PlayerResult&) {
             return ReadWholeFile(folder + "/user_data/Option.dat").ends_with(std::string("xyz\0", 4));
         },
         true, kNothing},
        {"name dialog of a ranking (F3 on the results)", false, ClearTheArena() + Press(520, "F3"),
         "choose data\\stg4\\Arena.stg4_000\nkey 27\ntype xyz\nclick 1000\n", 600, "dialog 102 ",
         [](const std::string& folder, const PlayerResult&) {
             return ReadWholeFile(folder + "/user_data/free/Arena.rkg").find("xyz") != std::string::npos;
         },
         true, kNothing},
        {"stage chooser of free play", false, kChooseFreePlay, "key 27\nchoose data\\stg4\\Arena.stg4_000\n", 200,
         "ステージファイルの読み込み",
         [](const std::string& folder, const PlayerResult&) {
             for (const uint64_t hash : ReadPlayStateHashes(folder + "/frames.txt"))
                 if (hash != 0) return true;
             return false;
         },
         false, kBackToTheTitle},
        // The file chosen is no replay: opened, it would be refused with a box.
        {"replay chooser of the title", false, kChooseReplay, "key 27\nchoose user_data\\rpl4\\Old_00.rpl4_751\n", 200,
         "リプレイファイルの読み込み",
         [](const std::string&, const PlayerResult& result) { return result.errorText.find("[box]") != std::string::npos; },
         false, kBackToTheTitle},
        {"replay save chooser (F1 on the results)", false, ClearTheArena() + Press(520, "F1"),
         "choose data\\stg4\\Arena.stg4_000\nkey 27\nchoose user_data\\rpl4\\Arena_00.rpl4_751\n", 600,
         "リプレイファイルの保存",
         [](const std::string& folder, const PlayerResult&) {
             return fs::exists(folder + "/user_data/rpl4/Arena_00.rpl4_751");
         },
         false, "and after F1 or F2 play goes on with no replay saved"},
    };
    for (const EscCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.bAsks) {
            AskForTheDrawingMode();
        } else {
            SetDisplay(1, 32);
        }
        ForgetThePlayersFiles({"rpl4"});
        WriteWholeFile(m_Folder + "/user_data/rpl4/Old_00.rpl4_751", "no replay");
        const PlayerResult result = Run(c.frames, c.input, c.dialogs);
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0) << result.errorText;
        EXPECT_NE(DialogLog().find(c.dialog), std::string::npos) << "the dialog never opened";
        // Esc did not end the program: it played on to its frame limit.
        EXPECT_GE(Frames(), size_t(c.frames));
        EXPECT_EQ(c.marked(m_Folder, result), c.bStays) << (c.bStays ? "Esc closed the dialog" : "Esc left the dialog open");
        ExpectSaidByTheReadme(c.readme);
    }
    ExpectSaidByTheReadme("Esc does not quit the program there.");
}

// The start dialog opens with the focus on its default button, Start, and the drawing mode of
// Boot.dat checked. Tab moves on to Stop, then to the group of drawing modes, one stop at its
// checked button, where an arrow key checks the other; Enter there presses Start. One Tab more
// leaves the group for the check box, which Space ticks.
TEST_F(ReadmeRun, TabStopsOnceAtARadioGroupAndEnterPressesTheFocusedOrTheDefaultButton)
{
    struct Case {
        const char* name;
        std::string boot;      // Boot.dat as the dialog opens ("" for none)
        const char* dialogs;
        std::string chosen;    // Boot.dat once the dialog is left; "" when Stop ended the run
    };
    const Case cases[] = {
        {"Start has the focus", "", "key 13\n", BootRecord(1, 0)},
        {"Tab gives Stop the focus", "", "key 9\nkey 13\n", ""},
        {"Tab twice reaches the checked drawing mode, Right checks the other", "", "key 9\nkey 9\nkey 39\nkey 13\n",
         BootRecord(0, 0)},
        {"the same from the other mode", BootRecord(0, 0), "key 9\nkey 9\nkey 39\nkey 13\n", BootRecord(1, 0)},
        {"Tab twice and Enter keeps the checked one", BootRecord(0, 0), "key 9\nkey 9\nkey 13\n", BootRecord(0, 0)},
        {"a third Tab leaves the group for the check box", "", "key 9\nkey 9\nkey 9\nkey 32\nkey 13\n",
         BootRecord(1, 1)},
    };
    AskForTheDrawingMode();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ForgetThePlayersFiles({""});
        if (!c.boot.empty()) WriteWholeFile(m_Folder + "/user_data/Boot.dat", c.boot);
        const PlayerResult result = Run(30, "", c.dialogs);
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0) << result.errorText;
        EXPECT_EQ(ReadWholeFile(m_Folder + "/user_data/Boot.dat"), c.chosen.empty() ? c.boot : c.chosen);
        if (!c.chosen.empty()) {
            EXPECT_GE(Frames(), 30u);
        } else {
            EXPECT_EQ(Frames(), 0u);
        }
    }
    ExpectSaidByTheReadme("Enter presses the push button that has the focus, or the default button when none has it.");
    ExpectSaidByTheReadme("A group of radio buttons is one stop of Tab, its checked button, and there the arrow keys "
                          "choose another button of the group: the start dialog opens with the focus on its start "
                          "button, so Enter starts with the drawing mode that is checked, and Tab, Tab, Right, Enter "
                          "starts with the other one.");
}

// The options' ranking setting (the demo's: 0 "Ask for a name", 2 "Automatic, ask for a name"),
// and the key pressed on the results: the ranking file is written where that key enters the
// ranking, the name asked for where the setting asks for one.
TEST_F(ReadmeRun, F3EntersTheRankingUnlessTheOptionsHaveItEnteredAutomaticallyThenZDoes)
{
    WriteStage("Arena", kArena);
    struct Case {
        int mode;
        const char* key;
        bool bEntered;
    };
    const Case cases[] = {{0, "F3", true}, {0, "Z", false}, {2, "F3", false}, {2, "Z", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.key);
        EnterRankingsBy(c.mode);
        const PlayerResult result =
            Run(600, ClearTheArena() + Press(520, c.key), "choose data\\stg4\\Arena.stg4_000\ntype xyz\nclick 1000\n");
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0) << result.errorText;
        EXPECT_EQ(ReadWholeFile(m_Folder + "/user_data/free/Arena.rkg").find("xyz") != std::string::npos, c.bEntered);
        EXPECT_EQ(DialogLog().find("dialog 102 ") != std::string::npos, c.bEntered);
    }
    ExpectSaidByTheReadme("| F3 | | on the results, enter the ranking; where the options have the ranking entered "
                          "automatically, Z enters it instead as it leaves the results |");
    ExpectSaidByTheReadme("with either \"Automatic\" setting F3 does nothing, and Z enters them");
}

// The entry made, the ranking table stands in place of the results: in free play of the arena the
// first Z closes it and shows the results again, the second starts the stage again under its
// banner. Where the options have the ranking entered automatically, the Z that enters it shows the
// table, and the next Z closes it and leaves the results. Each case is seen at the frame given.
TEST_F(ReadmeRun, AfterTheEntryTheRankingTableStandsUntilZAndTheNextZGoesOn)
{
    WriteStage("Arena", kArena);
    struct Case {
        const char* name;
        int mode;
        std::string keys;   // on the results
        int frame;
        bool bTable, bResults, bAgain;
    };
    const Case cases[] = {
        {"F3", 0, Press(520, "F3"), 570, true, false, false},
        {"F3, Z", 0, Press(520, "F3") + Press(580, "Z"), 610, false, true, false},
        {"F3, Z, Z", 0, Press(520, "F3") + Press(580, "Z") + Press(620, "Z"), 700, false, false, true},
        {"automatic: Z", 2, Press(520, "Z"), 570, true, false, false},
        {"automatic: Z, Z", 2, Press(520, "Z") + Press(620, "Z"), 700, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnterRankingsBy(c.mode);
        const PlayerResult result =
            Run(c.frame, ClearTheArena() + c.keys, "choose data\\stg4\\Arena.stg4_000\ntype xyz\nclick 1000\n");
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0) << result.errorText;
        const Frame frame = Dump("shot.bmp");
        ASSERT_EQ(frame.pixels.size(), 640u * 480u);
        EXPECT_EQ(RankingTable(frame) > 20000, c.bTable);
        EXPECT_EQ(ResultsPanel(frame) > 10000, c.bResults);
        EXPECT_EQ(StartBanner(frame) > 50, c.bAgain);
    }
    ExpectSaidByTheReadme("F3 enters them in the stage's rankings under a name of at most three letters (the name "
                          "field takes no more), and the ranking table then stands in their place: the first Z closes "
                          "it and shows the results again, and the second goes on.");
    ExpectSaidByTheReadme("with either \"Automatic\" setting F3 does nothing, and Z enters them: the table stands in "
                          "place of the results, and the next Z closes it and goes on.");
}

// With English=1 the box of every save that fails is in English. A folder stands at the name of the
// file a save writes (a story slot from the map menu, the options as they are left, the rankings
// after F3 and the challenge's records as a challenge stage's results are left); a replay's name
// is one byte longer than the host takes.
TEST_F(ReadmeRun, EveryFailedSaveIsToldInEnglishUnderEnglishOne)
{
    WriteStage("Arena", kArena);
    WriteStage("c01-1", kArena);
    const std::string stem = Repeated("ü", 122);
    fs::copy_file(m_Folder + "/data/stg4/Arena.stg4_000", m_Folder + "/data/stg4/" + stem + ".stg4_000");
    struct Case {
        const char* name;
        std::vector<const char*> blocked;   // the files of user_data that a folder stands at
        std::string input;
        std::string dialogs;
        int frames;
        std::vector<const char*> boxes;
    };
    const Case cases[] = {
        {"a story slot", {"story/Story01.dat"},
         Press(60, "Z") + Press(100, "X") + Press(150, "Z") + Press(165, "Z") + Press(175, "UP") + Press(185, "Z"), "",
         260, {"Could not save to slot 1.\n"}},
        {"the options", {"Option.dat"}, kLeaveTheOptions, "", 240, {"Could not save the options.\n"}},
        {"the rankings and the challenge's records", {"challenge/c01.rkg", "challenge/Challenge.dat"},
         kPlayTheFirstChallenge + WalkThroughTheArena(302) + Press(572, "F3") + Press(640, "Z") + Press(680, "Z"),
         "type xyz\nclick 1000\n", 760, {"Could not save the rankings.\n", "Could not save the challenge records.\n"}},
        {"a replay", {}, ClearTheArena() + Press(520, "F1"),
         "choose data\\stg4\\" + stem + ".stg4_000\nchoose user_data\\rpl4\\" + stem + "_00.rpl4_751\n", 600,
         {"Could not save the replay: the path of its file is too long. |"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteWholeFile(m_Folder + "/System.ini", "Direct3D=1\nWindowMode=1\nBpp=32\nVSync=0\nShowFps=0\nEnglish=1\nExit\n");
        ForgetThePlayersFiles(c.blocked);
        const PlayerResult result = Run(c.frames, c.input, c.dialogs);
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0) << result.errorText;
        for (const char* box : c.boxes)
            EXPECT_NE(result.errorText.find(std::string("[box] Save | ") + box), std::string::npos) << result.errorText;
        EXPECT_EQ(result.errorText.find("セーブ"), std::string::npos) << result.errorText;
    }
    ExpectSaidByTheReadme("the box of every save that failed (into a story slot, of the challenge's records, of the "
                          "rankings, of the options, of a replay)");
}

// A place's rankings are kept in one file named after the stage file its play starts with, less
// the part number "-1": the riverside path's two parts (arenas here) share Stage2.rkg, in the story
// and in free play, and the first challenge stage's file, c01-1, writes c01.rkg. F3 is pressed on
// the last part's results.
TEST_F(ReadmeRun, ARankingFileIsNamedAfterThePlaceNotAfterEachStageFile)
{
    WriteStage("Stage2-1", kArena);
    WriteStage("Stage2-2", kArena);
    WriteStage("c01-1", kArena);
    struct Case {
        const char* name;
        std::string input;
        std::string dialogs;
        int frames;
        const char* folder;    // of user_data
        const char* file;      // the one file it holds
    };
    // Z leaves the first part's results; the second part's play begins 101 frames later.
    const Case cases[] = {
        {"the story", WalkToTheRiverside() + Press(180, "UP") + Press(190, "Z") + WalkThroughTheArena(361) +
                          Press(630, "Z") + WalkThroughTheArena(801) + Press(1070, "F3"),
         "type xyz\nclick 1000\n", 1110, "story", "Stage2.rkg"},
        {"free play", kChooseFreePlay + WalkThroughTheArena(250) + Press(520, "Z") + WalkThroughTheArena(691) +
                          Press(960, "F3"),
         "choose data\\stg4\\Stage2-1.stg4_000\ntype xyz\nclick 1000\n", 1000, "free", "Stage2.rkg"},
        {"a challenge", kPlayTheFirstChallenge + WalkThroughTheArena(302) + Press(572, "F3"), "type xyz\nclick 1000\n",
         620, "challenge", "c01.rkg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ForgetThePlayersFiles();
        const PlayerResult result = Run(c.frames, c.input, c.dialogs);
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0) << result.errorText;
        std::vector<std::string> rankings;
        for (const auto& entry : fs::directory_iterator(m_Folder + "/user_data/" + c.folder))
            if (entry.path().extension() == ".rkg") rankings.push_back(entry.path().filename().string());
        EXPECT_EQ(rankings, std::vector<std::string>{c.file});
        EXPECT_NE(ReadWholeFile(m_Folder + "/user_data/" + c.folder + "/" + c.file).find("xyz"), std::string::npos);
    }
    ExpectSaidByTheReadme("| `user_data\\story\\<place>.rkg`, and the same in `challenge\\` and `free\\` | the rankings of "
                          "a place, one file per place in each game mode, named after the stage file its play starts "
                          "with, without the part number `-1` (`Stage1.rkg`; `Stage2.rkg` for both parts of the "
                          "riverside path, `Stage2-1` and `Stage2-2`; `c01.rkg` for `c01-1`) |");
}

// The save chooser after F1 offers the first name of _00 to _88 that no file has, the digits
// running 0 to 8, and the last when every one is taken; the run leaves it by its default, Cancel.
TEST_F(ReadmeRun, TheSaveChooserOffersTheFirstFreeReplayNameCountedWithTheDigitsZeroToEight)
{
    WriteStage("Arena", kArena);
    struct Case {
        const char* name;
        int taken;   // of the 81 names in their order
        const char* offered;
    };
    const Case cases[] = {{"none taken", 0, "Arena_00"}, {"_00 to _08 taken", 9, "Arena_10"}, {"all taken", 81, "Arena_88"}};
    SetDisplay(1, 32);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ForgetThePlayersFiles({"rpl4"});
        for (int n = 0; n < c.taken; ++n)
            WriteWholeFile(m_Folder + "/user_data/rpl4/Arena_" + std::to_string(n / 9) + std::to_string(n % 9) + ".rpl4_751",
                           "taken");
        const PlayerResult result = Run(560, ClearTheArena() + Press(520, "F1"), "choose data\\stg4\\Arena.stg4_000\n");
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0) << result.errorText;
        const std::string log = DialogLog();
        EXPECT_NE(log.find("リプレイファイルの保存"), std::string::npos) << log;
        EXPECT_NE(log.find(std::string("\n  1152 ") + c.offered + ".rpl4_751\n"), std::string::npos) << log;
    }
    ExpectSaidByTheReadme("the save chooser offers the first free name of `_00` to `_88`, counted with the digits 0 to 8 "
                          "alone, so that `_10` follows `_08`; `_88` when all are taken");
}

// A System.ini line's rest after the value: a comment, unless it holds "=". In a window the depth
// must be the desktop's 32, so a Bpp of 16 read from the rest stops the start-up.
TEST(ReadmeRunSettings, TheRestOfASystemIniLineThatHoldsAnEqualsSignIsReadAsOneMoreSetting)
{
    struct Case {
        const char* line;
        bool bRefused;
    };
    const Case cases[] = {{"Bpp=32 Bpp=16", true}, {"Bpp=32/Bpp=16", true}, {"Bpp=32 / Bpp=16", false},
                          {"Bpp=32 / 16 would be refused", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TestProjectSpec spec;
        spec.systemIni = std::string("Direct3D=1\nWindowMode=1\n") + c.line + "\nShowFps=0\nExit\n";
        const std::string folder = MakeTempFolder("project");
        WriteTestProject(folder, spec);
        const PlayerResult result = RunPlayer(folder, {"--frames=10", "--frame-log=frames.txt"}, MakeTempFolder("runtime"));
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, c.bRefused ? 1 : 0) << result.errorText;
        EXPECT_EQ(result.errorText.find("start-up failed: the display mode of System.ini is refused") != std::string::npos,
                  c.bRefused)
            << result.errorText;
        EXPECT_EQ(ReadFrameLog(folder + "/frames.txt").size() >= 10, !c.bRefused);
    }
    ExpectSaidByTheReadme("(`Bpp=32 Bpp=16` gives 16, while `Bpp=32 / Bpp=16` keeps 32, the second key being `/Bpp`)");
}

// A stage file named at start, on the command line or as FreeStage. One that is not there is passed
// over: the run shows, frame for frame, what a start that names none shows (the title), says
// nothing on standard error and ends as that one does; the report log alone tells of it. One that
// is there but is no stage file (a folder) is refused with a box, and the start-up ends with 1.
TEST_F(ReadmeRun, AStageFileNamedAtStartThatIsNotThereIsPassedOverAndTheTitleShows)
{
    struct Case {
        const char* name;
        const char* freeStage;   // System.ini's FreeStage ("" for none)
        const char* named;       // on the command line ("" for nothing)
        int exitCode;
        const char* report;      // in the report log (UTF-8)
        const char* said;        // on standard error ("" for nothing)
    };
    const Case cases[] = {
        {"not there, on the command line", "", "data\\stg4\\NoSuch.stg4_000", 0,
         "「data\\stg4\\NoSuch.stg4_000」の読み込みに失敗しました！", ""},
        {"not there, as FreeStage", "data\\stg4\\Gone.stg4_000", "", 0,
         "「data\\stg4\\Gone.stg4_000」の読み込みに失敗しました！", ""},
        {"a folder, on the command line", "", "bmp", 1, "start-up failed: the stage file bmp cannot be started",
         "[box] エラー | ステージファイル bmp の読み込みに失敗しました！"},
    };
    const std::string kIni = "Direct3D=1\nWindowMode=1\nBpp=32\nVSync=0\nShowFps=0\n";
    const auto run = [&](const char* freeStage, const char* named) {
        const std::string freeStageLine = *freeStage ? std::string("FreeStage=") + freeStage + "\n" : "";
        WriteWholeFile(m_Folder + "/System.ini", kIni + freeStageLine + "Exit\n");
        fs::remove(m_Folder + "/frames.txt");
        std::vector<std::string> args = {"--frame-log=frames.txt"};
        if (*named) args.push_back(named);
        return RunWithInput(120, "", "shot.bmp", args);
    };
    const PlayerResult plain = run("", "");
    ASSERT_FALSE(plain.timedOut);
    EXPECT_EQ(plain.exitCode, 0) << plain.errorText;
    const std::vector<uint64_t> title = ReadFrameHashes(m_Folder + "/frames.txt");
    ASSERT_GE(title.size(), 120u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PlayerResult result = run(c.freeStage, c.named);
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.errorText;
        const std::vector<uint64_t> frames = ReadFrameHashes(m_Folder + "/frames.txt");
        if (c.exitCode == 0) {
            EXPECT_EQ(result.errorText, "");
            EXPECT_EQ(frames, title);
        } else {
            EXPECT_NE(result.errorText.find(c.said), std::string::npos) << result.errorText;
            EXPECT_TRUE(frames.empty());
        }
        const std::string report = Cp932ToUtf8(ReadWholeFile(m_Folder + "/Report_Game.txt"));
        EXPECT_NE(report.find(c.report), std::string::npos) << report;
    }
    ExpectSaidByTheReadme("A name that names no file (here, or as `FreeStage` in `System.ini`) is passed over: the "
                          "title shows, as without it, and the run goes on and ends as any other does (`0` when the "
                          "program is closed); nothing is said on standard error, and only `Report_Game.txt` says so");
    ExpectQuotedByTheReadme("「data\\stg4\\NoSuch.stg4_000」の読み込みに失敗しました！");
    ExpectSaidByTheReadme("a stage file named on the command line (or by `FreeStage` in `System.ini`) is there but "
                          "cannot be started (a folder, or a file that is no stage file: a box says so first)");
}

// Each name --fail takes makes its part fail, as a run shows it: where the start-up cannot go on
// without the part, it ends with 1 and says why; the others say it on standard error or in the
// report log, and play on.
TEST_F(ReadmeRun, EachNameThatFailTakesMakesItsPartFail)
{
    struct Case {
        const char* name;
        int direct3d;          // System.ini's drawing mode
        std::string input;
        int exitCode;
        bool bReport;          // said in the report log (UTF-8), else on standard error
        const char* said;
        const char* readme;    // the README's words for it
    };
    const Case cases[] = {
        {"direct3d", 1, "", 0, true, "ビデオカードがDirectX9をサポートしていません！",
         "`direct3d`, Direct3D cannot be started;"},
        {"directdraw", 0, "", 1, false, "start-up failed: the graphics cannot be started",
         "`directdraw`, DirectDraw cannot be started;"},
        {"sound", 1, "", 1, false, "start-up failed: the sound device cannot be opened",
         "`sound`, the sound device does not open;"},
        {"thread", 1, "", 1, false, "start-up failed: the game thread cannot be started",
         "`thread`, the next thread the player starts cannot be made;"},
        {"folder-flush", 1, kLeaveTheOptions, 0, true,
         "user_data\\Option.dat : written, but the disk did not confirm the flush of its folder",
         "`folder-flush`, the disk does not confirm the next flush of a folder after a save's rename;"},
        {"copy-entry", 1, "", 0, false,
         "cannot be written: the disk took only part of it; a second start will not be noticed",
         "`copy-entry`, the copy lock's entry is written only in part the next time one is made;"},
        {"copy-entry-rewrite", 1, "", 0, false,
         "cannot be written: the disk took only part of it; this copy lets its entry go",
         "`copy-entry-rewrite`, the same when the entry is written again as the main window comes;"},
        {"copy-entry-make", 1, "", 0, false,
         "single-copy check: no entry can be made beside the lock file ",
         "`copy-entry-make`, the next entry beside the copy lock cannot be made, as in a runtime folder with no room "
         "for a new file)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetDisplay(c.direct3d, 32);
        const PlayerResult result = RunWithInput(240, c.input, "shot.bmp", {std::string("--fail=") + c.name});
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.errorText;
        const std::string said = c.bReport ? Cp932ToUtf8(ReadWholeFile(m_Folder + "/Report_Game.txt")) : result.errorText;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        ExpectSaidByTheReadme(c.readme);
    }
    ExpectSaidByTheReadme("on either host `--fail=LIST` (for tests: what is to fail, a list of names separated by commas:");
}

// The options for tests name a file the run cannot read or write, or a script holds a line it
// cannot take: the run ends at once with code 2, standard error saying why, and nothing played.
TEST(ReadmeRunExitCodes, AScriptOrRecordingFileThatCannotBeUsedEndsTheRunWithTwo)
{
    struct Case {
        const char* name;
        const char* option;
        const char* input;     // input.txt
        const char* dialogs;   // dialogs.txt
        const char* said;      // on standard error
    };
    const Case cases[] = {
        {"no input script", "--input=missing.txt", "", "", "input script: cannot open input script missing.txt"},
        {"a folder as the input script", "--input=a folder", "", "",
         "input script: cannot read input script a folder: Is a directory"},
        {"an input line it cannot take", "--input=input.txt", "12 jump\n", "", "input script line 1: 12 jump"},
        {"no dialog script", "--dialogs=missing.txt", "", "", "dialog script: cannot open dialog script missing.txt"},
        {"a folder as the dialog script", "--dialogs=a folder", "", "",
         "dialog script: cannot read dialog script a folder: Is a directory"},
        {"a dialog line it cannot take", "--dialogs=dialogs.txt", "", "press OK\n", "dialog script line 1: unknown action"},
        {"a recording it cannot write", "--record-sound=no folder/sound.wav", "", "", "sound recording: cannot write"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = MakeTempFolder("project");
        WriteTestProject(folder, TestProjectSpec{});
        WriteWholeFile(folder + "/input.txt", c.input);
        WriteWholeFile(folder + "/dialogs.txt", c.dialogs);
        ASSERT_TRUE(std::filesystem::create_directory(folder + "/a folder"));
        const PlayerResult result =
            RunPlayer(folder, {c.option, "--frames=10", "--frame-log=frames.txt"}, MakeTempFolder("runtime"));
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 2) << result.errorText;
        EXPECT_NE(result.errorText.find(c.said), std::string::npos) << result.errorText;
        EXPECT_TRUE(ReadFrameLog(folder + "/frames.txt").empty());
    }
    ExpectSaidByTheReadme("- `2`: a file named by `--input`, `--dialogs` or `--record-sound` cannot be read or written, "
                          "or a line of the input or dialog script cannot be read (standard error names it).");
}

namespace {

// The run has ended (it is left for WaitPlayer to collect).
bool Ended(int pid)
{
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// A dialog or box stands on the screen: its light grey face, which the player's screen behind it
// never shows this much of.
bool ShowsADialog(const std::vector<uint32_t>& screen)
{
    size_t face = 0;
    for (const uint32_t pixel : screen) face += pixel == 0xF0F0F0u;
    return face > 2000;
}

// Waits until the screen shows a box other than the one shown before (none: empty), and returns
// that screen; empty when the run ended first, or at the case's guard.
std::vector<uint32_t> WaitForANewBox(const std::string& display, const std::vector<uint32_t>& before, int pid)
{
    std::vector<uint32_t> screen;
    const auto shown = [&] { return ShowsADialog(screen) && screen != before; };
    WaitUntilOrGuard(
        [&] {
            screen = Ended(pid) ? std::vector<uint32_t>() : ScreenPixels(display);
            return screen.empty() || shown();
        },
        50);
    return shown() ? screen : std::vector<uint32_t>();
}

}  // namespace

// A project without its data folder but with the default one, on the SDL host: the question
// whether to make the folder (Yes is its default button) takes Esc as No, so nothing is made, and
// the box that says the folder is missing, with OK alone, takes Esc as OK: the start-up ends as a
// refused one does. A run where Esc took the question's Yes plays, and ends at its frame limit.
TEST(ReadmeRunOnADisplay, EscAnswersAMessageBoxWithItsLastButton)
{
    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start (scripts/install-deps.sh installs it)";
    PlayerEnvironment env = UserEnvironment(display.Name());
    // This machine may have no sound card; the sound is not what the run is about.
    env.set.emplace_back("SDL_AUDIODRIVER", "dummy");
    TestProjectSpec spec;
    spec.withData = false;
    spec.withDefault = true;
    const std::string folder = MakeTempFolder("project");
    WriteTestProject(folder, spec);
    const std::string errors = MakeTempFolder("errors") + "/stderr.txt";
    const int pid = StartPlayer(folder, {"--frames=300"}, MakeTempFolder("runtime"), errors, env);
    ASSERT_GT(pid, 0);

    const std::vector<uint32_t> question = WaitForANewBox(display.Name(), {}, pid);
    EXPECT_FALSE(question.empty()) << "no box asked whether to make the data folder";
    if (!question.empty()) {
        EXPECT_EQ(PressKeyInShownWindows(display.Name(), "Escape"), 1);
        const std::vector<uint32_t> failure = WaitForANewBox(display.Name(), question, pid);
        EXPECT_FALSE(failure.empty()) << "no box said that the data folder is missing";
        if (!failure.empty()) {
            EXPECT_EQ(PressKeyInShownWindows(display.Name(), "Escape"), 1);
        }
    }
    const PlayerResult result = WaitPlayer(pid, errors);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 1) << result.errorText;
    EXPECT_NE(result.errorText.find("start-up failed: the data folder is missing and cannot be made from the default folder"),
              std::string::npos)
        << result.errorText;
    EXPECT_FALSE(fs::exists(folder + "/data"));
    ExpectSaidByTheReadme("It answers a message box with its last button: No in a box that asks Yes or No, OK in one "
                          "with OK alone.");
}
