// The shell's game-wide objects, defined in the order they must be built (and destroyed in
// reverse): the threads before the containers they may still touch, the sound and music objects
// after the surfaces.
#include "shell/ShellGlobals.h"

#include <cstring>
#include <string_view>

std::atomic<int32_t> bTestPlay{0};
std::atomic<int32_t> bAppActive{0};
std::atomic<uint8_t> bInitDone{0};
std::atomic<int32_t> bWindowMode{0};
std::atomic<int32_t> bDirectStage{0};
std::atomic<int32_t> bTimerPacing{0};
std::atomic<int32_t> NameEntryDone{0};
std::atomic<int32_t> FileDialogDone{0};
std::atomic<int32_t> FileDialogResult{0};
HINSTANCE hInstance = nullptr;

// C++ builds the objects of one file in the order they are defined here and destroys them in
// reverse, so moving a definition past the others changes both its build and its destruction
// order.
cThread thGame;
cThread thPause;
cThread thRanking;

DDSurfaceVector StageCharaSurfaces;
std::vector<BITMAPFILEENTRY> StageCharaSurfaceDescs;
DDSurfaceVector StageSwordSurfaces;
std::vector<BITMAPFILEENTRY> StageSwordSurfaceDescs;
DDSurfaceVector StageEffectSurfaces;
std::vector<BITMAPFILEENTRY> StageEffectSurfaceDescs;
DDSurfaceVector ScenePictures;
std::vector<BITMAPFILEENTRY> ScenePictureDescs;
DDSurfaceList PictureSurfaces;
std::list<BITMAPFILEENTRY> PictureSurfaceDescs;
DDSurfaceList Off_Msg;
std::list<BITMAPFILEENTRY> MessageSurfaceDescs;

DDSURFACEDATA SystemSurfaces[SystemSurfaceCount];

