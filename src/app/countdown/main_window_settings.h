#pragma once

// The main window's share of the settings file: the titles and the preset at start-up, the
// settings window's values at exit.

// Titles and preset into the window (a missing preset part is stored at its default and
// shown), then the theme from the settings.
void LoadMainWindowSettings();
// The eleven settings of the settings window, in their order.
void SaveSettings();
// The two title lines.
void SaveTitles();
// The orderly end: SaveSettings, the window hides, SaveTitles, the process ends with 0.
[[noreturn]] void SaveAndExit();
