#pragma once
// The file layer. Game code names files by project paths: code-page-932 bytes with backslashes,
// relative to the current directory (or absolute, beginning with a backslash), case-insensitive
// as on the original platform. Every function here goes through HostPath.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/win/WinTypes.h"

// The one mapping from a project path to a host path: decode code page 932 to UTF-8 first (a trail
// byte may be 0x5C), then turn backslashes into slashes, then, where a component does not exist
// with its exact name, take the entry of that folder whose name matches ignoring case.
// Host names reach the game (the current directory, folder listings) in a project form that
// loses nothing: what code page 932 cannot hold exactly is kept byte by byte as "?" and two hex
// digits ("Café" is "Caf?C3?A9"), which this mapping turns back into the host's bytes.
std::string HostPath(const char* projectPath);
// Room for any project path of a file the host can open: the host takes paths shorter than its
// PATH_MAX bytes, and a host byte takes at most three in project form (a "?XX" mark). A buffer of
// this size holds whatever a file chooser hands back.
constexpr size_t kMaxProjectPath = 3 * 4096;
// Whether the host can hold the file a project path names: no name in it longer than the host's
// file system takes, and the whole shorter than the host's path limit. A path it cannot hold names
// no file that could be opened or made, however long or short its project form.
bool HostCanHoldPath(const char* projectPath);
// Why the host cannot hold it, for the lines that say so; None when it can.
enum class HostPathProblem { None, Empty, NameTooLong, PathTooLong };
HostPathProblem HostPathProblemOf(const char* projectPath);
// The project form of a path the player gave on the host (the command line): either separator
// and a drive keep their meaning, and characters code page 932 cannot hold are kept as above.
std::string ProjectPathOfHostText(const std::string& hostText);
// The same for a name typed into a file chooser, where "?" and ":" are a name's own characters
// like any other the host can store (the host has no drives).
std::string ProjectPathOfTypedName(const std::string& hostText);

// A text in the project form: a project path, or a text composed of words and names. Words (the
// program's and a project's own texts, code page 932) are put into it by ProjectFormOfText, which
// keeps their "?" as its mark, so that every mark in the text is a name's and the words come out
// as written: "Why?3A" is "Why?3F3A". A text that is not in this form is never given to the two
// functions after it; it is shown as it is written (Cp932ToUtf8).
std::string ProjectFormOfText(const std::string& cp932);
// A text in the project form on its way out to the player. The marks stay inside the program:
// the screen, standard error and the dialog log show the host's own characters again
// ("Caf?C3?A9" is "Café"; bytes that are no character show as U+FFFD), converted to UTF-8 with
// the rest.
std::string HostTextOfProjectText(const std::string& text);
// For files in code page 932 that people read (the report log), where a line must still name
// the file it is about: a name keeps its marks, the form the program itself names the file by
// ("M?C3?BCller"), but for a kept "?", which is that character, so that the words come out as
// written.
std::string LogFormOfProjectText(const std::string& text);
// The bytes of the character at text[i]: a host character kept in marks is one character (three
// bytes a mark), any other a code-page-932 character (1 or 2 bytes); 0 at the end.
size_t ProjectCharLength(const std::string& text, size_t i);

// fopen on a project path. Text modes ("t", or no "b") keep CR LF line ends on disk as the
// original's text-mode files did: "\n" is written as CR LF, and CR LF reads back as "\n".
// "x" with "w" makes a new file only: null, errno EEXIST, when anything stands at the name.
FILE* PlatformFopen(const char* projectPath, const char* mode);

constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

DWORD GetFileAttributes(const char* projectPath);

// What stands at a project path, for the lines that say why a file cannot be made there (the
// file layer takes only regular files for files, so a pipe or a device is "not there" to
// GetFileAttributes).
enum class HostEntryKind { None, File, Folder, NamedPipe, Device, Socket };
HostEntryKind HostEntryKindOf(const char* projectPath);
// Whether this process may write the file or folder at a project path ("" is the current
// folder): false on a read-only disk and without the right to.
BOOL HostMayWrite(const char* projectPath);
BOOL CreateDirectory(const char* projectPath, void* securityAttributes);
BOOL DeleteFile(const char* projectPath);

// A file being written whole, before it takes the place of the file it replaces, is held: its
// writer holds a lock on it from the moment it is made until it closes it, so that anyone may
// tell it from a file left by a write cut short, another copy of the program, another user or
// another machine on a shared folder alike. Locks are taken without waiting, never held up by
// anyone else's. A file system that keeps no locks holds nothing, and gives no file up either.
// CreateHeldFile makes a new file for binary writing ("wbx") and takes its lock. Null, errno
// EEXIST, when anything stands at the name, and when the file made there was taken away before
// its lock was (a clean-up that took it for a leftover): the writer takes another name then.
FILE* CreateHeldFile(const char* projectPath);
// Whether a project path still names the file of an open binary stream: not nothing, nor
// another file put at its name since.
BOOL PathNamesFile(const char* projectPath, FILE* stream);
// Deletes the entry at a project path only when it is a plain file itself (never a folder, a
// pipe, a device or a link, nor what a link points to) that nobody holds: it takes the file's
// lock and removes the file while it holds it and the path still names it. False, with nothing
// removed, otherwise.
BOOL DeleteUnheldFile(const char* projectPath);
BOOL CopyFile(const char* from, const char* to, BOOL failIfExists);
BOOL MoveFileEx(const char* from, const char* to, DWORD flags);   // replaces an existing target; errno on failure
constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;

// A power cut can keep a rename and lose the data written before it, leaving an empty file under
// the name: what a save renames into place reaches the disk first, and the folder after.
// FlushFileBuffers writes out a binary stream's buffers (PlatformFopen "wb") and flushes the
// file's data to the disk; FlushFolderBuffers flushes the folder at a project path ("" the current
// folder), so that a rename made in it stands. False, errno saying why, when the disk refused
// (full, failing). Where the host keeps nothing to flush (a file system without it, a folder this
// user may write but not read), there is nothing more to do and both succeed.
BOOL FlushFileBuffers(FILE* stream);
BOOL FlushFolderBuffers(const char* projectPath);

// The host's own words for why a file call failed (an errno value), for the boxes and report
// lines that say so: "No space left on device". Code page 932; the same words in every locale.
std::string HostErrorText(int error);

// The current directory in project form: code page 932, backslashes, e.g. "\home\me\game"
// ("\home\m?C3?BCller\game" under /home/müller/game).
// Returns the length written, or the size needed when the buffer is too small, 0 on failure.
DWORD GetCurrentDirectory(DWORD bufferSize, char* buffer);
// The full project-form path of a relative or absolute project path.
DWORD GetFullPathName(const char* path, DWORD bufferSize, char* buffer, char** filePart);

// True for a path that is not absolute: absolute paths begin with "\" or a drive ("X:").
BOOL PathIsRelative(const char* path);
// The relative path from one project path to another (attributes say folder or file), starting
// with ".\" or "..\". False when there is none (a drive-letter path, another root), and for out
// of MAX_PATH bytes when it does not fit; the string form takes one of any length.
BOOL PathRelativePathTo(char* out, const char* from, DWORD fromAttributes, const char* to,
                        DWORD toAttributes);
BOOL PathRelativePathTo(std::string* out, const char* from, DWORD fromAttributes, const char* to,
                        DWORD toAttributes);

// Listing a folder: one call gives every entry name (project form) of the folder, or false.
BOOL ListDirectory(const char* projectPath, std::vector<std::string>* names);
