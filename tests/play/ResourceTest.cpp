// The stage's database surfaces and the emptying of picture and message surfaces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/EdDatabase.h"
#include "data/EdEffect.h"
#include "data/EdMediaEntry.h"
#include "data/EdSwordType.h"
#include "flows/MessageObject.h"
#include "platform/host/Host.h"
#include "shell/ShellGlobals.h"
#include "stage/StageResources.h"
#include "tests/play/PlayTestSupport.h"

namespace {

// Saves the three database vectors it overwrites and puts them back in TearDown, after releasing
// every stage surface and descriptor the loaders made.
class ResourceFixture : public cPlayFixture {
public:
    void SetUp() override
    {
        cPlayFixture::SetUp();
        // The headless host is selected before any loader runs.
        HostSelect(HostKind::Headless);
        m_SavedCharas = g_Database.m_vBmpCharaExc;
        m_SavedSwords = g_Database.m_vSwordType;
        m_SavedEffects = g_Database.m_vEffect;
    }
    void TearDown() override
    {
        for (auto* lpVector : {&StageCharaSurfaces, &StageSwordSurfaces, &StageEffectSurfaces}) {
            DDReleaseSurfaceVector(*lpVector);
            lpVector->clear();
        }
        StageCharaSurfaceDescs.clear();
        StageSwordSurfaceDescs.clear();
        StageEffectSurfaceDescs.clear();
        // The message list is emptied before the message surfaces are cleared.
        m_State.m_MessageList.Clear();
        ClearMessageSurfaces(m_State);
        g_Database.m_vBmpCharaExc = m_SavedCharas;
        g_Database.m_vSwordType = m_SavedSwords;
        g_Database.m_vEffect = m_SavedEffects;
        cPlayFixture::TearDown();
    }

    // For each surface of the vector, the index of its mirror source in the vector (-1: none).
    static std::vector<int32_t> MirrorSources(DDSurfaceVector& v)
    {
        // For each surface, a search over the whole vector for the one its lpBaseSD names.
        std::vector<int32_t> out;
        for (size_t i = 0; i < v.size(); ++i) {
            int32_t n = -1;
            for (size_t j = 0; j < v.size(); ++j)
                if (v[i].lpBaseSD == &v[j]) n = static_cast<int32_t>(j);
            // -1 means no source, and -2 means a source outside this vector. For example {-1, 0}
            // means surface 1 mirrors surface 0.
            out.push_back(v[i].lpBaseSD != nullptr && n < 0 ? -2 : n);
        }
        return out;
    }

    std::vector<cEdBmpCharaExc> m_SavedCharas;
    std::vector<cEdSwordType> m_SavedSwords;
    std::vector<cEdEffect> m_SavedEffects;
};

TEST_F(ResourceFixture, OnlyEntryZeroMakesNoCharacterSurfaces)
{
    // Entry zero alone yields no surfaces, so the character loader skips entry zero.
    g_Database.m_vBmpCharaExc.assign(1, cEdBmpCharaExc());
    LoadStageCharaBitmaps();
    EXPECT_EQ(StageCharaSurfaces.size(), 0u);
    EXPECT_EQ(StageCharaSurfaceDescs.size(), 0u);
}

TEST_F(ResourceFixture, CharacterBitmapsFourSurfacesEachWithTheirCellWidth)
{
    g_Database.m_vBmpCharaExc.assign(3, cEdBmpCharaExc());
    // The files do not exist. Descriptors are still made, which lets the test check the layout
    // without images.
    g_Database.m_vBmpCharaExc[1].m_strFile = "bmp\\absent_a.bmp";
    g_Database.m_vBmpCharaExc[2].m_strFile = "bmp\\absent_b.bmp";
    g_Database.m_vBmpCharaExc[2].m_bBigCells = 1;
    g_Database.m_vBmpCharaExc[2].m_nCellScale = 3;
    LoadStageCharaBitmaps();
    // Two loaded entries at four surfaces each.
    ASSERT_EQ(StageCharaSurfaces.size(), 8u);
    ASSERT_EQ(StageCharaSurfaceDescs.size(), 8u);
    // Entry 2 has big cells at scale 3, so its mirror width is 96, against 32 for entry 1. Each
    // entry's last two surfaces are memory type 1.
    const int32_t nMirror[8] = {0, 32, 0, 32, 0, 96, 0, 96};
    const int32_t nMemory[8] = {0, 0, 1, 1, 0, 0, 1, 1};
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(StageCharaSurfaceDescs[i].nMirrorWidth, nMirror[i]) << i;
        EXPECT_EQ(StageCharaSurfaceDescs[i].nDDMemoryType, nMemory[i]) << i;
        EXPECT_EQ(StageCharaSurfaceDescs[i].bColorKey, 1) << i;
        EXPECT_EQ(std::string(StageCharaSurfaceDescs[i].szFileName), i < 4 ? "bmp\\absent_a.bmp" : "bmp\\absent_b.bmp");
    }
    // Mirror sources point into the same vector, at the entry's plain surface.
    EXPECT_EQ(MirrorSources(StageCharaSurfaces), (std::vector<int32_t>{-1, 0, 0, 0, -1, 4, 4, 4}));
    // Files that cannot be read leave their surfaces empty.
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(StageCharaSurfaces[i].lpDDraw, nullptr);

