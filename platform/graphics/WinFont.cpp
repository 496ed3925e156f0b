// FreeType behind the text calls. Every line is rendered glyph by glyph into a one-bit mask on
// the platform's metrics: a positive font height is the cell height (ascender - descender), the
// baseline lies at the ascender, and a character advances by its hinted advance, so a
// monospaced Japanese face gives half-width characters half the cell of full-width ones.
//
// Rendered glyphs are kept per face and size, keyed by the code-page-932 code, so text drawn
// every frame costs a lookup and a copy per character.
//
// The layer's dialogs show the host's names, which may hold characters neither the named face nor
// the Japanese gothic has (Hangul, emoji). Only there, such a character is drawn from an installed
// font that has it, found through fontconfig. The game's own text keeps to the two faces, so its
// pixels never depend on what else is installed.
#include "platform/graphics/WinFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>
#include <iconv.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/host/Host.h"

namespace {

bool FileExists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Names as the program gives them (UTF-8 here) and the installed files that stand in for them.
struct FaceMapEntry {
    const char* name;
    const char* file;
};

constexpr const char* kGothic = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
constexpr const char* kPGothic = "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf";
constexpr const char* kSans = kLatinFontFile;
constexpr const char* kSansMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
constexpr const char* kSerif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";

const FaceMapEntry FaceMap[] = {
    {"ＭＳ ゴシック", kGothic},   {"MS Gothic", kGothic},      {"ＭＳ 明朝", kGothic},
    {"MS Mincho", kGothic},       {"IPAゴシック", kGothic},    {"IPAGothic", kGothic},
    {"ＭＳ Ｐゴシック", kPGothic}, {"MS PGothic", kPGothic},    {"ＭＳ Ｐ明朝", kPGothic},
    {"MS PMincho", kPGothic},     {"MS UI Gothic", kPGothic},  {"メイリオ", kPGothic},
    {"Meiryo", kPGothic},         {"IPAPGothic", kPGothic},    {"IPA Pゴシック", kPGothic},
    {"Arial", kSans},             {"Tahoma", kSans},           {"Verdana", kSans},
    {"MS Sans Serif", kSans},     {"Courier New", kSansMono},  {"Courier", kSansMono},
    {"Consolas", kSansMono},      {"Terminal", kSansMono},     {"Times New Roman", kSerif},
};

// ASCII case-insensitive equality, with full-width and half-width spaces taken as equal, since
// projects spell the same face both ways.
std::string NormaliseFaceName(const std::string& utf8)
{
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        if (utf8.compare(i, 3, "\xE3\x80\x80") == 0) {   // ideographic space
            out += ' ';
            i += 2;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : static_cast<char>(c);
    }
    return out;
}

struct Glyph {
    int32_t nLeft = 0;      // from the pen position
    int32_t nTop = 0;       // from the top of the cell
    int32_t nWidth = 0;
    int32_t nRows = 0;
    int32_t nAdvance = 0;
    std::vector<uint8_t> vInk;   // nWidth * nRows, 1 = ink
};

struct SizedFace {
    FT_Face face = nullptr;
    FT_Face fallback = nullptr;   // null when the face is the fallback itself
    FT_Face latin = nullptr;      // the backslash's face, opened when first asked for
    bool bLatinTried = false;
    int32_t nHeight = 0;          // the size the faces were opened at
    int32_t nWidth = 0;
    int32_t nAscent = 0;
    int32_t nCellHeight = 0;
    std::unordered_map<uint16_t, Glyph> glyphs;          // by code-page-932 code
    std::unordered_map<uint32_t, Glyph> pointGlyphs;     // by code point (kLatinBackslash: the backslash)
    // The installed fonts opened at this size, by their place in the host font list; null when
    // one would not open.
    std::unordered_map<size_t, FT_Face> hostFaces;
};

// An installed font that may stand in for characters the two faces lack, with the characters it
// has: a bit per code point in pages of 256, by page. Kept apart from fontconfig, whose lists
// are let go as soon as they are read.
struct HostFont {
    std::string file;
    int index = 0;   // the face within the file
    std::vector<std::pair<uint32_t, std::array<FcChar32, FC_CHARSET_MAP_SIZE>>> pages;

