#include <gtest/gtest.h>

#include "support/test_windows.h"
#include "ui/core/library_fixture.h"
#include "ui/core/private_messages.h"
#include "ui/core/window_support.h"

namespace {

using WindowSupportTest = test::LibraryTest;

RECT WindowRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

class ArgumentRecorder : public test::TestForm {
 public:
  intptr_t WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == private_message::kApplyShadowStyle) {
      firstArgument = window;
      return 77;
    }
    return TestForm::WindowProc(window, message, wParam, lParam);
  }
  HWND firstArgument = nullptr;
};

TEST_F(WindowSupportTest, SendToFormProcedureCallsTheFormDirectly) {
  ArgumentRecorder form;
  ASSERT_TRUE(form.Create());
  EXPECT_EQ(SendToFormProcedure(form.window(), private_message::kApplyShadowStyle), 77);
  EXPECT_EQ(form.firstArgument, form.window());
  EXPECT_EQ(SendToFormProcedure(form.window(), private_message::kApplyShadowStyle, 0, 0, 1234), 77);
  EXPECT_EQ(form.firstArgument, reinterpret_cast<HWND>(intptr_t{1234}));
  test::TestWindow plain(50, 50, WS_POPUP);
  EXPECT_EQ(SendToFormProcedure(plain.hwnd(), private_message::kApplyShadowStyle), -1);
}

