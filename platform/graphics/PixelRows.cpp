// The row loops work on 32 bytes of pixels at a time through the compiler's vector types, so the
// same source gives plain SSE2 code on any x86-64 processor and AVX2 code where the processor has
// it (each loop is built twice and the loader picks one). Every lane does the scalar formula of
// the loop's tail, so results never depend on the processor.
#include "platform/graphics/PixelRows.h"

#include <atomic>

// The vector helpers are inlined into each build of a loop; none crosses a call boundary, so the
// calling convention of wide vectors does not matter here.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

// Set by ForceGeneralPixelPaths and read, with relaxed ordering, through GeneralPixelPathsForced;
// none of the row loops below tests it.
std::atomic<bool> g_bForceGeneral{false};

// (Not under ThreadSanitizer: the clones' resolver runs when the program is loaded, before the
// sanitizer is ready for the instrumented code.)
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define PIXEL_ROW_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define PIXEL_ROW_CLONES
#endif
// Forcing the helpers inline gives each target clone its own copy built for that clone's
// instruction set, instead of a call into one default-built helper.
#define PIXEL_ROW_INLINE inline __attribute__((always_inline))

// 32-byte vectors: 32 lanes of 8 bits, 16 of 16 bits or 8 of 32 bits, matching the stride of each
// loop that uses them.
typedef uint8_t V8 __attribute__((vector_size(32)));
typedef uint16_t V16 __attribute__((vector_size(32)));
typedef uint32_t V32 __attribute__((vector_size(32)));
// Half width, eight 16-bit lanes, so that __builtin_convertvector can widen one load into a V32 of
// eight 32-bit lanes.
typedef uint16_t V16x8 __attribute__((vector_size(16)));

template <class V>
PIXEL_ROW_INLINE V Load(const void* p)
{
    // memcpy lets rows start at any address and avoids aliasing the pixel type through the vector
    // type, so callers need no alignment.
    V v;
    std::memcpy(&v, p, sizeof(V));
    return v;
}

template <class V>
PIXEL_ROW_INLINE void Store(void* p, V v)
{
    std::memcpy(p, &v, sizeof(V));
}

// Lanes whose masked value is the key keep the destination, the others take the source.
template <class V, class T>
PIXEL_ROW_INLINE void CopyKeyedRow(T* dst, const T* src, int32_t n, T key, T mask)
{
    // 32 lanes for bytes, 16 for 16-bit pixels, 8 for 32-bit pixels.
    constexpr int32_t kLanes = static_cast<int32_t>(sizeof(V) / sizeof(T));
    int32_t i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        const V s = Load<V>(src + i);
        // A vector comparison gives all bits set in true lanes and zero in false ones, so the cast
        // turns it into a select mask for the blend below.
        const V hole = reinterpret_cast<V>((s & mask) == key);
        const V d = Load<V>(dst + i);
        Store<V>(dst + i, (d & hole) | (s & ~hole));
    }
    // The scalar tail takes the n % kLanes pixels left over. For example, 37 bytes are one 32-lane
    // step and five scalar steps.
    for (; i < n; ++i)
        if ((src[i] & mask) != key) dst[i] = src[i];
}

// Widening to 8 bits and narrowing back loses a step of the plain mean except where both
// channels widen exactly (5 bits: 0 and 31; 6 bits: the multiples of 21): the mean is
// (a + b - 1) >> 1, or (a + b) >> 1 when both are exact and a + b is even. Bits 0x0821 (the low
// bit of each channel) mark the exact channels.
template <class V>
PIXEL_ROW_INLINE V Exact565(V p)
{
    // Each lane gets a channel's low bit set when that channel widens exactly. For example, green
    // 21 (0x02A0) sets 0x0020, and blue 16 sets nothing.
    const V r = p & 0xF800, g = p & 0x07E0, b = p & 0x001F;
    V e = reinterpret_cast<V>((r == 0) | (r == 0xF800)) & 0x0800;
    e |= reinterpret_cast<V>((g == 0) | (g == (21 << 5)) | (g == (42 << 5)) | (g == (63 << 5))) & 0x0020;
    e |= reinterpret_cast<V>((b == 0) | (b == 31)) & 0x0001;
    return e;
}

template <class V>
PIXEL_ROW_INLINE V Mix565(V s, V d)
{
    // Per-channel floor((s + d) / 2) with no carry between channels: 0xF7DE clears each channel's
    // low bit before the shift so it cannot fall into the channel below. For example, blue 3 and 6
    // gives 2 + (4 >> 1) = 4.
    const V floorMean = (s & d) + (((s ^ d) & 0xF7DE) >> 1);
    // Bits set where the two low bits agree, which means that channel's sum is even.
    const V even = ~(s ^ d) & 0x0821;
    // Subtracts 1 from each even-sum channel unless both inputs are exact. For example, blue 2 and
    // 4 gives 3 - 1 = 2. No borrow crosses channels: a channel's floor mean is 0 only when both
    // values are 0, and 0 counts as exact.
    return floorMean - (even & ~(Exact565(s) & Exact565(d)));
}

