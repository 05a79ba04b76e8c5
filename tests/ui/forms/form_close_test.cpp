#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "../drawing/image_samples.h"
#include "form_test_access.h"
#include "recording_presenter.h"
#include "support/test_windows.h"
#include "ui/core/library_fixture.h"
#include "ui/forms/form_animations.h"
#include "ui/forms/skin_form.h"

namespace {

RECT TestWorkArea() { return RECT{0, 0, 1024, 728}; }

// A form whose records the tests read and set.
class ClosingForm : public SkinForm {
 public:
  // The strip holds frames only while the buttons are built, so no operation of the form
  // leaves anything in it for the release to let go of.
  ImageStrip& ButtonImages() { return FormTestAccess::State(CaptionButtons()).images; }
};

using Kind = test::RecordingPresenter::Kind;

class FormCloseTest : public test::LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    SetWorkAreaRoutineForTesting(TestWorkArea);
  }
  void TearDown() override {
    Discard();
    SetWorkAreaRoutineForTesting(nullptr);
    LibraryTest::TearDown();
  }

  void Discard() {
    if (!form) return;
    if (HWND window = form->WindowHandle(); window && IsWindow(window)) DestroyWindow(window);
    form.reset();
  }

  // A new form whose closing routine answers what the test sets, counting its calls, and
  // whose closed routine counts too.
  HWND Make(FormCreateOptions options = {}) {
    Discard();
    form = std::make_unique<ClosingForm>();
    options.visible = options.visible.value_or(false);
    HWND window = form->Create(options);
    EXPECT_NE(window, nullptr);
    asked = 0;
    closed = 0;
    framesWhenClosed = -1;
    presenter.Clear();
    form->SetClosingHandler([this, window](const EventArgs& args) -> intptr_t {
      EXPECT_EQ(reinterpret_cast<HWND>(args[0]), window);
      ++asked;
      return answer;
    });
    form->SetClosedHandler([this](const EventArgs&) -> intptr_t {
      framesWhenClosed = Frames();
      return ++closed;
    });
    return window;
  }

  void ExpectFullyClosed() {
    EXPECT_EQ(form->WindowHandle(), nullptr);
    EXPECT_FALSE(form->GetHandlers().closing);
  }

  // The close animation's frames so far.
  int Frames() const { return static_cast<int>(presenter.Count(Kind::kLayeredAt)); }

  test::RecordingPresenter presenter;
  test::ScopedFormPresenter presenting{presenter};
  std::unique_ptr<ClosingForm> form;
  intptr_t answer = 1;
  int asked = 0;
  int closed = 0;
  int framesWhenClosed = -1;
};

TEST_F(FormCloseTest, OnlyAClosingRoutineAnsweringOneLetsWmCloseThrough) {
  struct Case {
    std::optional<intptr_t> answer;  // none: no closing routine
    bool closes;
  };
  const Case cases[] = {{1, true}, {0, false}, {2, false}, {-1, false}, {std::nullopt, true}};
  FormCreateOptions options;
  options.closeAnimation = kCloseFadeOut;
  for (const Case& c : cases) {
    HWND window = Make(options);
    RECT bounds{};
    GetWindowRect(window, &bounds);
    const int animationFrames = static_cast<int>(CloseAnimationSteps(kCloseFadeOut, bounds).size());
    answer = c.answer.value_or(0);
    if (!c.answer) form->SetClosingHandler(nullptr);
    // Sent directly, without any request: the form's own handling decides.
    SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(!IsWindow(window), c.closes) << c.answer.value_or(99);
    EXPECT_EQ(asked, c.answer ? 1 : 0);
    EXPECT_EQ(closed, c.closes ? 1 : 0) << c.answer.value_or(99);
    // The animation plays whole before the closed routine runs, and not at all on a refusal.
    EXPECT_EQ(Frames(), c.closes ? animationFrames : 0) << c.answer.value_or(99);
    if (c.closes) {
      EXPECT_EQ(framesWhenClosed, animationFrames);
      ExpectFullyClosed();
    }
  }
}

TEST_F(FormCloseTest, SystemCloseIsSwallowedUntilCloseRunsAndThenReachesTheClosingRoutine) {
  HWND window = Make();
  answer = 0;
  // Alt+F4, the window menu and the taskbar all arrive as this command.
  EXPECT_EQ(SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0), 1);
  EXPECT_EQ(asked, 0);

  form->Close();
  EXPECT_TRUE(test::PumpUntil([&] { return asked == 1; }, 2000));
  EXPECT_TRUE(IsWindow(window)) << "refused";
  EXPECT_EQ(closed, 0);

  SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(asked, 2) << "after a refused close the system's command reaches the routine";
  EXPECT_TRUE(IsWindow(window));

  answer = 1;
  SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(closed, 1);
  ExpectFullyClosed();
}

TEST_F(FormCloseTest, CloseAndReleaseLetsGoOfDroppingAndTheButtonImagesFirst) {
  form = std::make_unique<ClosingForm>();
  form->CloseAndRelease();  // nothing happens without a window

  FormCreateOptions options;
  options.acceptFiles = true;
  HWND window = Make(options);
  ASSERT_TRUE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
  ASSERT_EQ(form->ButtonImages().AddImage(test::MakeSolidPng(4, 4, 0xFF808080)), 1);

  form->CloseAndRelease();
  EXPECT_FALSE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
  EXPECT_EQ(form->ButtonImages().GetCount(), 0);
  EXPECT_TRUE(test::PumpUntil([&] { return !IsWindow(window); }, 2000));
  EXPECT_EQ(closed, 1);
}

TEST_F(FormCloseTest, AModalFormGetsOneCloseCommandThroughItsOwnLoop) {
  form = std::make_unique<ClosingForm>();
  int closeCommands = 0;
  form->SetMessageHook([&](const EventArgs& args) -> intptr_t {
    if (args[2] == WM_APP) form->Close();  // inside the modal run
    if (args[2] == WM_SYSCOMMAND && args[3] == SC_CLOSE) ++closeCommands;
    return 0;
  }, 0);
  form->SetClosingHandler([&](const EventArgs&) -> intptr_t { return ++asked, 0; });
  FormCreateOptions options;
  options.visible = false;
  options.modal = true;
  options.createHandler = [](const EventArgs& args) -> intptr_t {
    PostMessageW(reinterpret_cast<HWND>(args[0]), WM_APP, 0, 0);
    return 0;
  };
  HWND window = form->Create(options);
  ASSERT_NE(window, nullptr);
  test::PumpMessagesFor(100);
  EXPECT_EQ(closeCommands, 1);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(IsWindow(window)) << "refused";
}

}  // namespace
