#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdint>
#include <optional>
#include <string>

#include "app/shell/text.h"

// Image helpers of the form's background: guide marks, a sampled colour and feathered edges.

// 1 when PNG bytes of at most 1,024,000 carry nine-grid guide marks in the second row or
// column.
bool HasNineGridGuides(const ByteSet& bytes);
// The raw format of a GDI+ image as GUID text in braces.
std::string GetImageFormatText(Gdiplus::GpImage* image);
// The nearest-neighbour sample of the whole image as one colour; a path reads the file into
// the bytes first. 0 when nothing decodes.
COLORREF SampleImageColor(ByteSet& bytes, const std::string& path = {});
// The colour of an ARGB value, its alpha apart.
COLORREF ArgbToColorRef(uint32_t argb, int* alpha = nullptr);
// The image with its right (or, with leftBand 0, its left) and bottom edges fading into the
// colour, as PNG bytes; the bytes unchanged when they do not decode.
ByteSet FeatherImageEdges(ByteSet& bytes, std::optional<int> bandWidth, COLORREF color,
                          std::optional<int> leftBand = std::nullopt, const std::string& path = {});
