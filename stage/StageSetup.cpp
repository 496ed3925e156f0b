// Stage set-up: the run-time world rebuilt from the working stage at every start and restart,
// and the operations that put characters, items and blocks on the stage while it runs.
#include <algorithm>
#include <cstring>
#include <limits>

#include "core/CheckedAccess.h"
#include "core/FrameTiming.h"
#include "core/Log.h"
#include "core/MainWindow.h"
#include "core/MessageBox.h"
#include "core/Random.h"
#include "data/EdPalette.h"
#include "data/EdShot.h"
#include "data/EdStage.h"
#include "data/EdSystem.h"
#include "flows/FlowRuntime.h"
#include "media/graphics/ColorPalette.h"
#include "media/graphics/DDBlt.h"
#include "media/graphics/GraphicsState.h"
#include "media/input/KeyInput.h"
#include "objects/ObjectLinks.h"
#include "objects/PlayNumbers.h"
#include "objects/SightMask.h"
#include "platform/win/WinMessage.h"
#include "platform/win/WinTime.h"
#include "records/RankingFile.h"
#include "records/Replay.h"
#include "records/SaveData.h"
#include "shell/MenuCursor.h"
#include "shell/SceneManager.h"
#include "shell/ShellGlobals.h"
#include "stage/BlockCollision.h"
#include "stage/BlockMap.h"
#include "stage/CharaList.h"
#include "stage/ContactRules.h"
#include "stage/ItemList.h"
#include "stage/PlayState.h"
#include "stage/Player.h"
#include "stage/ReplayKeys.h"
#include "stage/StageResources.h"
#include "stage/StageSetup.h"
#include "stage/StageSounds.h"

namespace {

// The largest int32 value. Computed lives are capped one below it, so a summoned object's life can
// never be read as unlimited.
constexpr int32_t kUnlimitedLife = std::numeric_limits<int32_t>::max();

// The pixel centre of a block given in stage columns and rows.
double BlockCentre(int32_t n)
{
    // The map has a margin of kBlockMapMargin blocks on each side, and each block is 32 pixels
    // wide. With a margin of M, stage column 0 is centred at 32M + 16.
    return (static_cast<double>(n) + kBlockMapMargin) * 32 + 16;
}

// A life setting in tenths of a second as sub-steps (6 frames a tenth, N sub-steps a frame);
// never the unlimited value and never a wrapped one.
int32_t LifeInSubSteps(int32_t nTenths)
{
    // Multiplied in 64 bits so that a large setting cannot wrap. For example, 5 tenths at 2
    // sub-steps a frame gives 5 × 2 × 6 = 60 sub-steps.
    const int64_t n = static_cast<int64_t>(nTenths) * g_Stage.m_nSubSteps * 6;
    // The result is capped one below kUnlimitedLife before being narrowed, so no finite setting
    // becomes the unlimited life.
    return ClampToInt32(std::min<int64_t>(n, kUnlimitedLife - 1));
}

// True when any of the four side checks of a setting is on. Settings 0 to 2 decide whether
// enemies, block characters and items are erased.
bool AnySideOn(const cEdStageSetting& setting)
{
    return setting.m_bCheckLeft != 0 || setting.m_bCheckRight != 0 || setting.m_bCheckTop != 0 ||
           setting.m_bCheckBottom != 0;
}

// Moves both edges on each axis by the same amount, so the box keeps its width and height.
void ShiftBox(cGameObject& object, double dx, double dy)
{
    object.m_dX += dx;
    object.m_dRight += dx;
    object.m_dY += dy;
    object.m_dBottom += dy;
}

}  // namespace

// The launch settings a summon or block placement reads, under the names this file uses.
int32_t SummonLifeOn(const cEdShot& params) { return params.m_bRange; }
// Only the shot's range fields are read, as a life switch and a life in tenths of a second.
// LifeInSubSteps converts that life to sub-steps.
int32_t SummonLife(const cEdShot& params) { return params.m_nRange; }

