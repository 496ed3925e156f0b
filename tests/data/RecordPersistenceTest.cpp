#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <limits>
#include <string>
#include <thread>

#include "core/Log.h"
#include "data/FieldListRecord.h"
#include "data/RecordStream.h"
#include "platform/host/Host.h"
#include "tests/CaseGuard.h"
#include "tests/data/RecordTestUtil.h"

namespace {

// One int32 and one string: the smallest record with both halves of the generic body.
class cPairRecord : public cFieldListRecord {
public:
    FIELD_LIST_RECORD_CLONE(cPairRecord)
    cPairRecord() { RegisterFields(751); }
    void RegisterFields(uint32_t) override
    {
        ClearFields();
        AddInt32Field(&m_nValue);
        AddStringField(&m_strText);
    }
    int32_t m_nValue = 0;
    std::string m_strText;
};

// A record whose writing fails with no call of the host's failing: it cannot be put into bytes.
class cRefusingRecord : public cPairRecord {
public:
    bool Save(FILE*) override { return false; }
};

class cChildRecord : public cFieldListRecord {
public:
    FIELD_LIST_RECORD_CLONE(cChildRecord)
    cChildRecord() { RegisterFields(751); }
    void RegisterFields(uint32_t) override { RegisterOneInt(&m_nValue); }
    int32_t m_nValue = 7;
};

// Every member kind, one member added at version 200, and a record vector and values as extras.
class cMixedRecord : public cFieldListRecord {
public:
    FIELD_LIST_RECORD_CLONE(cMixedRecord)
    cMixedRecord() { RegisterFields(751); }
    void RegisterFields(uint32_t nVersion) override
    {
        ClearFields();
        AddInt8Field(&m_nByte);
        AddInt16Field(m_nShorts, 3);
        if (nVersion >= 200) AddInt32Field(&m_nLate);
        AddDoubleField(&m_dValue);
        AddStringField(&m_strFirst);
        if (nVersion >= 200) AddStringField(&m_strLate);
    }
    bool Load(FILE* fp) override
    {
        return cFieldListRecord::Load(fp) && LoadRecordVector(fp, m_vChildren, cChildRecord()) &&
               LoadIntVector(fp, m_vValues);
    }
    bool Save(FILE* fp) override
    {
        return cFieldListRecord::Save(fp) && SaveRecordVector(fp, m_vChildren) && SaveIntVector(fp, m_vValues);
    }
    int8_t m_nByte = 0;
    int16_t m_nShorts[3] = {};
    int32_t m_nLate = 0;
    double m_dValue = 0;
    std::string m_strFirst;
    std::string m_strLate;
    std::vector<cChildRecord> m_vChildren;
    std::vector<int32_t> m_vValues;
};

class cEmptyRecord : public cFieldListRecord {
public:
    FIELD_LIST_RECORD_CLONE(cEmptyRecord)
    void RegisterFields(uint32_t) override { ClearFields(); }
};

Bytes MixedBody(uint32_t nVersion)
{
    Bytes b;
    AppendU32(b, nVersion >= 200 ? 4 : 3);
    AppendU8(b, 0xFE);
    AppendU16(b, 1);
    AppendU16(b, 0x8000);
    AppendU16(b, 3);
    if (nVersion >= 200) AppendU32(b, 0x12345678);
    AppendDouble(b, -2.5);
    AppendU32(b, nVersion >= 200 ? 2 : 1);
    AppendString(b, "first");
    if (nVersion >= 200) AppendString(b, "late");
    AppendU32(b, 2);   // children
    AppendU32(b, 1);
    AppendU32(b, 11);
    AppendU32(b, 0);
    AppendU32(b, 1);
    AppendU32(b, 12);
    AppendU32(b, 0);
    AppendU32(b, 2);   // values
    AppendU32(b, 0xFFFFFFFF);
    AppendU32(b, 9);
    return b;
}

class RecordFileTest : public ScratchFolderTest {};

}  // namespace

TEST(RecordPersistenceTest, StoresTheDocumentedExampleByteForByte)
{
    cPairRecord record;
    record.m_nValue = 5;
    record.m_strText = "abc";
    const Bytes expected = {0x01, 0, 0, 0, 0x05, 0, 0, 0, 0x01, 0, 0, 0, 0x04, 0, 0, 0, 'a', 'b', 'c', 0};
    EXPECT_EQ(SaveBody(record), expected);

    cPairRecord loaded;
    ASSERT_TRUE(LoadBody(loaded, expected));
    EXPECT_EQ(loaded.m_nValue, 5);
    EXPECT_EQ(loaded.m_strText, "abc");
}

TEST(RecordPersistenceTest, EmptyStringIsLengthOneAndNothingElse)
{
    cPairRecord record;
    record.m_nValue = -1;
    const Bytes expected = {0x01, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0, 0, 0, 0x01, 0, 0, 0};
    EXPECT_EQ(SaveBody(record), expected);

    cPairRecord loaded;
    loaded.m_strText = "old";
    ASSERT_TRUE(LoadBody(loaded, expected));
    EXPECT_EQ(loaded.m_strText, "");
}

