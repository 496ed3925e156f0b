#pragma once
// What the whole-program runs of the demo project share: a fixture that makes the project in a
// folder of its own and shows it through Direct3D in a 32-bit window, the stages those runs write,
// the project's pictures changed in place (painted in colours of their own), pixel counts of the
// frames the player dumps, and the status bar a frame shows for the hero's HP.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "data/EdStage.h"
#include "data/EdSystem.h"
#include "data/ProjectPaths.h"
#include "platform/graphics/BitmapFile.h"
#include "tests/e2e/PlayerRun.h"
#include "tests/e2e/TestProject.h"
#include "tools/demo/DemoPalette.h"
#include "tools/demo/DemoProject.h"
#include "tools/demo/DemoStage.h"

// Pixels inside the rectangle from (x0, y0) to (x1, y1) that pass the test.
template <class Test>
int CountPixels(const Frame& f, int32_t x0, int32_t y0, int32_t x1, int32_t y1, Test test)
{
    int n = 0;
    for (int32_t y = y0; y < y1 && y < f.height; ++y)
        for (int32_t x = x0; x < x1 && x < f.width; ++x)
            if (test(f.pixels[size_t(y) * f.width + x])) ++n;
    return n;
}

// A pixel of the captions' near-white text.
inline bool IsText(uint32_t p) { return (p & 0xF0F0F0u) == 0xF0F0F0u; }

// Pixels of the captions' near-white text inside the rectangle.
inline int WhitePixels(const Frame& f, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    return CountPixels(f, x0, y0, x1, y1, IsText);
}

// A colour of the demo's palette as the dumped frames hold it.
inline uint32_t DemoRgb(uint8_t index)
{
    const DemoColour c = DemoPalette()[index];
    return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
}

// A message window: its text, and where its frame's lines run (the frame's line stands a pixel
// outside the text's cells on each side).
struct Window {
    std::string text;
    int32_t x = 0, y = 0, w = 0, h = 0;
};

// The message window a frame shows around the point (x, y) inside it: its frame's lines, read out
// from the point on either side and then up and down just inside its left line. w is 0 where no
// window's frame closes around the point.
inline Window WindowAround(const Frame& f, int32_t x, int32_t y)
{
    const uint32_t frame = DemoRgb(ColFrame);
    const auto at = [&](int32_t px, int32_t py) { return f.pixels[size_t(py) * f.width + px]; };
    Window win;
    int32_t l = x, r = x, t = y, b = y;
    while (l >= 0 && at(l, y) != frame) --l;
    while (r < f.width && at(r, y) != frame) ++r;
    if (l < 0 || r == f.width || r == l + 1) return win;
    while (t >= 0 && at(l + 1, t) != frame) --t;
    while (b < f.height && at(l + 1, b) != frame) ++b;
    if (t < 0 || b == f.height) return win;
    win.x = l;
    win.y = t;
    win.w = r - l + 1;
    win.h = b - t + 1;
    return win;
}

// Pixels of the window's four frame lines that the frame does not show in the frame's colour.
inline int FrameMisses(const Frame& f, const Window& win)
{
    const uint32_t frame = DemoRgb(ColFrame);
    const auto miss = [&](int32_t x, int32_t y) {
        return x < 0 || y < 0 || x >= f.width || y >= f.height || f.pixels[size_t(y) * f.width + x] != frame;
    };
    int n = 0;
    for (int32_t x = win.x; x < win.x + win.w; ++x) n += miss(x, win.y) + miss(x, win.y + win.h - 1);
    for (int32_t y = win.y; y < win.y + win.h; ++y) n += miss(win.x, y) + miss(win.x + win.w - 1, y);
    return n;
}

// The room between a window's text and each of its frame's four lines: the columns and rows
// inside the frame before the text's first pixel and after its last. All -1 when the window shows
// no text.
struct TextRoom {
    int32_t left = -1, right = -1, top = -1, bottom = -1;
};

