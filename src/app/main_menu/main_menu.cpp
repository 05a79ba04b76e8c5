#include "app/main_menu/main_menu.h"

#include "app/countdown/main_window.h"
#include "app/countdown/main_window_layout.h"
#include "app/countdown/main_window_settings.h"
#include "app/main_menu/about_box.h"
#include "app/shell/product_settings.h"
#include "app/shell/text.h"

namespace {

std::function<void()> showSettings;

enum CaptionButton : int { kMenuButton = 1, kMinimiseButton, kMaximiseButton, kCloseButton };
enum MenuItem : int { kSettingsItem = 1, kContactItem, kAboutItem, kExitItem };

}  // namespace

const char* ContactPageUrl() { return PRODUCT_CONTACT_PAGE_URL; }

void SetShowSettingsRoutine(std::function<void()> routine) { showSettings = std::move(routine); }

intptr_t OnCaptionButtonClicked(const EventArgs& args) {
  MainWindowParts& mainParts = *MainWindow;
  if (args[1] == 0 || args[1] != mainParts.captionBar.GetComponentIndex()) return 0;
  switch (args[2]) {
    case kMenuButton:
      MainMenu().Popup(std::nullopt, std::nullopt, true);
      break;
    case kMinimiseButton:
      mainParts.form.Minimize();
      break;
    case kMaximiseButton:
      ToggleMainWindowMaximised();
      break;
    case kCloseButton:
      SaveAndExit();
    default:
      break;
  }
  return 0;
}

intptr_t OnMainMenuChosen(const EventArgs& args) {
  MainWindowParts& mainParts = *MainWindow;
  const HWND menu = mainParts.menu.GetWindow();
  if (!menu || reinterpret_cast<HWND>(args[0]) != menu) return 0;
  switch (args[1]) {
    case kSettingsItem:
      if (showSettings) showSettings();
      break;
    case kContactItem:
      OpenUrlInShell(ContactPageUrl());
      break;
    case kAboutItem:
      ShowAboutBox();
      break;
    case kExitItem:
      SaveAndExit();
    default:
      break;
  }
  return 0;
}

void InstallMainMenu() {
  SetCaptionButtonRoutine(OnCaptionButtonClicked);
  SetMainMenuRoutine(OnMainMenuChosen);
}