TEST(RecordPersistenceTest, RecordWithoutMembersWritesTwoZeroCounts)
{
    cEmptyRecord record;
    EXPECT_EQ(SaveBody(record), Bytes(8, 0));
}

TEST(RecordPersistenceTest, StringsLoseTheirCarriageReturns)
{
    Bytes body;
    AppendU32(body, 1);
    AppendU32(body, 3);
    AppendU32(body, 1);
    AppendString(body, "a\r\nb\r\r");
    cPairRecord loaded;
    ASSERT_TRUE(LoadBody(loaded, body));
    EXPECT_EQ(loaded.m_strText, "a\nb");
}

TEST(RecordPersistenceTest, StringIsWrittenUpToAnEmbeddedNulAndTheMemberIsCut)
{
    cPairRecord record;
    record.m_strText = std::string("ab\0cd", 5);
    Bytes expected;
    AppendU32(expected, 1);
    AppendU32(expected, 0);
    AppendU32(expected, 1);
    AppendString(expected, "ab");
    EXPECT_EQ(SaveBody(record), expected);
    EXPECT_EQ(record.m_strText, "ab");
}

TEST(RecordPersistenceTest, StoredStringWithoutNulKeepsAllItsBytes)
{
    Bytes body;
    AppendU32(body, 1);
    AppendU32(body, 0);
    AppendU32(body, 1);
    AppendU32(body, 3);
    body.insert(body.end(), {'x', 'y', 'z'});
    cPairRecord loaded;
    ASSERT_TRUE(LoadBody(loaded, body));
    EXPECT_EQ(loaded.m_strText, "xyz");
}

TEST(RecordPersistenceTest, EveryMemberKindRoundTripsInRegistrationOrder)
{
    cMixedRecord record;
    record.m_nByte = -2;
    record.m_nShorts[0] = 1;
    record.m_nShorts[1] = -32768;
    record.m_nShorts[2] = 3;
    record.m_nLate = 0x12345678;
    record.m_dValue = -2.5;
    record.m_strFirst = "first";
    record.m_strLate = "late";
    record.m_vChildren.resize(2);
    record.m_vChildren[0].m_nValue = 11;
    record.m_vChildren[1].m_nValue = 12;
    record.m_vValues = {-1, 9};
    EXPECT_EQ(SaveBody(record), MixedBody(751));

    cMixedRecord loaded;
    ASSERT_TRUE(LoadBody(loaded, MixedBody(751)));
    EXPECT_EQ(SaveBody(loaded), MixedBody(751));
}

TEST(RecordPersistenceTest, MembersNewerThanTheFileKeepTheirValues)
{
    cMixedRecord loaded;
    loaded.m_nLate = 99;
    loaded.m_strLate = "kept";
    ASSERT_TRUE(LoadBody(loaded, MixedBody(199), 199));
    EXPECT_EQ(loaded.m_nLate, 99);
    EXPECT_EQ(loaded.m_strLate, "kept");
    EXPECT_EQ(loaded.m_nShorts[2], 3);
    EXPECT_EQ(loaded.m_dValue, -2.5);
    EXPECT_EQ(loaded.m_strFirst, "first");
    // The lists are registered for the current version again after the load.
    EXPECT_EQ(loaded.Fields().size(), 4u);
    EXPECT_EQ(loaded.Strings().size(), 2u);

    ASSERT_TRUE(LoadBody(loaded, MixedBody(200), 200));
    EXPECT_EQ(loaded.m_nLate, 0x12345678);
    EXPECT_EQ(loaded.m_strLate, "late");
}

TEST(RecordPersistenceTest, FewerBlocksThanListedLeaveTheRestAlone)
{
    Bytes body;
    AppendU32(body, 0);
    AppendU32(body, 0);
    cPairRecord loaded;
    loaded.m_nValue = 4;
    loaded.m_strText = "x";
    ASSERT_TRUE(LoadBody(loaded, body));
    EXPECT_EQ(loaded.m_nValue, 4);
    EXPECT_EQ(loaded.m_strText, "x");
}