inline TextRoom RoomAroundText(const Frame& f, const Window& win)
{
    int32_t x0 = f.width, x1 = -1, y0 = f.height, y1 = -1;
    for (int32_t y = std::max(win.y + 1, 0); y < std::min(win.y + win.h - 1, f.height); ++y)
        for (int32_t x = std::max(win.x + 1, 0); x < std::min(win.x + win.w - 1, f.width); ++x)
            if (IsText(f.pixels[size_t(y) * f.width + x])) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    TextRoom room;
    if (x1 < 0) return room;
    room.left = x0 - win.x - 1;
    room.right = win.x + win.w - 2 - x1;
    room.top = y0 - win.y - 1;
    room.bottom = win.y + win.h - 2 - y1;
    return room;
}

// The screen's foot, the stage's lowest row of blocks, over which the results write their hint for
// the ranking (from y 456, 16 pixels high, centred) and nothing else.
constexpr int32_t kFootTop = 448, kHintTop = 456, kHintBottom = 472;

// Pixels of the demo's banner lettering (its light green, which neither the map nor the stages
// have) inside the rectangle.
inline int BannerPixels(const Frame& f, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    return CountPixels(f, x0, y0, x1, y1, [](uint32_t p) { return p == 0xC3E691u; });
}

// The ranking table that stands over the results once a ranking is entered: its dark blue.
inline int RankingTable(const Frame& f)
{
    return CountPixels(f, 184, 64, 456, 416, [](uint32_t p) { return p == 0x0D1748u; });
}

// The stage's start banner in the middle of the screen.
inline int StartBanner(const Frame& f) { return BannerPixels(f, 256, 224, 384, 256); }

// The results' panel: the fill of its four rows (the demo's hero has no SP), at (336, 224), 240
// pixels wide. Only the panel: the greeting, which stands over the hero's head at the start of
// play, may stand just below it.
inline int ResultsPanel(const Frame& f)
{
    return CountPixels(f, 336, 224, 576, 288, [](uint32_t p) { return p == 0x090F31u; });
}

// The little-endian 32-bit word at an offset of a file's bytes.
inline uint32_t U32At(const std::string& bytes, size_t offset)
{
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v |= uint32_t(uint8_t(bytes.at(offset + i))) << (8 * i);
    return v;
}

// A picture of the project as its file holds it (an 8-bit bitmap on the demo's palette), to be
// changed and written back: its bytes, and where its colour table and its rows stand.
struct PictureBytes {
    std::string bytes;
    int32_t width = 0, height = 0;
    size_t colours = 0, pixels = 0, stride = 0;
    // The colour-table entry of the pixel at (x, y), top row first.
    char& Entry(int32_t x, int32_t y) { return bytes[pixels + stride * size_t(height - 1 - y) + size_t(x)]; }
};

inline void ReadPicture(const std::string& file, PictureBytes& p)
{
    p.bytes = ReadWholeFile(file);
    ASSERT_GE(p.bytes.size(), 54u) << file;
    ASSERT_EQ(uint8_t(p.bytes[28]), 8) << file;
    p.width = int32_t(U32At(p.bytes, 18));
    p.height = int32_t(U32At(p.bytes, 22));
    ASSERT_GT(p.width, 0) << file;
    ASSERT_GT(p.height, 0) << file;
    p.colours = 14 + U32At(p.bytes, 14);
    p.pixels = U32At(p.bytes, 10);
    p.stride = (size_t(p.width) + 3) & ~size_t(3);
    ASSERT_GE(p.bytes.size(), p.pixels + p.stride * size_t(p.height)) << file;
    ASSERT_GE(p.pixels, p.colours + 4 * 256) << file;
}

// Colours no picture of the demo has, in which runs draw the blocks, the items, the hero and the
// windows (the signs, and every other window that a run shows).
constexpr uint32_t kBlockMark = 0x20F810, kItemMark = 0x1020F8, kHeroMark = 0xF8F010, kWindowMark = 0xF810E8;

