/*
 * Connects the dialog host to the game's graphics. It turns dialog text into coverage masks
 * through the text rasterizer, and hands the dialogs the game's own last picture as their
 * background. It presents finished dialog screens to the host and writes dialog snapshots as PNG.
 * The three hooks share one record of which presented frame was the dialogs' own, so a dialog
 * present is never taken for a game frame.
 */
#include "platform/graphics/DialogGraphics.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "platform/graphics/GraphicsControl.h"
#include "platform/graphics/WinFont.h"
#include "platform/host/Host.h"
#include "platform/win/HostDialog.h"

namespace {

std::mutex g_Lock;
std::vector<uint32_t> g_GameFrame;   // the game's own last picture, without dialogs
int32_t g_nGameWidth = 0, g_nGameHeight = 0;
// Compared with PresentedFrameCount(): any difference means someone else presented since, so
// LastPresentedFrame() is a game frame.
uint64_t g_nDialogFrameCount = 0;    // the presented-frame count right after our own present

// The code points of UTF-8 text; what is no character is U+FFFD, the host's own stand-in.
std::vector<uint32_t> CodePoints(const char* text, int32_t count)
{
    std::vector<uint32_t> codes;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    // Advances by the length the decoder reports, starting from 1, and converts the whole count of
    // bytes even when they hold no terminator.
    for (size_t i = 0, n = static_cast<size_t>(count); i < n;) {
        size_t length = 1;
        const int32_t code = NextUtf8CodePoint(bytes + i, n - i, &length);
        codes.push_back(code < 0 ? 0xFFFD : static_cast<uint32_t>(code));
        i += length;
    }
    return codes;
}

bool RenderDialogText(const char* text, int32_t count, int32_t pixelHeight, bool bBackslash, DIALOGTEXTMASK* out)
{
    cTextRasterizer* rasterizer = GetTextRasterizer();
    // A count of 0 passes, giving an empty code-point list to the rasterizer.
    if (!rasterizer || !out || !text || count < 0) return false;
    TEXTFONTSPEC spec{};
    // The dialogs' face, "ＭＳ Ｐゴシック", in code page 932; the face table maps it to the
    // proportional Japanese gothic.
    const std::string face = Utf8ToCp932("ＭＳ Ｐゴシック");
    // The spec is value-initialised and at most size - 1 bytes are copied, so the face stays
    // terminated even when truncated.
    std::strncpy(spec.szFace, face.c_str(), sizeof spec.szFace - 1);
    spec.nHeight = -pixelHeight;
    spec.nWeight = 400;
    spec.nCharSet = 128;
    const std::vector<uint32_t> codes = CodePoints(text, count);
    TEXTMASK mask;
    if (!rasterizer->RenderCodePoints(spec, codes.data(), static_cast<int32_t>(codes.size()), bBackslash, &mask))
        return false;
    out->nWidth = mask.nWidth;
    out->nHeight = mask.nHeight;
    // The coverage is moved rather than copied; mask is not used afterwards.
    out->vInk = std::move(mask.vCoverage);
    return true;
}

bool DialogBackground(std::vector<uint32_t>* pixels, int32_t* width, int32_t* height)
{
    std::lock_guard<std::mutex> lock(g_Lock);
    // A frame the game presented after our own last one is the new picture under the dialogs.
    if (PresentedFrameCount() != g_nDialogFrameCount) {
        PresentedFrame frame = LastPresentedFrame();
        g_GameFrame = std::move(frame.vPixels);
        g_nGameWidth = frame.nWidth;
        g_nGameHeight = frame.nHeight;
        g_nDialogFrameCount = PresentedFrameCount();
    }
    // False until some frame has been presented; the caller then gets no background.
    if (g_GameFrame.empty()) return false;
    *pixels = g_GameFrame;
    *width = g_nGameWidth;
    *height = g_nGameHeight;
    return true;
}

void PresentDialogScreen(const uint32_t* pixels, int32_t width, int32_t height)
{
    {
        std::lock_guard<std::mutex> lock(g_Lock);
        // Takes any newer game frame before presenting, because once PresentFrameToHost runs,
        // LastPresentedFrame() is the dialog screen itself.
        if (PresentedFrameCount() != g_nDialogFrameCount) {
            PresentedFrame frame = LastPresentedFrame();
            g_GameFrame = std::move(frame.vPixels);
            g_nGameWidth = frame.nWidth;
            g_nGameHeight = frame.nHeight;
        }
    }
    // Called without g_Lock held; the pitch equals the width, so the rows are packed.
    PresentFrameToHost(pixels, width, height, width);
    std::lock_guard<std::mutex> lock(g_Lock);
    // Recorded after the present, so DialogBackground treats the dialog frame as already known.
    g_nDialogFrameCount = PresentedFrameCount();
}

}  // namespace

bool WriteDialogScreenPng(const std::vector<uint32_t>& pixels, const std::string& hostPath)
{
    // Only a full dialog screen is written; any other pixel count returns false without touching
    // the file.
    if (pixels.size() != static_cast<size_t>(kDialogScreenWidth) * kDialogScreenHeight) return false;
    PresentedFrame frame;
    frame.nWidth = kDialogScreenWidth;
    frame.nHeight = kDialogScreenHeight;
    frame.vPixels = pixels;
    return WriteFramePng(frame, hostPath);
}

bool InstallDialogGraphics()
{
    // The hooks are installed even when the font rasterizer fails, and the result reports only the
    // font step.
    const bool fonts = InstallFontRasterizer();
    DIALOGHOSTHOOKS hooks;
    hooks.renderText = RenderDialogText;
    hooks.background = DialogBackground;
    hooks.present = PresentDialogScreen;
    SetDialogHostHooks(hooks);
    SetDialogSnapshotWriter(WriteDialogScreenPng);
    return fonts;
}