TEST(RecordPersistenceTest, NumbersThatAreNotFiniteTakeTheClassDefaultOfTheirElement)
{
    // A pair of doubles in one block and one alone, each with a default of its own.
    class cNumbersRecord : public cFieldListRecord {
    public:
        FIELD_LIST_RECORD_CLONE(cNumbersRecord)
        cNumbersRecord() { RegisterFields(751); }
        void RegisterFields(uint32_t) override
        {
            ClearFields();
            AddDoubleField(m_dPair, 2);
            AddInt32Field(&m_nCount);
            AddDoubleField(&m_dLone);
        }
        double m_dPair[2] = {1.5, -2.5};
        int32_t m_nCount = 0;
        double m_dLone = 3.0;
    };
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    const double kInf = std::numeric_limits<double>::infinity();
    const double kMax = std::numeric_limits<double>::max();
    struct Case {
        double stored[3];
        double loaded[3];
    };
    const Case cases[] = {
        {{kNaN, 7, 8}, {1.5, 7, 8}},
        {{4, kInf, 8}, {4, -2.5, 8}},
        {{4, 5, -kInf}, {4, 5, 3.0}},
        {{-kNaN, kInf, kNaN}, {1.5, -2.5, 3.0}},
        {{kMax, -kMax, 4.9e-324}, {kMax, -kMax, 4.9e-324}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored[0]) + " " + std::to_string(c.stored[1]) + " " +
                     std::to_string(c.stored[2]));
        Bytes body;
        AppendU32(body, 3);
        AppendDouble(body, c.stored[0]);
        AppendDouble(body, c.stored[1]);
        AppendU32(body, 9);
        AppendDouble(body, c.stored[2]);
        AppendU32(body, 0);
        cNumbersRecord record;
        record.m_dPair[0] = record.m_dPair[1] = record.m_dLone = 99.0;
        ASSERT_TRUE(LoadBody(record, body));
        EXPECT_EQ(record.m_dPair[0], c.loaded[0]);
        EXPECT_EQ(record.m_dPair[1], c.loaded[1]);
        EXPECT_EQ(record.m_dLone, c.loaded[2]);
        EXPECT_EQ(record.m_nCount, 9);
    }
}

TEST(RecordPersistenceTest, VectorStoredWithCountZeroLoadsEmpty)
{
    Bytes body;
    AppendU32(body, 0);
    AppendU32(body, 0);
    AppendU32(body, 0);
    AppendU32(body, 0);
    cMixedRecord loaded;
    loaded.m_vChildren.resize(3);
    loaded.m_vValues = {1, 2};
    ASSERT_TRUE(LoadBody(loaded, body));
    EXPECT_TRUE(loaded.m_vChildren.empty());
    EXPECT_TRUE(loaded.m_vValues.empty());
}

TEST(RecordPersistenceTest, MalformedBodiesFailToLoad)
{
    struct Case {
        const char* name;
        Bytes body;
    };
    auto body = [](std::initializer_list<uint32_t> words) {
        Bytes b;
        for (uint32_t w : words) AppendU32(b, w);
        return b;
    };
    const std::vector<Case> cases = {
        {"no field count", {}},
        {"more field blocks than listed", body({2, 5, 6, 0})},
        {"field block cut short", {1, 0, 0, 0, 5, 0}},
        {"no string count", body({1, 5})},
        {"more strings than listed", body({1, 5, 2, 1, 1})},
        {"string length zero", body({1, 5, 1, 0})},
        {"string length beyond the file", body({1, 5, 1, 0x7FFFFFFF})},
        {"string text cut short", {1, 0, 0, 0, 5, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0, 'a', 'b'}},
    };
    for (const Case& c : cases) {
        cPairRecord loaded;
        EXPECT_FALSE(LoadBody(loaded, c.body)) << c.name;
    }
}

TEST(RecordPersistenceTest, LoadFromStreamKeepsTheRecordWhenTheBodyIsShort)
{
    cMixedRecord source;
    source.m_strFirst = "new";
    source.m_vValues = {1, 2, 3};
    Bytes body = SaveBody(source);
    body.pop_back();
    FILE* fp = std::tmpfile();
    ASSERT_NE(fp, nullptr);
    std::fwrite(body.data(), 1, body.size(), fp);
    std::rewind(fp);
    g_nFileVersion = 751;
    cMixedRecord target;
    target.m_strFirst = "old";
    EXPECT_FALSE(target.LoadFromStream(fp));
    EXPECT_EQ(target.m_strFirst, "old");
    EXPECT_TRUE(target.m_vValues.empty());
    std::fclose(fp);
}

TEST(RecordPersistenceTest, HugeCountsFailWithoutAllocating)
{
    Bytes b;
    AppendU32(b, 0);
    AppendU32(b, 0);
    AppendU32(b, 0xFFFFFFFF);   // children
    cMixedRecord loaded;
    EXPECT_FALSE(LoadBody(loaded, b));

    Bytes values;
    AppendU32(values, 0);
    AppendU32(values, 0);
    AppendU32(values, 0);
    AppendU32(values, 0x40000000);   // int32 values
    EXPECT_FALSE(LoadBody(loaded, values));
}

TEST(RecordPersistenceTest, ResetAndCopyFieldsCoverEveryListedMember)
{
    cMixedRecord source;
    ASSERT_TRUE(LoadBody(source, MixedBody(751)));
    cMixedRecord target;
    target.CopyFields(source);
    EXPECT_EQ(target.m_nByte, -2);
    EXPECT_EQ(target.m_nShorts[1], -32768);
    EXPECT_EQ(target.m_nLate, 0x12345678);
    EXPECT_EQ(target.m_dValue, -2.5);
    EXPECT_EQ(target.m_strLate, "late");
    EXPECT_TRUE(target.m_vChildren.empty());   // extras are not fields

    target.ResetFields();
    EXPECT_EQ(target.m_nByte, 0);
    EXPECT_EQ(target.m_nShorts[1], 0);
    EXPECT_EQ(target.m_nLate, 0);
    EXPECT_EQ(target.m_dValue, 0.0);
    EXPECT_EQ(target.m_strFirst, "");
}