// Rows of a picture from the first to before the second.
using Band = std::pair<int32_t, int32_t>;

// Paints every drawn pixel of the bands of a picture of the project in one colour: the last entry
// of its colour table, which the demo's pictures leave unused, takes the colour, and those pixels
// take that entry. What is drawn where, and what is transparent, stay as they were: the play
// cannot tell.
inline void PaintOver(const std::string& file, uint32_t colour, const std::vector<Band>& bands)
{
    constexpr uint8_t kEntry = 255;
    PictureBytes p;
    ASSERT_NO_FATAL_FAILURE(ReadPicture(file, p));
    for (int32_t k = 0; k < 3; ++k) p.bytes[p.colours + 4 * kEntry + size_t(k)] = char(colour >> (8 * k) & 0xFF);
    for (int32_t y = 0; y < p.height; ++y) {
        const bool bPainted = std::any_of(bands.begin(), bands.end(),
                                          [y](const Band& band) { return band.first <= y && y < band.second; });
        for (int32_t x = 0; x < p.width; ++x) {
            char& e = p.Entry(x, y);
            ASSERT_NE(uint8_t(e), kEntry) << file << " uses its last colour";
            if (bPainted && e != 0) e = char(kEntry);
        }
    }
    WriteWholeFile(file, p.bytes);
}

// A one-screen stage in the demo's letters: open sky, the row given (the hero, enemies, items)
// standing on a line of ground, and earth below.
inline std::vector<const char*> GroundStage(const char* lpRow)
{
    std::vector<const char*> rows(12, "                    ");
    rows.push_back(lpRow);
    rows.push_back("####################");
    rows.push_back("EEEEEEEEEEEEEEEEEEEE");
    return rows;
}

// The stage's spikes take all the hero's HP at a touch, for a run that loses lives on them as
// soon as he meets them (the demo's take a point at a time).
inline void SpikesTakeAllHP(cEdStage& stage)
{
    const int32_t hero = stage.FindHero();
    if (hero < 0) return;
    for (cEdChara& c : stage.m_vChara)
        if (c.m_nController != 0 && c.m_nGraphicKind == 0 && c.m_nGraphicIndex == BlockSpikes)
            c.m_nPower = stage.m_vChara[size_t(hero)].m_nMaxHP;
}

// Runs fn with the project folder current (the data classes read and write project paths).
inline bool InFolder(const std::string& folder, const std::function<bool()>& fn)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    const bool ok = fn();
    std::filesystem::current_path(previous);
    return ok;
}

// The title's fourth item, free play, chosen (down three times, confirm at frame 78): its file
// chooser opens.
inline const std::string kChooseFreePlay = Press(60, "DOWN") + Press(66, "DOWN") + Press(72, "DOWN") + Press(78, "Z");
// The title's fifth item, replay, chosen (down four times, confirm at frame 78): its file chooser
// opens.
inline const std::string kChooseReplay =
    Press(54, "DOWN") + Press(60, "DOWN") + Press(66, "DOWN") + Press(72, "DOWN") + Press(78, "Z");

// New story, then nine steps right from the meadow to the riverside place of the demo's map, whose
// prompt opens on its second answer.
inline std::string WalkToTheRiverside()
{
    std::string script = Press(60, "Z");
    for (int i = 0; i < 9; ++i) script += Press(100 + 8 * i, "RIGHT");
    return script;
}

// A sheet of the project's pictures, and how far a frame is from showing one of its cells: the
// pixels of the cell's opaque part that the frame shows otherwise at (x, y).
class Sheet {
public:
    Sheet(const std::string& folder, const char* path)
    {
        std::string error;
        EXPECT_TRUE(InFolder(folder, [&] { return LoadBitmapFile(path, &m_Bitmap, &error); })) << path << error;
    }
    int Mismatches(const Frame& f, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t w = 32, int32_t h = 32) const
    {
        int n = 0;
        for (int32_t j = 0; j < h; ++j)
            for (int32_t i = 0; i < w; ++i) {
                if (DecodedBitmapRaw(m_Bitmap, sx + i, sy + j) == 0) continue;
                const size_t at = size_t(y + j) * size_t(f.width) + size_t(x + i);
                if (at >= f.pixels.size() || f.pixels[at] != (DecodedBitmapPixel(m_Bitmap, sx + i, sy + j) & 0xFFFFFF)) ++n;
            }
        return n;
    }

