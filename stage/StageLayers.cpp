// The layers of the stage picture: scrolled background images, the block map, pictures, the
// status bar, the time-limit counter and the colour tone over everything.
#include "objects/PlayNumbers.h"
#include "stage/StageLayers.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/CheckedAccess.h"
#include "core/FrameTiming.h"
#include "core/Text.h"
#include "data/EdCommand.h"
#include "data/EdStage.h"
#include "data/EdSystem.h"
#include "flows/FlowInstance.h"
#include "media/graphics/ColorPalette.h"
#include "media/graphics/DDBatch.h"
#include "media/graphics/DDBlitEffects.h"
#include "media/graphics/DDBlt.h"
#include "media/graphics/DDEffects.h"
#include "media/graphics/DDFill.h"
#include "media/graphics/GraphicsState.h"
#include "media/text/Font.h"
#include "objects/GraphicSource.h"
#include "records/SaveData.h"
#include "shell/ShellGlobals.h"
#include "stage/BlockMap.h"
#include "stage/PlayState.h"
#include "stage/Player.h"
#include "stage/StageSounds.h"

namespace {

// The screen size that the fills, the background tiling and the tone cover.
constexpr int32_t kScreenW = 640;
constexpr int32_t kScreenH = 480;
// Fill colour of the rearmost layer when no background picture or colour is drawn there.
constexpr uint32_t kDark = 16;
// Upper bound on the tile rows and columns in TileImage. Images from BackgroundSurface are at
// least one pixel each way, so a screen needs at most 640 columns and 480 rows, and the cap lies
// above both.
constexpr int32_t kLoopCap = 1000;

// The non-negative remainder of a by m (m > 0), whatever the sign and size of a.
int32_t PositiveMod(int64_t a, int32_t m)
{
    // C++ % keeps the sign of a, so a negative remainder is moved up by m. For example,
    // PositiveMod(-5, 32) gets r = -5 and returns 27.
    const int64_t r = a % m;
    return static_cast<int32_t>(r < 0 ? r + m : r);
}

// An offset wrapped into [0, size); a size of 0 (no picture) leaves nothing to wrap into.
double WrapOffset(double dOffset, int32_t nSize)
{
    // A NaN or infinite offset restarts at 0, since fmod cannot wrap it.
    if (nSize <= 0 || !std::isfinite(dOffset)) return 0.0;
    double d = std::fmod(dOffset, static_cast<double>(nSize));
    if (d < 0.0) d += nSize;
    // Adding nSize to a tiny negative remainder can round to exactly nSize (-1e-17 + 640 is 640.0
    // in double), so it is folded back to 0 to keep the half-open range.
    if (d >= nSize) d = 0.0;
    return d;
}

// The loaded surface of background slot nIndex, or null when the index is past the background
// slots or the slot's picture has zero width or height.
DDSURFACEDATA* BackgroundSurface(size_t nIndex)
{
    if (nIndex >= static_cast<size_t>(kBackgroundSurfaceCount)) return nullptr;
    DDSURFACEDATA& sd = SystemSurfaces[kBackgroundSurface + nIndex];
    return sd.nWidth > 0 && sd.nHeight > 0 ? &sd : nullptr;
}

// Tiles the image over the whole target from (sx, sy) inside it.
void TileImage(DDSURFACEDATA* lpTarget, DDSURFACEDATA* lpImage, int64_t sx, int64_t sy, int32_t nFlags)
{
    // W and H are at least 1, because the only caller passes images from BackgroundSurface; the
    // modulo below never divides by zero.
    const int32_t W = lpImage->nWidth, H = lpImage->nHeight;
    DDBeginDrawBatch(0);
    // The first row starts inside the image at sy wrapped into [0, H), and later rows start at the
    // image's top. With H = 100 and sy = -30, nSrcY is 70, the first row is 30 pixels high and the
    // next row starts at y = 30.
    int32_t nSrcY = PositiveMod(sy, H);
    int32_t y = 0;
    for (int32_t nRow = 0; y < kScreenH && nRow < kLoopCap; ++nRow) {
        const int32_t h = H - nSrcY;
        int32_t nSrcX = PositiveMod(sx, W);
        int32_t x = 0;
        for (int32_t nCol = 0; x <= kScreenW - 1 && nCol < kLoopCap; ++nCol) {
            // Each tile is cut at the image's right edge, so only the first column is partial. The
            // last column may reach past the screen's right edge.
            const int32_t w = W - nSrcX;
            DDBlt(lpTarget, x, y, w, h, lpImage, nSrcX, nSrcY, nFlags);
            x += w;
            nSrcX = 0;
        }
        y += h;
        nSrcY = 0;
    }
    DDEndDrawBatch();
}

// A placed block's cell and, when it shows one, its badge.
void DrawBlockIcon(const cEdBlock& block, DDSURFACEDATA* lpTarget, int32_t x, int32_t y)
{
    GraphicSource source;
    // The block's graphic kind, index and sub-index pick the sheet and source cell. A source
    // without its own sheet falls back to the common block sheet.
    SetGraphicSource(&source, 0, block.m_nGraphicKind, block.m_nGraphicIndex, block.m_nGraphicSub, nullptr, 0);
    DDSURFACEDATA* lpSheet = source.m_lpSheet != nullptr ? source.m_lpSheet : &SystemSurfaces[kBlockSurface];
    DDBlt(lpTarget, x, y, 32, 32, lpSheet, source.m_nSrcX, source.m_nSrcY, 1);
    // Badges lie in columns of 15 on the mark sheet. Badge 17 is in column 1, row 2, so its source
    // is (32, 64).
    if (block.m_nBadgeShow == 1)
        DDBlt(lpTarget, x, y, 32, 32, &SystemSurfaces[kMarkSurface], (block.m_nBadge / 15) * 32,
              (block.m_nBadge % 15) * 32, 1);
}

cEdSystemStatus* StatusItem(int32_t nItem)
{
    // Null for any index outside the system's status list; IsShown treats that as not shown.
    if (nItem < 0 || static_cast<size_t>(nItem) >= g_System.m_vStatus.size()) return nullptr;
    return &g_System.m_vStatus[static_cast<size_t>(nItem)];
}

bool IsShown(int32_t nItem)
{
    const cEdSystemStatus* lpItem = StatusItem(nItem);
    return lpItem != nullptr && lpItem->m_bShow != 0;
}

bool IsGauge(int32_t nItem)
{
    // Items 2 and 3 are drawn as gauges (HP and SP in DrawStatusBar), and the others as a number.
    return nItem == 2 || nItem == 3;
}

bool IsDirect3D()
{
    // A Direct3D device being present chooses the tint path in ApplyScreenTone.
    return lpDTCon != nullptr;
}

bool IsPalettedDirectDraw()
{
    // Plain DirectDraw at 8 bits per pixel, the only DirectDraw mode in which the tone tints,
    // through the palette.
    return lpDTCon == nullptr && nBpp == 8;
}

}  // namespace

