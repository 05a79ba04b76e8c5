#pragma once

// What the main window's caption buttons and main menu do: open the menu, minimise,
// maximise or restore, and end the program in order (settings and titles saved); open the
// settings window, the maker's contact page and the about box.

#include <functional>

#include "app/shell/event_args.h"

// The caption bar's click routine: [window, component index, button 1..4].
intptr_t OnCaptionButtonClicked(const EventArgs& args);
// The main menu's item routine: [menu window, item 1..4].
intptr_t OnMainMenuChosen(const EventArgs& args);

// The settings window is built elsewhere; its opening is installed here. Without one,
// "选项设置" does nothing.
void SetShowSettingsRoutine(std::function<void()> routine);

// Puts both routines into the main window.
void InstallMainMenu();

// The maker's contact page, opened from the menu.
const char* ContactPageUrl();