    // The sheet's colour at (x, y), as a frame holds it.
    uint32_t Pixel(int32_t x, int32_t y) const { return DecodedBitmapPixel(m_Bitmap, x, y) & 0xFFFFFF; }

private:
    DECODEDBITMAP m_Bitmap;
};

// The pixels of a w x h cell of two frames, or of one frame at two places, are the same.
inline bool SameCell(const Frame& a, int32_t ax, int32_t ay, const Frame& b, int32_t bx, int32_t by, int32_t w, int32_t h)
{
    for (int32_t j = 0; j < h; ++j)
        for (int32_t i = 0; i < w; ++i)
            if (a.pixels.at(size_t(ay + j) * a.width + (ax + i)) != b.pixels.at(size_t(by + j) * b.width + (bx + i)))
                return false;
    return true;
}

// The status bar as the demo's sheets make it for player 1's HP: the band, and over it each shown
// item's icon and the HP gauge's frame and fill, composed here from the decoded sheets; and which
// of its pixels those pictures cover (the numbers' text is left unchecked).
struct ExpectedStatusBar {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(640 * 20, 0);
    std::vector<bool> checked = std::vector<bool>(640 * 20, false);
    std::vector<int> iconPixels;   // opaque pixels of each shown item's icon
};

inline ExpectedStatusBar ComposeStatusBar(const std::string& folder, int32_t nHP, int32_t nMaxHP)
{
    DECODEDBITMAP band, sheet;
    cEdSystem system;
    std::string error;
    EXPECT_TRUE(InFolder(folder, [&] {
        return LoadBitmapFile("bmp\\StatusWindow.bmp", &band, &error) &&
               LoadBitmapFile("bmp\\Accessory.bmp", &sheet, &error) && system.LoadFromFile(ProjectPathTable[35]) == 1;
    })) << error;
    ExpectedStatusBar bar;
    if (band.nWidth < 640 || band.nHeight < 20) return bar;
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 640; ++x) bar.pixels[size_t(y) * 640 + x] = DecodedBitmapPixel(band, x, y) & 0xFFFFFF;
    // A keyed copy of w x h from the sheet to (x, y) of the bar; nothing comes from beyond the
    // sheet's edges.
    const auto copy = [&](int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy) {
        int n = 0;
        for (int32_t j = 0; j < h; ++j)
            for (int32_t i = 0; i < w; ++i) {
                const size_t at = size_t(y + j) * 640 + (x + i);
                bar.checked[at] = true;
                if (sx + i >= sheet.nWidth || sy + j >= sheet.nHeight || DecodedBitmapRaw(sheet, sx + i, sy + j) == 0) continue;
                bar.pixels[at] = DecodedBitmapPixel(sheet, sx + i, sy + j) & 0xFFFFFF;
                ++n;
            }
        return n;
    };
    std::vector<int32_t> widths;
    int32_t nSum = 0, nShown = 0;
    for (int32_t i = 0; i < 5; ++i) {
        const cEdSystemStatus& item = system.m_vStatus[size_t(i)];
        EXPECT_TRUE(item.m_bShow == 0 || item.m_bIcon != 0) << i;
        widths.push_back(item.m_bShow == 0 ? 0 : 16 + (i == 2 || i == 3 ? 50 : 16 * item.m_nDigits));
        nSum += widths.back();
        nShown += item.m_bShow != 0;
    }
    const int32_t nGap = (638 - nSum) / (nShown + 1);
    int32_t x = nGap;
    for (int32_t i = 0; i < 5; ++i) {
        if (widths[size_t(i)] == 0) continue;
        bar.iconPixels.push_back(copy(x, 3, 16, 16, 16 * i, 32));
        if (i == 2) {
            const int32_t nFill = nHP * 50 / nMaxHP;
            const bool bLow = system.IsWithinThreshold(2, nHP, nMaxHP) != 0;
            copy(x + 16, 3, 50, 16, 0, 128);
            copy(x + 16, 3, nFill, 16, 0, bLow ? 160 : 144);
        }
        x += widths[size_t(i)] + nGap;
    }
    return bar;
}

