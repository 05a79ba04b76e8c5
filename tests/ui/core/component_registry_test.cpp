#include <gtest/gtest.h>

#include "support/test_windows.h"
#include "ui/core/library_fixture.h"
#include "ui/core/private_messages.h"

namespace {

using RegistryTest = test::LibraryTest;

TEST_F(RegistryTest, IndexesStartAtOneAndAreReusedAfterAWindowGoes) {
  auto first = std::make_unique<test::TestForm>();
  ASSERT_TRUE(first->Create());
  EXPECT_EQ(first->registryIndex(), 1);
  first.reset();
  EXPECT_TRUE(ComponentRegistry->Entry(1)->free);

  test::TestForm again, second;
  ASSERT_TRUE(again.Create());
  ASSERT_TRUE(second.Create());
  EXPECT_EQ(again.registryIndex(), 1);
  EXPECT_EQ(second.registryIndex(), 2);
  again.Destroy();
  test::TestForm third;
  ASSERT_TRUE(third.Create());
  EXPECT_EQ(third.registryIndex(), 1);
  EXPECT_EQ(ComponentRegistry->Count(), 2);
}

TEST_F(RegistryTest, AReusedEntryStartsCleanAndItsFontSectionGoesWithItsWindow) {
  auto form = std::make_unique<test::TestForm>();
  ASSERT_TRUE(form->Create());
  RegistryEntry* entry = form->entry();
  entry->brushFlattenMode = 2;
  entry->drawHook = [](const EventArgs&) -> intptr_t { return 1; };
  entry->glow.size = 4;
  entry->font.size = 30;
  FontRecord record;
  ASSERT_TRUE(SetComponentFont(form->window(), 1, record));
  const std::string section = ComponentFontSection(form->window());
  EXPECT_TRUE(ComponentFontTable->HasSection(section));
  form.reset();
  EXPECT_FALSE(ComponentFontTable->HasSection(section));

  test::TestForm next;
  ASSERT_TRUE(next.Create());
  ASSERT_EQ(next.registryIndex(), 1);
  EXPECT_EQ(next.entry()->brushFlattenMode, 0);
  EXPECT_FALSE(next.entry()->drawHook);
  EXPECT_EQ(next.entry()->glow.size, 0);
  EXPECT_EQ(next.entry()->font.size, 0);
}

TEST_F(RegistryTest, SendComponentMessageAnswersMinusOneWhenTheComponentCannotBeReached) {
  test::TestForm form;
  ASSERT_TRUE(form.Create());
  test::TestComponent component;
  const int index = component.Register(form);
  EXPECT_EQ(SendComponentMessage(index, form.window(), WM_APP, 0, 0), static_cast<intptr_t>(WM_APP));

  test::TestWindow plain(50, 50, WS_POPUP);
  struct Case {
    const char* what;
    int component;
    HWND window;
  } cases[] = {
      {"a window that is not ours", index, plain.hwnd()},
      {"component index 0", 0, form.window()},
      {"an index past the end", index + 1, form.window()},
  };
  for (const Case& c : cases) EXPECT_EQ(SendComponentMessage(c.component, c.window, WM_APP, 0, 0), -1) << c.what;

  form.entry()->Component(index)->released = true;
  component.messages.clear();
  EXPECT_EQ(SendComponentMessage(index, form.window(), WM_APP, 0, 0), -1) << "a released record";
  EXPECT_TRUE(component.messages.empty());
}

TEST_F(RegistryTest, StateChangesOfAGlowingComponentAreFollowedByAGlowRefresh) {
  test::TestForm form;
  ASSERT_TRUE(form.Create());
  test::TestComponent component;
  const int index = component.Register(form);
  GlowEffect& glow = form.entry()->Component(index)->glow;

  struct Case {
    int size, mode, value1;
    bool withImage;
    bool refreshed;
  } cases[] = {
      {4, 0, 0xFF, false, true},
      {0, 0, 0xFF, false, false},
      {4, 0, 0, false, false},
      {4, 1, 0, false, false},
      {4, 1, 0, true, true},
      {4, 7, 0, false, true},
  };
  for (const Case& c : cases) {
    glow.size = c.size, glow.mode = c.mode, glow.value1 = c.value1;
    glow.normalImage = c.withImage ? std::vector<uint8_t>{1} : std::vector<uint8_t>{};
    component.messages.clear();
    SendComponentMessage(index, form.window(), WM_LBUTTONDOWN, 0, 0);
    const std::vector<UINT> expected = c.refreshed ? std::vector<UINT>{WM_LBUTTONDOWN, private_message::kRefreshGlow}
                                                   : std::vector<UINT>{WM_LBUTTONDOWN};
    EXPECT_EQ(component.messages, expected) << "size " << c.size << " mode " << c.mode;
  }
  component.messages.clear();
  SendComponentMessage(index, form.window(), WM_MOUSEMOVE, 0, 0);
  EXPECT_EQ(component.messages, std::vector<UINT>{WM_MOUSEMOVE});
}

TEST_F(RegistryTest, GlowOfTheWindowItselfForAnIndexThatNamesNoComponent) {
  test::TestForm form;
  ASSERT_TRUE(form.Create());
  form.entry()->glow.size = 3;
  form.entry()->glow.value1 = 1;
  EXPECT_TRUE(HasGlowEffect(form.registryIndex(), 0));
  EXPECT_FALSE(HasGlowEffect(form.registryIndex() + 5, 0));
}

TEST_F(RegistryTest, PrivateMessagesFromTheSystemPathNeverReachTheForm) {
  test::TestForm form;
  ASSERT_TRUE(form.Create());
  form.messages.clear();
  SendMessageW(form.window(), private_message::kGetObjectBlock, 0, 0);
  SendMessageW(form.window(), private_message::kGetBounds, 0, 0);
  SendMessageW(form.window(), WM_NULL, 0, 0);
  EXPECT_EQ(form.messages, std::vector<UINT>{WM_NULL});
}

}  // namespace