// Marks which sub-steps of a frame run the shot test, spreading nLevel marks evenly over the
// sub-steps. For example, 4 sub-steps at level 2 step by 2.0 and give {1,0,1,0}. At level 3 they
// step by 1.33 and give {1,1,1,0}.
void BuildShotTestMask(std::vector<int32_t>& vMask, int32_t nSubSteps, int32_t nLevel)
{
    // A frame runs at least one sub-step as far as the mask goes, so that no reader ever meets
    // an empty mask.
    const int32_t n = nSubSteps < 1 ? 1 : nSubSteps;
    // Every sub-step starts unmarked. The mask always has exactly n entries.
    vMask.assign(static_cast<size_t>(n), 0);
    // A level of zero or below tests on every sub-step.
    if (nLevel <= 0) {
        std::fill(vMask.begin(), vMask.end(), 1);
        return;
    }
    const double dStep = static_cast<double>(n) / nLevel;
    double p = 0.0;
    int32_t nSet = 0;
    do {
        // The loop only continues while the truncated position is below n, so the index always
        // stays inside the mask. A level above n marks the same slot several times, so some marks
        // land on a slot already set.
        vMask[static_cast<size_t>(static_cast<int32_t>(p))] = 1;
        ++nSet;
        p += dStep;
    } while (static_cast<int32_t>(p) < n);
    // If accumulated floating-point rounding ends the walk before nLevel marks were set, the last
    // sub-step is marked as well.
    if (nSet < nLevel) vMask.back() = 1;
}

// Decides whether the stage's music must be requested. Without new music, it is requested only
// when the track differs from the one playing. With new music, a stage that keeps its music and
// names the playing track asks again only when that track is 0. For example, keep = 1 with number
// 3 and current 3 gives 0, so the track plays on.
int32_t StageMusicRequested(int32_t bNewMusic, int32_t bKeepMusic, int32_t nNumber, int32_t nCurrent)
{
    if (bNewMusic == 0) return nNumber != nCurrent ? 1 : 0;
    if (bKeepMusic != 0 && nNumber == nCurrent) return nNumber == 0 ? 1 : 0;
    return 1;
}