    bool Has(uint32_t code) const
    {
        const uint32_t base = code & ~0xFFu;
        auto page = std::lower_bound(pages.begin(), pages.end(), base,
                                     [](const auto& entry, uint32_t value) { return entry.first < value; });
        if (page == pages.end() || page->first != base) return false;
        return (page->second[(code & 0xFF) >> 5] >> (code & 31)) & 1;
    }
};

// The key of the backslash drawn from the Latin face, beside every code point.
constexpr uint32_t kLatinBackslash = 0x80000000u | 0x5C;

}  // namespace

uint16_t NextCp932Char(const char* text, int32_t count, int32_t* length)
{
    const unsigned char lead = static_cast<unsigned char>(text[0]);
    const bool isLead = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
    if (isLead && count >= 2) {
        const unsigned char trail = static_cast<unsigned char>(text[1]);
        if ((trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFC)) {
            *length = 2;
            return static_cast<uint16_t>(lead << 8 | trail);
        }
    }
    *length = 1;
    return lead;
}

std::string FontFileForFace(const char* face)
{
    if (face != nullptr && face[0] != '\0') {
        const std::string name = NormaliseFaceName(Cp932ToUtf8(face));
        for (const auto& entry : FaceMap)
            if (NormaliseFaceName(entry.name) == name && FileExists(entry.file)) return entry.file;
    }
    return kFallbackFontFile;
}

struct cFreeTypeRasterizer::Impl {
    std::mutex lock;
    FT_Library library = nullptr;
    iconv_t decoder = reinterpret_cast<iconv_t>(-1);
    bool ready = false;
    std::map<std::tuple<std::string, int32_t, int32_t>, std::unique_ptr<SizedFace>> faces;
    // The font file of every face name asked for: finding it converts and compares names and
    // looks for the file on disk, too much for every line of text of every frame.
    std::map<std::string, std::string> faceFiles;
    // The installed fonts in fontconfig's order of preference for a plain sans-serif, listed once
    // when a dialog first shows a character the two faces lack. Listing them takes tens of
    // milliseconds, so it is done under its own lock, never under the renderer's, which the
    // game's text waits for; the list is written once, before hostFontsListed is set.
    std::mutex listLock;
    std::atomic<bool> hostFontsListed{false};
    std::vector<HostFont> hostFonts;
    // For every such character, the place in that list of the first font that has it (npos:
    // none has).
    std::unordered_map<uint32_t, size_t> hostFontOf;
    // Glyphs of one line that wait for the font list: drawn as the face's box this once, never
    // kept.
    std::deque<Glyph> stopgaps;

    ~Impl()
    {
        for (auto& [key, sized] : faces) {
            if (sized->face != nullptr) FT_Done_Face(sized->face);
            if (sized->fallback != nullptr) FT_Done_Face(sized->fallback);
            if (sized->latin != nullptr) FT_Done_Face(sized->latin);
            for (auto& [place, face] : sized->hostFaces)
                if (face != nullptr) FT_Done_Face(face);
        }
        if (decoder != reinterpret_cast<iconv_t>(-1)) iconv_close(decoder);
        if (library != nullptr) FT_Done_FreeType(library);
    }

