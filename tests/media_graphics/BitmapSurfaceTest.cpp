/*
 * Tests that load bitmap files into surfaces under Direct3D and DirectDraw at several display
 * depths, checking the colour key, mirroring, palette indices, the palette index map and refusals.
 * Each test first starts a back end and depth through the fixture, writes a bitmap with WriteBmp
 * into the fixture's folder, loads it with DDCreateSurfaceFromFile or through the table (SetEntry,
 * table, surfaces, DDLoadBitmapTable) and reads pixels back with Pixel. Failures are checked by
 * the lines they add to Report.txt and Trace.txt and by the message boxes the host recorded. The
 * load's arguments after the file name are the colour key flag, depth, DirectDraw and Direct3D
 * memory types, view, palette map, mirror width and mirror height.
 */
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "core/Text.h"
#include "media/graphics/ColorPalette.h"
#include "media/graphics/DDBlt.h"
#include "media/graphics/DDFill.h"
#include "media/graphics/DDPalette.h"
#include "platform/graphics/BitmapFile.h"
#include "tests/media_graphics/GraphicsFixture.h"

namespace {

using bmpfixture::Image;
using bmpfixture::Options;

// Adds helpers to build test images and to compare colours with the alpha byte dropped.
class BitmapSurfaceTest : public GraphicsFixture {
protected:
    // A strip whose every column has its own colour (red = column, green = 200 - row).
    static Image Strip(int32_t width, int32_t height) {
        // Each pixel is (x + 1) << 16 | (200 - y) << 8 | 7, so column 31 of row 1 is 0x20C707, and
        // any two columns of a row differ.
        Image image{width, height, {}};
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                image.pixels.push_back(static_cast<uint32_t>(x + 1) << 16 | static_cast<uint32_t>(200 - y) << 8 | 7);
        return image;
    }
    // Drops the top byte, so 0xFF102030 compares as 0x102030.
    static uint32_t Rgb(uint32_t raw) { return raw & 0xFFFFFF; }
};

TEST_F(BitmapSurfaceTest, Direct3DBitmapKeysOutTheTransparentColour) {
    ASSERT_TRUE(StartD3D(32, 1));
    lpDTCon->rgbTransmit = RGBTRIPLE{0xFF, 0x00, 0xFF};
    // The key colour sits at (0,0) and (2,0); the last pixel, 0xFF00FE, differs from it by one in
    // blue.
    const std::string file = WriteBmp("keyed.bmp", Image{3, 2, {0xFF00FF, 0x102030, 0xFF00FF, 0x405060, 0x708090, 0xFF00FE}}, Options{});
    DDSURFACEDATA sd;
    ASSERT_EQ(DDCreateSurfaceFromFile(&sd, file.c_str(), 1, 32, 0, 0, 0, 0, 0, 0, 0), 0);
    // A keyed pixel loads as 0 (alpha 0); every other pixel gets alpha 0xFF.
    EXPECT_EQ(Pixel(sd, 0, 0), 0u);
    EXPECT_EQ(Pixel(sd, 1, 0), 0xFF102030u);
    EXPECT_EQ(Pixel(sd, 2, 1), 0xFFFF00FEu);
    EXPECT_EQ(sd.nWidth, 3);
    EXPECT_EQ(sd.nHeight, 2);
    EXPECT_STREQ(sd.szFileName, file.c_str());
    EXPECT_STREQ(sd.szSurfaceType, "OffScreenFromFile");
    EXPECT_EQ(sd.lpDT->bRenderTarget, 0);
    EXPECT_EQ(sd.lpDT->bColorKey, 1);
    // The loaded surface is entered in SurfaceList exactly once.
    EXPECT_EQ(std::count(SurfaceList.begin(), SurfaceList.end(), &sd), 1);
}

TEST_F(BitmapSurfaceTest, DirectDrawThirtyTwoBitBitmapPixelOfTheKeyColourIsTransparent) {
    ASSERT_TRUE(StartDD(32, 1));
    // At 32 bits the key set here is the word a key pixel of the file loads as, checked below
    // against dwTransmit.
    DDSetTransmit(255, 0, 255);
    const std::string file = WriteBmp("ddkeyed.bmp", Image{3, 1, {0xFF00FF, 0x102030, 0xFF00FE}}, Options{});
    DDSURFACEDATA sprite;
    ASSERT_EQ(DDCreateSurfaceFromFile(&sprite, file.c_str(), 1, 32, 0, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(Pixel(sprite, 0, 0), dwTransmit) << "the bitmap's key pixel is the very word of the key";
    DDSURFACEDATA dst;
    ASSERT_TRUE(DDCreateSurface(&dst, 3, 1, 0, 0, 0, 0, 0));
    // The destination is filled with palette entry 7, so any pixel the keyed blit (flag 1) skips
    // shows 0x445566.
    ColorPalette[7] = PALETTEENTRY{0x44, 0x55, 0x66, 0};
    DDFillRect(&dst, 0, 0, 3, 1, 7);
    DDBlt(&dst, 0, 0, 3, 1, &sprite, 0, 0, 1);
    EXPECT_EQ(Rgb(Pixel(dst, 0, 0)), 0x445566u) << "the key colour is not drawn";
    EXPECT_EQ(Rgb(Pixel(dst, 1, 0)), 0x102030u);
    EXPECT_EQ(Rgb(Pixel(dst, 2, 0)), 0xFF00FEu) << "a colour one step away is drawn";
    DDReleaseSurface(&dst);
    DDReleaseSurface(&sprite);
}

TEST_F(BitmapSurfaceTest, Direct3DSixteenBitTakesTheEightBitColourKey) {
    ASSERT_TRUE(StartD3D(16, 1));
    // At 16 bits Direct3D keys out rgbColorKey, not the rgbTransmit of the 32-bit test.
    lpDTCon->rgbColorKey = RGBTRIPLE{0x00, 0xFF, 0x00};
    const std::string file = WriteBmp("green.bmp", Image{2, 1, {0x00FF00, 0xF80000}}, Options{});
    DDSURFACEDATA sd;
    ASSERT_EQ(DDCreateSurfaceFromFile(&sd, file.c_str(), 1, 16, 0, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(Pixel(sd, 0, 0), 0u);
    // 0xF80000 has red 0xF8, whose top five bits 0x1F shift to 0x7C00; the alpha bit 0x8000 makes
    // 0xFC00.
    EXPECT_EQ(Pixel(sd, 1, 0), 0xFC00u) << "opaque red in A1R5G5B5";
}

TEST_F(BitmapSurfaceTest, Direct3DMirrorsWholeFramesOnly) {
    ASSERT_TRUE(StartD3D(32, 1));
    const Image strip = Strip(100, 2);
    const std::string file = WriteBmp("strip.bmp", strip, Options{});
    DDSURFACEDATA sd;
    // Mirror width 32 on 100 columns: frames 0..31, 32..63 and 64..95 are each flipped, and the
    // partial frame 96..99 keeps its columns.
    ASSERT_EQ(DDCreateSurfaceFromFile(&sd, file.c_str(), 0, 32, 0, 0, 0, 0, 32, 0, 0), 0);
    EXPECT_EQ(sd.nMirrorWidth, 32);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 100; ++x) {
            // For x = 33: frame 1 starts at 32, so the source column is 32 + 31 - 1 = 62.
            const int32_t from = x < 96 ? (x / 32) * 32 + 31 - x % 32 : x;
            ASSERT_EQ(Rgb(Pixel(sd, x, y)), strip.At(from, y)) << x << "," << y;
        }
    EXPECT_EQ(SurfaceList.size(), 3u) << "the temporary copy has left the surface list";
    DDSURFACEDATA heightOnly;
    // Mirror width 0 with mirror height 1.
    ASSERT_EQ(DDCreateSurfaceFromFile(&heightOnly, file.c_str(), 0, 32, 0, 0, 0, 0, 0, 1, 0), 0);
    EXPECT_EQ(Rgb(Pixel(heightOnly, 0, 0)), strip.At(0, 0)) << "a mirror height alone leaves the image as it is";
    EXPECT_EQ(Rgb(Pixel(heightOnly, 0, 1)), strip.At(0, 1));
}

TEST_F(BitmapSurfaceTest, DirectDrawMirrorsFramesAndSkipsThePartialOne) {
    ASSERT_TRUE(StartDD(32, 1));
    const Image strip = Strip(100, 4);
    const std::string file = WriteBmp("strip.bmp", strip, Options{});
    DDSURFACEDATA sd;
    // The same mirror under DirectDraw, memory type 1: the partial frame 96..99 comes out as 0,
    // not copied.
    ASSERT_EQ(DDCreateSurfaceFromFile(&sd, file.c_str(), 0, 32, 1, 0, 0, 0, 32, 0, 0), 0);
    for (int32_t x = 0; x < 100; ++x) {
        const uint32_t expected = x < 96 ? strip.At((x / 32) * 32 + 31 - x % 32, 1) : 0u;
        ASSERT_EQ(Rgb(Pixel(sd, x, 1)), expected) << x;
    }
    DDSURFACEDATA both;
    // Mirror width 32 and height 2: rows flip within two-row frames and columns within 32-column
    // frames, so (0,0) takes (31,1) and (33,3) takes (32 + 31 - 1, 2) = (62,2).
    ASSERT_EQ(DDCreateSurfaceFromFile(&both, file.c_str(), 0, 32, 1, 0, 0, 0, 32, 2, 0), 0);
    EXPECT_EQ(Rgb(Pixel(both, 0, 0)), strip.At(31, 1));
    EXPECT_EQ(Rgb(Pixel(both, 33, 3)), strip.At(62, 2));
    DDSURFACEDATA rows;
    // Mirror height 2 alone: row 0 takes row 1 and row 3 takes row 2, columns unchanged.
    ASSERT_EQ(DDCreateSurfaceFromFile(&rows, file.c_str(), 0, 32, 1, 0, 0, 0, 0, 2, 0), 0);
    EXPECT_EQ(Rgb(Pixel(rows, 5, 0)), strip.At(5, 1)) << "a mirror height flips each row frame";
    EXPECT_EQ(Rgb(Pixel(rows, 5, 3)), strip.At(5, 2));
}

TEST_F(BitmapSurfaceTest, DirectDrawSixteenBitKeepsOpaquePixelsOffTheKey) {
    ASSERT_TRUE(StartDD(16, 0));
    // The key is set directly in the 16-bit format the surface uses.
    dwTransmit = 0xF81F;   // magenta in R5G6B5
    const std::string file = WriteBmp("key16.bmp", Image{3, 1, {0xFF00FF, 0x000000, 0xFFFFFF}}, Options{});
    for (int32_t bits : {24, 32}) {
        Options o;
        o.bits = bits;
        const std::string f = WriteBmp("key16_" + std::to_string(bits) + ".bmp", Image{3, 1, {0xFF00FF, 0x000000, 0xFFFFFF}}, o);
        DDSURFACEDATA sd;
        ASSERT_EQ(DDCreateSurfaceFromFile(&sd, f.c_str(), 1, 16, 1, 0, 0, 0, 0, 0, 0), 0);
        // Magenta from the file would convert to 0xF81F, the key itself, so it is expected one
        // step lower to stay drawn.
        EXPECT_EQ(Pixel(sd, 0, 0), 0xF81Eu) << bits << ": opaque magenta moves one step off the key";
        EXPECT_EQ(Pixel(sd, 1, 0), 0xF81Fu) << bits << ": the context's colour (black) becomes the key";
        EXPECT_EQ(Pixel(sd, 2, 0), 0xFFFFu) << bits;
    }
    (void)file;
}

TEST_F(BitmapSurfaceTest, DirectDrawEightBitCopiesPaletteIndices) {
    ASSERT_TRUE(StartDD(8, 0));
    // Indices up to 15 fit both 4- and 8-bit files; the palette is a grey ramp, i * 0x010101 for
    // entry i.
    for (int32_t bits : {8, 4}) {
        Options o;
        o.bits = bits;
        for (int i = 0; i < (1 << bits); ++i) o.palette.push_back(static_cast<uint32_t>(i * 0x010101));
        const Image image{5, 2, {1, 2, 3, 4, 5, 15, 14, 13, 12, 11}};
        const std::string file = WriteBmp("idx" + std::to_string(bits) + ".bmp", image, o);
        DDSURFACEDATA sd;
        // An 8-bit display surface keeps the file's indices, checked pixel by pixel against the
        // image.
        ASSERT_EQ(DDCreateSurfaceFromFile(&sd, file.c_str(), 0, 8, 1, 0, 0, 0, 0, 0, 0), 0);
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(Pixel(sd, x, y), image.At(x, y)) << bits << ": " << x << "," << y;
    }
    // A true-colour bitmap takes the nearest colours of the display palette (placeholders i, i, 0).
    const std::string file = WriteBmp("true.bmp", Image{1, 1, {0x646400}}, Options{});
    DDSURFACEDATA sd;
    ASSERT_EQ(DDCreateSurfaceFromFile(&sd, file.c_str(), 0, 8, 1, 0, 0, 0, 0, 0, 0), 0);
    // 0x64 is 100, so the nearest entry under the placeholder palette is index 100.
    EXPECT_EQ(Pixel(sd, 0, 0), 100u);
}

TEST_F(BitmapSurfaceTest, DirectDrawThirtyTwoBitLoadsEveryFileDepth) {
    ASSERT_TRUE(StartDD(32, 1));
    const Image colours{4, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x808080, 0x40C020, 0x102030}};
    for (int32_t bits : {1, 4, 8, 16, 24, 32}) {
        Options o;
        o.bits = bits;
        Image image = colours;
        // Palette files get indices instead: white becomes 1 and every other colour 0, over a
        // palette whose entries 0 and 1 are black and white.
        if (bits <= 8) {
            o.palette = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00};
            for (uint32_t& p : image.pixels) p = (p == 0xFFFFFF) ? 1 : 0;
        }
        const std::string file = WriteBmp("depth" + std::to_string(bits) + ".bmp", image, o);
        DECODEDBITMAP decoded;
        // The file is also decoded on its own, so each depth is compared with the decoder's result
        // rather than with fixed colours.
        ASSERT_TRUE(LoadBitmapFile(file.c_str(), &decoded, nullptr));
        DDSURFACEDATA sd;
        ASSERT_EQ(DDCreateSurfaceFromFile(&sd, file.c_str(), 0, 32, 1, 0, 0, 0, 0, 0, 0), 0) << bits;
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 4; ++x)
                EXPECT_EQ(Rgb(Pixel(sd, x, y)), DecodedBitmapPixel(decoded, x, y) & 0xFFFFFF) << bits << ": " << x << "," << y;
    }
}

// A picture beyond the largest the loader takes, a pipe and a link to an endless device are each
// refused with the line of a picture that would not load; none of them is waited on or read whole.
TEST_F(BitmapSurfaceTest, PicturesThatAreNotFilesOrTooLargeAreRefusedWithTheirLine) {
    ASSERT_TRUE(StartD3D(32, 1));
    const std::string big = WriteBmp("big.bmp", Image{2, 2, {1, 2, 3, 4}}, Options{});
    // 256 MiB plus one byte; resizing leaves the added length unwritten.
    std::filesystem::resize_file(dir / "big.bmp", (uint64_t{256} << 20) + 1);
    ASSERT_EQ(mkfifo((dir / "pipe.bmp").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir / "zero.bmp");
    const std::string files[] = {big, Project("pipe.bmp"), Project("zero.bmp")};
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        // Searching from the report's earlier length finds only lines this pass adds.
        const size_t before = ReadText("Report.txt").size();
        // The last argument marks the entry optional, so the table load below still succeeds.
        SetEntry(1, file, 0, 0, 0, 1);
        const int32_t indices[] = {1};
        EXPECT_TRUE(DDLoadBitmapTable(surfaces, indices, 1));
        EXPECT_EQ(surfaces[1].lpDT, nullptr);
        EXPECT_NE(ReadText("Report.txt").find("LoadImage Err", before), std::string::npos);
    }
}

TEST_F(BitmapSurfaceTest, TableLoadCreatesFilesAndBlanksAndToleratesOptionalEntries) {
    ASSERT_TRUE(StartD3D(32, 1));
    SetEntry(1, WriteBmp("one.bmp", Image{2, 2, {1, 2, 3, 4}}, Options{}), 1);
    // Entry "E" carries no file; the width and height set in the table give the surface its size.
    SetEntry(2, "E", 1);
    table[2].nWidth = 10;
    table[2].nHeight = 12;
    SetEntry(3, Project("missing.bmp"), 0, 0, 0, 1);
    const int32_t indices[] = {1, 2, 3};
    ASSERT_TRUE(DDLoadBitmapTable(surfaces, indices, 3));
    EXPECT_NE(surfaces[1].lpDT->lpTexture, nullptr);
    EXPECT_EQ(surfaces[2].nWidth, 10);
    EXPECT_EQ(surfaces[2].nHeight, 12);
    EXPECT_EQ(surfaces[2].lpDT->bColorKey, 1);
    EXPECT_EQ(surfaces[3].lpDT, nullptr) << "a failed optional entry stays released";
    EXPECT_NE(ReadText("Report.txt").find("LoadImage Err"), std::string::npos);
    EXPECT_NE(ReadText("Trace.txt").find("LOADIMAGE_ERR"), std::string::npos);
    EXPECT_TRUE(HostRecordedMessageBoxes().empty());

    // The same failed entry made required fails the whole table load and shows one message box
    // naming the file.
    table[3].bOptional = 0;
    EXPECT_FALSE(DDLoadBitmapTable(surfaces, indices, 3));
    const auto boxes = HostRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, table[3].szFileName + std::string(" の読み込みに失敗！"));