int32_t StatusItemWidth(int32_t nItem)
{
    // The label is one 16-pixel icon or 16 pixels per character of the name. The value is a
    // 50-pixel gauge or 16 pixels per digit. A 3-character name with 5 digits gives 48 + 80 = 128.
    if (!IsShown(nItem)) return 0;
    const cEdSystemStatus* lpItem = StatusItem(nItem);
    int64_t w = lpItem->m_bIcon != 0 ? 16 : 16 * static_cast<int64_t>(CountChars(lpItem->m_strName.c_str()));
    w += IsGauge(nItem) ? 50 : 16 * static_cast<int64_t>(lpItem->m_nDigits);
    // Capped at 16 screen widths, so the result fits int32 whatever the name length or digit
    // count.
    return w > kScreenW * 16 ? kScreenW * 16 : static_cast<int32_t>(w);
}

int32_t StatusBarLayout(int32_t* lpX)
{
    int32_t nShown = 0;
    int64_t nSum = 0;
    for (int32_t i = 0; i < SystemStatusEntries; ++i) {
        // Every slot is marked -1 first, so items not shown keep that x. lpX must hold
        // SystemStatusEntries values.
        lpX[i] = -1;
        if (!IsShown(i)) continue;
        ++nShown;
        nSum += StatusItemWidth(i);
    }
    if (nShown == 0) return 0;
    // The 638 free pixels are split into equal gaps before, between and after the shown items.
    // Widths 128 and 66 give (638 - 194) / 3 = 148, so the items start at 148 and at 148 + 128 +
    // 148 = 424. Items wider than the bar make the gap negative.
    const int32_t nGap = static_cast<int32_t>((638 - nSum) / (nShown + 1));
    int64_t x = nGap;
    for (int32_t i = 0; i < SystemStatusEntries; ++i) {
        if (!IsShown(i)) continue;
        lpX[i] = static_cast<int32_t>(x);
        x += StatusItemWidth(i) + nGap;
    }
    return nGap;
}