// Pixels of the frame's status bar that differ from the composed one.
inline int StatusBarMismatches(const Frame& f, const ExpectedStatusBar& bar)
{
    int n = 0;
    for (size_t at = 0; at < bar.pixels.size(); ++at)
        if (bar.checked[at] && f.pixels[at] != bar.pixels[at]) ++n;
    return n;
}

class DemoProjectRun : public ::testing::Test {
protected:
    explicit DemoProjectRun(std::string name) : m_Name(std::move(name)) {}
    void SetUp() override
    {
        m_Folder = MakeTempFolder(m_Name);
        std::string error;
        ASSERT_TRUE(GenerateDemoProject(m_Folder, &error)) << error;
        SetDisplay(1, 32);
    }
    // The back end and depth of the next runs; a window takes the desktop's 32 bits, the other
    // depths are full-screen modes.
    void SetDisplay(int direct3d, int bpp)
    {
        WriteWholeFile(m_Folder + "/System.ini", "Direct3D=" + std::to_string(direct3d) +
                                                     "\nWindowMode=" + (bpp == 32 ? "1" : "0") + "\nBpp=" +
                                                     std::to_string(bpp) + "\nVSync=0\nShowFps=0\nExit\n");
    }
    // A stage in the demo's letters at data\stg4\<name>.stg4_000, changed by tweak when given.
    void WriteStage(const std::string& name, const std::vector<const char*>& rows,
                    const std::function<void(cEdStage&)>& tweak = nullptr)
    {
        const std::string path = "data\\stg4\\" + name + ".stg4_000";
        std::string error;
        ASSERT_TRUE(InFolder(m_Folder, [&] {
            if (!WriteDemoStage(path, rows, name, &error)) return false;
            if (!tweak) return true;
            cEdStage stage;
            if (!stage.LoadFromFile(path)) return false;
            tweak(stage);
            return stage.SaveToFile(path) != 0;
        })) << error;
    }
    void ChangeSystem(const std::function<void(cEdSystem&)>& change)
    {
        ASSERT_TRUE(InFolder(m_Folder, [&] {
            cEdSystem system;
            if (!system.LoadFromFile(ProjectPathTable[35])) return false;
            change(system);
            return system.SaveToFile(ProjectPathTable[35]) != 0;
        }));
    }
    // Free play with this many lives (the start count includes the one in play).
    void FiniteFreePlayLives(int32_t nLives)
    {
        ChangeSystem([nLives](cEdSystem& s) {
            s.m_vInfiniteLives[2] = 0;
            s.m_vStartLives[2] = nLives;
        });
    }
    // A run of the player on an input script (input.txt) for the frames given, the frame at the
    // limit dumped under the name (an earlier dump of that name goes first); more arguments follow.
    PlayerResult RunWithInput(int frames, const std::string& input, const std::string& dump,
                              std::vector<std::string> args = {})
    {
        WriteWholeFile(m_Folder + "/input.txt", input);
        std::filesystem::remove(m_Folder + "/" + dump);
        args.insert(args.begin(), {"--frames=" + std::to_string(frames), "--dump-frame=" + dump, "--input=input.txt"});
        return RunPlayer(m_Folder, args, MakeTempFolder("runtime"));
    }
    // A frame the player dumped into the project folder.
    Frame Dump(const std::string& name) const { return ReadBmp24(m_Folder + "/" + name); }

    std::string m_Folder;

private:
    std::string m_Name;
};
