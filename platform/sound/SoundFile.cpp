/*
 * Reads a file whole into a vector sized once from fstat, before any read, so a file over
 * kMaxSoundFileBytes is refused without allocating for it. The file is always closed, and on any
 * result other than Read the vector's storage is released.
 */
#include "platform/sound/SoundFile.h"

#include <sys/stat.h>

#include <cstdio>
#include <new>

#include "platform/win/WinFile.h"

SoundFileRead ReadSoundFile(const char* projectPath, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    FILE* file = projectPath ? PlatformFopen(projectPath, "rb") : nullptr;
    if (!file) return SoundFileRead::CannotOpen;
    SoundFileRead result = SoundFileRead::Read;
    struct stat st {};
    if (fstat(fileno(file), &st) != 0) {
        result = SoundFileRead::Failed;
    } else if (static_cast<uint64_t>(st.st_size) > kMaxSoundFileBytes) {
        result = SoundFileRead::TooLarge;
    } else {
        try {
            // The size as opened: what a file gains while it is read is not taken.
            bytes.resize(static_cast<size_t>(st.st_size));
            // A short read shrinks the vector to the bytes that actually arrived, so a file cut
            // short while open still counts as Read unless the stream reports an error. The empty
            // check avoids calling fread on an empty vector's data pointer.
            if (!bytes.empty()) bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
            if (std::ferror(file)) result = SoundFileRead::Failed;
        } catch (const std::bad_alloc&) {
            result = SoundFileRead::Failed;
        }
    }
    std::fclose(file);
    // Swapping with an empty vector frees the capacity too, which clear() alone would keep.
    if (result != SoundFileRead::Read) std::vector<uint8_t>().swap(bytes);
    return result;
}
