// A control reaches its form through the form's host interface: ordinary calls that never enter
// the form's window procedure, so the application's message hook does not see them and the
// form's record of its last message is not touched, while the private messages still answer
// other code the same way.

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "control_fixture.h"
#include "ui/core/private_messages.h"
#include "ui/core/window_support.h"

namespace {

using test::ControlTest;

// Private requests a form answers, and WM_PAINT with the repaint code: none should reach the
// hook while the library's own controls talk to their form.
bool IsInternalRequest(UINT message, LPARAM lParam) {
  return message >= WM_USER || (message == WM_PAINT && lParam == kRepaintFromCacheCode);
}

TEST_F(ControlTest, TheHookSeesNoneOfTheControlsRequestsToTheirForm) {
  ASSERT_TRUE(CreateForm());
  std::vector<UINT> seen;
  form->SetMessageHook(
      [&](const EventArgs& a) -> intptr_t {
        const auto message = static_cast<UINT>(a[2]);
        if (IsInternalRequest(message, a[4])) seen.push_back(message);
        return 0;
      },
      0);
  auto first = MakeControl({.focusable = true});
  auto second = MakeControl({.place = {.x = 120}, .focusable = true});

  ASSERT_TRUE(first->SetFocus(false));
  EXPECT_TRUE(first->IsFocused());
  EXPECT_FALSE(second->IsFocused());
  EXPECT_FALSE(first->IsHot());
  first->Left(30);                 // repaints the form
  first->BackColor(RGB(1, 2, 3));  // repaints through the cache
  first->Visible(0);               // drops the focus
  EXPECT_EQ(form->Input().FocusedComponent(), 0);
  ASSERT_TRUE(second->SetFocus(true));
  second->CloseComponent();        // forgets focus and hover
  EXPECT_EQ(form->Input().FocusedComponent(), 0);

  EXPECT_TRUE(seen.empty()) << "first seen: 0x" << std::hex << seen.front();
}

TEST_F(ControlTest, OtherCodeStillAsksTheFormByMessage) {
  ASSERT_TRUE(CreateForm());
  auto control = MakeControl({.focusable = true});
  const int index = control->index();
  EXPECT_EQ(SendToFormProcedure(window, private_message::kFocusComponent, index), 1);
  for (UINT query : {private_message::kGetFocusedComponent, private_message::kReadFocusedField})
    EXPECT_EQ(SendToFormProcedure(window, query), index) << std::hex << query;
  EXPECT_TRUE(control->IsFocused()) << "the message and the call share one state";

  SendToFormProcedure(window, private_message::kWriteHotField, index);
  EXPECT_TRUE(control->IsHot());
  for (UINT query : {private_message::kGetHotComponent, private_message::kReadHotField})
    EXPECT_EQ(SendToFormProcedure(window, query), index) << std::hex << query;

  SendToFormProcedure(window, private_message::kWriteFocusedField, 0);
  EXPECT_FALSE(control->IsFocused());
}

TEST_F(ControlTest, AControlWhoseFormWentReachesNoHost) {
  ASSERT_TRUE(CreateForm());
  auto control = MakeControl({.focusable = true});
  ASSERT_NE(control->Host(), nullptr);
  DestroyWindow(window);
  EXPECT_EQ(control->Host(), nullptr);
  EXPECT_FALSE(control->SetFocus(false));
  EXPECT_FALSE(control->IsFocused());
}

}  // namespace
