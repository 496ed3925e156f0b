/*
 * Rebuilds the first player's sight mask. Both surfaces are released first. The mask is then made
 * larger than 1280 by 960 by twice the sight radius r, filled with kDark, and given a hole 2r wide
 * at its centre. The hole is square unless the sight mode is 1 or 2, when the disc surface is
 * blitted round onto the mask. A surface that cannot be made reports memory running out and asks
 * the program to close.
 */
#include "objects/SightMask.h"

#include "core/MainWindow.h"
#include "core/MessageBox.h"
#include "media/graphics/DDEffects.h"
#include "media/graphics/DDFill.h"
#include "media/graphics/Surface.h"
#include "shell/ShellGlobals.h"
#include "stage/Player.h"

namespace {

constexpr uint32_t kDark = 16;

bool CreateOrReport(DDSURFACEDATA* lpSurface, int32_t w, int32_t h)
{
    if (DDCreateSurface(lpSurface, w, h, 1, 0, 0, 0, 0)) return true;
    ReportOutOfMemory();
    PostCloseRequest();
    return false;
}

}  // namespace

void BuildSightMask(DDSURFACEDATA* lpMask, DDSURFACEDATA* lpDisc)
{
    if (lpMask == nullptr || lpDisc == nullptr) return;
    DDReleaseSurface(lpMask);
    DDReleaseSurface(lpDisc);
    if (Player.empty()) return;
    const cHero& hero = Player[0];
    const int32_t r = hero.m_nSightRadius < 0 ? 0 : hero.m_nSightRadius;
    // r = 50 gives 1380 × 1060, with the hole centred at (690, 530).
    const int32_t w = 1280 + 2 * r, h = 960 + 2 * r;
    if (!CreateOrReport(lpMask, w, h)) return;
    DDFillSurface(lpMask, kDark);
    if (r == 0) return;
    const int8_t nShape = hero.m_Def.m_nSightMode;
    if (nShape != 1 && nShape != 2) {
        DDFillRect(lpMask, (w >> 1) - r, (h >> 1) - r, 2 * r, 2 * r, 0);
        return;
    }
    if (!CreateOrReport(lpDisc, 2 * r, 2 * r)) return;
    // The project keeps no sight colour of its own: the hole is the transparent colour.
    DDFillSurface(lpDisc, 0);
    DDBltDisc(lpMask, w >> 1, h >> 1, r, r, r, 1, lpDisc, r, r, 0);
}

void BuildSightMaskSurfaces()
{
    BuildSightMask(&SystemSurfaces[kSightMaskSurface], &SystemSurfaces[kSightDiscSurface]);
}