// Bit replication maps the full ranges onto each other: 31 gives 255 and 16 gives 132; Widen6 maps
// 63 to 255.
PIXEL_ROW_INLINE uint32_t Widen5(uint32_t c) { return (c << 3) | (c >> 2); }
PIXEL_ROW_INLINE uint32_t Widen6(uint32_t c) { return (c << 2) | (c >> 4); }

} // namespace

namespace gfx {

void ForceGeneralPixelPaths(bool force) { g_bForceGeneral = force; }
bool GeneralPixelPathsForced() { return g_bForceGeneral.load(std::memory_order_relaxed); }

namespace rows {

PIXEL_ROW_CLONES void CopyKeyed8(uint8_t* dst, const uint8_t* src, int32_t n, uint8_t key)
{
    // A mask of 0xFF compares every bit of the byte with the key.
    CopyKeyedRow<V8, uint8_t>(dst, src, n, key, 0xFF);
}

PIXEL_ROW_CLONES void CopyKeyed16(uint16_t* dst, const uint16_t* src, int32_t n, uint16_t key, uint16_t mask)
{
    CopyKeyedRow<V16, uint16_t>(dst, src, n, key, mask);
}

PIXEL_ROW_CLONES void CopyKeyed32(uint32_t* dst, const uint32_t* src, int32_t n, uint32_t key, uint32_t mask)
{
    CopyKeyedRow<V32, uint32_t>(dst, src, n, key, mask);
}

// Drops green's lowest bit to turn 5-6-5 into 5-5-5: the shift moves red to bits 10-14 and green's
// top five bits to 5-9, and blue stays. For example, 0xFFFF gives 0x7FFF | alpha.
PIXEL_ROW_CLONES void TextureFromR5G6B5(uint16_t* dst, const uint16_t* src, int32_t n, uint16_t alpha)
{
    int32_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const V16 p = Load<V16>(src + i);
        Store<V16>(dst + i, ((p >> 1) & 0x7FE0) | (p & 0x001F) | alpha);
    }
    for (; i < n; ++i) dst[i] = static_cast<uint16_t>(((src[i] >> 1) & 0x7FE0) | (src[i] & 0x001F) | alpha);
}

// The reverse: red and green shift back up, green's low bit comes back as 0, and bit 15 is shifted
// out. For example, 0x7FFF gives 0xFFDF.
PIXEL_ROW_CLONES void R5G6B5FromTexture(uint16_t* dst, const uint16_t* src, int32_t n)
{
    int32_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const V16 p = Load<V16>(src + i);
        Store<V16>(dst + i, ((p << 1) & 0xFFC0) | (p & 0x001F));
    }
    for (; i < n; ++i) dst[i] = static_cast<uint16_t>(((src[i] << 1) & 0xFFC0) | (src[i] & 0x001F));
}

PIXEL_ROW_CLONES void Or16(uint16_t* dst, const uint16_t* src, int32_t n, uint16_t bits)
{
    int32_t i = 0;
    for (; i + 16 <= n; i += 16) Store<V16>(dst + i, Load<V16>(src + i) | bits);
    for (; i < n; ++i) dst[i] = static_cast<uint16_t>(src[i] | bits);
}

// The key is tested on a third row, test, not on src: dst keeps its pixel wherever test matches
// the key.
PIXEL_ROW_CLONES void CopyKeyedBy16(uint16_t* dst, const uint16_t* src, const uint16_t* test, int32_t n,
                                    uint16_t key, uint16_t mask)
{
    int32_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const V16 hole = reinterpret_cast<V16>((Load<V16>(test + i) & mask) == key);
        Store<V16>(dst + i, (Load<V16>(dst + i) & hole) | (Load<V16>(src + i) & ~hole));
    }
    for (; i < n; ++i)
        if ((test[i] & mask) != key) dst[i] = src[i];
}

