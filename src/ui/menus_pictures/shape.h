#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdint>
#include <optional>

#include "app/shell/text.h"
#include "ui/controls/ui_control.h"
#include "ui/drawing/memory_stream.h"
#include "ui/drawing/smooth_figures.h"
#include "ui/menus_pictures/image_layout.h"

// The figures a shape draws; any other kind draws none.
enum ShapeKind : int {
  kShapeRectangle = 0,
  kShapeRoundedRectangle = 1,
  kShapeHorizontalLine = 2,  // along the top edge
  kShapeVerticalLine = 3,    // along the left edge
  kShapeEllipse = 4,
};

// Outline styles. Any other style of 0 or more is a solid line.
enum ShapeStyle : int {
  kShapeNoOutline = 0,
  kShapeSolid = 1,
  kShapeDashed = 2,
  kShapeDotted = 3,
  kShapeDashDot = 4,
  kShapeDashDotDot = 5,
  kShapeDarkDoubleEdge = 6,   // a dark 2-pixel line, a light one inside it
  kShapeLightDoubleEdge = 7,  // a light 2-pixel line, a dark one inside it
  kShapeShadowInside = 8,     // the figure shortened at the right and bottom, a soft shadow inside
  kShapeShadowOutside = 9,    // the figure inset on every side, a soft shadow around it
};

// How far the shadow styles inset their figure, and the blur of their shadow.
inline constexpr int kShapeShadowSize = 6;

// The settings of Shape::Create; what is not given takes the default noted.
struct ShapeCreateOptions {
  ControlPlacement place{};  // 200 x 160
  ByteSet image{};
  ImageDrawMode imageMode = kImageTopLeft;
  int32_t backColor = -1;  // laid over the image inside the figure
  int backAlpha = 0;
  ShapeKind kind = kShapeRoundedRectangle;
  int32_t borderColor = 0;  // COLORREF; below 0 draws nothing at all
  ShapeStyle style = kShapeSolid;
  int penWidth = 1;  // below 1 draws nothing at all
  int cornerRadius = 5;
  int32_t fillColor = -1;  // COLORREF, -1 no fill
  int fillAlpha = 0;       // below 1: no fill
  COLORREF shadowColor = 0;
  const StatePainter* painter = nullptr;
  int borderAlpha = 250;  // any value below 1 counts as 250
};

// A two-colour gradient over the figure. Directions: 1 top to bottom, 2 bottom to top,
// 3 left to right, 4 right to left, 5 left to middle to right, 6 top to middle to bottom;
// any other draws no gradient.
struct ShapeGradient {
  int direction = 0;
  COLORREF color1 = 0;
  int alpha1 = 0;
  COLORREF color2 = 0;
  int alpha2 = 0;
};

// A windowless figure: rectangle, rounded rectangle, ellipse, or a line along the top or the
// left edge, with an outline of one of the styles, a solid or gradient fill and an image
// inside the figure. Lines are never filled.
class Shape : public UiControl {
 public:
  // The component index; the one it has when it is created already, 0 when the window is
  // not a registered library window.
  int Create(HWND host, const ShapeCreateOptions& options = {});
  // Stores both and, unless asked not to (a caller that presents the form itself), redraws.
  void SetBorderColor(int32_t color, int alpha, bool redraw = true);
  // Shows at the next paint.
  void SetKind(int kind) { state.kind = static_cast<ShapeKind>(kind); }
  // Turns the gradient fill on; redraws when asked.
  void SetGradient(const ShapeGradient& gradient, bool redraw = true);
  // With bytes: stores them and redraws. Answers the image held.
  ByteSet Image(const std::optional<ByteSet>& bytes = std::nullopt);
  // Every setting of the shape to zero, the gradient off and no image.
  void Reset();
  // Draws the shape on the canvas in the control's size.
  void Draw(GdipCanvas& canvas);

  int Kind() const { return state.kind; }
  int Style() const { return state.style; }
  int ShadowSize() const { return state.shadowSize; }
  bool GradientOn() const { return state.gradientOn; }
  int32_t BorderColor() const { return state.borderColor; }
  int BorderAlpha() const { return state.borderAlpha; }
  int32_t FillColor() const { return state.fillColor; }

 protected:
  std::optional<intptr_t> HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  void DrawContent(GdipCanvas& canvas) override;
  bool DrawsNothing() override;

 private:
  // What a destroy or Reset takes back to zero.
  struct State {
    ShapeKind kind = kShapeRectangle;
    int32_t borderColor = 0;
    ShapeStyle style = kShapeNoOutline;
    int penWidth = 0;
    ByteSet image;
    ImageDrawMode imageMode = kImageTopLeft;
    int cornerRadius = 0;
    int32_t fillColor = 0;
    int fillAlpha = 0;
    COLORREF shadowColor = 0;
    int shadowSize = 0;
    bool gradientOn = false;
    ShapeGradient gradient;
    int borderAlpha = 0;
  };
  State state;
  DecodedImage decoded;  // the image, decoded again only when it changes
  KeptFigurePicture keptFigures;  // a plain rounded look, painted again only when it changes
};

// A soft shadow of the path's outline: the outline drawn in the colour, shrunk by the blur
// factor and stretched back over the width x height, shown only inside the path or only
// outside it. Nothing for a blur below 1 or a size that shrinks to nothing.
void DrawShapeShadow(GdipCanvas& canvas, Gdiplus::GpPath* path, int blur, COLORREF color, int width, int height,
                     bool inside);
