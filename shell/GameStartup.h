#pragma once
// The program's entry and exit: the logs, the single running copy, the main window, the start-up
// of every service in one fixed order, the game thread, the message loop and the shut-down.
#include <cstdint>
#include <string>

#include "platform/win/WinTypes.h"

// Returns 1 when start-up failed (StartupFailure says why), 0 when the player ended it himself
// (declining to end a running copy, stopping at the start dialog), else the close's exit code.
int WinMain(HINSTANCE instance, HINSTANCE previous, char* lpCmdLine, int nCmdShow);
bool InitGame(const char* lpCmdLine, int nCmdShow);
void UnInitGame();
// The routine of thGame: frames until WM_QUIT, or until a frame fails (then a close request).
unsigned GameLoop(void* lpArgument);

// A step that ends start-up: its reason becomes the report log's line "start-up failed: ..."
// and what StartupFailure returns (empty until then). Returns false, for "return FailStartup(...)".
// The reason names files as the report log's lines do (core/Log.h): each "%s" argument is in the
// project form, a name as it is; so StartupFailure is a text in the project form, which standard
// error shows with the host's own characters of its names.
bool FailStartup(const char* format, ...) __attribute__((format(printf, 1, 2)));
const std::string& StartupFailure();

// Two steps of start-up once the graphics run, also taken by the benchmarks for each back end:
// the palette and the transparent colour; the font table and its digit strips, in the project's
// face with the glyph caches the settings give the back end in use.
bool LoadPaletteAndColourKey();
bool StartFonts();

// The show command the editor starts a test play with.
constexpr int TestPlayShowCommand = 5;