void cPlayState::SetStage(int32_t bRestart, int32_t bNewMusic)
{
    WriteTraceLogF("In SetStage");
    // The frame count restarts from zero at every stage start and restart.
    m_nFrameCount = 0;
    // Every object of the last play goes, with every link between them.
    ClearStageObjects(*this);

    // Read once here; the seed choice and the replay rewind below use this same value.
    const bool bPlayback = ReplayPlaybackOn();
    if (bRestart != 0) {
        // Playback starts every round from the replay file as it was opened: its stage and the
        // progress at its start.
        if (bPlayback) {
            cEdStage second;
            // The path is copied first because the read writes into g_Stage, whose own path string
            // it would otherwise be reading from.
            const std::string strPath = g_Stage.m_strFilePath;
            // A failed read only posts a close. The set-up still runs to its end for this frame.
            if (!ReplayCurrent.ReadReplayFile(strPath.c_str(), g_Stage, second, g_SaveData))
                PostMessage(hMainWnd.load(), WM_CLOSE, 0, 0);
        }
        // On a restart, the working stage gets back the fields, backgrounds, texts, five settings
        // and result kinds of the stage as it started. Changes made during the last play therefore
        // do not carry into the retry.
        g_Stage.CopyFields(g_StageStart);
        CopyStageBackgrounds(g_Stage.m_vBackground, g_StageStart.m_vBackground);
        CopyStageTexts(g_Stage.m_vText, g_StageStart.m_vText);
        for (int32_t i = 0; i < 5; ++i) g_Stage.m_Setting[i] = g_StageStart.m_Setting[i];
        g_Stage.m_vResultKind = g_StageStart.m_vResultKind;
    }

    // The seed: playback takes the recorded one; a recorded play takes a new one from the clock
    // (its replay keeps it) and moves the last play's replay aside; otherwise the seed of the
    // last play stays, so that a restart repeats the same random sequence.
    if (bPlayback) {
        m_nSeed = static_cast<uint32_t>(ReplayCurrent.nSeed);
        ReplayCurrent.RewindPlayback();
    } else if (g_System.m_bReplay != 0) {
        // The order matters: each current record moves into its previous slot before the current
        // one is overwritten or cleared.
        SaveSnapshotPrevious = SaveSnapshotCurrent;
        SaveSnapshotCurrent = g_SaveData;
        ReplayPrevious.CopyReplay(ReplayCurrent);
        ReplayCurrent.Clear();
        m_nSeed = timeGetTime();
        // The new seed is written into the replay so that playback can reproduce the sequence.
        ReplayCurrent.nSeed = static_cast<int32_t>(m_nSeed);
    }
    GameSrand(m_nSeed);

    // With status carry-over, the hero placement takes the status kept in save slot 0. A stage
    // with no hero placement skips this step.
    if (g_Stage.m_bStatusCarryOver != 0) {
        const int32_t nHero = g_Stage.FindHero();
        if (nHero >= 0) g_SaveData.RestoreCharaStatus(0, g_Stage.m_vChara[static_cast<size_t>(nHero)]);
    }

    if (StageMusicRequested(bNewMusic, g_Stage.m_bBgmKeepOnRestart, g_Stage.m_nBgm, g_SaveData.nBgm))
        RequestStageBgm(g_Stage.m_nBgm, g_Stage.m_bBgmLoop);

    // Ids restart at 0, so a restart numbers its characters, items and summons exactly as the
    // first play did.
    SceneManager.LastBgm = 0;
    m_nNextCharaId = 0;
    m_nNextItemId = 0;
    m_nNextSummonId = 0;
    g_Stage.SetSpeedLevel(g_Stage.m_nSpeedLevel);

    // The view's axes. Sizes come from the stage file: sums are taken wide and kept in range.
    const int32_t nWidth = std::max(g_Stage.m_nWidth, 0);
    const int32_t nHeight = std::max(g_Stage.m_nHeight, 0);
    // The pitch is 1 << shift, held to the largest int32 when the shift is above 30 so the shift
    // cannot overflow.
    const int32_t nShift = cBlockMap::PitchShiftFor(nWidth);
    const int32_t nPitch = nShift <= 30 ? (1 << nShift) : std::numeric_limits<int32_t>::max();
    // Each extent is computed in 64 bits from the stage width and clamped into int32, so a huge
    // width saturates instead of wrapping. For example, a width of 100 gives 100 × 32 + 640 =
    // 3840.
    m_ScrollX.Setup(0, 640, kBlockMapMargin, ClampToInt32(int64_t(nWidth) + 2 * kBlockMapMargin),
                    ClampToInt32(int64_t(nWidth) * 32 + 640), nPitch, nShift, 320,
                    ClampToInt32((int64_t(nWidth) + kBlockMapMargin) * 32));
    m_ScrollX.SetSpeed(g_Stage.m_bAutoScrollX, g_Stage.m_nAutoScrollSpeedX);
    m_ScrollX.SetBounds(g_Stage.m_nScrollLimitLeft, g_Stage.m_nScrollLimitRight, g_Stage.m_bScrollLimitLeft,
                        g_Stage.m_bScrollLimitRight);
    const int32_t nRows = ClampToInt32(int64_t(nHeight) + 2 * kBlockMapMargin);
    // The vertical axis uses the row count as its pitch with a shift of 0, unlike the horizontal
    // one.
    m_ScrollY.Setup(1, 480, kBlockMapMargin, nRows, ClampToInt32(int64_t(nHeight) * 32 + 640), nRows, 0, 320,
                    ClampToInt32((int64_t(nHeight) + kBlockMapMargin) * 32));
    m_ScrollY.SetSpeed(g_Stage.m_bAutoScrollY, g_Stage.m_nAutoScrollSpeedY);
    m_ScrollY.SetBounds(g_Stage.m_nScrollLimitTop, g_Stage.m_nScrollLimitBottom, g_Stage.m_bScrollLimitTop,
                        g_Stage.m_bScrollLimitBottom);

    // If the map cannot be sized, an error box is shown, a close is posted and m_bSetupFailed is
    // set. The scene's frame then returns without running any state. m_bSetupFailed is only
    // cleared at the end of a successful set-up.
    if (!BlockMap.Resize(nWidth, nHeight)) {
        ErrorBoxF("メモリ不足により、ステージの初期設定に失敗しました！");
        PostMessage(hMainWnd.load(), WM_CLOSE, 0, 0);
        m_bSetupFailed = 1;
        return;
    }
    // All cells are emptied first, so no block of the previous map survives where the new stage
    // has none.
    BlockMap.ClearCells();
    for (const cEdBlock& block : g_Stage.m_vBlock) {
        // A placement outside the map (a damaged file) places nothing.
        const int32_t nCell = BlockMap.IndexOf(block.m_nX + kBlockMapMargin, block.m_nY + kBlockMapMargin);
        if (nCell < 0) continue;
        BLOCKCELL& cell = BlockMap[nCell];
        cell.m_Block = block;
        cell.m_nLatch = 0;
    }

    // Set-up always makes exactly one player.
    m_nPlayers = 1;
    ResetPlayers(m_nPlayers);
    WriteTraceLogF("A");
    for (int32_t j = 0; j < m_nPlayers; ++j) {
        cHero& hero = Player[static_cast<size_t>(j)];
        // d refers into the working stage itself, so the saved facing and start position below are
        // written into g_Stage. A restart puts the original values back from g_StageStart.
        cEdChara& d = CheckedAt(g_Stage.m_vChara, g_Stage.FindHero());
        // The saved facing is applied before InitForStage, so the hero starts facing that way.
        if (g_SaveData.bStartPos != 0) d.m_nStartDir = static_cast<int8_t>(g_SaveData.nStartFacing);
        const int32_t nKey = m_nNextCharaId++;
        // InitForStage is given the centre of the placement's own block. A saved start position
        // then replaces the block position on the following lines.
        hero.InitForStage(nKey, d, BlockCentre(d.m_nX), BlockCentre(d.m_nY));
        if (g_SaveData.bStartPos != 0) {
            // The saved position is clamped into the int16 range of the placement fields rather
            // than being truncated.
            d.m_nX = static_cast<int16_t>(std::clamp(g_SaveData.nStartX, -32768, 32767));
            d.m_nY = static_cast<int16_t>(std::clamp(g_SaveData.nStartY, -32768, 32767));
        }
        hero.SetBlockPosition(d.m_nX, d.m_nY);
        // Copy index 0 of the placement's step values, for the hero's facing, offsets the box.
        ShiftBox(hero, d.StepValue1(0, hero.m_nDir), d.StepValue2(0, hero.m_nDir));
        // Carried HP and SP are restored after InitForStage, so the initial values do not
        // overwrite them.
        if (g_Stage.m_bStatusCarryOver != 0) g_SaveData.RestoreCarriedExtras(j, hero.m_nHP, hero.m_nSP);
        // Pattern 2 is used for a flying hero and pattern 0 otherwise.
        hero.m_Anime.SetPattern(hero.m_bFlying != 0 ? 2 : 0, 1);
    }
    WriteTraceLogF("B");

    cHero& hero = Player[0];
    // Centres the view on the hero's hit box: 320 and 240 are half of the 640 × 480 view. For
    // example, x = 1000 with a hit width of 32 gives 1000 + 16 − 320 = 696 before clamping.
    m_ScrollX.m_dPosition = static_cast<int32_t>(hero.m_dX) + hero.m_nHitWidth / 2 - 320;
    m_ScrollX.Clamp();
    m_ScrollY.m_dPosition = static_cast<int32_t>(hero.m_dY) + hero.m_nHitHeight / 2 - 240;
    m_ScrollY.Clamp();
    hero.GetScreenRect();
    // Sight mask surfaces are built only when the hero has a sight mode.
    if (hero.m_Def.m_nSightMode != 0) BuildSightMaskSurfaces();

    m_vStageVar.assign(kStageVarCount, 0);
    WriteTraceLogF("10");

    // Flags the item placements that an enemy carries, so they are not also placed loose in the
    // loop below. If two enemies name the same item, each carries its own copy.
    std::vector<int8_t> vItemTaken(g_Stage.m_vItem.size(), 0);
    for (const cEdChara& placement : g_Stage.m_vChara) {
        // Only placements with controller 1 are spawned here.
        if (placement.m_nController != 1) continue;
        const int32_t nItem = placement.m_nCarriedItem;
        if (nItem < 0) {
            SpawnEnemy(CharaList, placement.m_nX, placement.m_nY, &m_nNextCharaId, placement, nullptr);
            continue;
        }
        if (static_cast<size_t>(nItem) >= g_Stage.m_vItem.size()) {
            // A carried item that names no placement (a damaged file): the character carries none.
            WriteTraceLogF("carried item %d: no such item placement", nItem);
            SpawnEnemy(CharaList, placement.m_nX, placement.m_nY, &m_nNextCharaId, placement, nullptr);
            continue;
        }
        cItem carried;
        // A carried item takes the next item id, just as a loose item would.
        carried.Init(m_nNextItemId++, g_Stage.m_vItem[static_cast<size_t>(nItem)], 1);
        SpawnEnemy(CharaList, placement.m_nX, placement.m_nY, &m_nNextCharaId, placement, &carried);
        vItemTaken[static_cast<size_t>(nItem)] = 1;
    }
    WriteTraceLogF("11");
    for (size_t i = 0; i < g_Stage.m_vItem.size(); ++i) {
        if (vItemTaken[i] != 0) continue;
        const cEdItem& placement = g_Stage.m_vItem[i];
        SpawnItem(ItemList, placement.m_nX, placement.m_nY, &m_nNextItemId, placement);
    }
    WriteTraceLogF("12");
    WriteTraceLogF("C");
    WriteTraceLogF("D");

    // The hero and every character are entered into their factions with flag 0. Summons use flag
    // 1.
    AddCharaToFaction(&Player[0], 0);
    for (cChara& chara : CharaList) AddCharaToFaction(&chara, 0);

    m_bEraseEnemies = AnySideOn(g_Stage.m_Setting[0]) ? 1 : 0;
    m_bEraseBlockCharas = AnySideOn(g_Stage.m_Setting[1]) ? 1 : 0;
    m_bEraseItems = AnySideOn(g_Stage.m_Setting[2]) ? 1 : 0;

    // The presentation objects give their surfaces back as they go, before the surfaces are
    // emptied.
    m_MessageList.Clear();
    m_EffectList.Clear();
    m_PictureList.Clear();
    m_ScreenEffect = cScreenEffect();
    m_Tone = ScreenTone();
    // The tone starts with a previous alpha of 255.
    m_Tone.m_nPrevAlpha = 255;
    m_PauseWait.m_nCounter = 0;
    ClearStagePictures(*this);
    ClearMessageSurfaces(*this);

    BuildShotTestMask(m_vShotTestMask, g_Stage.m_nSubSteps, g_Stage.m_nCollisionLevel);

    m_nResult = 0;
    m_nBannerCount = 0;
    m_nBannerCount2 = 0;
    // A time limit is held to 0 to 999. Without a limit, 999 is shown and m_bNoTimeLimit is set.
    if (g_Stage.m_bTimeLimit != 0) {
        m_bNoTimeLimit = 0;
        m_nTimeLeft = std::clamp(g_Stage.m_nTimeLimit, 0, 999);
    } else {
        m_nTimeLeft = 999;
        m_bNoTimeLimit = 1;
    }
    m_nPlayFrames = 0;
    m_nPlayTime = 0;
    // Every flow switch and stage variable starts at zero in each play.
    m_vFlowSwitch.assign(kFlowSwitchCount, 0);
    m_nNextStage = 0;
    m_nSubStep = 0;
    m_nSubStepTotal = 0;
    m_bDeathPending = 0;
    // Cells toggled in the last play belong to a map that is gone.
    m_vToggledBlocks.clear();

    g_SaveData.nScore = 0;
    // Under playback, or a direct stage in test play, the partial save data is cleared before the
    // retry point is taken.
    if (ReplayPlaybackOn() || (bTestPlay.load() != 0 && bDirectStage.load() != 0)) g_SaveData.ClearPartial();
    // Taken after the score and partial data are reset. RestartPlayback restores this point.
    g_SaveData.SaveRetryPoint();

    // Key history from the last play is dropped, so held or queued keys do not act on the new one.
    for (cKeyInput& input : InputStates) {
        input.ClearKeyHistory();
        input.TrimKeyEvents();
    }
    MenuCursor.ResetMenuCursor();
    FrameCountGate(0, 60);
    for (cEdStageBackground& background : g_Stage.m_vBackground) {
        background.m_dOffsetX = 0.0;
        background.m_dOffsetY = 0.0;
    }
    // In 8-bit mode, the working palette is reset from the master palette and the hardware palette
    // is reloaded.
    if (nBpp == 8) {
        std::memcpy(ColorPaletteWork, ColorPalette, sizeof(ColorPaletteWork));
        if (lpDDPalette != nullptr) lpDDPalette->SetEntries(0, 0, 255, ColorPalette);
    }
    // A stage frame rate of zero or below falls back to 60.
    SceneManager.FrameRate = g_Stage.m_nFrameRate > 0 ? g_Stage.m_nFrameRate : 60;

    // The stage-start trigger, before anything moves.
    if (g_System.StartTriggerOnAll() == 0) RefreshAppearance();
    const bool bAll = g_System.StartTriggerOnAll() != 0;
    // Flow trigger 18 fires for the hero first and then for each character it reaches. Each
    // character's own flows may remove it or drop its HP.
    FireFlows(&Player[0], 18);
    for (auto it = CharaList.begin(); it != CharaList.end(); ++it) {
        cChara& chara = *it;
        if (!bAll && chara.m_bAppeared == 0) continue;
        FireFlows(&chara, 18);
        // A character already gone is skipped. One that is marked removed, or has fallen below 1
        // HP, is settled here before play starts.
        if (chara.m_bGone != 0) continue;
        if (chara.m_bRemoved != 0) {
            RemoveEnemy(chara);
        } else if (chara.m_nHP < 1) {
            KillAndResolve(*this, &chara);
            // KillAndResolve may already have taken the character away; only one that is not gone
            // is removed.
            if (chara.m_bGone == 0) RemoveEnemy(chara);
        }
    }

    // Refreshed again, since the start flows may have changed what is visible.
    RefreshAppearance();
    m_bStatusWindow = g_Stage.m_bPlayOption29;
    DDSetVirtualBackBuffer(0);
    m_bSetupFailed = 0;
    WriteTraceLogF("Out SetStage");
}

