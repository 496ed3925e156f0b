// A picture loaded by a thread that is asked to stop partway through (the program is closing):
// the load fails, but as a load given up (LOADGIVENUP), not as an unreadable picture, so that no
// caller names the file; it leaves no surface behind, writes no report or trace line, shows no
// box, and reads not one piece more once the stop has been seen. That holds in every read of the
// load, the second read of a mirrored picture under Direct3D included.
#include <atomic>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/Thread.h"
#include "platform/win/LongStep.h"
#include "tests/media_graphics/GraphicsFixture.h"

namespace {

cThread g_Loader;
std::atomic<int> g_nLooks{0};
int g_nStopAtLook = 0;   // the look at which the loader is asked to stop; 0 never

bool CountingStopQuery() {
    if (++g_nLooks == g_nStopAtLook) g_Loader.RequestStop();
    return cThread::StopRequested();
}

struct LoadJob {
    DDSURFACEDATA* lpSurfaces;
    const BITMAPFILEENTRY* lpEntry;   // loaded alone by DDCreateSurfaceFromFile; null: entry 1 of the table
    bool bLoaded = false;
    int32_t nResult = -1;
};

unsigned LoadTableEntry(void* lpJob) {
    SetLongStepStopQuery(&CountingStopQuery);
    auto* job = static_cast<LoadJob*>(lpJob);
    if (const BITMAPFILEENTRY* e = job->lpEntry) {
        job->nResult = DDCreateSurfaceFromFile(&job->lpSurfaces[1], e->szFileName, e->bColorKey, nBpp, e->nDDMemoryType,
                                               e->nDTMemoryType, e->bView, e->bPaletteMap, e->nMirrorWidth,
                                               e->nMirrorHeight, 0);
        job->bLoaded = job->nResult == 0;
        if (!job->bLoaded) DDReleaseSurface(&job->lpSurfaces[1]);
        return 0;
    }
    const int32_t indices[] = {1};
    job->bLoaded = DDLoadBitmapTable(job->lpSurfaces, indices, 1);
    return 0;
}

class PictureGiveUpTest : public GraphicsFixture, public ::testing::WithParamInterface<int> {
protected:
    void TearDown() override {
        SetLongStepStopQuery(&cThread::StopRequested);
        GraphicsFixture::TearDown();
    }
    // A 24-bit picture of 1024 x 3072 black pixels (9 MiB), written sparsely.
    std::string WriteLargePicture() {
        constexpr uint32_t kWidth = 1024, kHeight = 3072, kPixels = kWidth * 3 * kHeight;
        std::vector<uint8_t> header{'B', 'M'};
        bmpfixture::Put32(header, 54 + kPixels);
        bmpfixture::Put32(header, 0);
        bmpfixture::Put32(header, 54);
        bmpfixture::Put32(header, 40);
        bmpfixture::Put32(header, kWidth);
        bmpfixture::Put32(header, kHeight);
        bmpfixture::Put16(header, 1);
        bmpfixture::Put16(header, 24);
        for (int i = 0; i < 6; ++i) bmpfixture::Put32(header, 0);
        EXPECT_TRUE(bmpfixture::WriteFile((dir / "large.bmp").string(), header));
        std::filesystem::resize_file(dir / "large.bmp", 54 + kPixels);
        return Project("large.bmp");
    }
    // Loads table entry 1 on the loader thread, asked to stop at the look given (0: never): by the
    // table load, or alone (then its result code goes to *lpResult).
    bool LoadOnLoader(int nStopAtLook, int32_t* lpResult = nullptr) {
        g_nLooks = 0;
        g_nStopAtLook = nStopAtLook;
        LoadJob job{surfaces, lpResult != nullptr ? &table[1] : nullptr};
        EXPECT_TRUE(g_Loader.Start(&LoadTableEntry, &job));
        g_Loader.Join();
        if (lpResult != nullptr) *lpResult = job.nResult;
        return job.bLoaded;
    }
};

TEST_P(PictureGiveUpTest, LoadGivenUpAtAnyPieceLeavesNothingBehind) {
    ASSERT_TRUE(GetParam() == 1 ? StartD3D(32, 1) : StartDD(32, 1));
    // Mirrored in frames of 512 pixels: under Direct3D the load reads the picture a second time.
    SetEntry(1, WriteLargePicture(), 0, 512);
    // A whole load, to know how many pieces it takes.
    ASSERT_TRUE(LoadOnLoader(0));
    EXPECT_EQ(surfaces[1].nHeight, 3072);
    const int nLooks = g_nLooks;
    ASSERT_GT(nLooks, 4);
    DDReleaseSurface(&surfaces[1]);
    const size_t nReport = ReadText("Report.txt").size();
    const size_t nTrace = ReadText("Trace.txt").size();

    // In the first read, half-way and at the last piece of all (Direct3D: in the mirror's read).
    for (const int nStopAt : {1, nLooks / 2, nLooks}) {
        for (const bool bAlone : {false, true}) {
            SCOPED_TRACE(testing::Message() << "look " << nStopAt << " of " << nLooks << (bAlone ? ", alone" : ", table"));
            int32_t nResult = -1;
            EXPECT_FALSE(LoadOnLoader(nStopAt, bAlone ? &nResult : nullptr));
            if (bAlone) {
                EXPECT_EQ(nResult, LOADGIVENUP);
            }
            EXPECT_EQ(g_nLooks, nStopAt) << "pieces were read after the stop";
            EXPECT_EQ(surfaces[1].lpDT, nullptr);
            EXPECT_EQ(surfaces[1].lpDDraw, nullptr);
            EXPECT_EQ(ReadText("Report.txt").size(), nReport) << ReadText("Report.txt").substr(nReport);
            EXPECT_EQ(ReadText("Trace.txt").size(), nTrace) << ReadText("Trace.txt").substr(nTrace);
            EXPECT_TRUE(HostRecordedMessageBoxes().empty());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BackEnds, PictureGiveUpTest, ::testing::Values(1, 0),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param ? "Direct3D" : "DirectDraw");
                         });

}  // namespace
