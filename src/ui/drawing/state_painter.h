#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "app/shell/text.h"
#include "ui/drawing/component_lookup.h"
#include "ui/drawing/memory_stream.h"
#include "ui/drawing/nine_grid.h"
#include "ui/drawing/visual_state.h"

class GdipCanvas;

// One paint state's skin in nine-grid mode.
// A state's image and what was read from it; a reset or a new set-up clears it.
struct PainterStateImage {
  NineGridRects pieces;      // the nine source rectangles; empty until an image is read
  ByteSet imageBytes;        // the encoded image; nothing is painted without one
  bool plainImage = false;   // no guides: drawn whole, or by its centre band
  DecodedImage decoded;      // of imageBytes, decoded again only when they change
};

struct PainterStateRecord : PainterStateImage {
  bool frame = false;        // drawn as a frame of the painter's border width
  CentreRect centre;         // middle band of a plain image
  Gdiplus::RectF frameRect{0, 0, 0, 0};  // only the width and height count: the frame's size
  HWND frameWindow = nullptr;            // borrowed; its (or its component's) size is the frame's
  int componentIndex = 0;                // 0: the frame window itself
};

// The outline colours of colour mode, by paint state.
struct PainterStateColors {
  ArgbColor normal = 0;
  ArgbColor hover = 0;
  ArgbColor pressed = 0;
  ArgbColor disabled = 0;
  bool operator==(const PainterStateColors&) const = default;
};

struct PainterImageSize {
  int width = 0;
  int height = 0;
  bool operator==(const PainterImageSize&) const = default;
};

// What a nine-grid painter was set up with, as GetSettings reads it back.
struct NineGridSettings {
  int borderWidth = 0;
  int cornerRadius = 0;
  ByteSet normalImage;
  ByteSet hoverImage;
  ByteSet pressedImage;
  ByteSet disabledImage;
  bool frame = false;
  HWND frameWindow = nullptr;
  int componentIndex = 0;
  CentreRect centre;
  Gdiplus::RectF frameRect{0, 0, 0, 0};
};

// The four-state skin of forms and controls: paints a background or border for one of the
// four paint states into a target rectangle of a canvas. Configured in one of three ways:
//   colour mode: a rounded outline whose colour follows the state;
//   image mode: one image per state, stretched to the target or cut by fixed margins;
//   nine-grid mode: one image per state cut into nine pieces at its guide pixels, drawn
//   whole when it has none, or drawn as a frame of the border width.
// A value type: copies are deep, and the windows it names are only borrowed. Images are
// decoded when they change, not on every paint. Painting does not test the configured flag;
// owners do.
class StatePainter {
 public:
  // False for a normal colour of 0, and nothing changes. Hover, pressed or disabled colours
  // of 0 take the normal colour. The radius is truncated; the border is at least 1.
  bool SetColorMode(ArgbColor normal, ArgbColor hover = 0, ArgbColor pressed = 0, ArgbColor disabled = 0,
                    int dashStyle = 0, int borderWidth = 0, float cornerRadius = 0, HWND window = nullptr);
  // False for empty normal bytes, and nothing changes. Empty state images take the normal one.
  bool SetImageMode(const ByteSet& normal, const ByteSet& hover = {}, const ByteSet& pressed = {},
                    const ByteSet& disabled = {}, int borderWidth = 0, float cornerRadius = 0,
                    const NineGridMargins& margins = {}, HWND window = nullptr);
  // Clears the nine-grid data first. A state image not given copies the normal state's
  // record; one given empty leaves its state without an image. Radius 10 and border 3 when
  // not given. False (and left cleared, unconfigured) for empty normal bytes or a normal
  // image that reads as zero-sized.
  bool SetNineGridMode(const ByteSet& normal, const std::optional<ByteSet>& hover = std::nullopt,
                       const std::optional<ByteSet>& pressed = std::nullopt,
                       const std::optional<ByteSet>& disabled = std::nullopt,
                       std::optional<int> cornerRadius = std::nullopt, std::optional<int> borderWidth = std::nullopt,
                       bool frame = false, const CentreRect& centre = {},
                       const Gdiplus::RectF& frameRect = Gdiplus::RectF(0, 0, 0, 0), HWND frameWindow = nullptr,
                       int componentIndex = 0);

  PainterImageSize GetImageSize(int state) const;
  PainterImageSize GetNormalImageSize() const { return GetImageSize(kPaintNormal); }
  PainterImageSize GetHoverImageSize() const { return GetImageSize(kPaintHover); }
  PainterImageSize GetPressedImageSize() const { return GetImageSize(kPaintPressed); }
  PainterImageSize GetDisabledImageSize() const { return GetImageSize(kPaintDisabled); }

  bool IsConfigured() const { return setup_.configured; }
  int GetBorderWidth() const { return setup_.borderWidth; }
  int GetCornerRadius() const { return setup_.cornerRadius; }
  void SetTargetRect(int x, int y, int width, int height);
  Gdiplus::Rect GetTargetRect() const {
    return Gdiplus::Rect(setup_.targetX, setup_.targetY, setup_.targetWidth, setup_.targetHeight);
  }

