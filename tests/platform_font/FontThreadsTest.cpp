// The glyph renderer used from several threads at once, as the player uses it: the dialogs draw
// the host's names on the window's thread while the game thread draws its text. Also built on its
// own with ThreadSanitizer (tests/tsan).
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform_font/FontTestSupport.h"

TEST(FontThreads, DialogAndGameTextDrawSideBySideWhileTheInstalledFontsAreFirstListed)
{
    // A fresh renderer lists the installed fonts when a line first holds a character neither face
    // has; the threads start together, so some of them draw while that happens. Every line is
    // drawn as a renderer drawing alone draws it.
    HostSelect(HostKind::Headless);
    const TEXTFONTSPEC dialogFont = Spec("ＭＳ Ｐゴシック", -12), gameFont = Spec("ＭＳ ゴシック", 16);
    const std::vector<uint32_t> dialogText = CodePoints("한글 😀 Aあ");
    const std::string gameText = Sjis("Aあ漢 Clear!");
    TEXTMASK dialogAlone, gameAlone;
    {
        cFreeTypeRasterizer alone;
        ASSERT_TRUE(alone.RenderCodePoints(dialogFont, dialogText.data(), static_cast<int32_t>(dialogText.size()), false,
                                           &dialogAlone));
        ASSERT_TRUE(alone.RenderLine(gameFont, gameText.data(), static_cast<int32_t>(gameText.size()), &gameAlone));
    }
    cFreeTypeRasterizer shared;
    ASSERT_TRUE(shared.Ready());
    constexpr int kThreads = 6, kLines = 20;
    std::latch start(kThreads);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int i = 0; i < kLines; ++i) {
                TEXTMASK mask;
                const bool dialog = (t + i) % 2 == 0;
                const bool drawn =
                    dialog ? shared.RenderCodePoints(dialogFont, dialogText.data(), static_cast<int32_t>(dialogText.size()),
                                                     false, &mask)
                           : shared.RenderLine(gameFont, gameText.data(), static_cast<int32_t>(gameText.size()), &mask);
                const TEXTMASK& want = dialog ? dialogAlone : gameAlone;
                if (!drawn || mask.nWidth != want.nWidth || mask.vCoverage != want.vCoverage) ++wrong;
            }
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
}