namespace {

// One row per system surface. key, mem, kind, mirror, optional, frame, width and height go to the
// entry fields of the same order, while mirrors never reaches the entry: only LinkMirrorSurfaces
// reads it, and -1 there means the surface has no base.
struct BitmapRow {
    const char* file;
    int32_t key, mem, kind, mirror, optional, frame, width, height, mirrors;
};

// index = system surface number; "E" is a blank surface of the given size.
constexpr BitmapRow BitmapRows[SystemSurfaceCount] = {
    {"bmp\\plt\\Palette.bmp", 0, 1, 0, 0, 0, 0, 0, 0, -1},
    {"bmp\\Debug.bmp", 1, 0, 0, 0, 0, 0, 0, 0, -1},
    {"bmp\\Block.bmp", 1, 0, 0, 0, 0, 0, 0, 0, -1},
    {"bmp\\Block.bmp", 1, 1, 0, 1, 0, 0, 0, 0, 2},
    {"bmp\\Character1.bmp", 1, 0, 0, 0, 0, 0, 0, 0, -1},
    {"bmp\\Character1.bmp", 1, 0, 0, 1, 0, 32, 0, 0, 4},
    {"bmp\\Character2.bmp", 1, 0, 0, 0, 1, 0, 0, 0, -1},
    {"bmp\\Character2.bmp", 1, 0, 0, 1, 1, 32, 0, 0, 6},
    {"bmp\\Character3.bmp", 1, 0, 0, 0, 1, 0, 0, 0, -1},
    {"bmp\\Character3.bmp", 1, 0, 0, 1, 1, 32, 0, 0, 8},
    {"bmp\\Character4.bmp", 1, 0, 0, 0, 1, 0, 0, 0, -1},
    {"bmp\\Character4.bmp", 1, 0, 0, 1, 1, 32, 0, 0, 10},
    {"bmp\\Character5.bmp", 1, 0, 0, 0, 1, 0, 0, 0, -1},
    {"bmp\\Character5.bmp", 1, 0, 0, 1, 1, 32, 0, 0, 12},
    {"bmp\\Character6.bmp", 1, 0, 0, 0, 1, 0, 0, 0, -1},
    {"bmp\\Character6.bmp", 1, 0, 0, 1, 1, 32, 0, 0, 14},
    {"bmp\\Character7.bmp", 1, 0, 0, 0, 1, 0, 0, 0, -1},
    {"bmp\\Character7.bmp", 1, 0, 0, 1, 1, 32, 0, 0, 16},
    {"bmp\\Character8.bmp", 1, 0, 0, 0, 1, 0, 0, 0, -1},
    {"bmp\\Character8.bmp", 1, 0, 0, 1, 1, 32, 0, 0, 18},
    {"bmp\\Shot.bmp", 1, 0, 0, 0, 0, 0, 0, 0, -1},
    {"bmp\\Shot.bmp", 1, 0, 0, 1, 0, 16, 0, 0, 20},
    {"bmp\\Character1.bmp", 1, 1, 0, 1, 0, 0, 0, 0, 4},
    {"bmp\\Character1.bmp", 1, 1, 0, 1, 0, 32, 0, 0, 4},
    {"bmp\\Character2.bmp", 1, 1, 0, 1, 1, 0, 0, 0, 6},
    {"bmp\\Character2.bmp", 1, 1, 0, 1, 1, 32, 0, 0, 6},
    {"bmp\\Character3.bmp", 1, 1, 0, 1, 1, 0, 0, 0, 8},
    {"bmp\\Character3.bmp", 1, 1, 0, 1, 1, 32, 0, 0, 8},
    {"bmp\\Character4.bmp", 1, 1, 0, 1, 1, 0, 0, 0, 10},
    {"bmp\\Character4.bmp", 1, 1, 0, 1, 1, 32, 0, 0, 10},
    {"bmp\\Character5.bmp", 1, 1, 0, 1, 1, 0, 0, 0, 12},
    {"bmp\\Character5.bmp", 1, 1, 0, 1, 1, 32, 0, 0, 12},
    {"bmp\\Character6.bmp", 1, 1, 0, 1, 1, 0, 0, 0, 14},
    {"bmp\\Character6.bmp", 1, 1, 0, 1, 1, 32, 0, 0, 14},
    {"bmp\\Character7.bmp", 1, 1, 0, 1, 1, 0, 0, 0, 16},
    {"bmp\\Character7.bmp", 1, 1, 0, 1, 1, 32, 0, 0, 16},
    {"bmp\\Character8.bmp", 1, 1, 0, 1, 1, 0, 0, 0, 18},
    {"bmp\\Character8.bmp", 1, 1, 0, 1, 1, 32, 0, 0, 18},
    {"bmp\\Shot.bmp", 1, 1, 0, 1, 0, 0, 0, 0, 20},
    {"bmp\\Shot.bmp", 1, 1, 0, 1, 0, 16, 0, 0, 20},
    {"bmp\\Item.bmp", 1, 0, 0, 0, 0, 0, 0, 0, -1},
    {"bmp\\Item.bmp", 1, 1, 0, 1, 0, 0, 0, 0, 40},
    {"bmp\\Item_Mini.bmp", 1, 0, 0, 0, 0, 0, 0, 0, -1},
    {"bmp\\Mark.bmp", 1, 0, 0, 0, 0, 0, 0, 0, -1},
    {"bmp\\Mark.bmp", 1, 1, 0, 1, 0, 0, 0, 0, 43},
    {"bmp\\Window.bmp", 0, 0, 0, 0, 0, 0, 0, 0, -1},
    {"bmp\\StatusWindow.bmp", 1, 0, 0, 0, 0, 0, 0, 0, -1},
    {"bmp\\Title.bmp", 0, 0, 0, 0, 0, 0, 0, 0, -1},
    {"bmp\\GameMode.bmp", 1, 0, 0, 0, 1, 0, 0, 0, -1},
    {"bmp\\Accessory.bmp", 1, 0, 0, 0, 0, 0, 0, 0, -1},
    {"bmp\\Symbol.bmp", 1, 0, 0, 0, 0, 0, 0, 0, -1},
    {"bmp\\Word.bmp", 1, 0, 0, 0, 0, 0, 0, 0, -1},
    {"bmp\\WorldMapChip.bmp", 1, 0, 0, 0, 0, 0, 0, 0, -1},
    {"bmp\\WorldEvent.bmp", 1, 1, 0, 0, 0, 0, 0, 0, -1},
    {"bmp\\WorldBack.bmp", 0, 1, 0, 0, 1, 0, 0, 0, -1},
    {"背景その1.bmp", 1, 0, 0, 0, 1, 0, 0, 0, -1},
    {"背景その2.bmp", 1, 0, 0, 0, 1, 0, 0, 0, -1},
    {"背景その3.bmp", 1, 0, 0, 0, 1, 0, 0, 0, -1},
    {"背景その4.bmp", 1, 0, 0, 0, 1, 0, 0, 0, -1},
    {"背景その5.bmp", 1, 0, 0, 0, 1, 0, 0, 0, -1},
    {"背景その6.bmp", 1, 0, 0, 0, 1, 0, 0, 0, -1},
    {"背景その7.bmp", 1, 0, 0, 0, 1, 0, 0, 0, -1},
    {"背景その8.bmp", 1, 0, 0, 0, 1, 0, 0, 0, -1},
    {"E", 1, 1, 0, 0, 0, 0, 256, 960, -1},
    {"E", 1, 1, 0, 0, 0, 0, 256, 960, -1},
    {"E", 1, 1, 0, 0, 0, 0, 640, 480, -1},
    {"E", 0, 1, 0, 0, 0, 0, 640, 480, -1},
    {"E", 1, 0, 0, 0, 0, 0, 640, 480, -1},
    {"E", 1, 1, 0, 1, 0, 0, 640, 480, 67},
    {"E", 1, 0, 2, 0, 0, 0, 1024, 1024, -1},
    {"E", 1, 1, 1, 0, 0, 0, 1024, 1024, -1},
};

// Compares file names by their characters, not by pointer, and is constexpr so the checks below
// run at compile time; an index past the table fails to compile rather than reading beyond it.
constexpr bool RowIs(int32_t n, const char* lpFile)
{
    return std::string_view(BitmapRows[n].file) == lpFile;
}

// The names of the surface table and the rows must not drift apart: a scene drawing on a work
// surface that another holds is a fault no test sees at once.
static_assert(RowIs(kBlockSurface, "bmp\\Block.bmp") && BitmapRows[kBlockCopySurface].mirrors == kBlockSurface);
// Each character file takes two rows, plain and mirrored, so the eighth file sits 14 rows after
// the first: Character1 at kCharaSurface, Character8 at kCharaSurface + 14.
static_assert(RowIs(kCharaSurface, "bmp\\Character1.bmp") && RowIs(kCharaSurface + 14, "bmp\\Character8.bmp"));
static_assert(RowIs(kShotSurface, "bmp\\Shot.bmp") && BitmapRows[kShotSurface + 1].mirrors == kShotSurface);
// Each copy must name its own base; changing a row's mirrors number without the matching constant
// stops the build here instead of drawing from the wrong surface.
static_assert(BitmapRows[kCharaCopySurface].mirrors == kCharaSurface &&
              BitmapRows[kShotSurface + kVideoCopyOffset].mirrors == kShotSurface);
static_assert(RowIs(kItemSurface, "bmp\\Item.bmp") && BitmapRows[kItemCopySurface].mirrors == kItemSurface);
static_assert(RowIs(kItemIconSurface, "bmp\\Item_Mini.bmp"));
static_assert(RowIs(kMarkSurface, "bmp\\Mark.bmp") && BitmapRows[kMarkCopySurface].mirrors == kMarkSurface);
static_assert(RowIs(kWindowSurface, "bmp\\Window.bmp") && RowIs(kStatusWindowSurface, "bmp\\StatusWindow.bmp"));
static_assert(RowIs(kTitleSurface, "bmp\\Title.bmp") && RowIs(kGameModeSurface, "bmp\\GameMode.bmp"));
static_assert(RowIs(kAccessorySurface, "bmp\\Accessory.bmp") && RowIs(kSymbolSurface, "bmp\\Symbol.bmp"));
static_assert(RowIs(kWordSurface, "bmp\\Word.bmp") && RowIs(kWorldChipSurface, "bmp\\WorldMapChip.bmp"));
static_assert(RowIs(kWorldEventSurface, "bmp\\WorldEvent.bmp") && RowIs(kWorldBackSurface, "bmp\\WorldBack.bmp"));
// The eight background files form one block; the last must lie kBackgroundSurfaceCount - 1 rows
// after the first, so the count and the table can only change together.
static_assert(RowIs(kBackgroundSurface, "背景その1.bmp") &&
              RowIs(kBackgroundSurface + kBackgroundSurfaceCount - 1, "背景その8.bmp"));
// The blank surfaces all carry the name "E", so their sizes tell them apart: the two 256 by 960
// rows, the 640 by 480 rows and the two 1024 by 1024 rows.
static_assert(BitmapRows[kShotCellSurface].height == 960 && BitmapRows[kShotCellSurface + 1].height == 960);
static_assert(BitmapRows[kSightMaskSurface].width == 640 && BitmapRows[kSightDiscSurface].width == 640);
static_assert(BitmapRows[kWorkCopySurface].mirrors == kWorkSurface);
static_assert(BitmapRows[kBigWorkSurface].width == 1024 && BitmapRows[kSecondWorkSurface].width == 1024);

// Fills the table while this file's statics are built. Each entry is zeroed first, so fields
// without a column are 0. strncpy copies at most the buffer size less one, so the last byte keeps
// the memset zero and the name stays terminated; a longer name is cut.
struct BitmapFileTableInit {
    BitmapFileTableInit(BITMAPFILEENTRY* table)
    {
        for (int32_t i = 0; i < SystemSurfaceCount; ++i) {
            const BitmapRow& row = BitmapRows[i];
            BITMAPFILEENTRY& e = table[i];
            std::memset(&e, 0, sizeof(e));
            std::strncpy(e.szFileName, row.file, sizeof(e.szFileName) - 1);
            e.bColorKey = row.key;
            e.nDDMemoryType = row.mem;
            e.nDTMemoryType = row.kind;
            e.bView = row.mirror;
            e.bOptional = row.optional;
            e.nMirrorWidth = row.frame;
            e.nWidth = row.width;
            e.nHeight = row.height;
        }
    }
};

}  // namespace

