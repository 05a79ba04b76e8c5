#include "settings_window_fixture.h"

#include "app/countdown/main_window_settings.h"
#include "app/countdown/main_window_theme.h"
#include "app/countdown/toast.h"
#include "app/settings/file_names.h"
#include "app/shell/program_constants.h"

namespace test {

void SettingsWindowTest::SetUp() {
  CountdownWindowTest::SetUp();
  LabelTextColor = 0x606060;
  SettingsWindow.Create();
}

void SettingsWindowTest::TearDown() {
  if (IsWindow(settingsWindow())) DestroyWindow(settingsWindow());
  SetSettingsWindowThemeRoutine(nullptr);
  SetPreviewCaptionRoutine(nullptr);
  SetOpenFileDialogForTesting({});
  SettingsWindow.Destroy();
  CountdownWindowTest::TearDown();
}

void SettingsWindowTest::Build() {
  BuildSettingsWindow();
  ASSERT_TRUE(IsWindow(settingsWindow()));
  LoadMainWindowSettings();
}

void SettingsWindowTest::Click(const UiControl& control, int dx, int dy) {
  const RECT r = control.GetBounds();
  const LPARAM at = MAKELPARAM(r.left + dx, r.top + dy);
  SendMessageW(settingsWindow(), WM_MOUSEMOVE, 0, at);
  SendMessageW(settingsWindow(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(settingsWindow(), WM_LBUTTONUP, 0, at);
}

void SettingsWindowTest::PressButton(const Button& button) {
  OnSettingsButtonPressed(EventArgs{reinterpret_cast<intptr_t>(settingsWindow()), button.GetComponentIndex(), 5, 5, 0});
}

void SettingsWindowTest::CatchNextToast(std::string& text) {
  text.clear();
  DuringNextWait(50, [this, &text] {
    if (IsToastShowing())
      text = ToastText();
    else
      CatchNextToast(text);
  });
}

PixelBuffer SettingsWindowTest::SettingsBackBuffer() {
  s().form.Redraw(true, true);
  GdiFlush();
  return ReadDibPixels(static_cast<HBITMAP>(GetCurrentObject(s().form.Painting().Composite().Dc(), OBJ_BITMAP)));
}

uint32_t SettingsWindowTest::MainGround() {
  w().form.Redraw(true, true);
  return BackBuffer().At(20, w().form.Height() - 20);
}

}  // namespace test
