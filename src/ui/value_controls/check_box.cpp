// The check box's creation, input, toggling and tick animation; its faces are drawn in
// check_box_painting.cpp and check_box_switch.cpp.

#include "ui/value_controls/check_box.h"

#include <cstring>
#include <utility>

#include "ui/core/component_registry.h"
#include "ui/core/component_rendering.h"
#include "ui/core/private_messages.h"
#include "ui/core/ui_library.h"
#include "ui/drawing/dc_canvas.h"

GlobalObject<ImageStrip> CheckMarkStrip{"CheckMarkStrip"};

namespace {

constexpr int kHandCursor = 12;

// The frames of the tick animation before the resting look: checking shows the small tick,
// then the large one; unchecking the large tick, then the light one.
constexpr int kCheckingFrames[] = {4, 1};
constexpr int kUncheckingFrames[] = {1, 4};
constexpr int kFrameCount = 2;

int FrameOf(bool checking, int index) { return checking ? kCheckingFrames[index] : kUncheckingFrames[index]; }

const ByteSet& Or(const std::optional<ByteSet>& given, const ByteSet& otherwise) {
  return given ? *given : otherwise;
}

}  // namespace

bool IsNoImage(const ByteSet& bytes) {
  constexpr size_t kLength = sizeof kNoImagePlaceholder - 1;
  return bytes.empty() ||
         (bytes.size() == kLength && std::memcmp(bytes.data(), kNoImagePlaceholder, kLength) == 0);
}

int CheckBox::Register(HWND host, const ControlPlacement& place, const std::string& caption,
                       const StatePainter* painter, ControlKind kind, bool checked) {
  SetHostWindow(host);
  // Stored first, so that the creation's own paint shows it.
  SetChecked(checked);
  return UiControl::Create(host, {.place = place,
                                  .caption = caption,
                                  .backColor = kNoBackColor,
                                  .backAlpha = 0,
                                  .focusable = true,
                                  .visible = true,
                                  .disabled = false,
                                  .style = painter,
                                  .kind = kind});
}

int CheckBox::Create(HWND host, const CheckBoxCreateOptions& options) {
  if (componentIndex >= 1) return componentIndex;
  if (RegistryIndexOf(host) < 1) return 0;
  state.showFocusRect = false;
  state.animated = options.animated;
  captionFormatFlags = options.captionFormatFlags;
  if (CheckMarkStrip.Exists())
    CheckMarkStrip->LoadStrip(options.tickStrip.value_or(CheckMarkStripImage), kStripSeparatorColor);
  return Register(host, options.place.WithDefaultSize(80, 25), options.caption, nullptr, kKindCheckBox,
                  options.checked);
}

int CheckBox::CreateImageButton(HWND host, const ImageCheckButtonOptions& options) {
  if (componentIndex >= 1) return componentIndex;
  if (RegistryIndexOf(host) < 1) return 0;
  state.buttonFace = true;
  state.faceKind = kFaceImage;
  state.tipText = options.tip;
  state.checkedLooksPressed = options.checkedLooksPressed;
  if (options.painter && options.painter->IsConfigured()) {
    // The painter draws the states; the caption goes over it unless told otherwise.
    state.captionOverImage = options.captionOverImage.value_or(true);
  } else if (!IsNoImage(options.normalImage)) {
    state.buttonImages.normal = options.normalImage;
    state.buttonImages.hover = Or(options.hoverImage, options.normalImage);
    state.buttonImages.pressed = Or(options.pressedImage, options.normalImage);
    state.buttonImages.disabled = Or(options.disabledImage, options.normalImage);
    state.captionOverImage = options.captionOverImage.value_or(false);
  }
  const int index = Register(host, options.place.WithDefaultSize(80, 25), options.caption, options.painter,
                             kKindImageCheckBox, options.checked);
  if (index >= 1 && !state.tipText.empty()) {
    // The window waits for the pointer's first entry.
    state.tip.CreateAtFirstNeed(hostWindow, false);
    state.tip.AddTool(componentIndex, state.tipText, GetBounds());
  }
  return index;
}

