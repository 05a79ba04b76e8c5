#include "app/shell/builtin_resources.h"

#include <windows.h>
#include <objbase.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "resource_ids.h"
#include "support/child_process.h"
#include "support/pixels.h"
#include "ui/drawing/memory_dc.h"

namespace {

struct BuiltinImage {
  int id;
  const char* name;
  int width;
  int height;
};

const BuiltinImage kImages[] = {
    {IDR_ARROW_DOWN_IMAGE, "ArrowDownImage", 7, 5},
    {IDR_CHECK_TICK_IMAGE, "CheckTickImage", 13, 12},
    {IDR_ARROW_RIGHT_IMAGE, "ArrowRightImage", 10, 10},
    {IDR_MENU_RADIO_IMAGE, "MenuRadioImage", 14, 14},
    {IDR_MENU_CHECK_IMAGE, "MenuCheckImage", 14, 14},
    {IDR_SCROLL_ARROW_IMAGE, "ScrollArrowImage", 14, 14},
    {IDR_PROGRESS_LIGHT_IMAGE1, "ProgressLightImage1", 90, 24},
    {IDR_PROGRESS_LIGHT_IMAGE2, "ProgressLightImage2", 161, 28},
    {IDR_PROGRESS_LIGHT_IMAGE3, "ProgressLightImage3", 126, 23},
    {IDR_CAPTION_BUTTONS_IMAGE0, "CaptionButtonsImage0", 925, 20},
    {IDR_CAPTION_BUTTONS_IMAGE1, "CaptionButtonsImage1", 554, 20},
    {IDR_SWITCH_OFF_LINE_IMAGE, "SwitchOffLineImage", 481, 7},
    {IDR_IMAGE_STRIP_A_SOURCE, "ImageStripA source", 131, 20},
    {IDR_IMAGE_STRIP_B_SOURCE, "ImageStripB source", 74, 14},
    {IDR_CHECK_MARK_STRIP_IMAGE, "CheckMarkStripImage", 131, 20},
};

bool StartsWith(const std::vector<uint8_t>& bytes, const std::string& signature) {
  return bytes.size() >= signature.size() && std::memcmp(bytes.data(), signature.data(), signature.size()) == 0;
}

TEST(BuiltinImages, EachDecodesToItsSizeAndShowsSomething) {
    for (const BuiltinImage& image : kImages) {
    SCOPED_TRACE(image.name);
    const std::vector<uint8_t> bytes = LoadBuiltinResource(image.id);
    ASSERT_FALSE(bytes.empty());
    EXPECT_TRUE(StartsWith(bytes, image.id == IDR_IMAGE_STRIP_B_SOURCE ? "GIF89a" : "\x89PNG\r\n\x1A\n"));
    const test::PixelBuffer pixels = test::DecodeImage(bytes);
    EXPECT_EQ(pixels.width, image.width);
    EXPECT_EQ(pixels.height, image.height);
    EXPECT_TRUE(std::any_of(pixels.pixels.begin(), pixels.pixels.end(), [](uint32_t p) { return p >> 24 != 0; }));
    EXPECT_TRUE(std::any_of(pixels.pixels.begin(), pixels.pixels.end(), [](uint32_t p) { return p >> 24 != 255; }))
        << "drawn on transparency";
  }
}

TEST(BuiltinImages, MissingResourcesAreEmpty) {
  EXPECT_TRUE(LoadBuiltinResource(299).empty());
  EXPECT_TRUE(LoadBuiltinResource(0).empty());
  EXPECT_TRUE(LoadBuiltinResource(-1).empty());
  EXPECT_TRUE(LoadBuiltinResource(0x10000 + IDR_ARROW_DOWN_IMAGE).empty());
  EXPECT_TRUE(LoadBuiltinResource(IDI_PROGRAM_ICON).empty());  // an icon, not data
}

// The widths of the frames between separator columns, as the strip cutter finds them: it
// tests the pixels of row 2 for the opaque key colour.
std::vector<int> FrameWidths(const test::PixelBuffer& strip, uint32_t key) {
  std::vector<int> widths;
  int start = 0;
  for (int x = 1; x < strip.width; ++x) {
    if (strip.At(x, 2) != key) continue;
    widths.push_back(x - start);
    start = x + 1;
  }
  if (start < strip.width) widths.push_back(strip.width - start);
  return widths;
}

TEST(BuiltinImages, StripsHaveTheirSeparatorColumnsWhereTheLayoutSays) {
    struct Strip {
    int id;
    const char* name;
    uint32_t key;
    std::vector<int> frames;
  };
  std::vector<int> style0(26, 28);
  style0.insert(style0.end(), 4, 42);
  std::vector<int> style1(3, 39);
  style1.insert(style1.end(), 15, 28);
  const Strip strips[] = {
      {IDR_CAPTION_BUTTONS_IMAGE0, "CaptionButtonsImage0", 0xFF7F007F, style0},
      {IDR_CAPTION_BUTTONS_IMAGE1, "CaptionButtonsImage1", 0xFFFF00FF, style1},
      {IDR_IMAGE_STRIP_A_SOURCE, "ImageStripA source", 0xFFFF00FF, std::vector<int>(6, 21)},
      {IDR_IMAGE_STRIP_B_SOURCE, "ImageStripB source", 0xFFFF00FF, std::vector<int>(5, 14)},
      {IDR_CHECK_MARK_STRIP_IMAGE, "CheckMarkStripImage", 0xFFFF00FF, std::vector<int>(6, 21)},
  };
  for (const Strip& strip : strips) {
    SCOPED_TRACE(strip.name);
    const test::PixelBuffer pixels = test::DecodeImage(LoadBuiltinResource(strip.id));
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(FrameWidths(pixels, strip.key), strip.frames);
    // A separator is a whole column of the key colour, and the frames hold none of it.
    int x = 0;
    for (size_t frame = 0; frame < strip.frames.size(); ++frame) {
      for (int column = x; column < x + strip.frames[frame]; ++column)
        for (int y = 0; y < pixels.height; ++y) ASSERT_NE(pixels.At(column, y), strip.key) << column << "," << y;
      x += strip.frames[frame];
      if (frame + 1 == strip.frames.size()) break;
      for (int y = 0; y < pixels.height; ++y) ASSERT_EQ(pixels.At(x, y), strip.key) << x << "," << y;
      ++x;
    }
    EXPECT_EQ(x, pixels.width);
  }
}

TEST(BuiltinImages, TheIconHasItsThreeSizes) {
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(IDI_PROGRAM_ICON), MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
  ASSERT_NE(group, nullptr);
  const auto* directory = static_cast<const uint8_t*>(LockResource(LoadResource(module, group)));
  ASSERT_NE(directory, nullptr);
  // GRPICONDIR: three words, then 14-byte entries starting with width and height.
  const int count = directory[4] | directory[5] << 8;
  std::vector<int> sizes;
  for (int i = 0; i < count; ++i) {
    const uint8_t* entry = directory + 6 + 14 * i;
    EXPECT_EQ(entry[0], entry[1]);
    sizes.push_back(entry[0]);
  }
  EXPECT_EQ(sizes, (std::vector<int>{16, 32, 48}));

  HICON icon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(IDI_PROGRAM_ICON), IMAGE_ICON, 16, 16,
                                             LR_DEFAULTCOLOR));
  ASSERT_NE(icon, nullptr);
  DestroyIcon(icon);
}