  // Paints the record for the state: the image-mode image, then the colour outline or else
  // the record itself. A frame record bound to a window takes that window's current size.
  void Paint(GdipCanvas& canvas, PainterStateRecord& record, int state);
  void PaintNormal(GdipCanvas& canvas) { Paint(canvas, records_[kPaintNormal], kPaintNormal); }
  void PaintHover(GdipCanvas& canvas) { Paint(canvas, records_[kPaintHover], kPaintHover); }
  void PaintPressed(GdipCanvas& canvas) { Paint(canvas, records_[kPaintPressed], kPaintPressed); }
  void PaintDisabled(GdipCanvas& canvas) { Paint(canvas, records_[kPaintDisabled], kPaintDisabled); }

  // Reads the image's pieces into the record, which keeps a copy of the bytes and the decoded
  // image; the image's size as ReadNineGridPieces answers it, 0 when the bytes do not decode
  // or a side is too long.
  static int32_t ReadNineGrid(const ByteSet& imageBytes, PainterStateRecord& record);

  // Unconfigured, without images, pieces, radius, border, target or sizes; keeps the modes,
  // colours, text, image-mode images and margins, bound window and each record's frame
  // settings and centre.
  void Reset();

  // Copies both into all four records.
  void SetMarginsAndFrameRect(const CentreRect& centre, const Gdiplus::RectF& frameRect);
  // One record's centre rectangle (or frame rectangle), set first when given; a state
  // outside 0 to 3 sets nothing and reads the normal record.
  CentreRect StateMargins(int state, const std::optional<CentreRect>& centre = std::nullopt);
  Gdiplus::RectF StateFrameRect(int state, const std::optional<Gdiplus::RectF>& frameRect = std::nullopt);
  // A free text kept with the painter.
  std::string Text(const std::optional<std::string>& text = std::nullopt);

  // Changes a nine-grid painter in place: a border or radius of 0, empty bytes, a frame
  // window or component index of 0, a centre without width or height and a frame rectangle
  // without size are left out; the frame flag when given.
  void Update(int borderWidth = 0, int cornerRadius = 0, const ByteSet& normal = {}, const ByteSet& hover = {},
              const ByteSet& pressed = {}, const ByteSet& disabled = {}, std::optional<bool> frame = std::nullopt,
              HWND frameWindow = nullptr, int componentIndex = 0, const CentreRect& centre = {},
              const Gdiplus::RectF& frameRect = Gdiplus::RectF(0, 0, 0, 0));
  NineGridSettings GetSettings() const;
  // Configured without choosing a mode; stores what is given; answers the radius now held.
  int SetBorder(std::optional<int> borderWidth = std::nullopt, std::optional<int> cornerRadius = std::nullopt);

  // ---- Reading the configuration ----
  bool IsColorMode() const { return colorMode_; }
  bool IsImageMode() const { return imageMode_; }
  // The record of a state; the normal one for a state outside 0 to 3.
  const PainterStateRecord& Record(int state) const;
  PainterStateRecord& Record(int state);
  const PainterStateColors& Colors() const { return colors_; }
  int DashStyle() const { return dashStyle_; }
  HWND BoundWindow() const { return boundWindow_; }
  const ByteSet& ImageModeImage(int state) const;
  const NineGridMargins& ImageModeMargins() const { return imageMargins_; }

 private:
  static bool IsState(int state) { return state >= kPaintNormal && state <= kPaintDisabled; }
  void PaintImageMode(GdipCanvas& canvas, int state);
  void PaintOutline(GdipCanvas& canvas, int state);
  void PaintRecord(GdipCanvas& canvas, PainterStateRecord& record);
  void PaintFrame(GdipCanvas& canvas, PainterStateRecord& record, Gdiplus::GpImage* image);
  void PaintPlain(GdipCanvas& canvas, const PainterStateRecord& record, Gdiplus::GpImage* image);
  void PaintPieces(GdipCanvas& canvas, const PainterStateRecord& record, Gdiplus::GpImage* image);
  // Stores the size ReadNineGrid answered for a state.
  void StoreImageSize(int state, int32_t packedSize);

  // The nine-grid set-up; a reset or a new set-up clears it.
  struct Setup {
    bool configured = false;
    int cornerRadius = 0;
    int borderWidth = 0;
    int targetX = 0;
    int targetY = 0;
    int targetWidth = 0;
    int targetHeight = 0;
    std::array<PainterImageSize, 4> imageSizes{};
  };
  Setup setup_;
  std::array<PainterStateRecord, 4> records_;
  std::string text_;
  bool colorMode_ = false;
  // Colour mode keeps its colours and dash style apart from the records, so that setting
  // record rectangles never changes the outline.
  PainterStateColors colors_;
  int dashStyle_ = 0;
  std::array<ByteSet, 4> imageModeImages_;
  std::array<DecodedImage, 4> imageModeDecoded_;
  NineGridMargins imageMargins_;
  bool imageMode_ = false;
  HWND boundWindow_ = nullptr;  // borrowed; its "CK_yyzt" overrides the state in colour and image modes
};