void cPlayState::RestartPlayback()
{
    // The retry point saved by SetStage is restored first, then the stage is rebuilt with new
    // music. Phase 1 is the scene's start-banner state.
    g_SaveData.RestoreRetryPoint(1, SceneManager.GameMode, bDirectStage.load());
    SetStage(1, 1);
    m_nPhase = 1;
}

void cPlayState::ResetPlayCounters()
{
    // A replay brings the lives of the play it holds in its save data: that play may have begun
    // after a death.
    const bool bPlayback = ReplayPlaybackOn();
    // Outside playback, lives go back to the count at the stage start.
    if (!bPlayback) g_SaveData.nLives = g_SaveData.nStageStartLives;
    g_SaveData.nScore = 0;
    g_SaveData.nTotalScore = 0;
    g_SaveData.nTimeBonusTotal = 0;
    g_SaveData.nPlayTimeTotal = 0;
    g_SaveData.nHpTotal = 0;
    g_SaveData.nSpTotal = 0;
    g_SaveData.bStartPos = 0;
    m_ScrollX.m_dPosition = 0.0;
    m_ScrollY.m_dPosition = 0.0;
    m_nPhaseStep = 0;
    m_nBannerCount = 0;
    m_nBannerCount2 = 0;
    m_bHoldButtons = 0;
    m_nTimeLeft = 0;
    m_bRankingEntered = 0;
    m_MessageList.Clear();
    if (!bPlayback) {
        ReplayCurrent.Clear();
        ReplayPrevious.Clear();
    }
    // A direct stage always counts as part 1.
    if (bDirectStage.load() != 0) g_SaveData.nPart = 1;
    // The ranking is loaded only for game modes that keep one.
    if (SceneManager.ModeHasRanking != 0)
        LoadRankingFile(g_RankingFile, SceneManager.GameMode, g_SaveData.CurrentStageName);
}