TEST(RecordPersistenceTest, CopiedRecordListsPointIntoTheCopy)
{
    cMixedRecord source;
    source.m_strFirst = "s";
    cMixedRecord copy(source);
    copy = source;
    ASSERT_EQ(copy.Fields().size(), 4u);
    for (const FieldDescriptor& field : copy.Fields()) {
        EXPECT_EQ(field.m_lpOwner, &copy);
        const char* p = static_cast<const char*>(field.m_lpAddress);
        EXPECT_TRUE(p >= reinterpret_cast<const char*>(&copy) &&
                    p < reinterpret_cast<const char*>(&copy) + sizeof copy);
    }
    EXPECT_EQ(copy.Strings()[0].m_lpString, &copy.m_strFirst);
}

TEST_F(RecordFileTest, SaveToFileWritesVersionAndBodyAndLoadsBack)
{
    cPairRecord record;
    record.m_nValue = 5;
    record.m_strText = "abc";
    ASSERT_EQ(record.SaveToFile("rec.dat"), 1);
    const Bytes expected = {0xEF, 0x02, 0, 0, 0x01, 0, 0, 0, 0x05, 0, 0, 0, 0x01, 0,   0,   0,
                            0x04, 0,    0, 0, 'a',  'b', 'c', 0};
    EXPECT_EQ(ReadWholeFile("rec.dat"), expected);
    EXPECT_EQ(FolderNames("."), std::vector<std::string>{"rec.dat"});

    cPairRecord loaded;
    ASSERT_EQ(loaded.LoadFromFile("rec.dat"), 1);
    EXPECT_EQ(loaded.m_nValue, 5);
    EXPECT_EQ(loaded.m_strText, "abc");
    EXPECT_EQ(g_nFileVersion, 751u);
}

TEST_F(RecordFileTest, OldFileSetsTheFileVersionAndKeepsNewerMembers)
{
    Bytes file;
    AppendU32(file, 199);
    const Bytes body = MixedBody(199);
    file.insert(file.end(), body.begin(), body.end());
    WriteWholeFile("old.dat", file);

    cMixedRecord loaded;
    loaded.m_nLate = 42;
    ASSERT_EQ(loaded.LoadFromFile("old.dat"), 1);
    EXPECT_EQ(g_nFileVersion, 199u);
    EXPECT_EQ(loaded.m_nLate, 42);
    EXPECT_EQ(loaded.m_strFirst, "first");
    EXPECT_EQ(loaded.Fields().size(), 4u);
}

TEST_F(RecordFileTest, EmptyPathTriesErrAndMissingFileLeavesRecord)
{
    cPairRecord record;
    record.m_nValue = 3;
    EXPECT_EQ(record.LoadFromFile(""), 0);
    EXPECT_EQ(record.LoadFromFile(nullptr), 0);
    EXPECT_EQ(record.LoadFromFile("missing.dat"), 0);
    EXPECT_EQ(record.m_nValue, 3);

    cPairRecord stored;
    stored.m_nValue = 8;
    ASSERT_EQ(stored.SaveToFile("err"), 1);
    EXPECT_EQ(record.LoadFromFile(""), 1);
    EXPECT_EQ(record.m_nValue, 8);
}

TEST_F(RecordFileTest, FileCutAnywhereFailsAndLeavesTheRecordAsItWas)
{
    cMixedRecord source;
    source.m_nByte = 1;
    source.m_strFirst = "first";
    source.m_vChildren.resize(2);
    source.m_vValues = {4, 5};
    ASSERT_EQ(source.SaveToFile("full.dat"), 1);
    const Bytes full = ReadWholeFile("full.dat");

    for (size_t nKeep = 0; nKeep < full.size(); ++nKeep) {
        WriteWholeFile("cut.dat", Bytes(full.begin(), full.begin() + static_cast<long>(nKeep)));
        cMixedRecord loaded;
        loaded.m_nByte = 9;
        loaded.m_strFirst = "before";
        loaded.m_vValues = {1};
        EXPECT_EQ(loaded.LoadFromFile("cut.dat"), 0) << nKeep;
        EXPECT_EQ(loaded.m_nByte, 9) << nKeep;
        EXPECT_EQ(loaded.m_strFirst, "before") << nKeep;
        EXPECT_EQ(loaded.m_vValues, std::vector<int32_t>{1}) << nKeep;
    }
}

