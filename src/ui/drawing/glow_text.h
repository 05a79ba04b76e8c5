#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdint>
#include <optional>
#include <string>

#include "ui/drawing/gdip_canvas.h"
#include "ui/drawing/gdip_owners.h"

// The library's font family ("微软雅黑", "黑体" or "宋体"), chosen at library start-up.
extern std::string LibraryFontName;

// A GDI+ font of the family named in program text; of the system's message font's family
// when that one is not installed, so that text never vanishes. Empty when GDI+ refuses the
// font (the status is left in LastGdipStatus).
OwnedGdipFont CreateGdipFont(const std::string& family, float emSize, int style = 0,
                             Gdiplus::Unit unit = Gdiplus::UnitWorld);

// How DrawGlowText lays out and draws its text; every member has the value used when a
// caller says nothing.
struct GlowTextOptions {
  int32_t blur = 4;            // the halo's softness: the layout is shrunk by this factor
  std::string fontName;        // empty: LibraryFontName
  int fontStyle = 0;           // GDI+ FontStyle bits
  float fontSize = 12;         // pixels
  // Near when not given, unless the caller's format is used: then that format's.
  std::optional<Gdiplus::StringAlignment> alignment;
  std::optional<Gdiplus::StringAlignment> lineAlignment;
  bool wordWrap = true;
  bool ellipsis = false;
  Gdiplus::GpStringFormat* format = nullptr;  // stays the caller's
  bool useFormat = false;                     // draw with `format` instead of one of our own
  bool clearType = false;
};

// The halo's bitmaps for a layout: the whole layout size and the shrunk size it is blurred
// through. No halo (drawn false) for a blur factor below 1 or a shrunk side below 1 pixel.
struct GlowHaloPlan {
  bool drawn = false;
  int32_t width = 0;   // layout width and height, truncated
  int32_t height = 0;
  float shrunkWidth = 0;  // width / blur and height / blur
  float shrunkHeight = 0;
};
GlowHaloPlan PlanGlowHalo(const Gdiplus::RectF& layout, int32_t blur);

// Draws the text one pixel right of and below the layout's origin in the text colour (alpha
// 254), ringed by four copies in the glow colour (alpha 100) one pixel away on each side,
// over a soft halo of the glow colour: the text rendered off-screen, shrunk by the blur
// factor and stretched back. The canvas keeps the text rendering hint set here (ClearType
// or anti-aliased, grid-fitted). Nothing is drawn when the font family is not installed.
void DrawGlowText(GdipCanvas& canvas, const std::string& text, const Gdiplus::RectF& layout, COLORREF textColor,
                  COLORREF glowColor, const GlowTextOptions& options = {});