// Returns 1 when a life can be spent and 0 when none is left; the count is never taken below zero.
// A direct stage or infinite lives always succeed without a change. For example, with 1 life the
// call leaves 0 and returns 1, and the next call returns 0.
int32_t cPlayState::UseLife(cSaveData& save)
{
    if (bDirectStage.load() != 0) return 1;
    if (save.nLives == kInfiniteLives) return 1;
    if (save.nLives <= 0) return 0;
    --save.nLives;
    return 1;
}

void cPlayState::SpawnEnemy(cStageList<cChara>& list, int32_t c, int32_t r, int32_t* lpId,
                            const cEdChara& placement, const cItem* lpCarried)
{
    // Init works on a copy, so the placement itself is never changed.
    cEdChara definition = placement;
    // A negative count from a damaged file still makes the one character.
    const int32_t nCopies = std::max<int32_t>(definition.m_nRepeat, 0);
    for (int32_t i = 0; i <= nCopies; ++i) {
        cChara chara;
        chara.Init(*lpId, definition, lpCarried, BlockCentre(c), BlockCentre(r), i);
        chara.SetBlockPosition(c, r);
        ShiftBox(chara, definition.StepValue1(i, chara.m_nDir), definition.StepValue2(i, chara.m_nDir));
        // A copy outside the stage is skipped and does not use an id, so ids stay consecutive.
        if (chara.IsInsideStage(1) == 0) continue;
        chara.ClampX(2);
        chara.ClampY(2);
        // Links and the screen rectangle are set on the element stored in the list, not on the
        // local copy that is discarded at the end of the iteration.
        cChara& stored = list.Append(chara);
        stored.RegisterLinks();
        stored.GetScreenRect();
        ++*lpId;
    }
}

