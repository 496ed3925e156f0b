#pragma once
// "System.ini": the player's display and debugging settings, a key=value text file beside the
// program. Its keys and defaults are the first ten options of the project settings.
#include <cstdint>
#include <vector>

#include "data/EdSystemLists.h"
#include "platform/win/WinFile.h"

struct SYSTEMINI {
    int32_t Direct3D;          // 1 Direct3D, 0 DirectDraw, 2 or more: ask (after start-up 0 or 1)
    int32_t WindowMode;        // 0 full screen, 1 window, 2 window with sizing frame
    int32_t Bpp;               // 0 automatic; after start-up the depth in use
    int32_t VSync;             // 0 off, 1 on, 2 or more automatic
    int32_t D3D_FontCache;
    int32_t DD_FontCache;
    int32_t DD_VideoStretch;
    int32_t ShowFps;           // 0 none, 2 small text, other values large text
    int32_t English;
    // The stage file to play directly; empty for none. The command line is copied into it whole,
    // so it has room for any path the host can hold, however many bytes the host's characters
    // take in the project form; the file's key keeps to its own 2 to 259 characters.
    char FreeStage[kMaxProjectPath];
};

extern SYSTEMINI SystemIni;

// Keys and values longer than this many characters make the file unreadable.
constexpr int32_t SystemIniBufferSize = 2048;

void SetSystemIniDefaults(SYSTEMINI& ini, const std::vector<cEdSystemOption>& options);
// 1 when the file was read to its "Exit" line, a NUL byte or 10000 entries; 0 when it cannot be
// opened, ends before either, or holds a key or value too long for the buffers. Fields present
// in the file are overwritten, the others keep their values.
int ReadSystemIni(const char* path, SYSTEMINI& ini, const std::vector<cEdSystemOption>& options);
// The "English" value as start-up will take it from the two files (the project settings name the
// key), for a box shown before start-up reads them. Keeps nothing and logs nothing; 0 when either
// file cannot be read.
int32_t ReadEnglishSetting(const char* lpIniPath, const char* lpSystemPath);