int32_t ScreenToneAlpha(const ScreenTone& tone)
{
    // The elapsed share of the tone's time; a tone with no time counts as finished (1.0).
    const double dPart = tone.m_nTime != 0 ? static_cast<double>(tone.m_nFrame) / tone.m_nTime : 1.0;
    double dAlpha;
    // A restore rises linearly from the previous alpha to 255: previous alpha 100 at frame 3 of 6
    // gives 0.5 * 155 + 100 = 177.5. A new tone falls from 255 by 2.55 per strength point, so
    // strength 40 halfway gives 255 - 51 = 204.
    if (tone.m_bRestore != 0)
        dAlpha = tone.m_nTime != 0 ? dPart * (255 - tone.m_nPrevAlpha) + tone.m_nPrevAlpha : 255.0;
    else
        // A tone of no time is at once where a timed one ends: full strength is the full colour.
        dAlpha = 255 - dPart * tone.m_nStrength * 2.55;
    const int32_t nAlpha = TruncToInt32(dAlpha);
    // The clamp keeps the alpha in range when the strength is outside 0..100.
    return nAlpha < 0 ? 0 : (nAlpha > 255 ? 255 : nAlpha);
}

void ScrollBackgrounds()
{
    // Each call lowers the offset of every auto-scrolling background by its factor and wraps it
    // into the picture's size.
    for (size_t i = 0; i < g_Stage.m_vBackground.size(); ++i) {
        cEdStageBackground& bg = g_Stage.m_vBackground[i];
        DDSURFACEDATA* lpImage = BackgroundSurface(i);
        // A background without a loaded picture wraps into size 0, which resets its offset to 0.
        const int32_t W = lpImage != nullptr ? lpImage->nWidth : 0;
        const int32_t H = lpImage != nullptr ? lpImage->nHeight : 0;
        if (bg.m_bAutoScrollX != 0) bg.m_dOffsetX = WrapOffset(bg.m_dOffsetX - bg.m_dFactorX, W);
        if (bg.m_bAutoScrollY != 0) bg.m_dOffsetY = WrapOffset(bg.m_dOffsetY - bg.m_dFactorY, H);
    }
}