void cPlayState::SpawnItem(cStageList<cItem>& list, int32_t c, int32_t r, int32_t* lpId,
                           const cEdItem& placement)
{
    cEdItem definition = placement;
    cItem item;
    item.Init(*lpId, definition, 0);
    item.SetBlockPosition(c, r);
    ShiftBox(item, definition.m_nOffsetX, definition.m_nOffsetY);
    // An item outside the stage is not added and does not use an id.
    if (item.IsInsideStage(1) == 0) return;
    item.ClampX(2);
    item.ClampY(2);
    cItem& stored = list.Append(item);
    stored.GetScreenRect();
    ++*lpId;
}

void cPlayState::SummonCharacter(cStageList<cChara>& list, double x, double y, int8_t nFaction,
                                 int8_t nFacing, const cEdShot& params, const cEdChara& definition,
                                 int32_t* lpId)
{
    const int32_t nCopies = std::max<int32_t>(definition.m_nRepeat, 0);
    for (int32_t i = 0; i <= nCopies; ++i) {
        cEdChara copy = definition;
        copy.m_nStartDir = nFacing;
        copy.m_nHitGroup = nFaction;
        if (params.m_bSummonNoScore != 0) copy.m_nScore = 0;
        cChara chara;
        // The position given to Init is replaced on the next lines. The box is set at x, y plus
        // the character's offsets, with inclusive right and bottom edges of width − 1 and height −
        // 1.
        chara.Init(*lpId, copy, nullptr, x + 336, y + 336, i);
        chara.m_dX = x + chara.m_nOffsetX;
        chara.m_dY = y + chara.m_nOffsetY;
        chara.m_dRight = chara.m_dX + chara.m_nHitWidth - 1;
        chara.m_dBottom = chara.m_dY + chara.m_nHitHeight - 1;
        ShiftBox(chara, copy.StepValue1(i, nFacing), copy.StepValue2(i, nFacing));
        if (chara.IsInsideStage(1) == 0) continue;
        chara.ClampX(2);
        chara.ClampY(2);
        cChara& stored = list.Append(chara);
        stored.GetScreenRect();
        // A summon that lands in a block or another character is taken out again and does not use
        // an id.
        if (HitsBlockOrCharacter(&stored) != 0) {
            // Nothing points at it yet; it only forgets its own target.
            stored.DropLinks();
            list.Remove(stored);
            continue;
        }
        if (SummonLifeOn(params) != 0) stored.m_nLifeTime = LifeInSubSteps(SummonLife(params));
        stored.RegisterLinks();
        // Faction flag 1 marks it as summoned, unlike the stage characters.
        AddCharaToFaction(&stored, 1);
        ++*lpId;
    }
}