    // Unicode of a code-page-932 character; 0 when the code has none.
    uint32_t ToUnicode(uint16_t code)
    {
        char in[2];
        size_t inLeft = 0;
        if (code > 0xFF) {
            in[0] = static_cast<char>(code >> 8);
            in[1] = static_cast<char>(code & 0xFF);
            inLeft = 2;
        } else {
            in[0] = static_cast<char>(code);
            inLeft = 1;
        }
        unsigned char out[8];
        char* inPtr = in;
        char* outPtr = reinterpret_cast<char*>(out);
        size_t outLeft = sizeof(out);
        iconv(decoder, nullptr, nullptr, nullptr, nullptr);
        if (iconv(decoder, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || outLeft != 4)
            return 0;
        return static_cast<uint32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
    }

    FT_Face OpenFace(const std::string& file, int32_t height, int32_t width, int index = 0)
    {
        FT_Face face = nullptr;
        if (FT_New_Face(library, file.c_str(), index, &face) != 0) return nullptr;
        FT_Size_RequestRec request{};
        // A positive height is the whole cell, a negative one the characters alone.
        request.type = height > 0 ? FT_SIZE_REQUEST_TYPE_CELL : FT_SIZE_REQUEST_TYPE_NOMINAL;
        request.height = static_cast<FT_Long>(height > 0 ? height : -height) * 64;
        request.width = static_cast<FT_Long>(width) * 64;
        if (FT_Request_Size(face, &request) != 0) {
            FT_Done_Face(face);
            return nullptr;
        }
        return face;
    }

    SizedFace* Find(const TEXTFONTSPEC& spec)
    {
        // Sizes from the program stay within what a screen can show.
        int32_t height = spec.nHeight == 0 ? 12 : spec.nHeight;
        if (height > 1024) height = 1024;
        if (height < -1024) height = -1024;
        int32_t width = spec.nWidth < 0 ? -spec.nWidth : spec.nWidth;
        if (width > 1024) width = 1024;
        const std::string faceName(spec.szFace, strnlen(spec.szFace, sizeof(spec.szFace)));
        auto known = faceFiles.find(faceName);
        if (known == faceFiles.end()) known = faceFiles.emplace(faceName, FontFileForFace(faceName.c_str())).first;
        const std::string& file = known->second;
        auto key = std::make_tuple(file, height, width);
        if (auto it = faces.find(key); it != faces.end()) return it->second.get();

        auto sized = std::make_unique<SizedFace>();
        sized->nHeight = height;
        sized->nWidth = width;
        sized->face = OpenFace(file, height, width);
        if (sized->face == nullptr && file != kFallbackFontFile) sized->face = OpenFace(kFallbackFontFile, height, width);
        if (sized->face == nullptr) return nullptr;
        if (file != kFallbackFontFile) sized->fallback = OpenFace(kFallbackFontFile, height, width);

        const FT_Size_Metrics& metrics = sized->face->size->metrics;
        const int32_t ascent = static_cast<int32_t>((metrics.ascender + 32) >> 6);
        const int32_t descent = static_cast<int32_t>((-metrics.descender + 32) >> 6);
        if (height > 0) {
            // The cell is exactly the height asked for; the baseline divides it as the face does.
            const int64_t units = static_cast<int64_t>(sized->face->ascender) - sized->face->descender;
            sized->nCellHeight = height;
            sized->nAscent = units > 0 ? static_cast<int32_t>((static_cast<int64_t>(height) * sized->face->ascender +
                                                               units / 2) / units)
                                       : height;
        } else {
            sized->nAscent = ascent;
            sized->nCellHeight = ascent + descent;
        }
        SizedFace* result = sized.get();
        faces.emplace(std::move(key), std::move(sized));
        return result;
    }

    const Glyph& GlyphFor(SizedFace& sized, uint16_t code)
    {
        if (auto it = sized.glyphs.find(code); it != sized.glyphs.end()) return it->second;
        Glyph glyph;
        if (code >= 0x20 && code != 0x7F) glyph = RenderGlyph(sized, sized.face, ToUnicode(code));
        return sized.glyphs.emplace(code, std::move(glyph)).first->second;
    }

    // needsList is set when a glyph waits for the list of installed fonts.
    const Glyph& GlyphForCodePoint(SizedFace& sized, uint32_t code, bool backslash, bool* needsList)
    {
        const uint32_t key = backslash && code == 0x5C ? kLatinBackslash : code;
        if (auto it = sized.pointGlyphs.find(key); it != sized.pointGlyphs.end()) return it->second;
        Glyph glyph;
        if (key == kLatinBackslash) {
            if (!sized.bLatinTried) {
                sized.bLatinTried = true;
                sized.latin = OpenFace(kLatinFontFile, sized.nHeight, sized.nWidth);
            }
            // Without the Latin face, the full-width reverse solidus of the Japanese faces.
            glyph = sized.latin != nullptr ? RenderGlyph(sized, sized.latin, 0x5C) : RenderGlyph(sized, sized.face, 0xFF3C);
        } else if (code >= 0x20 && code != 0x7F) {
            bool waits = false;
            glyph = RenderGlyph(sized, sized.face, code, &waits);
            if (waits) {
                *needsList = true;
                stopgaps.push_back(std::move(glyph));
                return stopgaps.back();
            }
        }
        return sized.pointGlyphs.emplace(key, std::move(glyph)).first->second;
    }

    // The installed fonts that can stand in for missing characters: scalable ones drawn in
    // outlines (a colour font's pictures have no one-bit form), best sans-serif first.
    void ListHostFonts()
    {
        std::lock_guard<std::mutex> guard(listLock);
        if (hostFontsListed.load(std::memory_order_acquire)) return;
        std::vector<HostFont> listed;
        ListHostFontsInto(listed);
        hostFonts = std::move(listed);
        hostFontsListed.store(true, std::memory_order_release);
    }

    static void ListHostFontsInto(std::vector<HostFont>& fonts)
    {
        FcConfig* config = FcInitLoadConfigAndFonts();
        if (config == nullptr) return;
        FcFontSet* sorted = nullptr;
        if (FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"))) {
            FcConfigSubstitute(config, pattern, FcMatchPattern);
            FcDefaultSubstitute(pattern);
            FcResult result = FcResultNoMatch;
            sorted = FcFontSort(config, pattern, FcFalse, nullptr, &result);
            FcPatternDestroy(pattern);
        }
        for (int i = 0; sorted != nullptr && i < sorted->nfont; ++i) {
            FcPattern* font = sorted->fonts[i];
            FcChar8* file = nullptr;
            FcCharSet* charset = nullptr;
            FcBool scalable = FcFalse, outline = FcFalse, colour = FcFalse;
            int index = 0;
            if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch ||
                FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch)
                continue;
            FcPatternGetBool(font, FC_SCALABLE, 0, &scalable);
            FcPatternGetBool(font, FC_OUTLINE, 0, &outline);
            FcPatternGetBool(font, FC_COLOR, 0, &colour);
            FcPatternGetInteger(font, FC_INDEX, 0, &index);
            if (!scalable || !outline || colour) continue;
            HostFont host{reinterpret_cast<const char*>(file), index, {}};
            FcChar32 map[FC_CHARSET_MAP_SIZE];
            FcChar32 next = 0;
            for (FcChar32 base = FcCharSetFirstPage(charset, map, &next); base != FC_CHARSET_DONE;
                 base = FcCharSetNextPage(charset, map, &next)) {
                host.pages.emplace_back(base, std::array<FcChar32, FC_CHARSET_MAP_SIZE>{});
                std::copy(map, map + FC_CHARSET_MAP_SIZE, host.pages.back().second.begin());
            }
            fonts.push_back(std::move(host));
        }
        if (sorted != nullptr) FcFontSetDestroy(sorted);
        FcConfigDestroy(config);
    }

