// The file layer: project paths (code page 932, backslashes, case-insensitive) onto host paths,
// text-mode files with CR LF line ends, and the path forms the game code asks for.
#include "platform/win/WinFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/host/Host.h"

namespace {

bool IsLeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

bool HasDrive(const char* path)
{
    unsigned char c = static_cast<unsigned char>(path[0]);
    return ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) && path[1] == ':';
}

char FoldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Splits a code-page-932 path at its separators; a 0x5C trail byte is part of its character.
std::vector<std::string> SplitComponents(const std::string& path)
{
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < path.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(path[i]);
        if (IsLeadByte(c) && i + 1 < path.size()) {
            parts.back() += path.substr(i, 2);
            ++i;
        } else if (IsSeparator(path[i])) {
            parts.emplace_back();
        } else {
            parts.back() += path[i];
        }
    }
    std::vector<std::string> result;
    for (auto& p : parts)
        if (!p.empty()) result.push_back(std::move(p));
    return result;
}

bool EndsWithSeparator(const std::string& path)
{
    if (path.empty() || !IsSeparator(path.back())) return false;
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        if (IsLeadByte(static_cast<unsigned char>(path[i]))) {
            if (i + 2 == path.size()) return false;   // the separator is a trail byte
            ++i;
        }
    }
    return true;
}

// Case-insensitive comparison of code-page-932 names: only single-byte letters fold, never the
// trail byte of a double-byte character.
bool EqualNoCaseCp932(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (IsLeadByte(static_cast<unsigned char>(a[i])) && i + 1 < a.size()) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
            ++i;
        } else if (FoldAscii(a[i]) != FoldAscii(b[i])) {
            return false;
        }
    }
    return true;
}

