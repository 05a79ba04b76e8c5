#pragma once

// The main window with the countdown's controller, as the program builds it, for the tests of
// what its buttons and links do.

#include <functional>
#include <utility>

#include "app/countdown/main_window_settings.h"
#include "app/shell/settings_file.h"
#include "countdown_window_fixture.h"
#include "ui/core/form_presenter.h"

namespace test {

class CountdownControllerTest : public CountdownWindowTest {
 protected:
  void SetUp() override {
    CountdownWindowTest::SetUp();
    LoadMainWindowSettings();
  }
  void PressStart() { Press(w().startButton.GetComponentIndex()); }
  void StorePreset(const char* h, const char* m, const char* s) {
    WriteSetting("yszsjxs", h);
    WriteSetting("yszsjfz", m);
    WriteSetting("yszsjm", s);
  }
};

// Notes what each present of the main window brings to the screen, instead of showing it.
class NotingPresenter final : public FormPresenter {
 public:
  explicit NotingPresenter(std::function<void()> note) : note_(std::move(note)) {}
  void PresentLayered(HWND, HDC) override { note_(); }
  void PresentLayeredAt(HWND, HDC, POINT, SIZE, int) override { note_(); }
  void PresentLayeredArea(HWND, HDC, const RECT&) override { note_(); }
  void CopyToWindow(HWND, HDC, int, int, bool) override {}
  void CopyAreaToWindow(HWND, HDC, const RECT&) override {}

 private:
  std::function<void()> note_;
};

}  // namespace test
