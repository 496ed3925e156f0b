// Pictures on the stage and the place rule that effects and pictures share.
#include "flows/PictureObject.h"

#include <cmath>

#include "core/CheckedAccess.h"
#include "media/graphics/DDBlt.h"
#include "objects/GameObject.h"
#include "objects/Hero.h"
#include "objects/Motion.h"
#include "objects/PlayNumbers.h"
#include "shell/ShellGlobals.h"
#include "stage/Player.h"

cPictureObject::~cPictureObject()
{
    // The destructor releases the surface, so a picture removes its surface from the picture list
    // once when it goes away.
    ReleaseSurface();
}

// The copy starts without a surface. Otherwise the two objects would both remove the same surface
// from the list.
cPictureObject::cPictureObject(const cPictureObject& other)
    : m_nPicture(other.m_nPicture), m_dX(other.m_dX), m_dY(other.m_dY), m_nWidth(other.m_nWidth),
      m_nHeight(other.m_nHeight), m_bScaled(other.m_bScaled), m_nLayer(other.m_nLayer),
      m_nTimeMode(other.m_nTimeMode), m_nFramesLeft(other.m_nFramesLeft), m_bStopsGame(other.m_bStopsGame),
      m_bFixedOnScreen(other.m_bFixedOnScreen), m_nScreenX(other.m_nScreenX), m_nScreenY(other.m_nScreenY),
      m_bUsesId(other.m_bUsesId), m_nId(other.m_nId), m_lpSurface(nullptr), m_bGone(other.m_bGone)
{
}

// Assignment copies every setting but keeps this object's own surface, for the same reason the
// copy constructor starts with none.
cPictureObject& cPictureObject::operator=(const cPictureObject& other)
{
    if (this == &other) return *this;
    DDSURFACEDATA* lpOwn = m_lpSurface;
    m_nPicture = other.m_nPicture;
    m_dX = other.m_dX;
    m_dY = other.m_dY;
    m_nWidth = other.m_nWidth;
    m_nHeight = other.m_nHeight;
    m_bScaled = other.m_bScaled;
    m_nLayer = other.m_nLayer;
    m_nTimeMode = other.m_nTimeMode;
    m_nFramesLeft = other.m_nFramesLeft;
    m_bStopsGame = other.m_bStopsGame;
    m_bFixedOnScreen = other.m_bFixedOnScreen;
    m_nScreenX = other.m_nScreenX;
    m_nScreenY = other.m_nScreenY;
    m_bUsesId = other.m_bUsesId;
    m_nId = other.m_nId;
    m_bGone = other.m_bGone;
    m_lpSurface = lpOwn;
    return *this;
}

void cPictureObject::ReleaseSurface()
{
    if (m_lpSurface == nullptr) return;
    DDRemoveSurfaceFromList(PictureSurfaces, PictureSurfaceDescs, m_lpSurface);
    // Clearing the pointer makes a second release, including the one in the destructor, do
    // nothing.
    m_lpSurface = nullptr;
}

void cPictureObject::Setup(int32_t nPicture, double x, double y, int32_t nWidth, int32_t nHeight,
                           int32_t bFixedOnScreen, int32_t nLayer, int32_t nScale, int32_t nTimeMode, int32_t nFrames,
                           int32_t bStopsGame, int32_t bUsesId, int32_t nId)
{
    m_nPicture = nPicture;
    m_dX = x;
    m_dY = y;
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    // Only a scale of exactly 100 draws unstretched; any other value, even 0, stretches the whole
    // source into m_nWidth by m_nHeight.
    m_bScaled = nScale != 100 ? 1 : 0;
    m_nLayer = nLayer;
    m_nTimeMode = nTimeMode;
    m_nFramesLeft = nFrames;
    m_bStopsGame = bStopsGame;
    m_bFixedOnScreen = bFixedOnScreen;
    m_bUsesId = bUsesId;
    m_nId = nId;
    // The screen position is fixed here from the view at setup time, and Draw uses it only for
    // pictures fixed on screen.
    const double sx = ViewPosition(0), sy = ViewPosition(1);
    m_nScreenX = TruncToInt32(x - sx);
    m_nScreenY = TruncToInt32(y - sy);
}

