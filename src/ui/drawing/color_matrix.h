#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <array>
#include <span>

#include "app/shell/global_object.h"
#include "app/shell/text.h"
#include "ui/drawing/memory_stream.h"

// The 5 x 5 colour matrix GDI+ applies to every pixel drawn through image attributes. A
// colour is the row vector (red, green, blue, alpha, 1), channels 0 to 1, multiplied by the
// matrix: rows 1 to 4 say how much of each source channel goes into each output channel,
// row 5 adds a constant; columns 1 to 4 are the output red, green, blue and alpha. Elements
// are stored row by row, as GDI+ takes them. Every setter writes only the elements it names,
// so effects combine on one matrix.
class ColorMatrix {
 public:
  using Elements = std::array<float, 25>;

  ColorMatrix() { Reset(); }

  // The identity.
  void Reset();
  const Elements& GetElements() const { return elements_; }
  // All 25 elements, only from exactly 25; false and nothing changed otherwise.
  bool SetElements(std::span<const float> elements);

  // How much of the source alpha goes into red, green or blue, and the alpha's own scale.
  void SetAlphaToRed(float value) { At(4, 1) = value; }
  void SetAlphaToGreen(float value) { At(4, 2) = value; }
  void SetAlphaToBlue(float value) { At(4, 3) = value; }
  void SetAlphaScale(float value) { At(4, 4) = value; }
  // The same amount added to red, green and blue.
  void SetOffset(float value);
  // Every colour channel becomes 0.299 red + 0.587 green + 0.114 blue.
  void SetGrayscale();
  // 0.999 x alpha - colour: the constant comes through the alpha row, so a transparent
  // pixel's colour becomes 0.
  void SetInvert();
  // value x colour + 0.001 x alpha.
  void SetScale(float value);
  // 1 keeps the colours, 0 gives the grey of SetGrayscale, above 1 strengthens them.
  void SetSaturation(float saturation);
  // Turns the hues by whole degrees, built from the cosine alone; the sign of the angle
  // chooses the direction, and greys stay grey.
  void SetHueRotation(int degrees);

 private:
  // Row and column from 1.
  float& At(int row, int column) { return elements_[static_cast<size_t>((row - 1) * 5 + (column - 1))]; }

  Elements elements_{};
};

// Installs the colour matrix (and the grey matrix, which matters only with the flag that asks
// for it) in the image attributes; true when GDI+ accepted it. The status goes to
// LastGdipStatus.
bool ApplyColorMatrix(Gdiplus::GpImageAttributes* attributes, const ColorMatrix& color,
                      const ColorMatrix* grey = nullptr,
                      Gdiplus::ColorMatrixFlags flags = Gdiplus::ColorMatrixFlagsDefault,
                      Gdiplus::ColorAdjustType type = Gdiplus::ColorAdjustTypeDefault);

// The image drawn stretched onto a new width x height ARGB bitmap, each pixel gaining alpha x
// the colour (a COLORREF) and its alpha scaled by alphaScale, as PNG bytes: an opaque black
// mark takes exactly the colour, white stays white. Empty when the bytes do not decode or
// a side is below 1. Uses TintStreamImage and TintImageSize; not re-entrant.
ByteSet TintImage(int width, int height, const ByteSet& image, COLORREF color, float alphaScale);

struct ImageSizeF {
  float width = 0;
  float height = 0;
};

// The source image of TintImage and its size; long-lived objects of the program.
extern GlobalObject<StreamImage> TintStreamImage;
extern GlobalObject<ImageSizeF> TintImageSize;