void cPlayState::SummonItemObject(cStageList<cItem>& list, double x, double y, const cEdShot& params,
                                  const cEdItem& paletteItem, int32_t* lpId)
{
    // From a copy, like the other spawns: Init may mend what it is given.
    cEdItem definition = paletteItem;
    cItem item;
    item.Init(*lpId, definition, 0);
    item.m_dX = x + item.m_nOffsetX;
    item.m_dY = y + item.m_nOffsetY;
    item.m_dRight = item.m_dX + item.m_nHitWidth - 1;
    item.m_dBottom = item.m_dY + item.m_nHitHeight - 1;
    ShiftBox(item, definition.m_nOffsetX, definition.m_nOffsetY);
    if (item.IsInsideStage(1) == 0) return;
    item.ClampX(2);
    item.ClampY(2);
    if (SummonLifeOn(params) != 0) item.m_nLifeTime = LifeInSubSteps(SummonLife(params));
    list.Append(item);
    ++*lpId;
}

int32_t cPlayState::PlaceBlockAt(double x, double y, const cEdShot& params, const cEdBlock& block)
{
    // Returns the cell index acted on, including a protected cell that was left as it is. A
    // position outside the map returns 0.
    const int32_t nCell = BlockMap.IndexOfBlockAt(x, y);
    // A position outside the map places nothing (never a cell of the next row).
    if (nCell < 0) return 0;
    BLOCKCELL& cell = BlockMap[nCell];
    // A cell counts as held when it has a non-zero graphic and its appearance conditions pass.
    const bool bHeld = cell.m_Block.m_nGraphicIndex != 0 && CheckAppearanceConditions(cell) != 0;
    // With strict protection, a no-replace cell is never changed. Otherwise it is protected only
    // while held.
    if (g_System.StrictBlockProtection() != 0) {
        if (cell.m_Block.m_bNoReplace != 0) return nCell;
    } else if (bHeld && cell.m_Block.m_bNoReplace != 0) {
        return nCell;
    }
    // A cell index packs the row above the column bits. For example, a pitch of 128 with shift 7
    // turns cell 300 into column 44, row 2.
    const int32_t nColumn = nCell & (BlockMap.Pitch() - 1);
    const int32_t nRow = nCell >> BlockMap.Shift();
    const cEdBlock& empty = CheckedAt(g_CommonPalette.m_vBlock, 0);
    switch (params.m_nBlockMode) {
    // Mode 1 erases the cell to entry 0 of the common palette.
    case 1:
        cell.m_Block = empty;
        cell.m_nLatch = 0;
        return nCell;
    // Mode 2 toggles: a cell already toggled in this play is left alone. A held cell is erased and
    // recorded. An empty cell falls through to be filled.
    case 2:
        if (std::find(m_vToggledBlocks.begin(), m_vToggledBlocks.end(), nCell) != m_vToggledBlocks.end())
            return nCell;
        if (bHeld) {
            cell.m_Block = empty;
            cell.m_nLatch = 0;
            m_vToggledBlocks.push_back(nCell);
            return nCell;
        }
        break;
    default:
        break;
    }
    bool bUndone = false;
    // Without undo flags, the block stays even if it crushes something. With them, the old cell is
    // kept and put back when CrushAtCell reports a blocking overlap.
    if (params.m_bBlockUndoOnHero == 0 && params.m_bBlockUndoOnChara == 0) {
        cell.m_Block = block;
        cell.m_nLatch = 0;
        CrushAtCell(nCell, nColumn, nRow, params);
    } else {
        const BLOCKCELL old = cell;
        cell.m_Block = block;
        cell.m_nLatch = 0;
        if (CrushAtCell(nCell, nColumn, nRow, params) != 0) {
            cell = old;
            bUndone = true;
        }
    }
    // A toggle is recorded only when the block stayed, so an undone placement can be tried again.
    if (params.m_nBlockMode == 2 && !bUndone) m_vToggledBlocks.push_back(nCell);
    return nCell;
}

