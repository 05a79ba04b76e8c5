#include "ui/forms/form_modal_run.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <utility>

#include "support/test_windows.h"

namespace {

bool Enabled(HWND window) { return IsWindowEnabled(window) != FALSE; }

TEST(ModalRun, DisablesTheOthersWhileItLastsAndOnlyThoseItDisabledComeBack) {
  test::TestWindow form, first, second, disabledBefore;
  HWND gone = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
  DestroyWindow(gone);
  EnableWindow(disabledBefore.hwnd(), FALSE);
  {
    ModalRun run(form.hwnd(), {form.hwnd(), first.hwnd(), second.hwnd(), disabledBefore.hwnd(), gone, nullptr});
    EXPECT_TRUE(Enabled(form.hwnd())) << "the form itself stays enabled";
    EXPECT_FALSE(Enabled(first.hwnd()));
    EXPECT_FALSE(Enabled(second.hwnd()));
    EXPECT_EQ(run.DisabledWindows().size(), 2u) << "neither the form, a window disabled before nor a gone one";

    // Handed on, the run ends once, with its new owner.
    ModalRun kept = std::move(run);
    EXPECT_TRUE(run.DisabledWindows().empty());
    { ModalRun ended = std::move(run); }
    EXPECT_FALSE(Enabled(first.hwnd())) << "the run that was moved from ends nothing";
  }
  EXPECT_TRUE(Enabled(first.hwnd()));
  EXPECT_TRUE(Enabled(second.hwnd()));
  EXPECT_FALSE(Enabled(disabledBefore.hwnd())) << "disabled before the run, disabled after it";
}

TEST(ModalRun, AWindowGoneDuringTheRunIsSkippedAndAnAssignedRunEndsTheOneBefore) {
  test::TestWindow form, staying, leaving, later;
  ModalRun run(form.hwnd(), {staying.hwnd(), leaving.hwnd()});
  const HWND leavingWindow = leaving.hwnd();
  DestroyWindow(leavingWindow);
  EXPECT_FALSE(IsWindow(leavingWindow));

  run = ModalRun(form.hwnd(), {later.hwnd()});
  EXPECT_TRUE(Enabled(staying.hwnd())) << "the run replaced has ended";
  EXPECT_FALSE(Enabled(later.hwnd()));
  run = ModalRun(form.hwnd(), {});
  EXPECT_TRUE(Enabled(later.hwnd()));
}

}  // namespace
