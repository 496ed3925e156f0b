#pragma once
// The entries beside the copy lock, for the tests of the single running copy: which process holds
// each, and the order in which the folder lists them, which is the order in which a start looks at
// them.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

// The lock file's name for the program's mutex ("ゲーム"), in whatever folder the lock goes to.
constexpr char kCopyLockName[] = "player-mutex-8351815b8380.lock";

// The entries of the copy lock in the order the folder lists them, which is the order in which a
// start looks at them, each with the process that holds its lock (0: none).
inline std::vector<std::pair<std::string, int>> EntriesInFolderOrder(const std::string& folder)
{
    std::vector<std::pair<std::string, int>> entries;
    DIR* listing = opendir(folder.c_str());
    if (!listing) return entries;
    const std::string prefix = std::string(kCopyLockName) + ".";
    while (const dirent* item = readdir(listing)) {
        const std::string name = item->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const int fd = open((folder + "/" + name).c_str(), O_RDONLY | O_CLOEXEC);
        struct flock query{};
        query.l_type = F_WRLCK;
        query.l_whence = SEEK_SET;
        const bool bHeld = fd >= 0 && fcntl(fd, F_GETLK, &query) == 0 && query.l_type != F_UNLCK;
        if (fd >= 0) close(fd);
        entries.emplace_back(name, bHeld ? query.l_pid : 0);
    }
    closedir(listing);
    return entries;
}

// Whether the folder lists the entry of process first before that of process second.
inline bool ListedBefore(const std::string& folder, int first, int second)
{
    for (const auto& [name, holder] : EntriesInFolderOrder(folder)) {
        if (holder == first) return true;
        if (holder == second) return false;
    }
    return false;
}

// Renames the entry of process moved to other names an entry may have until the folder lists the
// entry of process first before that of process second. Where a folder lists its files depends on
// the file system: in the order they were made, the other way round, or by a hash of their names;
// a new name moves an entry to an end of the list in the first two, anywhere in the third. There
// the other entry's own name may hash close to an end, so that few new names land on the side
// wanted: enough names are tried that a case fails for it about once in 20,000. The holder must
// never look at the entries again: it would take its own entry under the new name for another's.
inline bool ListBefore(const std::string& folder, int first, int second, int moved)
{
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (int n = 0; n < 20000 && !ListedBefore(folder, first, second); ++n) {
        for (const auto& [name, holder] : EntriesInFolderOrder(folder)) {
            if (holder != moved) continue;
            // "Mv" and four digits of base 62: six letters or digits, as an entry's maker names it.
            std::string to = std::string(kCopyLockName) + ".Mv";
            for (int rest = n, i = 0; i < 4; ++i, rest /= 62) to += digits[rest % 62];
            if (rename((folder + "/" + name).c_str(), (folder + "/" + to).c_str()) != 0) return false;
            break;
        }
    }
    return ListedBefore(folder, first, second);
}