    // kTableSize is one past the last entry and is refused.
    const int32_t outside[] = {kTableSize};
    EXPECT_FALSE(DDLoadBitmapTable(surfaces, outside, 1));
}

TEST_F(BitmapSurfaceTest, MalformedFileFailsAsAnUnreadableImage) {
    ASSERT_TRUE(StartDD(32, 1));
    // Five bytes: the signature and nothing readable after it.
    ASSERT_TRUE(bmpfixture::WriteFile((dir / "bad.bmp").string(), {'B', 'M', 1, 2, 3}));
    DDSURFACEDATA sd;
    EXPECT_EQ(DDCreateSurfaceFromFile(&sd, Project("bad.bmp").c_str(), 0, 32, 0, 0, 0, 0, 0, 0, 0), LOADIMAGE_ERR);
    EXPECT_EQ(sd.lpDDraw, nullptr);
    // DDReportSurfaceError returns false for a load error and true for a result of 0.
    EXPECT_FALSE(DDReportSurfaceError(LOADIMAGE_ERR));
    EXPECT_TRUE(DDReportSurfaceError(0));
}

TEST_F(BitmapSurfaceTest, BitmapSizeCheckUnderDirectDraw) {
    ASSERT_TRUE(StartDD(32, 1));
    const std::string file = WriteBmp("size.bmp", Image{5, 3, std::vector<uint32_t>(15, 0)}, Options{});
    int32_t exceeds = -1;
    // The call returns true when the file could be read; the flag is 0 at exactly 5 x 3 and 1 when
    // the file is wider than 4.
    EXPECT_TRUE(DDBitmapExceedsSize(&exceeds, file.c_str(), 5, 3));
    EXPECT_EQ(exceeds, 0);
    EXPECT_TRUE(DDBitmapExceedsSize(&exceeds, file.c_str(), 4, 3));
    EXPECT_EQ(exceeds, 1);
    // A missing file returns false and still sets the flag to 0.
    EXPECT_FALSE(DDBitmapExceedsSize(&exceeds, Project("none.bmp").c_str(), 4, 3));
    EXPECT_EQ(exceeds, 0);
}

