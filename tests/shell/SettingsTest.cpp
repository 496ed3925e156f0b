// "System.ini" parsing as a table of file contents, and the two record files byte for byte.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "core/Log.h"
#include "data/EdSystem.h"
#include "platform/win/WinWindowState.h"
#include "shell/SettingsRecords.h"
#include "shell/SystemIni.h"

namespace fs = std::filesystem;

namespace {

class SettingsFiles : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the folder name keeps two runs of this test binary from sharing a
        // folder, and the removal clears what an aborted run left behind.
        m_Folder = fs::temp_directory_path() / ("shell_settings_" + std::to_string(getpid()));
        fs::remove_all(m_Folder);
        fs::create_directories(m_Folder / "user_data");
        m_Previous = fs::current_path();
        // With the scratch folder as the working directory, the bare names passed to Write, Read
        // and the code under test all resolve inside it.
        fs::current_path(m_Folder);
        // The defaults fill m_vOption, whose entries give the option names that the System.ini
        // reader matches by position.
        m_System.SetDefaults();
    }
    void TearDown() override
    {
        // Clears the report log path that CreateReportLog sets, before the folder holding that log
        // is removed.
        ReportLogPath[0] = '\0';
        // Steps back out of the scratch folder before deleting it, so the process is not working
        // inside the folder it removes.
        fs::current_path(m_Previous);
        fs::remove_all(m_Folder);
    }
    // Binary mode and a sized std::string let CR bytes and embedded NULs reach the file exactly as
    // the case wrote them.
    void Write(const std::string& name, const std::string& bytes)
    {
        std::ofstream(name, std::ios::binary) << bytes;
    }
    std::string Read(const std::string& name)
    {
        std::ifstream in(name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path m_Folder, m_Previous;
    cEdSystem m_System;
};

// One row: the file's bytes, ReadSystemIni's expected return, and the three settings and FreeStage
// expected afterwards.
struct IniCase {
    const char* name;
    std::string file;
    int result;
    int32_t direct3D, showFps, windowMode;
    const char* freeStage;
};

}  // namespace

TEST_F(SettingsFiles, SystemIniTable)
{
    // 259 characters is the longest FreeStage accepted; the 260-character row is refused and keeps
    // "".
    const std::string kLongest(259, 'f');
    // The first row shows the defaults untouched: Direct3D 2, ShowFps 1, WindowMode 0 and an empty
    // FreeStage. In "Bpp=16/ShowFps=0", the slash ends Bpp's value and ShowFps becomes 0.
    const IniCase cases[] = {
        {"defaults without the file's keys", "Exit\n", 1, 2, 1, 0, ""},
        {"Direct3D 0 with Exit", "Direct3D=0\nExit\n", 1, 0, 1, 0, ""},
        {"no Exit line fails", "Direct3D=0\n", 0, 0, 1, 0, ""},
        {"Exit on the last line without a line feed", "Direct3D=0\nExit", 1, 0, 1, 0, ""},
        {"comment after a value", "ShowFps=2 the small text\nExit\n", 1, 2, 2, 0, ""},
        {"CR LF line ends", "WindowMode=1\r\nExit\r\n", 1, 2, 1, 1, ""},
        {"blanks inside a key", "Show Fps = 0\nExit\n", 1, 2, 0, 0, ""},
        {"unknown key and line without =", "Colour=3\njust words\nExit\n", 1, 2, 1, 0, ""},
        {"NUL ends the file", std::string("Direct3D=1\n\0garbage", 20), 1, 1, 1, 0, ""},
        {"one-character FreeStage is refused", "FreeStage=a\nExit\n", 1, 2, 1, 0, ""},
        {"two-character FreeStage is taken", "FreeStage=ab\nExit\n", 1, 2, 1, 0, "ab"},
        {"FreeStage loses a trailing CR", "FreeStage=data\\stg4\\s.stg4\r\nExit\r\n", 1, 2, 1, 0, "data\\stg4\\s.stg4"},
        // The key keeps to 259 characters, though the setting holds a longer command line.
        {"259-character FreeStage is taken", "FreeStage=" + kLongest + "\nExit\n", 1, 2, 1, 0, kLongest.c_str()},
        {"260-character FreeStage is refused", "FreeStage=" + std::string(260, 'f') + "\nExit\n", 1, 2, 1, 0, ""},
        {"value after slash starts a new key", "Bpp=16/ShowFps=0\nExit\n", 1, 2, 0, 0, ""},
        {"over-long key fails", std::string(3000, 'k') + "=1\nExit\n", 0, 2, 1, 0, ""},
        {"over-long value fails", "FreeStage=" + std::string(3000, 'v') + "\nExit\n", 0, 2, 1, 0, ""},
    };
    for (const IniCase& c : cases) {
        SCOPED_TRACE(c.name);
        Write("System.ini", c.file);
        SYSTEMINI ini;
        // Defaults are set before each read, so a refused value shows the default. A failed read
        // still keeps what it took: "no Exit line fails" returns 0 yet leaves Direct3D at 0.
        SetSystemIniDefaults(ini, m_System.m_vOption);
        EXPECT_EQ(ReadSystemIni("System.ini", ini, m_System.m_vOption), c.result);
        EXPECT_EQ(ini.Direct3D, c.direct3D);
        EXPECT_EQ(ini.ShowFps, c.showFps);
        EXPECT_EQ(ini.WindowMode, c.windowMode);
        EXPECT_STREQ(ini.FreeStage, c.freeStage);
    }
}

