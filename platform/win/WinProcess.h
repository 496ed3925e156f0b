#pragma once
// The single running copy of the program, and ending another copy.
//
// A process holds a named mutex by a record lock on an entry file beside the mutex's lock file in
// the user's runtime directory (or, where that is not a folder of the user's alone, in a folder of
// the user's in /tmp); the kernel lets the lock go however the process ends, so a holder that ended
// without closing the mutex holds nothing. The entry says which classes of top-level windows its
// holder has (an empty entry, as the earliest builds left it, says nothing, and its holder may be
// a copy whose main window exists). A second copy learns of the first through it: CreateMutex
// reports ERROR_ALREADY_EXISTS, and FindWindow with a class name and no caption then yields a
// stand-in for the window of that class of another holder (one whose entry names the class before
// one whose entry says nothing), whose process GetWindowThreadProcessId names and OpenProcess and
// TerminateProcess can end; a holder that has no such window yet (a copy still starting) is not
// found. A process counts as such a copy only while it holds the lock, whatever program file it
// runs.
#include "platform/win/WinError.h"
#include "platform/win/WinTypes.h"

constexpr DWORD PROCESS_ALL_ACCESS = 0x001F0FFF;

// Opens the named mutex (a code-page-932 name), creating it when no process holds it; when one
// already does (this process included), the last error is ERROR_ALREADY_EXISTS, also when this
// process's own entry cannot be made or written (a full runtime folder): the handle then holds the
// name for this process alone (MutexStillHeld is false). CloseHandle gives it up. Null when the lock
// file cannot be used, with the last error ERROR_TIMEOUT when another process kept it busy for
// seconds and ERROR_ACCESS_DENIED otherwise, and when no other process holds the name and this
// process's entry cannot be made (ERROR_CANNOT_MAKE) or written (ERROR_WRITE_FAULT); standard
// error says why.
HANDLE CreateMutex(void* securityAttributes, BOOL initialOwner, const char* name);
// Whether this process holds the named mutex as other processes see it. A holder that cannot
// write into its entry which windows it has, as a top-level window comes or goes (a full runtime
// folder), lets the entry go (standard error says so): from then on no other start notices it.
// When false, the last error says why: ERROR_WRITE_FAULT for an entry that could not be written,
// ERROR_CANNOT_MAKE for one that could not be made, ERROR_INVALID_PARAMETER for a handle that is
// no mutex.
BOOL MutexStillHeld(HANDLE mutex);
// Tries once more to take this process's entry for a handle that holds the name for itself alone
// (MutexStillHeld is false): once a copy that held the name has ended, the room its entry took is
// free. True when the handle holds the name as other processes see it; otherwise false, standard
// error says why and the last error is as after CreateMutex.
BOOL MutexTakeEntryAgain(HANDLE mutex);
// False unless the mutex was created as initially owned and not yet released.
BOOL ReleaseMutex(HANDLE mutex);

// A handle on a running process; WaitForSingleObject waits for its end. Null when there is no
// such process or it may not be ended by this user.
HANDLE OpenProcess(DWORD access, BOOL inheritHandle, DWORD processId);
// Ends the process at once (it gets no chance to clean up), when it holds one of this process's
// named mutexes; any other process is left alone (ERROR_ACCESS_DENIED).
BOOL TerminateProcess(HANDLE process, UINT exitCode);