int32_t cPlayState::CrushAtCell(int32_t nCell, int32_t nCol, int32_t nRow, const cEdShot& params)
{
    BLOCKCELL& cell = BlockMap[nCell];
    // The cell's box is in map pixels. The edges stop at 31.9, so a neighbour that merely touches
    // the cell does not overlap it.
    const double l = nCol * 32.0;
    const double t = nRow * 32.0;
    const double r = l + 31.9;
    const double b = t + 31.9;
    for (cHero& hero : Player) {
        // Heroes are checked before characters. Each overlapping one the cell is active for is
        // marked crushed with 2.
        if (hero.m_bDefeated != 0 || cell.IsActive(hero.m_nFaction) == 0) continue;
        if (!Overlaps(BoxOf(hero), {l, t, r, b})) continue;
        hero.m_nCrushed = 2;
        // The first hero overlap returns at once when hero undo is on, so later heroes and all
        // characters stay unmarked.
        if (params.m_bBlockUndoOnHero != 0) return 1;
    }
    for (cChara& chara : CharaList) {
        if (chara.m_bDefeated != 0 || chara.m_bAppeared == 0 || cell.IsActive(chara.m_nFaction) == 0) continue;
        if (!Overlaps(BoxOf(chara), {l, t, r, b})) continue;
        chara.m_nCrushed = 2;
        // The same applies to characters when character undo is on. Without either flag the result
        // is always 0.
        if (params.m_bBlockUndoOnChara != 0) return 1;
    }
    return 0;
}
