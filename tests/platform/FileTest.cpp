#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/host/Host.h"
#include "platform/win/WinFile.h"
#include "tests/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Code-page-932 names whose second byte is the backslash.
const char kSo[] = "\x83\x5C";    // ソ
const char kHyo[] = "\x95\x5C";   // 表

// Each test runs in a fresh folder that is its current directory.
class FileLayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_strRoot = MakeScratchFolder("platform-files-").string();
        ASSERT_FALSE(m_strRoot.empty());
        m_strOld = fs::current_path().string();
        fs::current_path(m_strRoot);
        m_strProjectRoot = m_strRoot;
        for (auto& c : m_strProjectRoot)
            if (c == '/') c = '\\';
    }
    void TearDown() override
    {
        HostDisarmAllFaults();
        fs::current_path(m_strOld);
        fs::remove_all(m_strRoot);
    }
    static void WriteRaw(const std::string& hostPath, const std::string& bytes)
    {
        std::ofstream(hostPath, std::ios::binary) << bytes;
    }
    static std::string ReadRaw(const std::string& hostPath)
    {
        std::ifstream in(hostPath, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static std::string ReadAll(FILE* f)
    {
        std::string out;
        int c;
        while ((c = std::fgetc(f)) != EOF) out += static_cast<char>(c);
        return out;
    }
    std::string m_strRoot;
    std::string m_strOld;
    std::string m_strProjectRoot;   // the root folder in project form
};

TEST_F(FileLayer, DoubleByteNamesWithBackslashTrailBytesReachTheRightFiles)
{
    // Made on disk by the host, found through project paths.
    fs::create_directory("表");
    WriteRaw("表/ソ.txt", "disk");
    FILE* f = PlatformFopen((std::string(kHyo) + "\\" + kSo + ".txt").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ReadAll(f), "disk");
    std::fclose(f);

    // Made through the layer, found on disk under their UTF-8 names.
    std::string folder = std::string(kSo) + "\\" + kHyo;
    ASSERT_TRUE(CreateDirectory(kSo, nullptr));
    ASSERT_TRUE(CreateDirectory(folder.c_str(), nullptr));
    f = PlatformFopen((folder + "\\a.dat").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("layer", f);
    std::fclose(f);
    EXPECT_EQ(ReadRaw("ソ/表/a.dat"), "layer");
    EXPECT_EQ(HostPath((folder + "\\a.dat").c_str()), "ソ/表/a.dat");
    EXPECT_EQ(GetFileAttributes(folder.c_str()), FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(FileLayer, MissingNamesAreFoundIgnoringCase)
{
    fs::create_directories("Data/Stage");
    WriteRaw("Data/Stage/Map.DAT", "map");
    struct Case {
        const char* project;
        const char* host;
    };
    const Case cases[] = {
        {"data\\STAGE\\map.dat", "Data/Stage/Map.DAT"},
        {"Data\\Stage\\Map.DAT", "Data/Stage/Map.DAT"},
        {"DATA\\new\\x.txt", "Data/new/x.txt"},   // the missing part keeps its own name
        {".\\data\\..\\DATA\\stage", "./Data/../Data/Stage"},
    };
    for (const auto& c : cases) EXPECT_EQ(HostPath(c.project), c.host) << c.project;
    EXPECT_EQ(HostPath((m_strProjectRoot + "\\DATA").c_str()), m_strRoot + "/Data");

    FILE* f = PlatformFopen("DATA\\stage\\MAP.dat", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ReadAll(f), "map");
    std::fclose(f);
    EXPECT_EQ(GetFileAttributes("data\\stage\\map.dat"), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(GetFileAttributes("data\\stage\\none.dat"), INVALID_FILE_ATTRIBUTES);
    // A folder that exists in another case is not made twice.
    EXPECT_FALSE(CreateDirectory("DATA", nullptr));
}

TEST_F(FileLayer, TextModeWritesCrLfAndReadsItBackAsLf)
{
    FILE* f = PlatformFopen("log.txt", "wt");
    ASSERT_NE(f, nullptr);
    std::fputs("a\nb\n", f);
    std::fclose(f);
    EXPECT_EQ(ReadRaw("log.txt"), "a\r\nb\r\n");

    // Append through a read-write text stream positioned at the end.
    f = PlatformFopen("log.txt", "rt+");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fseek(f, 0, SEEK_END), 0);
    EXPECT_EQ(std::ftell(f), 6);
    std::fputs("c\n", f);
    std::fclose(f);
    EXPECT_EQ(ReadRaw("log.txt"), "a\r\nb\r\nc\r\n");

    f = PlatformFopen("log.txt", "a");   // no "b": text
    ASSERT_NE(f, nullptr);
    std::fputs("d\n", f);
    std::fclose(f);

    f = PlatformFopen("log.txt", "rt");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ReadAll(f), "a\nb\nc\nd\n");
    std::fclose(f);

    f = PlatformFopen("log.txt", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ReadAll(f), "a\r\nb\r\nc\r\nd\r\n");
    std::fclose(f);
}

TEST_F(FileLayer, TextModeKeepsLoneCarriageReturnsAndLongFiles)
{
    // A lone CR, a CR at the very end, and CR LF pairs across every buffer boundary.
    std::string raw = "x\ry\r\n";
    std::string text = "x\ry\n";
    for (int i = 0; i < 5000; ++i) {
        raw += "line\r\n";
        text += "line\n";
    }
    raw += "\r";
    text += "\r";
    WriteRaw("big.txt", raw);
    FILE* f = PlatformFopen("big.txt", "r");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ReadAll(f), text);
    std::fclose(f);
}

TEST_F(FileLayer, OpenFailsForMissingFileAndForArmedFault)
{
    EXPECT_EQ(PlatformFopen("none.txt", "rt"), nullptr);
    ASSERT_TRUE(CreateDirectory("folder", nullptr));
    EXPECT_EQ(PlatformFopen("FOLDER", "rb"), nullptr);   // a folder is not a file
    WriteRaw("here.txt", "x");
    HostArmFault(HostFault::FileOpen);
    EXPECT_EQ(PlatformFopen("here.txt", "rb"), nullptr);
    FILE* f = PlatformFopen("here.txt", "rb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
}

TEST_F(FileLayer, OnlyRegularFilesOpenAndNothingElseIsThere)
{
    // A named pipe (held open here for reading and writing, so that an open of it would not even
    // wait) and a link to an endless device stand where project files are expected: neither is
    // opened in any mode, both look absent, and the pipe is left as it was.
    ASSERT_EQ(mkfifo("pipe.dat", 0600), 0);
    const int held = open("pipe.dat", O_RDWR | O_NONBLOCK);
    ASSERT_GE(held, 0);
    fs::create_symlink("/dev/zero", "zero.dat");
    WriteRaw("plain.dat", "keep");
    fs::create_symlink("plain.dat", "link.dat");
    for (const char* name : {"pipe.dat", "PIPE.DAT", "zero.dat"}) {
        for (const char* mode : {"rb", "r", "r+b", "wb", "ab", "wt"}) {
            SCOPED_TRACE(std::string(name) + " " + mode);
            FILE* f = PlatformFopen(name, mode);
            EXPECT_EQ(f, nullptr);
            if (f != nullptr) std::fclose(f);
        }
        EXPECT_EQ(GetFileAttributes(name), INVALID_FILE_ATTRIBUTES) << name;
    }
    EXPECT_TRUE(fs::is_fifo("pipe.dat"));
    close(held);
    // A link to a regular file is that file.
    EXPECT_EQ(GetFileAttributes("link.dat"), FILE_ATTRIBUTE_NORMAL);
    FILE* f = PlatformFopen("link.dat", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ReadAll(f), "keep");
    std::fclose(f);
    // A write mode empties a regular file only once it has been opened as one.
    f = PlatformFopen("LINK.DAT", "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(ReadRaw("plain.dat"), "");
}

TEST_F(FileLayer, CopyMoveDeleteAndList)
{
    WriteRaw("a.txt", "A");
    WriteRaw("b.txt", "B");
    EXPECT_FALSE(CopyFile("A.TXT", "b.txt", 1));   // the target exists
    EXPECT_EQ(ReadRaw("b.txt"), "B");
    EXPECT_TRUE(CopyFile("A.TXT", "B.TXT", 0));   // replaces b.txt itself
    EXPECT_EQ(ReadRaw("b.txt"), "A");
    EXPECT_FALSE(CopyFile("missing.txt", "c.txt", 0));

    WriteRaw("c.txt", "C");
    EXPECT_FALSE(MoveFileEx("c.txt", "a.txt", 0));
    EXPECT_EQ(ReadRaw("a.txt"), "A");
    EXPECT_TRUE(MoveFileEx("C.txt", "a.txt", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(ReadRaw("a.txt"), "C");
    EXPECT_FALSE(fs::exists("c.txt"));

    ASSERT_TRUE(CreateDirectory(kHyo, nullptr));
    std::vector<std::string> names;
    ASSERT_TRUE(ListDirectory("", &names));
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt", kHyo}));
    ASSERT_TRUE(ListDirectory(kHyo, &names));
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(ListDirectory("nothing", &names));

    EXPECT_TRUE(DeleteFile("B.txt"));
    EXPECT_FALSE(DeleteFile("b.txt"));
    EXPECT_FALSE(DeleteFile(kHyo));   // folders are not files
}

TEST_F(FileLayer, CurrentDirectoryInProjectForm)
{
    fs::create_directory("表");
    fs::current_path("表");
    std::string expected = m_strProjectRoot + "\\" + kHyo;
    char buffer[MAX_PATH];
    EXPECT_EQ(GetCurrentDirectory(MAX_PATH, buffer), expected.size());
    EXPECT_EQ(std::string(buffer), expected);
    EXPECT_EQ(GetCurrentDirectory(4, buffer), expected.size() + 1);   // size needed
    HostArmFault(HostFault::CurrentDirectory);
    EXPECT_EQ(GetCurrentDirectory(MAX_PATH, buffer), 0u);
}

TEST_F(FileLayer, FullPathNames)
{
    struct Case {
        std::string path;
        std::string full;
        const char* filePart;
    };
    const Case cases[] = {
        {"a\\..\\b\\.\\c.txt", m_strProjectRoot + "\\b\\c.txt", "c.txt"},
        {std::string(kHyo) + "\\x", m_strProjectRoot + "\\" + kHyo + "\\x", "x"},
        {std::string("..\\") + kSo, m_strProjectRoot.substr(0, m_strProjectRoot.rfind('\\')) + "\\" + kSo, kSo},
        {"\\x\\y", "\\x\\y", "y"},
        {"D:\\x\\..\\y", "D:\\y", "y"},
        {"sub\\", m_strProjectRoot + "\\sub\\", nullptr},
    };
    for (const auto& c : cases) {
        char buffer[MAX_PATH];
        char* filePart = buffer;
        EXPECT_EQ(GetFullPathName(c.path.c_str(), MAX_PATH, buffer, &filePart), c.full.size()) << c.path;
        EXPECT_EQ(std::string(buffer), c.full);
        if (c.filePart) EXPECT_STREQ(filePart, c.filePart) << c.path;
        else EXPECT_EQ(filePart, nullptr) << c.path;
    }
    char small[4];
    EXPECT_EQ(GetFullPathName("\\x\\y", 4, small, nullptr), 5u);
    HostArmFault(HostFault::CurrentDirectory);
    char buffer[MAX_PATH];
    EXPECT_EQ(GetFullPathName("rel", MAX_PATH, buffer, nullptr), 0u);
}

// Folder names code page 932 cannot hold as they are: characters outside it, one whose code-page
// 932 form reads back as another (the wave dash), bytes that are no UTF-8, and the characters a
// project path gives a meaning (the byte mark itself, a colon, a backslash).
const char* const kHostOnlyNames[] = {"Café", "Müller", "Ελλάδα", "naïve/ゲーム", "波〜", "\xE9t\xE9", "a?b", "c:d", "x\\y"};

TEST_F(FileLayer, AFolderCodePage932CannotHoldIsReachedThroughItsFullPath)
{
    for (const char* name : kHostOnlyNames) {
        SCOPED_TRACE(name);
        const std::string host = m_strRoot + "/" + name;
        fs::create_directories(host);
        fs::current_path(host);
        char current[MAX_PATH];
        ASSERT_GT(GetCurrentDirectory(MAX_PATH, current), 0u);
        EXPECT_EQ(std::string(current).rfind(m_strProjectRoot + "\\", 0), 0u) << current;
        EXPECT_EQ(HostPath(current), host);
        // The report log's way: a full path made from the current directory, opened, written.
        char full[MAX_PATH];
        ASSERT_GT(GetFullPathName("Report_Game.txt", MAX_PATH, full, nullptr), 0u);
        FILE* f = PlatformFopen(full, "wt");
        ASSERT_NE(f, nullptr) << full;
        std::fputs("line\n", f);
        std::fclose(f);
        EXPECT_EQ(ReadRaw(host + "/Report_Game.txt"), "line\r\n");
        // A relative path from that folder still reaches the files below it.
        char relative[MAX_PATH];
        ASSERT_TRUE(PathRelativePathTo(relative, current, FILE_ATTRIBUTE_DIRECTORY, full, FILE_ATTRIBUTE_NORMAL));
        EXPECT_STREQ(relative, ".\\Report_Game.txt");
        fs::current_path(m_strRoot);
    }
    // The form the game sees: each byte code page 932 cannot hold as "?" and two hex digits.
    fs::current_path(m_strRoot + "/Café");
    char current[MAX_PATH];
    GetCurrentDirectory(MAX_PATH, current);
    EXPECT_EQ(std::string(current), m_strProjectRoot + "\\Caf?C3?A9");
}

TEST_F(FileLayer, EveryListedNameOpensTheEntryItNames)
{
    std::vector<std::string> hostNames = {"表.txt", "ゲーム"};
    for (const char* name : kHostOnlyNames)
        if (!std::strchr(name, '/')) hostNames.push_back(name);
    for (const std::string& name : hostNames) WriteRaw(name, name);
    std::vector<std::string> names;
    ASSERT_TRUE(ListDirectory("", &names));
    ASSERT_EQ(names.size(), hostNames.size());
    std::set<std::string> reached;
    for (const std::string& listed : names) {
        const std::string host = HostPath(listed.c_str());
        reached.insert(host);
        FILE* f = PlatformFopen(listed.c_str(), "rb");
        ASSERT_NE(f, nullptr) << listed;
        EXPECT_EQ(ReadAll(f), host);   // each file holds its own name
        std::fclose(f);
    }
    EXPECT_EQ(reached, std::set<std::string>(hostNames.begin(), hostNames.end()));
    // Names code page 932 holds are listed in it, as ever.
    EXPECT_NE(std::find(names.begin(), names.end(), std::string(kHyo) + ".txt"), names.end());
}

TEST_F(FileLayer, EveryListedNameShowsAsTheHostNamesIt)
{
    // What the player sees of a listed name is the host's own, whatever the marks inside: bytes
    // that are no character show as U+FFFD. The log's form of it names the same file.
    std::vector<std::string> hostNames = {"表.txt", "What?", "a?4b"};
    for (const char* name : kHostOnlyNames)
        if (!std::strchr(name, '/')) hostNames.push_back(name);
    for (const std::string& name : hostNames) WriteRaw(name, name);
    std::vector<std::string> names;
    ASSERT_TRUE(ListDirectory("", &names));
    std::set<std::string> shown;
    for (const std::string& listed : names) {
        shown.insert(HostTextOfProjectText(listed));
        EXPECT_EQ(HostPath(LogFormOfProjectText(listed).c_str()), HostPath(listed.c_str())) << listed;
    }
    std::set<std::string> expected(hostNames.begin(), hostNames.end());
    expected.erase("\xE9t\xE9");
    expected.insert("\xEF\xBF\xBDt\xEF\xBF\xBD");
    EXPECT_EQ(shown, expected);
}

TEST_F(FileLayer, APathIsHeldWhenTheHostTakesItsNamesAndItsLengthWhateverItsProjectForm)
{
    // "ü" is two bytes on disk and six in a project path; only the host's limits count: names of
    // at most 255 bytes, a path shorter than 4096.
    const auto marks = [](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += "?C3?BC";
        return s;
    };
    const auto folders = [](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += "a\\";
        return s;
    };
    struct Case {
        const char* name;
        std::string path;
        bool held;
    };
    const Case cases[] = {
        {"a name of 255 bytes", std::string(255, 'a'), true},
        {"a name of 256 bytes", std::string(256, 'a'), false},
        {"127 \"ü\": 254 bytes on disk", "data\\" + marks(127), true},
        {"128 \"ü\": 256 bytes on disk", "data\\" + marks(128), false},
        {"long names in folders of long names", marks(127) + "\\" + marks(120) + "\\" + marks(123) + ".stg4_000", true},
        {"a folder's name too long", marks(128) + "\\a", false},
        {"a path of 4095 bytes", folders(2047) + "a", true},
        {"a path of 4096 bytes", folders(2047) + "ab", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HostCanHoldPath(c.path.c_str()), c.held);
    }
    // The longest name held is one the host makes.
    FILE* f = PlatformFopen(marks(127).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    std::string host;
    for (int i = 0; i < 127; ++i) host += "\xC3\xBC";
    EXPECT_TRUE(fs::exists(m_strRoot + "/" + host));
}

TEST(PathForms, ProjectTextShowsAsTheHostWroteItAndKeepsItsMarksInTheLog)
{
    struct Case {
        const char* project;
        const char* shown;     // UTF-8
        const char* logForm;   // code page 932
        size_t firstLength;    // of the character at 0
    };
    const Case cases[] = {
        {"M?C3?BCller", "Müller", "M?C3?BCller", 1},
        {"?C3?BC", "ü", "?C3?BC", 6},
        {"?E2?80?94x", "—x", "?E2?80?94x", 9},                  // one character of three bytes
        {"?C3x", "\xEF\xBF\xBDx", "?C3x", 3},                  // a lead byte without its follower
        {"?3F?5C?3A", "?\\:", "??5C?3A", 3},                     // kept ASCII: only "?" is itself
        {"\x95\x5C?C3?A9", "表é", "\x95\x5C?C3?A9", 2},         // a trail byte 0x5C stays in its character
        {"Why?", "Why?", "Why?", 1},                             // a "?" that keeps no byte
        {"Why?41", "Why?41", "Why?41", 1},                       // nor one ProjectForm never writes
        {"?c3?bc", "?c3?bc", "?c3?bc", 1},                       // marks are upper case
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HostTextOfProjectText(c.project), c.shown) << c.project;
        EXPECT_EQ(LogFormOfProjectText(c.project), c.logForm) << c.project;
        EXPECT_EQ(ProjectCharLength(c.project, 0), c.firstLength) << c.project;
    }
}

TEST(PathForms, WordsPutBesideANameComeOutAsWritten)
{
    // A program's or a project's own words hold what reads like marks; in the project form they
    // show and are logged as written, and only the name beside them turns its marks back on
    // screen and keeps them in the log.
    const std::string name = "M?C3?BCller";   // the host's "Müller"
    const char* const words[] = {
        "?3A", "?C3x", "?41", "Why?", "?", "?3F?5C", "?C3?BC",
        "\x95\x5C?3A",   // 表 (its trail byte 0x5C) before a mark's look
        "\x81?3A",        // a damaged double-byte character whose second byte is "?"
    };
    for (const char* w : words) {
        SCOPED_TRACE(w);
        const std::string text = ProjectFormOfText(w) + name + ProjectFormOfText(w);
        EXPECT_EQ(HostTextOfProjectText(text), Cp932ToUtf8(w) + "Müller" + Cp932ToUtf8(w));
        EXPECT_EQ(LogFormOfProjectText(text), std::string(w) + name + w);
    }
}

TEST(PathForms, ANameTypedInAChooserHasNoDrive)
{
    struct Case {
        const char* typed;   // UTF-8, as the host's text input gives it
        const char* project;
        const char* host;
    };
    const Case cases[] = {
        {"data\\stg4\\Odd ü.stg4_000", "data\\stg4\\Odd ?C3?BC.stg4_000", "data/stg4/Odd ü.stg4_000"},
        {"a:b/c?", "a?3Ab/c?3F", "a:b/c?"},
        {"C:\\x", "C?3A\\x", "C:/x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProjectPathOfTypedName(c.typed), c.project) << c.typed;
        EXPECT_EQ(HostPath(c.project), c.host) << c.typed;
        EXPECT_EQ(HostTextOfProjectText(c.project), c.typed) << c.typed;
    }
}

TEST_F(FileLayer, WhatStandsAtAPathAndWhetherItMayBeWritten)
{
    WriteRaw("file", "x");
    WriteRaw("kept", "x");
    fs::permissions("kept", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write, fs::perm_options::remove);
    fs::create_directory("folder");
    ASSERT_EQ(mkfifo("pipe", 0644), 0);
    fs::create_symlink("/dev/null", "device");
    struct Case {
        const char* path;
        HostEntryKind kind;
    };
    const Case cases[] = {{"FILE", HostEntryKind::File}, {"folder\\", HostEntryKind::Folder},
                          {"pipe", HostEntryKind::NamedPipe}, {"device", HostEntryKind::Device},
                          {"missing", HostEntryKind::None}};
    for (const Case& c : cases) EXPECT_EQ(HostEntryKindOf(c.path), c.kind) << c.path;
    EXPECT_TRUE(HostMayWrite(""));
    EXPECT_TRUE(HostMayWrite("file"));
    // Root may write whatever its rights say.
    if (geteuid() != 0) {
        EXPECT_FALSE(HostMayWrite("kept"));
    }
}

TEST(PathForms, APathTypedOnTheHostKeepsItsSeparatorsAndDrive)
{
    struct Case {
        const char* typed;   // UTF-8, as the command line gives it
        const char* project;
        const char* host;
    };
    const Case cases[] = {
        {"data\\stg4\\a.stg4_000", "data\\stg4\\a.stg4_000", "data/stg4/a.stg4_000"},
        {"data/stg4/a.stg4_000", "data/stg4/a.stg4_000", "data/stg4/a.stg4_000"},
        {"C:\\x\\y", "C:\\x\\y", "/x/y"},
        {"/home/naïve/ゲーム/a", "/home/na?C3?AFve/\x83\x51\x81\x5B\x83\x80/a", "/home/naïve/ゲーム/a"},
        {"x?y", "x?3Fy", "x?y"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProjectPathOfHostText(c.typed), c.project) << c.typed;
        EXPECT_EQ(HostPath(c.project), c.host) << c.typed;
    }
}

TEST(PathForms, RelativeOrAbsolute)
{
    struct Case {
        const char* path;
        BOOL relative;
    };
    const Case cases[] = {
        {"data\\a.dat", 1}, {".\\a", 1}, {"..\\a", 1}, {"\x95\x5C", 1},
        {"\\home\\a", 0},   {"D:\\x", 0}, {"c:x", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(PathIsRelative(c.path), c.relative) << c.path;
}

TEST(PathForms, RelativePathBetweenProjectPaths)
{
    const std::string hyo = kHyo;
    struct Case {
        std::string from;
        DWORD fromAttributes;
        std::string to;
        BOOL ok;
        std::string result;
    };
    const Case cases[] = {
        {"\\home\\me\\game", FILE_ATTRIBUTE_DIRECTORY, "\\home\\me\\game\\data\\s.stg4", 1, ".\\data\\s.stg4"},
        {"\\home\\me\\game", FILE_ATTRIBUTE_DIRECTORY, "\\HOME\\Me\\other\\s.stg4", 1, "..\\other\\s.stg4"},
        {"\\home\\me\\game\\x.txt", FILE_ATTRIBUTE_NORMAL, "\\home\\y.txt", 1, "..\\..\\y.txt"},
        {"\\a\\" + hyo, FILE_ATTRIBUTE_DIRECTORY, "\\a\\" + hyo + "\\b", 1, ".\\b"},
        // A trail byte 0x5C must not split the name, and trail bytes are not folded.
        {"\\a\\" + hyo, FILE_ATTRIBUTE_DIRECTORY, "\\a\\\x95\x7C\\b", 1, "..\\\x95\x7C\\b"},
        {"\\home\\me\\game", FILE_ATTRIBUTE_DIRECTORY, "D:\\x", 0, ""},
        {"D:\\x", FILE_ATTRIBUTE_DIRECTORY, "d:\\x\\y", 1, ".\\y"},
    };
    for (const auto& c : cases) {
        char out[MAX_PATH] = "unchanged";
        EXPECT_EQ(PathRelativePathTo(out, c.from.c_str(), c.fromAttributes, c.to.c_str(),
                                     FILE_ATTRIBUTE_NORMAL),
                  c.ok)
            << c.to;
        EXPECT_EQ(std::string(out), c.ok ? c.result : "unchanged") << c.to;
    }
}

}  // namespace