void cPlayState::DrawBackgroundLayer(DDSURFACEDATA* lpTarget, int32_t nLayerKey)
{
    // Whether any background is shown, on any layer.
    bool bAnyVisible = false;
    for (const cEdStageBackground& bg : g_Stage.m_vBackground)
        if (bg.m_bShown != 0) bAnyVisible = true;
    // With no background shown, layer 0 is the dark fill alone, and the other layers draw nothing.
    if (nLayerKey == 0 && !bAnyVisible) {
        DDFillRect(lpTarget, 0, 0, kScreenW, kScreenH, kDark);
        return;
    }
    const cScrollAxis& ax = m_ScrollX;
    const cScrollAxis& ay = m_ScrollY;
    bool bDrawn = false, bImageDrawn = false;
    for (size_t i = 0; i < g_Stage.m_vBackground.size(); ++i) {
        const cEdStageBackground& bg = g_Stage.m_vBackground[i];
        if (bg.m_bShown == 0 || bg.m_nLayer != nLayerKey) continue;
        // A colour fill covers the whole screen and counts as drawn. Later backgrounds of the same
        // layer draw over it.
        if (bg.m_bColorFill != 0) {
            DDFillRect(lpTarget, 0, 0, kScreenW, kScreenH, static_cast<uint32_t>(bg.m_nFillColor));
            bDrawn = true;
            continue;
        }
        DDSURFACEDATA* lpImage = BackgroundSurface(i);
        // A slot whose picture is missing or empty is skipped and does not count as drawn.
        if (lpImage == nullptr) continue;
        // An auto-scrolling axis follows the view plus its own offset. Otherwise the rounded view
        // position is scaled by the factor. Both are measured from the block origin in pixels:
        // position 100.6, origin 2 and factor 0.5 give (101 - 64) * 0.5 = 18.5, truncated to 18.
        const double sx = bg.m_bAutoScrollX != 0
                              ? ax.m_dPosition + bg.m_dOffsetX - ax.m_nBlockOrigin * 32.0
                              : (TruncToInt32(ax.m_dPosition + 0.5) - ax.m_nBlockOrigin * 32.0) * bg.m_dFactorX;
        const double sy = bg.m_bAutoScrollY != 0
                              ? ay.m_dPosition + bg.m_dOffsetY - ay.m_nBlockOrigin * 32.0
                              : (TruncToInt32(ay.m_dPosition + 0.5) - ay.m_nBlockOrigin * 32.0) * bg.m_dFactorY;
        // The rearmost picture of the stage covers everything behind it.
        const int32_t nFlags = nLayerKey == 0 && !bImageDrawn ? 0 : 1;
        // Later images of layer 0, and every image on other layers, are drawn with flag 1.
        TileImage(lpTarget, lpImage, TruncToInt32(sx), TruncToInt32(sy), nFlags);
        bImageDrawn = true;
        bDrawn = true;
    }
    // Layer 0 still gets the dark fill when its shown backgrounds all lacked pictures.
    if (nLayerKey == 0 && !bDrawn) DDFillRect(lpTarget, 0, 0, kScreenW, kScreenH, kDark);
}

void cPlayState::DrawBlockLayer(DDSURFACEDATA* lpTarget, int32_t nLayer)
{
    // The view's pixel position; its low five bits are the offset inside a 32-pixel cell.
    const int32_t vx = TruncToInt32(m_ScrollX.m_dPosition);
    const int32_t vy = TruncToInt32(m_ScrollY.m_dPosition);
    const int32_t cx0 = cBlockMap::CellOf(vx), cy0 = cBlockMap::CellOf(vy);
    DDBeginDrawBatch(1);
    DDRegisterBatchSource(&SystemSurfaces[kBlockSurface]);
    // 21 columns by 16 rows cover 672 by 512 pixels. That is enough for 640 by 480 plus the
    // partial cells at a scrolled edge.
    for (int32_t row = 0; row < 16; ++row) {
        for (int32_t col = 0; col < 21; ++col) {
            // Cells with no placed block are not found and are skipped.
            BLOCKCELL* lpCell = BlockMap.Find(BlockMap.IndexOf(cx0 + col, cy0 + row));
            if (lpCell == nullptr) continue;
            const cEdBlock& block = lpCell->m_Block;
            // Graphic index 0 draws nothing. Blocks of other layers wait for their own pass, and
            // hidden blocks are skipped.
            if (block.m_nGraphicIndex == 0 || block.m_nLayer != nLayer || block.m_bHidden != 0) continue;
            if (CheckAppearanceConditions(*lpCell) == 0) continue;
            // vx & 31 shifts the grid by the view's position inside a cell. For example, vx = 100
            // gives 4, so column 0 starts at x = -4.
            DrawBlockIcon(block, lpTarget, col * 32 - (vx & 31), row * 32 - (vy & 31));
        }
    }
    DDEndDrawBatch();
}

