#pragma once

#include <windows.h>

#include <functional>
#include <optional>

#include "ui/controls/button_face.h"

// The look of the main window: colours, opacity, frosted glass, fonts and the tinted marks.
// Every call sets every styled property again from its arguments and the window's width.
void ApplyTheme(COLORREF background, COLORREF font, int opacity, bool frostedGlass);

// The theme's colours onto the main menu; nothing while it is not built. ApplyTheme calls it,
// and so does the menu's build.
void ApplyMainMenuTheme();

// What ApplyTheme does when only the opacity changes (the settings window's slider, step by
// step): the framed shapes repaint without showing and the window presents once.
void ApplyOpacity(int opacity);

// Mode 2: the finished look (red digits and dots); any other: the font colour. The digit size
// follows the width (the window's own when not given).
void SetCountdownDigitStyle(int mode, std::optional<int> width = std::nullopt);

// A styled button's colours: the face colour at alpha 200, 255 and 255 (normal, hover,
// pressed), with a border in the border colour at 200, 255, 255 and widths 2, 1, 1 when asked.
ButtonStyle MakeButtonStyle(COLORREF face, COLORREF border, bool withBorder,
                            std::optional<int32_t> finalValue = std::nullopt);

// Asks the system for the blur behind a window. The routine is looked up by name and the call
// skipped where the system has none; false then.
bool EnableBlurBehind(HWND window);

// The settings window's share of the theme; it installs the routine when it is built.
void SetSettingsWindowThemeRoutine(std::function<void()> routine);
void ApplyThemeToSettingsWindow();
