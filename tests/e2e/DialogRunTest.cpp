// Whole-program runs of the player's dialogs on the headless host: the start dialog before the
// graphics start, the name dialog from the options, and the stage chooser of free play. The
// dialogs are driven by a dialog script; the player writes what they showed to a dialog log.
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/e2e/PlayerRun.h"
#include "tests/e2e/TestProject.h"

namespace fs = std::filesystem;

namespace {

struct DialogRun {
    std::string folder;
    std::string runtime;
    PlayerResult result;
    std::string log;   // the dialog log
    size_t frames = 0;
};

// A run's project made from spec, in a folder of its own.
DialogRun NewDialogRun(const TestProjectSpec& spec)
{
    DialogRun run;
    run.folder = MakeTempFolder("dialogs");
    run.runtime = MakeTempFolder("runtime");
    WriteTestProject(run.folder, spec);
    return run;
}

// The same with a stage folder to put stage files in.
DialogRun NewStageChoosingRun()
{
    DialogRun run = NewDialogRun(TestProjectSpec{});
    fs::create_directories(run.folder + "/data/stg4");
    return run;
}

// Runs the player in the folder (made from spec when it is empty) with a dialog script and an
// input script.
DialogRun RunDialogs(DialogRun run, const TestProjectSpec& spec, const std::string& dialogs, const std::string& input,
              int frameLimit)
{
    if (run.folder.empty()) run = NewDialogRun(spec);
    WriteWholeFile(run.folder + "/dialogs.txt", dialogs);
    WriteWholeFile(run.folder + "/input.txt", input);
    fs::remove(run.folder + "/dialog_log.txt");
    fs::remove(run.folder + "/frames.txt");
    run.result = RunPlayer(run.folder,
                           {"--dialogs=dialogs.txt", "--dialog-log=dialog_log.txt", "--input=input.txt",
                            "--frame-log=frames.txt", "--frames=" + std::to_string(frameLimit)},
                           run.runtime);
    run.log = ReadWholeFile(run.folder + "/dialog_log.txt");
    run.frames = ReadFrameLog(run.folder + "/frames.txt").size();
    return run;
}

TestProjectSpec AskingProject(bool english)
{
    TestProjectSpec spec;
    spec.systemIni = std::string("Direct3D=2\nWindowMode=1\nShowFps=0\n") + (english ? "English=1\n" : "") + "Exit\n";
    return spec;
}

// The display report names the Direct3D device's DDI level only when Direct3D draws.
bool DrewWithDirect3D(const DialogRun& run)
{
    return ReadWholeFile(run.folder + "/Report_Game.txt").find("DDI : 9") != std::string::npos;
}

TEST(DialogRun, StartDialogChoosesTheDrawingModeAndStoresIt)
{
    struct Case {
        const char* name;
        const char* script;
        int drawingMode;
        int dontAsk;
    };
    const Case cases[] = {
        {"start as offered", "click 1000\n", 1, 0},
        {"DirectDraw", "click 1003\nclick 1000\n", 0, 0},
        {"Enter presses start", "key 13\n", 1, 0},
        {"do not ask again", "click 1003\nclick 1004\nclick 1000\n", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DialogRun run = RunDialogs({}, AskingProject(false), c.script, "", 40);
        ASSERT_FALSE(run.result.timedOut);
        EXPECT_EQ(run.result.exitCode, 0) << run.result.errorText;
        EXPECT_EQ(run.log.rfind("dialog 103 ", 0), 0u) << run.log;
        EXPECT_EQ(ReadWholeFile(run.folder + "/user_data/Boot.dat"), BootRecord(c.drawingMode, c.dontAsk));
        EXPECT_EQ(DrewWithDirect3D(run), c.drawingMode == 1);
        EXPECT_GE(run.frames, 40u);
    }
}

TEST(DialogRun, StartDialogIsSkippedOnceAskedNotToShowAgain)
{
    DialogRun first = RunDialogs({}, AskingProject(false), "click 1003\nclick 1004\nclick 1000\n", "", 20);
    ASSERT_EQ(first.log.rfind("dialog 103 ", 0), 0u) << first.log;
    // The next start asks nothing and draws in the stored mode; the record is not written again.
    const fs::file_time_type written = fs::last_write_time(first.folder + "/user_data/Boot.dat");
    const DialogRun second = RunDialogs(first, AskingProject(false), "", "", 20);
    EXPECT_EQ(second.result.exitCode, 0) << second.result.errorText;
    EXPECT_EQ(second.log.find("dialog 103"), std::string::npos) << second.log;
    EXPECT_FALSE(DrewWithDirect3D(second));
    EXPECT_EQ(fs::last_write_time(first.folder + "/user_data/Boot.dat"), written);
    EXPECT_GE(second.frames, 20u);
}

TEST(DialogRun, StopEndsStartUpSilently)
{
    for (const char* script : {"click 1001\n", "close\n"}) {
        SCOPED_TRACE(script);
        const DialogRun run = RunDialogs({}, AskingProject(false), script, "", 40);
        ASSERT_FALSE(run.result.timedOut);
        EXPECT_EQ(run.result.exitCode, 0);
        EXPECT_EQ(run.result.errorText.find("[box]"), std::string::npos) << run.result.errorText;
        // The player's own choice: no failure is reported.
        EXPECT_EQ(run.result.errorText.find("start-up failed"), std::string::npos) << run.result.errorText;
        EXPECT_FALSE(fs::exists(run.folder + "/user_data/Boot.dat"));
        EXPECT_EQ(run.frames, 0u);
    }
}

TEST(DialogRun, StartDialogTextsInBothLanguages)
{
    const DialogRun japanese = RunDialogs({}, AskingProject(false), "click 1000\n", "", 5);
    const DialogRun english = RunDialogs({}, AskingProject(true), "click 1000\n", "", 5);
    const struct {
        int id;
        const char* japanese;
        const char* english;
    } texts[] = {
        {1006, "描画モード", "Drawing mode"},
        {1000, "ゲーム開始", "Start"},
        {1001, "ゲーム中止", "Cancel"},
        {1005, "詳細な設定は環境設定ファイル「System.ini」で行って下さい。",
         "Configure the detail settings at \"System.ini\"."},
        {1004, "次回からこのダイアログを表示しない", "Do not ask this dialog again"},
        {1002, "Direct3D", "Direct3D"},
        {1003, "DirectDraw", "DirectDraw"},
    };
    for (const auto& t : texts) {
        const std::string id = "  " + std::to_string(t.id) + " ";
        EXPECT_NE(japanese.log.find(id + t.japanese + "\n"), std::string::npos) << japanese.log;
        EXPECT_NE(english.log.find(id + t.english + "\n"), std::string::npos) << english.log;
    }
    EXPECT_EQ(english.result.exitCode, 0) << english.result.errorText;
}

// Title: up twice to the options, confirm; the options' fifth item is the player name.
const std::string OpenNameDialog = Press(60, "UP") + Press(66, "UP") + Press(72, "Z") + Press(160, "DOWN") +
                                   Press(166, "DOWN") + Press(172, "DOWN") + Press(178, "DOWN") + Press(184, "Z");
// Leaving the options writes "Option.dat".
const std::string LeaveOptions = Press(200, "X");

std::string OptionFileWithName(const std::string& name)
{
    std::string bytes("\xEF\x02\0\0\x04\0\0\0\0\0\0\0\x01\0\0\0\x07\0\0\0\0\0\0\0\x01\0\0\0", 28);
    const uint32_t length = static_cast<uint32_t>(name.size() + 1);
    bytes += std::string(1, static_cast<char>(length)) + std::string(3, '\0');
    return bytes + name + std::string(1, '\0');
}

TEST(DialogRun, NameDialogEditsTheOptionPlayerName)
{
    struct Case {
        const char* name;
        const char* script;
        std::string stored;
    };
    const Case cases[] = {
        // The whole name is selected when the dialog opens, so typing replaces it; a fourth
        // character is refused, a double-byte character counts one.
        {"typed and confirmed", "type xy漢字\nclick 1000\n", "xy\x8A\xBF"},
        {"three double-byte characters", "type 漢字表\nkey 13\n", "\x8A\xBF\x8E\x9A\x95\x5C"},
        {"closed without OK", "type xyz\nclose\n", "aaa"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DialogRun run = RunDialogs({}, TestProjectSpec{}, c.script, OpenNameDialog + LeaveOptions, 320);
        ASSERT_FALSE(run.result.timedOut);
        EXPECT_EQ(run.result.exitCode, 0) << run.result.errorText;
        EXPECT_NE(run.log.find("dialog 102 "), std::string::npos) << run.log;
        EXPECT_NE(run.log.find("  1007 登録名(3文字まで)\n"), std::string::npos) << run.log;
        EXPECT_EQ(ReadWholeFile(run.folder + "/user_data/Option.dat"), OptionFileWithName(c.stored));
    }
}

TEST(DialogRun, AProjectWhoseFolderCodePage932CannotHoldPlaysSavesAndLoads)
{
    for (const char* name : {"Café", "Müller", "Ελλάδα", "naïve/ゲーム"}) {
        SCOPED_TRACE(name);
        DialogRun run;
        run.folder = MakeTempFolder("paths") + "/" + name + "/project";
        run.runtime = MakeTempFolder("runtime");
        fs::create_directories(run.folder);
        WriteTestProject(run.folder, TestProjectSpec{});
        // Saves: the player name typed in the options is written to the option file.
        run = RunDialogs(run, TestProjectSpec{}, "type Ab\nclick 1000\n", OpenNameDialog + LeaveOptions, 320);
        ASSERT_FALSE(run.result.timedOut);
        EXPECT_EQ(run.result.exitCode, 0) << run.result.errorText;
        EXPECT_EQ(ReadWholeFile(run.folder + "/user_data/Option.dat"), OptionFileWithName("Ab"));
        EXPECT_EQ(ReadWholeFile(run.folder + "/Report_Game.txt").rfind("App : ver 751\r\n", 0), 0u);
        // Loads: the next start reads it back, and the name dialog offers it.
        run = RunDialogs(run, TestProjectSpec{}, "close\n", OpenNameDialog, 200);
        EXPECT_EQ(run.result.exitCode, 0) << run.result.errorText;
        EXPECT_NE(run.log.find("  1003 Ab\n"), std::string::npos) << run.log;
        // Plays: a stage named by its full host path starts (this small project has no stage
        // bitmaps, so its start reports the first one missing and closes the program).
        fs::create_directories(run.folder + "/data/stg4");
        WriteWholeFile(run.folder + "/data/stg4/Forest.stg4_001", PlayableStageFileBytes());
        run.result = RunPlayer(run.folder, {"--frames=200", run.folder + "/data/stg4/Forest.stg4_001"}, run.runtime);
        EXPECT_EQ(run.result.exitCode, 0) << run.result.errorText;
        const std::string report = ReadWholeFile(run.folder + "/Report_Game.txt");
        EXPECT_NE(report.find("LoadImage Err bmp\\Block.bmp"), std::string::npos) << report;
    }
}

// Title: down three times to free play, confirm.
const std::string ChooseFreePlay = Press(60, "DOWN") + Press(66, "DOWN") + Press(72, "DOWN") + Press(78, "Z");

TEST(DialogRun, FreePlayOpensTheStageChooserAndStartsTheChosenStage)
{
    struct Case {
        const char* name;
        const char* script;
        // The chosen stage starts: this small project has no stage bitmaps, so the stage's
        // start reports the first one missing and closes the program.
        bool bStageStarts;
    };
    const Case cases[] = {
        {"cancelled", "cancel\n", false},
        {"stage chosen", "choose data\\stg4\\Forest.stg4_001\n", true},
        // By keyboard: the name box has the focus and nothing is selected, so Enter at once
        // opens nothing; Shift+Tab gives the list the focus, End selects its last entry, and
        // Enter opens it.
        {"stage opened by keyboard", "key 13\nkeydown 16\nkey 9\nkeyup 16\nkey 35\nkey 13\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogRun run = NewStageChoosingRun();
        WriteWholeFile(run.folder + "/data/stg4/Forest.stg4_001", PlayableStageFileBytes());
        WriteWholeFile(run.folder + "/data/stg4/Forest.rpl4_000", "not read");
        WriteWholeFile(run.folder + "/data/stg4/notes.txt", "not listed");
        // Afterwards the title still runs: up four times from free play is exit.
        const std::string input = ChooseFreePlay + Press(120, "UP") + Press(126, "UP") + Press(132, "UP") +
                                  Press(138, "UP") + Press(144, "Z");
        run = RunDialogs(run, TestProjectSpec{}, c.script, input, 400);
        ASSERT_FALSE(run.result.timedOut);
        EXPECT_EQ(run.result.exitCode, 0) << run.result.errorText;
        EXPECT_NE(run.log.find("dialog -1 "), std::string::npos) << run.log;
        EXPECT_NE(run.log.find("ステージファイルの読み込み"), std::string::npos) << run.log;
        const size_t chooser = run.log.find("chooser ");
        ASSERT_NE(chooser, std::string::npos) << run.log;
        const std::string listing = run.log.substr(chooser);
        EXPECT_EQ(listing.find("chooser data\\stg4\n"), 0u) << listing;
        EXPECT_NE(listing.find("  Forest.stg4_001\n"), std::string::npos) << listing;
        EXPECT_NE(listing.find("  Forest.rpl4_000\n"), std::string::npos) << listing;
        EXPECT_EQ(listing.find("notes.txt"), std::string::npos) << listing;
        const std::string report = ReadWholeFile(run.folder + "/Report_Game.txt");
        EXPECT_EQ(report.find("title choice 3 refused"), std::string::npos) << report;
        EXPECT_EQ(report.find("LoadImage Err bmp\\Block.bmp") != std::string::npos, c.bStageStarts) << report;
        if (c.bStageStarts) {
            EXPECT_LT(run.frames, 140u);
        } else {
            // The exit item ended the run, well before the frame limit.
            EXPECT_GE(run.frames, 140u);
            EXPECT_LT(run.frames, 250u);
        }
    }
}

TEST(DialogRun, ChosenStageFileThatCannotBeLoadedClosesTheProgram)
{
    DialogRun run = NewStageChoosingRun();
    WriteWholeFile(run.folder + "/data/stg4/Broken.stg4_000", std::string("\x02\0\0", 3));
    run = RunDialogs(run, TestProjectSpec{}, "choose data\\stg4\\Broken.stg4_000\n", ChooseFreePlay, 400);
    ASSERT_FALSE(run.result.timedOut);
    EXPECT_EQ(run.result.exitCode, 0) << run.result.errorText;
    EXPECT_LT(run.frames, 200u);
    const std::string report = ReadWholeFile(run.folder + "/Report_Game.txt");
    EXPECT_NE(report.find("Broken.stg4_000"), std::string::npos) << report;
    // The failure is the loader's, on record as such; the title is not told a stage was loaded.
    EXPECT_NE(report.find("data\\stg4\\Broken.stg4_000 : not loaded, the file is damaged"), std::string::npos) << report;
    EXPECT_EQ(report.find("title choice 3 refused"), std::string::npos) << report;
}

TEST(DialogRun, NamesCodePage932CannotHoldShowAsTheHostWritesThem)
{
    // Stage files under names code page 932 cannot hold: the chooser lists them as the host names
    // them, takes such a name chosen or typed, and a box quotes it so; the report log, a
    // code-page-932 file, names it by the marks the program keeps it in, which nothing else shows.
    struct Case {
        const char* name;
        const char* script;
        bool bStageStarts;   // else the damaged file's box
    };
    const Case cases[] = {
        {"chosen", "choose data\\stg4\\Odd ü.stg4_001\n", true},
        {"typed on the host", "type Odd ü.stg4_001\nkey 13\n", true},
        {"a damaged file", "choose data\\stg4\\Bad ü.stg4_000\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogRun run = NewStageChoosingRun();
        WriteWholeFile(run.folder + "/data/stg4/Odd ü.stg4_001", PlayableStageFileBytes());
        WriteWholeFile(run.folder + "/data/stg4/Bad ü.stg4_000", std::string("\x02\0\0", 3));
        run = RunDialogs(run, TestProjectSpec{}, c.script, ChooseFreePlay, 400);
        ASSERT_FALSE(run.result.timedOut);
        EXPECT_EQ(run.result.exitCode, 0) << run.result.errorText;
        EXPECT_NE(run.log.find("\n  Odd ü.stg4_001\n"), std::string::npos) << run.log;
        EXPECT_NE(run.log.find("\n  Bad ü.stg4_000\n"), std::string::npos) << run.log;
        const std::string report = ReadWholeFile(run.folder + "/Report_Game.txt");
        const std::string& err = run.result.errorText;
        if (c.bStageStarts) {
            EXPECT_NE(report.find("LoadImage Err bmp\\Block.bmp"), std::string::npos) << report;
        } else {
            EXPECT_NE(err.find("[box] エラー | ステージファイル data\\stg4\\Bad ü.stg4_000 の読み込みに失敗しました！"),
                      std::string::npos)
                << err;
            EXPECT_NE(report.find("data\\stg4\\Bad ?C3?BC.stg4_000 : not loaded, the file is damaged"),
                      std::string::npos)
                << report;
        }
        for (const std::string& text : {run.log, err}) EXPECT_EQ(text.find("?C3"), std::string::npos) << text;
    }
}

TEST(DialogRun, AProjectsOwnTextShowsAsWrittenAndAHostsNameAsTheHostWritesIt)
{
    // The project's title, the start dialog's caption, holds what reads like the marks names are
    // kept in inside the program: it shows as written. In the same run the stage chooser lists a
    // file under a host name and the box that names it shows it as the host names it; the report
    // log names it by its marks.
    TestProjectSpec spec = AskingProject(false);
    spec.gameTitle = "Quest ?3A ?C3x ?41 Zo?C3?AB";
    DialogRun run = NewDialogRun(spec);
    fs::create_directories(run.folder + "/data/stg4");
    WriteWholeFile(run.folder + "/data/stg4/Bad ü.stg4_000", std::string("\x02\0\0", 3));
    // The start dialog is kept beside the player for a look at the title as it is drawn.
    const std::string shot = (fs::path(PLAYER_EXE).parent_path() / "start_dialog_project_title.png").string();
    const std::string script = "snapshot " + shot + "\nclick 1000\nchoose data\\stg4\\Bad ü.stg4_000\n";
    run = RunDialogs(run, spec, script, ChooseFreePlay, 400);
    ASSERT_FALSE(run.result.timedOut);
    EXPECT_EQ(run.result.exitCode, 0) << run.result.errorText;
    const std::string firstLine = run.log.substr(0, run.log.find('\n'));
    EXPECT_EQ(firstLine.rfind("dialog 103 ", 0), 0u) << run.log;
    EXPECT_TRUE(firstLine.ends_with(" Quest ?3A ?C3x ?41 Zo?C3?AB")) << firstLine;
    EXPECT_NE(run.log.find("\n  Bad ü.stg4_000\n"), std::string::npos) << run.log;
    EXPECT_NE(run.result.errorText.find("[box] エラー | ステージファイル data\\stg4\\Bad ü.stg4_000 の読み込みに失敗しました！"),
              std::string::npos)
        << run.result.errorText;
    const std::string report = ReadWholeFile(run.folder + "/Report_Game.txt");
    EXPECT_NE(report.find("data\\stg4\\Bad ?C3?BC.stg4_000 : not loaded, the file is damaged"), std::string::npos)
        << report;
}

TEST(DialogRun, TheStageChoosersOwnTextsFollowTheEnglishSwitch)
{
    const struct {
        const char* systemIni;
        std::vector<std::string> lines;   // the chooser's labels and buttons in the dialog log
    } cases[] = {
        {"Direct3D=1\nWindowMode=1\nShowFps=0\nExit\n", {"  0 場所:", "  0 ファイル名:", "  0 種類:", "  1 開く", "  2 キャンセル"}},
        {"Direct3D=1\nWindowMode=1\nShowFps=0\nEnglish=1\nExit\n",
         {"  0 Look in:", "  0 File name:", "  0 Files of type:", "  1 Open", "  2 Cancel"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.systemIni);
        TestProjectSpec spec;
        spec.systemIni = c.systemIni;
        const DialogRun run = RunDialogs({}, spec, "cancel\n", ChooseFreePlay, 120);
        ASSERT_FALSE(run.result.timedOut);
        EXPECT_EQ(run.result.exitCode, 0) << run.result.errorText;
        ASSERT_NE(run.log.find("dialog -1 "), std::string::npos) << run.log;
        for (const std::string& line : c.lines) EXPECT_NE(run.log.find(line + "\n"), std::string::npos) << line << "\n" << run.log;
    }
}

}  // namespace
