#include <float.h>

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/debug_output_capture.h"
#include "support/test_windows.h"
#include "ui/core/method_thunk.h"
#include "ui/core/ui_element.h"

namespace {

class RecordingElement : public UiElement {
 public:
  intptr_t WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_APP) {
      seenApp = true;
      return static_cast<intptr_t>(wParam + lParam);
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }
  void Paint(PaintReason reason, intptr_t value1, intptr_t value2) override {
    paintArgs = {static_cast<intptr_t>(reason), value1, value2};
    roundingSeen = _controlfp(0, 0) & _MCW_RC;
    _controlfp(_RC_CHOP, _MCW_RC);  // an operation that leaves the unit changed
  }
  void OnTimer(HWND, UINT, UINT_PTR, DWORD) override { ++timerTicks; }
  bool seenApp = false;
  std::vector<intptr_t> paintArgs;
  unsigned roundingSeen = 0;
  int timerTicks = 0;
};

// Throws from every operation a system entry point reaches.
class ThrowingElement : public UiElement {
 public:
  intptr_t WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_GETTEXTLENGTH) throw std::runtime_error("window procedure failed");
    return DefWindowProcW(window, message, wParam, lParam);
  }
  void OnTimer(HWND, UINT, UINT_PTR, DWORD) override {
    ++timerTicks;
    throw std::runtime_error("timer failed");
  }
  int timerTicks = 0;
};

// Builds thunks until the table has no slot left.
std::vector<MethodThunk> FillTable(UiElement& element, ElementOperation operation) {
  std::vector<MethodThunk> thunks;
  while (MethodThunk thunk = MethodThunk::Build(&element, operation, 4)) thunks.push_back(std::move(thunk));
  return thunks;
}

TEST(MethodThunk, AWindowProcedureThunkRunsTheDerivedOverride) {
  RecordingElement element;
  MethodThunk thunk = element.GetWindowProcThunk();
  ASSERT_TRUE(thunk);
  test::TestWindow window(100, 100, WS_POPUP);
  SetWindowLongPtrW(window.hwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(thunk.AsWindowProc()));
  EXPECT_EQ(SendMessageW(window.hwnd(), WM_APP, 40, 2), 42);
  EXPECT_TRUE(element.seenApp);
  DestroyWindow(window.hwnd());  // while the thunk still exists
}

TEST(MethodThunk, PassesArgumentsInOrderWithAResetUnitAndRestoresTheCallersControlWord) {
  RecordingElement element;
  MethodThunk thunk = element.GetPaintThunk();
  const unsigned saved = _controlfp(0, 0);
  _controlfp(_RC_UP, _MCW_RC);
  thunk.Call({9, 7, -3});
  const unsigned after = _controlfp(0, 0) & _MCW_RC;
  _controlfp(saved, _MCW_RC);
  EXPECT_EQ(element.paintArgs, (std::vector<intptr_t>{9, 7, -3}));
  EXPECT_EQ(element.roundingSeen, static_cast<unsigned>(_RC_NEAR));
  EXPECT_EQ(after, static_cast<unsigned>(_RC_UP));
}

TEST(MethodThunk, ArgumentCountLimitsAndIndependentSlots) {
  RecordingElement element;
  EXPECT_TRUE(MethodThunk::Build(&element, ElementOperation::Paint, 128));
  EXPECT_FALSE(MethodThunk::Build(&element, ElementOperation::Paint, 129));
  EXPECT_FALSE(MethodThunk::Build(&element, ElementOperation::Paint, -1));

  MethodThunk first = element.GetPaintThunk();
  MethodThunk second = element.GetPaintThunk();
  UserRoutine firstRoutine = first.AsRoutine();
  UserRoutine secondRoutine = second.AsRoutine();
  first.Free();
  EXPECT_EQ(firstRoutine(EventArgs{1, 2, 3}), 0);  // a freed thunk calls nothing
  element.paintArgs.clear();
  secondRoutine(EventArgs{4, 5, 6});
  EXPECT_EQ(element.paintArgs, (std::vector<intptr_t>{4, 5, 6}));
  EXPECT_EQ(second.Call({1, 2}), 0) << "a call with the wrong argument count reaches nothing";
}

