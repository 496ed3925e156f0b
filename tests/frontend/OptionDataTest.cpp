/*
 * Checks the option file's binary layout and its loading rules. OptionBytes builds the layout the
 * save is expected to produce: a version word, a count of 32-bit values, the values themselves, a
 * further word of 1, then the player name. Saved files are compared with it byte for byte, and
 * hand-built files are fed to LoadFromFile. Loading clamps out-of-range values, and a missing,
 * short or wrongly sized file leaves the object as it was.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "shell/SettingsRecords.h"
#include "tests/data/RecordTestUtil.h"

namespace {

Bytes OptionBytes(uint32_t version, std::initializer_list<int32_t> values, const std::string& name)
{
    Bytes b;
    AppendU32(b, version);
    AppendU32(b, static_cast<uint32_t>(values.size()));
    for (int32_t v : values) AppendU32(b, static_cast<uint32_t>(v));
    AppendU32(b, 1);
    AppendString(b, name);
    return b;
}

class OptionFileTest : public ScratchFolderTest {
protected:
    void SetUp() override
    {
        ScratchFolderTest::SetUp();
        // user_data is created inside the scratch folder before each test so the save has a folder
        // to write into.
        std::filesystem::create_directories("user_data");
    }
};

TEST_F(OptionFileTest, DefaultOptionFileIs36Bytes)
{
    cOptionData options;
    ASSERT_EQ(options.SaveToFile("user_data\\Option.dat"), 1);
    // The default file's expected bytes, compared whole.
    const Bytes want = {0xEF, 0x02, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 7, 0, 0, 0,
                        0,    0,    0, 0, 1, 0, 0, 0, 4, 0, 0, 0, 'a', 'a', 'a', 0};
    EXPECT_EQ(ReadWholeFile("user_data/Option.dat"), want);
    // Saving must leave exactly one file in the folder, with no temporary or extra file beside it.
    EXPECT_EQ(FolderNames("user_data"), std::vector<std::string>{"Option.dat"});
}

TEST_F(OptionFileTest, RoundTripKeepsEveryOption)
{
    cOptionData options;
    options.nPalettePattern = 23;
    options.bBgm = 0;
    options.nVolume = 10;
    options.nRankingEntryMode = 3;
    options.strPlayerName = "xyz";
    ASSERT_EQ(options.SaveToFile("user_data\\Option.dat"), 1);
    EXPECT_EQ(ReadWholeFile("user_data/Option.dat"), OptionBytes(751, {23, 0, 10, 3}, "xyz"));
    cOptionData loaded;
    ASSERT_EQ(loaded.LoadFromFile("user_data\\Option.dat"), 1);
    EXPECT_EQ(loaded.nPalettePattern, 23);
    EXPECT_EQ(loaded.bBgm, 0);
    EXPECT_EQ(loaded.nVolume, 10);
    EXPECT_EQ(loaded.nRankingEntryMode, 3);
    EXPECT_EQ(loaded.strPlayerName, "xyz");
}

TEST_F(OptionFileTest, ValuesOutOfRangeAreClampedAfterLoading)
{
    // Each stored value is outside its range, and loading pulls each to a limit: 99 becomes 23, -4
    // becomes 0, 1000 becomes 10 and -1 becomes 0, while the name is kept.
    WriteWholeFile("user_data/Option.dat", OptionBytes(751, {99, -4, 1000, -1}, "q"));
    cOptionData options;
    ASSERT_EQ(options.LoadFromFile("user_data\\Option.dat"), 1);
    EXPECT_EQ(options.nPalettePattern, 23);
    EXPECT_EQ(options.bBgm, 0);
    EXPECT_EQ(options.nVolume, 10);
    EXPECT_EQ(options.nRankingEntryMode, 0);
    EXPECT_EQ(options.strPlayerName, "q");
}

TEST_F(OptionFileTest, MissingOrDamagedFileKeepsTheOptionsAsTheyWere)
{
    cOptionData options;
    // With no file, loading reports 0 and the defaults stay: volume 7, BGM on, name "aaa".
    EXPECT_EQ(options.LoadFromFile("user_data\\Option.dat"), 0);
    EXPECT_EQ(options.nVolume, 7);
    EXPECT_EQ(options.bBgm, 1);
    EXPECT_EQ(options.strPlayerName, "aaa");

    options.nVolume = 3;
    Bytes full = OptionBytes(751, {5, 0, 9, 2}, "bob");
    // Three bad files: one cut after 20 bytes, one missing the name's last two bytes, and one
    // holding six values instead of four. Each load must fail without applying any part of the
    // file, so the volume set to 3 survives.
    const Bytes damaged[] = {
        Bytes(full.begin(), full.begin() + 20),
        Bytes(full.begin(), full.end() - 2),
        OptionBytes(751, {1, 1, 1, 1, 1, 1}, "six fields"),
    };
    for (const Bytes& b : damaged) {
        WriteWholeFile("user_data/Option.dat", b);
        EXPECT_EQ(options.LoadFromFile("user_data\\Option.dat"), 0);
        EXPECT_EQ(options.nVolume, 3);
        EXPECT_EQ(options.nPalettePattern, 0);
        EXPECT_EQ(options.strPlayerName, "aaa");
    }
}

TEST(OptionVolume, LevelsGiveTheVolumeTable)
{
    const int32_t want[] = {-10000, -3000, -2000, -1300, -800, -500, -300, -150, -80, -30, 0};
    // Every level from 0 to 10 is checked against its entry in the table.
    for (int32_t level = 0; level <= 10; ++level) EXPECT_EQ(VolumeOfLevel(level), want[level]);
}

}  // namespace
