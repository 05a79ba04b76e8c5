#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/text.h"
#include "ui/controls/button_face.h"
#include "ui/controls/tool_tip.h"
#include "ui/controls/ui_control.h"
#include "ui/core/font_record.h"

// The settings of Button::CreateStyled; what is not given takes the default noted.
struct StyledButtonOptions {
  ControlPlacement place{};  // 60 x 25
  std::string caption{};
  const StatePainter* painter = nullptr;
  std::string tip{};
  // None, or one whose normal fill colour, fill alpha and overlay colour are all 0: the
  // default style.
  std::optional<ButtonStyle> style{};
  int cornerRadius = 0;  // above 0: the style's radius when it has none of its own
};

// The settings of Button::CreatePlain.
struct PlainButtonOptions {
  ControlPlacement place{};  // 60 x 25
  std::string caption{};
  ByteSet faceImage{};
  COLORREF faceColor = 0xFFFFFF;
  bool imageAboveCaption = false;
  bool hoverEffect = true;
  const StatePainter* painter = nullptr;
  std::string tip{};
  bool plainFrame = false;  // turns the hover effect on as well
};

// The settings of Button::CreateImage.
struct ImageButtonOptions {
  ControlPlacement place{};  // the normal image's size
  ByteSet normalImage{};
  std::optional<ByteSet> hoverImage{};  // not given: the normal image
  std::optional<ByteSet> pressedImage{};
  std::optional<ByteSet> disabledImage{};
  std::string tip{};
  std::string caption{};  // drawn over the image when not empty
};

// The four state images of the image mode.
struct ButtonStateImages {
  ByteSet normal{}, hover{}, pressed{}, disabled{};
};

// The push button: a face painted in one of the ButtonFaceKind modes that fades to its hot
// look when the pointer enters and back when it leaves, shows its pressed look while the
// left button is held, keeps an optional tip over its rectangle and raises the click (user
// event 4) for the Space key; the form raises the mouse's click. Move-only through its tip:
// no two buttons share a tip window. A button drawn by its own looks keeps the faces its
// fades ended in, so that the next hover draws a face again only when what shapes it changed.
class Button : public UiControl {
 public:
  // The component index: the one it has when it is created already, 0 when the window is
  // not a registered library window.
  int CreateStyled(HWND host, const StyledButtonOptions& options = {});
  int CreatePlain(HWND host, const PlainButtonOptions& options = {});
  int CreateImage(HWND host, const ImageButtonOptions& options = {});

  void SetImage(const ByteSet& faceImage, std::optional<bool> imageAboveCaption = std::nullopt,
                std::optional<bool> hoverEffect = std::nullopt, std::optional<bool> plainFrame = std::nullopt,
                bool repaint = true);
  // Image mode only (false otherwise, nothing stored): replaces each image given, then,
  // unless repaint is given as other than 1, repaints and fades back to the normal look.
  bool SetStateImages(const ButtonStateImages& images, std::optional<int> repaint = std::nullopt);
  bool SetStateImages(const std::optional<ByteSet>& normal, const std::optional<ByteSet>& hover,
                      const std::optional<ByteSet>& pressed, const std::optional<ByteSet>& disabledImage,
                      std::optional<int> repaint = std::nullopt);
  ButtonStateImages GetStateImages() const { return images; }
  // The second colour defaults to the face colour. Repaints.
  void SetColors(COLORREF face, std::optional<COLORREF> second = std::nullopt);
  COLORREF GetColor() const { return faceColor; }
  COLORREF GetSecondColor() const { return secondColor; }
  std::string GetTip() const { return tipText; }
  // The first non-empty text gives the button its tool; the tip window is made when the
  // pointer first enters the button. An empty text removes nothing.
  void SetTip(const std::string& text);
  const ToolTip& Tip() const { return tip; }
  // Stores a copy when given (no repaint); answers the style held.
  ButtonStyle Style(std::optional<ButtonStyle> style = std::nullopt);
  // Shows at the next paint.
  void SetMode(int value) { mode = value; }
  int Mode() const { return mode; }
  bool PlainFrame() const { return plainFrame; }
  bool HoverEffect() const { return hoverEffect; }
  bool ImageAboveCaption() const { return imageAboveCaption; }
  bool CaptionOnImage() const { return captionOnImage; }
  const ByteSet& FaceImage() const { return faceImage; }

  // The face in its hot or normal look in a new picture of the button's size, for a fade;
  // empty for a disabled button.
  MemoryDc RenderFace(bool hot);
  // Back to an empty button of no mode: colours, flags, images and tip go; the style and
  // the caption-on-image flag stay.
  void ResetButton();

  // PointerOver paints the hot look, Pressed the pressed look, every other reason the normal
  // look; every reason but Render presents.
  void Paint(PaintReason reason, intptr_t value1 = 0, intptr_t value2 = 0) override;

 protected:
  std::optional<intptr_t> HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnClickNotice() override;
  void DrawContent(GdipCanvas& canvas) override;

 private:
  // The first steps every create shares: the index when created already, else 0 when the
  // host is no library window (-1: go on).
  int CreatedOrRefused(HWND host) const;
  void AddTipTool();
  ButtonFace MakeFace(bool hot, bool pressed, COLORREF accent, StatePainter& painter);
  void FadeTo(bool hot);
  // What the faces and their fades keep to: a styled face's figure, else none.
  std::optional<RoundedFigure> FadeFigure() const;

  // Everything that shapes a face the button draws by its own looks: faces of equal looks
  // are the same pixels.
  struct FaceLook {
    int width = 0, height = 0;
    int mode = 0;
    bool hot = false;
    std::string caption;
    FontRecord font;  // named as drawn: the library's font when the record names none
    COLORREF faceColor = 0, secondColor = 0;
    bool plainFrame = false, hoverEffect = false, imageAboveCaption = false, captionOnImage = false;
    ButtonStyle style;
    int brushFlattenMode = 0;  // the form's, which the canvas draws with

    bool operator==(const FaceLook&) const = default;
  };
  // A face a fade started from, kept as pixels (no GDI object is held meanwhile).
  struct KeptFace {
    FaceLook look;
    std::vector<uint32_t> pixels;

    bool SameFaceLook(const FaceLook& wanted) const { return !pixels.empty() && look == wanted; }
  };
  // The look of the face for a fade, or none when something shapes it that cannot be
  // compared: images, a painter, a draw hook or a glow (and a disabled button has no face).
  std::optional<FaceLook> KeepableLook(bool hot);
  // The picture a fade to the hot or normal look starts from: the kept face when its look
  // is unchanged, else drawn afresh and kept when it can be.
  MemoryDc FadeFace(bool hot);
  void UpdateTool();
  // The pointer came: the tool gets its place and text, and the tip window is made if need be.
  void OnPointerEntered();

  int mode = kFacePlain;
  bool plainFrame = false;
  COLORREF faceColor = 0xFFFFFF;
  COLORREF secondColor = 0;
  ByteSet faceImage;
  bool imageAboveCaption = false;
  bool hoverEffect = false;
  ButtonStateImages images;
  ToolTip tip;
  std::string tipText;
  ButtonStyle style = MakeDefaultButtonStyle();
  bool captionOnImage = false;
  ButtonFaceImageCache imageCache;
  KeptFace keptFaces[2];  // the normal and the hot look
  PaintReason paintLook = PaintReason::Render;  // the reason of the paint under way
};
