// Effect and picture objects, their commands and the place rule they share.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/Random.h"
#include "data/AnimePattern.h"
#include "data/EdCommand.h"
#include "data/EdDatabase.h"
#include "data/EdEffect.h"
#include "data/EdMediaEntry.h"
#include "flows/EffectCommands.h"
#include "flows/EffectObject.h"
#include "flows/PictureObject.h"
#include "objects/Chara.h"
#include "platform/host/Host.h"
#include "shell/ShellGlobals.h"
#include "stage/Player.h"
#include "stage/StageResources.h"
#include "tests/play/PlayTestSupport.h"

namespace {

// Saves the global effect, picture and pattern tables and the active flag, then fills them with
// test records; TearDown clears the stage's pictures and effects before putting the saved tables
// back. Effect 1 is a 32 by 16 enlargeable record with two frames, and effect 2 is a 32 by 32
// record with no frames. The headless host records message boxes instead of showing them, and both
// SetUp and TearDown empty that record so each test sees only its own.
class PictureFixture : public cPlayFixture {
public:
    void SetUp() override
    {
        cPlayFixture::SetUp();
        HostSelect(HostKind::Headless);
        HostClearRecordedMessageBoxes();
        m_SavedEffects = g_Database.m_vEffect;
        m_SavedPictures = g_Database.m_vPicture;
        m_SavedPatterns = g_EffectPatternTable;
        m_bSavedActive = bAppActive.load();
        bAppActive = 1;

        g_Database.m_vEffect.assign(3, cEdEffect());
        cEdEffect& big = g_Database.m_vEffect[1];
        big.m_nCellWidth = 32;
        big.m_nCellHeight = 16;
        big.m_bEnlargeable = 1;
        big.m_vFrames.assign(2, cEdEffectEntry());
        big.m_vFrames[0].m_nFrame = 0;
        big.m_vFrames[0].m_nTime = 1;
        big.m_vFrames[1].m_nFrame = 1;
        big.m_vFrames[1].m_nTime = 2;
        cEdEffect& plain = g_Database.m_vEffect[2];
        plain.m_nCellWidth = 32;
        plain.m_nCellHeight = 32;
        plain.m_bEnlargeable = 0;
        // Every pattern holds still except entry 1, which runs two steps and then finishes; that
        // is what lets effect 1's animation end.
        g_EffectPatternTable.assign(3, AnimePattern{{0, 0, 0}, {AnimeStay, 0, 0}});
        g_EffectPatternTable[1] = {{0, 2, 0}, {1, 2, 0}, {AnimeFinished, 0, 0}};

        g_Database.m_vPicture.assign(2, cEdPicture());
        // Picture 1 names a file that is never written, for the missing-file test; picture 0 stays
        // empty.
        g_Database.m_vPicture[1].m_strFile = "bmp\\missing_picture.bmp";
        // The scroll position (100, 50) and block origin 10 enter the expected places below, for
        // instance (2 + 10) * 32 + 3 = 387 for a place counted from the block origin.
        m_State.m_ScrollX.m_dPosition = 100.0;
        m_State.m_ScrollY.m_dPosition = 50.0;
        m_State.m_ScrollX.m_nBlockOrigin = 10;
        m_State.m_ScrollY.m_nBlockOrigin = 10;
    }
    void TearDown() override
    {
        ClearStagePictures(m_State);
        m_State.m_EffectList.Clear();
        g_Database.m_vEffect = m_SavedEffects;
        g_Database.m_vPicture = m_SavedPictures;
        g_EffectPatternTable = m_SavedPatterns;
        bAppActive = m_bSavedActive;
        HostClearRecordedMessageBoxes();
        cPlayFixture::TearDown();
    }

    // Pads or cuts vParams with zeros to nCount, so a short list such as {0} still fills every
    // parameter the command reads.
    static cEdCommand Cmd(int32_t nKind, std::vector<int32_t> vParams, size_t nCount)
    {
        cEdCommand cmd = cEdCommand::Default();
        cmd.m_nKind = static_cast<int8_t>(nKind);
        vParams.resize(nCount, 0);
        cmd.m_vParam = vParams;
        return cmd;
    }

    // Sets up a picture of record 1 directly rather than through a command, with the ID flag and
    // the ID as its last two arguments.
    cPictureObject& AddPicture(int32_t bUsesId, int32_t nId)
    {
        cPictureObject& picture = m_State.m_PictureList.AppendNew();
        picture.Setup(1, 0.0, 0.0, 10, 10, 0, 0, 100, 1, 0, 0, bUsesId, nId);
        return picture;
    }

