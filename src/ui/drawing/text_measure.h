#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <string>

// The width of one line of program text as GDI+ draws it in the font (family, em size in
// pixels, FontStyle bits), with anti-aliased, grid-fitted text and the format (none: GDI+'s
// default). Each side is the measured one cut to whole pixels plus one, so the text always
// fits; height and box (GDI+'s own measure) are filled when asked for. A family that is not
// installed measures 1 x 1.
int MeasureText(const std::string& text, const std::string& fontName, float size, int style = 0,
                Gdiplus::GpStringFormat* format = nullptr, int* height = nullptr, Gdiplus::RectF* box = nullptr);