// UTF-8 names: every byte of a multi-byte character is 0x80 or above, so ASCII folding is safe.
bool EqualNoCaseUtf8(const char* a, const std::string& b)
{
    size_t n = std::strlen(a);
    if (n != b.size()) return false;
    for (size_t i = 0; i < n; ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

std::string JoinHost(const std::string& dir, const std::string& name)
{
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

bool Exists(const std::string& hostPath)
{
    struct stat st;
    return lstat(hostPath.c_str(), &st) == 0;
}

// A project path holds every host path and name, whatever the host's bytes: a character that
// code page 932 holds exactly is its code-page-932 form; any other character (outside the code
// page, or one whose code-page-932 form reads back as another), a byte that begins no UTF-8
// character, and the few characters that mean something in a project path are kept byte by byte
// as "?" and two upper-case hex digits. "?" is a wildcard, never part of a file name the game
// makes or reads, so no name of the game's is taken for such a byte, and HostPath gives the
// host's own bytes back: a project under /home/müller is \home\m?C3?BCller to the game.
constexpr char kByteMark = '?';

// Which host text is turned into a project path: a host path or name, whose every byte is its
// own (its slashes become backslashes; a backslash in a name would split it and a colon make it a
// drive, so both are kept as bytes), or a path the player wrote on the host (the command line),
// whose separators of either kind and drive mean what they mean in the game's paths.
// A name typed into a file chooser is a third kind: its separators of either kind mean what they
// mean in the game's paths, but the host has no drives, so a colon is a name's own character.
enum class HostTextKind { Path, Typed, TypedName };

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void AppendByteMark(std::string& out, unsigned char byte)
{
    static const char kHex[] = "0123456789ABCDEF";
    out += kByteMark;
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
}

// The length of the UTF-8 character that begins at text[i], by its first byte; 1 for a byte
// that begins none (the exact conversion then refuses it, and it is kept as a byte).
size_t Utf8CharLength(const std::string& text, size_t i)
{
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (i + n > text.size()) return 1;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 1;
    return n;
}

// The byte a mark at text[i] keeps, or -1 when no mark begins there.
int MarkedByte(const std::string& text, size_t i)
{
    if (i + 2 >= text.size() || text[i] != kByteMark) return -1;
    const int high = HexValue(text[i + 1]);
    const int low = HexValue(text[i + 2]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

// How many marks from text[i] keep one host character, grouped as ProjectForm grouped them: a
// byte that begins a UTF-8 character together with the marks of its continuation bytes, any other
// byte alone. 0 when no mark begins there; of the ASCII characters ProjectForm keeps only "?",
// "\" and ":" so, and a text that reads like the mark of another ("Why?41") is that text.
size_t MarkedCharacterMarks(const std::string& text, size_t i)
{
    const int first = MarkedByte(text, i);
    if (first < 0 || (first < 0x80 && first != kByteMark && first != '\\' && first != ':')) return 0;
    const size_t n = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    for (size_t k = 1; k < n; ++k) {
        const int next = MarkedByte(text, i + 3 * k);
        if (next < 0 || (next & 0xC0) != 0x80) return 1;
    }
    return n;
}

std::string ProjectForm(const std::string& host, HostTextKind kind)
{
    std::string out;
    out.reserve(host.size());
    for (size_t i = 0; i < host.size();) {
        const unsigned char c = static_cast<unsigned char>(host[i]);
        if (c < 0x80) {
            if (c == kByteMark || (kind == HostTextKind::Path && c == '\\') || (kind != HostTextKind::Typed && c == ':'))
                AppendByteMark(out, c);
            else if (c == '/' && kind == HostTextKind::Path) out += '\\';
            else out += static_cast<char>(c);
            ++i;
            continue;
        }
        const size_t n = Utf8CharLength(host, i);
        const std::string character = host.substr(i, n);
        std::string cp932;
        if (Utf8ToCp932Exact(character, &cp932)) {
            out += cp932;
        } else {
            for (unsigned char byte : character) AppendByteMark(out, byte);
        }
        i += n;
    }
    return out;
}

// The host form of a project path: code page 932 to UTF-8, "\" to "/", and every kept byte back.
std::string HostForm(const std::string& project)
{
    std::string out;
    std::string run;   // code-page-932 text waiting for its conversion
    auto flush = [&] {
        out += Cp932ToUtf8(run);
        run.clear();
    };
    for (size_t i = 0; i < project.size();) {
        const unsigned char c = static_cast<unsigned char>(project[i]);
        if (IsLeadByte(c) && i + 1 < project.size()) {
            run.append(project, i, 2);   // a trail byte may be 0x5C or a hex digit
            i += 2;
        } else if (c == '\\') {
            flush();
            out += '/';
            ++i;
        } else if (c == kByteMark && i + 2 < project.size() && HexValue(project[i + 1]) >= 0 &&
                   HexValue(project[i + 2]) >= 0) {
            flush();
            out += static_cast<char>(HexValue(project[i + 1]) * 16 + HexValue(project[i + 2]));
            i += 3;
        } else {
            run += static_cast<char>(c);
            ++i;
        }
    }
    flush();
    return out;
}

// Walks the path one component at a time; a missing component is replaced by the entry of its
// folder that matches ignoring case (the first in byte order when several do).
std::string ResolveIgnoringCase(const std::string& path)
{
    std::string resolved = path[0] == '/' ? "/" : "";
    bool searching = true;
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string name = path.substr(start, end - start);
        start = end + 1;
        if (name.empty()) continue;
        std::string candidate = JoinHost(resolved, name);
        if (searching && !Exists(candidate)) {
            std::string match;
            if (DIR* dir = opendir(resolved.empty() ? "." : resolved.c_str())) {
                while (dirent* entry = readdir(dir)) {
                    if (EqualNoCaseUtf8(entry->d_name, name) && (match.empty() || match > entry->d_name))
                        match = entry->d_name;
                }
                closedir(dir);
            }
            if (match.empty()) searching = false;
            else candidate = JoinHost(resolved, match);
        }
        resolved = candidate;
    }
    if (path.back() == '/' && resolved.back() != '/') resolved += '/';
    return resolved;
}

// The host's current directory in project form.
bool CurrentProjectDirectory(std::string* out)
{
    if (HostTakeFault(HostFault::CurrentDirectory)) return false;
    char* cwd = getcwd(nullptr, 0);
    if (!cwd) return false;
    *out = ProjectForm(cwd, HostTextKind::Path);
    std::free(cwd);
    return true;
}

// Text-mode streams: a cookie stream over the binary file translating line ends both ways.
ssize_t TextRead(void* cookie, char* buffer, size_t size)
{
    FILE* file = static_cast<FILE*>(cookie);
    size_t n = 0;
    while (n < size) {
        int c = getc(file);
        if (c == EOF) break;
        if (c == '\r') {
            int next = getc(file);
            if (next == '\n') c = '\n';
            else if (next != EOF) ungetc(next, file);
        }
        buffer[n++] = static_cast<char>(c);
    }
    if (n == 0 && ferror(file)) return -1;
    return static_cast<ssize_t>(n);
}

ssize_t TextWrite(void* cookie, const char* buffer, size_t size)
{
    FILE* file = static_cast<FILE*>(cookie);
    for (size_t i = 0; i < size; ++i) {
        if ((buffer[i] == '\n' && putc('\r', file) == EOF) || putc(buffer[i], file) == EOF)
            return i > 0 ? static_cast<ssize_t>(i) : -1;
    }
    // The cookie stream buffers already; pass each chunk straight on so fflush reaches the disk.
    if (fflush(file) != 0) return -1;
    return static_cast<ssize_t>(size);
}

int TextSeek(void* cookie, off64_t* position, int whence)
{
    FILE* file = static_cast<FILE*>(cookie);
    if (fseeko(file, *position, whence) != 0) return -1;
    *position = ftello(file);
    return 0;
}

int TextClose(void* cookie)
{
    return fclose(static_cast<FILE*>(cookie));
}

// Opens a host file for a stream mode ("r", "w", "a", each with or without "+"). Only a regular
// file is a project file: a named pipe would hold the open (or the first read) until some other
// program wrote to it, and a device such as a zero or random source never ends. Anything else is
// refused as a missing file is, before a byte is read, so the open must not wait either: it is
// made without blocking and blocks again once the file is known to be regular. A file is emptied
// for "w" only then, so that a refused one is left as it was. An exclusive "w" makes a new file
// or fails with EEXIST, whatever stands at the name.
int OpenRegularFile(const std::string& host, const std::string& hostMode, bool exclusive)
{
    const char kind = hostMode.empty() ? '\0' : hostMode[0];
    const bool update = hostMode.find('+') != std::string::npos;
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (update ? O_RDWR : kind == 'r' ? O_RDONLY : O_WRONLY);
    if (kind == 'w') flags |= O_CREAT | (exclusive ? O_EXCL : 0);
    else if (kind == 'a') flags |= O_CREAT | O_APPEND;
    else if (kind != 'r') {
        errno = EINVAL;
        return -1;
    }
    if (host.empty()) {
        errno = ENOENT;
        return -1;
    }
    const int fd = open(host.c_str(), flags, 0666);
    if (fd < 0) return -1;
    if (exclusive && HostFileStepSet()) HostTakeFileStep(HostFileMoment::Made, host);
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const bool folder = S_ISDIR(st.st_mode);
        close(fd);
        errno = folder ? EACCES : ENOENT;
        return -1;
    }
    const int status = fcntl(fd, F_GETFL);
    if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0 ||
        (kind == 'w' && ftruncate(fd, 0) != 0)) {
        close(fd);
        return -1;
    }
    return fd;
}

// Whether a host path names the open file itself: the same file, not another put at its name since,
// nor nothing.
bool NamesDescriptor(const std::string& host, int fd)
{
    struct stat opened {};
    struct stat named {};
    return !host.empty() && fstat(fd, &opened) == 0 && lstat(host.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Takes the lock that says a file is being written, without waiting: false when another open of
// the file holds it already. A file system that keeps no locks gives none; the file is not held
// then, and no clean-up can take it for a free one there either.
bool LockWithoutWaiting(int fd)
{
    return flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
}

// A file system that keeps nothing to flush (or cannot) refuses fsync with these.
bool NothingToFlush(int error)
{
    return error == EINVAL || error == ENOTSUP;
}

// The absolute host path of an open file or folder, for the lines recorded for tests.
std::string DescriptorPath(int fd)
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
    return error ? std::string() : path.string();
}

std::string AbsoluteHostPath(const std::string& host)
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::weakly_canonical(std::filesystem::absolute(host, error), error);
    return error ? host : path.string();
}

}  // namespace

std::string HostPath(const char* projectPath)
{
    if (!projectPath || !*projectPath) return std::string();
    // The host has no drives: "X:\dir" names "/dir". The drive is read before the kept bytes
    // are, so that a colon kept from a host name never makes one.
    std::string project = projectPath;
    if (HasDrive(project.c_str())) {
        project.erase(0, 2);
        if (project.empty() || !IsSeparator(project[0])) project.insert(0, "\\");
    }
    std::string path = HostForm(project);
    if (Exists(path)) return path;
    return ResolveIgnoringCase(path);
}

static_assert(kMaxProjectPath >= 3 * PATH_MAX, "a project path of every host path fits kMaxProjectPath");

bool HostCanHoldPath(const char* projectPath)
{
    return HostPathProblemOf(projectPath) == HostPathProblem::None;
}

HostPathProblem HostPathProblemOf(const char* projectPath)
{
    const std::string host = HostPath(projectPath);
    if (host.empty()) return HostPathProblem::Empty;
    if (host.size() >= PATH_MAX) return HostPathProblem::PathTooLong;
    for (size_t start = 0; start <= host.size();) {
        size_t end = host.find('/', start);
        if (end == std::string::npos) end = host.size();
        long limit = NAME_MAX;
        if (end == host.size()) {
            // The last name's own file system may take fewer bytes than the usual limit.
            const long own = pathconf(start == 0 ? "." : host.substr(0, start).c_str(), _PC_NAME_MAX);
            if (own > 0) limit = std::min(limit, own);
        }
        if (static_cast<long>(end - start) > limit) return HostPathProblem::NameTooLong;
        start = end + 1;
    }
    return HostPathProblem::None;
}

std::string ProjectPathOfHostText(const std::string& hostText)
{
    return ProjectForm(hostText, HostTextKind::Typed);
}

std::string ProjectPathOfTypedName(const std::string& hostText)
{
    return ProjectForm(hostText, HostTextKind::TypedName);
}

size_t ProjectCharLength(const std::string& text, size_t i)
{
    if (i >= text.size()) return 0;
    if (const size_t marks = MarkedCharacterMarks(text, i)) return 3 * marks;
    return IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
}

std::string HostTextOfProjectText(const std::string& text)
{
    std::string out;
    std::string run;   // code-page-932 text waiting for its conversion
    for (size_t i = 0; i < text.size();) {
        const size_t marks = MarkedCharacterMarks(text, i);
        if (marks == 0) {
            const size_t n = ProjectCharLength(text, i);
            run.append(text, i, n);
            i += n;
            continue;
        }
        out += Cp932ToUtf8(run);
        run.clear();
        unsigned char bytes[4];
        for (size_t k = 0; k < marks; ++k) bytes[k] = static_cast<unsigned char>(MarkedByte(text, i + 3 * k));
        // A host name's bytes that are no character (a name written in another encoding) show as
        // the replacement character, as the host's own programs show them.
        size_t length = 0;
        if (NextUtf8CodePoint(bytes, marks, &length) < 0 || length != marks) out += "\xEF\xBF\xBD";
        else out.append(reinterpret_cast<const char*>(bytes), marks);
        i += 3 * marks;
    }
    return out + Cp932ToUtf8(run);
}

std::string ProjectFormOfText(const std::string& cp932)
{
    // The same walk as the two readers below take, so that a "?" is never read as the second
    // byte of a double-byte character (a damaged one, since no trail byte is "?").
    std::string out;
    out.reserve(cp932.size());
    for (size_t i = 0; i < cp932.size();) {
        if (cp932[i] == kByteMark) {
            AppendByteMark(out, static_cast<unsigned char>(kByteMark));
            ++i;
            continue;
        }
        const size_t n = IsLeadByte(static_cast<unsigned char>(cp932[i])) && i + 1 < cp932.size() ? 2 : 1;
        out.append(cp932, i, n);
        i += n;
    }
    return out;
}

std::string LogFormOfProjectText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t marks = MarkedCharacterMarks(text, i);
        // A kept "?" is that character: words keep every "?" of theirs so, and a reader takes it
        // as written. Everything else stays in its marks, which only a name has: a character the
        // code page cannot hold (its own "?" for it would leave the line naming no file), and a
        // name's "\\" or ":", which as themselves would split the name or make a drive.
        if (marks == 1 && MarkedByte(text, i) == kByteMark) {
            out += kByteMark;
            i += 3;
            continue;
        }
        const size_t n = marks != 0 ? 3 * marks : ProjectCharLength(text, i);
        out.append(text, i, n);
        i += n;
    }
    return out;
}

