/*
 * Provides the helper-library calls on top of the device layer. Texture sizes go through
 * FitTextureSize, which rounds and clamps them to the graphics profile. A file texture is loaded
 * with LoadBitmapFile and written pixel by pixel through its first level's pixel buffer. The
 * sprite only tracks its Begin/End bracket, while the font builds a TEXTFONTSPEC and draws each
 * line with gfx::DrawTextMask.
 */
#include "platform/graphics/D3DX9.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/graphics/BitmapFile.h"
#include "platform/graphics/D3DResources.h"
#include "platform/graphics/GraphicsInternal.h"
#include "platform/win/LongStep.h"

namespace {

// Returns the smallest power of two not below v: 300 gives 512, 512 stays 512, and 0 gives 1.
UINT NextPow2(UINT v) {
    UINT p = 1;
    while (p < v) p <<= 1;
    return p;
}

// The texture size the device can take, as the helper library chooses it.
void FitTextureSize(UINT* width, UINT* height) {
    const GraphicsProfile& p = gfx::Profile();
    // The order is rounding to powers of two, then squaring, then the device maxima. So 300 × 100
    // becomes 512 × 128, then 512 × 512, then is cut to each maximum.
    if (p.bPow2) {
        *width = NextPow2(*width);
        *height = NextPow2(*height);
    }
    if (p.bSquareOnly) *width = *height = std::max(*width, *height);
    *width = std::min<UINT>(*width, p.nMaxTextureWidth);
    *height = std::min<UINT>(*height, p.nMaxTextureHeight);
}

// Keeps no drawing state, only whether a Begin is open. A second Begin or an unmatched End fails,
// and a lost device closes the bracket.
class cSprite final : public ID3DXSprite {
public:
    HRESULT Begin(DWORD) override {
        if (m_bBegun) return D3DERR_INVALIDCALL;
        m_bBegun = true;
        return D3D_OK;
    }
    HRESULT End() override {
        if (!m_bBegun) return D3DERR_INVALIDCALL;
        m_bBegun = false;
        return D3D_OK;
    }
    HRESULT OnLostDevice() override {
        m_bBegun = false;
        return D3D_OK;
    }
    HRESULT OnResetDevice() override { return D3D_OK; }

private:
    bool m_bBegun = false;
};

class cFont final : public ID3DXFont {
public:
    cFont(IDirect3DDevice9* device, const D3DXFONT_DESCA& desc) : m_lpDevice(device), m_Desc(desc) {
        m_lpDevice->AddRef();
        std::memset(&m_Spec, 0, sizeof(m_Spec));
        std::memcpy(m_Spec.szFace, desc.FaceName, sizeof(desc.FaceName));
        // The face name is cut at the buffer's end even when the description's copy has no
        // terminator.
        m_Spec.szFace[sizeof(desc.FaceName) - 1] = '\0';
        m_Spec.nHeight = desc.Height < 0 ? -desc.Height : desc.Height;
        m_Spec.nWidth = static_cast<int32_t>(desc.Width);
        m_Spec.nWeight = static_cast<int32_t>(desc.Weight);
        m_Spec.nCharSet = desc.CharSet;
        m_Spec.bItalic = desc.Italic;
    }
    ~cFont() override { m_lpDevice->Release(); }

    INT DrawTextA(ID3DXSprite*, const char* text, INT count, RECT* rect, DWORD format, D3DCOLOR color) override {
        if (text == nullptr || rect == nullptr) return 0;
        const size_t length = count < 0 ? std::strlen(text) : static_cast<size_t>(count);
        const bool measureOnly = (format & DT_CALCRECT) != 0;
        cPixelBuffer* target = measureOnly ? nullptr : gfx::CurrentRenderTarget(m_lpDevice);
        const uint32_t raw = target ? ArgbToPixel(target->Format(), color) : 0;
        const RECT* clip = (format & DT_NOCLIP) ? nullptr : rect;
        int32_t y = rect->top, widest = 0;
        size_t start = 0;
        // Lines split at each '\n' and stack down from rect->top. Because the test is start <=
        // length, text ending in a newline adds one more, empty line.
        while (start <= length) {
            size_t end = start;
            while (end < length && text[end] != '\n') ++end;
            const SIZE extent = gfx::DrawTextMask(m_Spec, text + start, static_cast<int32_t>(end - start), rect->left,
                                                  y, raw, target, clip);
            widest = std::max<int32_t>(widest, extent.cx);
            // A line the drawer reports with no height still moves down by the font height.
            y += extent.cy > 0 ? extent.cy : m_Spec.nHeight;
            if (end >= length) break;
            start = end + 1;
        }
        const INT height = y - rect->top;
        if (measureOnly) {
            // With DT_CALCRECT, the rect grows to the widest line and the summed height; otherwise
            // it is left as passed.
            rect->right = rect->left + widest;
            rect->bottom = rect->top + height;
        }
        // The height is returned only when a text rasterizer exists; the measured rect is set
        // either way.
        return GetTextRasterizer() ? height : 0;
    }
    HRESULT GetDescA(D3DXFONT_DESCA* desc) override {
        if (desc == nullptr) return D3DERR_INVALIDCALL;
        *desc = m_Desc;
        return D3D_OK;
    }
    HRESULT OnLostDevice() override { return D3D_OK; }
    HRESULT OnResetDevice() override { return D3D_OK; }

private:
    IDirect3DDevice9* m_lpDevice;
    D3DXFONT_DESCA m_Desc;
    TEXTFONTSPEC m_Spec;
};

}  // namespace

HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT, DWORD usage, D3DFORMAT format,
                          D3DPOOL pool, IDirect3DTexture9** texture) {
    if (device == nullptr || texture == nullptr) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    // Unlike the file load, 0 and D3DX_DEFAULT are not accepted as a size here.
    if (width == 0 || height == 0 || width == D3DX_DEFAULT || height == D3DX_DEFAULT) return D3DERR_INVALIDCALL;
    FitTextureSize(&width, &height);
    return device->CreateTexture(width, height, 1, usage, format, pool, texture, nullptr);
}

HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice9* device, const char* file, UINT width, UINT height, UINT,
                                     DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD, DWORD, D3DCOLOR colorKey,
                                     D3DXIMAGE_INFO* sourceInfo, PALETTEENTRY*, IDirect3DTexture9** texture) {
    if (device == nullptr || texture == nullptr || file == nullptr) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    DECODEDBITMAP bitmap;
    std::string error;
    // A load stopped by LongStepShouldStop is told apart from a bad file by the kBitmapGivenUp
    // reason.
    if (!LoadBitmapFile(file, &bitmap, &error)) return error == kBitmapGivenUp ? E_ABORT : D3DERR_INVALIDCALL;
    if (width == 0 || width == D3DX_DEFAULT) width = static_cast<UINT>(bitmap.nWidth);
    if (height == 0 || height == D3DX_DEFAULT) height = static_cast<UINT>(bitmap.nHeight);
    FitTextureSize(&width, &height);
    if (format == D3DFMT_UNKNOWN) format = D3DFMT_A8R8G8B8;
    IDirect3DTexture9* created = nullptr;
    const HRESULT hr = device->CreateTexture(width, height, 1, usage, format, pool, &created, nullptr);
    if (FAILED(hr)) return hr;
    IDirect3DSurface9* level = nullptr;
    created->GetSurfaceLevel(0, &level);
    cPixelBuffer& pixels = *level->Pixels();
    // Only the overlap is copied: a fitted texture smaller than the image crops its right and
    // bottom.
    const int32_t w = std::min<int32_t>(bitmap.nWidth, pixels.Width());
    const int32_t h = std::min<int32_t>(bitmap.nHeight, pixels.Height());
    // About a million pixels between looks at whether the thread gives up.
    const int32_t rowsPerPiece = std::max<int32_t>(1, (1 << 20) / std::max<int32_t>(w, 1));
    for (int32_t y = 0; y < h; ++y) {
        if (y % rowsPerPiece == 0 && y != 0 && LongStepShouldStop()) {
            // On giving up, both the level and the new texture are released, and *texture stays
            // null.
            level->Release();
            created->Release();
            return E_ABORT;
        }
        for (int32_t x = 0; x < w; ++x) {
            uint32_t argb = DecodedBitmapPixel(bitmap, x, y);
            // A key of 0 turns keying off. The decoder always sets alpha 0xFF, so the key is
            // compared with that alpha added: key 0x00FF00FF matches 0xFFFF00FF, which becomes 0.
            if (colorKey != 0 && argb == (colorKey | 0xFF000000u)) argb = 0;
            pixels.WriteArgb(x, y, argb);
        }
    }
    level->Release();
    // The source format is named by bit count; every depth up to 8 bits reports D3DFMT_P8.
    if (sourceInfo) {
        *sourceInfo = D3DXIMAGE_INFO{static_cast<UINT>(bitmap.nWidth), static_cast<UINT>(bitmap.nHeight), 1, 1,
                                     bitmap.nBitCount == 32   ? D3DFMT_X8R8G8B8
                                     : bitmap.nBitCount == 24 ? D3DFMT_R8G8B8
                                     : bitmap.nBitCount == 16 ? D3DFMT_X1R5G5B5
                                                              : D3DFMT_P8,
                                     D3DRTYPE_TEXTURE, 0};
    }
    *texture = created;
    return D3D_OK;
}

HRESULT D3DXCreateSprite(IDirect3DDevice9* device, ID3DXSprite** sprite) {
    if (device == nullptr || sprite == nullptr) return D3DERR_INVALIDCALL;
    *sprite = new cSprite();
    return D3D_OK;
}

HRESULT D3DXCreateFontIndirectA(IDirect3DDevice9* device, const D3DXFONT_DESCA* desc, ID3DXFont** font) {
    if (device == nullptr || desc == nullptr || font == nullptr) return D3DERR_INVALIDCALL;
    *font = new cFont(device, *desc);
    return D3D_OK;
}