TEST_F(RecordFileTest, TemporariesLeftByAnInterruptedSaveAreNeverTakenNorRemoved)
{
    // A run that ended while it wrote left its temporary behind, a file of its own or a folder by
    // now: the next save makes a new one beside them and leaves them as they are.
    WriteWholeFile(RecordTemporaryPath("rec.dat", 0), {'o', 'l', 'd'});
    std::filesystem::create_directory(RecordTemporaryPath("rec.dat", 1));
    cPairRecord record;
    record.m_nValue = 5;
    ASSERT_EQ(record.SaveToFile("rec.dat"), 1);
    cPairRecord loaded;
    ASSERT_EQ(loaded.LoadFromFile("rec.dat"), 1);
    EXPECT_EQ(loaded.m_nValue, 5);
    EXPECT_EQ(ReadWholeFile(RecordTemporaryPath("rec.dat", 0)), (Bytes{'o', 'l', 'd'}));
    EXPECT_TRUE(std::filesystem::is_directory(RecordTemporaryPath("rec.dat", 1)));
    EXPECT_EQ(FolderNames(".").size(), 3u);
    // The temporary lies in the file's own folder, whatever its separators.
    EXPECT_EQ(RecordTemporaryPath("user_data\\story\\Story01.dat", 2), "user_data\\story\\~2.tmp");
    EXPECT_EQ(RecordTemporaryPath("user_data\\x/y.dat", 0), "user_data\\x/~0.tmp");
    EXPECT_EQ(RecordTemporaryPath("\x95\x5C.dat", 0), "~0.tmp");   // 表: its second byte is no separator
}

TEST_F(RecordFileTest, AFileNameMayTakeAllTheBytesTheHostTakes)
{
    // The host takes names of up to 255 bytes; the temporary a save goes through costs none of them.
    cPairRecord record;
    record.m_nValue = 4;
    const std::string longest = std::string(251, 'n') + ".dat";
    ASSERT_EQ(record.SaveToFile(longest.c_str()), 1);
    cPairRecord loaded;
    ASSERT_EQ(loaded.LoadFromFile(longest.c_str()), 1);
    EXPECT_EQ(loaded.m_nValue, 4);
    EXPECT_TRUE(HostCanHoldRecordFile(longest.c_str()));
    const std::string tooLong = "n" + longest;
    EXPECT_FALSE(HostCanHoldRecordFile(tooLong.c_str()));
    EXPECT_EQ(record.SaveToFile(tooLong.c_str()), 0);
    EXPECT_EQ(FolderNames("."), std::vector<std::string>{longest});
}

TEST_F(RecordFileTest, FailedSaveKeepsTheOldFile)
{
    cPairRecord record;
    record.m_nValue = 1;
    ASSERT_EQ(record.SaveToFile("keep.dat"), 1);
    const Bytes before = ReadWholeFile("keep.dat");
    // The disk fills while the new file is written: the old one stays, and nothing is left beside it.
    record.m_nValue = 2;
    {
        const cFullDisk full(10);
        EXPECT_EQ(record.SaveToFile("keep.dat"), 0);
    }
    EXPECT_EQ(ReadWholeFile("keep.dat"), before);
    EXPECT_EQ(FolderNames("."), std::vector<std::string>{"keep.dat"});
}