TEST_F(WindowSupportTest, BoundWindowsFollowTheirOwnerThroughShowHideAndMove) {
  test::TestForm form;
  ASSERT_TRUE(form.Create(200, 100));
  SetPropW(form.window(), kCreatedByFormProperty, reinterpret_cast<HANDLE>(intptr_t{1}));
  test::TestWindow first(30, 30, WS_POPUP), second(40, 20, WS_POPUP);
  form.entry()->boundWindows = {{first.hwnd(), false, 5, 7}, {second.hwnd(), false, 100, 50}};

  // The form calls it while handling WM_SHOWWINDOW, before its visibility changes.
  SyncBoundWindows(form.window(), 1, 1, 1);
  EXPECT_TRUE(IsWindowVisible(first.hwnd()));
  EXPECT_TRUE(IsWindowVisible(second.hwnd()));
  ShowWindow(form.window(), SW_SHOWNA);
  SyncBoundWindows(form.window(), 1, 1, 1);
  EXPECT_TRUE(IsWindowVisible(first.hwnd())) << "a notice that says 'shown' hides nothing";
  SyncBoundWindows(form.window(), 1, 1, 0);
  EXPECT_FALSE(IsWindowVisible(first.hwnd()));
  EXPECT_FALSE(IsWindowVisible(second.hwnd()));

  SetWindowPos(form.window(), nullptr, 110, 130, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  SyncBoundWindows(form.window());
  const RECT owner = WindowRect(form.window());
  const RECT moved = WindowRect(second.hwnd());
  EXPECT_EQ(moved.left, owner.left + 100);
  EXPECT_EQ(moved.top, owner.top + 50);
  EXPECT_EQ(moved.right - moved.left, 40) << "the size stays";

  // Without "CK_Fcck" the form is not one the library made: its bound windows stay put and hidden.
  RemovePropW(form.window(), kCreatedByFormProperty);
  ShowWindow(form.window(), SW_HIDE);
  SetWindowPos(form.window(), nullptr, 300, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  SyncBoundWindows(form.window(), 1);
  SyncBoundWindows(form.window());
  EXPECT_FALSE(IsWindowVisible(first.hwnd()));
  EXPECT_FALSE(IsWindowVisible(second.hwnd()));
  const RECT stayed = WindowRect(second.hwnd());
  EXPECT_EQ(stayed.left, moved.left);
  EXPECT_EQ(stayed.top, moved.top);
}

TEST_F(WindowSupportTest, TheShadowWindowIsPlacedAroundItsOwner) {
  test::TestWindow owner(200, 100, WS_POPUP), shadow(10, 10, WS_POPUP);
  SetWindowPos(owner.hwnd(), nullptr, 100, 100, 200, 100, SWP_NOZORDER | SWP_NOACTIVATE);
  SetPropW(owner.hwnd(), kShadowWindowProperty, shadow.hwnd());
  SetPropW(shadow.hwnd(), kShadowSizeProperty, reinterpret_cast<HANDLE>(intptr_t{10}));
  FollowOwnerWithShadow(owner.hwnd(), 0, 0);
  const RECT placed = WindowRect(shadow.hwnd());
  EXPECT_EQ(placed.left, 90);
  EXPECT_EQ(placed.top, 90);
  EXPECT_EQ(placed.right - placed.left, 220);
  EXPECT_EQ(placed.bottom - placed.top, 120);

  ShowWindow(owner.hwnd(), SW_SHOWNA);
  FollowOwnerWithShadow(owner.hwnd(), 0, 1);
  EXPECT_TRUE(IsWindowVisible(shadow.hwnd()));
  ShowWindow(owner.hwnd(), SW_HIDE);
  FollowOwnerWithShadow(owner.hwnd(), 1, 1);
  EXPECT_FALSE(IsWindowVisible(shadow.hwnd()));
  RemovePropW(owner.hwnd(), kShadowWindowProperty);
  RemovePropW(shadow.hwnd(), kShadowSizeProperty);
}

TEST_F(WindowSupportTest, ChildRectanglesAreExcludedFromXZeroOn) {
  test::TestWindow parent(200, 100, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
  HWND child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, -10, 10, 30, 30, parent.hwnd(), nullptr,
                               nullptr, nullptr);
  const RECT relative = GetChildRectInParent(child);
  EXPECT_EQ(relative.left, -10);
  EXPECT_EQ(relative.top, 10);
  HDC dc = GetDcExcludingChildren(parent.hwnd());
  EXPECT_FALSE(PtVisible(dc, 5, 20));
  EXPECT_TRUE(PtVisible(dc, 25, 20));
  EXPECT_TRUE(PtVisible(dc, 5, 5));
  ReleaseDC(parent.hwnd(), dc);
}

TEST_F(WindowSupportTest, RefreshSkipsEmbeddedLibraryFormsOnlyAtTheFirstLevel) {
  std::vector<HWND> refreshed;
  test::TestWindow::Handler record = [&](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_NCACTIVATE) refreshed.push_back(window);
    return std::nullopt;
  };
  test::TestWindow parent(300, 300, WS_POPUP | WS_VISIBLE);
  const DWORD child = WS_CHILD | WS_VISIBLE;
  test::TestWindow embedded(50, 50, child, 0, record, parent.hwnd()), plain(50, 50, child, 0, record, parent.hwnd());
  test::TestWindow deepEmbedded(20, 20, child, 0, record, plain.hwnd());
  SetPropW(embedded.hwnd(), kEmbeddedFormProperty, reinterpret_cast<HANDLE>(intptr_t{1}));
  SetPropW(deepEmbedded.hwnd(), kEmbeddedFormProperty, reinterpret_cast<HANDLE>(intptr_t{1}));
  RefreshChildWindows(parent.hwnd(), true);
  EXPECT_EQ(refreshed, (std::vector<HWND>{plain.hwnd(), deepEmbedded.hwnd()}));
  RemovePropW(embedded.hwnd(), kEmbeddedFormProperty);
  RemovePropW(deepEmbedded.hwnd(), kEmbeddedFormProperty);
}

TEST_F(WindowSupportTest, WindowLongsByKind) {
  test::TestWindow parent(100, 100, WS_POPUP);
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  HWND child = CreateWindowExW(WS_EX_TRANSPARENT, L"STATIC", L"", WS_CHILD | SS_CENTER, 0, 0, 10, 10, parent.hwnd(),
                               reinterpret_cast<HMENU>(intptr_t{42}), instance, nullptr);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(GetWindowLongByKind(child, WindowLongKind::ExStyle) & WS_EX_TRANSPARENT, WS_EX_TRANSPARENT);
  EXPECT_EQ(GetWindowLongByKind(child, WindowLongKind::Instance), reinterpret_cast<intptr_t>(instance));
  EXPECT_EQ(GetWindowLongByKind(child, WindowLongKind::Id), 42);
  EXPECT_EQ(GetWindowLongByKind(child, WindowLongKind::Style) & (WS_CHILD | WS_VISIBLE | SS_TYPEMASK), WS_CHILD | SS_CENTER);
  EXPECT_EQ(GetWindowLongByKind(child, WindowLongKind::Procedure), static_cast<intptr_t>(GetClassLongPtrW(child, GCLP_WNDPROC)));
  EXPECT_EQ(GetWindowLongByKind(child, WindowLongKind::Parent), reinterpret_cast<intptr_t>(parent.hwnd()));
  EXPECT_EQ(GetWindowLongByKind(child, static_cast<WindowLongKind>(0)), 0);
  EXPECT_EQ(GetWindowLongByKind(child, static_cast<WindowLongKind>(7)), 0);

  // The twin sets what the getter reads and answers the value before.
  EXPECT_EQ(SetWindowLongByKind(child, 43, WindowLongKind::Id), 42);
  EXPECT_EQ(GetWindowLongByKind(child, WindowLongKind::Id), 43);
  for (const int refused : {0, 7}) {
    EXPECT_EQ(SetWindowLongByKind(child, 1, static_cast<WindowLongKind>(refused)), 0) << refused;
    EXPECT_EQ(GetWindowLongByKind(child, WindowLongKind::Id), 43) << refused;
  }
}

TEST_F(WindowSupportTest, ARegistryIndexOnAnotherProcesssWindowIsNotTrusted) {
  HWND foreign = GetDesktopWindow();  // Wine's desktop belongs to another process
  if (IsOwnProcessWindow(foreign)) GTEST_SKIP() << "the desktop window is this process's";
  test::TestForm form;
  ASSERT_TRUE(form.Create());
  if (!SetPropW(foreign, kRegistryIndexProperty, reinterpret_cast<HANDLE>(intptr_t{1})))
    GTEST_SKIP() << "the system refuses properties on another process's window";
  EXPECT_EQ(RegistryIndexOf(foreign), 0);
  EXPECT_EQ(SendToFormProcedure(foreign, WM_NULL), -1);
  RemovePropW(foreign, kRegistryIndexProperty);
}

}  // namespace