TEST(BuiltinImages, TheIconIsAClockInTheThemeColour) {
  HMODULE module = GetModuleHandleW(nullptr);
  HICON icon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(IDI_PROGRAM_ICON), IMAGE_ICON, 48, 48, 0));
  ASSERT_NE(icon, nullptr);
  RECT all{0, 0, 48, 48};
  const MemoryDc picture = CreateMemoryDc(all);
  ASSERT_TRUE(picture);
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  FillRect(picture.Dc(), &all, white);
  DeleteObject(white);
  DrawIconEx(picture.Dc(), 0, 0, icon, 48, 48, 0, nullptr, DI_NORMAL);
  DestroyIcon(icon);
  const test::PixelBuffer pixels = test::ReadDibPixels(picture.Bitmap());
  ASSERT_FALSE(pixels.empty());
  EXPECT_EQ(pixels.RgbAt(0, 47), 0xFFFFFFu) << "corners are transparent";
  EXPECT_EQ(pixels.RgbAt(34, 16), 0x5384F5u) << "the dial, RGB(83,132,245)";
  EXPECT_EQ(pixels.RgbAt(24, 20), 0xFFFFFFu) << "a white hand";
}

BOOL CALLBACK CountResource(HMODULE, LPCWSTR, LPWSTR, LONG_PTR counter) {
  ++*reinterpret_cast<int*>(counter);
  return TRUE;
}

