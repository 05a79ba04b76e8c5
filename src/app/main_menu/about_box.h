#pragma once

// The about box: the logo, the product name with the program's own version, the maker's
// rights line (a link to the web site), a close cross and two buttons that open a chat with
// the maker in the instant messenger. Not modal: the countdown goes on behind it.

#include <windows.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "app/shell/global_object.h"
#include "ui/controls/button.h"
#include "ui/controls/label.h"
#include "ui/forms/skin_form.h"
#include "ui/menus_pictures/picture_box.h"

inline constexpr int kAboutBoxWidth = 440;
inline constexpr int kAboutBoxHeight = 320;

struct AboutBoxParts {
  SkinForm form;
  PictureBox logo;
  std::array<Label, 2> labels;    // name and version, the rights line
  std::array<Button, 3> buttons;  // close, first and second contact
};

struct AboutBoxState {
  std::optional<AboutBoxParts> parts;  // from the first show; the window may be gone
};

extern GlobalObject<AboutBoxState> AboutWindow;

// Builds and shows the box; while one stands, brings it to the front instead.
void ShowAboutBox();
// The box's window while it stands; 0 otherwise.
HWND AboutBoxWindow();

// The messenger's chat link for a contact number; empty unless the number is all digits.
std::string MessengerChatLink(std::string_view number);
// Opens the chat link through the shell; nothing for a number that gives no link.
void OpenMessengerChat(std::string_view number);
