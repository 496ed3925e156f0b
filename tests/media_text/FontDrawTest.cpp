/*
 * Tests text drawing in every graphics mode: fonts are built with `MakeFont`, text is drawn with
 * `FontDraw` and its box and window variants, and each glyph cell is compared with the expected
 * ink through `ExpectCell`, `CountRaw` and raw pixel reads. Cached fonts are also checked through
 * their glyph sheets, including how the added-glyph sheet grows and what happens once it is full.
 * Digit strips, back-buffer targets, device loss with the font trace log, and 8-bit palette
 * indices are covered too. Each suite runs once per mode from `AllModes`, `Direct3DModes` or an
 * 8-bit filter.
 */
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TextTestSupport.h"
#include "core/Log.h"
#include "media/graphics/DDBlitEffects.h"
#include "media/graphics/DDBlt.h"
#include "media/graphics/DDFill.h"
#include "media/graphics/DeviceRestore.h"
#include "platform/graphics/GraphicsControl.h"
#include "tests/platform_graphics/BmpFixture.h"

namespace {

// One font shape: the four numbers go to `MakeFont` in order, as glyph height, cell advance, line
// height and the cache flag that gives the font glyph sheets.
struct FontCase {
    const char* name;
    int32_t nHeight, nAdvance, nLineHeight, nCache;
};

// The program's three fonts, the first two with and without their glyph sheets.
const FontCase kFonts[] = {
    {"Font10", 9, 10, 10, 0}, {"Font10Cached", 9, 10, 10, 1}, {"Font16", 16, 16, 16, 0},
    {"Font16Cached", 16, 16, 16, 1}, {"Font30", 30, 32, 32, 0},
};

}  // namespace

using FontDrawTest = TextTest;

TEST_P(FontDrawTest, GlyphsLandOnTheGridInTheTextColour)
{
    for (const FontCase& fc : kFonts) {
        // The last argument of `NewSurface` picks the surface's memory, named in the trace as
        // video for 0 and system for 1.
        for (int32_t memory : {0, 1}) {
            SCOPED_TRACE(std::string(fc.name) + (memory ? " system" : " video"));
            cFont* font = MakeFont(fc.nHeight, fc.nAdvance, fc.nLineHeight, fc.nCache);
            DDSURFACEDATA* dest = NewSurface(256, 100, 0, memory);
            DDFillRect(dest, 0, 0, 256, 100, kBackColour);
            // Pixel reads are masked with `ColourBits` throughout, so only the colour bits take
            // part in a comparison.
            const uint32_t back = Get(dest, 0, 0) & ColourBits(dest);
            const uint32_t text = PaletteRaw(dest, kTextColour);
            // If the fill and text colours mapped to the same raw value, every ink check below
            // would pass without any drawing.
            ASSERT_NE(back, text);
            // A double-byte character takes one cell, like a single byte; a space takes one
            // without ink; the ideographic space likewise.
            FontDraw(font, dest, 20, 10, "Aあ 漢\nｱ　B");
            // Worked example for Font30 (a=32, l=32): 漢 is the fourth cell at x 20+96=116, and the
            // second line starts at y 42.
            const int32_t a = fc.nAdvance, l = fc.nLineHeight;
            ExpectCell(dest, font, 20, 10, "A", text, back, "A");
            ExpectCell(dest, font, 20 + a, 10, "あ", text, back, "hiragana");
            // The space is the third cell of line one and must carry no text pixel.
            EXPECT_EQ(CountRaw(dest, 20 + 2 * a, 10, a, l, text), 0) << "space";
            ExpectCell(dest, font, 20 + 3 * a, 10, "漢", text, back, "kanji (added to the sheet when cached)");
            ExpectCell(dest, font, 20, 10 + l, "ｱ", text, back, "half-width katakana");
            // ｱ takes one cell, so the ideographic space sits in the second cell of line two.
            EXPECT_EQ(CountRaw(dest, 20 + a, 10 + l, a, l, text), 0) << "ideographic space";
            ExpectCell(dest, font, 20 + 2 * a, 10 + l, "B", text, back, "second line");
            // Nothing else changed.
            EXPECT_EQ(CountRaw(dest, 0, 0, 256, 10, text), 0);
            // Rows below both lines; for Font30 they start at y 74 and run 26 rows to the bottom.
            EXPECT_EQ(CountRaw(dest, 0, 10 + 2 * l, 256, 100 - 10 - 2 * l, text), 0);
        }
    }
}

