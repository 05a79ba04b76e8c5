#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "app/shell/global_object.h"
#include "ui/core/font_record.h"
#include "ui/core/ini_document.h"

// What text without a font of its own is drawn with.
extern GlobalObject<FontRecord> DefaultFont;
// Fonts set for kinds of components, kept for components made later. In memory only.
extern GlobalObject<IniDocument> ComponentFontTable;

// Writes the record into ComponentFontTable under the window's section.
void RecordComponentFont(HWND window, const FontRecord& record, int kind);

// The table's section for a window ("待补字体" + handle; 0 stands for every window).
std::string ComponentFontSection(HWND window);

// The font the table gives a component of a kind on a window: the window's entry for the
// kind, else the window's entry for every kind, else the entry for the kind in every window.
std::optional<FontRecord> LookUpComponentFont(HWND window, int kind);

// Drops what the table keeps for one window: its handle may name another window later.
void ForgetWindowFonts(HWND window);
