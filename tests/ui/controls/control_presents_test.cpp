// What a batch of messages changes on a form reaches the screen once, as the union of the
// changed areas, when the batch is done: before any loop or wait blocks.

#include <windows.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <functional>

#include "app/shell/message_loop.h"
#include "app/shell/threads.h"
#include "control_fixture.h"
#include "support/waits.h"
#include "ui/controls/button.h"
#include "ui/forms/form_painting.h"

namespace {

using test::ControlTest;
using Kind = test::RecordingPresenter::Kind;

DWORD WINAPI SetLater(void* event) {
  test::SpendRealTime(30);
  SetEvent(static_cast<HANDLE>(event));
  return 0;
}

TEST_F(ControlTest, AHoverMovingToTheNextButtonPresentsOnceTheUnionOfBoth) {
  ASSERT_TRUE(CreateForm(true, 300, 120));
  Button first, second;
  first.CreateStyled(window, {.place = {.x = 20, .y = 30, .width = 60, .height = 25}, .caption = "甲", .tip = "一"});
  second.CreateStyled(window, {.place = {.x = 100, .y = 50, .width = 60, .height = 25}, .caption = "乙", .tip = "二"});
  SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(30, 40));
  const int hot = form->GetHotComponent();
  ASSERT_NE(hot, 0);
  DispatchPendingMessages();
  presenter.calls.clear();

  // Leaving one button and entering the other starts two fades.
  SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(120, 60));
  ASSERT_NE(form->GetHotComponent(), hot);
  ASSERT_NE(form->GetHotComponent(), 0);
  EXPECT_TRUE(presenter.calls.empty()) << "nothing is presented while the batch is handled";
  DispatchPendingMessages();
  ASSERT_EQ(presenter.calls.size(), 1u);
  EXPECT_EQ(presenter.calls[0].kind, Kind::kLayeredArea);
  const RECT both{20, 30, 160, 75};
  EXPECT_TRUE(EqualRect(&presenter.calls[0].area, &both))
      << presenter.calls[0].area.left << ", " << presenter.calls[0].area.top << ", "
      << presenter.calls[0].area.right << ", " << presenter.calls[0].area.bottom;

  // A move that stays on the same button changes nothing to show.
  presenter.calls.clear();
  SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(125, 62));
  PresentPendingNow();
  EXPECT_TRUE(presenter.calls.empty());
}

// The areas are composed apart, and only the union of what changed is presented.
TEST_F(ControlTest, PendingAreasJoinIntoOnePresentAndAFullPresentTakesThem) {
  ASSERT_TRUE(CreateForm());
  auto left = MakeControl({.place = {.x = 10, .y = 10, .width = 30, .height = 20}}, RGB(255, 0, 0));
  auto right = MakeControl({.place = {.x = 200, .y = 150, .width = 40, .height = 30}}, RGB(0, 0, 255));
  presenter.calls.clear();
  left->Redraw();
  right->Invalidate(RECT{0, 0, 10, 10});
  left->Redraw();
  EXPECT_TRUE(presenter.calls.empty());
  EXPECT_TRUE(form->Painting().HasPendingPresent());
  PresentPendingNow();
  ASSERT_EQ(presenter.calls.size(), 1u);
  const RECT all{10, 10, 210, 160};
  EXPECT_TRUE(EqualRect(&presenter.calls[0].area, &all));
  GdiFlush();
  const test::PixelBuffer composite = test::ReadDibPixels(form->Painting().Composite().Bitmap());
  EXPECT_EQ(composite.At(15, 15), 0xFFFF0000u);
  EXPECT_EQ(composite.At(205, 155), 0xFF0000FFu);

  // The whole picture presented takes what was pending with it.
  right->Redraw();
  form->Refresh();
  presenter.calls.clear();
  PresentPendingNow();
  EXPECT_TRUE(presenter.calls.empty());
}

// Every road by which the thread blocks presents what is pending before it waits: the first
// message a wait or a run hands out finds the present made.
TEST_F(ControlTest, ALoopOrWaitThatBlocksPresentsWhatIsPendingFirst) {
  ASSERT_TRUE(CreateForm());
  auto control = MakeControl({.place = {.x = 20, .y = 30, .width = 60, .height = 20}});
  size_t atFirstMessage = SIZE_MAX;
  const ScopedMessageFilter watch([&](const MSG&) {
    if (atFirstMessage == SIZE_MAX) atFirstMessage = presenter.calls.size();
    return FilterVerdict::Pass;
  });
  struct Case {
    const char* name;
    std::function<void()> block;
  };
  const Case cases[] = {
      {"a nested message run",
       [&] {
         const UINT_PTR timer = SetTimer(nullptr, 0, 20, nullptr);
         RunMessages({.finished = [&] { return atFirstMessage != SIZE_MAX; }});
         KillTimer(nullptr, timer);
       }},
      {"a pumped wait", [] { PumpedWait(nullptr, 30); }},
      {"a wait answering sent messages",
       [] {
         const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
         const HANDLE setter = StartThread(SetLater, event);
         WaitAnsweringSentMessages(event);
         KillThread(setter);
         CloseHandle(event);
       }},
  };
  for (const Case& c : cases) {
    DispatchPendingMessages();
    presenter.calls.clear();
    atFirstMessage = SIZE_MAX;
    control->Redraw();
    ASSERT_TRUE(presenter.calls.empty()) << c.name;
    c.block();
    EXPECT_EQ(atFirstMessage == SIZE_MAX ? presenter.calls.size() : atFirstMessage, 1u) << c.name;
  }
}

}  // namespace
