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
// What every orderly end saves, once: SaveSettings, the window hides, SaveTitles.
void SaveForEnd();
// The orderly end: SaveForEnd, the process ends with 0.
[[noreturn]] void SaveAndExit();
// A close from outside (a WM_CLOSE that another program sends or posts) and the end of the
// session (WM_ENDSESSION) save as SaveAndExit does, then end the message loop; the session's end
// stops the workers (StopWorkersForEnd) before it answers. Alt+F4 and the taskbar's close come
// as the system's close command, which the form refuses until it has asked to close itself.
void InstallOrderlyEnd();
