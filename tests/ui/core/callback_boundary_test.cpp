// Exceptions from a form's window procedure stop at the library's window procedure.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "support/debug_output_capture.h"
#include "ui/core/library_fixture.h"

namespace {

class ThrowingForm : public test::TestForm {
 public:
  intptr_t WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_GETTEXTLENGTH) throw std::runtime_error("form failed");
    return TestForm::WindowProc(window, message, wParam, lParam);
  }
};

using LibraryWindowProcedureTest = test::LibraryTest;

TEST_F(LibraryWindowProcedureTest, AnExceptionFromTheFormIsReportedAndAnsweredByDefWindowProc) {
  test::DebugOutputCapture output;
  ThrowingForm form;
  ASSERT_TRUE(form.Create());
  EXPECT_EQ(SendMessageW(form.window(), WM_GETTEXTLENGTH, 0, 0), 4) << "the length of \"form\"";
  EXPECT_EQ(output.Text(), "LibraryWindowProcedure: exception escaped: form failed\n");

  SendMessageW(form.window(), WM_APP, 0, 0);
  EXPECT_NE(std::find(form.messages.begin(), form.messages.end(), static_cast<UINT>(WM_APP)), form.messages.end())
      << "the window goes on working";
}

}  // namespace