TEST_P(FontDrawTest, CachedTextIsDrawnFromTheSheets)
{
    cFont* font = MakeFont(16, 16, 16, 1);
    ASSERT_NE(font->m_lpFastFont_Half, nullptr);
    ASSERT_NE(font->m_lpFastFont_FullAdd, nullptr);
    // The count of the added-glyph sheet right after creation; later additions are measured
    // against it.
    const int32_t prefilled = font->m_lpFastFont_FullAdd->m_nCount;
    EXPECT_EQ(prefilled, 256);
    // Half-width katakana 0xB1 sits in cell 177 of the half-width sheet.
    DDSURFACEDATA* half = &font->m_lpFastFont_Half->m_SheetSD;
    // A 16-pixel sheet with 16 cells per row: cell 177 is column 1, row 11, so x 16 and y 176.
    ExpectCell(half, font, (177 % 16) * 16, (177 / 16) * 16, "ｱ", PaletteRaw(half, kTextColour),
               Get(half, 0, 0) & ColourBits(half), "sheet cell 177");
    // A prefilled character is found, a new one takes the next cell, a known one does not.
    DDSURFACEDATA* dest = NewSurface(64, 16, 0, 0);
    FontDraw(font, dest, 0, 0, "あ");
    // あ is among the prefilled glyphs, so drawing it must not add a cell.
    EXPECT_EQ(font->m_lpFastFont_FullAdd->m_nCount, prefilled);
    FontDraw(font, dest, 0, 0, "漢漢");
    // Drawing the same new character twice adds it only once, because the second lookup finds the
    // first entry.
    EXPECT_EQ(font->m_lpFastFont_FullAdd->m_nCount, prefilled + 1);
    const GlyphEntry* added = font->m_lpFastFont_FullAdd->FindGlyph("漢");
    ASSERT_NE(added, nullptr);
    // The new glyph takes the first free cell, whose index equals the old count.
    EXPECT_EQ(added->nCell, prefilled);
}

TEST_P(FontDrawTest, FullSheetDrawsNewCharactersDirectly)
{
    cFont* font = MakeFont(16, 16, 16, 1);
    cFastFont* sheet = font->m_lpFastFont_FullAdd;
    ASSERT_NE(sheet, nullptr);
    // The sheet's capacity depends on the back end, so the filling loop below reads it from the
    // sheet.
    EXPECT_EQ(sheet->m_nCapacity, IsD3D() ? 32 * 32 : 32 * 30);
    // Fill the sheet with kanji (first level: 0x889F onward).
    unsigned lead = 0x88, trail = 0x9F;
    // Adds one kanji per pass until the count reaches capacity, i.e. capacity minus the prefilled
    // count passes.
    while (sheet->m_nCount < sheet->m_nCapacity) {
        const char code[3] = {static_cast<char>(lead), static_cast<char>(trail), 0};
        sheet->AddGlyph(code);
        // After trail 0xFC the trail wraps to 0x40 and the lead moves on, e.g. 0x88FC is followed
        // by 0x8940.
        if (++trail == 0xFD) trail = 0x40, ++lead;
        // 0x7F is never a trail byte in code page 932, so it is stepped over.
        if (trail == 0x7F) ++trail;
    }
    DDSURFACEDATA* dest = NewSurface(64, 32, 0, 1);
    DDFillRect(dest, 0, 0, 64, 32, kBackColour);
    // With the sheet full, the new character is expected to be drawn without entering the sheet,
    // and the count stays unchanged.
    FontDraw(font, dest, 8, 8, "鬱");
    EXPECT_EQ(sheet->m_nCount, sheet->m_nCapacity);
    EXPECT_EQ(sheet->FindGlyph("鬱"), nullptr);
    ExpectCell(dest, font, 8, 8, "鬱", PaletteRaw(dest, kTextColour), Get(dest, 0, 0) & ColourBits(dest),
               "drawn without the sheet");
}