TEST_F(RecordFileTest, ASaveBesideAnyNumberOfLeftTemporariesIsMadeAndLeavesThemAsTheyAre)
{
    // Runs cut short while they saved left their temporaries, more of them than any fixed number
    // of tries would pass over: the save is made beside them all the same.
    struct Case {
        const char* name;
        const char* path;        // project path of the file saved
        const char* folder;      // its host folder
        uint64_t nLeftovers;     // "~0.tmp" up to this number, less the gap
        uint64_t nGap;           // a number no leftover has (nLeftovers for none)
    };
    const Case cases[] = {
        {"a thousand", "rec.dat", ".", 1000, 1000},
        {"a thousand and one", "rec.dat", ".", 1001, 1001},
        {"thousands, one number free among them", "rec.dat", ".", 3000, 1500},
        {"in a folder of the file's own", "sub\\rec.dat", "sub", 2000, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all("sub");
        for (const std::string& name : FolderNames(".")) std::filesystem::remove_all(name);
        std::filesystem::create_directories(c.folder);
        std::vector<std::string> want;
        for (uint64_t n = 0; n < c.nLeftovers; ++n) {
            if (n == c.nGap) continue;
            const std::string name = "~" + std::to_string(n) + ".tmp";
            WriteWholeFile(std::string(c.folder) + "/" + name, {'l', 'e', 'f', 't'});
            want.push_back(name);
        }
        want.push_back("rec.dat");
        std::sort(want.begin(), want.end());
        cPairRecord record;
        record.m_nValue = 6;
        ASSERT_EQ(record.SaveToFile(c.path), 1);
        EXPECT_EQ(RecordWriteError(), 0);
        cPairRecord loaded;
        ASSERT_EQ(loaded.LoadFromFile(c.path), 1);
        EXPECT_EQ(loaded.m_nValue, 6);
        EXPECT_EQ(FolderNames(c.folder), want);
        EXPECT_EQ(ReadWholeFile(std::string(c.folder) + "/~0.tmp"), (Bytes{'l', 'e', 'f', 't'}));
    }
    // The longest name a temporary can take still fits beside the file.
    EXPECT_EQ(RecordTemporaryPath("sub\\rec.dat", std::numeric_limits<uint64_t>::max()),
              "sub\\~18446744073709551615.tmp");
}

TEST_F(RecordFileTest, ASaveReachesTheDiskBeforeItsRenameAndTheRenameAfterIt)
{
    // A power cut after the rename must find the new bytes under the name, never an empty file:
    // the temporary's data is flushed before it is renamed, and the folder after.
    std::filesystem::create_directories("sub");
    const std::string here = std::filesystem::canonical(".").string();
    struct Case {
        const char* path;
        std::string folder;
    };
    const Case cases[] = {{"rec.dat", here}, {"sub\\rec.dat", here + "/sub"}, {"SUB\\rec.dat", here + "/sub"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        cPairRecord record;
        record.m_nValue = 3;
        HostRecordDiskWrites(true);
        ASSERT_EQ(record.SaveToFile(c.path), 1);
        const std::vector<std::string> written = HostTakeRecordedDiskWrites();
        HostRecordDiskWrites(false);
        const std::vector<std::string> want = {"flush " + c.folder + "/~0.tmp",
                                               "move " + c.folder + "/~0.tmp " + c.folder + "/rec.dat",
                                               "flush " + c.folder};
        EXPECT_EQ(written, want);
    }
}

TEST_F(RecordFileTest, AFailedSaveSaysWhyInTheHostsWordsAndKeepsTheOldFile)
{
    ASSERT_TRUE(CreateReportLog("Report_Game.txt"));
    struct Case {
        const char* name;
        const char* path;
        void (*arrange)();
        int nError;
        const char* reason;
        bool bRefused = false;   // the record's own writing fails
    };
    const Case cases[] = {
        {"the temporary cannot be made: the folder is missing", "gone\\rec.dat", [] {}, ENOENT,
         "No such file or directory"},
        {"the temporary cannot be made: the file layer refuses it", "rec.dat",
         [] { HostArmFault(HostFault::FileOpen); }, ENOENT, "No such file or directory"},
        {"the disk is full when the file is flushed", "rec.dat", [] { HostArmFault(HostFault::FileFlush); }, ENOSPC,
         "No space left on device"},
        {"the rename: a folder with files in it holds the name", "dir.dat",
         [] {
             std::filesystem::create_directories("dir.dat");
             WriteWholeFile("dir.dat/inside", {'x'});
         },
         EISDIR, "Is a directory"},
        {"the name is longer than the host takes", "", [] {}, ENAMETOOLONG, "File name too long"},
        {"the record cannot be put into bytes", "rec.dat", [] {}, kRecordNotPutIntoBytes,
         "The record could not be put into bytes", true},
    };
    const std::string tooLong = std::string(256, 'n');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.path[0] != '\0' ? c.path : tooLong;
        cPairRecord old;
        old.m_nValue = 1;
        ASSERT_EQ(old.SaveToFile("rec.dat"), 1);
        const Bytes before = ReadWholeFile("rec.dat");
        std::filesystem::remove("Report_Game.txt");
        ASSERT_TRUE(CreateReportLog("Report_Game.txt"));
        c.arrange();
        const std::vector<std::string> names = FolderNames(".");
        cPairRecord plain;
        cRefusingRecord refusing;
        cPairRecord& record = c.bRefused ? refusing : plain;
        record.m_nValue = 2;
        EXPECT_EQ(record.SaveToFile(path.c_str()), 0);
        HostDisarmAllFaults();
        EXPECT_EQ(RecordWriteError(), c.nError);
        EXPECT_EQ(RecordWriteErrorText(), c.reason);
        const Bytes log = ReadWholeFile("Report_Game.txt");
        EXPECT_NE(std::string(log.begin(), log.end()).find(path + " : could not be written (" + c.reason + ")"),
                  std::string::npos)
            << std::string(log.begin(), log.end());
        EXPECT_EQ(ReadWholeFile("rec.dat"), before);
        EXPECT_EQ(FolderNames("."), names);
        std::filesystem::remove_all("dir.dat");
    }
    // The disk fills as the file is written; the report log cannot grow then either.
    {
        cPairRecord record;
        const cFullDisk full(10);
        EXPECT_FALSE(WriteRecordFileWhole("rec.dat", [&](FILE* fp) { return record.Save(fp); }));
    }
    EXPECT_EQ(RecordWriteError(), EFBIG);
    EXPECT_EQ(RecordWriteErrorText(), "File too large");
    // A save made after a failed one has nothing to say.
    cPairRecord record;
    ASSERT_EQ(record.SaveToFile("rec.dat"), 1);
    EXPECT_EQ(RecordWriteError(), 0);
}

TEST_F(RecordFileTest, TheLeftTemporariesOfAFolderAreRemovedAndNothingElse)
{
    std::filesystem::create_directories("f/~3.tmp");
    std::filesystem::create_directories("f/sub");
    const Bytes left = {'l'};
    const std::vector<std::string> ours = {"~0.tmp", "~1.tmp", "~12.tmp", "~1000.tmp", "~18446744073709551615.tmp"};
    for (const std::string& name : ours) WriteWholeFile("f/" + name, left);
    // Only what a save makes is its own: another number's form, another case, another name, a
    // folder, a pipe, a link (whatever it points to), a file in a folder below.
    const std::vector<std::string> others = {"~01.tmp", "~.tmp", "~1a.tmp", "~2.TMP", "x~1.tmp", "~1.tmp.old",
                                             "~18446744073709551616.tmp", "~3.tmp", "~4.tmp", "~5.tmp",
                                             "~6.tmp", "keep.dat", "sub"};
    for (const char* name : {"~01.tmp", "~.tmp", "~1a.tmp", "~2.TMP", "x~1.tmp", "~1.tmp.old",
                             "~18446744073709551616.tmp", "keep.dat", "sub/~0.tmp", "target"})
        WriteWholeFile(std::string("f/") + name, left);
    ASSERT_EQ(mkfifo("f/~4.tmp", 0600), 0);
    std::filesystem::create_symlink("target", "f/~5.tmp");
    std::filesystem::create_symlink("missing", "f/~6.tmp");
    EXPECT_EQ(RemoveRecordTemporaries("f"), static_cast<int>(ours.size()));
    std::vector<std::string> want = others;
    want.push_back("target");
    std::sort(want.begin(), want.end());
    EXPECT_EQ(FolderNames("f"), want);
    EXPECT_EQ(ReadWholeFile("f/target"), left);
    EXPECT_EQ(ReadWholeFile("f/sub/~0.tmp"), left);
    EXPECT_TRUE(std::filesystem::is_directory("f/~3.tmp"));
    // A folder that is not there has nothing to remove.
    EXPECT_EQ(RemoveRecordTemporaries("missing"), 0);
}

TEST_F(RecordFileTest, ACleanUpRemovesOnlyTemporariesNobodyHolds)
{
    // One held by a save in progress (another copy's: the lock is on another open of the file),
    // one left by a cut save, and one that another clean-up removes between this one's open and
    // its lock, whose name a new save then takes.
    WriteWholeFile("~0.tmp", {'h'});
    WriteWholeFile("~1.tmp", {'l'});
    WriteWholeFile("~2.tmp", {'l'});
    const int held = open("~0.tmp", O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    bool bTaken = false;
    HostSetFileStep([&bTaken](HostFileMoment moment, const std::string& hostPath) {
        if (moment != HostFileMoment::Opened || bTaken || std::filesystem::path(hostPath).filename() != "~2.tmp") return;
        bTaken = true;
        std::filesystem::remove(hostPath);
        WriteWholeFile(hostPath, {'n'});
    });
    EXPECT_EQ(RemoveRecordTemporaries("."), 1);
    HostSetFileStep(nullptr);
    EXPECT_EQ(FolderNames("."), (std::vector<std::string>{"~0.tmp", "~2.tmp"}));
    EXPECT_EQ(ReadWholeFile("~0.tmp"), Bytes{'h'});
    EXPECT_EQ(ReadWholeFile("~2.tmp"), Bytes{'n'});
    // Once the save holding it has ended without renaming it (it was cut short), it is a leftover too.
    close(held);
    EXPECT_EQ(RemoveRecordTemporaries("."), 2);
    EXPECT_EQ(FolderNames("."), std::vector<std::string>{});
}

TEST_F(RecordFileTest, ASaveHoldsItsTemporaryFromItsMakingToItsRename)
{
    // Window.dat is saved anew while, at one moment of that save, another copy of the player that
    // the copy lock does not show (another runtime folder, another user or machine) cleans the
    // folder up at its start and may save a file of its own; or a program that holds no lock
    // puts a file of its own at the temporary's name. Every file keeps its own bytes.
    struct Case {
        const char* name;
        HostFileMoment moment;   // of the save of Window.dat, at which the others act
        int nCleanedUp;          // what the start's clean-up of the folder removes; -1: no clean-up
        bool bPlanted;           // a file put at the temporary's name, after whatever stood there is removed
        bool bSecondSave;        // Option.dat saved, and held at its rename until the first save has ended
        int nError;              // why the save of Window.dat fails, 0 when it is made
    };
    const Case cases[] = {
        {"a clean-up while the save stands before its rename", HostFileMoment::Flushed, 0, false, false, 0},
        {"a clean-up, and a save that takes the first free name up to its rename", HostFileMoment::Flushed, 0,
         false, true, 0},
        // Not held yet, the new file is removed; the save takes another.
        {"a clean-up between the make and the lock, and a file made at the name", HostFileMoment::Made, 1, true,
         false, 0},
        {"a file put at the name of the temporary before its rename", HostFileMoment::Flushed, -1, true, false,
         kRecordTemporaryLost},
    };
    const Bytes planted = {'p', 'l', 'a', 'n', 't', 'e', 'd'};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& name : FolderNames(".")) std::filesystem::remove_all(name);
        cPairRecord old;
        old.m_strText = "old window";
        ASSERT_EQ(old.SaveToFile("Window.dat"), 1);
        const Bytes oldWindow = ReadWholeFile("Window.dat");
        cPairRecord window;
        window.m_nValue = 1;
        window.m_strText = "window";
        cPairRecord options;
        options.m_nValue = 2;
        options.m_strText = "options";

        // 0: the first save runs; 1: it waits at the moment; 2: it goes on.
        std::atomic<int> nFirst{0};
        std::atomic<bool> bFirstEnded{false};
        std::string temporary;   // the host path of the first save's temporary, at that moment
        const std::thread::id main = std::this_thread::get_id();
        HostSetFileStep([&](HostFileMoment moment, const std::string& hostPath) {
            if (std::this_thread::get_id() != main) {
                if (moment != c.moment || nFirst != 0) return;
                temporary = hostPath;
                nFirst = 1;
                WaitUntilOrGuard([&] { return nFirst == 2; });
            } else if (moment == HostFileMoment::Flushed) {
                // The second save at its rename: the first one goes on and ends first.
                nFirst = 2;
                WaitUntilOrGuard([&] { return bFirstEnded.load(); });
            }
        });
        bool bMade = false;
        int nError = 0;
        std::thread first([&] {
            bMade = window.SaveToFile("Window.dat") != 0;
            nError = RecordWriteError();
            bFirstEnded = true;
        });
        EXPECT_TRUE(WaitUntilOrGuard([&] { return nFirst == 1 || bFirstEnded.load(); }));
        EXPECT_EQ(nFirst, 1) << "the save did not reach the moment";
        if (nFirst == 1) {
            if (c.nCleanedUp >= 0) {
                EXPECT_EQ(RemoveRecordTemporaries("."), c.nCleanedUp);
            }
            if (c.bPlanted) {
                std::filesystem::remove(temporary);
                WriteWholeFile(temporary, planted);
            }
            if (c.bSecondSave) {
                EXPECT_EQ(options.SaveToFile("Option.dat"), 1);
            }
        }
        nFirst = 2;
        first.join();
        HostSetFileStep(nullptr);
        EXPECT_EQ(bMade, c.nError == 0);
        EXPECT_EQ(nError, c.nError);
        cPairRecord loaded;
        EXPECT_EQ(loaded.LoadFromFile("Window.dat"), 1);
        EXPECT_EQ(loaded.m_strText, c.nError == 0 ? "window" : "old window");
        if (c.nError != 0) {
            EXPECT_EQ(ReadWholeFile("Window.dat"), oldWindow);
        }
        std::vector<std::string> want = {"Window.dat"};
        if (c.bSecondSave) {
            cPairRecord loadedOptions;
            EXPECT_EQ(loadedOptions.LoadFromFile("Option.dat"), 1);
            EXPECT_EQ(loadedOptions.m_strText, "options");
            want.push_back("Option.dat");
        }
        // What another program put at a temporary's name is its own: never renamed, never removed.
        if (c.bPlanted) {
            EXPECT_EQ(ReadWholeFile(temporary), planted);
            want.push_back(std::filesystem::path(temporary).filename().string());
        }
        std::sort(want.begin(), want.end());
        EXPECT_EQ(FolderNames("."), want);
    }
}

