#include "ui/forms/form_modal_run.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "app/shell/message_dispatch.h"
#include "support/test_windows.h"
#include "ui/core/library_fixture.h"
#include "ui/forms/skin_form.h"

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

// The two runs a form has besides the program's loop: its modal run and its own loop.
struct FormRun {
  const char* name;
  std::function<void(SkinForm&)> run;
};
const FormRun kFormRuns[] = {
    {"modal run", [](SkinForm& form) { RunModalLoop(form.WindowHandle(), nullptr); }},
    {"form's own loop", [](SkinForm& form) { form.RunMessageLoop(); }},
};

int g_ticks = 0;
HWND g_ending = nullptr;
void CALLBACK CountTick(HWND, UINT, UINT_PTR, DWORD) { ++g_ticks; }
void CALLBACK EndRun(HWND, UINT, UINT_PTR id, DWORD) {
  KillRoutineTimer(nullptr, id);
  DestroyWindow(g_ending);
}

class FormRunTest : public test::LibraryTest {};

// Control timers, fades and repeats are thread timers: they go on inside every run.
TEST_F(FormRunTest, AThreadTimerKeepsItsRateInsideEveryRun) {
  for (const FormRun& c : kFormRuns) {
    SCOPED_TRACE(c.name);
    SkinForm form;
    FormCreateOptions options;
    options.visible = false;
    ASSERT_NE(form.Create(options), nullptr);
    g_ticks = 0;
    g_ending = form.WindowHandle();
    const UINT_PTR ticking = SetRoutineTimer(nullptr, 0, 10, CountTick);
    SetRoutineTimer(nullptr, 0, 600, EndRun);
    c.run(form);
    KillRoutineTimer(nullptr, ticking);
    EXPECT_FALSE(IsWindow(g_ending)) << "the run ends with its form";
    // About 60 at a 10 ms rate; a loop that looks only at the form's messages saw one.
    EXPECT_GE(g_ticks, 10);
  }
}

TEST_F(FormRunTest, AQuitTakenInsideARunEndsItAndIsPostedAgain) {
  for (const FormRun& c : kFormRuns) {
    SCOPED_TRACE(c.name);
    SkinForm form;
    FormCreateOptions options;
    options.visible = false;
    ASSERT_NE(form.Create(options), nullptr);
    PostQuitMessage(7);
    c.run(form);
    EXPECT_TRUE(IsWindow(form.WindowHandle())) << "the quit, not the form's end, ended it";
    MSG quit;
    ASSERT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(quit.wParam, 7u);
    DestroyWindow(form.WindowHandle());
  }
}

}  // namespace
