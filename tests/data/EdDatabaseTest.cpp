/*
 * Tests the loading of the editor database into g_Database from the ten list files under
 * data/database. The fixture makes that folder, selects the headless host so that message boxes
 * are recorded rather than shown, and puts the global database back to its new-project lists
 * before and after each test. WriteLists writes the lists in the order LoadDatabase reads them,
 * each with three named entries, so that a loaded list stands apart from the defaults. Tests then
 * remove, damage or overwrite single files and check the return value, the recorded message and
 * which lists changed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/EdDatabase.h"
#include "data/EdSystem.h"
#include "data/RecordReferences.h"
#include "data/RecordStream.h"
#include "platform/host/Host.h"
#include "tests/data/RecordTestUtil.h"

namespace {

// Takes the list by value and fails the test if it cannot be saved; an ASSERT in a void helper
// returns only from the helper, so the calling test goes on.
template <class T>
void WriteList(const char* path, std::vector<T> list)
{
    ASSERT_TRUE(SaveRecordListFile(path, list)) << path;
}

// Three entries per list, each named after its list, so that a loaded list can be told from the
// two or one entries of a new project.
template <class T>
std::vector<T> ThreeNamed(const char* name)
{
    // Three default entries whose names are set from the prefix, such as sword0, sword1 and
    // sword2.
    std::vector<T> list(3);
    for (size_t i = 0; i < list.size(); ++i) list[i].m_strName = std::string(name) + std::to_string(i);
    return list;
}

class DatabaseTest : public ScratchFolderTest {
protected:
    void SetUp() override
    {
        ScratchFolderTest::SetUp();
        // The headless host records message boxes, which the tests read back with
        // HostRecordedMessageBoxes.
        HostSelect(HostKind::Headless);
        HostClearRecordedMessageBoxes();
        std::filesystem::create_directories("data/database");
        // Each test starts from the new-project lists, which a failed load is expected to leave in
        // place.
        g_Database.SetDefaults();
    }
    void TearDown() override
    {
        // Clears the reference hooks and the system flag that the reference test relies on, so
        // that no test sees another's state.
        g_RecordReferences = RecordReferenceHooks{};
        g_System.SetDefaults();
        g_Database.SetDefaults();
        HostClearRecordedMessageBoxes();
        ScratchFolderTest::TearDown();
    }
    // Writes the lists from the first up to, not including, list nStop.
    static void WriteLists(int nStop)
    {
        auto p = [](int i) { return DatabaseFilePath(i); };
        // An nStop of 8, for example, writes lists 0 to 7 and leaves Sound.dat and Bgm.dat
        // missing.
        if (nStop > 0) WriteList(p(0), ThreeNamed<cEdAnimeSet>("set"));
        if (nStop > 1) WriteList(p(1), ThreeNamed<cEdAnime>("anime"));
        if (nStop > 2) WriteList(p(2), ThreeNamed<cEdBmpCharaExc>("bmp"));
        if (nStop > 3) WriteList(p(3), ThreeNamed<cEdSwordType>("sword"));
        if (nStop > 4) WriteList(p(4), ThreeNamed<cEdEffect>("effect"));
        if (nStop > 5) {
            std::vector<cEdCharaEffect> list = ThreeNamed<cEdCharaEffect>("chara");
            // Entry 0 gets a nonzero kind and a parameter, so a test can see that loading resets
            // only its kind; entry 1 shows that other entries keep theirs.
            list[0].m_nKind = 5;
            list[0].m_anParam[1] = 9;
            list[1].m_nKind = 4;
            WriteList(p(5), list);
        }
        if (nStop > 6) {
            std::vector<cEdScrEffect> list = ThreeNamed<cEdScrEffect>("screen");
            list[0].m_nKind = 7;
            WriteList(p(6), list);
        }
        if (nStop > 7) WriteList(p(7), ThreeNamed<cEdPicture>("picture"));
        if (nStop > 8) WriteList(p(8), ThreeNamed<cEdSound>("sound"));
        if (nStop > 9) WriteList(p(9), ThreeNamed<cEdBgm>("bgm"));
    }
};

}  // namespace

TEST(EdDatabaseTest, NewProjectHoldsTheDefaultEntries)
{
    // A fresh cEdDatabase rather than the global: it holds two entries in most lists and one in
    // the anime set and sword type lists.
    cEdDatabase db;
    ASSERT_EQ(db.m_vAnimeSet.size(), 1u);
    ASSERT_EQ(db.m_vAnimeSet[0].m_vAnimes.size(), 4u);
    EXPECT_EQ(db.m_vAnimeSet[0].m_vAnimes[0].m_strName, "立ち");
    EXPECT_EQ(db.m_vAnimeSet[0].m_vAnimes[3].m_strName, "飛行移動");
    ASSERT_EQ(db.m_vAnime.size(), 2u);
    EXPECT_EQ(db.m_vAnime[0].m_strName, "なし");
    EXPECT_EQ(db.m_vAnime[1].m_strName, "アクションA");
    EXPECT_EQ(db.m_vSwordType.size(), 1u);
    EXPECT_EQ(db.m_vBmpCharaExc.size(), 2u);
    EXPECT_EQ(db.m_vEffect.size(), 2u);
    ASSERT_EQ(db.m_vCharaEffect.size(), 2u);
    EXPECT_EQ(db.m_vCharaEffect[1].m_nKind, 1);
    ASSERT_EQ(db.m_vScrEffect.size(), 2u);
    EXPECT_EQ(db.m_vScrEffect[0].m_nKind, 1);
    EXPECT_EQ(db.m_vPicture.size(), 2u);
    EXPECT_EQ(db.m_vSound.size(), 2u);
    EXPECT_EQ(db.m_vBgm.size(), 2u);
    EXPECT_EQ(db.m_vSound[1].m_strName, "");
    EXPECT_EQ(db.m_vBgm[0].m_strFile, "");
}

TEST_F(DatabaseTest, MissingListNamesTheFileAndFails)
{
    WriteLists(8);   // no "Sound.dat" and no "Bgm.dat"
    // LoadDatabase returns 0 on failure and 1 on success, and records one message box naming the
    // first file it could not read, with backslash separators.
    EXPECT_EQ(g_Database.LoadDatabase(), 0);
    const std::vector<RecordedMessageBox> boxes = HostRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "data\\database\\Sound.dat のロードに失敗！");
    // textUtf8 holds the same message converted to UTF-8.
    EXPECT_EQ(boxes[0].textUtf8,
              std::string(reinterpret_cast<const char*>(u8"data\\database\\Sound.dat のロードに失敗！")));
    // Lists read before the failure keep their three loaded entries, while the missing list and
    // those after it keep their defaults.
    EXPECT_EQ(g_Database.m_vAnimeSet.size(), 3u);
    EXPECT_EQ(g_Database.m_vPicture.size(), 3u);
    EXPECT_EQ(g_Database.m_vPicture[2].m_strName, "picture2");
    EXPECT_EQ(g_Database.m_vSound.size(), 2u);
    EXPECT_EQ(g_Database.m_vBgm.size(), 2u);
}

TEST_F(DatabaseTest, StopsAtTheFirstMissingList)
{
    WriteLists(10);
    std::filesystem::remove("data/database/Anime.dat");
    EXPECT_EQ(g_Database.LoadDatabase(), 0);
    ASSERT_EQ(HostRecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(HostRecordedMessageBoxes()[0].text, "data\\database\\Anime.dat のロードに失敗！");
    EXPECT_EQ(g_Database.m_vAnimeSet.size(), 3u);
    EXPECT_EQ(g_Database.m_vBmpCharaExc.size(), 2u);   // not read after the failure
    EXPECT_EQ(g_Database.m_vBgm.size(), 2u);
}

TEST_F(DatabaseTest, LoadsAllListsAndClearsTheNoneEffects)
{
    WriteLists(10);
    ASSERT_EQ(g_Database.LoadDatabase(), 1);
    EXPECT_TRUE(HostRecordedMessageBoxes().empty());
    EXPECT_EQ(g_Database.m_vBgm.size(), 3u);
    EXPECT_EQ(g_Database.m_vBgm[1].m_strName, "bgm1");
    EXPECT_EQ(g_Database.m_vSwordType[2].m_strName, "sword2");
    // Entry 0 of both effect lists becomes kind 0 and keeps its parameters.
    EXPECT_EQ(g_Database.m_vCharaEffect[0].m_nKind, 0);
    EXPECT_EQ(g_Database.m_vCharaEffect[0].m_anParam[1], 9);
    EXPECT_EQ(g_Database.m_vCharaEffect[1].m_nKind, 4);
    EXPECT_EQ(g_Database.m_vScrEffect[0].m_nKind, 0);
}

TEST_F(DatabaseTest, DamagedListFailsAndKeepsWhatTheListHeld)
{
    WriteLists(10);
    // Cutting the last three bytes leaves the final record short, so the read fails inside the
    // list.
    const std::string host = "data/database/Effect.dat";
    Bytes bytes = ReadWholeFile(host);
    bytes.erase(bytes.end() - 3, bytes.end());
    WriteWholeFile(host, bytes);
    EXPECT_EQ(g_Database.LoadDatabase(), 0);
    ASSERT_EQ(HostRecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(HostRecordedMessageBoxes()[0].text, "data\\database\\Effect.dat のロードに失敗！");
    // The damaged list keeps its two defaults instead of the records read before the cut.
    ASSERT_EQ(g_Database.m_vEffect.size(), 2u);
    EXPECT_EQ(g_Database.m_vEffect[1].m_strName, "");
}

TEST_F(DatabaseTest, HugeCountIsRefusedBeforeAnythingIsAllocated)
{
    WriteLists(10);
    Bytes file;
    // The file is only these two 32-bit words, so a count this large cannot be backed by records;
    // the load must fail and the picture list keep its defaults.
    AppendU32(file, 751);
    AppendU32(file, 0xFFFFFFF0u);
    WriteWholeFile("data/database/Picture.dat", file);
    EXPECT_EQ(g_Database.LoadDatabase(), 0);
    EXPECT_EQ(g_Database.m_vPicture.size(), 2u);
}

TEST_F(DatabaseTest, EmptyListsLoadEmptyButEffectAndSoundListsKeepTheirNoneEntry)
{
    WriteLists(10);
    // Empty files for the anime list, both effect lists and the sound list: the anime list loads
    // empty, while the other three keep a single entry of kind 0 or with an empty file name.
    WriteList(DatabaseFilePath(1), std::vector<cEdAnime>());
    WriteList(DatabaseFilePath(5), std::vector<cEdCharaEffect>());
    WriteList(DatabaseFilePath(6), std::vector<cEdScrEffect>());
    WriteList(DatabaseFilePath(8), std::vector<cEdSound>());
    ASSERT_EQ(g_Database.LoadDatabase(), 1);
    EXPECT_TRUE(g_Database.m_vAnime.empty());
    ASSERT_EQ(g_Database.m_vCharaEffect.size(), 1u);
    EXPECT_EQ(g_Database.m_vCharaEffect[0].m_nKind, 0);
    ASSERT_EQ(g_Database.m_vScrEffect.size(), 1u);
    EXPECT_EQ(g_Database.m_vScrEffect[0].m_nKind, 0);
    ASSERT_EQ(g_Database.m_vSound.size(), 1u);
    EXPECT_EQ(g_Database.m_vSound[0].m_strFile, "");
}

TEST_F(DatabaseTest, StringsOfEveryListLoseTheirCarriageReturns)
{
    WriteLists(10);
    // A carriage return is removed both from a "\r\n" pair and on its own, in plain fields and in
    // records nested inside a list.
    std::vector<cEdSwordType> swords(1);
    swords[0].m_strName = "a\r\nb";
    swords[0].m_strLeftFile = "bmp\\l\r.bmp";
    WriteList(DatabaseFilePath(3), swords);
    std::vector<cEdAnimeSet> sets(1);
    sets[0].m_vAnimes[1].m_strName = "x\ry";
    WriteList(DatabaseFilePath(0), sets);
    ASSERT_EQ(g_Database.LoadDatabase(), 1);
    EXPECT_EQ(g_Database.m_vSwordType[0].m_strName, "a\nb");
    EXPECT_EQ(g_Database.m_vSwordType[0].m_strLeftFile, "bmp\\l.bmp");
    EXPECT_EQ(g_Database.m_vAnimeSet[0].m_vAnimes[1].m_strName, "xy");
}

TEST_F(DatabaseTest, WorkCopiesFollowTheLoadedEffectLists)
{
    WriteLists(10);
    ASSERT_EQ(g_Database.LoadDatabase(), 1);
    // Copies the loaded character and screen effect lists into the global work lists; writing to a
    // copy must leave the database unchanged.
    CopyEffectWorkLists();
    ASSERT_EQ(g_CharaEffectWork.size(), 3u);
    EXPECT_EQ(g_CharaEffectWork[1].m_nKind, 4);
    EXPECT_EQ(g_CharaEffectWork[2].m_strName, "chara2");
    ASSERT_EQ(g_ScrEffectWork.size(), 3u);
    EXPECT_EQ(g_ScrEffectWork[0].m_nKind, 0);
    // A copy, not the same records.
    g_CharaEffectWork[1].m_anParam[2] = 77;
    EXPECT_EQ(g_Database.m_vCharaEffect[1].m_anParam[2], 0);
}

TEST_F(DatabaseTest, LoadedDatabaseAnswersTheRecordsReferenceChecks)
{
    WriteLists(10);
    std::vector<cEdSwordType> swords(2);
    // Sword type 1 gets three steps, whose times are 2, step 1's default and 5.
    swords[1].m_vSteps.resize(3);
    swords[1].m_vSteps[0].m_nTime = 2;
    swords[1].m_vSteps[2].m_nTime = 5;
    WriteList(DatabaseFilePath(3), swords);
    // DatabaseCount gives -1 before a load, even though the defaults are in place, and the loaded
    // size after it.
    EXPECT_EQ(DatabaseCount(DatabaseList::Sound), -1);
    ASSERT_EQ(g_Database.LoadDatabase(), 1);
    EXPECT_EQ(DatabaseCount(DatabaseList::Sound), 3);
    EXPECT_EQ(DatabaseCount(DatabaseList::SwordType), 2);
    EXPECT_EQ(g_RecordReferences.lpfnSwordTypeTime(1), 7);   // 2 + a new step of 0 + 5
    // KeepDeletedFlows follows g_System.m_bKeepDeletedFlows, which TearDown resets.
    EXPECT_FALSE(KeepDeletedFlows());
    g_System.m_bKeepDeletedFlows = 1;
    EXPECT_TRUE(KeepDeletedFlows());
}

TEST_F(DatabaseTest, LongListsLoadWholeWithTheirTextsCleaned)
{
    WriteLists(10);
    // A 1500-entry list, each file name holding a carriage return, must load whole and cleaned, as
    // the first and last entries show.
    std::vector<cEdSound> sounds(1500);
    for (size_t i = 0; i < sounds.size(); ++i) sounds[i].m_strFile = "wave\\" + std::to_string(i) + "\r.wav";
    WriteList(DatabaseFilePath(8), sounds);
    ASSERT_EQ(g_Database.LoadDatabase(), 1);
    ASSERT_EQ(g_Database.m_vSound.size(), 1500u);
    EXPECT_EQ(g_Database.m_vSound[0].m_strFile, "wave\\0.wav");
    EXPECT_EQ(g_Database.m_vSound[1499].m_strFile, "wave\\1499.wav");
}