void cPlayState::DrawPicturesOfLayer(DDSURFACEDATA* lpTarget, int32_t nLayer, int32_t nDraw)
{
    // Each picture's surface is its own (by address) or else the surface at its position.
    auto surface = PictureSurfaces.begin();
    // The iterator walks PictureSurfaces in step with the picture list, so picture n takes surface
    // n when it has none of its own.
    for (cPictureObject& picture : m_PictureList) {
        DDSURFACEDATA* lpSurface = picture.m_lpSurface;
        if (lpSurface == nullptr && surface != PictureSurfaces.end()) lpSurface = &*surface;
        if (surface != PictureSurfaces.end()) ++surface;
        if (picture.m_nLayer != nLayer) continue;
        if (picture.Draw(lpTarget, lpSurface, nDraw) != 1) continue;
        // Display time over: the picture leaves the stage with its surface.
        if (lpSurface != nullptr) {
            // The iterator already points past this picture's slot. If it sits on the surface
            // about to be removed, it first steps beyond it.
            if (surface != PictureSurfaces.end() && &*surface == lpSurface) ++surface;
            DDRemoveSurfaceFromList(PictureSurfaces, PictureSurfaceDescs, lpSurface);
        }
        picture.m_lpSurface = nullptr;
        m_PictureList.Remove(picture);
    }
}

void cPlayState::DrawStatusBar(DDSURFACEDATA* lpTarget)
{
    // No bar is drawn without the status window switched on or without a hero, since the gauges
    // read Player[0].
    if (m_bStatusWindow == 0 || Player.empty()) return;
    int32_t aX[SystemStatusEntries];
    StatusBarLayout(aX);
    // An item is drawn at its x even when that lies left of the screen (items wider than the bar).
    bool bAny = false;
    for (int32_t i = 0; i < SystemStatusEntries; ++i)
        if (IsShown(i)) bAny = true;
    // With no item shown, not even the bar's background is drawn.
    if (!bAny) return;
    DDBlt(lpTarget, 0, 0, kScreenW, 20, &SystemSurfaces[kStatusWindowSurface], 0, 0, 0);
    DDSURFACEDATA* lpSheet = &SystemSurfaces[kAccessorySurface];
    cFont* lpFont = &FontTable[0];
    const cHero& hero = Player[0];
    for (int32_t i = 0; i < SystemStatusEntries; ++i) {
        if (!IsShown(i)) continue;
        const cEdSystemStatus& item = *StatusItem(i);
        const int32_t x = aX[i], y = 3;
        const char* lpName = item.m_strName.c_str();
        if (!IsGauge(i)) {
            // Items 0, 1 and 4 show total score, score and lives. Item 4 at kInfiniteLives shows a
            // dash instead of a number.
            const int32_t nValue = i == 0 ? g_SaveData.nTotalScore : (i == 1 ? g_SaveData.nScore : g_SaveData.nLives);
            const bool bDash = i == 4 && nValue == kInfiniteLives;
            if (item.m_bIcon != 0) {
                // Item i's icon is cell i of the row at y 32 on the accessory sheet, with the
                // value right after it.
                DDBlt(lpTarget, x, y, 16, 16, lpSheet, 16 * i, 32, 1);
                if (bDash)
                    FontPrintf(lpFont, lpTarget, x + 16, y, "%s", "-");
                else
                    FontPrintf(lpFont, lpTarget, x + 16, y, "%d", nValue);
            } else if (bDash) {
                FontPrintf(lpFont, lpTarget, x, y, "%s-", lpName);
            } else {
                FontPrintf(lpFont, lpTarget, x, y, "%s%d", lpName, nValue);
            }
            continue;
        }
        const bool bHP = i == 2;
        // Item 2 reads the hero's HP and item 3 its SP, each against the maximum in the hero's
        // definition.
        const int32_t nValue = bHP ? hero.m_nHP : hero.m_nSP;
        const int32_t nMax = bHP ? hero.m_Def.m_nMaxHP : hero.m_Def.m_nMaxSP;
        int32_t gx = x;
        if (item.m_bIcon != 0) {
            DDBlt(lpTarget, x, y, 16, 16, lpSheet, 16 * i, 32, 1);
            gx += 16;
        } else {
            FontPrintf(lpFont, lpTarget, x, y, "%s", lpName);
            gx += 16 * CountChars(lpName);
        }
        // The empty gauge frame, 50 pixels wide. The HP and SP frames lie at x 0 and 64 on the
        // sheet.
        DDBlt(lpTarget, gx, y, 50, 16, lpSheet, bHP ? 0 : 64, 128, 1);
        // A value above its maximum fills past the frame; only the sheet's edge cuts it.
        const int64_t nFill = nMax > 0 ? static_cast<int64_t>(nValue < 0 ? 0 : nValue) * 50 / nMax : 0;
        // The fill is value * 50 / max, so HP 30 of 120 gives 12 pixels. A negative value or a
        // zero maximum fills nothing, and the width is capped to int32.
        const int32_t nWidth = static_cast<int32_t>(nFill > INT32_MAX ? INT32_MAX : nFill);
        // The fill comes from row 160 when the system's threshold test holds for this value, and
        // from row 144 otherwise.
        const int32_t nRow = g_System.IsWithinThreshold(i, nValue, nMax) != 0 ? 160 : 144;
        if (nWidth > 0) DDBlt(lpTarget, gx, y, nWidth, 16, lpSheet, bHP ? 0 : 64, nRow, 1);
        // The number is printed over the gauge, three pixels lower than the labels.
        if (item.m_bGaugeValue != 0) FontPrintf(lpFont, lpTarget, gx, 6, "%d", nValue);
    }
}