int CountResources(HMODULE module, const wchar_t* type) {
  int count = 0;
  EnumResourceNamesW(module, type, CountResource, reinterpret_cast<LONG_PTR>(&count));
  return count;
}

TEST(BuiltinImages, TheProgramCarriesTheSameImagesAndTheIcon) {
  HMODULE program = LoadLibraryExW(test::ProgramExePath().c_str(), nullptr,
                                   LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(program, nullptr);
  for (const BuiltinImage& image : kImages) {
    SCOPED_TRACE(image.name);
    HRSRC resource = FindResourceW(program, MAKEINTRESOURCEW(image.id), MAKEINTRESOURCEW(10));  // RT_RCDATA
    ASSERT_NE(resource, nullptr);
    const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(program, resource)));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(data, data + SizeofResource(program, resource)), LoadBuiltinResource(image.id));
  }
  // The icon is stored once: one group, and no more images than it lists.
  EXPECT_NE(FindResourceW(program, MAKEINTRESOURCEW(IDI_PROGRAM_ICON), MAKEINTRESOURCEW(14)), nullptr);
  EXPECT_EQ(CountResources(program, MAKEINTRESOURCEW(14)), 1);  // RT_GROUP_ICON
  EXPECT_EQ(CountResources(program, MAKEINTRESOURCEW(3)), 3);   // RT_ICON: 16, 32 and 48 pixels
  FreeLibrary(program);
}

