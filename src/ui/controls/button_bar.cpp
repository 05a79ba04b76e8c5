#include "ui/controls/button_bar.h"

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <utility>

#include "ui/controls/button_face.h"
#include "ui/core/component_registry.h"
#include "ui/core/component_rendering.h"
#include "ui/core/input_helpers.h"
#include "ui/drawing/dc_canvas.h"

using namespace Gdiplus::DllExports;

namespace {

constexpr UINT kPointerEntered = WM_MOUSEHOVER;
constexpr UINT kPointerLeft = WM_MOUSELEAVE;
// What a draw hook sees while one face is painted: the button's position.
constexpr const char* kDrawHookValueNames = "按钮索引";

}  // namespace

int ButtonBar::Create(HWND host, const ImageStrip& images, const ButtonBarOptions& options) {
  if (HasHostWindow()) return componentIndex;
  if (&images != &state.strip) state.strip = images;
  const ControlPlacement place = options.place.WithDefaultSize(state.strip.GetTotalWidth(), state.strip.GetHeight());
  const int index = UiControl::Create(host, {.place = place,
                                             .focusable = true,
                                             .visible = true,
                                             .disabled = false,
                                             .style = nullptr,
                                             .kind = kKindButtonBar});
  if (index < 1) {
    // Nothing to show the strip on: it is not kept.
    state.strip.Clear();
    return 0;
  }
  SetFont({.colour = 0, .size = 12, .glowColour = 0xFFFFFF});
  state.spacing = options.spacing;
  state.checkable = options.checkable;
  state.vertical = options.vertical;
  state.parentSize = ParentWindowSize();
  // The window waits for the first hot button.
  state.tip.CreateAtFirstNeed(host, false);
  state.tip.AddTool(index, "", RECT{});
  return index;
}

// ---- Buttons ----

int ButtonBar::AddButton(const ButtonBarButton& given) {
  const int count = GetButtonCount();
  int position = count + 1;
  if (given.position) {
    if (*given.position < 1) return 0;
    position = std::min(*given.position, count + 1);
  }
  ButtonBarItem item;
  item.checked = state.checkable != 0 ? given.checked : 0;
  item.width = given.width.value_or(state.strip.GetImageWidth(given.normalImage));
  item.height = given.height.value_or(state.strip.GetImageHeight(given.normalImage));
  item.name = given.name;
  item.tip = given.tip;
  item.normalImage = given.normalImage;
  item.hoverImage = given.hoverImage.value_or(given.normalImage);
  item.pressedImage = given.pressedImage.value_or(given.normalImage);
  item.disabledImage = given.disabledImage.value_or(given.normalImage);
  item.userValue = given.userValue;
  state.buttons.insert(state.buttons.begin() + (position - 1), std::move(item));
  state.facePainters.insert(state.facePainters.begin() + (position - 1), StatePainter{});
  PrepareFace(position);
  // The positions behind it moved: a press before this no longer names the button under it.
  state.pressedButton = 0;
  Relayout(true);
  return position;
}

bool ButtonBar::SetButtonDisabled(int position, bool disabledValue) {
  if (!InRange(position)) return false;
  state.buttons[position - 1].disabled = disabledValue;
  Paint(PaintReason::Redraw);
  return true;
}

bool ButtonBar::ModifyButton(int position, const ButtonBarChanges& changes, bool redraw) {
  if (!InRange(position)) return false;
  ButtonBarItem& item = state.buttons[position - 1];
  if (changes.normalImage) item.normalImage = *changes.normalImage;
  if (changes.hoverImage) item.hoverImage = *changes.hoverImage;
  if (changes.pressedImage) item.pressedImage = *changes.pressedImage;
  if (changes.disabledImage) item.disabledImage = *changes.disabledImage;
  if (changes.name) item.name = *changes.name;
  if (changes.tip) item.tip = *changes.tip;
  if (changes.normalImage || changes.hoverImage || changes.pressedImage || changes.disabledImage)
    PrepareFace(position);
  state.tip.SetToolText(componentIndex, item.tip);
  Relayout(redraw);
  return true;
}

bool ButtonBar::DeleteButton(int position) {
  if (!InRange(position)) return false;
  state.buttons.erase(state.buttons.begin() + (position - 1));
  state.facePainters.erase(state.facePainters.begin() + (position - 1));
  state.pressedButton = 0;
  Relayout(true);
  return true;
}

