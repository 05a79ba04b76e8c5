#pragma once

#include <windows.h>

// A 32-bit DIB section of the size (a positive height: rows bottom-up); 0 on failure.
HBITMAP CreateDib32(int width, int height);

// A memory DC compatible with the screen holding a new 32-bit DIB of the rectangle's size.
// The DC owns the bitmap: DeleteDcIfAny is the whole clean-up.
HDC CreateMemoryDc(const RECT& rect);

// Selects the bitmap into the memory DC and makes the DC its owner: the bitmap is deleted
// when the DC is deleted with DeleteDcIfAny. A bitmap selected into a DC cannot be deleted
// while it is there, so the pair has to go together.
void GiveBitmapToDc(HDC dc, HBITMAP bitmap);

// Deletes a DC and the bitmap it owns, if any; false for a null handle.
bool DeleteDcIfAny(HDC dc);