// Returns 1 once a timed picture's frames run out, and 0 otherwise. With time mode 2 and 3 frames,
// the picture draws on three calls and the fourth returns 1.
int32_t cPictureObject::Draw(DDSURFACEDATA* lpTarget, DDSURFACEDATA* lpPicture, int32_t bPaused)
{
    // Only game-stopping pictures count down while the game is stopped.
    if (m_nTimeMode == 2 && !(m_bStopsGame == 0 && bPaused != 0)) {
        if (--m_nFramesLeft < 0) return 1;
    }
    int32_t x = m_nScreenX, y = m_nScreenY;
    // A picture that is not fixed uses its stage position minus the current view on every frame,
    // so it scrolls with the stage.
    if (m_bFixedOnScreen == 0) {
        const double sx = ViewPosition(0), sy = ViewPosition(1);
        x = TruncToInt32(m_dX - sx);
        y = TruncToInt32(m_dY - sy);
    }
    // The picture's own surface; the one handed in only for a picture that has none.
    DDSURFACEDATA* lpSurface = m_lpSurface != nullptr ? m_lpSurface : lpPicture;
    if (lpSurface == nullptr) return 0;
    // Stretching reads the whole source surface, while a plain blit copies only its top-left
    // m_nWidth by m_nHeight.
    if (m_bScaled != 0)
        DDBltStretch(lpTarget, x, y, m_nWidth, m_nHeight, lpSurface, 0, 0, lpSurface->nWidth, lpSurface->nHeight, 1);
    else
        DDBlt(lpTarget, x, y, m_nWidth, m_nHeight, lpSurface, 0, 0, 1);
    return 0;
}

// Computes a top-left stage position. Mode 1 centres on the given object, mode 2 on the first
// player, and mode 3 counts 32-pixel blocks from the view. Mode 4 counts blocks from BlockOrigin,
// and any other mode centres on the screen.
void EffectPosition(double& x, double& y, int32_t nWidth, int32_t nHeight, cGameObject* lpObject, int32_t nMode,
                    int32_t nBlockX, int32_t nBlockY, int32_t nPixelX, int32_t nPixelY)
{
    const double sx = ViewPosition(0), sy = ViewPosition(1);
    const cGameObject* lpAt = nullptr;
    if (nMode == 1) lpAt = lpObject;
    if (nMode == 2) lpAt = &CheckedAt(Player, 0);
    switch (nMode) {
    case 1:
    case 2:
        if (lpAt != nullptr) {
            // The picture is centred on the object with integer halves: an object at left 10 with
            // width 33 and a picture 20 wide gives 10 + 16 + sx - 10.
            x = lpAt->m_nLeft + lpAt->m_nWidth / 2 + sx - nWidth / 2 + nPixelX;
            y = lpAt->m_nTop + lpAt->m_nHeight / 2 + sy - nHeight / 2 + nPixelY;
            return;
        }
        break;
    case 3:
        // With the view at x 100, block 2 and pixel offset 5 give x = 100 + 64 + 5 = 169.
        x = sx + nBlockX * 32.0 + nPixelX;
        y = sy + nBlockY * 32.0 + nPixelY;
        return;
    case 4:
        x = (static_cast<double>(nBlockX) + BlockOrigin(0)) * 32 + nPixelX;
        y = (static_cast<double>(nBlockY) + BlockOrigin(1)) * 32 + nPixelY;
        return;
    default: break;
    }
    // The centre of the screen (and of the screen for an object that is not there).
    x = sx + 320 - (nWidth >> 1) + nPixelX;
    y = sy + 240 - (nHeight >> 1) + nPixelY;
}