void ButtonBar::SetImages(const ImageStrip& images) {
  if (&images != &state.strip) state.strip = images;
  PrepareFaces();
  Relayout(true);
}

void ButtonBar::Relayout(bool redraw) {
  if (redraw) FinishFades();
  LayoutButtons();
  if (redraw) Paint(PaintReason::Redraw);
}

void ButtonBar::PrepareFace(int position) {
  const ButtonBarItem& item = state.buttons[position - 1];
  StatePainter& painter = state.facePainters[position - 1];
  // An image the strip does not have leaves the painter unconfigured: the face is empty.
  if (!painter.SetNineGridMode(state.strip.GetImage(item.normalImage), state.strip.GetImage(item.hoverImage),
                               state.strip.GetImage(item.pressedImage), state.strip.GetImage(item.disabledImage)))
    painter.Reset();
}

void ButtonBar::PrepareFaces() {
  for (int position = 1; position <= GetButtonCount(); ++position) PrepareFace(position);
}

void ButtonBar::LayoutButtons() {
  state.rectangles.clear();
  state.rectangles.reserve(state.buttons.size());
  for (const ButtonBarItem& item : state.buttons) {
    RECT rect{};
    if (state.vertical) {
      rect.left = (width - item.width) / 2;  // truncated toward zero, also when negative
      rect.right = rect.left + item.width;
      rect.top = state.rectangles.empty() ? 0 : state.rectangles.back().bottom + state.spacing;
      rect.bottom = rect.top + item.height;
    } else {
      rect.top = (height - item.height) / 2;
      rect.bottom = rect.top + item.height;
      rect.left = state.rectangles.empty() ? 0 : state.rectangles.back().right + state.spacing;
      rect.right = rect.left + item.width;
    }
    state.rectangles.push_back(rect);
  }
}

int ButtonBar::HitTest(int x, int y) const {
  const int barX = x - formX, barY = y - formY;
  for (size_t n = 0; n < state.rectangles.size() && n < state.buttons.size(); ++n) {
    const RECT& rect = state.rectangles[n];
    if (barX >= rect.left && barX <= rect.right && barY >= rect.top && barY <= rect.bottom &&
        !state.buttons[n].disabled)
      return static_cast<int>(n + 1);
  }
  return 0;
}

void ButtonBar::ResetBar() {
  FinishFades();
  state = {};
}

// ---- Checking ----

bool ButtonBar::SetButtonChecked(int position, int value, bool exclusive) {
  if (state.checkable == 0 || !InRange(position)) return false;
  const int old = state.buttons[position - 1].checked;
  state.buttons[position - 1].checked = value;
  if (exclusive) {
    const int others = (value & 1) ^ 1;
    for (int other = 1; other <= GetButtonCount(); ++other) {
      if (other == position) continue;
      state.buttons[other - 1].checked = others;
      DrawButton(other, false, false, false, others != 0);
    }
  }
  if (value != old) DrawButton(position, true, false, false, value != 0);
  return true;
}

int ButtonBar::IsButtonChecked(int position) const {
  if (state.checkable == 0 || !InRange(position)) return 0;
  return state.buttons[position - 1].checked;
}

bool ButtonBar::UncheckButtons(std::optional<int> position) {
  if (state.checkable == 0) return false;
  if (position && !InRange(*position)) return false;
  const int first = position.value_or(1), last = position.value_or(GetButtonCount());
  for (int n = first; n <= last; ++n) {
    if (state.buttons[n - 1].checked == 0) continue;
    state.buttons[n - 1].checked = 0;
    DrawButton(n, true, false, false, false);
  }
  return true;
}

// ---- Per-button values ----

std::string ButtonBar::GetButtonTip(int position) const {
  return InRange(position) ? state.buttons[position - 1].tip : "";
}

bool ButtonBar::SetButtonValue(int position, int32_t value) {
  if (!InRange(position)) return false;
  state.buttons[position - 1].userValue = value;
  return true;
}

int32_t ButtonBar::GetButtonValue(int position) const {
  return InRange(position) ? state.buttons[position - 1].userValue : 0;
}

RECT ButtonBar::GetButtonRect(int position) const {
  if (!InRange(position) || static_cast<size_t>(position) > state.rectangles.size()) return RECT{};
  return state.rectangles[position - 1];
}