    // Loading again starts from empty vectors.
    LoadStageCharaBitmaps();
    // Still 8 surfaces, and the sources still point inside the vector, so the loader does not
    // append to the previous load.
    EXPECT_EQ(StageCharaSurfaces.size(), 8u);
    EXPECT_EQ(MirrorSources(StageCharaSurfaces), (std::vector<int32_t>{-1, 0, 0, 0, -1, 4, 4, 4}));
}

TEST_F(ResourceFixture, SwordsAndEffects)
{
    // Unlike characters, sword type 0 also gets four surfaces, which is why type 1 starts at index
    // 4.
    g_Database.m_vSwordType.assign(2, cEdSwordType());
    g_Database.m_vSwordType[1].m_strLeftFile = "bmp\\left.bmp";
    g_Database.m_vSwordType[1].m_strRightFile = "bmp\\right.bmp";
    LoadStageSwords();
    ASSERT_EQ(StageSwordSurfaces.size(), 8u);
    // The mirror sources for type 0 read -1, -1, 0, 1: surfaces 2 and 3 mirror the left and right
    // plain surfaces at 0 and 1.
    EXPECT_EQ(MirrorSources(StageSwordSurfaces), (std::vector<int32_t>{-1, -1, 0, 1, -1, -1, 4, 5}));
    // Type x 4 + facing: facing 0 is left, 1 right; + 2 the system-memory copies.
    EXPECT_EQ(std::string(StageSwordSurfaceDescs[4].szFileName), "bmp\\left.bmp");
    EXPECT_EQ(std::string(StageSwordSurfaceDescs[5].szFileName), "bmp\\right.bmp");
    EXPECT_EQ(std::string(StageSwordSurfaceDescs[6].szFileName), "bmp\\left.bmp");
    // The copy at index 6 is in memory type 1.
    EXPECT_EQ(StageSwordSurfaceDescs[6].nDDMemoryType, 1);

    // Three entries give four surfaces: entry 0 gets none, and each other entry gets a plain
    // surface and a copy of it.
    g_Database.m_vEffect.assign(3, cEdEffect());
    LoadStageEffects();
    ASSERT_EQ(StageEffectSurfaces.size(), 4u);
    EXPECT_EQ(MirrorSources(StageEffectSurfaces), (std::vector<int32_t>{-1, 0, -1, 2}));
    EXPECT_EQ(StageEffectSurfaceDescs[1].nDDMemoryType, 1);
    // Reloading with only entry zero leaves the vector empty, so earlier surfaces are not kept.
    g_Database.m_vEffect.assign(1, cEdEffect());
    LoadStageEffects();
    EXPECT_EQ(StageEffectSurfaces.size(), 0u);
}

TEST_F(ResourceFixture, MessageSurfacesAreEmptiedWithoutDanglingOwners)
{
    // Two messages, each pointed at its own message surface, with a matching descriptor pushed for
    // each.
    cMessageObject& kept = m_State.m_MessageList.AppendNew();
    cMessageObject& gone = m_State.m_MessageList.AppendNew();
    for (cMessageObject* lpMessage : {&kept, &gone}) {
        Off_Msg.emplace_back();
        MessageSurfaceDescs.emplace_back();
        lpMessage->m_lpSurface = &Off_Msg.back();
    }
    // The message is removed before clearing, so only the kept message is left to detach.
    m_State.m_MessageList.Remove(gone);
    ClearMessageSurfaces(m_State);
    EXPECT_TRUE(Off_Msg.empty());
    EXPECT_TRUE(MessageSurfaceDescs.empty());
    // Clearing the surfaces leaves the list alone; the kept message stays and only loses its
    // surface pointer.
    EXPECT_EQ(m_State.m_MessageList.StoredCount(), 1u);
    EXPECT_EQ(kept.m_lpSurface, nullptr);
}

}  // namespace
