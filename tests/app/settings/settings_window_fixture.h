#pragma once

#include <windows.h>

#include <string>

#include "app/settings/settings_window.h"
#include "countdown_window_fixture.h"

namespace test {

// The main window and the settings window as the program builds them, over a settings file
// of the test's own, with the clock, the timers and the ringtone in the test's hands.
class SettingsWindowTest : public CountdownWindowTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  SettingsWindowParts& s() { return *SettingsWindow; }
  HWND settingsWindow() { return SettingsWindow->form.GetHostWindow(); }
  // Builds the settings window over the file as it is now, then the main window takes its
  // theme from it, as at start-up.
  void Build();
  // Mouse messages to the settings window at a point inside the control, as the pointer would.
  void Click(const UiControl& control, int dx = 5, int dy = 5);
  // The left-button-down routine as the form raises it for a button.
  void PressButton(const Button& button);
  PixelBuffer SettingsBackBuffer();
  // The text of the next toast, taken while it shows: looked for every 50 ms from the next
  // message-pumping wait on, so that a wait before the toast's (the end's pause) does not
  // take it too early on a busy machine.
  void CatchNextToast(std::string& text);
  // The main window's background where nothing else draws, after a full redraw.
  uint32_t MainGround();
};

}  // namespace test
