#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "app/shell/text.h"
#include "ui/drawing/gdip_canvas.h"
#include "ui/drawing/memory_stream.h"
#include "ui/drawing/smooth_figures.h"
#include "ui/drawing/state_painter.h"

// One look of a styled face. Colours are COLORREF values; only the low byte of an alpha
// counts; widths are pen widths in pixels.
struct ButtonStateLook {
  int32_t fillColor = 0;
  int32_t fillAlpha = 0;
  int32_t overlayColor = 0;  // a second fill over the first
  int32_t overlayAlpha = 0;
  int32_t gradientTopColor = 0;  // the vertical gradient over both fills
  int32_t gradientTopAlpha = 0;
  int32_t gradientBottomColor = 0;
  int32_t gradientBottomAlpha = 0;
  int32_t outerBorderColor = 0;
  int32_t outerBorderAlpha = 0;
  int32_t outerBorderWidth = 0;
  int32_t innerBorderColor = 0;  // one pixel inside the outer outline
  int32_t innerBorderAlpha = 0;
  int32_t innerBorderWidth = 0;

  bool operator==(const ButtonStateLook&) const = default;
};

// The looks of a styled face: 43 integers in this order, the layout the countdown window
// builds its own styles in.
struct ButtonStyle {
  ButtonStateLook normal;   // also drawn under the pressed look
  ButtonStateLook pressed;  // drawn over the normal look
  ButtonStateLook hot;      // drawn alone
  int32_t cornerRadius = 0;  // of every styled look and of the plain pressed and hot frames

  bool operator==(const ButtonStyle&) const = default;
};
static_assert(sizeof(ButtonStateLook) == 14 * sizeof(int32_t));
static_assert(sizeof(ButtonStyle) == 43 * sizeof(int32_t));

ButtonStyle MakeDefaultButtonStyle();

// The kind of a face, and a button's mode. Any other value gets the plain frames and the
// styled caption.
enum ButtonFaceKind : int {
  kFacePlain = 0,   // a face image beside or above the caption, light frames in fixed colours
  kFaceStyled = 1,  // the looks of a ButtonStyle
  kFaceImage = 2,   // one whole image per state, the caption over it when asked
};

// Decoded face images kept by a face's owner between paints, so that an image is decoded
// again only when its bytes change, and the painted figures of its looks (normal, hot,
// pressed), painted again only when the look or the size changes.
struct ButtonFaceImageCache {
  DecodedImage face;
  DecodedImage disabledFace;
  DecodedImage normal;
  DecodedImage hover;
  DecodedImage pressed;
  DecodedImage disabled;
  KeptFigurePicture figures[3];
};

// Everything one face paint needs. The painter fills in what was left out and the caller
// keeps it: an empty font name, the clip, the second colour and the style.
struct ButtonFace {
  int x = 0, y = 0, width = 0, height = 0;
  std::string caption;  // drawn unless empty
  int kind = kFacePlain;

  // Images in any format GDI+ decodes, borrowed; null or empty bytes: none.
  const ByteSet* faceImage = nullptr;          // plain and styled kinds
  const ByteSet* disabledFaceImage = nullptr;  // instead of faceImage while disabled
  const ByteSet* normalImage = nullptr;        // the image kind's state images
  const ByteSet* hoverImage = nullptr;
  const ByteSet* pressedImage = nullptr;
  const ByteSet* disabledImage = nullptr;
  ButtonFaceImageCache* imageCache = nullptr;  // null: the images are decoded for this paint only

  // State.
  bool hot = false;
  bool pressed = false;
  bool disabled = false;
  bool checked = false;              // acts as hot for every look (check boxes)
  bool checkedLooksPressed = false;  // with checked, the pressed look instead

  // Colours (COLORREF).
  COLORREF accentColor = 0;  // the plain kind's gradients and hover outline
  COLORREF textColor = 0;
  COLORREF disabledTextColor = 0x808080;  // a disabled face without image
  std::optional<COLORREF> secondColor;    // default: the style's normal fill colour

  // Caption.
  int alignment = 1;        // 1 centred, 2 right, any other value left
  int plainAlignment = 0;   // the plain kind's: 1 left, 2 right, any other value centred
  bool hoverEffect = false;  // plain kind: hot and pressed frames, hot caption underlined
  bool plainFrame = false;   // plain kind: the normal frame
  bool imageAboveCaption = false;  // plain and styled kinds: else the image left of the caption
  bool captionOnImage = false;     // image kind
  std::string fontName;            // empty: the library's font
  int fontSize = 12;
  int fontStyle = 0;  // GDI+ FontStyle bits
  bool glow = false;
  COLORREF glowColor = 0xFFFFFF;
  int glowRadius = 4;

  // Backgrounds from a state painter instead of the built-in looks; borrowed.
  StatePainter* painter = nullptr;
  std::optional<ButtonStyle> style;  // default: MakeDefaultButtonStyle()
  std::optional<RECT> clip;          // default: the face widened by one on the right and bottom
  bool noClip = false;               // leave the canvas's clip alone
};

// The figure within which every styled look of a face of the size at (0, 0) lies: its
// outline's figure grown by half the widest outer outline of the looks.
RoundedFigure StyledFaceFigure(const ButtonStyle& style, int width, int height);

// Draws one whole face into the canvas: the background of its state, its image and its
// caption. Every GDI+ object is made and deleted within the call; failures draw nothing and
// report nothing. The canvas keeps the rendering modes set here, its clip reset.
void PaintButtonFace(GdipCanvas& canvas, ButtonFace& face);
