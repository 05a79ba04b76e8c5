#include <gtest/gtest.h>

#include "support/test_windows.h"
#include "ui/core/library_fixture.h"

namespace {

using FontTest = test::LibraryTest;

FontRecord FontOfSize(int size) {
  FontRecord record;
  record.name = "Arial";
  record.size = size;
  record.colour = 0x123456;
  record.glowOn = true;
  record.glowRadius = 3;
  return record;
}

TEST_F(FontTest, DefaultFontTakesTheLibraryFamilyAndSize14ForSizeZero) {
  LibraryFontName = "黑体";
  FontRecord record = FontOfSize(0);
  EXPECT_TRUE(SetComponentFont(nullptr, 0, record));
  EXPECT_EQ(DefaultFont->name, "黑体");
  EXPECT_EQ(DefaultFont->size, 14);
  EXPECT_EQ(record.name, "黑体") << "the caller's record changes too";

  LibraryFontName.clear();
  FontRecord another = FontOfSize(20);
  EXPECT_FALSE(SetComponentFont(nullptr, 0, another));
  EXPECT_EQ(DefaultFont->size, 14);
  LibraryFontName = "微软雅黑";
}

TEST_F(FontTest, AKindOnAWindowRecordsSevenKeysAndTellsOnlyThatKind) {
  test::TestForm form;
  ASSERT_TRUE(form.Create());
  test::TestComponent label, button;
  const int labelIndex = label.Register(form, 0, 1);
  button.Register(form, 0, 16);

  FontRecord record = FontOfSize(18);
  ASSERT_TRUE(SetComponentFont(form.window(), 1, record));
  const std::string section = ComponentFontSection(form.window());
  EXPECT_EQ(ComponentFontTable->GetValue(section, "组件1字体名称", ""), "微软雅黑");
  EXPECT_EQ(ComponentFontTable->GetValue(section, "组件1字体大小", ""), "18");
  EXPECT_EQ(ComponentFontTable->GetValue(section, "组件1字体颜色", ""), std::to_string(0x123456));
  EXPECT_EQ(ComponentFontTable->GetValue(section, "组件1字体发光", ""), "真");
  EXPECT_EQ(ComponentFontTable->GetValue(section, "组件1字体发光半径", ""), "3");
  EXPECT_EQ(form.entry()->Component(labelIndex)->font.size, 18);
  EXPECT_EQ(label.fontChanges, 1);
  EXPECT_EQ(button.fontChanges, 0);

  FontRecord whole = FontOfSize(22);
  ASSERT_TRUE(SetComponentFont(form.window(), 0, whole));
  EXPECT_EQ(form.entry()->font.size, 22);
  EXPECT_EQ(button.fontChanges, 1);

  test::TestWindow plain(50, 50, WS_POPUP);
  FontRecord unregistered = FontOfSize(0);
  EXPECT_FALSE(SetComponentFont(plain.hwnd(), 1, unregistered));
  EXPECT_EQ(unregistered.size, 14);
}

TEST_F(FontTest, TablePrecedenceWindowKindThenWindowThenEveryWindowKind) {
  HWND window = reinterpret_cast<HWND>(intptr_t{4242});
  EXPECT_FALSE(LookUpComponentFont(window, 1)) << "an empty table gives nothing";

  RecordComponentFont(nullptr, FontOfSize(11), 1);
  EXPECT_EQ(LookUpComponentFont(window, 1)->size, 11);
  EXPECT_FALSE(LookUpComponentFont(window, 2));

  RecordComponentFont(window, FontOfSize(12), 0);
  EXPECT_EQ(LookUpComponentFont(window, 1)->size, 12);
  EXPECT_EQ(LookUpComponentFont(window, 2)->size, 12);

  RecordComponentFont(window, FontOfSize(13), 1);
  std::optional<FontRecord> font = LookUpComponentFont(window, 1);
  ASSERT_TRUE(font);
  EXPECT_EQ(font->size, 13);
  EXPECT_EQ(font->colour, 0x123456u);
  EXPECT_TRUE(font->glowOn);
  EXPECT_EQ(font->glowRadius, 3);
}

TEST_F(FontTest, MissingKeysOfTheChosenPrefixReadAsTheirDefaults) {
  HWND window = reinterpret_cast<HWND>(intptr_t{77});
  ComponentFontTable->SetValue(ComponentFontSection(window), "组件5字体名称", "宋体");
  ComponentFontTable->SetValue(ComponentFontSection(window), "组件5字体发光", "1");
  std::optional<FontRecord> font = LookUpComponentFont(window, 5);
  ASSERT_TRUE(font);
  EXPECT_EQ(font->name, "宋体");
  EXPECT_EQ(font->size, 14);
  EXPECT_EQ(font->style, 0);
  EXPECT_TRUE(font->glowOn) << "\"1\" reads as on, like \"真\"";
  EXPECT_EQ(font->glowRadius, 4);
}

}  // namespace
