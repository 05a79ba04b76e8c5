#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <array>
#include <optional>
#include <string>

#include "app/shell/global_object.h"
#include "app/shell/text.h"
#include "ui/controls/button.h"
#include "ui/controls/button_face.h"
#include "ui/controls/tool_tip.h"
#include "ui/controls/ui_control.h"
#include "ui/drawing/image_strip.h"
#include "ui/drawing/memory_stream.h"

// The box and tick pieces every check box draws its animated face with: large tick, box under
// the pointer, tick, light tick, box, disabled box. Each CheckBox::Create cuts it again, so the
// last check box created decides what all of them show.
extern GlobalObject<ImageStrip> CheckMarkStrip;

// The 16 bytes a caller passes for an image it does not give; empty bytes mean the same.
inline constexpr char kNoImagePlaceholder[] = "0123456789ABCDEF";
// Whether image bytes stand for "no image".
bool IsNoImage(const ByteSet& bytes);

// The tick colour the drawn box and RecolorImage use when given none: RGB(34, 202, 221).
inline constexpr COLORREF kCheckAccentColor = 14535202;

// The settings of CheckBox::Create; what is not given takes the default noted.
struct CheckBoxCreateOptions {
  ControlPlacement place{};  // 80 x 25
  std::string caption{};
  bool checked = false;
  // The tick animates on a click; without it the box is drawn and its hover fades.
  bool animated = true;
  int captionFormatFlags = 0;  // GDI+ StringFormatFlags; 0: one line, no wrap
  std::optional<ByteSet> tickStrip{};  // CheckMarkStripImage
};

// The settings of CheckBox::CreateImageButton.
struct ImageCheckButtonOptions {
  ControlPlacement place{};  // 80 x 25
  std::string caption{};
  ByteSet normalImage{};
  std::optional<ByteSet> hoverImage{};  // not given: the normal image
  std::optional<ByteSet> pressedImage{};
  std::optional<ByteSet> disabledImage{};
  const StatePainter* painter = nullptr;  // a configured one paints the states instead of the images
  std::optional<bool> captionOverImage{};  // with a configured painter: on when not given
  std::string tip{};
  bool checked = false;
  bool checkedLooksPressed = false;  // checked shows the pressed look, else the hover look
};

// The settings of CheckBox::CreateIconButton.
struct IconCheckButtonOptions {
  ControlPlacement place{};  // 80 x 25
  std::string caption{};
  ByteSet icon{};
  COLORREF iconColor = 0xFFFFFF;
  bool iconAboveCaption = false;
  const StatePainter* painter = nullptr;
  bool checked = false;
  bool checkedLooksPressed = false;
};

// The settings of CheckBox::CreateSwitch.
struct SwitchCreateOptions {
  ControlPlacement place{};  // 65 x 26
  std::string onText = "开启";
  std::string offText = "关闭";
  COLORREF onColor = RGB(0, 204, 0);
  COLORREF offColor = RGB(255, 0, 0);
  COLORREF knobColor = 0xFFFFFF;
  // Both given: the state's image is the whole switch.
  ByteSet onImage{};
  ByteSet offImage{};
};

// What CheckBox::SetSwitchStyle replaces; what is not given stays.
struct SwitchStyle {
  std::optional<std::string> onText{}, offText{};
  std::optional<COLORREF> onColor{}, offColor{}, knobColor{};
  std::optional<ByteSet> onImage{}, offImage{};
};

// The eight images of the image-set face, checked then unchecked, each normal, hover,
// pressed, disabled.
struct CheckBoxImageSet {
  ByteSet checkedNormal{}, checkedHover{}, checkedPressed{}, checkedDisabled{};
  ByteSet uncheckedNormal{}, uncheckedHover{}, uncheckedPressed{}, uncheckedDisabled{};
};

// The faces a check box can have.
enum CheckBoxFace : int {
  kFaceTickBox = 0,      // the animated tick in a box from CheckMarkStrip
  kFaceDrawnBox = 1,     // a drawn box with the recoloured tick, or the image set
  kFaceIconButton = 2,   // a button face with an icon
  kFaceImageButton = 3,  // a button face of four state images
  kFaceSwitch = 4,       // a pill track with a knob, or two whole images
};

// The two-state control. One class serves five faces, chosen by how it is created: the
// ordinary check box whose tick animates, a drawn or image-set box, icon and image buttons
// that stay in their hover (or pressed) look while checked, and the on/off switch. A press
// and a release on the control toggle it; leaving the control in between cancels the press.
// The form raises the click after the toggle, so a click routine reads the new state. Keys do
// not toggle. The tick animation steps through its frames to the resting look and stops.
class CheckBox : public UiControl {
 public:
  // Each answers the component index: the one it has when it is created already, 0 when the
  // window is not a registered library window.
  int Create(HWND host, const CheckBoxCreateOptions& options = {});
  int CreateImageButton(HWND host, const ImageCheckButtonOptions& options = {});
  int CreateIconButton(HWND host, const IconCheckButtonOptions& options = {});
  int CreateSwitch(HWND host, const SwitchCreateOptions& options = {});

