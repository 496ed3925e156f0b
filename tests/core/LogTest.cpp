#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include "CoreTestSupport.h"
#include "core/Log.h"
#include "core/MessageBox.h"
#include "core/ProgramLogs.h"
#include "platform/host/Host.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinMessageBox.h"

namespace {

class LogTest : public CoreTest {};

TEST_F(LogTest, ReportWritesFailBeforeTheLogIsCreated)
{
    EXPECT_FALSE(WriteReportLog("x %d", 1));
    EXPECT_FALSE(WriteReportTrace("y"));
    EXPECT_FALSE(Exists("Report_Game.txt"));
}

TEST_F(LogTest, ProgramLogsStartWithTheVersionLineAndTheSystemReport)
{
    WriteBytes("Report_Game.txt", "left by an earlier run\r\n");
    ASSERT_TRUE(OpenProgramLogs());
    std::string report = ReadBytes("Report_Game.txt");
    const char* lines[] = {"App : ver 751\r\nOS : ", "\r\nCPU : ", "\r\nMem Total : ",
                           "MB\r\nMem Free : ", "MB\r\nVir Total : ", "MB\r\nVir Free : ",
                           "MB\r\nHD Free : "};
    size_t at = 0;
    for (const char* line : lines) {
        size_t found = report.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " in " << report;
        at = found;
    }
    EXPECT_EQ(report.find("App : ver 751\r\n"), 0u) << "the version line comes first";
    EXPECT_EQ(report.substr(report.size() - 4), "MB\r\n");
    EXPECT_EQ(report.find("earlier run"), std::string::npos) << "created afresh";
    // The report path was made absolute; the trace path stays as given and the trace is off.
    EXPECT_EQ(ReportLogPath[0], '\\');
    EXPECT_STREQ(TraceLogPath, "EC_Game.txt");
    EXPECT_EQ(TraceLogEnabled, 0);
}

TEST_F(LogTest, ProgramLogsAreWrittenInTheCurrentFolderWhateverItsFullPath)
{
    // A folder name code page 932 cannot hold (UTF-8 "Café/naïve"), and a full path longer than
    // the log's path buffer.
    const std::string cases[] = {"Caf\xC3\xA9/na\xC3\xAFve", std::string(120, 'd') + "/" + std::string(120, 'e') + "/f"};
    for (const std::string& folder : cases) {
        SCOPED_TRACE(folder);
        const std::string host = m_strFolder + "/" + folder;
        std::filesystem::create_directories(host);
        std::filesystem::current_path(host);
        ASSERT_TRUE(OpenProgramLogs());
        EXPECT_TRUE(WriteReportLog("later line"));
        // The trace log, once switched on, goes to the same folder by its relative path.
        TraceLogStarted = 0;
        SetTraceLog(1, "EC_Game.txt");
        EXPECT_EQ(WriteTraceLog("traced"), 0);
        SetTraceLog(0, "EC_Game.txt");
        std::filesystem::current_path(m_strFolder);
        auto read = [&](const char* name) {
            std::ifstream in(host + "/" + name, std::ios::binary);
            return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        };
        const std::string report = read("Report_Game.txt");
        EXPECT_EQ(report.rfind("App : ver 751\r\nOS : ", 0), 0u) << report;
        EXPECT_TRUE(report.ends_with("later line\r\n")) << report;
        EXPECT_EQ(read("EC_Game.txt"), "traced\r\n");
    }
}

TEST_F(LogTest, ReportLinesAreAppendedWithCrLfAndTextIsNeverReformatted)
{
    StartReportLog();
    EXPECT_TRUE(WriteReportLog("a %d", 7));
    SetTraceLog(1, "EC_Game.txt");
    EXPECT_TRUE(WriteReportTrace("%s", "100%d"));
    EXPECT_EQ(WriteTraceLog("50%d done"), 0);
    EXPECT_EQ(ReadBytes("Report_Game.txt"), "a 7\r\n100%d\r\n");
    EXPECT_EQ(ReadBytes("EC_Game.txt"), "100%d\r\n50%d done\r\n");
}

TEST_F(LogTest, AHostNamesCharacterCodePage932CannotHoldKeepsTheMarksTheProgramNamesItBy)
{
    // The game names the folder \home\Müller\ゲーム with the marks the file layer keeps for
    // "ü"; the log, a code-page-932 file, keeps them, so that its line still names the folder
    // (the code page's own "?" for the character would name none). A marked "?" is itself, a
    // marked ":" stays a mark (as itself it would make a drive), and text without marks is
    // written as it is.
    StartReportLog();
    SetTraceLog(1, "EC_Game.txt");
    const std::string game = "\x83\x51\x81\x5B\x83\x80";   // ゲーム
    EXPECT_TRUE(WriteReportLog("open %s", ("\\home\\M?C3?BCller\\" + game).c_str()));
    EXPECT_TRUE(WriteReportTrace("%s", "a?3Fb?3Ac What?"));
    EXPECT_EQ(ReadBytes("Report_Game.txt"), "open \\home\\M?C3?BCller\\" + game + "\r\na?b?3Ac What?\r\n");
    EXPECT_EQ(ReadBytes("EC_Game.txt"), "a?b?3Ac What?\r\n");
}

TEST_F(LogTest, AProjectsOwnWordsComeOutAsWrittenAndOnlyANamesMarksTurnBack)
{
    // Words that read like the file layer's marks, in a box, a trace line and a report line; and
    // a name (the host's "Café ?.bmp") put among words: the box shows it as the host names it,
    // the logs in the marks the program names it by. The words stay as written everywhere.
    const std::string words = "\x95\x5C?3A ?C3x ?41 Why?";   // 表?3A ...
    const std::string wordsShown = Cp932ToUtf8(words);
    const char* const name = "bmp\\Caf?C3?A9 ?3F.bmp";
    const std::string nameShown = "bmp\\Caf\xC3\xA9 ?.bmp";   // UTF-8
    struct Case {
        const char* name;
        std::function<void()> write;
        std::string box;      // UTF-8; empty: no box
        std::string report;   // the line, empty: none
        std::string trace;
    };
    const Case cases[] = {
        {"a box's text", [&] { ErrorBox(words.c_str()); }, wordsShown, "", ""},
        {"a trace line", [&] { WriteTraceLog(words.c_str()); }, "", "", words},
        {"a report line's own words", [&] { WriteReportTrace("%s", ProjectFormOfText(words).c_str()); }, "", words, words},
        {"words put into a box's text",
         [&] { ErrorBoxF("関数 %s の引数が不正です！", ProjectFormOfText(words).c_str()); },
         Cp932ToUtf8("関数 ") + wordsShown + Cp932ToUtf8(" の引数が不正です！"), "", ""},
        {"a name in a box", [&] { ErrorBoxF("%s 読み込み失敗！", name); }, nameShown + Cp932ToUtf8(" 読み込み失敗！"), "", ""},
        {"a name beside words in a report line", [&] { WriteReportTrace("%s : ?3A", name); }, "",
         "bmp\\Caf?C3?A9 ?.bmp : ?3A", "bmp\\Caf?C3?A9 ?.bmp : ?3A"},
        {"a name in a fatal line", [&] { WriteReportTraceBox("%s ?C3x", name); }, nameShown + " ?C3x",
         "bmp\\Caf?C3?A9 ?.bmp ?C3x", "bmp\\Caf?C3?A9 ?.bmp ?C3x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostClearRecordedMessageBoxes();
        StartReportLog();
        std::remove("EC_Game.txt");
        TraceLogStarted = 0;
        SetTraceLog(1, "EC_Game.txt");
        c.write();
        const std::vector<RecordedMessageBox> boxes = HostRecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), c.box.empty() ? 0u : 1u);
        if (!c.box.empty()) {
            EXPECT_EQ(boxes[0].textUtf8, c.box);
            EXPECT_EQ(boxes[0].type, MB_OK);
        }
        EXPECT_EQ(ReadBytes("Report_Game.txt"), c.report.empty() ? "" : c.report + "\r\n");
        EXPECT_EQ(ReadBytes("EC_Game.txt"), c.trace.empty() ? "" : c.trace + "\r\n");
    }
    // A caption is the program's or the project's own text too.
    HostClearRecordedMessageBoxes();
    ShowMessageBox("text", words.c_str(), MB_OK);
    ASSERT_EQ(HostRecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(HostRecordedMessageBoxes()[0].captionUtf8, wordsShown);
}

TEST_F(LogTest, LongTextsAreWrittenWhole)
{
    StartReportLog();
    std::string longText(6000, 'q');
    EXPECT_TRUE(WriteReportTrace("%s!", longText.c_str()));
    EXPECT_EQ(ReadBytes("Report_Game.txt"), longText + "!\r\n");
}

TEST_F(LogTest, TraceIsOffByDefaultButTraceAndCloseStillCloses)
{
    EXPECT_EQ(WriteTraceLog("never"), 0);
    WriteTraceLogF("never %d", 2);
    TraceAndClose(m_hWindow, "closing %d", 3);
    EXPECT_FALSE(Exists("EC_Game.txt"));
    EXPECT_EQ(TakeCloseRequests(), 1);
}

TEST_F(LogTest, FirstTraceLineOfARunTruncatesLaterLinesAppend)
{
    WriteBytes("EC_Game.txt", "old run\r\n");
    SetTraceLog(1, "EC_Game.txt");
    WriteTraceLogF("one %d", 1);
    EXPECT_EQ(ReadBytes("EC_Game.txt"), "one 1\r\n");
    TraceAndClose(m_hWindow, "two");
    EXPECT_EQ(ReadBytes("EC_Game.txt"), "one 1\r\ntwo\r\n");
    EXPECT_EQ(TakeCloseRequests(), 1);
}

TEST_F(LogTest, FailedFirstTraceOpenStillMarksTheRunStarted)
{
    SetTraceLog(1, "no_such_folder\\EC_Game.txt");
    WriteTraceLog("lost");
    EXPECT_EQ(TraceLogStarted, 1);
    // Later writes only append and never create the file.
    SetTraceLog(1, "EC_Game.txt");
    WriteTraceLog("also lost");
    EXPECT_FALSE(Exists("EC_Game.txt"));
}

TEST_F(LogTest, DeletedReportLogIsNotRecreated)
{
    StartReportLog();
    std::remove("Report_Game.txt");
    EXPECT_FALSE(WriteReportLog("gone"));
    EXPECT_FALSE(WriteReportTrace("gone"));
    EXPECT_FALSE(Exists("Report_Game.txt"));
}

TEST_F(LogTest, ReportAndTraceLinesReachTheTraceWithoutAReportLog)
{
    SetTraceLog(1, "EC_Game.txt");
    // Before the report log exists, and after it was deleted.
    EXPECT_FALSE(WriteReportTrace("LoadImage Err %s", "bmp\\a.bmp"));
    StartReportLog();
    std::remove("Report_Game.txt");
    EXPECT_FALSE(WriteReportTrace("LoadImage Err %s", "bmp\\b.bmp"));
    EXPECT_FALSE(WriteReportTraceBox("fatal"));
    EXPECT_EQ(ReadBytes("EC_Game.txt"), "LoadImage Err bmp\\a.bmp\r\nLoadImage Err bmp\\b.bmp\r\nfatal\r\n");
    EXPECT_FALSE(Exists("Report_Game.txt"));
    EXPECT_EQ(HostRecordedMessageBoxes().size(), 1u);
}

TEST_F(LogTest, FatalBoxIsShownEvenWithoutAReportLog)
{
    StartReportLog();
    EXPECT_TRUE(WriteReportTraceBox("%s の読み込みに失敗…", "data\\System.dat"));
    std::remove("Report_Game.txt");
    EXPECT_FALSE(WriteReportTraceBox("second"));
    auto boxes = HostRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "data\\System.dat の読み込みに失敗…");
    EXPECT_EQ(boxes[0].caption, "エラー");
    EXPECT_EQ(boxes[0].captionUtf8, "\xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC");
    EXPECT_EQ(boxes[1].text, "second");
    EXPECT_FALSE(Exists("Report_Game.txt"));
}

// A quiet look at a file writes nothing, on its own thread only, and the logs go on after it.
TEST_F(LogTest, QuietLogsDropTheLinesOfTheirOwnThreadWhileTheyLive)
{
    StartReportLog();
    SetTraceLog(1, "EC_Game.txt");
    {
        cQuietLogs quiet;
        EXPECT_FALSE(WriteReportLog("quiet report"));
        EXPECT_FALSE(WriteReportTrace("quiet both"));
        WriteTraceLogF("quiet trace");
        std::thread other([] { WriteReportTrace("another thread"); });
        other.join();
    }
    WriteReportTrace("after");
    EXPECT_EQ(ReadBytes("Report_Game.txt"), "another thread\r\nafter\r\n");
    EXPECT_EQ(ReadBytes("EC_Game.txt"), "another thread\r\nafter\r\n");
}

}  // namespace