const ButtonBarItem* ButtonBar::GetButton(int position) const {
  return InRange(position) ? &state.buttons[position - 1] : nullptr;
}

// ---- Painting ----

void ButtonBar::PaintFace(GdipCanvas& canvas, int position, int x, int y, bool hot, bool down) {
  const ButtonBarItem& item = state.buttons[position - 1];
  const RECT& rect = state.rectangles[position - 1];
  StatePainter& painter = state.facePainters[position - 1];
  const FontRecord font = GetFont();
  if (Gdiplus::GpGraphics* graphics = canvas.GetGraphics())
    GdipSetTextRenderingHint(graphics, Gdiplus::TextRenderingHintAntiAliasGridFit);
  ButtonFace face;
  face.x = x;
  face.y = y;
  face.width = rect.right - rect.left;
  face.height = rect.bottom - rect.top;
  face.caption = item.name;
  face.kind = kFaceImage;
  face.hot = hot;
  face.pressed = down;
  face.disabled = item.disabled;
  face.textColor = font.colour;
  face.captionOnImage = true;
  face.fontName = font.name;
  face.fontSize = font.size;
  face.fontStyle = font.style;
  face.glow = font.glowOn;
  face.glowColor = font.glowColour;
  face.painter = painter.IsConfigured() ? &painter : nullptr;
  PaintButtonFace(canvas, face);
}

void ButtonBar::DrawButton(int position, bool present, bool fade, bool hot, bool down) {
  if (!InRange(position) || static_cast<size_t>(position) > state.rectangles.size() || !IsCreated()) return;
  if (!SurfaceDc()) return;  // never painted, or hidden: nothing to bring a face to
  const RECT rect = state.rectangles[position - 1];
  const int faceWidth = rect.right - rect.left, faceHeight = rect.bottom - rect.top;
  MemoryDc face = CreateBitmapDC(faceWidth, faceHeight);
  if (!face || !face.Bits()) return;
  if (state.checkable != 0) down = state.buttons[position - 1].checked != 0;

  SetDrawHookInfo(position, 0, 0, 0, kDrawHookValueNames);
  GdipCanvas canvas;
  if (canvas.FromHdc(face.Dc(), nullptr, componentIndex, hostWindow)) PaintFace(canvas, position, 0, 0, hot, down);
  SetDrawHookInfo(0, 0, 0, 0, "");
  // A glow frame would take the face for the whole bar's surface: a bar has none.
  if (!HasGlowEffect(RegistryIndexOf(hostWindow), componentIndex))
    DrawComponentAndHook(hostWindow, GetDrawHook(), GetDrawHookEnabled() ? 1 : 0, componentIndex,
                         canvas.GetGraphics(), face.Dc());
  canvas.Release();

  // While the form has a repaint pending, that repaint shows the face: no fade then.
  if (fade && !HasPendingUpdate() && Disabled() == 0) {
    StartFade(std::move(face), {.id = position, .x = rect.left, .y = rect.top, .width = faceWidth, .height = faceHeight});
    return;
  }
  if (HDC surface = SurfaceDc()) BitBlt(surface, rect.left, rect.top, faceWidth, faceHeight, face.Dc(), 0, 0, SRCCOPY);
  if (present || fade) Present();
}

void ButtonBar::Paint(PaintReason reason, intptr_t, intptr_t) {
  if (CaptureRequested()) {
    // The capture is the whole bar in one picture, drawn through DrawContent.
    UiControl::Paint(PaintReason::Redraw);
    return;
  }
  if (!BeginPaint(reason)) return;
  for (int position = 1; position <= GetButtonCount(); ++position) DrawButton(position, false, false, false, false);
  if (reason != PaintReason::Render) Present();
}

void ButtonBar::DrawContent(GdipCanvas& canvas) {
  for (int position = 1; position <= GetButtonCount() && static_cast<size_t>(position) <= state.rectangles.size();
       ++position) {
    const RECT& rect = state.rectangles[position - 1];
    const bool down = state.checkable != 0 && state.buttons[position - 1].checked != 0;
    PaintFace(canvas, position, rect.left, rect.top, false, down);
  }
}

// ---- Pointer ----

