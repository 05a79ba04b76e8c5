#include <windows.h>

#include <gtest/gtest.h>

#include <array>

#include "probe_component.h"
#include "ui/core/library_fixture.h"
#include "ui/forms/skin_form.h"

namespace {

class FormFocusTest : public test::LibraryTest {
 protected:
  void TearDown() override {
    if (HWND window = form.WindowHandle(); window && IsWindow(window)) DestroyWindow(window);
    LibraryTest::TearDown();
  }

  HWND CreateForm(bool visible = false, DWORD style = 0) {
    FormCreateOptions options;
    options.visible = visible;
    options.x = 150;
    options.y = 110;
    options.width = 300;
    options.height = 200;
    options.style = style;
    return form.Create(options);
  }

  // Components at (0, 0, 10, 10), focusable unless said otherwise; each records the
  // form's focus as it sees it.
  template <std::size_t N>
  void AddComponents(std::array<test::ProbeComponent, N>& components) {
    for (test::ProbeComponent& c : components) {
      c.Add(form.WindowHandle(), {0, 0, 10, 10});
      c.record().focusable = true;
      c.focusNow = [this] { return form.GetFocusedComponent(); };
    }
  }

  SkinForm form;
};

TEST_F(FormFocusTest, FocusChangeTellsTheOldAndTheNewComponent) {
  ASSERT_NE(CreateForm(), nullptr);
  std::array<test::ProbeComponent, 3> c;
  AddComponents(c);

  EXPECT_EQ(form.SetFocusedComponent(1), 1);
  EXPECT_EQ(form.SetFocusedComponent(2), 1);
  EXPECT_EQ(form.GetFocusedComponent(), 2);
  EXPECT_EQ(form.IsComponentFocused(2), 1);
  EXPECT_EQ(form.IsComponentFocused(1), 0);
  ASSERT_EQ(c[0].received.size(), 2u);
  EXPECT_EQ(c[0].received[1].message, static_cast<UINT>(WM_KILLFOCUS));
  // Both handlers already see the new component as the focused one.
  EXPECT_EQ(c[0].received[1].focusedThen, 2);
  ASSERT_EQ(c[1].received.size(), 1u);
  EXPECT_EQ(c[1].received[0].message, static_cast<UINT>(WM_SETFOCUS));
  EXPECT_EQ(c[1].received[0].focusedThen, 2);

  // Focusing it again tells it again, and nobody loses anything.
  EXPECT_EQ(form.SetFocusedComponent(2), 1);
  EXPECT_EQ(c[1].Count(WM_SETFOCUS), 2);
  EXPECT_EQ(c[1].Count(WM_KILLFOCUS), 0);
}

TEST_F(FormFocusTest, RefusesWhatCannotTakeTheFocus) {
  ASSERT_NE(CreateForm(), nullptr);
  std::array<test::ProbeComponent, 4> c;
  AddComponents(c);
  c[0].record().focusable = false;
  c[1].SetDisabledFlag(true);  // its own flag is the caller's business
  c[2].SetParentIndex(4);
  c[3].SetDisabledFlag(true);
  EXPECT_EQ(form.SetFocusedComponent(2), 1);

  for (int refused : {1, 3, 0, 5, -1}) {
    EXPECT_EQ(form.SetFocusedComponent(refused), 0) << refused;
    EXPECT_EQ(form.GetFocusedComponent(), 2) << refused;
  }
  EXPECT_EQ(c[0].received.size(), 0u);
  EXPECT_EQ(c[2].received.size(), 0u);
}

TEST_F(FormFocusTest, FocusInsideTheFormsWindowFamilyMovesToTheForm) {
  HWND window = CreateForm(true);
  ASSERT_NE(window, nullptr);
  std::array<test::ProbeComponent, 1> c;
  AddComponents(c);
  HWND child = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, window, nullptr, nullptr,
                               nullptr);
  SetFocus(child);
  ASSERT_EQ(GetFocus(), child);
  EXPECT_EQ(form.SetFocusedComponent(1), 1);
  EXPECT_EQ(GetFocus(), window);
}

