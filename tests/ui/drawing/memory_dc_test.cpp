#include "ui/drawing/memory_dc.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "support/pixels.h"

namespace {

// Wine answers 0 for every process, so the handles are also checked one by one.
DWORD GdiObjectCount() { return GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS); }

// Whether GDI still knows the handle.
bool Alive(HGDIOBJ object) { return object && GetObjectType(object) != 0; }

TEST(MemoryDc, HoldsAZeroedBottomUpDibOfTheRectanglesSize) {
  const MemoryDc picture = CreateMemoryDc(RECT{5, 7, 35, 27});
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture.Width(), 30);
  EXPECT_EQ(picture.Height(), 20);
  EXPECT_EQ(GetCurrentObject(picture.Dc(), OBJ_BITMAP), picture.Bitmap()) << "selected into its DC";

  DIBSECTION section{};
  ASSERT_EQ(GetObjectW(picture.Bitmap(), sizeof section, &section), static_cast<int>(sizeof section));
  EXPECT_EQ(section.dsBm.bmBits, picture.Bits());
  EXPECT_EQ(section.dsBmih.biBitCount, 32);
  EXPECT_EQ(section.dsBm.bmWidthBytes, 30 * 4) << "rows are packed, Width() pixels apart";
  for (int i = 0; i < 30 * 20; ++i) ASSERT_EQ(picture.Bits()[i], 0u) << i;

  // The first row in memory is the bottom one.
  RECT topRow{0, 0, 30, 1};
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  FillRect(picture.Dc(), &topRow, white);
  DeleteObject(white);
  GdiFlush();
  EXPECT_EQ(picture.Bits()[19 * 30] & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(picture.Bits()[0], 0u);
  const test::PixelBuffer pixels = test::ReadDibPixels(picture.Bitmap());
  EXPECT_EQ(pixels.RgbAt(3, 0), 0xFFFFFFu);
  EXPECT_EQ(pixels.RgbAt(3, 19), 0u);
}

TEST(MemoryDc, AMemoryDcOwnsItsBitmap) {
  MemoryDc picture = CreateMemoryDc(RECT{0, 0, 30, 20});
  ASSERT_TRUE(picture);
  auto bitmap = static_cast<HBITMAP>(GetCurrentObject(picture.Dc(), OBJ_BITMAP));
  const test::PixelBuffer pixels = test::ReadDibPixels(bitmap);
  EXPECT_EQ(pixels.width, 30);
  EXPECT_EQ(pixels.height, 20);
  EXPECT_TRUE(DeleteDcIfAny(picture));
  EXPECT_EQ(GetObjectType(bitmap), 0u) << "the bitmap went with its DC";
  MemoryDc none;
  EXPECT_FALSE(DeleteDcIfAny(none));
}

TEST(MemoryDc, EmptyWhenNothingCanBeMade) {
  for (const RECT& rect : {RECT{0, 0, 0, 10}, RECT{0, 0, 10, 0}, RECT{10, 10, 0, 0}}) {
    const MemoryDc picture = CreateMemoryDc(rect);
    EXPECT_FALSE(picture);
    EXPECT_EQ(picture.Bitmap(), nullptr);
    EXPECT_EQ(picture.Bits(), nullptr);
    EXPECT_EQ(picture.Width(), 0);
  }
  MemoryDc bare = CreateBareMemoryDc();
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare.Bitmap(), nullptr);
  EXPECT_EQ(bare.Bits(), nullptr);
  EXPECT_EQ(bare.Width(), 0);
  EXPECT_TRUE(DeleteDcIfAny(bare));
  EXPECT_FALSE(bare);
  EXPECT_FALSE(DeleteDcIfAny(bare)) << "already empty";
}

TEST(MemoryDc, ItsDcAndBitmapGoWithTheOwner) {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  {
    const MemoryDc picture = CreateMemoryDc(RECT{0, 0, 8, 8});
    dc = picture.Dc();
    bitmap = picture.Bitmap();
    EXPECT_TRUE(Alive(dc));
    EXPECT_TRUE(Alive(bitmap));
  }
  EXPECT_FALSE(Alive(dc));
  EXPECT_FALSE(Alive(bitmap)) << "deselected first, so it could be deleted";
}

TEST(MemoryDc, AMoveLeavesTheSourceEmpty) {
  MemoryDc first = CreateMemoryDc(RECT{0, 0, 4, 3});
  const HDC dc = first.Dc();
  const HBITMAP bitmap = first.Bitmap();
  uint32_t* const bits = first.Bits();

  MemoryDc second(std::move(first));
  EXPECT_FALSE(first);
  EXPECT_EQ(first.Bitmap(), nullptr);
  EXPECT_EQ(first.Bits(), nullptr);
  EXPECT_EQ(first.Width(), 0);
  EXPECT_EQ(first.Height(), 0);
  EXPECT_EQ(second.Dc(), dc);
  EXPECT_EQ(second.Bitmap(), bitmap);
  EXPECT_EQ(second.Bits(), bits);
  EXPECT_EQ(second.Width(), 4);
  EXPECT_EQ(second.Height(), 3);

  // Assigning over a held picture releases that one.
  MemoryDc third = CreateMemoryDc(RECT{0, 0, 2, 2});
  const HBITMAP replaced = third.Bitmap();
  third = std::move(second);
  EXPECT_FALSE(second);
  EXPECT_FALSE(Alive(replaced));
  EXPECT_EQ(third.Bitmap(), bitmap);
  EXPECT_TRUE(Alive(bitmap));
  MemoryDc& alias = third;
  third = std::move(alias);
  EXPECT_EQ(third.Bitmap(), bitmap) << "a move onto itself keeps it";
}

TEST(MemoryDc, ManyCyclesLeakNoGdiObject) {
  {
    MemoryDc warm = CreateMemoryDc(RECT{0, 0, 16, 16});  // GDI's first-use allocations
  }
  const DWORD before = GdiObjectCount();
  std::vector<HGDIOBJ> made;
  std::vector<MemoryDc> kept;
  for (int cycle = 0; cycle < 500; ++cycle) {
    MemoryDc picture = CreateMemoryDc(RECT{0, 0, 16 + cycle % 7, 9});
    ASSERT_TRUE(picture) << cycle;
    made.insert(made.end(), {picture.Dc(), picture.Bitmap()});
    MemoryDc moved = std::move(picture);
    if (cycle % 3 == 0) kept.push_back(std::move(moved));
    if (cycle % 5 == 0) {
      kept.push_back(CreateBareMemoryDc());
      made.push_back(kept.back().Dc());
    }
    if (cycle % 4 == 0 && kept.size() > 1) {
      kept.front() = std::move(kept.back());
      kept.pop_back();
    }
    if (kept.size() > 20) kept.clear();
  }
  kept.clear();
  EXPECT_EQ(GdiObjectCount(), before);
  int alive = 0;
  for (HGDIOBJ object : made) alive += Alive(object);
  EXPECT_EQ(alive, 0) << "of " << made.size() << " DCs and bitmaps";
}

}  // namespace
