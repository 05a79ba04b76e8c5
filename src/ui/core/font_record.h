#pragma once

#include <windows.h>

#include <string>

// How a piece of text is drawn. A family that is empty and a size of 0 mean "none".
struct FontRecord {
  std::string name;
  int size = 0;
  int style = 0;  // GDI+ FontStyle bits: 1 bold, 2 italic, 4 underline, 8 strikeout
  COLORREF colour = 0;
  bool glowOn = false;
  COLORREF glowColour = 0;
  int glowRadius = 0;

  bool IsEmpty() const { return name.empty() && size == 0; }
  bool operator==(const FontRecord&) const = default;
};

FontRecord MakeFontRecord(const std::string& name, COLORREF colour, COLORREF glowColour, int size, int style,
                          bool glowOn, int glowRadius);