TEST_P(FontDrawTest, CentredCharactersSitInTheMiddleOfTheirCells)
{
    // The 20-pixel advance and line height leave room around the 16-pixel glyphs for centring to
    // move them.
    cFont* font = MakeFont(16, 20, 20, 0);
    font->m_bCentre = 1;
    DDSURFACEDATA* dest = NewSurface(80, 40, 0, 0);
    DDFillRect(dest, 0, 0, 80, 40, kBackColour);
    FontDraw(font, dest, 0, 0, "Wあ");
    // The background is sampled at the far corner, which no glyph reaches.
    const uint32_t back = Get(dest, 79, 39) & ColourBits(dest);
    ExpectCell(dest, font, 0, 0, "W", PaletteRaw(dest, kTextColour), back, "centred half-width");
    ExpectCell(dest, font, 20, 0, "あ", PaletteRaw(dest, kTextColour), back, "centred full-width");
}

TEST_P(FontDrawTest, LetterPicturesReplaceLowerCaseLetters)
{
    // A letter picture of 26 cells, cell i filled with palette colour 100 + i.
    DDSURFACEDATA* letters = NewSurface(26 * 16, 16, 1, 1);
    // Each of the 26 cells has its own palette index, so a wrong cell choice shows as a wrong
    // colour.
    for (int i = 0; i < 26; ++i) DDFillRect(letters, i * 16, 0, 16, 16, static_cast<uint32_t>(100 + i));
    cFont* font = MakeFont(16, 16, 16, 0, nullptr, letters);
    EXPECT_EQ(font->m_bLetterPictures, 1);
    DDSURFACEDATA* dest = NewSurface(96, 32, 0, 0);
    DDFillRect(dest, 0, 0, 96, 32, kBackColour);
    // a, b and z map to cells 0, 1 and 25; z starts line two at y 16, and あ is still drawn as a
    // glyph in the third cell.
    FontDraw(font, dest, 0, 0, "abあ\nz");
    // The cells as a blit of the letter picture draws them.
    DDSURFACEDATA* want = NewSurface(96, 32, 0, 0);
    DDFillRect(want, 0, 0, 96, 32, kBackColour);
    DDBlt(want, 0, 0, 16, 16, letters, 0, 0, 1);
    DDBlt(want, 16, 0, 16, 16, letters, 16, 0, 1);
    DDBlt(want, 0, 16, 16, 16, letters, 25 * 16, 0, 1);
    const uint32_t bits = ColourBits(dest);
    // Only the first two columns of cells are compared here, since the あ cell is checked
    // separately below.
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x) ASSERT_EQ(Get(dest, x, y) & bits, Get(want, x, y) & bits) << x << "," << y;
    // Cells a and b differ, so a drawing that used one cell for every letter would fail.
    EXPECT_NE(Get(dest, 0, 0) & bits, Get(dest, 16, 0) & bits);
    EXPECT_NE(Get(dest, 0, 0) & bits, Get(dest, 95, 31) & bits);
    ExpectCell(dest, font, 32, 0, "あ", PaletteRaw(dest, kTextColour), Get(dest, 95, 31) & bits,
               "kana next to letter pictures");

    // The plain flag draws the letters as characters.
    font->m_bLetterPictures = 0;
    // Clears the earlier drawing so only the plain-flag text remains.
    DDFillRect(dest, 0, 0, 96, 32, kBackColour);
    FontDraw(font, dest, 0, 0, "ab", 1);
    ExpectCell(dest, font, 0, 0, "a", PaletteRaw(dest, kTextColour), Get(dest, 95, 31) & bits,
               "letter drawn as a character");
}

