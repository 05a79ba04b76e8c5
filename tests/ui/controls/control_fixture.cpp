#include "control_fixture.h"

#include "../forms/first_show.h"

namespace test {

void ControlTest::SetUp() {
  LibraryTest::SetUp();
  SetFormPresenterForTesting(&presenter);
}

void ControlTest::TearDown() {
  if (window && IsWindow(window)) DestroyWindow(window);
  form.reset();
  SetFormPresenterForTesting(nullptr);
  LibraryTest::TearDown();
}

HWND ControlTest::CreateForm(bool layered, int width, int height) {
  if (!CreateFormNeverShown(layered, width, height)) return nullptr;
  ShowUntilFirstPaint(*form);
  presenter.calls.clear();
  return window;
}

HWND ControlTest::CreateFormNeverShown(bool layered, int width, int height) {
  if (window && IsWindow(window)) DestroyWindow(window);
  form = std::make_unique<SkinForm>();
  FormCreateOptions options;
  options.visible = false;
  options.layered = layered;
  options.x = 40;
  options.y = 30;
  options.width = width;
  options.height = height;
  options.backgroundColor = RGB(20, 30, 60);
  window = form->Create(options);
  presenter.calls.clear();
  return window;
}

void ControlTest::MoveFormAwayFromPointer() {
  POINT cursor{};
  RECT placed{};
  GetCursorPos(&cursor);
  GetWindowRect(window, &placed);
  if (PtInRect(&placed, cursor))
    SetWindowPos(window, nullptr, cursor.x + 40, cursor.y + 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::unique_ptr<TestControl> ControlTest::MakeControl(ControlCreateOptions options, COLORREF color, int alpha) {
  auto control = std::make_unique<TestControl>();
  if (options.kind == 0) options.kind = kKindShape;
  options.backColor = static_cast<int32_t>(color);
  options.backAlpha = alpha;
  control->Create(window, options);
  PresentPendingNow();  // shown as made: a test starts from a form with nothing pending
  return control;
}

}  // namespace test
