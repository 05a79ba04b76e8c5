#include <float.h>

#include <gtest/gtest.h>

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
  void Paint(int reason, intptr_t value1, intptr_t value2) override {
    paintArgs = {reason, value1, value2};
    roundingSeen = _controlfp(0, 0) & _MCW_RC;
    _controlfp(_RC_CHOP, _MCW_RC);  // an operation that leaves the unit changed
  }
  bool seenApp = false;
  std::vector<intptr_t> paintArgs;
  unsigned roundingSeen = 0;
};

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
