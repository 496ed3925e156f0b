/*
 * Shows the open and save file choosers with one shared setup. PrepareOfn fills the chooser
 * record, and on a full-screen display of OS version 6.0 or later it adds an empty hook. Around
 * each chooser an 8-bit palette display gets a black entry 0, and the full working palette is
 * restored afterwards. The open dialog can also split a multiple selection into full paths.
 */
#include "shell/FileDialogs.h"

#include <cstring>

#include "core/MainWindow.h"
#include "core/SystemReport.h"
#include "media/graphics/ColorPalette.h"
#include "media/graphics/GraphicsState.h"
#include "platform/win/WinFileDialog.h"

namespace {

constexpr DWORD kFileTitleSize = 260;   // the size given with no file-title buffer

// Selects the older form of the chooser, which shows over a full-screen display.
uintptr_t EmptyHookProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

bool PaletteDisplay()
{
    // True only when lpDTCon is null, lpDDCon and the palette exist, and nBpp is 8.
    return lpDTCon == nullptr && lpDDCon != nullptr && nBpp == 8 && lpDDPalette != nullptr;
}

// At 8 bits the dialog needs a black entry 0 to draw with.
void PaletteBeforeDialog()
{
    if (!PaletteDisplay()) return;
    PALETTEENTRY black{0, 0, 0, 0};
    // Only entry 0 is changed; the other 255 keep the game's colours while the chooser shows.
    lpDDPalette->SetEntries(0, 0, 1, &black);
}

void PaletteAfterDialog()
{
    // All 256 entries come back from ColorPaletteWork, which includes entry 0.
    if (PaletteDisplay()) lpDDPalette->SetEntries(0, 0, 256, ColorPaletteWork);
}

void PrepareOfn(OPENFILENAMEA* ofn, HWND hOwner, char* lpResult, DWORD nSize, const char* lpInitialDir,
                const char* lpTitle, const char* lpFilter, const char* lpDefExt, DWORD dwFlags)
{
    // The zeroing leaves every field not set below empty, including the file-title buffer.
    std::memset(ofn, 0, sizeof *ofn);
    ofn->lStructSize = 76;
    ofn->hwndOwner = hOwner;
    ofn->hInstance = reinterpret_cast<HINSTANCE>(hMainWnd.load());
    ofn->lpstrFilter = lpFilter;
    ofn->lpstrFile = lpResult;
    ofn->nMaxFile = nSize;
    ofn->nMaxFileTitle = kFileTitleSize;
    ofn->lpstrInitialDir = lpInitialDir;
    ofn->lpstrTitle = lpTitle;
    ofn->lpstrDefExt = lpDefExt;
    ofn->Flags = dwFlags;
    // The hook is set only while the graphics are up, nWindowMode is 0 (full screen) and the OS is
    // version 6.0 or later.
    if (bGraphicsUp && nWindowMode == 0 && IsOsAtLeast(6, 0)) {
        ofn->Flags |= OFN_ENABLEHOOK;
        ofn->lpfnHook = EmptyHookProc;
    }
}

}  // namespace

bool OpenFileDialog(HWND hOwner, char* lpResult, DWORD nSize, const char* lpInitialDir, const char* lpTitle,
                    const char* lpFilter, const char* lpDefExt, int bMultiple, std::vector<std::string>* lpFiles)
{
    if (!lpResult || nSize == 0) return false;
    // The cleared buffer guarantees the terminating NULs that the parsing below looks for.
    std::memset(lpResult, 0, nSize);
    OPENFILENAMEA ofn;
    DWORD flags = OFN_EXPLORER | OFN_NONETWORKBUTTON | OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
    if (bMultiple) flags |= OFN_ALLOWMULTISELECT;
    PrepareOfn(&ofn, hOwner, lpResult, nSize, lpInitialDir, lpTitle, lpFilter, lpDefExt, flags);
    PaletteBeforeDialog();
    const BOOL chosen = GetOpenFileNameA(&ofn);
    PaletteAfterDialog();
    if (!chosen) return false;
    if (lpFiles) {
        const size_t first = strnlen(lpResult, nSize);
        // A multiple selection gives the folder, then NUL-separated names, then a double NUL:
        // "dir\0a\0b\0\0" yields "dir\a" and "dir\b". A single choice is one full path followed by
        // a NUL, so the byte after the first NUL is 0.
        if (bMultiple && first + 1 < nSize && lpResult[first + 1] != '\0') {
            // A folder followed by NUL-separated names.
            const std::string folder(lpResult, first);
            for (size_t at = first + 1; at < nSize && lpResult[at] != '\0';) {
                // strnlen is bounded by the bytes that remain, so an unterminated tail cannot run
                // past nSize.
                const size_t len = strnlen(lpResult + at, nSize - at);
                lpFiles->push_back(folder + "\\" + std::string(lpResult + at, len));
                at += len + 1;
            }
        } else {
            lpFiles->push_back(std::string(lpResult, first));
        }
    }
    return true;
}

bool SaveFileDialog(HWND hOwner, char* lpResult, DWORD nSize, const char* lpInitialDir, const char* lpTitle,
                    const char* lpFilter, const char* lpDefExt, int bKeepResult)
{
    if (!lpResult || nSize == 0) return false;
    if (!bKeepResult) std::memset(lpResult, 0, nSize);
    // The last byte is forced to NUL so that a kept name ends inside the buffer.
    lpResult[nSize - 1] = '\0';
    OPENFILENAMEA ofn;
    PrepareOfn(&ofn, hOwner, lpResult, nSize, lpInitialDir, lpTitle, lpFilter, lpDefExt,
               OFN_EXPLORER | OFN_NONETWORKBUTTON | OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY |
                   OFN_OVERWRITEPROMPT);
    PaletteBeforeDialog();
    const BOOL chosen = GetSaveFileNameA(&ofn);
    // The working palette comes back whether or not a file was chosen: a cancelled dialog must
    // not leave entry 0 black.
    PaletteAfterDialog();
    return chosen != 0;
}