    // The face of an installed font, at the sized face's size, that has the code point; null
    // when none has (or it would not open). Only once the fonts are listed.
    FT_Face HostFaceFor(SizedFace& sized, uint32_t unicode)
    {
        auto known = hostFontOf.find(unicode);
        if (known == hostFontOf.end()) {
            size_t place = std::string::npos;
            for (size_t i = 0; i < hostFonts.size() && place == std::string::npos; ++i)
                if (hostFonts[i].Has(unicode)) place = i;
            known = hostFontOf.emplace(unicode, place).first;
        }
        if (known->second == std::string::npos) return nullptr;
        auto opened = sized.hostFaces.find(known->second);
        if (opened == sized.hostFaces.end()) {
            const HostFont& font = hostFonts[known->second];
            FT_Face face = OpenFace(font.file, sized.nHeight, sized.nWidth, font.index);
            opened = sized.hostFaces.emplace(known->second, face).first;
        }
        return opened->second;
    }

    // The glyph of a code point from the given face, or from the fallback when the face lacks
    // it, or (given waitsForList) from an installed font when the fallback lacks it too, which
    // sets *waitsForList while the fonts are not listed yet; 0 is no character. Its cell is the
    // sized face's, whichever face draws it.
    Glyph RenderGlyph(SizedFace& sized, FT_Face face, uint32_t unicode, bool* waitsForList = nullptr)
    {
        Glyph glyph;
        FT_UInt index = unicode != 0 ? FT_Get_Char_Index(face, unicode) : 0;
        if (index == 0 && unicode != 0 && sized.fallback != nullptr) {
            const FT_UInt other = FT_Get_Char_Index(sized.fallback, unicode);
            if (other != 0) {
                face = sized.fallback;
                index = other;
            }
        }
        if (index == 0 && unicode != 0 && waitsForList != nullptr) {
            if (!hostFontsListed.load(std::memory_order_acquire)) {
                *waitsForList = true;
            } else if (FT_Face host = HostFaceFor(sized, unicode)) {
                const FT_UInt other = FT_Get_Char_Index(host, unicode);
                if (other != 0) {
                    face = host;
                    index = other;
                }
            }
        }
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0) {
            const FT_GlyphSlot slot = face->glyph;
            const FT_Bitmap& bitmap = slot->bitmap;
            glyph.nAdvance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
            glyph.nLeft = slot->bitmap_left;
            glyph.nTop = sized.nAscent - slot->bitmap_top;
            glyph.nWidth = static_cast<int32_t>(bitmap.width);
            glyph.nRows = static_cast<int32_t>(bitmap.rows);
            glyph.vInk.assign(static_cast<size_t>(glyph.nWidth) * glyph.nRows, 0);
            for (int32_t y = 0; y < glyph.nRows; ++y) {
                const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
                for (int32_t x = 0; x < glyph.nWidth; ++x) {
                    bool ink;
                    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                        ink = (row[x >> 3] >> (7 - (x & 7))) & 1;
                    else
                        ink = row[x] >= 128;   // a grey embedded bitmap: no half tones here
                    glyph.vInk[static_cast<size_t>(y) * glyph.nWidth + x] = ink ? 1 : 0;
                }
            }
        }
        return glyph;
    }

    // The glyphs side by side in one mask of the face's cell height.
    static void Compose(const SizedFace& sized, const std::vector<const Glyph*>& glyphs, TEXTMASK* mask)
    {
        int64_t width = 0;
        for (const Glyph* glyph : glyphs) width += glyph->nAdvance;
        if (width > 8192) width = 8192;   // far beyond any surface the text can land on
        mask->nWidth = static_cast<int32_t>(width);
        mask->nHeight = sized.nCellHeight;
        mask->vCoverage.assign(static_cast<size_t>(mask->nWidth) * mask->nHeight, 0);
        int32_t pen = 0;
        for (const Glyph* glyph : glyphs) {
            for (int32_t y = 0; y < glyph->nRows; ++y) {
                const int32_t my = glyph->nTop + y;
                if (my < 0 || my >= mask->nHeight) continue;
                for (int32_t x = 0; x < glyph->nWidth; ++x) {
                    const int32_t mx = pen + glyph->nLeft + x;
                    if (mx < 0 || mx >= mask->nWidth) continue;
                    if (glyph->vInk[static_cast<size_t>(y) * glyph->nWidth + x])
                        mask->vCoverage[static_cast<size_t>(my) * mask->nWidth + mx] = 1;
                }
            }
            pen += glyph->nAdvance;
            if (pen >= mask->nWidth) break;
        }
    }

    // Under the renderer's lock, the glyphs that collect picks from the font's sized face, laid
    // out into the mask. False when the renderer or the font is not there.
    template <class Collect>
    bool Render(const TEXTFONTSPEC& font, TEXTMASK* mask, Collect collect)
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!ready) return false;
        TEXTFONTSPEC spec = font;
        spec.szFace[sizeof(spec.szFace) - 1] = '\0';
        SizedFace* sized = Find(spec);
        if (sized == nullptr) return false;
        std::vector<const Glyph*> glyphs;
        stopgaps.clear();
        collect(*sized, glyphs);
        Compose(*sized, glyphs, mask);
        return true;
    }
};