FILE* PlatformFopen(const char* projectPath, const char* mode)
{
    if (!projectPath || !mode) return nullptr;
    if (HostTakeFault(HostFault::FileOpen)) {
        errno = ENOENT;
        return nullptr;
    }
    std::string hostMode;
    bool binary = false;
    bool exclusive = false;
    for (const char* m = mode; *m; ++m) {
        if (*m == 'b') binary = true;
        else if (*m == 'x') exclusive = true;
        else if (std::strchr("rwa+", *m)) hostMode += *m;
    }
    const int fd = OpenRegularFile(HostPath(projectPath), hostMode, exclusive);
    if (fd < 0) return nullptr;
    FILE* file = fdopen(fd, hostMode.c_str());
    if (!file) {
        close(fd);
        return nullptr;
    }
    if (binary) return file;
    cookie_io_functions_t functions = {TextRead, TextWrite, TextSeek, TextClose};
    FILE* text = fopencookie(file, hostMode.c_str(), functions);
    if (!text) std::fclose(file);
    return text;
}

HostEntryKind HostEntryKindOf(const char* projectPath)
{
    struct stat st;
    const std::string host = HostPath(projectPath);
    if (host.empty() || stat(host.c_str(), &st) != 0) return HostEntryKind::None;
    if (S_ISREG(st.st_mode)) return HostEntryKind::File;
    if (S_ISDIR(st.st_mode)) return HostEntryKind::Folder;
    if (S_ISFIFO(st.st_mode)) return HostEntryKind::NamedPipe;
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return HostEntryKind::Device;
    return HostEntryKind::Socket;
}

