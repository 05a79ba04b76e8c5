#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "support/test_windows.h"
#include "ui/core/library_fixture.h"
#include "ui/core/private_messages.h"
#include "ui/drawing/component_lookup.h"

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
  form->SetDrawHook([](const EventArgs&) -> intptr_t { return 1; }, true);
  ASSERT_TRUE(LookupDrawHook(form->registryIndex(), 0, nullptr, nullptr));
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
  EXPECT_FALSE(LookupDrawHook(next.registryIndex(), 0, nullptr, nullptr));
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
    int size, mode, normalColour;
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
    glow.size = c.size, glow.mode = static_cast<GlowMode>(c.mode), glow.normalColour = c.normalColour;
    glow.normalImage = c.withImage ? std::vector<uint8_t>{1} : std::vector<uint8_t>{};
    component.messages.clear();
    component.lookRefreshes = 0;
    SendComponentMessage(index, form.window(), WM_LBUTTONDOWN, 0, 0);
    EXPECT_EQ(component.messages, std::vector<UINT>{WM_LBUTTONDOWN});
    EXPECT_EQ(component.lookRefreshes, c.refreshed ? 1 : 0) << "size " << c.size << " mode " << c.mode;
  }
  component.messages.clear();
  component.lookRefreshes = 0;
  SendComponentMessage(index, form.window(), WM_MOUSEMOVE, 0, 0);
  EXPECT_EQ(component.messages, std::vector<UINT>{WM_MOUSEMOVE});
  EXPECT_EQ(component.lookRefreshes, 0);
}