void cPlayState::DrawTimeLimit(DDSURFACEDATA* lpTarget, int32_t bSound)
{
    if (m_bNoTimeLimit != 0) return;
    // Three digits of the remaining time, taken from the word sheet.
    DDDrawNumber(lpTarget, 272, 24, 32, 32, &SystemSurfaces[kWordSurface], 0, 160, 1, m_nTimeLeft, 3, 0);
    const int32_t t = m_nTimeLeft;
    // From 1 up to the stage's warning time, a sound plays when FrameCountGate(2, 0) passes and
    // the caller allows sound. A time of 0 is silent.
    if (t >= 1 && t <= g_Stage.m_nTimeWarning && FrameCountGate(2, 0) && bSound != 0) PlaySystemSound(13);
}

void cPlayState::SetScreenTone(const cEdCommand& cmd)
{
    ScreenTone& tone = m_Tone;
    // Parameter 4 asks to return from the current tone instead of setting a new one.
    const int32_t bRestore = cmd.Param(4);
    if (bRestore != 0) {
        // A restore with nothing to restore does nothing. Under Direct3D this means no tone is
        // running; under 8-bit DirectDraw it means none was ever set.
        if (IsDirect3D() && tone.m_bActive == 0) return;
        if (IsPalettedDirectDraw() && tone.m_bSet == 0) return;
    }
    // The current tone becomes the previous one before the new values are taken, so a restore can
    // fade from it.
    tone.m_nPrevRed = tone.m_nRed;
    tone.m_nPrevGreen = tone.m_nGreen;
    tone.m_nPrevBlue = tone.m_nBlue;
    tone.m_nPrevStrength = tone.m_nStrength;
    tone.m_nPrevAlpha = tone.m_nAlpha;
    // Colours are stored as signed 8-bit values, and ApplyScreenTone reads them back as unsigned
    // bytes.
    tone.m_nRed = static_cast<int8_t>(cmd.Param(0));
    tone.m_nGreen = static_cast<int8_t>(cmd.Param(1));
    tone.m_nBlue = static_cast<int8_t>(cmd.Param(2));
    tone.m_nStrength = cmd.Param(3);
    tone.m_bRestore = bRestore;
    // Parameter 5 counts units of 6 frames, so 10 gives 60 frames. The product is computed in 64
    // bits and clamped to 0..INT32_MAX.
    const int64_t nFrames = static_cast<int64_t>(cmd.Param(5)) * 6;
    tone.m_nTime = nFrames > INT32_MAX ? INT32_MAX : (nFrames < 0 ? 0 : static_cast<int32_t>(nFrames));
    tone.m_bFlash = cmd.Param(6);
    tone.m_nFlashCount = cmd.Param(7);
    tone.m_bActive = 1;
    tone.m_nFrame = 0;
    tone.m_nFlashesDone = 0;
    if (bRestore == 0) {
        tone.m_nAlpha = 0;
        // m_bSet records that a tone was set, which a restore under 8-bit DirectDraw requires.
        tone.m_bSet = 1;
    } else {
        // The tone fades back from the one that was set before.
        tone.m_nRed = tone.m_nPrevRed;
        tone.m_nGreen = tone.m_nPrevGreen;
        tone.m_nBlue = tone.m_nPrevBlue;
        tone.m_nStrength = tone.m_nPrevStrength;
        tone.m_nAlpha = tone.m_nPrevAlpha;
    }
}