TEST_F(SettingsFiles, OptionNamesComeFromTheProjectByPosition)
{
    // Renaming option 0 makes "Renderer=1" the line that sets ini.Direct3D.
    m_System.m_vOption[0].m_strName = "Renderer";
    Write("System.ini", "Direct3D=0\nRenderer=1\nExit\n");
    SYSTEMINI ini;
    SetSystemIniDefaults(ini, m_System.m_vOption);
    // 7 is a marker: the expected 1 can only have come from the file.
    ini.Direct3D = 7;
    ASSERT_EQ(ReadSystemIni("System.ini", ini, m_System.m_vOption), 1);
    EXPECT_EQ(ini.Direct3D, 1);
    // A file that does not exist returns 0.
    EXPECT_EQ(ReadSystemIni("missing.ini", ini, m_System.m_vOption), 0);
}

// The setting a second start's box is asked in, read before start-up has read anything: what
// start-up itself would take, and not a line in the report log whatever the files hold.
TEST_F(SettingsFiles, EnglishSettingIsReadAsStartUpReadsItWithoutALogLine)
{
    // The log exists from the start, so the later checks compare its whole content with "".
    ASSERT_TRUE(CreateReportLog("Report_Game.txt"));
    fs::create_directories("data");
    cEdSystem renamed = m_System;
    // Option 9 is the key the English setting is read under, as the "Langue" rows show.
    renamed.m_vOption[9].m_strName = "Langue";
    struct Case {
        const char* name;
        const cEdSystem* lpSystem;   // null: no data\System.dat
        // 40 bytes truncates the saved settings so that they count as damaged.
        size_t nSystemBytes;         // of the saved file; 0 keeps it whole
        const char* lpIni;           // null: no System.ini
        int32_t nEnglish;
    };
    const Case cases[] = {
        {"English=1", &m_System, 0, "English=1\nExit\n", 1},
        {"English=0", &m_System, 0, "English=0\nExit\n", 0},
        {"any other number", &m_System, 0, "English=2 / a comment\nExit\n", 2},
        {"not set", &m_System, 0, "Direct3D=1\nExit\n", 0},
        {"no Exit line puts the default back", &m_System, 0, "English=1\n", 0},
        {"no System.ini", &m_System, 0, nullptr, 0},
        {"the project names the key", &renamed, 0, "English=0\nLangue=1\nExit\n", 1},
        {"under its old name the key is not read", &renamed, 0, "English=1\nExit\n", 0},
        {"no project settings", nullptr, 0, "English=1\nExit\n", 0},
        {"damaged project settings", &m_System, 40, "English=1\nExit\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are removed for every case, so the absent-file rows really have no file.
        fs::remove("data/System.dat");
        fs::remove("System.ini");
        if (c.lpSystem != nullptr) {
            cEdSystem saved = *c.lpSystem;
            ASSERT_TRUE(saved.SaveToFile("data\\System.dat"));
            if (c.nSystemBytes != 0) fs::resize_file("data/System.dat", c.nSystemBytes);
        }
        if (c.lpIni != nullptr) Write("System.ini", c.lpIni);
        EXPECT_EQ(ReadEnglishSetting("System.ini", "data\\System.dat"), c.nEnglish);
        // No case writes to the report log, the damaged-file case included.
        EXPECT_EQ(Read("Report_Game.txt"), "");
    }
    // Start-up's own read of the damaged file, later, is reported as ever.
    EXPECT_FALSE(m_System.LoadFromFile("data\\System.dat"));
    // The same truncated file, loaded through LoadFromFile, does write its line to the log.
    EXPECT_NE(Read("Report_Game.txt").find("data\\System.dat : not loaded, the file is damaged"), std::string::npos);
}

TEST_F(SettingsFiles, BootAndWindowFilesByteExact)
{
    const std::string boot("\xEF\x02\0\0\x02\0\0\0\0\0\0\0\x01\0\0\0\0\0\0\0", 20);
    Write("user_data/Boot.dat", boot);
    cBootSettings settings;
    // Before any load, the drawing mode is 1; the file sets it to 0.
    EXPECT_EQ(settings.m_nDrawingMode, 1);
    ASSERT_TRUE(settings.LoadFromFile("user_data\\Boot.dat"));
    EXPECT_EQ(settings.m_nDrawingMode, 0);
    EXPECT_EQ(settings.m_bDontAsk, 1);
    ASSERT_TRUE(settings.SaveToFile("user_data\\Boot2.dat"));
    // Saving what was loaded reproduces all 20 bytes.
    EXPECT_EQ(Read("user_data/Boot2.dat"), boot);

    // x -5 is brought back onto the screen; the rest is kept.
    const std::string window("\xEF\x02\0\0\x05\0\0\0\xFB\xFF\xFF\xFF\x20\0\0\0\x80\x02\0\0\xE0\x01\0\0\x01\0\0\0\0\0\0\0", 32);
    Write("user_data/Window.dat", window);
    cWindowPlacement placement;
    ASSERT_TRUE(placement.LoadFromFile("user_data\\Window.dat"));
    EXPECT_EQ(placement.m_nX, 0);
    EXPECT_EQ(placement.m_nY, 32);
    EXPECT_EQ(placement.m_nWidth, 640);
    EXPECT_EQ(placement.m_nHeight, 480);
    EXPECT_EQ(placement.m_bMaximised, 1);
    ASSERT_TRUE(placement.SaveToFile("user_data\\Window2.dat"));
    std::string expected = window;
    // The saved record differs from the loaded one only in the four bytes at offset 8, where x is
    // stored. The clamped 0 is written there in place of -5.
    expected.replace(8, 4, std::string(4, '\0'));
    EXPECT_EQ(Read("user_data/Window2.dat"), expected);

    // A short file leaves the record as it was.
    Write("user_data/Window.dat", window.substr(0, 20));
    // The 20-byte file is shorter than the 32-byte record, so the load fails. Height keeps the 480
    // from the earlier load.
    EXPECT_FALSE(placement.LoadFromFile("user_data\\Window.dat"));
    EXPECT_EQ(placement.m_nHeight, 480);
}

TEST_F(SettingsFiles, WindowPlacementSizesAreBroughtIntoTheScreen)
{
    // The expected sizes follow the host's screen metrics, so the table holds on any screen size.
    const int32_t screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    struct Case {
        int32_t nWidth, nHeight;       // as stored
        int32_t nWantW, nWantH;        // as loaded
    };
    // Width and height are clamped each on their own: 99 becomes the smallest size, 100, and a
    // width one past the screen becomes the screen's width.
    const Case cases[] = {
        {640, 480, 640, 480},
        {INT32_MAX, INT32_MAX - 8, screenW, screenH},   // near the limit: the screen's size
        {INT32_MIN, -1, 100, 100},                      // below the window's smallest: the smallest
        {0, 99, 100, 100},
        {screenW + 1, screenH, screenW, screenH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nWidth) + " x " + std::to_string(c.nHeight));
        // The record is built as the 8-byte head, then five 32-bit little-endian values (x, y,
        // width, height, flag), then four zero bytes: 32 bytes, like the table above.
        std::string window("\xEF\x02\0\0\x05\0\0\0", 8);
        for (int32_t v : {10, 20, c.nWidth, c.nHeight, 0})
            for (int shift = 0; shift < 32; shift += 8) window += static_cast<char>(static_cast<uint32_t>(v) >> shift);
        window += std::string(4, '\0');
        Write("user_data/Window.dat", window);
        cWindowPlacement placement;
        ASSERT_TRUE(placement.LoadFromFile("user_data\\Window.dat"));
        EXPECT_EQ(placement.m_nX, 10);
        EXPECT_EQ(placement.m_nY, 20);
        EXPECT_EQ(placement.m_nWidth, c.nWantW);
        EXPECT_EQ(placement.m_nHeight, c.nWantH);
    }
}

TEST(OptionLevels, VolumeOutsideTheTableGetsTheDefault)
{
    // Levels 0 and 10 are the table's ends (-10000 and 0). Level 7, 11 and -1 all give -150, so a
    // level outside 0..10 returns the same value as level 7.
    EXPECT_EQ(VolumeOfLevel(0), -10000);
    EXPECT_EQ(VolumeOfLevel(10), 0);
    EXPECT_EQ(VolumeOfLevel(7), -150);
    EXPECT_EQ(VolumeOfLevel(11), -150);
    EXPECT_EQ(VolumeOfLevel(-1), -150);
}
