// A text message's surface on every back end and depth, with the program's message font (a
// fixed grid of 16-pixel cells): it is as large as the grid lays the text out, so every
// character of the longest line is drawn inside it.
#include <gtest/gtest.h>

#include <string>

#include "flows/MessageObject.h"
#include "media/text/Font.h"
#include "platform/graphics/WinFont.h"
#include "tests/media_graphics/GraphicsTestSupport.h"

namespace {

constexpr int32_t kTextColour = 200;

class MessageDrawTest : public GraphicsTest {
protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        ASSERT_TRUE(InstallFontRasterizer());
        LoadTestPalette();
        // The message font as start-up makes it: 16-pixel cells, no glyph cache.
        InitFont(&FontTable[1], "ＭＳ ゴシック", 0, 16, 16, 16, kTextColour, nullptr, 1, 240, nullptr, 0);
    }
    void TearDown() override
    {
        ReleaseFont(&FontTable[1]);
        GraphicsTest::TearDown();
    }
    // Pixels of the rectangle that differ from the surface's top-left corner, which the text
    // (drawn from (1, 1)) never reaches.
    static int32_t Inked(DDSURFACEDATA* lpSD, int32_t x, int32_t y, int32_t w, int32_t h)
    {
        const uint32_t background = Get(lpSD, 0, 0);
        int32_t n = 0;
        for (int32_t j = y; j < y + h; ++j)
            for (int32_t i = x; i < x + w; ++i) n += Get(lpSD, i, j) != background ? 1 : 0;
        return n;
    }
};

TEST_P(MessageDrawTest, TextMessageHoldsEveryCellOfItsLongestLine)
{
    const struct {
        const char* lpText;
        int32_t nCells, nLines;
    } cases[] = {
        {"Take the key to\nZ jump, X shoot", 15, 2},
        {"鍵を取れ\nZ", 4, 2},
        {"Zで跳ぶ", 4, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lpText);
        cMessageObject message;
        MessageSetup setup;
        setup.nKind = 1;
        setup.strText = c.lpText;
        message.Setup(setup, 0);
        // One cell per character and a pixel of margin on each side.
        EXPECT_EQ(message.m_nWidth, c.nCells * 16 + 2);
        EXPECT_EQ(message.m_nHeight, c.nLines * 16 + 2);
        ASSERT_NE(message.m_lpSurface, nullptr);
        ASSERT_EQ(message.m_lpSurface->nWidth, c.nCells * 16 + 2);
        // The longest line's last character is drawn in its cell.
        EXPECT_GT(Inked(message.m_lpSurface, 1 + (c.nCells - 1) * 16, 1, 16, 16), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, MessageDrawTest, testing::ValuesIn(AllModes()), ModeName);

}  // namespace