BOOL HostMayWrite(const char* projectPath)
{
    const std::string host = HostPath(projectPath);
    return access(host.empty() ? "." : host.c_str(), W_OK) == 0;
}

DWORD GetFileAttributes(const char* projectPath)
{
    struct stat st;
    std::string host = HostPath(projectPath);
    if (host.empty() || stat(host.c_str(), &st) != 0) return INVALID_FILE_ATTRIBUTES;
    if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
    // What cannot be opened as a project file (a pipe, a device) is not there for the game either.
    if (!S_ISREG(st.st_mode)) return INVALID_FILE_ATTRIBUTES;
    return (st.st_mode & 0222) == 0 ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
}

BOOL CreateDirectory(const char* projectPath, void*)
{
    std::string host = HostPath(projectPath);
    return !host.empty() && mkdir(host.c_str(), 0777) == 0;
}

BOOL DeleteFile(const char* projectPath)
{
    std::string host = HostPath(projectPath);
    return !host.empty() && unlink(host.c_str()) == 0;
}

FILE* CreateHeldFile(const char* projectPath)
{
    if (!projectPath || HostTakeFault(HostFault::FileOpen)) {
        errno = ENOENT;
        return nullptr;
    }
    const std::string host = HostPath(projectPath);
    const int fd = OpenRegularFile(host, "w", true);
    if (fd < 0) return nullptr;
    // Between the make and the lock a clean-up may have taken the file for a leftover and removed
    // it, and the name may stand for another file by now: either is a name taken, not a file of
    // this writer's.
    if (!LockWithoutWaiting(fd) || !NamesDescriptor(host, fd)) {
        close(fd);
        errno = EEXIST;
        return nullptr;
    }
    FILE* file = fdopen(fd, "w");
    if (!file) {
        const int error = errno;
        if (NamesDescriptor(host, fd)) unlink(host.c_str());   // its own still: nobody may take it
        close(fd);
        errno = error;
    }
    return file;
}