TEST_F(BitmapSurfaceTest, PaletteMapHoldsTheLowestIndexOfEachColour) {
    ASSERT_TRUE(StartD3D(32, 1));
    ColorPalette[3] = PALETTEENTRY{0x10, 0x20, 0x30, 0};
    ColorPalette[5] = PALETTEENTRY{0x40, 0x50, 0x60, 0};
    ColorPalette[9] = PALETTEENTRY{0x40, 0x50, 0x60, 0};
    const std::string file = WriteBmp("mapped.bmp", Image{3, 1, {0x102030, 0x405060, 0xABCDEF}}, Options{});
    DDSURFACEDATA sd;
    // Palette map flag 1: each pixel gets the palette index of its colour, read from lpIndexMap.
    ASSERT_EQ(DDCreateSurfaceFromFile(&sd, file.c_str(), 0, 32, 0, 0, 0, 1, 0, 0, 0), 0);
    ASSERT_NE(sd.lpDT->lpIndexMap, nullptr);
    EXPECT_EQ(sd.lpDT->lpIndexMap[0], 3);
    // 0x405060 is in entries 5 and 9; the lower index wins.
    EXPECT_EQ(sd.lpDT->lpIndexMap[1], 5);
    EXPECT_EQ(sd.lpDT->lpIndexMap[2], 0) << "a colour of no entry maps to 0";
}

}  // namespace