SIZE ButtonBar::ParentWindowSize() const {
  HWND parent = hostWindow ? GetParent(hostWindow) : nullptr;
  RECT rect{};
  if (!parent || !GetWindowRect(parent, &rect)) return SIZE{};
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

void ButtonBar::PointToolAt(int position) {
  RECT rect = state.rectangles[position - 1];
  OffsetRect(&rect, formX, formY);
  state.tip.SetToolRect(componentIndex, rect);
  state.toolButton = position;
}

void ButtonBar::RestoreButton(int position, bool fade) {
  DrawButton(position, true, fade, false, state.buttons[position - 1].checked != 0);
}

void ButtonBar::OnMouseMove(int x, int y) {
  state.hotButton = HitTest(x, y);
  if (state.hotButton == state.previousHot) return;
  if (InRange(state.previousHot)) RestoreButton(state.previousHot, state.buttons[state.previousHot - 1].checked == 0);
  if (InRange(state.hotButton)) {
    state.tip.SetToolText(componentIndex, state.buttons[state.hotButton - 1].tip);
    DrawButton(state.hotButton, true, true, true, false);
    PointToolAt(state.hotButton);
    state.tip.EnsureWindow();
  }
  state.previousHot = state.hotButton;
}

void ButtonBar::OnPointerLeft() {
  if (InRange(state.previousHot)) {
    const SIZE now = ParentWindowSize();
    RestoreButton(state.previousHot, now.cx == state.parentSize.cx && now.cy == state.parentSize.cy);
  }
  state.hotButton = 0;
  state.previousHot = 0;
  state.pressedButton = 0;
}

void ButtonBar::OnPress(int x, int y) {
  state.pressedButton = HitTest(x, y);
  if (!InRange(state.pressedButton)) return;
  const bool fading = FindFade(state.pressedButton) != 0;
  FinishFade(state.pressedButton);
  if (state.checkable == 1) {
    SetButtonChecked(state.pressedButton, 1, true);
    if (fading) Present();  // the finished fade's last frame, when checking changed nothing
  } else {
    DrawButton(state.pressedButton, true, false, false, true);
  }
}

void ButtonBar::OnRelease(int x, int y) {
  const int pressed = state.pressedButton;
  const int over = HitTest(x, y);
  if (InRange(over)) {
    const bool fading = FindFade(over) != 0;
    FinishFade(over);
    if (state.checkable == 1) {
      SetButtonChecked(over, 1, true);
      if (fading) Present();
    } else {
      DrawButton(over, true, false, true, false);
    }
  }
  state.pressedButton = 0;
  // A click needs the release over the very button that was pressed; sliding off to another
  // button, a gap or a disabled button and letting go there is a cancel.
  if (over == 0 || over != pressed || !state.clickRoutine) return;
  // Copies: the routine may close the form, and with it this bar.
  const UserRoutine routine = state.clickRoutine;
  const EventArgs args{reinterpret_cast<intptr_t>(hostWindow), componentIndex, over};
  CallRoutineWithArgs(routine, args);
}

intptr_t ButtonBar::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const intptr_t answer = UiControl::WindowProc(window, message, wParam, lParam);
  // A tip left behind at the old place would show over whatever lies there now.
  if (message == WM_MOVE && InRange(state.toolButton) && IsCreated()) PointToolAt(state.toolButton);
  return answer;
}

std::optional<intptr_t> ButtonBar::HandleMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY: ResetBar(); break;
    case WM_MOVE: FinishFades(); break;
    case WM_SIZE: LayoutButtons(); break;  // the default handling then renders
    case WM_SHOWWINDOW:
      // No tip while hidden; the tool gets a rectangle again at the next hot change.
      if (wParam != 1) {
        state.tip.SetToolRect(componentIndex, RECT{});
        state.toolButton = 0;
      }
      break;
    case WM_MOUSEMOVE: OnMouseMove(MouseX(lParam), MouseY(lParam)); break;
    case kPointerEntered: state.parentSize = ParentWindowSize(); break;
    case kPointerLeft: OnPointerLeft(); break;
    case WM_LBUTTONDOWN: OnPress(MouseX(lParam), MouseY(lParam)); break;
    case WM_LBUTTONUP: OnRelease(MouseX(lParam), MouseY(lParam)); break;
    default: break;
  }
  return std::nullopt;
}
