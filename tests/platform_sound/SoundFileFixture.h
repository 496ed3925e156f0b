#pragma once
// Byte-exact sound files for the tests and the fuzz seeds: little- and big-endian numbers, RIFF
// chunks and WAVE files. Only the standard library, so that code built without GoogleTest (the
// fuzz targets) may include it.
#include <cstdint>
#include <vector>

namespace soundtest {

using Bytes = std::vector<uint8_t>;

inline void Put8(Bytes& b, uint32_t v) { b.push_back(static_cast<uint8_t>(v)); }
inline void Put16(Bytes& b, uint32_t v)
{
    Put8(b, v);
    Put8(b, v >> 8);
}
inline void Put32(Bytes& b, uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
inline void PutBe16(Bytes& b, uint32_t v)
{
    Put8(b, v >> 8);
    Put8(b, v);
}
inline void PutBe32(Bytes& b, uint32_t v)
{
    PutBe16(b, v >> 16);
    PutBe16(b, v & 0xFFFF);
}
inline void PutText(Bytes& b, const char* text)
{
    while (*text) b.push_back(static_cast<uint8_t>(*text++));
}
inline void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// A chunk: id, little-endian size, data, a pad byte when the size is odd.
inline Bytes Chunk(const char* id, const Bytes& data)
{
    Bytes b;
    PutText(b, id);
    Put32(b, static_cast<uint32_t>(data.size()));
    Append(b, data);
    if (data.size() & 1) b.push_back(0);
    return b;
}

// The format chunk's data: tag, channels, rate, bytes per second, block align, bits, then
// extra bytes up to fmtSize (cbSize first when there is room for it).
inline Bytes FormatData(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                        uint32_t fmtSize = 16)
{
    Bytes f;
    const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
    Put16(f, tag);
    Put16(f, channels);
    Put32(f, rate);
    Put32(f, rate * align);
    Put16(f, align);
    Put16(f, bits);
    if (fmtSize >= 18) Put16(f, fmtSize - 18);
    while (f.size() < fmtSize) f.push_back(0xAB);
    f.resize(fmtSize);
    return f;
}

inline Bytes RiffWave(const Bytes& chunks)
{
    Bytes body;
    PutText(body, "WAVE");
    Append(body, chunks);
    return Chunk("RIFF", body);
}

inline Bytes Wave(uint16_t channels, uint32_t rate, uint16_t bits, const Bytes& samples)
{
    Bytes chunks = Chunk("fmt ", FormatData(1, channels, rate, bits));
    Append(chunks, Chunk("data", samples));
    return RiffWave(chunks);
}

}  // namespace soundtest
