// RIFF reading over a file read whole into memory (sound files are small, and bounded). Chunk
// sizes are checked against the bytes of the parent chunk and of the file before anything is
// entered.
#include "platform/sound/Mmio.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "platform/sound/SoundFile.h"

// Holds the whole file and the cursor that every read, descend and ascend moves. mmioDescend scans
// from the cursor, so the order of the calls decides which chunk is found.
struct HMMIO__ {
    std::vector<uint8_t> bytes;
    size_t pos = 0;
};

namespace {

constexpr FOURCC kRiff = mmioFOURCC('R', 'I', 'F', 'F');
constexpr FOURCC kList = mmioFOURCC('L', 'I', 'S', 'T');

// RIFF stores its ids and sizes little-endian.
DWORD Le32(const uint8_t* p)
{
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) |
           (static_cast<DWORD>(p[2]) << 16) | (static_cast<DWORD>(p[3]) << 24);
}

}  // namespace

HMMIO mmioOpenA(const char* fileName, void* info, DWORD flags)
{
    // Only read mode with no info structure is accepted; the low two bits of the flags select the
    // mode.
    if (!fileName || info || (flags & 0x3) != MMIO_READ) return nullptr;
    auto* handle = new (std::nothrow) HMMIO__();
    if (!handle) return nullptr;
    // Chunk offsets are 32-bit; the bound of a sound file lies far below that.
    if (ReadSoundFile(fileName, handle->bytes) != SoundFileRead::Read) {
        delete handle;
        return nullptr;
    }
    return handle;
}

MMRESULT mmioClose(HMMIO file, UINT)
{
    delete file;
    return 0;
}

// Copies up to count bytes from the cursor, fewer near the end, and returns 0 once at the end.
LONG mmioRead(HMMIO file, char* buffer, LONG count)
{
    if (!file || !buffer || count < 0) return -1;
    const size_t left = file->bytes.size() - file->pos;
    const size_t n = static_cast<size_t>(count) < left ? static_cast<size_t>(count) : left;
    std::memcpy(buffer, file->bytes.data() + file->pos, n);
    file->pos += n;
    return static_cast<LONG>(n);
}

// Without a search flag, the chunk at the cursor is taken whatever its id. With one, chunks are
// skipped until the id matches, and for RIFF and LIST the form type must also equal
// chunk->fccType. The scan never passes the parent's end or the file's.
MMRESULT mmioDescend(HMMIO file, MMCKINFO* chunk, const MMCKINFO* parent, UINT flags)
{
    if (!file || !chunk) return MMIOERR_CANNOTREAD;
    size_t end = file->bytes.size();
    if (parent) {
        const size_t parentEnd = static_cast<size_t>(parent->dwDataOffset) + parent->cksize;
        if (parentEnd < end) end = parentEnd;
    }
    const FOURCC wantId = flags & MMIO_FINDRIFF ? kRiff
                          : flags & MMIO_FINDLIST ? kList
                                                  : chunk->ckid;
    const bool search = (flags & (MMIO_FINDCHUNK | MMIO_FINDRIFF | MMIO_FINDLIST)) != 0;
    size_t pos = file->pos;
    for (;;) {
        // Fewer than 8 bytes left cannot hold a chunk header.
        if (pos > end || end - pos < 8) return search ? MMIOERR_CHUNKNOTFOUND : MMIOERR_CANNOTREAD;
        const uint8_t* p = file->bytes.data() + pos;
        const FOURCC id = Le32(p);
        const DWORD size = Le32(p + 4);
        const size_t dataOffset = pos + 8;
        const bool hasType = id == kRiff || id == kList;
        // A RIFF or LIST chunk must also hold its 4-byte type.
        const bool fits = size <= end - dataOffset && (!hasType || size >= 4);
        bool match = !search || id == wantId;
        if (match && (flags & (MMIO_FINDRIFF | MMIO_FINDLIST)) && fits)
            match = Le32(p + 8) == chunk->fccType;
        if (match) {
            // A chunk that claims more bytes than its parent or the file holds is malformed.
            if (!fits) return MMIOERR_CANNOTREAD;
            chunk->ckid = id;
            chunk->cksize = size;
            chunk->fccType = hasType ? Le32(p + 8) : 0;
            chunk->dwDataOffset = static_cast<DWORD>(dataOffset);
            chunk->dwFlags = 0;
            // The cursor lands on the data, after the type for RIFF and LIST, ready for a nested
            // descend or a read.
            file->pos = dataOffset + (hasType ? 4 : 0);
            return 0;
        }
        // A chunk that does not fit cannot be skipped past, so the search ends.
        if (!fits) return MMIOERR_CHUNKNOTFOUND;
        // Odd sizes are padded to even. For example, a size of 5 puts the next header 6 bytes
        // after the data starts.
        pos = dataOffset + size + (size & 1);
    }
}

MMRESULT mmioAscend(HMMIO file, MMCKINFO* chunk, UINT)
{
    if (!file || !chunk) return MMIOERR_CANNOTSEEK;
    // The cursor moves past the chunk and its pad byte wherever it stood, so this also works after
    // a partial read; it is clamped to the file's end.
    size_t end = static_cast<size_t>(chunk->dwDataOffset) + chunk->cksize + (chunk->cksize & 1);
    if (end > file->bytes.size()) end = file->bytes.size();
    file->pos = end;
    return 0;
}