  // Without a value: the state. With one: stores it (finishing any fade first) and shows it,
  // animated unless asked not to or the face has no animation. Answers the state held.
  bool Checked(std::optional<bool> value = std::nullopt, bool noAnimation = false);
  bool Animated(std::optional<bool> value = std::nullopt);
  bool ShowFocusRect(std::optional<bool> value = std::nullopt);
  // The image-set face from now on: missing checked images become the checked normal one,
  // missing unchecked ones the unchecked normal one. No animation afterwards.
  void SetStateImageSet(const CheckBoxImageSet& images, bool repaint = false);
  CheckBoxImageSet GetStateImageSet() const { return state.imageSet; }
  // The image button's images; each given one is stored. Answers caption over image.
  bool SetStateImages(const std::optional<ByteSet>& normal, const std::optional<ByteSet>& hover = std::nullopt,
                      const std::optional<ByteSet>& pressed = std::nullopt,
                      const std::optional<ByteSet>& disabledImage = std::nullopt,
                      std::optional<bool> captionOverImage = std::nullopt);
  // The icon button's icon and placement; each given one is stored. Answers icon above caption.
  bool SetIcon(const std::optional<ByteSet>& icon, std::optional<bool> iconAboveCaption = std::nullopt);
  // Stores what is given; no layout, no repaint.
  void SetSwitchStyle(const SwitchStyle& style);
  // Places the switch's track and knob in the control's size for its state.
  void LayoutSwitch();
  // Stops the animation; every setting but the caption format flags becomes a new control's.
  void Reset();

  CheckBoxFace Face() const;
  RECT TrackRect() const { return state.trackRect; }
  RECT KnobRect() const { return state.knobRect; }
  bool IsPressed() const { return state.pressed; }
  bool IsHovered() const { return state.hovered; }
  int CaptionFormatFlags() const { return captionFormatFlags; }
  const ToolTip& Tip() const { return state.tip; }
  // The running tick animation: 0 when none. Its frame is AnimationStep().
  UINT_PTR AnimationTimerId() const { return state.animationTimer; }
  int AnimationStep() const { return state.animationStep; }

  // PointerOver, PointerLeft and Pressed paint the pointer's looks. Value 1 with value2 draws
  // frame value2 of the tick animation. The faces without an animation fade their PointerOver
  // and PointerLeft looks in.
  void Paint(PaintReason reason, intptr_t value1 = 0, intptr_t value2 = 0) override;
  void OnTimer(HWND window, UINT message, UINT_PTR timerId, DWORD time) override;

  // Milliseconds per frame of the tick animation.
  static constexpr int kAnimationInterval = 50;

 protected:
  std::optional<intptr_t> HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  void DrawContent(GdipCanvas& canvas) override;

 private:
  // The common end of every create: the record, the checked state.
  int Register(HWND host, const ControlPlacement& place, const std::string& caption,
               const StatePainter* painter, ControlKind kind, bool checked);
  void Toggle(bool byClick, bool noAnimation);
  void StartAnimation();
  void StopAnimation();
  bool FadesItsLooks() const;
  void DrawTickBox(GdipCanvas& canvas, const FontRecord& font);
  void DrawBox(GdipCanvas& canvas, const FontRecord& font);
  void DrawButton(GdipCanvas& canvas, const FontRecord& font);
  void DrawSwitch(GdipCanvas& canvas);
  void UpdateTool();

  // What a destroy or Reset takes back to a new control's.
  struct State {
    bool imageSetMode = false;
    CheckBoxImageSet imageSet;
    bool animated = false;
    UINT_PTR animationTimer = 0;
    int animationStep = 0;  // the frame the animation shows; 0 when none runs
    bool showFocusRect = false;
    bool buttonFace = false;
    int faceKind = kFacePlain;  // kFacePlain: icon button; kFaceImage: image button
    ByteSet icon;
    COLORREF iconColor = 0;
    bool iconAboveCaption = false;
    bool checkedLooksPressed = false;
    ButtonStateImages buttonImages;
    bool captionOverImage = false;
    ToolTip tip;
    std::string tipText;
    bool isSwitch = false;
    std::string onText, offText;
    COLORREF onColor = 0, offColor = 0, knobColor = 0;
    RECT trackRect{}, knobRect{};
    ByteSet onImage, offImage;
    bool pressed = false;
    bool hovered = false;
    ButtonFaceImageCache buttonImageCache;
  };
  State state;
  // Kept through a destroy.
  int captionFormatFlags = 0;
  // The paint under way: an animation frame (0: the resting look).
  int paintFrame = 0;
  // Decoded once per bytes.
  std::array<DecodedImage, 6> stripImages;
  std::array<DecodedImage, 3> stateImages;
  DecodedImage recolouredTick;
};

// The image with every pixel but white ones tinted by the colour (each channel scaled by the
// colour's over 255) and given the alpha 255 minus its grey level; white stays. The built-in
// tick when the bytes are no image. PNG bytes; empty when the image does not decode.
ByteSet RecolorImage(std::optional<COLORREF> color = std::nullopt, const ByteSet& image = {});