TEST_F(RecordFileTest, ASaveWhoseFileTakesItsPlaceIsMadeWhenTheDiskDoesNotConfirmItsFolder)
{
    // The folder's flush after the rename fails (a failing disk): the new file stands all the
    // same, so the save is made, and the report log says what the disk did not confirm.
    ASSERT_TRUE(CreateReportLog("Report_Game.txt"));
    std::filesystem::create_directories("sub");
    cPairRecord record;
    record.m_nValue = 8;
    HostArmFault(HostFault::FolderFlush);
    EXPECT_EQ(record.SaveToFile("sub\\rec.dat"), 1);
    HostDisarmAllFaults();
    EXPECT_EQ(RecordWriteError(), 0);
    cPairRecord loaded;
    ASSERT_EQ(loaded.LoadFromFile("sub\\rec.dat"), 1);
    EXPECT_EQ(loaded.m_nValue, 8);
    EXPECT_EQ(FolderNames("sub"), std::vector<std::string>{"rec.dat"});
    const Bytes log = ReadWholeFile("Report_Game.txt");
    const std::string text(log.begin(), log.end());
    EXPECT_NE(text.find("sub\\rec.dat : written, but the disk did not confirm the flush of its folder "
                        "(Input/output error)"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("could not"), std::string::npos) << text;
}
