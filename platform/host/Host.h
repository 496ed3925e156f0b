#pragma once
// The host the platform layer runs on: the SDL host (a real window, audio device, keyboard) or
// the headless host (no window or device, a virtual clock, scripted input, everything recorded).
// Game code never includes this header; the program's entry, tests, tools and benchmarks do.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum class HostKind { Sdl, Headless };

// Chooses the host before anything else runs. HostStart consumes the layer's own command-line
// options ("--host=sdl", "--host=headless") and reads PLAYER_HOST ("sdl" or "headless") when no
// option gives one; the default is the SDL host. The options are removed from argv.
void HostStart(int* argc, char** argv);
void HostSelect(HostKind kind);
HostKind CurrentHost();
bool IsHeadless();

// Takes the named option "--name=value" out of argv when present (for host options of later
// subsystems such as a frame limit or an input script). Empty when absent.
std::string HostTakeOption(int* argc, char** argv, const char* name);

// The whole text of a script file named on the command line (a regular file, or a pipe read to its
// end) in text. False when it cannot be opened or read whole (a folder, a read error), with error
// naming it: "cannot open <kind> <path>", or "cannot read <kind> <path>: <why>".
bool HostReadScriptFile(const std::string& hostPath, const char* kind, std::string* text, std::string* error);

// Named steps of start-up, in the order a run reaches them: "hidden-window" (the SDL host's window
// is made but not shown yet, and nothing draws in it yet), "window" (it is shown; the program's main
// window does not exist yet), "question" (only a start that finds a running copy reaches it: the
// question whether to end that copy is about to be asked), "main-window" (the main window is made,
// before the services start), "graphics" (the graphics have started; the window is not yet shown
// in its mode), "game-thread" (start-up is done; the game thread is not started yet),
// "game-thread-started" (it runs; the window's message loop has not begun) and "first-frame" (the
// first picture is handed to the host, before the SDL host shows it and before any frame is logged
// or dumped). The headless host has no window of its own, so it has every step but the
// first two. A run told to stop at one (the player's --stop-at=STEP) stops its whole process there
// once, as if suspended from outside (SIGSTOP), until it is continued (SIGCONT): a test acts on
// the program at exactly that step, as a user could at that moment (closes its window), however
// busy the machine is.
void HostStopAtStartupStep(const std::string& step);
void HostStartupStep(const char* step);

// The headless host's virtual clock, in milliseconds; it advances only when a thread sleeps.
uint32_t HostVirtualTime();
void HostSetVirtualTime(uint32_t milliseconds);
void HostAdvanceVirtualTime(uint32_t milliseconds);
// The one thread whose sleeps drive the virtual clock (a thread id of the window layer; 0: every
// thread's sleeps do, the default). While one is named, other threads' sleeps wait in real time,
// so a run with the same input gives the same frames however the threads are scheduled. The
// driver's sleeps never wait, nor give the processor away. While the driver waits for a thread
// (WaitForSingleObject), that thread drives the clock, until it ends; a thread that took the clock
// while it served the driver's send gives it back when the send returns.
// HostClockDriverNone names no thread: the clock stands still until a driver is named.
constexpr uint32_t HostClockDriverNone = 0xFFFFFFFFu;
void HostSetClockDriver(uint32_t threadId);
uint32_t HostClockDriver();

// A message box shown on the headless host.
struct RecordedMessageBox {
    std::string text;      // code page 932: as given, or, for a text in the project form, in
                           // the log's form (LogFormOfProjectText, platform/win/WinFile.h)
    std::string caption;
    std::string textUtf8;
    std::string captionUtf8;
    uint32_t type;
    int answer;
    std::string buttonsUtf8;   // the labels of its buttons in their order, between " / "
};
// Answers for the next boxes, in order; when none is queued a box gets its default button (its
// style's first button unless the box names another).
void HostQueueMessageBoxAnswer(int answer);
std::vector<RecordedMessageBox> HostRecordedMessageBoxes();
void HostClearRecordedMessageBoxes();
// Used inside the layer: records a box, and takes the next queued answer (false when none).
void HostRecordMessageBox(const RecordedMessageBox& box);
bool HostTakeMessageBoxAnswer(int* answer);

// Failures the game code handles, producible on demand. Each armed fault fires on the next
// matching call (count times) and then disarms.
enum class HostFault {
    ThreadCreate,     // BeginThread returns null
    FileOpen,         // PlatformFopen returns null
    CurrentDirectory, // GetCurrentDirectory fails
    FileFlush,        // FlushFileBuffers finds the disk full (ENOSPC)
    FolderFlush,      // FlushFolderBuffers finds the disk failing (EIO)
    CopyEntryMake,    // no entry of a named mutex can be made (no room for a new file: ENOSPC)
    CopyEntryWrite,   // the entry of a named mutex, as it is made, takes only part of its text
    CopyEntryRewrite, // the same entry, rewritten as a top-level window comes or goes
};
void HostArmFault(HostFault fault, int count = 1);
void HostDisarmAllFaults();
bool HostTakeFault(HostFault fault);   // used inside the layer: true when the fault fires now

// What the file layer has sent to the disk, in order, while recording is on (it is off at
// start): "flush <file>" for a file's data flushed, "move <from> <to>" for a rename made,
// "flush <folder>" for a folder flushed, each an absolute host path. Tests see by it that a save
// reaches the disk before its rename replaces the old file, and its folder after.
void HostRecordDiskWrites(bool record);
std::vector<std::string> HostTakeRecordedDiskWrites();   // and forgets them
// Used inside the layer, which names the paths only while recording is on.
bool HostRecordingDiskWrites();
void HostRecordDiskWrite(const std::string& line);

// Moments inside the file layer at which a test makes happen what another program could do at
// that moment: Made, a file was just made new (PlatformFopen "wbx", CreateHeldFile) and its maker
// holds nothing yet; Flushed, a file's data has reached the disk (FlushFileBuffers), where a save
// stands before its rename; Opened, a clean-up (DeleteUnheldFile) has opened a file and has not
// locked it yet. The step gets the moment and the file's host path, on the thread that is there;
// it may use the file layer itself. None at start; an empty step takes the last one away.
enum class HostFileMoment { Made, Flushed, Opened };
void HostSetFileStep(std::function<void(HostFileMoment moment, const std::string& hostPath)> step);
// Used inside the layer, which looks for the file's path only when a step is set.
bool HostFileStepSet();
void HostTakeFileStep(HostFileMoment moment, const std::string& hostPath);

// Code page 932 and UTF-8. Bytes that cannot be converted become "?".
std::string Cp932ToUtf8(const std::string& text);
std::string Utf8ToCp932(const std::string& text);
// The exact conversion: false, with out untouched, when a character of the text has no code
// page 932 form that converts back to that same character (a replacement would change it).
bool Utf8ToCp932Exact(const std::string& text, std::string* out);
// The code point of the UTF-8 character that begins a text of left bytes (left > 0), its bytes
// in *length; -1 with *length 1 when the text begins with no whole character (a byte that begins
// none, a character cut short, an overlong form, a surrogate, beyond the last code point).
int32_t NextUtf8CodePoint(const unsigned char* bytes, size_t left, size_t* length);