// dst pixels equal to the key take src whole. When keyed, src pixels equal to the key leave dst
// alone, and that test wins over the dst test in both paths. All other pixels get Mix565's mean.
PIXEL_ROW_CLONES void MixHalf565(uint16_t* dst, const uint16_t* src, int32_t n, uint16_t key, bool keyed)
{
    int32_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const V16 s = Load<V16>(src + i), d = Load<V16>(dst + i);
        V16 out = Mix565(s, d);
        const V16 dKey = reinterpret_cast<V16>(d == key);
        out = (out & ~dKey) | (s & dKey);
        if (keyed) {
            const V16 sKey = reinterpret_cast<V16>(s == key);
            out = (out & ~sKey) | (d & sKey);
        }
        Store<V16>(dst + i, out);
    }
    for (; i < n; ++i) {
        const uint16_t s = src[i], d = dst[i];
        if (keyed && s == key) continue;
        if (d == key) {
            dst[i] = s;
            continue;
        }
        const uint32_t floorMean = (s & d) + (((s ^ d) & 0xF7DEu) >> 1);
        const uint32_t even = ~static_cast<uint32_t>(s ^ d) & 0x0821u;
        auto exact = [](uint32_t p) {
            const uint32_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
            return ((r == 0 || r == 31) ? 0x0800u : 0u) | ((g % 21 == 0) ? 0x0020u : 0u) | ((b == 0 || b == 31) ? 1u : 0u);
        };
        dst[i] = static_cast<uint16_t>(floorMean - (even & ~(exact(s) & exact(d))));
    }
}

// Averages only the low 24 bits, byte by byte (0xFEFEFEFE stops carries between bytes), and always
// keeps dst's top byte. Keys are compared on all 32 bits, including the top byte.
PIXEL_ROW_CLONES void MixHalf32(uint32_t* dst, const uint32_t* src, int32_t n, uint32_t key, bool keyed)
{
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const V32 s = Load<V32>(src + i), d = Load<V32>(dst + i);
        V32 out = (d & 0xFF000000u) | (((s & d) + (((s ^ d) & 0xFEFEFEFEu) >> 1)) & 0x00FFFFFFu);
        const V32 dKey = reinterpret_cast<V32>(d == key);
        out = (out & ~dKey) | (((d & 0xFF000000u) | (s & 0x00FFFFFFu)) & dKey);
        if (keyed) {
            const V32 sKey = reinterpret_cast<V32>(s == key);
            out = (out & ~sKey) | (d & sKey);
        }
        Store<V32>(dst + i, out);
    }
    for (; i < n; ++i) {
        const uint32_t s = src[i], d = dst[i];
        if (keyed && s == key) continue;
        if (d == key)
            dst[i] = (d & 0xFF000000u) | (s & 0x00FFFFFFu);
        else
            dst[i] = (d & 0xFF000000u) | (((s & d) + (((s ^ d) & 0xFEFEFEFEu) >> 1)) & 0x00FFFFFFu);
    }
}

// v * 255 / 31 and v * 255 / 63, truncated, for every 5- and 6-bit v.
template <class V>
PIXEL_ROW_INLINE V Widen5Exact(V v)
{
    // Truncated v * 255 / 31 without a division. It differs from Widen5's replication: 1 gives 8
    // (1053 >> 7), while 16 gives 131 here against 132 there.
    return (v * 1053) >> 7;
}
template <class V>
PIXEL_ROW_INLINE V Widen6Exact(V v)
{
    // For example, 1 gives 262 >> 6 = 4, and 63 gives 16320 >> 6 = 255.
    return (v * 259 + 3) >> 6;
}

// Per-column sums for averaging rows: red sits at bits 16+ and blue at bits 0+ of rb, green is in
// g, and the count is in n. Each channel adds at most 255 per row, so blue stays clear of red's
// half for up to 257 added pixels per column.
PIXEL_ROW_CLONES void AddColumns32(uint32_t* rb, uint32_t* g, uint32_t* n, const uint32_t* src, int32_t count,
                                   uint32_t key, bool keyed)
{
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const V32 p = Load<V32>(src + i);
        // keep is all ones for counted lanes; V32{} - 1 gives all ones when unkeyed. keep & 1 then
        // adds 1 to n for each counted pixel.
        const V32 keep = keyed ? reinterpret_cast<V32>(p != key) : V32{} - 1;
        Store<V32>(rb + i, Load<V32>(rb + i) + (p & 0x00FF00FFu & keep));
        Store<V32>(g + i, Load<V32>(g + i) + ((p >> 8) & 0xFFu & keep));
        Store<V32>(n + i, Load<V32>(n + i) + (keep & 1u));
    }
    for (; i < count; ++i) {
        const uint32_t p = src[i];
        if (keyed && p == key) continue;
        rb[i] += p & 0x00FF00FFu;
        g[i] += (p >> 8) & 0xFFu;
        n[i] += 1;
    }
}