// For people: every built-in image, three times its size, on a mid-grey ground. Each lands
// in its own slot, placed by the sizes the controls expect, and shows the pixels the
// generator put there.
TEST(BuiltinImages, Screenshot) {
  constexpr int kScale = 3;
  constexpr int kGap = 8;
  constexpr uint32_t kGround = 0xFF808080;
  std::vector<test::PixelBuffer> images;
  int width = 0;
  int height = kGap;
  for (const BuiltinImage& image : kImages) {
    images.push_back(test::DecodeImage(LoadBuiltinResource(image.id)));
    width = std::max(width, images.back().width * kScale + 2 * kGap);
    height += images.back().height * kScale + kGap;
  }
  test::PixelBuffer canvas;
  canvas.width = width;
  canvas.height = height;
  canvas.pixels.assign(static_cast<size_t>(width) * height, kGround);
  int top = kGap;
  for (const test::PixelBuffer& image : images) {
    for (int y = 0; y < image.height * kScale; ++y) {
      for (int x = 0; x < image.width * kScale; ++x) {
        const uint32_t source = image.At(x / kScale, y / kScale);
        uint32_t& target = canvas.pixels[static_cast<size_t>(top + y) * width + kGap + x];
        const uint32_t alpha = source >> 24;
        uint32_t blended = 0xFF000000;
        for (int shift = 0; shift < 24; shift += 8) {
          const uint32_t s = (source >> shift) & 0xFF;
          const uint32_t t = (target >> shift) & 0xFF;
          blended |= ((s * alpha + t * (255 - alpha)) / 255) << shift;
        }
        target = blended;
      }
    }
    top += image.height * kScale + kGap;
  }
  EXPECT_FALSE(test::SaveScreenshot(canvas, "builtin_images").empty());

  // The slots as the table's sizes lay them out.
  std::vector<RECT> slots;
  int slotTop = kGap, widest = 0;
  for (const BuiltinImage& image : kImages) {
    slots.push_back(RECT{kGap, slotTop, kGap + image.width * kScale, slotTop + image.height * kScale});
    slotTop += image.height * kScale + kGap;
    widest = std::max(widest, image.width);
  }
  ASSERT_EQ(canvas.width, widest * kScale + 2 * kGap);
  ASSERT_EQ(canvas.height, slotTop);
  int spilled = 0;
  std::vector<int> shown(slots.size(), 0);
  for (int y = 0; y < canvas.height; ++y)
    for (int x = 0; x < canvas.width; ++x) {
      const auto slot = std::find_if(slots.begin(), slots.end(), [&](const RECT& r) {
        return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
      });
      if (slot == slots.end())
        spilled += canvas.At(x, y) != kGround;
      else
        shown[static_cast<size_t>(slot - slots.begin())] += canvas.At(x, y) != kGround;
    }
  EXPECT_EQ(spilled, 0) << "the ground between and beside the slots stays grey";
  for (size_t i = 0; i < slots.size(); ++i) EXPECT_GT(shown[i], 0) << kImages[i].name;

  // Pixels of each image (at its own scale) as the sheet shows them: opaque ones as they are,
  // transparent ones as the ground, partly transparent ones blended over it.
  struct Key {
    int id;
    int x, y;
    uint32_t rgb;
  } keys[] = {
      {IDR_ARROW_DOWN_IMAGE, 0, 0, 0x666666},        {IDR_ARROW_DOWN_IMAGE, 3, 0, 0x333333},
      {IDR_ARROW_DOWN_IMAGE, 1, 1, 0x4D4D4D},        {IDR_ARROW_DOWN_IMAGE, 3, 4, 0x808080},
      {IDR_CHECK_TICK_IMAGE, 7, 6, 0x000000},        {IDR_CHECK_TICK_IMAGE, 0, 0, 0x808080},
      {IDR_ARROW_RIGHT_IMAGE, 4, 4, 0x777777},       {IDR_ARROW_RIGHT_IMAGE, 0, 0, 0x808080},
      {IDR_MENU_RADIO_IMAGE, 7, 7, 0x22A84A},        {IDR_MENU_RADIO_IMAGE, 0, 0, 0x808080},
      {IDR_MENU_CHECK_IMAGE, 8, 7, 0x22A84A},        {IDR_MENU_CHECK_IMAGE, 0, 0, 0x808080},
      {IDR_SCROLL_ARROW_IMAGE, 2, 5, 0x98C1D6},      {IDR_SCROLL_ARROW_IMAGE, 6, 9, 0x98C1D6},
      {IDR_SCROLL_ARROW_IMAGE, 0, 0, 0x808080},      {IDR_PROGRESS_LIGHT_IMAGE1, 44, 11, 0xE2E2E2},
      {IDR_PROGRESS_LIGHT_IMAGE1, 0, 0, 0x808080},   {IDR_PROGRESS_LIGHT_IMAGE2, 80, 13, 0xFFFFFF},
      {IDR_PROGRESS_LIGHT_IMAGE3, 62, 11, 0xA6F1FE}, {IDR_CAPTION_BUTTONS_IMAGE0, 28, 0, 0x7F007F},
      {IDR_CAPTION_BUTTONS_IMAGE0, 882, 19, 0x7F007F}, {IDR_CAPTION_BUTTONS_IMAGE0, 797, 0, 0xE81123},
      {IDR_CAPTION_BUTTONS_IMAGE1, 39, 0, 0xFF00FF}, {IDR_CAPTION_BUTTONS_IMAGE1, 525, 19, 0xFF00FF},
      {IDR_CAPTION_BUTTONS_IMAGE1, 40, 0, 0xE81123}, {IDR_CAPTION_BUTTONS_IMAGE1, 149, 0, 0x5384F5},
      {IDR_SWITCH_OFF_LINE_IMAGE, 240, 2, 0xFFFFFF}, {IDR_SWITCH_OFF_LINE_IMAGE, 240, 5, 0x636363},
      {IDR_IMAGE_STRIP_A_SOURCE, 21, 0, 0xFF00FF},   {IDR_IMAGE_STRIP_A_SOURCE, 109, 19, 0xFF00FF},
      {IDR_IMAGE_STRIP_A_SOURCE, 54, 10, 0x5384F5},  {IDR_IMAGE_STRIP_B_SOURCE, 14, 0, 0xFF00FF},
      {IDR_IMAGE_STRIP_B_SOURCE, 59, 13, 0xFF00FF},  {IDR_IMAGE_STRIP_B_SOURCE, 7, 7, 0x969696},
      {IDR_IMAGE_STRIP_B_SOURCE, 67, 7, 0x5384F5},   {IDR_IMAGE_STRIP_B_SOURCE, 0, 0, 0x808080},
  };
  for (const Key& key : keys) {
    const auto image = std::find_if(std::begin(kImages), std::end(kImages),
                                    [&](const BuiltinImage& i) { return i.id == key.id; });
    ASSERT_NE(image, std::end(kImages));
    const RECT& slot = slots[static_cast<size_t>(image - std::begin(kImages))];
    for (int dy = 0; dy < kScale; ++dy)
      for (int dx = 0; dx < kScale; ++dx)
        EXPECT_EQ(canvas.RgbAt(slot.left + key.x * kScale + dx, slot.top + key.y * kScale + dy), key.rgb)
            << image->name << " at " << key.x << "," << key.y;
  }
}

}  // namespace
