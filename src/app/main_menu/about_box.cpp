#include "app/main_menu/about_box.h"

#include <algorithm>
#include <cctype>

#include "app/countdown/main_window.h"
#include "app/settings/window_shadow.h"
#include "app/shell/builtin_resources.h"
#include "app/shell/product_settings.h"
#include "app/shell/program_constants.h"
#include "app/shell/text.h"
#include "resource_ids.h"
#include "ui/core/fonts.h"
#include "ui/menus_pictures/image_layout.h"

GlobalObject<AboutBoxState> AboutWindow("AboutWindow");

namespace {

constexpr COLORREF kGrey = 0x606060;
constexpr COLORREF kRightsGrey = 0xAEAEAF;

enum AboutButton : int { kCloseButton = 0, kFirstContact, kSecondContact };

intptr_t OnAboutBoxPressed(const EventArgs& args) {
  AboutBoxState& state = *AboutWindow;
  if (!state.parts) return 0;
  AboutBoxParts& aboutParts = *state.parts;
  const intptr_t index = args[1];
  if (index == 0) return 0;
  if (index == aboutParts.buttons[kCloseButton].GetComponentIndex()) aboutParts.form.CloseAndRelease();
  else if (index == aboutParts.buttons[kFirstContact].GetComponentIndex()) OpenMessengerChat(ContactNumber);
  else if (index == aboutParts.buttons[kSecondContact].GetComponentIndex()) OpenMessengerChat(PRODUCT_SECOND_CONTACT_NUMBER);
  else if (index == aboutParts.labels[1].GetComponentIndex()) OpenUrlInShell(WebSite);
  return 0;
}

}  // namespace

HWND AboutBoxWindow() {
  AboutBoxState& state = *AboutWindow;
  if (!state.parts) return nullptr;
  const HWND window = state.parts->form.GetHostWindow();
  return IsWindow(window) ? window : nullptr;
}

void ShowAboutBox() {
  if (const HWND open = AboutBoxWindow()) {
    // One box: a second request brings the first back to the front.
    if (IsIconic(open)) ShowWindow(open, SW_RESTORE);
    SetForegroundWindow(open);
    BringWindowToTop(open);
    return;
  }
  AboutBoxState& state = *AboutWindow;
  state.parts.reset();
  AboutBoxParts& aboutParts = state.parts.emplace();
  FormCreateOptions options;
  options.width = kAboutBoxWidth;
  options.height = kAboutBoxHeight;
  options.visible = true;
  options.title = "关于我们";
  options.imageMode = kImageStretched;
  options.backgroundColor = 0xFFFFFF;
  options.backgroundAlpha = 255;
  options.draggable = true;
  options.resizable = false;
  options.mouseTransparent = false;
  options.layered = false;
  options.rounded = false;
  options.borderColor = 0;
  options.clipToRegion = true;
  options.captionShown = false;
  options.inTaskbar = false;
  const HWND window = aboutParts.form.Create(options);
  if (!window) {
    state.parts.reset();
    return;
  }
  FontRecord font = MakeFontRecord(AppFontName, kGrey, kGrey, 14, 0, false, 0);
  SetComponentFont(window, 0, font);
  SetWindowShadow(window, kGrey, 6, 50);

  aboutParts.logo.Create(window,
                {.place = {.x = 170, .y = 40, .width = 100, .height = 100},
                 .image = MainWindow->logoIcon,
                 .imageMode = kImageStretched});
  // The program's own version: what runs, not what the server publishes.
  aboutParts.labels[0].Create(window, {.place = {.x = 50, .y = 150, .width = 350, .height = 50},
                              .caption = ProductName + "V" + AppVersion,
                              .alignment = kAlignCenter});
  aboutParts.labels[1].Create(window, {.place = {.x = 20, .y = 280, .width = 400, .height = 25},
                              .caption = CompanyName + " 版权所有",
                              .alignment = kAlignCenter,
                              .focusable = true});  // a click needs the press to focus it
  const ByteSet cross = LoadBuiltinResource(IDR_CLOSE_CROSS_IMAGE);
  const ByteSet crossHot = LoadBuiltinResource(IDR_CLOSE_CROSS_HOT_IMAGE);
  aboutParts.buttons[kCloseButton].CreateImage(window, {.place = {.x = 412, .y = 15, .width = 20, .height = 20},
                                               .normalImage = cross,
                                               .hoverImage = crossHot,
                                               .pressedImage = crossHot,
                                               .tip = "关闭"});
  const ByteSet contact = LoadBuiltinResource(IDR_CONTACT_BUTTON_IMAGE);
  const ByteSet contactHot = LoadBuiltinResource(IDR_CONTACT_BUTTON_HOT_IMAGE);
  for (int i : {kFirstContact, kSecondContact}) {
    aboutParts.buttons[i].CreateImage(window, {.place = {.x = i == kFirstContact ? 135 : 235,
                                                .y = 230,
                                                .width = 83,
                                                .height = 27},
                                      .normalImage = contact,
                                      .hoverImage = contactHot,
                                      .pressedImage = contactHot,
                                      .tip = "有事联系我"});
  }
  aboutParts.labels[0].SetFont({.name = AppFontName, .colour = 0, .size = 23});
  aboutParts.labels[1].SetFont({.name = AppFontName, .colour = kRightsGrey, .size = 12});
  aboutParts.labels[1].SetCursor(12);  // the hand: the line is a link
  aboutParts.labels[1].SetClickHandler(OnAboutBoxPressed);
  for (Button& button : aboutParts.buttons) button.SetLeftDownHandler(OnAboutBoxPressed);
}

std::string MessengerChatLink(std::string_view number) {
  if (number.empty() || !std::all_of(number.begin(), number.end(), [](char digit) { return digit >= '0' && digit <= '9'; }))
    return {};
  return std::string(PRODUCT_MESSENGER_SCHEME) + "://chat/?uin=" + std::string(number) + "&Site=app&Menu=yes";
}

void OpenMessengerChat(std::string_view number) {
  const std::string link = MessengerChatLink(number);
  if (!link.empty()) OpenUrlInShell(link);
}
