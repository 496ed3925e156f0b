#pragma once
// Shared state of the graphics stand-ins (not for game code).
#include <cstdint>

#include "platform/graphics/D3D9.h"
#include "platform/graphics/DDraw.h"
#include "platform/graphics/GraphicsControl.h"
#include "platform/graphics/TextRasterizer.h"

namespace gfx {

const GraphicsProfile& Profile();   // the current profile (read on the calling thread)

// The video-memory budget shared by default-pool textures and video-memory DirectDraw surfaces.
bool ReserveVideoMemory(uint64_t bytes);
void ReleaseVideoMemory(uint64_t bytes);
uint64_t VideoMemoryUsed();

// Device loss: a counter that increases with every LoseDirect3DDevice, and whether the device
// may be reset now.
uint32_t DeviceLossGeneration();
bool DeviceRegained();
// Surface loss: a counter that increases with every LoseDirectDrawSurfaces.
uint32_t SurfaceLossGeneration();

D3DFORMAT D3DFormatFromPixelFormat(PixelFormat format);

// Draws a line of text through the registered rasterizer: where the mask is set, the raw value
// is written into the buffer at (x, y) + mask position, clipped to clip (null: the buffer).
// Returns the line's extent (0 x 0 without a rasterizer).
SIZE DrawTextMask(const TEXTFONTSPEC& font, const char* text, int32_t count, int32_t x, int32_t y,
                  uint32_t raw, cPixelBuffer* target, const RECT* clip);

// The display the DirectDraw stand-in runs on (the window's desktop or the full-screen mode).
struct DisplayState {
    int32_t nWidth = 640;
    int32_t nHeight = 480;
    int32_t nBpp = 32;
    uint32_t nRefreshRate = 60;
    bool bFullScreen = false;
};
DisplayState CurrentDisplay();
void SetCurrentDisplay(const DisplayState& display);
PixelFormat DisplayPixelFormat(int32_t bpp);

// Waits for the display's next vertical blank: blanks come at whole multiples of the refresh
// period on the host's millisecond clock (the headless host's virtual clock advances instead).
void WaitForVerticalBlank();

// Presents a buffer to the host, converting through the palette at 8 bits (null: grey ramp), in
// two steps: HandFrameToHost makes it the next frame and returns the count of frames so far;
// AnnounceFrame then runs the frame hook for that count on the presenting thread, which must hold
// no lock the hook's waits could need (the hook may wait for the window's thread). PresentBuffer
// does both.
uint64_t HandFrameToHost(const cPixelBuffer& buffer, const PALETTEENTRY* palette);
void AnnounceFrame(uint64_t frameCount);
void PresentBuffer(const cPixelBuffer& buffer, const PALETTEENTRY* palette);
// A repaint: the host shows a buffer again (as the last frame's picture), not as a new frame, so
// it is neither counted, kept nor announced.
void ShowAgain(const cPixelBuffer& buffer, const PALETTEENTRY* palette);
// Whether the calling thread is painting a window (between BeginPaint and EndPaint, Gdi.h).
bool PaintingWindow();


// The palette attached to the DirectDraw primary surface (null when none), for presentation
// and for colour matching on 8-bit targets. Copies the entries into out.
bool DisplayPalette(PALETTEENTRY out[256]);
// Setting the primary surface's palette realises it: the display shows the game's colours again.
void SetDisplayPalette(IDirectDrawPalette* palette);
// Whether another program's palette is on the display (frames then show its grey ramp).
bool ForeignPaletteShown();
// The nearest entry of a palette to a colour (0xRRGGBB).
uint8_t NearestPaletteIndex(const PALETTEENTRY* palette, uint32_t rgb);

// A device context of the GDI stand-in: over a surface's pixels (GetDC), a window (the
// desktop format) or a memory context holding a selected bitmap.
struct GdiObject;
struct GdiContext {
    cPixelBuffer* lpPixels = nullptr;          // surface or window pixels (null for memory contexts)
    IDirectDrawSurface7* lpSurface = nullptr;  // the surface whose GetDC made it
    GdiObject* lpBitmap = nullptr;             // memory context: the selected bitmap
    GdiObject* lpFont = nullptr;
    uint32_t dwTextColour = 0;
    int32_t nBkMode = 2;
    int32_t nDesktopBits = 0;                  // window contexts
};
HDC NewSurfaceContext(cPixelBuffer* pixels, IDirectDrawSurface7* surface);
void DeleteSurfaceContext(HDC dc);

}  // namespace gfx
