#pragma once

#include <windows.h>

#include "ui/core/component_font_table.h"
#include "ui/core/font_record.h"
#include "ui/drawing/glow_text.h"

// Sets the default font (no window, kind 0), the font of every component of a kind
// (no window), of a kind in one window, or of a whole window (kind 0). The record's family
// always becomes LibraryFontName and a size below 1 becomes 14, in the caller's record.
bool SetComponentFont(HWND window, int kind, FontRecord& record);
