/*
 * Turns bitmap files into surfaces on two back ends. Under Direct3D (lpDTCon set), GDI reads the
 * file once for its size, then D3DX loads it into a managed or system-memory texture that uses the
 * transparent colour as its key. Under DirectDraw, a surface of the file's size is created and
 * then filled by CopyBitmapFile, using its own pixel conversion or GDI blits. Mirrored frame
 * strips come from CreateMirror applied to a temporary unmirrored load (Direct3D), or from
 * MirrorPosition during the DirectDraw copy. DDLoadBitmapTable walks the global lpBitmapTable,
 * releasing each target before recreating it. The loaders check for a stop request, so a closing
 * program yields LOADGIVENUP, which callers treat as a silent failure.
 */
#include "media/graphics/BitmapTable.h"

#include <algorithm>
#include <cstring>

#include "core/Log.h"
#include "core/MainWindow.h"
#include "core/MessageBox.h"
#include "core/Thread.h"
#include "media/graphics/GraphicsState.h"
#include "media/graphics/PaletteIndexMap.h"
#include "media/graphics/SceneTarget.h"
#include "platform/graphics/D3DX9.h"
#include "platform/graphics/Gdi.h"
#include "platform/win/LongStep.h"
#include "platform/win/WinError.h"

namespace {

// Releases the object if there is one and always nulls the pointer, so a second call or a null
// pointer does nothing.
template <class T>
void ReleaseObject(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

// Truncates to 259 characters and always terminates; a null name gives an empty string. memmove
// keeps the copy correct even if the two buffers overlap.
void CopyName(char (&out)[260], const char* lpName) {
    const size_t length = lpName ? strnlen(lpName, sizeof(out) - 1) : 0;
    if (length) std::memmove(out, lpName, length);
    out[length] = '\0';
}

// Why the last bitmap read of this thread failed: a read given up because the thread was asked to
// stop (the program is closing) is no fault of the file, and nobody reports it.
int32_t FailedReadResult() { return GetLastError() == ERROR_CANCELLED ? LOADGIVENUP : LOADIMAGE_ERR; }

// The size of a bitmap file: 0, or the result code of a file that cannot be loaded.
int32_t ReadBitmapSize(const char* lpFileName, int32_t* lpWidth, int32_t* lpHeight) {
    // Reads the whole file only to learn its size; the pixels are read again later by D3DX or
    // CopyBitmapFile.
    HANDLE hBitmap = LoadImageA(nullptr, lpFileName, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    if (hBitmap == nullptr) return FailedReadResult();
    BITMAP bm{};
    const bool ok = GetObjectA(static_cast<HGDIOBJ>(hBitmap), sizeof(bm), &bm) != 0;
    // The handle is freed before returning. If GetObjectA fails, bm stays zeroed, so both outputs
    // become 0 and the result is LOADIMAGE_ERR.
    DeleteObject(static_cast<HGDIOBJ>(hBitmap));
    *lpWidth = bm.bmWidth;
    *lpHeight = bm.bmHeight;
    return ok ? 0 : LOADIMAGE_ERR;
}

// Declared here so the Direct3D and DirectDraw loaders can call it; it is defined after the public
// functions, in a second anonymous namespace.
int32_t CopyBitmapFile(DDSURFACEDATA* lpSD, const char* lpFileName, int32_t nDepth, int32_t bPaletteMap,
                       int32_t nMirrorWidth, int32_t nMirrorHeight);

// The linear search keeps SurfaceList free of duplicates when the same surface data is loaded more
// than once.
void AddToSurfaceList(DDSURFACEDATA* lpSD) {
    if (std::find(SurfaceList.begin(), SurfaceList.end(), lpSD) == SurfaceList.end()) SurfaceList.push_back(lpSD);
}

// bRecreate skips the first-time setup: the type name, the file name, releasing the old objects,
// and a new id and vertex buffer. It also keeps a system-memory texture that already exists. A
// view takes only the bitmap's size and gets no texture of its own.
int32_t CreateFromFileD3D(DDSURFACEDATA* lpSD, const char* lpFileName, int32_t bColorKey, int32_t nDepth,
                          int32_t nDDMemoryType, int32_t nDTMemoryType, int32_t bView, int32_t bPaletteMap,
                          int32_t nMirrorWidth, int32_t nMirrorHeight, int32_t bRecreate) {
    DDAllocSurfaceData(lpSD);
    DTSURFACEDATA* lpDT = lpSD->lpDT;
    if (!bRecreate) {
        std::strcpy(lpSD->szSurfaceType, "OffScreenFromFile");
        // Skipped when the caller passes the surface's own name buffer.
        if (lpFileName != lpSD->szFileName) CopyName(lpSD->szFileName, lpFileName);
        lpDT->dwDTMemoryType = nDTMemoryType;
        ReleaseObject(lpDT->lpSurface);
        ReleaseObject(lpDT->lpSystemSurface);
        ReleaseObject(lpDT->lpTexture);
        // Any value other than 1 counts as no colour key.
        lpDT->bColorKey = bColorKey == 1 ? 1 : 0;
        if (!bView) {
            // Ids come from a counter on the shared Direct3D context and advance once per non-view
            // first load, never on a recreate.
            lpDT->nId = lpDTCon->nNextSurfaceId++;
            if (lpDT->lpVB == nullptr) {
                // Four vertices make one quad drawn as a triangle strip. The managed pool is
                // restored by Direct3D 9 after a device reset, so the buffer is created only while
                // lpVB is null.
                const HRESULT hr = lpDevice->CreateVertexBuffer(4 * sizeof(D3DTLVERTEX_TEX1), D3DUSAGE_WRITEONLY,
                                                                D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1,
                                                                D3DPOOL_MANAGED, &lpDT->lpVB, nullptr);
                if (FAILED(hr)) {
                    WriteReportTrace("CreateVertexBuffer Err %x", static_cast<unsigned>(hr));
                    return VERTEXBUFFER_ERR;
                }
            }
        }
    }
    int32_t nWidth = 0, nHeight = 0;
    // The size read comes first, and its failure code is returned unchanged: LOADGIVENUP silently,
    // anything else with a trace when a name was given.
    if (const int32_t nRead = ReadBitmapSize(lpFileName, &nWidth, &nHeight); nRead != 0) {
        if (nRead != LOADGIVENUP && lpFileName && lpFileName[0]) WriteReportTrace("LoadImage Err %s", lpFileName);
        return nRead;
    }
    // A large picture takes a while to read twice: a thread asked to stop meanwhile goes no further.
    if (cThread::StopRequested()) return LOADGIVENUP;
    if (bView) {
        lpSD->nWidth = lpSD->nTexWidth = nWidth;
        lpSD->nHeight = lpSD->nTexHeight = nHeight;
    } else {
        int32_t nTexWidth = nWidth, nTexHeight = nHeight;
        // The adjusted size is what D3DX is asked for, while nWidth and nHeight keep the bitmap's
        // own size. A size that DDCheckTextureSize rejects is only traced, and the load continues.
        DDAdjustTextureSize(&nTexWidth, &nTexHeight);
        if (!DDCheckTextureSize(nTexWidth, nTexHeight))
            WriteReportTrace("上記の理由でテクスチャの描画が失敗する可能性があります。(%s)", lpFileName);
        // At 16 bits the key is rgbColorKey, otherwise rgbTransmit. It is packed as opaque ARGB:
        // red 255, green 0, blue 255 gives 0xFFFF00FF. D3DX replaces texels of exactly that colour
        // with transparent black.
        const RGBTRIPLE& key = nDepth == 16 ? lpDTCon->rgbColorKey : lpDTCon->rgbTransmit;
        const D3DCOLOR dwColorKey = 0xFF000000u | static_cast<uint32_t>(key.rgbtRed) << 16 |
                                    static_cast<uint32_t>(key.rgbtGreen) << 8 | key.rgbtBlue;
        int32_t nType = nDTMemoryType;
        // The requested type is changed to VIDEO_RT and written back to lpDT, so a later recreate
        // asks for the type actually used.
        if (nType == DTMEMORYTYPE_VIDEO_NORT) {
            WriteTraceLog("DDCreateSurfaceFromFile Err DTMEMORYTYPE_VIDEO_NORTの指定は未対応です。"
                          "DTMEMORYTYPE_VIDEO_RTでテクスチャを作成します。");
            lpDT->dwDTMemoryType = DTMEMORYTYPE_VIDEO_RT;
            nType = DTMEMORYTYPE_VIDEO_RT;
        }
        if (nType == DTMEMORYTYPE_VIDEO_RT) {
            lpDT->bRenderTarget = 0;
            ReleaseObject(lpDT->lpTexture);
            const HRESULT hr = D3DXCreateTextureFromFileExA(
                lpDevice, lpFileName, static_cast<UINT>(nTexWidth), static_cast<UINT>(nTexHeight), 1, 0,
                lpDTCon->fmtTexture, D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_DEFAULT, dwColorKey, nullptr, nullptr,
                &lpDT->lpTexture);
            // Running out of video memory is not an error: nType becomes SYSTEM, and the branch
            // below retries the same load into D3DPOOL_SYSTEMMEM. E_ABORT means the read was
            // cancelled, so it is reported as LOADGIVENUP.
            if (hr == D3DERR_OUTOFVIDEOMEMORY) {
                WriteReportTrace("VRAM不足のためシステムメモリにテクスチャを作成します。(%s)", lpFileName);
                nType = DTMEMORYTYPE_SYSTEM;
                lpDT->dwDTMemoryType = DTMEMORYTYPE_SYSTEM;
            } else if (hr == E_ABORT) {
                return LOADGIVENUP;
            } else if (FAILED(hr)) {
                WriteReportTrace("テクスチャの作成に失敗。(%s)", lpFileName);
                return hr;
            }
        }
        // A system-memory texture survives a reset; one that never got a texture loads it now.
        if (nType == DTMEMORYTYPE_SYSTEM && (!bRecreate || lpDT->lpTexture == nullptr)) {
            lpDT->bRenderTarget = 0;
            ReleaseObject(lpDT->lpTexture);
            const HRESULT hr = D3DXCreateTextureFromFileExA(
                lpDevice, lpFileName, static_cast<UINT>(nTexWidth), static_cast<UINT>(nTexHeight), 1,
                D3DUSAGE_DYNAMIC, lpDTCon->fmtTexture, D3DPOOL_SYSTEMMEM, D3DX_FILTER_NONE, D3DX_DEFAULT, dwColorKey,
                nullptr, nullptr, &lpDT->lpTexture);
            if (hr == E_ABORT) return LOADGIVENUP;
            if (FAILED(hr)) {
                WriteReportTrace("D3DXCreateTextureFromFileEx Err %x %s", static_cast<unsigned>(hr), lpFileName);
                // Failing to load into system memory is fatal: an optional configured message box,
                // a request to close the program, then the negative HRESULT as the result.
                if (!lpDTCon->strTextureError.empty()) ErrorBox(lpDTCon->strTextureError.c_str());
                PostCloseRequest();
                return hr;
            }
        }
        // Reached with no texture when nType names neither the video nor the system type.
        if (lpDT->lpTexture == nullptr) return LOADIMAGE_ERR;
        ReleaseObject(lpDT->lpSurface);
        // Level 0 is the texture's only level (one level was requested). Its description gives the
        // real texture size, which can differ from the size asked for.
        lpDT->lpTexture->GetSurfaceLevel(0, &lpDT->lpSurface);
        if (lpDT->lpSurface) lpDT->lpSurface->GetDesc(&lpDT->desc);
        lpSD->nWidth = nWidth;
        lpSD->nHeight = nHeight;
        lpSD->nTexWidth = static_cast<int32_t>(lpDT->desc.Width);
        lpSD->nTexHeight = static_cast<int32_t>(lpDT->desc.Height);

        // Mirroring loads the same file again into a temporary, unmirrored, non-view surface of
        // the same memory type, and CreateMirror draws it reversed into this one. The temporary is
        // always released. A temporary failure other than LOADGIVENUP leaves this surface loaded
        // but unmirrored.
        if (nMirrorWidth != 0 || nMirrorHeight != 0) {
            DDSURFACEDATA temporary;
            const int32_t nTemporary = CreateFromFileD3D(&temporary, lpFileName, bColorKey, nDepth, nDDMemoryType,
                                                         lpDT->dwDTMemoryType, 0, bPaletteMap, 0, 0, 0);
            if (nTemporary == 0) CreateMirror(lpSD, &temporary, nMirrorWidth, nMirrorHeight);
            DDReleaseSurface(&temporary);
            // Without its mirrored frames the surface is not whole.
            if (nTemporary == LOADGIVENUP) return LOADGIVENUP;
        }
        // A recreated surface is already in the list.
        if (!bRecreate) AddToSurfaceList(lpSD);
    }
    // Views reach this point too, so they also record their mirror sizes and memory type.
    lpSD->nMirrorWidth = nMirrorWidth;
    lpSD->nMirrorHeight = nMirrorHeight;
    lpSD->dwMemoryType = nDDMemoryType;
    // Every load drops the old index map. It is rebuilt only when bPaletteMap is set and the depth
    // is not 8.
    delete[] lpDT->lpIndexMap;
    lpDT->lpIndexMap = nullptr;
    // A view shows its base surface's pixels; without a base there is nothing to map yet.
    if (bPaletteMap && nDepth != 8 && (!bView || lpSD->lpBaseSD != nullptr)) DDBuildPaletteIndexMap(lpSD);
    return 0;
}

// Size fields and the name are set only after CopyBitmapFile has succeeded, so a failed copy
// leaves them as they were.
int32_t CreateFromFileDirectDraw(DDSURFACEDATA* lpSD, const char* lpFileName, int32_t bColorKey, int32_t nDepth,
                                 int32_t nDDMemoryType, int32_t bPaletteMap, int32_t nMirrorWidth,
                                 int32_t nMirrorHeight) {
    int32_t nWidth = 0, nHeight = 0;
    if (const int32_t nRead = ReadBitmapSize(lpFileName, &nWidth, &nHeight); nRead != 0) {
        if (nRead != LOADGIVENUP) WriteTraceLogF("%s", lpFileName ? lpFileName : "");
        return nRead;
    }
    if (cThread::StopRequested()) return LOADGIVENUP;
    // A local copy of the name is used while the surface is created and filled, and it is stored
    // into szFileName only on success.
    char szName[260];
    CopyName(szName, lpFileName);
    // A false result from DDCreateSurface is reported as CREATESURFACE_ERR.
    if (!DDCreateSurface(lpSD, nWidth, nHeight, bColorKey, nDDMemoryType, 0, 0, 0)) return CREATESURFACE_ERR;
    if (const int32_t nCopy = CopyBitmapFile(lpSD, szName, nDepth, bPaletteMap, nMirrorWidth, nMirrorHeight))
        return nCopy;
    lpSD->nMirrorWidth = nMirrorWidth;
    lpSD->nMirrorHeight = nMirrorHeight;
    lpSD->nWidth = lpSD->nTexWidth = nWidth;
    lpSD->nHeight = lpSD->nTexHeight = nHeight;
    CopyName(lpSD->szFileName, szName);
    lpSD->dwMemoryType = nDDMemoryType;
    return 0;
}

// Position i of a strip of frames of size f, each frame reversed.
inline int64_t MirrorPosition(int64_t i, int64_t f) { return (i / f) * f + (f - 1 - i % f); }

// Writes the pixel of one 16-bit destination from blue, green, red bytes (the colour-key rule).
uint16_t ConvertTo16(uint8_t b, uint8_t g, uint8_t r) {
    // The transparent 16-bit value is the low half of dwTransmit. A pixel that exactly matches
    // rgbTransmit maps straight to it; with lpDDCon null, no pixel matches.
    const uint16_t key = static_cast<uint16_t>(dwTransmit);
    if (lpDDCon && r == lpDDCon->rgbTransmit.rgbtRed && g == lpDDCon->rgbTransmit.rgbtGreen &&
        b == lpDDCon->rgbTransmit.rgbtBlue)
        return key;
    const PIXELMASKS& m = SurfaceMasks;
    // Each channel is scaled from 0..255 to 0..mask: with a 5-bit mask of 31, a value of 200 gives
    // 200*31/255 = 24.
    uint16_t v = static_cast<uint16_t>((b * m.nBMask / 255) << m.nBShift | (g * m.nGMask / 255) << m.nGShift |
                                       (r * m.nRMask / 255) << m.nRShift);
    if (v == key) {
        // No opaque pixel may take the transparent value.
        const int32_t blue = (v >> m.nBShift) & m.nBMask;
        // The pixel is nudged by one, down when its blue field is full and otherwise up, so it
        // stays a distinct opaque value.
        v = static_cast<uint16_t>(blue == m.nBMask ? v - 1 : v + 1);
    }
    return v;
}

}  // namespace

// Negative mirror sizes count as 0. Under Direct3D the name is first copied into a local buffer,
// so CreateFromFileD3D never sees the surface's own buffer and always stores the name.
int32_t DDCreateSurfaceFromFile(DDSURFACEDATA* lpSD, const char* lpFileName, int32_t bColorKey, int32_t nDepth,
                                int32_t nDDMemoryType, int32_t nDTMemoryType, int32_t bView, int32_t bPaletteMap,
                                int32_t nMirrorWidth, int32_t nMirrorHeight, int32_t bRecreate) {
    if (lpSD == nullptr) return CREATESURFACE_ERR;
    if (nMirrorWidth < 0) nMirrorWidth = 0;
    if (nMirrorHeight < 0) nMirrorHeight = 0;
    if (lpDTCon) {
        if (lpDevice == nullptr) return CREATESURFACE_ERR;
        char szName[260];
        CopyName(szName, lpFileName);
        return CreateFromFileD3D(lpSD, szName, bColorKey, nDepth, nDDMemoryType, nDTMemoryType, bView, bPaletteMap,
                                 nMirrorWidth, nMirrorHeight, bRecreate);
    }
    return CreateFromFileDirectDraw(lpSD, lpFileName, bColorKey, nDepth, nDDMemoryType, bPaletteMap, nMirrorWidth,
                                    nMirrorHeight);
}

// Reverses each nMirrorWidth-wide frame of lpSrcSD into lpDstSD. Only horizontal strips are
// handled: a nonzero nMirrorHeight, a non-positive width, no device, or missing surface data
// returns at once. Every path returns true, so failures are silent.
bool CreateMirror(DDSURFACEDATA* lpDstSD, DDSURFACEDATA* lpSrcSD, int32_t nMirrorWidth, int32_t nMirrorHeight) {
    if (lpDTCon == nullptr || lpDevice == nullptr || nMirrorWidth <= 0 || nMirrorHeight != 0) return true;
    if (lpDstSD == nullptr || lpSrcSD == nullptr || lpDstSD->lpDT == nullptr || lpSrcSD->lpDT == nullptr) return true;
    DTSURFACEDATA* lpDst = lpDstSD->lpDT;
    DTSURFACEDATA* lpSrc = lpSrcSD->lpDT;
    // The destination is cleared to the transparent texture colour, then the resting render target
    // is restored.
    if (DDSetRenderTarget(0, lpDstSD)) {
        lpDevice->Clear(0, nullptr, D3DCLEAR_TARGET, lpDTCon->dwTransmitTexture, 1.0f, 0);
        if (lpDTCon->lpTargetSD) DDSetRenderTarget(0, lpDTCon->lpTargetSD);
    }
    // The frame count is truncated: width 100 with frames of 32 gives 3 frames, and the last 4
    // columns keep the clear colour.
    const int32_t nFrames = lpSrcSD->nWidth / nMirrorWidth;
    const int32_t nHeight = lpSrcSD->nHeight;
    // The quad path needs a render-target destination and a source outside system memory that has
    // both a vertex buffer and a texture.
    if (lpDst->bRenderTarget && lpSrc->dwDTMemoryType != DTMEMORYTYPE_SYSTEM && lpSrc->lpVB && lpSrc->lpTexture) {
        // Each frame drawn as a quad that reads its columns right to left.
        if (!DDBeginScene() || !DDSetRenderTarget(0, lpDstSD)) return true;
        lpDevice->SetTextureStageState(0, D3DTSS_COLOROP, static_cast<DWORD>(lpDTCon->dwColorOp));
        lpDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        lpDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        lpDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, static_cast<DWORD>(lpDTCon->dwAlphaOp));
        lpDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        lpDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        lpDevice->SetTexture(0, lpSrc->lpTexture);
        lpDevice->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        const float fTexW = static_cast<float>(lpSrcSD->nTexWidth), fTexH = static_cast<float>(lpSrcSD->nTexHeight);
        for (int32_t i = 0; i < nFrames; ++i) {
            // The -0.5 offset lines texels up with pixels under Direct3D 9's pixel-centre rule.
            const float x = static_cast<float>(i * nMirrorWidth) - 0.5f, y = -0.5f;
            const float w = static_cast<float>(nMirrorWidth), h = static_cast<float>(nHeight);
            // u0 is the frame's right edge and u1 its left, so the quad's left side samples the
            // rightmost column. For frame 1 of width 32 on a 256-wide texture, u0 = 64/256 = 0.25
            // and u1 = 0.125.
            const float u0 = static_cast<float>((i + 1) * nMirrorWidth) / fTexW;
            const float u1 = static_cast<float>(i * nMirrorWidth) / fTexW;
            const float v1 = static_cast<float>(nHeight) / fTexH;
            const D3DTLVERTEX_TEX1 quad[4] = {{x, y, 0, 1, lpDTCon->dwDiffuse, u0, 0},
                                              {x, y + h, 0, 1, lpDTCon->dwDiffuse, u0, v1},
                                              {x + w, y, 0, 1, lpDTCon->dwDiffuse, u1, 0},
                                              {x + w, y + h, 0, 1, lpDTCon->dwDiffuse, u1, v1}};
            void* lpData = nullptr;
            // The source's one vertex buffer is rewritten for each frame. A failed lock skips the
            // remaining frames but still restores the render target.
            if (FAILED(lpSrc->lpVB->Lock(0, 0, &lpData, 0))) break;
            std::memcpy(lpData, quad, sizeof(quad));
            lpSrc->lpVB->Unlock();
            lpDevice->SetStreamSource(0, lpSrc->lpVB, 0, sizeof(D3DTLVERTEX_TEX1));
            lpDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
        }
        if (lpDTCon->lpTargetSD) DDSetRenderTarget(0, lpDTCon->lpTargetSD);
        return true;
    }
    // Otherwise pixel by pixel: the destination is a bitmap texture or the source lives in
    // system memory. Render targets are read through their twins and written back.
    auto lockOf = [](DTSURFACEDATA* lpPart, D3DLOCKED_RECT* lpLocked, IDirect3DSurface9** lplpLocked) {
        IDirect3DSurface9* lpSurface = lpPart->lpSurface;
        if (lpPart->bRenderTarget && lpPart->lpSystemSurface) {
            if (FAILED(lpDevice->GetRenderTargetData(lpPart->lpSurface, lpPart->lpSystemSurface))) return false;
            lpSurface = lpPart->lpSystemSurface;
        }
        if (lpSurface == nullptr || FAILED(lpSurface->LockRect(lpLocked, nullptr, 0))) return false;
        *lplpLocked = lpSurface;
        return true;
    };
    D3DLOCKED_RECT dstLock{}, srcLock{};
    IDirect3DSurface9* lpDstLocked = nullptr;
    IDirect3DSurface9* lpSrcLocked = nullptr;
    if (!lockOf(lpDst, &dstLock, &lpDstLocked)) return true;
    // The destination lock is undone if the source cannot be locked.
    if (!lockOf(lpSrc, &srcLock, &lpSrcLocked)) {
        lpDstLocked->UnlockRect();
        return true;
    }
    // The global nBpp gives the pixel size used for both surfaces.
    const int32_t nBytes = nBpp / 8;
    for (int32_t i = 0; i < nFrames; ++i) {
        for (int32_t y = 0; y < nHeight && y < lpDstSD->nHeight; ++y) {
            auto* lpDstRow = static_cast<uint8_t*>(dstLock.pBits) + static_cast<size_t>(y) * dstLock.Pitch;
            const auto* lpSrcRow = static_cast<const uint8_t*>(srcLock.pBits) + static_cast<size_t>(y) * srcLock.Pitch;
            for (int32_t k = 0; k < nMirrorWidth; ++k) {
                // dx walks forwards through frame i while sx walks backwards: with frames of width
                // 4, k 0 of frame 0 copies column 3 to column 0.
                const int32_t dx = i * nMirrorWidth + k, sx = (i + 1) * nMirrorWidth - 1 - k;
                if (dx >= lpDstSD->nWidth || sx >= lpSrcSD->nWidth) continue;
                std::memcpy(lpDstRow + dx * nBytes, lpSrcRow + sx * nBytes, static_cast<size_t>(nBytes));
            }
        }
    }
    lpSrcLocked->UnlockRect();
    lpDstLocked->UnlockRect();
    // Only a destination twin that was locked and written needs to be sent back to the render
    // target.
    if (lpDstLocked == lpDst->lpSystemSurface) lpDevice->UpdateSurface(lpDst->lpSystemSurface, nullptr, lpDst->lpSurface, nullptr);
    return true;
}

namespace {

int32_t CopyBitmapFile(DDSURFACEDATA* lpSD, const char* lpFileName, int32_t nDepth, int32_t bPaletteMap,
                       int32_t nMirrorWidth, int32_t nMirrorHeight) {
    // Does nothing and returns 0 under Direct3D or when no name is given.
    if (lpDTCon || lpFileName == nullptr || lpFileName[0] == '\0') return 0;
    if (lpSD == nullptr || lpSD->lpDDraw == nullptr || lpSD->lpDDraw->lpDDSurface == nullptr) return LOADIMAGE_ERR;
    char szName[260];
    CopyName(szName, lpFileName);
    HANDLE hBitmap = LoadImageA(nullptr, szName, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    if (hBitmap == nullptr) return FailedReadResult();
    HDC hMemory = CreateCompatibleDC(nullptr);
    SelectObject(hMemory, static_cast<HGDIOBJ>(hBitmap));
    DIBSECTION ds{};
    GetObjectA(static_cast<HGDIOBJ>(hBitmap), sizeof(ds), &ds);
    // bmWidthBytes is the DIB row stride in bytes, used to step between rows.
    const int32_t nWidth = ds.dsBm.bmWidth, nHeight = ds.dsBm.bmHeight, nStride = ds.dsBm.bmWidthBytes;
    const int32_t nBitCount = ds.dsBm.bmBitsPixel;
    const auto* lpBits = static_cast<const uint8_t*>(ds.dsBm.bmBits);
    // Mirror sizes are clamped to zero or more and widened, so MirrorPosition works in 64-bit
    // arithmetic.
    const int64_t nMW = std::max(nMirrorWidth, 0), nMH = std::max(nMirrorHeight, 0);

    // A large picture is converted in pieces of about a million pixels; a thread asked to stop
    // gives up between them.
    const int32_t nRowsPerPiece = std::max<int32_t>(1, (1 << 20) / std::max<int32_t>(nWidth, 1));
    bool bGivenUp = false;
    auto giveUpAt = [&](int32_t y) {
        // Checked every nRowsPerPiece rows and never at row 0: width 2048 gives a check every 512
        // rows. Once set, bGivenUp stays true, so every later row stops at once.
        if (y != 0 && y % nRowsPerPiece == 0 && LongStepShouldStop()) bGivenUp = true;
        return bGivenUp;
    };

    // Walks image pixels in order, each mapped to its destination; a mapped position outside
    // the surface ends the row (columns) or the copy (rows).
    auto forEachPixel = [&](int32_t nSurfaceWidth, int32_t nSurfaceHeight, auto&& fn) {
        for (int32_t y = 0; y < nHeight; ++y) {
            if (giveUpAt(y)) return;
            // MirrorPosition reverses each frame: with frames of 4, row 5 lies in frame 1 at
            // offset 1 and maps to 4 + (3 - 1) = 6, so rows 4..7 land on 7..4.
            const int64_t dy = nMH ? MirrorPosition(y, nMH) : y;
            if (dy >= nSurfaceHeight) break;
            // The DIB is bottom-up, so image row y is stored at row nHeight - 1 - y.
            const uint8_t* lpRow = lpBits + static_cast<size_t>(nHeight - 1 - y) * nStride;
            for (int32_t x = 0; x < nWidth; ++x) {
                const int64_t dx = nMW ? MirrorPosition(x, nMW) : x;
                if (dx >= nSurfaceWidth) break;
                fn(lpRow, x, static_cast<int32_t>(dx), static_cast<int32_t>(dy));
            }
        }
    };

    // There are three routes: palette bitmaps into 8-bit surfaces copy indices; 24- or 32-bit
    // bitmaps into 16-bit surfaces go through ConvertTo16; every other pairing goes through GDI.
    const bool bIndexed = nBitCount <= 8;
    if (nDepth == 8 && bIndexed) {
        DDSURFACEDESC2 ddsd{};
        void* lpSurfaceBits = nullptr;
        if (DDLock(lpSD, &ddsd, &lpSurfaceBits, nDepth)) {
            // A size mismatch is only traced. The surface is still unlocked and the copy still
            // counts as done.
            if (static_cast<int32_t>(ddsd.dwWidth) != nWidth || static_cast<int32_t>(ddsd.dwHeight) != nHeight) {
                WriteTraceLogF("CopyBitmap Err %s Surface(%d,%d) Bmp(%d,%d)", szName, static_cast<int>(ddsd.dwWidth),
                               static_cast<int>(ddsd.dwHeight), nWidth, nHeight);
            } else {
                auto* lpOut = static_cast<uint8_t*>(lpSurfaceBits);
                forEachPixel(nWidth, nHeight, [&](const uint8_t* lpRow, int32_t x, int32_t dx, int32_t dy) {
                    uint8_t index;
                    // For 4-bit pixels, even x is the high nibble, so x 3 reads byte 1's low
                    // nibble. For 1-bit pixels, bit 7 is leftmost, so x 10 reads bit 5 of byte 1.
                    if (nBitCount == 8) index = lpRow[x];
                    else if (nBitCount == 4) index = static_cast<uint8_t>((lpRow[x >> 1] >> ((x & 1) ? 0 : 4)) & 15);
                    else index = static_cast<uint8_t>((lpRow[x >> 3] >> (7 - (x & 7))) & 1);
                    lpOut[static_cast<size_t>(dy) * ddsd.lPitch + dx] = index;
                });
            }
            lpSD->lpDDraw->lpDDSurface->Unlock(nullptr);
        }
    } else if (nDepth == 16 && (nBitCount == 24 || nBitCount == 32)) {
        DDSURFACEDESC2 ddsd{};
        void* lpSurfaceBits = nullptr;
        if (DDLock(lpSD, &ddsd, &lpSurfaceBits, nDepth)) {
            auto* lpOut = static_cast<uint8_t*>(lpSurfaceBits);
            // 24-bit pixels take 3 bytes and 32-bit take 4; the first three bytes are blue, green,
            // red in DIB order.
            const int32_t nSrcBytes = nBitCount / 8;
            forEachPixel(static_cast<int32_t>(ddsd.dwWidth), static_cast<int32_t>(ddsd.dwHeight),
                         [&](const uint8_t* lpRow, int32_t x, int32_t dx, int32_t dy) {
                             const uint8_t* p = lpRow + x * nSrcBytes;
                             const uint16_t v = ConvertTo16(p[0], p[1], p[2]);
                             std::memcpy(lpOut + static_cast<size_t>(dy) * ddsd.lPitch + dx * 2, &v, 2);
                         });
            lpSD->lpDDraw->lpDDSurface->Unlock(nullptr);
        }
    } else {
        // The system's blitter converts every other combination (a true-colour bitmap at 8 bits
        // takes the nearest colours of the display palette).
        HDC hSurface = nullptr;
        // A negative destination extent makes StretchBlt mirror: frame 1 of width 32 starts at
        // column 63 and fills 32..63 reversed. With both sizes set, frames flip both ways. Only
        // whole frames are copied, and these loops never check for giving up.
        if (SUCCEEDED(lpSD->lpDDraw->lpDDSurface->GetDC(&hSurface))) {
            if (nMW && nMH) {
                for (int32_t fy = 0; fy < nHeight / nMH; ++fy)
                    for (int32_t fx = 0; fx < nWidth / nMW; ++fx)
                        StretchBlt(hSurface, static_cast<int>(fx * nMW + nMW - 1), static_cast<int>(fy * nMH + nMH - 1),
                                   static_cast<int>(-nMW), static_cast<int>(-nMH), hMemory, static_cast<int>(fx * nMW),
                                   static_cast<int>(fy * nMH), static_cast<int>(nMW), static_cast<int>(nMH), SRCCOPY);
            } else if (nMW) {
                for (int32_t fx = 0; fx < nWidth / nMW; ++fx)
                    StretchBlt(hSurface, static_cast<int>(fx * nMW + nMW - 1), 0, static_cast<int>(-nMW), nHeight,
                               hMemory, static_cast<int>(fx * nMW), 0, static_cast<int>(nMW), nHeight, SRCCOPY);
            } else if (nMH) {
                for (int32_t fy = 0; fy < nHeight / nMH; ++fy)
                    StretchBlt(hSurface, 0, static_cast<int>(fy * nMH + nMH - 1), nWidth, static_cast<int>(-nMH),
                               hMemory, 0, static_cast<int>(fy * nMH), nWidth, static_cast<int>(nMH), SRCCOPY);
            } else {
                // The plain copy goes in pieces of nRowsPerPiece rows, with a check for giving up
                // before each piece.
                for (int32_t y = 0; y < nHeight && !giveUpAt(y); y += nRowsPerPiece)
                    BitBlt(hSurface, 0, y, nWidth, std::min(nRowsPerPiece, nHeight - y), hMemory, 0, y, SRCCOPY);
            }
            lpSD->lpDDraw->lpDDSurface->ReleaseDC(hSurface);
        }
    }
    DeleteDC(hMemory);
    DeleteObject(static_cast<HGDIOBJ>(hBitmap));
    // A copy given up leaves partly written pixels and unchanged fields.
    if (bGivenUp) return LOADGIVENUP;
    lpSD->nWidth = nWidth;
    lpSD->nHeight = nHeight;
    lpSD->nMirrorWidth = nMirrorWidth;
    lpSD->nMirrorHeight = nMirrorHeight;
    CopyName(lpSD->szFileName, szName);
    delete[] lpSD->lpDDraw->lpIndexMap;
    lpSD->lpDDraw->lpIndexMap = nullptr;
    // A zero from DDBuildPaletteIndexMap turns the copy into LOADIMAGE_ERR.
    if (bPaletteMap && nDepth != 8 && DDBuildPaletteIndexMap(lpSD) == 0) return LOADIMAGE_ERR;
    return 0;
}

}  // namespace

// LOADGIVENUP and every other nonzero code become false.
bool CopyBitmap(DDSURFACEDATA* lpSD, const char* lpFileName, int32_t nDepth, int32_t bPaletteMap, int32_t nMirrorWidth,
                int32_t nMirrorHeight) {
    return CopyBitmapFile(lpSD, lpFileName, nDepth, bPaletteMap, nMirrorWidth, nMirrorHeight) == 0;
}

// Re-copies the file from the stored name and mirror sizes, and asks for the palette map again
// exactly when the surface had one. Under Direct3D there is nothing to do, so it returns true.
bool DDReloadSurface(DDSURFACEDATA* lpSD, int32_t nDepth) {
    if (lpDTCon) return true;
    if (lpSD == nullptr || lpSD->lpDDraw == nullptr) return false;
    char szName[260];
    CopyName(szName, lpSD->szFileName);
    return CopyBitmap(lpSD, szName, nDepth, lpSD->lpDDraw->lpIndexMap != nullptr, lpSD->nMirrorWidth,
                      lpSD->nMirrorHeight);
}

// Returns true only for codes it does not name, 0 and negative HRESULTs included. Named errors are
// logged and return false; LOADGIVENUP returns false without a log.
bool DDReportSurfaceError(int32_t nResult) {
    const char* lpName = nullptr;
    switch (nResult) {
    case CREATESURFACE_ERR: lpName = "CREATESURFACE_ERR"; break;
    case LOADIMAGE_ERR: lpName = "LOADIMAGE_ERR"; break;
    case SETCOLORKEY_ERR: lpName = "SETCOLORKEY_ERR"; break;
    case VERTEXBUFFER_ERR: lpName = "CREATEVERTEXBUFFER_ERR"; break;
    // A load given up is no fault to name, but the surface is not there.
    case LOADGIVENUP: return false;
    default: return true;
    }
    WriteTraceLog(lpName);
    return false;
}

// Stops at the first failure of a required entry, and entries loaded earlier stay loaded. Null
// inputs succeed only when nothing is asked for.
bool DDLoadBitmapTable(DDSURFACEDATA* lpSurfaces, const int32_t* lpIndices, int32_t nCount) {
    if (lpSurfaces == nullptr || lpIndices == nullptr || lpBitmapTable == nullptr) return nCount <= 0;
    for (int32_t i = 0; i < nCount; ++i) {
        // A thread asked to stop (the program is closing) loads no more pictures.
        if (cThread::StopRequested()) return false;
        const int32_t a = lpIndices[i];
        if (a < 0 || a >= nSurfaceCount) {
            WriteReportTrace("DDLoadBitmapTable index %d out of range (%d)", a, nSurfaceCount);
            return false;
        }
        DDSURFACEDATA* lpSD = &lpSurfaces[a];
        const BITMAPFILEENTRY& e = lpBitmapTable[a];
        char szName[260];
        CopyName(szName, e.szFileName);
        // Releasing first means a failed load leaves the surface empty rather than holding the old
        // picture.
        DDReleaseSurface(lpSD);
        if (std::strcmp(szName, "E") != 0) {
            // The depth of every entry is the global nBpp.
            const int32_t nResult = DDCreateSurfaceFromFile(lpSD, szName, e.bColorKey, nBpp, e.nDDMemoryType,
                                                            e.nDTMemoryType, e.bView, e.bPaletteMap, e.nMirrorWidth,
                                                            e.nMirrorHeight, 0);
            // A device error leaves a surface without texture, which must never be drawn.
            const bool bFailed = !DDReportSurfaceError(nResult) || nResult < 0;
            if (bFailed) {
                DDReleaseSurface(lpSD);
                // A load given up, or any failure once the program is closing, shows no box.
                if (cThread::StopRequested()) return false;
                // A failed optional entry is just left released, and the loop goes on.
                if (!e.bOptional) {
                    ErrorBoxF("%s の読み込みに失敗！", szName);
                    return false;
                }
            }
        } else if (!DDCreateSurface(lpSD, e.nWidth, e.nHeight, e.bColorKey, e.nDDMemoryType, e.nDTMemoryType, e.bView,
                                    0)) {
            DDReleaseSurface(lpSD);
            if (!e.bOptional) {
                ReportOutOfMemory();
                return false;
            }
        }
    }
    return true;
}

// Under Direct3D it returns true and leaves *lpExceeds untouched. An unreadable file gives false
// with *lpExceeds 0; otherwise true, with 1 when either side is over its limit.
bool DDBitmapExceedsSize(int32_t* lpExceeds, const char* lpFileName, int32_t nMaxWidth, int32_t nMaxHeight) {
    if (lpDTCon) return true;
    int32_t nWidth = 0, nHeight = 0;
    if (ReadBitmapSize(lpFileName, &nWidth, &nHeight) != 0) {
        if (lpExceeds) *lpExceeds = 0;
        return false;
    }
    if (lpExceeds) *lpExceeds = (nWidth > nMaxWidth || nHeight > nMaxHeight) ? 1 : 0;
    return true;
}
