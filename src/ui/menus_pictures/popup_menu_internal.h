#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "ui/drawing/gdip_owners.h"
#include "ui/drawing/memory_stream.h"
#include "ui/menus_pictures/popup_menu.h"

// What a menu's drawing makes once and keeps between paints: fonts, the text format and the
// decoded marks and icons. Moving the pointer over the menu then costs only the drawing.
struct PopupMenu::DrawingCache {
  using FontKey = std::tuple<std::string, int, int>;  // family, size, style
  std::map<FontKey, OwnedGdipFont> fonts;
  OwnedGdipStringFormat format;
  DecodedImage check;
  DecodedImage radio;
  DecodedImage arrow;  // turned to point right
  std::vector<DecodedImage> icons;

  // Null when the family is not installed.
  Gdiplus::GpFont* Font(const std::string& family, int size, int style);
  Gdiplus::GpStringFormat* Format();
  Gdiplus::GpImage* Arrow(const ByteSet& bytes);
  Gdiplus::GpImage* Icon(int index, const ByteSet& bytes);
  void Clear();
};