// Widens each channel with the truncating formulas before adding, so the sums have the same layout
// as AddColumns32's. The key is compared with the zero-extended 16-bit pixel.
PIXEL_ROW_CLONES void AddColumns565(uint32_t* rb, uint32_t* g, uint32_t* n, const uint16_t* src, int32_t count,
                                    uint32_t key, bool keyed)
{
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const V32 p = __builtin_convertvector(Load<V16x8>(src + i), V32);
        const V32 keep = keyed ? reinterpret_cast<V32>(p != key) : V32{} - 1;
        const V32 wr = Widen5Exact((p >> 11) & 31u), wg = Widen6Exact((p >> 5) & 63u), wb = Widen5Exact(p & 31u);
        Store<V32>(rb + i, Load<V32>(rb + i) + (((wr << 16) | wb) & keep));
        Store<V32>(g + i, Load<V32>(g + i) + (wg & keep));
        Store<V32>(n + i, Load<V32>(n + i) + (keep & 1u));
    }
    for (; i < count; ++i) {
        const uint32_t p = src[i];
        if (keyed && p == key) continue;
        rb[i] += Widen5Exact((p >> 11) & 31u) << 16 | Widen5Exact(p & 31u);
        g[i] += Widen6Exact((p >> 5) & 63u);
        n[i] += 1;
    }
}

// Replaces the low 24 bits of each pixel with rgb by OR and keeps each pixel's own top byte.
PIXEL_ROW_CLONES void FillKeepTop32(uint32_t* dst, int32_t n, uint32_t rgb)
{
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) Store<V32>(dst + i, (Load<V32>(dst + i) & 0xFF000000u) | rgb);
    for (; i < n; ++i) dst[i] = (dst[i] & 0xFF000000u) | rgb;
}

PIXEL_ROW_CLONES void ArgbFromX8R8G8B8(uint32_t* dst, const uint32_t* src, int32_t n)
{
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) Store<V32>(dst + i, Load<V32>(src + i) | 0xFF000000u);
    for (; i < n; ++i) dst[i] = src[i] | 0xFF000000u;
}

// The same bit replication as Widen5 and Widen6, written inline on eight lanes.
PIXEL_ROW_CLONES void ArgbFromR5G6B5(uint32_t* dst, const uint16_t* src, int32_t n)
{
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const V32 p = __builtin_convertvector(Load<V16x8>(src + i), V32);
        const V32 r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
        Store<V32>(dst + i, 0xFF000000u | ((r << 3) | (r >> 2)) << 16 | ((g << 2) | (g >> 4)) << 8 | (b << 3) | (b >> 2));
    }
    for (; i < n; ++i) {
        const uint32_t p = src[i];
        dst[i] = 0xFF000000u | Widen5((p >> 11) & 31) << 16 | Widen6((p >> 5) & 63) << 8 | Widen5(p & 31);
    }
}

// Bit 15 is ignored, and every channel, green included, widens from 5 bits.
PIXEL_ROW_CLONES void ArgbFromX1R5G5B5(uint32_t* dst, const uint16_t* src, int32_t n)
{
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const V32 p = __builtin_convertvector(Load<V16x8>(src + i), V32);
        const V32 r = (p >> 10) & 31, g = (p >> 5) & 31, b = p & 31;
        Store<V32>(dst + i, 0xFF000000u | ((r << 3) | (r >> 2)) << 16 | ((g << 3) | (g >> 2)) << 8 | (b << 3) | (b >> 2));
    }
    for (; i < n; ++i) {
        const uint32_t p = src[i];
        dst[i] = 0xFF000000u | Widen5((p >> 10) & 31) << 16 | Widen5((p >> 5) & 31) << 8 | Widen5(p & 31);
    }
}

// Any byte value indexes table, so it must hold 256 entries.
void ArgbFromP8(uint32_t* dst, const uint8_t* src, int32_t n, const uint32_t* table)
{
    // Four look-ups before their four stores, so the loads of one group overlap.
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const uint32_t a = table[src[i]], b = table[src[i + 1]], c = table[src[i + 2]], d = table[src[i + 3]];
        dst[i] = a;
        dst[i + 1] = b;
        dst[i + 2] = c;
        dst[i + 3] = d;
    }
    for (; i < n; ++i) dst[i] = table[src[i]];
}

// Destination positions first .. first + count - 1 map to source index floor(p * source / dest),
// stepped as a quotient and remainder so each step needs no division. For example, source 3, dest
// 5, first 0 gives 0, 0, 1, 1, 2; mirrored, 2, 2, 1, 1, 0.
void cStepper::Build(int64_t first, int32_t count, int64_t source, int64_t dest, bool mirror)
{
    m_vOffsets.resize(static_cast<size_t>(count > 0 ? count : 0));
    // Returns before stepping when count or dest is not positive, with the vector already holding
    // max(count, 0) entries.
    if (count <= 0 || dest <= 0) return;
    int64_t q = first * source / dest, r = first * source % dest;
    const int64_t qStep = source / dest, rStep = source % dest;
    for (int32_t k = 0; k < count; ++k) {
        m_vOffsets[static_cast<size_t>(k)] = static_cast<int32_t>(mirror ? source - 1 - q : q);
        q += qStep;
        r += rStep;
        // rStep is below dest and r starts below dest, so one subtraction keeps r in [0, dest).
        if (r >= dest) {
            r -= dest;
            ++q;
        }
    }
}

} // namespace rows
} // namespace gfx