cFreeTypeRasterizer::cFreeTypeRasterizer() : m_pImpl(std::make_unique<Impl>())
{
    if (FT_Init_FreeType(&m_pImpl->library) != 0) {
        m_pImpl->library = nullptr;
        return;
    }
    m_pImpl->decoder = iconv_open("UTF-32LE", "CP932");
    if (m_pImpl->decoder == reinterpret_cast<iconv_t>(-1)) return;
    FT_Face probe = nullptr;
    if (FT_New_Face(m_pImpl->library, kFallbackFontFile, 0, &probe) != 0) return;
    FT_Done_Face(probe);
    m_pImpl->ready = true;
}

cFreeTypeRasterizer::~cFreeTypeRasterizer() = default;

bool cFreeTypeRasterizer::Ready() const
{
    return m_pImpl->ready;
}

bool cFreeTypeRasterizer::RenderLine(const TEXTFONTSPEC& font, const char* text, int32_t count, TEXTMASK* mask)
{
    if (mask == nullptr) return false;
    *mask = TEXTMASK{};
    if (text == nullptr) return false;
    if (count < 0) count = static_cast<int32_t>(std::strlen(text));
    // First the glyphs, then the ink.
    return m_pImpl->Render(font, mask, [&](SizedFace& sized, std::vector<const Glyph*>& glyphs) {
        for (int32_t at = 0; at < count;) {
            int32_t length = 1;
            const uint16_t code = NextCp932Char(text + at, count - at, &length);
            at += length;
            if (code == 0) break;
            glyphs.push_back(&m_pImpl->GlyphFor(sized, code));
        }
    });
}