TEST_P(FontDrawTest, BoxesAreCutFromTheWindowPicture)
{
    DDSURFACEDATA* window = NewSurface(640, 480, 0, 1);
    // Eight vertical stripes of 80 pixels, in palette indices 100 to 107, make the picture's
    // columns distinguishable.
    for (int i = 0; i < 8; ++i) DDFillRect(window, i * 80, 0, 80, 480, static_cast<uint32_t>(100 + i));
    cFont* font = MakeFont(16, 16, 16, 0, window);
    DDSURFACEDATA* dest = NewSurface(640, 480, 0, 0);
    DDSURFACEDATA* want = NewSurface(640, 480, 0, 0);
    const uint32_t bits = ColourBits(dest);
    // Compares the whole surface with the expected one, skipping pixels equal to `except` so glyph
    // ink can sit over the framed picture.
    auto expectSame = [&](uint32_t except) {
        for (int32_t y = 0; y < 480; ++y)
            for (int32_t x = 0; x < 640; ++x) {
                const uint32_t got = Get(dest, x, y) & bits;
                if (got == except) continue;
                ASSERT_EQ(got, Get(want, x, y) & bits) << x << "," << y;
            }
    };

    // x 10000 centres the 200-pixel box in the 640-pixel picture: x = 220.
    DDFillRect(dest, 0, 0, 640, 480, kBackColour);
    DDFillRect(want, 0, 0, 640, 480, kBackColour);
    // (640 − 200) / 2 = 220 is the left edge the expected blit uses.
    FontDrawWindow(font, dest, 10000, 40, 200, 30);
    DDBltFramed(want, 220, 40, 200, 30, window, 1, 240);
    expectSame(0xFFFFFFFFu);
    // The test expects palette colour 240 one pixel left of the box at x 219, and something else
    // at x 218.
    EXPECT_EQ(Get(dest, 219, 50) & bits, PaletteRaw(dest, 240));
    EXPECT_NE(Get(dest, 218, 50) & bits, PaletteRaw(dest, 240));

    // Width 0 and margin 8: the box is the text's width plus 8, the text 8 right of its edge.
    DDFillRect(dest, 0, 0, 640, 480, kBackColour);
    DDFillRect(want, 0, 0, 640, 480, kBackColour);
    // Box width is the longest line "AB", 2×16=32, plus the margin of 8, giving 40; two lines of
    // 16 give the 32 rows.
    FontDrawInBox(font, dest, 100, 200, 0, 0, "AB\nC", 8);
    DDBltFramed(want, 100, 200, 40, 32, window, 1, 240);
    const uint32_t text = PaletteRaw(dest, kTextColour);
    expectSame(text);
    ExpectCell(dest, font, 108, 200, "A", text, Get(want, 108, 200) & bits, "text in the box");
    ExpectCell(dest, font, 108, 216, "C", text, Get(want, 108, 216) & bits, "second line in the box");
    // y 10000 centres vertically in the picture's 480 rows.
    DDFillRect(dest, 0, 0, 640, 480, kBackColour);
    DDFillRect(want, 0, 0, 640, 480, kBackColour);
    // One line gives a 16-row box, so the vertical centre is (480 − 16) / 2 = 232.
    FontDrawInBox(font, dest, 0, 10000, 64, 0, "X", 0);
    DDBltFramed(want, 0, 232, 64, 16, window, 1, 240);
    expectSame(text);
}