BOOL PathNamesFile(const char* projectPath, FILE* stream)
{
    const int fd = stream ? fileno(stream) : -1;
    return fd >= 0 && NamesDescriptor(HostPath(projectPath), fd);
}

BOOL DeleteUnheldFile(const char* projectPath)
{
    const std::string host = HostPath(projectPath);
    struct stat st {};
    if (host.empty() || lstat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    // Opened for writing where it may be, as a lock of a network file system asks; the local lock
    // takes either. Never through a link, and without waiting for whatever the name stands for now.
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = open(host.c_str(), O_RDWR | kFlags);
    if (fd < 0 && errno == EACCES) fd = open(host.c_str(), O_RDONLY | kFlags);
    if (fd < 0) return 0;
    if (HostFileStepSet()) HostTakeFileStep(HostFileMoment::Opened, host);
    // Removed only while this holds its lock, so that no writer holds it, and only while the name
    // still stands for the file locked: another clean-up may have removed it since it was opened,
    // and a new save have taken its name.
    struct stat opened {};
    const bool bFree = fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0;
    const bool bRemoved = bFree && NamesDescriptor(host, fd) && unlink(host.c_str()) == 0;
    close(fd);
    return bRemoved ? 1 : 0;
}

BOOL CopyFile(const char* from, const char* to, BOOL failIfExists)
{
    std::string source = HostPath(from);
    std::string target = HostPath(to);
    if (source.empty() || target.empty()) return 0;
    std::error_code error;
    if (!std::filesystem::is_regular_file(source, error)) return 0;
    auto options = failIfExists ? std::filesystem::copy_options::none
                                : std::filesystem::copy_options::overwrite_existing;
    return std::filesystem::copy_file(source, target, options, error) && !error;
}

BOOL MoveFileEx(const char* from, const char* to, DWORD flags)
{
    std::string source = HostPath(from);
    std::string target = HostPath(to);
    if (source.empty() || target.empty() || !Exists(source)) {
        errno = ENOENT;
        return 0;
    }
    if (!(flags & MOVEFILE_REPLACE_EXISTING) && Exists(target)) {
        errno = EEXIST;
        return 0;
    }
    const bool record = HostRecordingDiskWrites();
    const std::string line = record ? "move " + AbsoluteHostPath(source) + " " + AbsoluteHostPath(target) : "";
    if (std::rename(source.c_str(), target.c_str()) != 0) return 0;
    if (record) HostRecordDiskWrite(line);
    return 1;
}

BOOL FlushFileBuffers(FILE* stream)
{
    if (!stream) {
        errno = EBADF;
        return 0;
    }
    if (std::fflush(stream) != 0) return 0;
    // A text stream is a cookie over its file and has no descriptor of its own to flush.
    const int fd = fileno(stream);
    if (fd < 0) {
        errno = EBADF;
        return 0;
    }
    if (HostTakeFault(HostFault::FileFlush)) {
        errno = ENOSPC;
        return 0;
    }
    if (fsync(fd) != 0 && !NothingToFlush(errno)) return 0;
    if (HostRecordingDiskWrites()) HostRecordDiskWrite("flush " + DescriptorPath(fd));
    if (HostFileStepSet()) HostTakeFileStep(HostFileMoment::Flushed, DescriptorPath(fd));
    return 1;
}

BOOL FlushFolderBuffers(const char* projectPath)
{
    const std::string host = HostPath(projectPath);
    const int fd = open(host.empty() ? "." : host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        // A folder this user may write but not read cannot be opened to flush it.
        return errno == EACCES;
    }
    if (HostTakeFault(HostFault::FolderFlush)) {
        close(fd);
        errno = EIO;
        return 0;
    }
    const bool flushed = fsync(fd) == 0 || NothingToFlush(errno);
    const int error = errno;
    if (flushed && HostRecordingDiskWrites()) HostRecordDiskWrite("flush " + DescriptorPath(fd));
    close(fd);
    errno = error;
    return flushed ? 1 : 0;
}

std::string HostErrorText(int error)
{
    // The description itself, not strerror's: that one follows the locale's language.
    if (const char* text = strerrordesc_np(error)) return Utf8ToCp932(text);
    return "error " + std::to_string(error);
}

DWORD GetCurrentDirectory(DWORD bufferSize, char* buffer)
{
    std::string path;
    if (!CurrentProjectDirectory(&path)) return 0;
    if (!buffer || bufferSize < path.size() + 1) return static_cast<DWORD>(path.size() + 1);
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}

DWORD GetFullPathName(const char* path, DWORD bufferSize, char* buffer, char** filePart)
{
    if (!path || !*path) return 0;
    std::string root;
    std::string rest;
    if (HasDrive(path)) {
        root = std::string(path, 2) + "\\";
        rest = path + 2;
    } else if (IsSeparator(path[0])) {
        root = "\\";
        rest = path;
    } else {
        std::string cwd;
        if (!CurrentProjectDirectory(&cwd)) return 0;
        if (HasDrive(cwd.c_str())) {
            root = cwd.substr(0, 2) + "\\";
            cwd.erase(0, 2);
        } else {
            root = "\\";
        }
        rest = cwd + "\\" + path;
    }
    std::vector<std::string> parts;
    for (auto& part : SplitComponents(rest)) {
        if (part == ".") continue;
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string full = root;
    size_t lastStart = std::string::npos;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) full += '\\';
        lastStart = full.size();
        full += parts[i];
    }
    bool trailing = EndsWithSeparator(path) && !parts.empty();
    if (trailing) full += '\\';
    if (!buffer || bufferSize < full.size() + 1) return static_cast<DWORD>(full.size() + 1);
    std::memcpy(buffer, full.c_str(), full.size() + 1);
    if (filePart)
        *filePart = (trailing || lastStart == std::string::npos) ? nullptr : buffer + lastStart;
    return static_cast<DWORD>(full.size());
}