TEST_F(FormFocusTest, TabWalksEligibleComponentsByIndexAndWrapsAround) {
  ASSERT_NE(CreateForm(), nullptr);
  std::array<test::ProbeComponent, 7> c;
  AddComponents(c);
  for (int index : {1, 3, 4, 6}) c[index - 1].record().focusable = false;
  c[4].SetVisibleFlag(false);  // 5

  form.FocusNextComponent();
  EXPECT_EQ(form.GetFocusedComponent(), 2);  // nothing focused: the first
  form.SetFocusedComponent(7);
  form.FocusNextComponent();
  EXPECT_EQ(form.GetFocusedComponent(), 2);
  form.FocusNextComponent();
  EXPECT_EQ(form.GetFocusedComponent(), 7);

  // The only one left eligible is told again, without losing the focus first.
  c[1].SetDisabledFlag(true);
  c[6].received.clear();
  form.FocusNextComponent();
  EXPECT_EQ(form.GetFocusedComponent(), 7);
  EXPECT_EQ(c[6].Count(WM_SETFOCUS), 1);
  EXPECT_EQ(c[6].Count(WM_KILLFOCUS), 0);
}

TEST_F(FormFocusTest, TabPassesOverChildrenOfADisabledContainer) {
  ASSERT_NE(CreateForm(), nullptr);
  std::array<test::ProbeComponent, 6> c;
  AddComponents(c);
  c[0].record().focusable = false;
  c[1].record().focusable = false;  // 2: the container
  c[4].record().focusable = false;
  c[2].SetParentIndex(2);
  c[3].SetParentIndex(2);
  form.SetFocusedComponent(3);  // focused before its container was disabled
  c[1].SetDisabledFlag(true);

  form.FocusNextComponent();
  EXPECT_EQ(form.GetFocusedComponent(), 6);
  // Round again: the first eligible one lies in the disabled container and is refused.
  form.FocusNextComponent();
  EXPECT_EQ(form.GetFocusedComponent(), 6);

  // A component that takes Tab itself keeps the focus.
  c[5].record().kind = static_cast<ControlKind>(29);
  c[1].SetDisabledFlag(false);
  form.FocusNextComponent();
  EXPECT_EQ(form.GetFocusedComponent(), 6);
}

TEST_F(FormFocusTest, MouseCaptureSwitchesDraggingOffWhileItLasts) {
  HWND window = CreateForm(true);
  ASSERT_NE(window, nullptr);
  form.EndMouseCapture();  // before any capture: nothing happens
  EXPECT_EQ(form.Draggable(), 1);

  form.BeginMouseCapture();
  EXPECT_TRUE(form.IsMouseCaptured());
  EXPECT_EQ(form.Draggable(), 0);
  EXPECT_EQ(GetCapture(), window);
  form.BeginMouseCapture();  // a second begin does not record dragging as off
  form.EndMouseCapture();
  EXPECT_FALSE(form.IsMouseCaptured());
  EXPECT_EQ(form.Draggable(), 1);
  EXPECT_EQ(GetCapture(), nullptr);

  form.Draggable(0);
  form.BeginMouseCapture();
  form.EndMouseCapture();
  EXPECT_EQ(form.Draggable(), 0);
}

TEST_F(FormFocusTest, MousePositionIsRelativeToTheOuterWindowCorner) {
  HWND window = CreateForm(false, WS_OVERLAPPEDWINDOW);
  ASSERT_NE(window, nullptr);
  RECT rect{};
  GetWindowRect(window, &rect);
  SetCursorPos(rect.left, rect.top + 7);
  EXPECT_EQ(form.GetMouseX(), 0);
  EXPECT_EQ(form.GetMouseY(), 7);
}

}  // namespace