int CheckBox::CreateIconButton(HWND host, const IconCheckButtonOptions& options) {
  if (componentIndex >= 1) return componentIndex;
  if (RegistryIndexOf(host) < 1) return 0;
  state.buttonFace = true;
  state.faceKind = kFacePlain;
  state.icon = options.icon;
  state.iconColor = options.iconColor;
  state.iconAboveCaption = options.iconAboveCaption;
  state.checkedLooksPressed = options.checkedLooksPressed;
  return Register(host, options.place.WithDefaultSize(80, 25), options.caption, options.painter, kKindIconCheckBox,
                  options.checked);
}

int CheckBox::CreateSwitch(HWND host, const SwitchCreateOptions& options) {
  if (componentIndex >= 1) return componentIndex;
  if (RegistryIndexOf(host) < 1) return 0;
  SetFont({.colour = 0xFFFFFF});
  SetCursor(kHandCursor);
  state.isSwitch = true;
  state.onText = options.onText;
  state.offText = options.offText;
  state.onColor = options.onColor;
  state.offColor = options.offColor;
  state.knobColor = options.knobColor;
  state.onImage = options.onImage;
  state.offImage = options.offImage;
  const int index =
      Register(host, options.place.WithDefaultSize(65, 26), "", nullptr, kKindSwitch, IsChecked());
  LayoutSwitch();
  return index;
}

void CheckBox::LayoutSwitch() {
  state.trackRect = RECT{5, 4, width - 5, height - 4};
  state.knobRect = IsChecked() ? RECT{0, 0, height, height} : RECT{width - height, 0, width, height};
}

CheckBoxFace CheckBox::Face() const {
  if (state.isSwitch) return kFaceSwitch;
  if (state.buttonFace) return state.faceKind == kFaceImage ? kFaceImageButton : kFaceIconButton;
  return state.animated ? kFaceTickBox : kFaceDrawnBox;
}

bool CheckBox::Checked(std::optional<bool> value, bool noAnimation) {
  if (!value) return IsChecked();
  FinishFades();
  SetChecked(*value);
  Toggle(false, noAnimation);
  return IsChecked();
}

bool CheckBox::Animated(std::optional<bool> value) {
  if (value) state.animated = *value;
  return state.animated;
}

bool CheckBox::ShowFocusRect(std::optional<bool> value) {
  if (value) state.showFocusRect = *value;
  return state.showFocusRect;
}

void CheckBox::SetStateImageSet(const CheckBoxImageSet& images, bool repaint) {
  StopAnimation();
  state.animated = false;
  state.imageSetMode = true;
  CheckBoxImageSet& set = state.imageSet;
  set = images;
  for (ByteSet* image : {&set.checkedHover, &set.checkedPressed, &set.checkedDisabled})
    if (image->empty()) *image = set.checkedNormal;
  for (ByteSet* image : {&set.uncheckedHover, &set.uncheckedPressed, &set.uncheckedDisabled})
    if (image->empty()) *image = set.uncheckedNormal;
  if (repaint) Redraw();
}

bool CheckBox::SetStateImages(const std::optional<ByteSet>& normal, const std::optional<ByteSet>& hover,
                              const std::optional<ByteSet>& pressed, const std::optional<ByteSet>& disabledImage,
                              std::optional<bool> captionOverImage) {
  if (normal) state.buttonImages.normal = *normal;
  if (hover) state.buttonImages.hover = *hover;
  if (pressed) state.buttonImages.pressed = *pressed;
  if (disabledImage) state.buttonImages.disabled = *disabledImage;
  if (captionOverImage) state.captionOverImage = *captionOverImage;
  return state.captionOverImage;
}

bool CheckBox::SetIcon(const std::optional<ByteSet>& icon, std::optional<bool> iconAboveCaption) {
  if (icon) state.icon = *icon;
  if (iconAboveCaption) state.iconAboveCaption = *iconAboveCaption;
  return state.iconAboveCaption;
}

void CheckBox::Reset() {
  StopAnimation();
  state = {};
}

void CheckBox::Toggle(bool byClick, bool noAnimation) {
  if (state.isSwitch) {
    LayoutSwitch();
    Paint(PaintReason::Redraw);
    return;
  }
  if (state.animated && !state.imageSetMode && !state.buttonFace && !noAnimation) {
    StartAnimation();
    return;
  }
  StopAnimation();
  // After a click the pointer rests on the control: its hover look, faded in where the face fades.
  Paint(byClick ? PaintReason::PointerOver : PaintReason::Redraw);
}

