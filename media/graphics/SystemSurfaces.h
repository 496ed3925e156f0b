#pragma once
// The system surfaces by number and what each holds; the bitmap rows of shell/ShellGlobals.cpp
// stand in this order. A sheet's mirrored twin (facing the other way) follows it, and the
// video-memory copies that DirectDraw stretches from stand kVideoCopyOffset after the sheets they
// copy. The screen effects draw on their own surfaces (stage/ScreenEffectDraw.cpp), never on these.
#include <cstdint>

constexpr int32_t kPaletteSurface = 0;          // the picture the palette is read from
constexpr int32_t kDebugSurface = 1;
constexpr int32_t kBlockSurface = 2;            // the block sheet
constexpr int32_t kBlockCopySurface = 3;        // its video-memory copy
constexpr int32_t kCharaSurface = 4;            // character sheet k at 4 + 2k (k 0..7), twin after it
constexpr int32_t kShotSurface = 20;            // the shot sheet, twin after it
constexpr int32_t kVideoCopyOffset = 18;        // 22..39: copies of 4..21
constexpr int32_t kCharaCopySurface = kCharaSurface + kVideoCopyOffset;
constexpr int32_t kItemSurface = 40;            // the item sheet
constexpr int32_t kItemCopySurface = 41;        // its video-memory copy
constexpr int32_t kItemIconSurface = 42;        // the small item icons
constexpr int32_t kMarkSurface = 43;            // the marks of blocks, characters and items
constexpr int32_t kMarkCopySurface = 44;        // its video-memory copy
constexpr int32_t kWindowSurface = 45;          // the frame that boxes are cut from
constexpr int32_t kStatusWindowSurface = 46;    // the status bar and the ranking indicator
constexpr int32_t kTitleSurface = 47;           // the title picture
constexpr int32_t kGameModeSurface = 48;        // the title menu's pictures
constexpr int32_t kAccessorySurface = 49;       // cursors, life icons, cleared marks
constexpr int32_t kSymbolSurface = 50;
constexpr int32_t kWordSurface = 51;            // banners and digits
constexpr int32_t kWorldChipSurface = 52;       // the world map's cells
constexpr int32_t kWorldEventSurface = 53;      // the world map's events
constexpr int32_t kWorldBackSurface = 54;       // the world map's back picture
constexpr int32_t kBackgroundSurface = 55;      // the stage backgrounds 0..7
constexpr int32_t kBackgroundSurfaceCount = 8;
constexpr int32_t kShotCellSurface = 63;        // the shot sheet laid out in 32-pixel cells, twin after it
constexpr int32_t kSightMaskSurface = 65;       // the mask around player 1's sight
constexpr int32_t kSightDiscSurface = 66;       // the disc the mask is cut with
constexpr int32_t kWorkSurface = 67;            // work: the world map's frame, stretched effects and circles
constexpr int32_t kWorkCopySurface = 68;        // its video-memory copy, work of its own
constexpr int32_t kBigWorkSurface = 69;         // 1024 x 1024 work
constexpr int32_t kSecondWorkSurface = 70;      // 1024 x 1024 work: the effects' second surface off DirectDraw
constexpr int32_t SystemSurfaceCount = 71;
