#include "countdown_window_fixture.h"

#include <fstream>

#include "app/countdown/countdown_controller.h"
#include "app/countdown/toast.h"
#include "app/shell/message_dispatch.h"
#include "app/shell/program_constants.h"
#include "support/test_windows.h"
#include "ui/core/component_registry.h"
#include "ui/core/fonts.h"
#include "ui/core/library_window.h"
#include "ui/core/ui_library.h"
#include "ui/drawing/color_matrix.h"
#include "ui/drawing/image_strip.h"
#include "ui/value_controls/check_box.h"

namespace test {

namespace {

std::function<void()> pendingAction;
UINT_PTR pendingTimer = 0;

void CALLBACK RunPendingAction(HWND, UINT, UINT_PTR, DWORD) {
  KillRoutineTimer(nullptr, pendingTimer);
  pendingTimer = 0;
  const std::function<void()> action = std::move(pendingAction);
  pendingAction = nullptr;
  if (action) action();
}

}  // namespace

void CountdownWindowTest::DuringNextWait(UINT delayMs, std::function<void()> action) {
  if (pendingTimer) KillRoutineTimer(nullptr, pendingTimer);
  pendingAction = std::move(action);
  pendingTimer = SetRoutineTimer(nullptr, 0, delayMs, RunPendingAction);
}

bool CountdownWindowTest::SettleRingtone(DWORD timeoutMs) {
  return PumpUntil([] { return ActiveRingtone() && ActiveRingtone()->Settled(); }, timeoutMs);
}

bool CountdownWindowTest::EndTrack() {
  ringtone.playing = false;
  return PumpUntil([] { return ActiveRingtone() && ActiveRingtone()->Sound() == RingtoneSound::kSilent; }, 5000);
}

void CountdownWindowTest::SetUp() {
  // A window closed by an earlier test of this process may have queued the quit that ends the
  // program; left queued, it would stop every wait here from dispatching.
  MSG quit;
  while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  char folder[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  savedSettingsPath = SettingsFilePath;
  savedSettingsFolder = SettingsFolder;
  SettingsFolder = folder;
  settingsPath = std::string(folder) + "countdown_test_" + std::to_string(GetCurrentProcessId()) + ".ini";
  DeleteFileA(settingsPath.c_str());
  SettingsFilePath = settingsPath;
  ProductName = "Marlo倒计时";
  AppFontName = "微软雅黑";
  ThemeColor = 0xF58453;
  FontColor = 0xFFFFFF;

  for (GlobalObjectSlot* slot : std::initializer_list<GlobalObjectSlot*>{
           &MainWindow, &Toast, &DefaultFont, &ComponentRegistry, &ComponentFontTable, &TintStreamImage,
           &TintImageSize, &CheckMarkStrip})
    slot->Create();
  StartUiLibrary();
  SetCountdownClockForTesting(&clock);
  SetCountdownTimersForTesting(&timers);
  SetRingtonePlayer(&ringtone);
  SetStoredSettings({});
  BuildMainWindow();
  ASSERT_TRUE(IsWindow(window()));
}

void CountdownWindowTest::TearDown() {
  if (pendingTimer) KillRoutineTimer(nullptr, pendingTimer);
  pendingTimer = 0;
  pendingAction = nullptr;
  if (IsWindow(window())) DestroyWindow(window());
  SetSettingsProvider(nullptr);
  SetRingtonePlayer(nullptr);
  SetCountdownTimersForTesting(nullptr);
  SetCountdownClockForTesting(nullptr);
  for (GlobalObjectSlot* slot : std::initializer_list<GlobalObjectSlot*>{
           &MainWindow, &Toast, &DefaultFont, &ComponentRegistry, &ComponentFontTable, &TintStreamImage,
           &TintImageSize, &CheckMarkStrip})
    slot->Destroy();
  DeleteFileA(settingsPath.c_str());
  SettingsFilePath = savedSettingsPath;
  SettingsFolder = savedSettingsFolder;
}

std::array<std::string, 3> CountdownWindowTest::Fields() {
  return {w().hours.Text(), w().minutes.Text(), w().seconds.Text()};
}

void CountdownWindowTest::Press(int componentIndex) {
  OnMainWindowPressed(EventArgs{reinterpret_cast<intptr_t>(window()), componentIndex, 10, 10, 0});
}

void CountdownWindowTest::Tick(int64_t ms) {
  clock.now += ms;
  OnCountdownTick();
}

void CountdownWindowTest::OvertimeTick(int64_t ms) {
  clock.now += ms;
  OnOvertimeTick();
}

RECT CountdownWindowTest::RectOf(const UiControl& control) {
  return w().form.Input().GetComponentRect(control.GetComponentIndex());
}

void CountdownWindowTest::WriteFile(const std::string& bytes) {
  std::ofstream(settingsPath, std::ios::binary) << bytes;
}

PixelBuffer CountdownWindowTest::BackBuffer() {
  GdiFlush();
  return ReadDibPixels(static_cast<HBITMAP>(GetCurrentObject(w().form.Painting().Composite().Dc(), OBJ_BITMAP)));
}

}  // namespace test