bool cFreeTypeRasterizer::RenderCodePoints(const TEXTFONTSPEC& font, const uint32_t* codes, int32_t count, bool bBackslash,
                                           TEXTMASK* mask)
{
    if (mask == nullptr) return false;
    *mask = TEXTMASK{};
    if (codes == nullptr || count < 0) return false;
    bool needsList = false;
    auto collect = [&](SizedFace& sized, std::vector<const Glyph*>& glyphs) {
        for (int32_t i = 0; i < count && codes[i] != 0; ++i)
            glyphs.push_back(&m_pImpl->GlyphForCodePoint(sized, codes[i], bBackslash, &needsList));
    };
    if (!m_pImpl->Render(font, mask, collect)) return false;
    if (!needsList) return true;
    // A character neither face has: list the installed fonts (once, outside the renderer's
    // lock) and draw the line again.
    m_pImpl->ListHostFonts();
    *mask = TEXTMASK{};
    return m_pImpl->Render(font, mask, collect);
}

bool InstallFontRasterizer()
{
    static std::once_flag once;
    static cFreeTypeRasterizer* installed = nullptr;
    std::call_once(once, [] {
        auto* rasterizer = new cFreeTypeRasterizer();   // lives as long as the program
        if (rasterizer->Ready()) {
            installed = rasterizer;
            SetTextRasterizer(rasterizer);
        } else {
            delete rasterizer;
        }
    });
    return installed != nullptr;
}