TEST(MethodThunk, AFreedEntryStillInstalledReachesNoLaterOwnerAndAFullTableBuildsNothing) {
  enum class Entry { SubclassedWindow, QueuedTimer };
  for (Entry entry : {Entry::SubclassedWindow, Entry::QueuedTimer}) {
    RecordingElement first, later;
    test::TestWindow window(100, 100, WS_POPUP);
    SetWindowTextW(window.hwnd(), L"abc");
    MethodThunk thunk = entry == Entry::SubclassedWindow ? first.GetWindowProcThunk() : first.GetTimerThunk();
    const LONG_PTR original = GetWindowLongPtrW(window.hwnd(), GWLP_WNDPROC);
    if (entry == Entry::SubclassedWindow)
      SetWindowLongPtrW(window.hwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(thunk.AsWindowProc()));
    else
      ASSERT_NE(SetTimer(window.hwnd(), 7, 5, thunk.AsTimerProc()), 0u);
    thunk.Free();

    std::vector<MethodThunk> others =
        FillTable(later, entry == Entry::SubclassedWindow ? ElementOperation::WindowProc : ElementOperation::OnTimer);
    EXPECT_LT(others.size(), MethodThunk::kSlotCount) << "the freed slot stays retired";
    EXPECT_FALSE(MethodThunk::Build(&later, ElementOperation::Paint, 3)) << "full";
    others.pop_back();
    EXPECT_TRUE(MethodThunk::Build(&later, ElementOperation::Paint, 3)) << "a slot whose entry never went out returns";

    if (entry == Entry::SubclassedWindow) {
      EXPECT_EQ(SendMessageW(window.hwnd(), WM_APP, 40, 2), 0);
      EXPECT_EQ(SendMessageW(window.hwnd(), WM_GETTEXTLENGTH, 0, 0), 3) << "answered as DefWindowProc";
      EXPECT_FALSE(first.seenApp);
      EXPECT_FALSE(later.seenApp);
      SetWindowLongPtrW(window.hwnd(), GWLP_WNDPROC, original);
    } else {
      test::PumpMessagesFor(100);
      KillTimer(window.hwnd(), 7);
      EXPECT_EQ(first.timerTicks, 0);
      EXPECT_EQ(later.timerTicks, 0);
    }
  }
}

TEST(MethodThunk, AnExceptionFromTheBoundOperationIsReportedAndTheEntryAnswersItsDefault) {
  test::DebugOutputCapture output;
  ThrowingElement element;
  test::TestWindow window(100, 100, WS_POPUP);
  SetWindowTextW(window.hwnd(), L"倒计时");
  MethodThunk procedure = element.GetWindowProcThunk();
  const LONG_PTR original =
      SetWindowLongPtrW(window.hwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure.AsWindowProc()));
  EXPECT_EQ(SendMessageW(window.hwnd(), WM_GETTEXTLENGTH, 0, 0), DefWindowProcW(window.hwnd(), WM_GETTEXTLENGTH, 0, 0));
  EXPECT_TRUE(output.Contains("MethodThunk window procedure: exception escaped: window procedure failed\n"));
  SetWindowLongPtrW(window.hwnd(), GWLP_WNDPROC, original);

  MethodThunk timer = element.GetTimerThunk();
  SetTimer(window.hwnd(), 3, 5, timer.AsTimerProc());
  ASSERT_TRUE(test::PumpUntil([&] { return element.timerTicks >= 2; }, 3000)) << "ticks go on after a throw";
  KillTimer(window.hwnd(), 3);
  EXPECT_TRUE(output.Contains("MethodThunk timer procedure: exception escaped: timer failed\n"));
}

TEST(CallRoutineWithArgs, PassesZeroThreeAndSixteenItemsInOrderAndTheResultUnchanged) {
  std::vector<intptr_t> seen;
  UserRoutine routine = [&](const EventArgs& args) -> intptr_t {
    seen = args.Items();
    return -1;
  };
  EXPECT_EQ(CallRoutineWithArgs(routine, EventArgs{}), -1);
  EXPECT_TRUE(seen.empty());
  const EventArgs three{7, 8, 9};
  EXPECT_EQ(CallRoutineWithArgs(routine, three), -1);
  EXPECT_EQ(seen, (std::vector<intptr_t>{7, 8, 9}));
  EventArgs sixteen;
  for (intptr_t i = 1; i <= 16; ++i) sixteen.Add(i * 100);
  CallRoutineWithArgs(routine, sixteen);
  ASSERT_EQ(seen.size(), 16u);
  EXPECT_EQ(seen.front(), 100);
  EXPECT_EQ(seen.back(), 1600);
  EXPECT_EQ(CallRoutineWithArgs(UserRoutine{}, three), 0);
}

}  // namespace
