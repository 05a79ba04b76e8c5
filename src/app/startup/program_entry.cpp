#include "app/startup/program_entry.h"

#include "app/countdown/countdown_links.h"
#include "app/countdown/main_window.h"
#include "app/countdown/main_window_settings.h"
#include "app/countdown/ringtone_player.h"
#include "app/main_menu/main_menu.h"
#include "app/settings/settings_window.h"
#include "app/shell/delay_load.h"
#include "app/shell/message_loop.h"
#include "app/shell/program_constants.h"
#include "app/shell/program_exit.h"
#include "app/startup/global_objects.h"
#include "app/update/startup_update_check.h"
#include "app/update/update_window.h"
#include "net/self_update.h"
#include "ui/core/ui_library.h"

void ProgramEntry() {
  InstallDelayLoadFailureHandler();
  InstallOutOfMemoryHandler();
  CreateGlobalObjects();
  RegisterShutdownRoutine(DestroyGlobalObjects);
  StartUiLibrary();
  StartupRoutine();
  ExitProgram(0);
}

namespace {

// The countdown's ringtone: one MCI device under the product's name.
class MciRingtone final : public CountdownRingtone {
 public:
  RingtoneStart Play(const std::string& path, const StillWanted& wanted) override { return player_.Play(path, wanted); }
  void Stop() override { player_.Stop(); }
  bool IsPlaying() override { return player_.Poll(); }

 private:
  RingtonePlayer player_{ProductName};
};

}  // namespace

int StartupRoutine() {
  // Before the single-instance guard: a program started by an update waits here for the
  // one it replaces to end.
  FinishSelfUpdate(SelfUpdatePaths::ForThisProgram(), GetCommandLineW());
  InitProgramConstants();
  // After the guard, so that no running instance's download is taken.
  RemoveStaleDownload(SelfUpdatePaths::ForThisProgram());
  static MciRingtone ringtone;
  SetRingtonePlayer(&ringtone);
  // The settings window is built at its first show: until then the main window follows the
  // settings as the file held them at start.
  BuildMainWindow();
  InstallMainMenu();
  SetShowSettingsRoutine(ShowSettingsWindow);
  InstallOrderlyEnd();
  LoadMainWindowSettings();
  // Beside the message loop: the main window is up before the network has said anything.
  static StartupUpdateCheck updateCheck;
  updateCheck.Start(ServerApiSettings::FromProgram(), MainWindow->form.GetHostWindow(), [](const UpdateInfo& info) {
    OfferUpdate(info, AppVersion,
                {.run = {},
                 .hideMainWindow = [] { MainWindow->form.SetVisible(false); },
                 .showMainWindow = [] { MainWindow->form.SetVisible(true); },
                 .finish = [] { SaveAndExit(); }});
  });
  RunMessageLoop(MessageLoopMode::Plain);
  return 0;
}