// A new animation replaces a running one from its first frame: one timer at a time.
void CheckBox::StartAnimation() {
  StopAnimation();
  state.animationStep = FrameOf(IsChecked(), 0);
  Paint(PaintReason::PointerOver, 1, state.animationStep);
  state.animationTimer = StartTimer(kAnimationInterval);
  // Without a timer the resting look follows at once.
  if (state.animationTimer == 0) {
    state.animationStep = 0;
    Paint(PaintReason::Redraw);
  }
}

void CheckBox::StopAnimation() {
  if (state.animationTimer != 0) StopTimer(state.animationTimer);
  state.animationTimer = 0;
  state.animationStep = 0;
}

void CheckBox::OnTimer(HWND, UINT, UINT_PTR timerId, DWORD) {
  if (timerId == 0 || timerId != state.animationTimer) return;
  const bool checking = IsChecked();
  int index = 0;
  while (index < kFrameCount && FrameOf(checking, index) != state.animationStep) ++index;
  if (index + 1 < kFrameCount) {
    state.animationStep = FrameOf(checking, index + 1);
    Paint(PaintReason::PointerOver, 1, state.animationStep);
    return;
  }
  StopAnimation();
  Paint(PaintReason::Redraw);
}

bool CheckBox::FadesItsLooks() const { return state.buttonFace || !state.animated || state.imageSetMode; }

void CheckBox::Paint(PaintReason reason, intptr_t value1, intptr_t value2) {
  if (state.isSwitch) {
    // The switch draws the same whatever the reason; only a full repaint shows it.
    LayoutSwitch();
    UiControl::Paint(reason == PaintReason::Redraw ? PaintReason::Redraw : PaintReason::Render);
    return;
  }
  paintFrame = value1 == 1 ? static_cast<int>(value2) : 0;
  if ((reason == PaintReason::PointerOver || reason == PaintReason::PointerLeft) && FadesItsLooks() && !CaptureRequested() &&
      IsCreated()) {
    MemoryDc picture = CreateSurfaceDc();
    GdipCanvas canvas;
    if (picture && canvas.FromHdc(picture.Dc(), nullptr, componentIndex, hostWindow)) {
      DrawContent(canvas);
      if (!HasGlowEffect(RegistryIndexOf(hostWindow), componentIndex))
        DrawComponentAndHook(hostWindow, GetDrawHook(), GetDrawHookEnabled() ? 1 : 0, componentIndex,
                             canvas.GetGraphics(), picture.Dc());
      canvas.Release();
      StartFade(std::move(picture), {.id = componentIndex, .x = 0, .y = 0, .width = width, .height = height});
    }
  } else {
    UiControl::Paint(reason == PaintReason::Render ? PaintReason::Render : PaintReason::Redraw);
  }
  paintFrame = 0;
}

void CheckBox::UpdateTool() {
  if (state.tipText.empty()) return;
  state.tip.SetToolRect(componentIndex, GetBounds());
}

std::optional<intptr_t> CheckBox::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY: Reset(); break;
    case WM_MOUSEHOVER:
      if (!state.tipText.empty()) {
        UpdateTool();
        state.tip.EnsureWindow();
      }
      state.hovered = true;
      Paint(PaintReason::PointerOver);
      break;
    case WM_MOUSELEAVE:
      // Leaving cancels the press: a release back on the control does not toggle.
      state.pressed = false;
      state.hovered = false;
      Paint(PaintReason::PointerLeft);
      break;
    case WM_LBUTTONDOWN:
      state.pressed = true;
      if (state.buttonFace) FinishFades();
      Paint(PaintReason::Pressed);
      break;
    case WM_LBUTTONUP:
      if (!state.pressed) break;
      state.pressed = false;
      SetChecked(!IsChecked());
      Toggle(true, false);
      break;
    case WM_SETFOCUS: Paint(PaintReason::Redraw); break;
    case WM_KILLFOCUS:
      state.pressed = false;
      // The control base repaints an ordinary check box itself.
      if (GetComponentKind(hostWindow, componentIndex) != kKindCheckBox) Paint(PaintReason::Redraw);
      break;
    case WM_SHOWWINDOW: state.tip.SetToolRect(componentIndex, wParam == 1 ? GetBounds() : RECT{}); break;
    case WM_MOVE:
      if (state.tipText.empty()) break;
      {
        const intptr_t answer = DefaultProc(window, message, wParam, lParam);
        UpdateTool();
        return answer;
      }
    default: break;
  }
  return std::nullopt;
}