TEST_F(RegistryTest, GlowOfTheWindowItselfForAnIndexThatNamesNoComponent) {
  test::TestForm form;
  ASSERT_TRUE(form.Create());
  form.entry()->glow.size = 3;
  form.entry()->glow.normalColour = 1;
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

TEST(RegistryTableOfItsOwn, ReusesItsOwnReleasedEntriesWithANewStamp) {
  ASSERT_FALSE(ComponentRegistry.Exists()) << "the process's table plays no part";
  RegistryTable table;
  const int first = table.Acquire();
  const int second = table.Acquire();
  const uint64_t firstStamp = table.Entry(first)->stamp;
  table.Release(first);
  EXPECT_EQ(table.FindFree(), first);
  EXPECT_EQ(table.Acquire(), first);
  EXPECT_NE(table.Entry(first)->stamp, firstStamp);
  EXPECT_NE(table.Entry(first)->stamp, table.Entry(second)->stamp);
  EXPECT_EQ(table.Count(), 2);
}

TEST_F(RegistryTest, AFormRegistrationGivesItsEntryBackAndUnbindsAWindowStillThere) {
  test::TestForm form;
  ASSERT_TRUE(form.Create());
  const int index = form.registration().Index();
  EXPECT_EQ(index, form.registryIndex());
  ASSERT_EQ(form.registration().Entry(), ComponentRegistry->Entry(index));
  EXPECT_EQ(form.entry()->form, &form);
  EXPECT_EQ(form.entry()->window, form.window());

  FormRegistration moved = std::move(form.registration());
  EXPECT_EQ(form.registration().Index(), 0);
  EXPECT_EQ(form.registration().Entry(), nullptr);
  EXPECT_EQ(moved.Index(), index);

  moved.Release();
  EXPECT_EQ(moved.Index(), 0);
  EXPECT_TRUE(ComponentRegistry->Entry(index)->free);
  EXPECT_EQ(RegistryIndexOf(form.window()), 0) << "no index left to name another form's entry";
  form.messages.clear();
  SendMessageW(form.window(), WM_NULL, 0, 0);
  EXPECT_TRUE(form.messages.empty()) << "the window no longer reaches the form";
}

TEST_F(RegistryTest, ARegistrationLeavesALaterHolderOfItsIndexAlone) {
  test::TestForm first;
  ASSERT_TRUE(first.Create());
  test::TestComponent firstComponent;
  firstComponent.Register(first);
  FormRegistration stale = std::move(first.registration());
  ComponentRegistration staleComponent = std::move(firstComponent.registration());
  first.Destroy();  // the window gives its entry back itself, records and all
  EXPECT_EQ(stale.Entry(), nullptr);

  test::TestForm second;
  ASSERT_TRUE(second.Create());
  ASSERT_EQ(second.registryIndex(), stale.Index());
  test::TestComponent component;
  const int index = component.Register(second);
  ASSERT_EQ(index, staleComponent.ComponentIndex());
  EXPECT_EQ(staleComponent.Record(), nullptr);

  stale.Release();
  staleComponent.Release();
  ASSERT_NE(second.entry(), nullptr);
  EXPECT_EQ(second.entry()->form, &second);
  EXPECT_EQ(ComponentElement(second.window(), index), &component);
}

TEST_F(RegistryTest, RegistrationsOutlivingTheirTableOrEntryDoNothing) {
  test::TestForm form;
  ASSERT_TRUE(form.Create());
  test::TestComponent component;
  component.Register(form);
  FormRegistration registration = std::move(form.registration());
  form.Destroy();
  ComponentRegistry->RemoveLastEntry();  // as the message loop drops a released last entry
  ASSERT_EQ(ComponentRegistry->Count(), 0);
  registration.Release();
  component.registration().Release();

  test::TestForm other;
  ASSERT_TRUE(other.Create());
  FormRegistration kept = std::move(other.registration());
  ComponentRegistry.Destroy();
  kept.Release();  // the table has gone: nothing to give back, and no use of it
  EXPECT_EQ(kept.Index(), 0);
}

TEST_F(RegistryTest, AComponentRecordNeverPointsAtAnElementThatHasGone) {
  test::TestForm form;
  ASSERT_TRUE(form.Create());
  test::TestComponent panel;
  const int panelIndex = panel.Register(form, 0, 9);
  auto button = std::make_unique<test::TestComponent>();
  const int buttonIndex = button->Register(form, panelIndex, 16, RECT{1, 2, 30, 40});
  RegistryEntry* entry = form.entry();
  ComponentRecord* record = entry->Component(buttonIndex);
  ASSERT_EQ(button->registration().Record(), record);
  EXPECT_EQ(record->element, button.get());
  EXPECT_EQ(record->ownIndex, buttonIndex);
  EXPECT_EQ(record->ParentIndex(), panelIndex);
  EXPECT_EQ(record->kind, 16);
  EXPECT_TRUE(record->IsVisible());
  const RECT placed{1, 2, 30, 40};
  const RECT recorded = record->FormRect();
  EXPECT_TRUE(EqualRect(&recorded, &placed));
  EXPECT_EQ(entry->zOrder, (std::vector<int>{panelIndex, buttonIndex}));
  EXPECT_EQ(entry->Component(panelIndex)->Children(), std::vector<int>{buttonIndex});
  entry->topLayer.push_back(buttonIndex);

  button.reset();
  EXPECT_TRUE(record->released);
  EXPECT_EQ(record->element, nullptr);
  EXPECT_EQ(ComponentElement(form.window(), buttonIndex), nullptr);
  EXPECT_EQ(SendComponentMessage(buttonIndex, form.window(), WM_APP, 0, 0), -1);
  EXPECT_EQ(entry->zOrder, std::vector<int>{panelIndex});
  EXPECT_TRUE(entry->topLayer.empty());
  EXPECT_TRUE(entry->Component(panelIndex)->Children().empty());
  EXPECT_EQ(entry->ComponentCount(), 2) << "indexes are positions: the record stays";

  test::TestComponent next;
  EXPECT_EQ(next.Register(form), buttonIndex + 1);
}

TEST_F(RegistryTest, ComponentRegistrationsMoveAndNeedARegisteredWindow) {
  test::TestWindow plain(50, 50, WS_POPUP);
  test::TestComponent stray;
  ComponentRegistration none = AddComponent(plain.hwnd(), stray);
  EXPECT_EQ(none.ComponentIndex(), 0);
  EXPECT_EQ(none.Record(), nullptr);

  test::TestForm form;
  ASSERT_TRUE(form.Create());
  test::TestComponent component;
  const int index = component.Register(form);
  ComponentRegistration moved = std::move(component.registration());
  EXPECT_EQ(component.registration().ComponentIndex(), 0);
  EXPECT_EQ(component.registration().Record(), nullptr);
  EXPECT_EQ(moved.ComponentIndex(), index);
  EXPECT_EQ(moved.RegistryIndex(), form.registryIndex());

  ComponentRegistration other = AddComponent(form.window(), stray);
  const int otherIndex = other.ComponentIndex();
  other = std::move(moved);  // assigning over a held record releases it
  EXPECT_EQ(ComponentElement(form.window(), otherIndex), nullptr);
  EXPECT_EQ(ComponentElement(form.window(), index), &component);
  other.Release();
  EXPECT_EQ(ComponentElement(form.window(), index), nullptr);
}

}  // namespace