void cPlayState::ApplyScreenTone(int32_t bDrawOnly)
{
    ScreenTone& tone = m_Tone;
    if (tone.m_bActive == 0) return;
    const bool bD3D = IsDirect3D();
    if (!bD3D && !IsPalettedDirectDraw()) {
        tone.m_bActive = 0;   // DirectDraw tints only through the 8-bit palette
        return;
    }
    // Under DirectDraw the palette still holds the last blend, so a draw-only call has nothing to
    // redo. Direct3D tints the back buffer itself on each call.
    if (!bD3D && bDrawOnly != 0) return;

    // A flash tone reaches its top once the timed part is over, and that frame is drawn at alpha
    // 255.
    const bool bFlashTop = tone.m_bFlash != 0 && tone.m_nFrame >= tone.m_nTime;
    tone.m_nAlpha = bFlashTop ? 255 : ScreenToneAlpha(tone);
    const uint8_t r = static_cast<uint8_t>(tone.m_nRed), g = static_cast<uint8_t>(tone.m_nGreen),
                  b = static_cast<uint8_t>(tone.m_nBlue);
    if (bD3D) {
        DDChangeColor(&BackBuffer, 0, 0, kScreenW, kScreenH, tone.m_nAlpha, r, g, b);
    } else {
        // All 256 entries of ColorPalette are blended into ColorPaletteWork and, when a palette
        // object exists, handed to DirectDraw.
        DDBlendPalette(ColorPaletteWork, 0, 255, tone.m_nAlpha, r, g, b, ColorPalette);
        if (lpDDPalette != nullptr) lpDDPalette->SetEntries(0, 0, 256, ColorPaletteWork);
    }
    // A draw-only call shows the tone without moving it on.
    if (bDrawOnly != 0) return;

    // With time 6 and two flashes, each flash is six tinted calls followed by one clear call, and
    // the tone ends after the second clear call.
    if (bFlashTop) {
        // The flash has shown its clear frame: the next one starts.
        tone.m_nFrame = 0;
        ++tone.m_nFlashesDone;
        if (tone.m_nFlashesDone >= tone.m_nFlashCount) tone.m_bActive = 0;
        return;
    }
    // The frame stops at the tone's time, so ScreenToneAlpha keeps its final value.
    if (tone.m_nFrame < tone.m_nTime) ++tone.m_nFrame;
    // The tone is still fading, or it is a flash that shows its clear frame on the next call.
    if (tone.m_nFrame < tone.m_nTime || tone.m_bFlash != 0) return;
    // A tone without restore stays at its final strength; the 8-bit palette keeps its blend.
    if (tone.m_bRestore != 0 || tone.m_nStrength == 0 || !bD3D) tone.m_bActive = 0;
}