BOOL PathIsRelative(const char* path)
{
    if (!path) return 1;
    return !(IsSeparator(path[0]) || HasDrive(path));
}

BOOL PathRelativePathTo(char* out, const char* from, DWORD fromAttributes, const char* to,
                        DWORD toAttributes)
{
    std::string result;
    if (!out || !PathRelativePathTo(&result, from, fromAttributes, to, toAttributes)) return 0;
    if (result.size() >= MAX_PATH) return 0;
    std::memcpy(out, result.c_str(), result.size() + 1);
    return 1;
}

BOOL PathRelativePathTo(std::string* out, const char* from, DWORD fromAttributes, const char* to,
                        DWORD toAttributes)
{
    (void)toAttributes;
    if (!out || !from || !to) return 0;
    auto rootOf = [](const char* p) -> std::string {
        if (HasDrive(p)) return std::string(1, FoldAscii(p[0])) + ":";
        return IsSeparator(p[0]) ? "\\" : "";
    };
    // A path of another drive, or of no root against a rooted one, has no relative form.
    if (rootOf(from) != rootOf(to)) return 0;
    std::vector<std::string> fromParts = SplitComponents(HasDrive(from) ? from + 2 : from);
    std::vector<std::string> toParts = SplitComponents(HasDrive(to) ? to + 2 : to);
    if (!(fromAttributes & FILE_ATTRIBUTE_DIRECTORY) && !fromParts.empty()) fromParts.pop_back();
    size_t common = 0;
    while (common < fromParts.size() && common < toParts.size() &&
           EqualNoCaseCp932(fromParts[common], toParts[common]))
        ++common;
    if (common == 0 && rootOf(from).empty()) return 0;
    std::string result;
    size_t ups = fromParts.size() - common;
    if (ups == 0) result = ".";
    for (size_t i = 0; i < ups; ++i) result += i == 0 ? ".." : "\\..";
    for (size_t i = common; i < toParts.size(); ++i) result += "\\" + toParts[i];
    *out = std::move(result);
    return 1;
}

BOOL ListDirectory(const char* projectPath, std::vector<std::string>* names)
{
    if (!names) return 0;
    std::string host = HostPath(projectPath);
    DIR* dir = opendir(host.empty() ? "." : host.c_str());
    if (!dir) return 0;
    names->clear();
    while (dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        names->push_back(ProjectForm(entry->d_name, HostTextKind::Path));
    }
    closedir(dir);
    std::sort(names->begin(), names->end());
    return 1;
}