TEST_P(FontDrawTest, DigitStripsHoldTheTenDigits)
{
    cFont fonts[1];
    InitFont(&fonts[0], "ＭＳ ゴシック", 0, 16, 16, 16, kTextColour, nullptr, 1, 240, nullptr, 1);
    const FontDesc desc = {"ＭＳ ゴシック", 0, 16, 16, 16, kTextColour, 45, 1, 240, 50, 1};
    const BITMAPFILEENTRY strip = {"", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    DDSURFACEDATA strips[1];
    ASSERT_EQ(CreateDigitSurfaces(strips, &strip, 1, fonts, &desc), 1);
    // Ten digits of 16-pixel advance give a strip 160 wide and one line high.
    EXPECT_EQ(strips[0].nWidth, 160);
    EXPECT_EQ(strips[0].nHeight, 16);
    // The strip's unpainted pixels are expected to hold the transparent colour, not a background
    // fill.
    const uint32_t key = Transparent() & ColourBits(&strips[0]);
    for (int d = 0; d < 10; ++d) {
        const std::string digit(1, static_cast<char>('0' + d));
        ExpectCell(&strips[0], &fonts[0], d * 16, 0, digit, PaletteRaw(&strips[0], kTextColour), key, "digit");
    }
    // The strip and font here were made directly, not through `MakeFont`, so the test releases
    // them itself.
    DDReleaseSurface(&strips[0]);
    ReleaseFont(&fonts[0]);
}

TEST_P(FontDrawTest, GlyphSheetsSurviveADeviceRestore)
{
    cFont* font = MakeFont(16, 16, 16, 1);
    DDSURFACEDATA* dest = NewSurface(32, 16, 0, 0);
    // 漢 enters the sheet only through this draw, so the restore must bring back added cells as
    // well as the prefilled ones.
    FontDraw(font, dest, 0, 0, "漢");   // added after the first filling
    auto snapshot = [&](DDSURFACEDATA* sd) {
        std::vector<uint32_t> v;
        for (int32_t y = 0; y < sd->nHeight; ++y)
            for (int32_t x = 0; x < sd->nWidth; ++x) v.push_back(Get(sd, x, y) & ColourBits(sd));
        return v;
    };
    const auto half = snapshot(&font->m_lpFastFont_Half->m_SheetSD);
    const auto full = snapshot(&font->m_lpFastFont_FullAdd->m_SheetSD);
    // Each back end has its own loss and restore path; both must leave the sheets as they were.
    if (IsD3D()) {
        LoseDirect3DDevice();
        RegainDirect3DDevice();
        ASSERT_EQ(DDRestoreSurface(), 1);
    } else {
        LoseDirectDrawSurfaces();
        ASSERT_TRUE(DDRestore());
    }
    EXPECT_EQ(snapshot(&font->m_lpFastFont_Half->m_SheetSD), half);
    EXPECT_EQ(snapshot(&font->m_lpFastFont_FullAdd->m_SheetSD), full);
    // The sheet must not be left marked as lost, or later draws could treat it as unusable.
    EXPECT_EQ(font->m_lpFastFont_FullAdd->m_SheetSD.bLost, 0);
    // And the text still draws from them.
    DDSURFACEDATA* after = NewSurface(32, 16, 0, 0);
    DDFillRect(after, 0, 0, 32, 16, kBackColour);
    FontDraw(font, after, 0, 0, "漢A");
    ExpectCell(after, font, 0, 0, "漢", PaletteRaw(after, kTextColour), Get(after, 31, 15) & ColourBits(after), "after");
}

TEST_P(FontDrawTest, ProportionalTextGoesLineByLine)
{
    // An advance of 0 is the proportional case; line height 20 spaces the lines.
    cFont* font = MakeFont(16, 0, 20, 0);
    DDSURFACEDATA* dest = NewSurface(200, 60, 0, 1);
    DDFillRect(dest, 0, 0, 200, 60, kBackColour);
    FontDraw(font, dest, 5, 3, "Ab\nあ");
    // The masks give the expected coverage of each line when drawn on its own.
    const TEXTMASK first = Mask(font, "Ab");
    const TEXTMASK second = Mask(font, "あ");
    const uint32_t text = PaletteRaw(dest, kTextColour);
    int inked = 0;
    for (int32_t y = 0; y < 60; ++y)
        for (int32_t x = 0; x < 200; ++x) {
            bool ink = false;
            if (x >= 5 && y >= 3 && x - 5 < first.nWidth && y - 3 < first.nHeight)
                ink = first.vCoverage[(y - 3) * first.nWidth + x - 5];
            // The second line sits one line height lower: y 3+20=23.
            if (x >= 5 && y >= 23 && x - 5 < second.nWidth && y - 23 < second.nHeight)
                ink = ink || second.vCoverage[(y - 23) * second.nWidth + x - 5];
            inked += ink;
            // Every pixel must be the text colour exactly where either mask covers it, and not
            // elsewhere.
            ASSERT_EQ((Get(dest, x, y) & ColourBits(dest)) == text, ink) << x << "," << y;
        }
    // Guards against empty masks making the comparison pass with nothing drawn.
    EXPECT_GT(inked, 10);
}

INSTANTIATE_TEST_SUITE_P(Modes, FontDrawTest, ::testing::ValuesIn(AllModes()), ModeName);

using BackBufferTextTest = TextTest;

TEST_P(BackBufferTextTest, TextAimedAtTheBackBufferLandsThere)
{
    for (int32_t cache : {0, 1}) {
        for (int32_t virtualBack : {0, 1}) {
            // The virtual back buffer is tried only under Direct3D.
            if (virtualBack && !IsD3D()) continue;
            SCOPED_TRACE(std::string(cache ? "cached" : "direct") + (virtualBack ? " virtual" : ""));
            cFont* font = MakeFont(16, 16, 16, cache);
            if (virtualBack) DDSetVirtualBackBuffer(1);
            DDFillRect(&BackBuffer, 0, 0, 640, 480, kBackColour);
            FontDraw(font, &BackBuffer, 300, 200, "Aあ");
            const uint32_t back = Get(&BackBuffer, 0, 0) & ColourBits(&BackBuffer);
            ExpectCell(&BackBuffer, font, 300, 200, "A", PaletteRaw(&BackBuffer, kTextColour), back, "A");
            // The kana follows the 16-pixel cell of "A", at x 300+16=316.
            ExpectCell(&BackBuffer, font, 316, 200, "あ", PaletteRaw(&BackBuffer, kTextColour), back, "kana");
            // Switches the virtual back buffer off again so the next pass starts from the normal
            // one.
            if (virtualBack) DDSetVirtualBackBuffer(0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, BackBufferTextTest, ::testing::ValuesIn(AllModes()), ModeName);

using DigitStripRestoreTest = TextTest;

TEST_P(DigitStripRestoreTest, DigitStripsComeBackAfterADeviceReset)
{
    // Under DirectDraw the shell restores and redraws the strips itself; a Direct3D reset
    // re-creates them blank and the fonts' restore redraws them.
    InitFont(&FontTable[0], "ＭＳ ゴシック", 0, 16, 16, 16, kTextColour, nullptr, 1, 240, nullptr, 0);
    const FontDesc record = {"ＭＳ ゴシック", 0, 16, 16, 16, kTextColour, 45, 1, 240, 50, 0};
    // The global font table and strip arrays are used here so that the restore finds and redraws
    // the strip.
    ASSERT_EQ(CreateDigitSurfaces(FontDigitStrips, DefaultDigitStripDescs, 1, FontTable, &record), 1);
    std::vector<uint32_t> before;
    for (int32_t x = 0; x < 160; ++x)
        for (int32_t y = 0; y < 16; ++y) before.push_back(Get(&FontDigitStrips[0], x, y) & ColourBits(&FontDigitStrips[0]));
    // More than 50 text pixels proves the strip held digits before the loss, so comparing
    // afterwards means something.
    EXPECT_GT(std::count(before.begin(), before.end(), PaletteRaw(&FontDigitStrips[0], kTextColour)), 50);
    LoseDirect3DDevice();
    RegainDirect3DDevice();
    ASSERT_EQ(DDRestoreSurface(), 1);
    std::vector<uint32_t> after;
    for (int32_t x = 0; x < 160; ++x)
        for (int32_t y = 0; y < 16; ++y) after.push_back(Get(&FontDigitStrips[0], x, y) & ColourBits(&FontDigitStrips[0]));
    EXPECT_EQ(after, before);
    EXPECT_EQ(FontDigitStrips[0].bLost, 0);
    DDReleaseSurface(&FontDigitStrips[0]);
    ReleaseFont(&FontTable[0]);
}

using FontDeviceLossTest = TextTest;

TEST_P(FontDeviceLossTest, TracesTheFontCountOncePerFont)
{
    MakeFont(16, 16, 16, 0);
    MakeFont(9, 10, 10, 1);
    const std::string trace = (std::filesystem::temp_directory_path() /
                               ("font_trace_" + std::to_string(::getpid()) + ".txt"))
                                  .string();
    // The trace is written through its project path; the host path is kept for reading it back and
    // removing it.
    SetTraceLog(1, bmpfixture::ProjectPath(trace).c_str());
    // Resets the started flag so the restore's lines are written to this file.
    TraceLogStarted = 0;
    LoseDirect3DDevice();
    RegainDirect3DDevice();
    EXPECT_EQ(DDRestoreSurface(), 1);
    SetTraceLog(0, "");
    std::ifstream in(trace, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // Drops a trailing carriage return so lines match whether the log ends them with CR LF or
        // LF.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Keeps only lines starting with "Font ".
        if (line.rfind("Font ", 0) == 0) lines.push_back(line);
    }
    in.close();
    std::filesystem::remove(trace);
    const std::string expected = "Font i = " + std::to_string(FontList.size());
    // Expects one line per font in `FontList`, each showing the total font count.
    EXPECT_EQ(lines, std::vector<std::string>(FontList.size(), expected));
}

INSTANTIATE_TEST_SUITE_P(Modes, DigitStripRestoreTest, ::testing::ValuesIn(Direct3DModes()), ModeName);
INSTANTIATE_TEST_SUITE_P(Modes, FontDeviceLossTest, ::testing::ValuesIn(Direct3DModes()), ModeName);

// At 8 bits a glyph's pixels are palette indices. While a fade or a colour cycle is on, the
// display palette holds the working colours, not the project's, and a palette may hold one
// colour in several entries, among them the transparent entry 0: text must still be written in
// its own colour index, or it would show another colour once the palette is back, or vanish
// through the colour key of the surface it is composed on.
using PalettedTextTest = TextTest;

TEST_P(PalettedTextTest, TextKeepsItsColourIndexWhateverTheDisplayPaletteHolds)
{
    // The 8-bit modes need a display palette for `SetEntries` below.
    ASSERT_NE(lpDDPalette, nullptr);
    struct Case {
        const char* what;
        int32_t nTwin;       // an entry given the text colour too (-1: none)
        int32_t nFadeLevel;  // the working palette's channels in sixteenths (16: unfaded)
    };
    const Case cases[] = {
        {"plain", -1, 16},
        {"an earlier entry holds the same colour", 3, 16},
        {"the transparent entry holds the same colour", 0, 16},
        {"halfway through a fade", -1, 8},
        {"faded to black", -1, 0},
    };
    for (const Case& c : cases) {
        for (int32_t nCache : {0, 1}) {
            SCOPED_TRACE(std::string(c.what) + (nCache ? " cached" : ""));
            LoadTestPalette();
            SetExactColour(kTextColour, 200, 56, 120);
            SetExactColour(kBackColour, 8, 8, 8);
            if (c.nTwin >= 0) {
                // Gives the text index the same colour as another entry, so a lookup by colour
                // could pick that entry instead.
                ColorPalette[kTextColour] = ColorPalette[c.nTwin];
                ColorPaletteWork[kTextColour] = ColorPalette[c.nTwin];
            }
            for (int32_t i = 0; i < 256; ++i) {
                PALETTEENTRY& e = ColorPaletteWork[i];
                // Scales each channel by level/16: at level 8 a red of 200 becomes 100; at 0 every
                // entry becomes black.
                e.peRed = static_cast<BYTE>(e.peRed * c.nFadeLevel / 16);
                e.peGreen = static_cast<BYTE>(e.peGreen * c.nFadeLevel / 16);
                e.peBlue = static_cast<BYTE>(e.peBlue * c.nFadeLevel / 16);
            }
            // Loads the working palette into the display so drawing sees the faded or twinned
            // colours.
            lpDDPalette->SetEntries(0, 0, 256, ColorPaletteWork);
            cFont* font = MakeFont(16, 16, 16, nCache);
            DDSURFACEDATA* dest = NewSurface(64, 32, 0, 0);
            DDFillRect(dest, 0, 0, 64, 32, kBackColour);
            FontDraw(font, dest, 0, 0, "漢A");
            // At 8 bits raw pixel values are palette indices, so the text's own index is counted
            // directly.
            EXPECT_GT(CountRaw(dest, 0, 0, 32, 16, static_cast<uint32_t>(kTextColour)), 20);
            // 32×16 = 512 pixels must all be background or text, leaving no pixel in any other
            // index.
            EXPECT_EQ(CountRaw(dest, 0, 0, 32, 16, static_cast<uint32_t>(kBackColour)) +
                          CountRaw(dest, 0, 0, 32, 16, static_cast<uint32_t>(kTextColour)),
                      32 * 16)
                << "every pixel is the background or the text's own index";
        }
    }
}

// Limited to back end 0 at 8 bits, the only modes where pixels are palette indices.
INSTANTIATE_TEST_SUITE_P(Modes, PalettedTextTest,
                         ::testing::ValuesIn(ModesWhere([](const ModeCase& m) { return m.nBackEnd == 0 && m.nDepth == 8; })),
                         ModeName);