    std::vector<int32_t> PictureIds()
    {
        std::vector<int32_t> v;
        for (cPictureObject& picture : m_State.m_PictureList) v.push_back(picture.m_nId);
        return v;
    }

    std::vector<cEdEffect> m_SavedEffects;
    std::vector<cEdPicture> m_SavedPictures;
    std::vector<AnimePattern> m_SavedPatterns;
    int32_t m_bSavedActive = 0;
    // Stands as the character that runs the commands and as the object for place mode 1.
    cChara m_Self;
};

TEST_F(PictureFixture, EffectPositionByMode)
{
    m_Self.m_nLeft = 200;
    m_Self.m_nTop = 100;
    m_Self.m_nWidth = 40;
    m_Self.m_nHeight = 20;
    Player[0].m_nLeft = 10;
    Player[0].m_nTop = 20;
    Player[0].m_nWidth = 30;
    Player[0].m_nHeight = 50;
    const struct {
        int32_t nMode;
        cGameObject* lpObject;
        double x, y;
    } cases[] = {
        {0, nullptr, 100 + 320 - 16 + 3, 50 + 240 - 8 + 4},
        {1, &m_Self, 200 + 20 + 100 - 16 + 3, 100 + 10 + 50 - 8 + 4},
        {1, nullptr, 100 + 320 - 16 + 3, 50 + 240 - 8 + 4},
        {2, nullptr, 10 + 15 + 100 - 16 + 3, 20 + 25 + 50 - 8 + 4},
        {3, nullptr, 100 + 2 * 32 + 3, 50 + 5 * 32 + 4},
        {4, nullptr, (2 + 10) * 32 + 3, (5 + 10) * 32 + 4},
        {9, nullptr, 100 + 320 - 16 + 3, 50 + 240 - 8 + 4},
    };
    // Each expected value is the scroll position plus a centre, less half the 32 by 16 cell, plus
    // the pixel offset (3, 4). Mode 0 centres on the view: 100 + 320 - 16 + 3 = 407. Mode 1 uses
    // the object's centre and falls back to the view without one, mode 2 uses the first player's
    // centre, mode 3 counts blocks from the scroll position, mode 4 counts them from the block
    // origin, and the unknown mode 9 acts like mode 0.
    for (const auto& c : cases) {
        double x = -1.0, y = -1.0;
        // The arguments after the object and mode are the block offset (2, 5) and the pixel offset
        // (3, 4), as the expected values show.
        EffectPosition(x, y, 32, 16, c.lpObject, c.nMode, 2, 5, 3, 4);
        EXPECT_DOUBLE_EQ(x, c.x) << c.nMode;
        EXPECT_DOUBLE_EQ(y, c.y) << c.nMode;
    }
}

TEST_F(PictureFixture, EffectCommandScalesOnlyAwayFromFullSize)
{
    const struct {
        int32_t nScale, w, h, bScaled;
    } cases[] = {{100, 32, 16, 0}, {150, 48, 24, 1}, {33, 11, 5, 1}, {0, 0, 0, 1}};
    // Sizes round to the nearest pixel: 32 * 33 / 100 = 10.56 becomes 11 and 16 * 33 / 100 = 5.28
    // becomes 5. Only 100 leaves the effect unscaled; 0 gives a 0 by 0 effect that is still marked
    // scaled.
    for (const auto& c : cases) {
        m_State.m_EffectList.Clear();
        // Parameters: effect 1, place mode 3, blocks (2, 5), pixels (3, 4), the scale, and no
        // wait; so x is 100 + 2 * 32 + 3.
        cEdCommand cmd = Cmd(29, {1, 3, 2, 5, 3, 4, c.nScale, 0}, 8);
        WorkEffect(&m_Self, &cmd);
        ASSERT_EQ(m_State.m_EffectList.Count(), 1);
        const cEffectObject& effect = *m_State.m_EffectList.begin();
        EXPECT_EQ(effect.m_nWidth, c.w) << c.nScale;
        EXPECT_EQ(effect.m_nHeight, c.h) << c.nScale;
        EXPECT_EQ(effect.m_bScaled, c.bScaled) << c.nScale;
        EXPECT_DOUBLE_EQ(effect.m_dX, 100 + 64 + 3);
        EXPECT_DOUBLE_EQ(effect.m_dY, 50 + 160 + 4);
    }
}

TEST_F(PictureFixture, EffectZeroRemovesEveryEffectAndClosingDoesNothing)
{
    cEdCommand play = Cmd(29, {1, 0, 0, 0, 0, 0, 100, 0}, 8);
    WorkEffect(&m_Self, &play);
    WorkEffect(&m_Self, &play);
    EXPECT_EQ(m_State.m_EffectList.Count(), 2);
    // Effect number 0 empties the list.
    cEdCommand none = Cmd(29, {0}, 8);
    WorkEffect(&m_Self, &none);
    EXPECT_EQ(m_State.m_EffectList.Count(), 0);
    // While the stage is closing, the command adds nothing.
    m_State.m_bClosing = 1;
    WorkEffect(&m_Self, &play);
    EXPECT_EQ(m_State.m_EffectList.Count(), 0);
}

TEST_F(PictureFixture, WaitingEffectPlaysOutDuringTheWait)
{
    // Frames of 1 and 2 tenths: the game waits 18 frames while the frozen stage plays the effect.
    cEdCommand wait = Cmd(29, {1, 0, 0, 0, 0, 0, 100, 1}, 8);
    WorkEffect(&m_Self, &wait);
    // The wait is of kind 2, with no key and a frame count of -1, and the effect is not left in
    // the stage's list after it.
    EXPECT_EQ(m_State.m_PauseWait.m_nKind, 2);
    EXPECT_EQ(m_State.m_PauseWait.m_bWaitForKey, 0);
    EXPECT_EQ(m_State.m_PauseWait.m_nFrames, -1);
    EXPECT_EQ(m_State.m_EffectList.Count(), 0);
    // One that does not wait stays for the stage's own frames.
    cEdCommand play = Cmd(29, {1, 0, 0, 0, 0, 0, 100, 0}, 8);
    WorkEffect(&m_Self, &play);
    EXPECT_EQ(m_State.m_EffectList.Count(), 1);
}

TEST_F(PictureFixture, HitEffectSitsAtTheOverlapCentre)
{
    // a and b overlap in (120, 110)-(140, 130), centred at (130, 120). The expected corner is that
    // centre less half the effect size, plus a random shift of up to 4 pixels times the factor f
    // in each direction.
    const double a[4] = {100, 100, 140, 130};
    const double b[4] = {120, 110, 200, 200};
    const double apart[4] = {500, 500, 510, 510};
    const struct {
        int32_t nEffect, nScale;
        const double* lpB;
        int32_t w, h, bScaled, f;
        double cx, cy;   // before the random shift
    } cases[] = {
        {1, 2, b, 64, 32, 1, 2, 120 + 10 - 32, 110 + 10 - 16},
        {1, 1, b, 32, 16, 0, 1, 120 + 10 - 16, 110 + 10 - 8},
        {2, 3, b, 32, 32, 0, 1, 120 + 10 - 16, 110 + 10 - 16},   // not enlargeable
        {1, 2, apart, 64, 32, 1, 2, 0 - 32, 0 - 16},            // no overlap
    };
    for (const auto& c : cases) {
        // Seeding with 5, drawing the two shifts, then seeding again makes the constructor draw
        // the same shifts, provided it draws x before y from the same range.
        GameSrand(5);
        const int32_t dx = RandomBetween(-4 * c.f, 4 * c.f), dy = RandomBetween(-4 * c.f, 4 * c.f);
        GameSrand(5);
        // Scale 2 doubles an enlargeable effect to 64 by 32. Effect 2 is not enlargeable, so it
        // keeps 32 by 32 with f = 1 whatever the scale. Rectangles that do not overlap put the
        // centre at (0, 0).
        cEffectObject effect(c.nEffect, a, c.lpB, c.nScale);
        EXPECT_EQ(effect.m_nWidth, c.w);
        EXPECT_EQ(effect.m_nHeight, c.h);
        EXPECT_EQ(effect.m_bScaled, c.bScaled);
        EXPECT_DOUBLE_EQ(effect.m_dX, c.cx + dx);
        EXPECT_DOUBLE_EQ(effect.m_dY, c.cy + dy);
    }
}

TEST_F(PictureFixture, PlacesBeyondAnInt32StopAtItsLimits)
{
    // A picture far beyond the view is off the screen on its side, not at its corner; a place
    // that is not a number counts as 0.
    m_State.m_ScrollX.m_dPosition = 100.0;
    m_State.m_ScrollY.m_dPosition = 50.0;
    const struct {
        double x, y;
        int32_t nScreenX, nScreenY;
    } places[] = {
        {1e12, -1e12, INT32_MAX, INT32_MIN},
        {-3e9, 3e9, INT32_MIN, INT32_MAX},
        {std::numeric_limits<double>::quiet_NaN(), 150.0, 0, 100},
    };
    // A picture's screen place is its stage place less the scroll position, clamped to the int32
    // range. So 1e12 - 100 becomes INT32_MAX and -1e12 - 50 becomes INT32_MIN, NaN becomes 0, and
    // 150 - 50 = 100.
    for (const auto& c : places) {
        SCOPED_TRACE(c.x);
        cPictureObject picture;
        picture.Setup(1, c.x, c.y, 10, 10, 1, 0, 100, 2, 2, 0, 0, 0);
        EXPECT_EQ(picture.m_nScreenX, c.nScreenX);
        EXPECT_EQ(picture.m_nScreenY, c.nScreenY);
    }
    // An overlap as wide as the stage can hold centres an effect without overflowing; one beyond
    // an int32 sits at its limit.
    const double wide[4] = {-2e9, -2e9, 2e9, 2e9};
    const double far[4] = {1e12, 1e12, 2e12, 2e12};
    const struct {
        const double* lpRect;
        double cx, cy;   // before the random shift
    } effects[] = {
        {wide, 0 - 32, 0 - 16},
        {far, INT32_MAX - 32.0, INT32_MAX - 16.0},
    };
    for (const auto& c : effects) {
        GameSrand(5);
        const int32_t dx = RandomBetween(-8, 8), dy = RandomBetween(-8, 8);
        GameSrand(5);
        // Passing the rectangle as both sides makes it its own overlap; scale 2 gives f = 2, hence
        // shifts within -8..8.
        cEffectObject effect(1, c.lpRect, c.lpRect, 2);
        EXPECT_DOUBLE_EQ(effect.m_dX, c.cx + dx);
        EXPECT_DOUBLE_EQ(effect.m_dY, c.cy + dy);
    }
}

TEST_F(PictureFixture, EffectAnimationEndsUnlessFrozen)
{
    // The last constructor argument says the game waits for the effect. Draw returns nonzero once
    // the animation is over, and its second argument marks a stopped game, in which only an
    // awaited effect goes on playing.
    cEffectObject running(1, 0.0, 0.0, 32, 16, 0);
    int32_t nDraws = 0;
    while (nDraws < 50 && running.Draw(nullptr, 0) == 0) ++nDraws;
    EXPECT_LT(nDraws, 50);

    cEffectObject frozen(1, 0.0, 0.0, 32, 16, 0);
    for (int i = 0; i < 50; ++i) ASSERT_EQ(frozen.Draw(nullptr, 1), 0);
    cEffectObject waited(1, 0.0, 0.0, 32, 16, 1);   // the game waits for it: it plays on
    nDraws = 0;
    while (nDraws < 50 && waited.Draw(nullptr, 1) == 0) ++nDraws;
    EXPECT_LT(nDraws, 50);

    cEffectObject empty(2, 0.0, 0.0, 32, 32, 0);   // a record without frames
    // With no frames, the first draw already reports the effect finished.
    EXPECT_EQ(empty.Draw(nullptr, 0), 1);
}

TEST_F(PictureFixture, MissingPictureFileReportsAndKeepsTheListsInStep)
{
    AddPicture(1, 5);
    const size_t nSurfaces = PictureSurfaces.size();
    // Shows picture 1 with ID 5, the ID flag at index 12 and the ID at 13, replacing the picture
    // added with that ID.
    cEdCommand show = Cmd(32, {1, 0, 0, 0, 0, 0, 0, 100, 1, 0, 0, 0, 1, 5}, 15);
    WorkPicture(&m_Self, &show);
    const std::vector<RecordedMessageBox> boxes = HostRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The message is the picture's file name followed by the load-failure text.
    EXPECT_EQ(boxes[0].text, "bmp\\missing_picture.bmp 読み込み失敗！");
    // The surface and description lists keep their length through the failure and stay equal to
    // each other.
    EXPECT_EQ(PictureSurfaces.size(), nSurfaces);
    EXPECT_EQ(PictureSurfaceDescs.size(), PictureSurfaces.size());
    EXPECT_EQ(m_State.m_PictureList.Count(), 0);   // the replaced picture went too
}

TEST_F(PictureFixture, PictureZeroClosesOneIdOrAll)
{
    // Two pictures carry ID 5, but only the one whose ID flag is set counts as having it.
    AddPicture(1, 4);
    AddPicture(1, 5);
    AddPicture(0, 5);
    AddPicture(1, 6);
    cEdCommand closeFive = Cmd(32, {0, 0, 0, 0, 0, 0, 0, 100, 0, 0, 0, 0, 1, 5}, 15);
    WorkPicture(&m_Self, &closeFive);
    EXPECT_EQ(PictureIds(), (std::vector<int32_t>{4, 5, 6}));   // the one without ID stays
    // An ID that no picture has closes nothing.
    cEdCommand closeNine = Cmd(32, {0, 0, 0, 0, 0, 0, 0, 100, 0, 0, 0, 0, 1, 9}, 15);
    WorkPicture(&m_Self, &closeNine);
    EXPECT_EQ(m_State.m_PictureList.Count(), 3);
    // Picture 0 with the ID flag clear closes every picture.
    cEdCommand closeAll = Cmd(32, {0}, 15);
    WorkPicture(&m_Self, &closeAll);
    EXPECT_EQ(m_State.m_PictureList.Count(), 0);
}

TEST_F(PictureFixture, PictureTimeAndFixedPosition)
{
    cPictureObject& timed = m_State.m_PictureList.AppendNew();
    // On screen this is 150 - 100 = 50 and 80 - 50 = 30; scale 100 leaves it unscaled.
    timed.Setup(1, 150.0, 80.0, 10, 10, 1, 0, 100, 2, 2, 0, 0, 0);
    EXPECT_EQ(timed.m_nScreenX, 50);
    EXPECT_EQ(timed.m_nScreenY, 30);
    EXPECT_EQ(timed.m_bScaled, 0);
    // Draws in a stopped game do not use up its time; of the running draws, the third reports it
    // over.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(timed.Draw(nullptr, nullptr, 1), 0);   // stopped game
    EXPECT_EQ(timed.Draw(nullptr, nullptr, 0), 0);
    EXPECT_EQ(timed.Draw(nullptr, nullptr, 0), 0);
    EXPECT_EQ(timed.Draw(nullptr, nullptr, 0), 1);

    cPictureObject& stopping = m_State.m_PictureList.AppendNew();
    // At scale 50 it is scaled, and as a game-stopping picture its first draw reports it done even
    // in a stopped game.
    stopping.Setup(1, 0.0, 0.0, 10, 10, 0, 0, 50, 2, 0, 1, 0, 0);
    EXPECT_EQ(stopping.m_bScaled, 1);
    EXPECT_EQ(stopping.Draw(nullptr, nullptr, 1), 1);
}

TEST_F(PictureFixture, PicturesGiveTheirSurfacesBack)
{
    const size_t nBefore = PictureSurfaces.size();
    cPictureObject& kept = AddPicture(0, 0);
    cPictureObject& gone = AddPicture(0, 0);
    // Each picture gets a surface and a matching description, which keeps the two lists the same
    // length, as the checks below expect.
    for (cPictureObject* lpPicture : {&kept, &gone}) {
        PictureSurfaces.emplace_back();
        PictureSurfaceDescs.emplace_back();
        lpPicture->m_lpSurface = &PictureSurfaces.back();
    }
    // Sweeping the removed picture gives back its surface and description, while kept's surface
    // stays where it was and is still the last one.
    m_State.m_PictureList.Remove(gone);
    m_State.m_PictureList.Sweep();
    EXPECT_EQ(PictureSurfaces.size(), nBefore + 1);
    EXPECT_EQ(PictureSurfaceDescs.size(), PictureSurfaces.size());
    EXPECT_EQ(kept.m_lpSurface, &PictureSurfaces.back());

    // A copy carries no surface, so the surface stays with kept alone.
    cPictureObject copy(kept);
    EXPECT_EQ(copy.m_lpSurface, nullptr);
    // ClearStagePictures empties both surface lists and frees every stored picture.
    ClearStagePictures(m_State);
    EXPECT_TRUE(PictureSurfaces.empty());
    EXPECT_TRUE(PictureSurfaceDescs.empty());
    EXPECT_EQ(m_State.m_PictureList.StoredCount(), 0u);
}

}  // namespace
