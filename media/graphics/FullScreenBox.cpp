/*
 * Switches the full-screen display between drawing and a state in which a Windows dialog can show,
 * and wraps a message box in that switch. Under Direct3D (lpDTCon set) the scene ends and the
 * device's dialog-box mode is set; under DirectDraw the GDI surface is flipped to the front.
 * Windowed mode needs neither.
 */
#include "media/graphics/FullScreenBox.h"

#include <string>

#include "core/Log.h"
#include "media/graphics/GraphicsState.h"
#include "media/graphics/SceneTarget.h"
#include "platform/graphics/Gdi.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinMessageBox.h"

int32_t DDSetDialogBoxMode(int32_t bOn) {
    if (nWindowMode != 0) return 1;
    if (lpDTCon) {
        if (lpDevice == nullptr) return 0;
        if (bOn) {
            DDEndScene();
            if (FAILED(lpDevice->SetDialogBoxMode(1))) {
                WriteTraceLog("D3D_OK != lpDevice->SetDialogBoxMode(TRUE)");
                return 0;
            }
            ShowCursor(1);
            return 1;
        }
        // ShowCursor keeps a display count, so this loop hides until the count drops below zero,
        // however many shows came before.
        while (ShowCursor(0) >= 0) {
        }
        return FAILED(lpDevice->SetDialogBoxMode(0)) ? 0 : 1;
    }
    if (bOn) {
        if (lpDD == nullptr || FAILED(lpDD->FlipToGDISurface())) return 0;
        ShowCursor(1);
        return 1;
    }
    while (ShowCursor(0) >= 0) {
    }
    return 1;
}

int32_t DDMesBox(const char* lpText, const char* lpCaption, UINT uType) {
    if (!DDSetDialogBoxMode(1)) {
        // The trace line names the box's files as the logs do; its words are written as they are.
        const std::string text = lpText ? lpText : "";
        WriteTraceLogF("DDMesBox 失敗! %s, %s", ((uType & MB_PROJECTFORMTEXT) ? text : ProjectFormOfText(text)).c_str(),
                       ProjectFormOfText(lpCaption ? lpCaption : "").c_str());
        return 0;
    }
    const int32_t nResult = MessageBoxA(hGraphicsWnd, lpText, lpCaption, uType);
    // The mode is switched back without checking its result; the box's answer is what returns.
    DDSetDialogBoxMode(0);
    return nResult;
}