BITMAPFILEENTRY BitmapFileTable[SystemSurfaceCount];
// Defined after BitmapFileTable, so the table exists when this constructor writes into it; the
// object itself holds nothing.
static BitmapFileTableInit BitmapFileTableFiller(BitmapFileTable);

std::vector<DSSOUNDDATA> SoundTable;
std::vector<DSSOUNDDESC> SoundDescTable;

cBgm BgmManager;
// The Ogg and MIDI names share their index: entry n in both arrays names the same piece, from 0
// title to 4 stage.
BgmOggName BgmOggFiles[5] = {"bgm\\Title.ogg", "bgm\\WorldMap.ogg", "bgm\\Challenge.ogg",
                             "bgm\\Option.ogg", "bgm\\Stage.ogg"};
BgmMidName BgmMidFiles[5] = {"bgm\\Title.mid", "bgm\\WorldMap.mid", "bgm\\Challenge.mid",
                             "bgm\\Option.mid", "bgm\\Stage.mid"};

// Points lpBaseSD of each row that has a mirrors number at the surface of that number. For
// example, entries 5 and 23 both point at entry 4, Character1. Rows with -1 are left as they are,
// and since only pointers are written, calling it again gives the same links.
void LinkMirrorSurfaces()
{
    for (int32_t i = 0; i < SystemSurfaceCount; ++i)
        if (BitmapRows[i].mirrors >= 0) SystemSurfaces[i].lpBaseSD = &SystemSurfaces[BitmapRows[i].mirrors];
}

// ResumeWorkerThreads below runs in the same order as this, not in reverse.
void SuspendWorkerThreads()
{
    thGame.Suspend();
    thPause.Suspend();
    thRanking.Suspend();
    thLoad.Suspend();
}

void ResumeWorkerThreads()
{
    thGame.Resume();
    thPause.Resume();
    thRanking.Resume();
    thLoad.Resume();
}
