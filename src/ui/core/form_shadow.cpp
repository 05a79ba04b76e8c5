#include "ui/core/form_shadow.h"

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "app/shell/exception_boundary.h"
#include "app/shell/text.h"
#include "ui/drawing/rounded_rect_path.h"
#include "ui/core/library_window.h"
#include "ui/core/window_support.h"
#include "ui/drawing/gdip_canvas.h"
#include "ui/drawing/gdip_owners.h"
#include "ui/drawing/state_painter.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

// The shadows of this process and the style each one paints (null until linked). User-
// interface thread only. Never destroyed: elements that outlive the static destructors
// still unlink their styles from it.
std::map<HWND, StatePainter*>& Shadows() {
  static auto* shadows = new std::map<HWND, StatePainter*>;
  return *shadows;
}

std::string& ShadowClassName() {
  static std::string name;
  return name;
}

bool IsFormShadow(HWND window) { return window && Shadows().count(window) != 0; }

StatePainter* LinkedStyle(HWND shadow) {
  auto found = Shadows().find(shadow);
  return found == Shadows().end() ? nullptr : found->second;
}

// The owner's shadow window, 0 when it has none (or the property names something else).
HWND ShadowOf(HWND owner) {
  const auto shadow = reinterpret_cast<HWND>(ReadOwnProperty(owner, kShadowWindowProperty));
  return IsFormShadow(shadow) ? shadow : nullptr;
}

void LinkStyle(HWND owner, HWND shadow, StatePainter& style) {
  SetNumberProperty(owner, kShadowWindowProperty, reinterpret_cast<intptr_t>(shadow));
  SetNumberProperty(shadow, kShadowOwnerProperty, reinterpret_cast<intptr_t>(owner));
  SetNumberProperty(shadow, kShadowSizeProperty, style.GetBorderWidth());
  SetNumberProperty(shadow, kShadowRadiusProperty, style.GetCornerRadius());
  Shadows()[shadow] = &style;
}

void Unlink(HWND shadow) {
  const auto owner = reinterpret_cast<HWND>(ReadOwnProperty(shadow, kShadowOwnerProperty));
  // A handle left behind on the owner could later name another window.
  if (owner && reinterpret_cast<HWND>(ReadOwnProperty(owner, kShadowWindowProperty)) == shadow)
    RemovePropW(owner, kShadowWindowProperty);
  RemovePropW(shadow, kShadowOwnerProperty);
  RemovePropW(shadow, kShadowSizeProperty);
  RemovePropW(shadow, kShadowRadiusProperty);
  Shadows().erase(shadow);
}

}  // namespace

bool RegisterFormShadowClass() {
  std::string used;
  if (!RegisterWindowClass(kFormShadowClass, FormShadowClassProc, &used)) return false;
  ShadowClassName() = used;
  return true;
}

HWND CreateFormShadow(HWND owner, StatePainter& style, bool visible) {
  HWND shadow = ShadowOf(owner);
  if (!shadow) {
    if (ShadowClassName().empty() && !RegisterFormShadowClass()) return nullptr;
    const DWORD exStyle = WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT;
    const DWORD windowStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_MINIMIZEBOX | WS_SYSMENU |
                              WS_DISABLED | (visible ? WS_VISIBLE : 0);
    shadow = CreateWindowExW(exStyle, ToWide(ShadowClassName()).c_str(), L"", windowStyle, 0, 0, 100, 100, owner,
                             nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!shadow) return nullptr;
    Shadows().emplace(shadow, nullptr);
  }
  if (style.IsConfigured()) LinkStyle(owner, shadow, style);
  return shadow;
}

void UpdateFormShadow(HWND owner, StatePainter& style, bool repaint) {
  HWND shadow = ShadowOf(owner);
  if (!shadow) return;
  Shadows()[shadow] = &style;
  SetNumberProperty(shadow, kShadowSizeProperty, style.GetBorderWidth());
  SetNumberProperty(shadow, kShadowRadiusProperty, style.GetCornerRadius());
  if (repaint) PaintFormShadow(shadow);
}

void ForgetShadowStyle(const StatePainter* style) {
  for (auto& [shadow, linked] : Shadows())
    if (linked == style) linked = nullptr;
}

LRESULT CALLBACK FormShadowClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return CallGuarded(
      "FormShadowClassProc", [&] { return DefWindowProcW(window, message, wParam, lParam); },
      [&] { return FormShadowWindowProc(window, message, wParam, lParam); });
}

LRESULT FormShadowWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      PlaceFormShadow(window);
      PaintFormShadow(window);
      break;
    case WM_SIZE: {
      // The style's frame follows the owner's size, in place.
      StatePainter* style = LinkedStyle(window);
      if (style && style->IsConfigured()) {
        const int size = static_cast<int>(ReadOwnProperty(window, kShadowSizeProperty));
        const int newWidth = static_cast<int16_t>(LOWORD(lParam));
        const int newHeight = static_cast<int16_t>(HIWORD(lParam));
        style->StateFrameRect(kPaintNormal, RectF(0.0f, 0.0f, static_cast<float>(newWidth - 2 * size),
                                                  static_cast<float>(newHeight - 2 * size)));
      }
      PaintFormShadow(window);
      break;
    }
    case WM_DESTROY:
      Unlink(window);
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void PlaceFormShadow(HWND shadow) {
  const auto owner = reinterpret_cast<HWND>(ReadOwnProperty(shadow, kShadowOwnerProperty));
  if (!owner) return;  // while it is being created: stays at the origin
  const int size = static_cast<int>(ReadOwnProperty(shadow, kShadowSizeProperty));
  RECT rect{};
  if (!GetWindowRect(owner, &rect)) return;
  SetWindowPos(shadow, HWND_BOTTOM, rect.left - size, rect.top - size, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

MemoryDc RenderFormShadow(HWND shadow) {
  StatePainter* style = LinkedStyle(shadow);
  if (!style || !style->IsConfigured()) return {};
  const auto owner = reinterpret_cast<HWND>(ReadOwnProperty(shadow, kShadowOwnerProperty));
  const auto size = static_cast<float>(ReadOwnProperty(shadow, kShadowSizeProperty));
  const auto radius = static_cast<float>(ReadOwnProperty(shadow, kShadowRadiusProperty));
  RECT ownerClient{}, shadowClient{};
  if (owner) GetClientRect(owner, &ownerClient);
  GetClientRect(shadow, &shadowClient);

  MemoryDc picture = CreateMemoryDc(shadowClient);
  if (!picture) return {};
  GdipCanvas canvas;
  canvas.FromHdc(picture.Dc());
  GpPath* made = nullptr;
  if (canvas.GetGraphics() && GdipCreatePath(FillModeAlternate, &made) == Ok) {
    const OwnedGdipPath path(made);
    const auto ownerWidth = static_cast<float>(ownerClient.right - ownerClient.left);
    const auto ownerHeight = static_cast<float>(ownerClient.bottom - ownerClient.top);
    if (radius < 1)
      GdipAddPathRectangle(path.get(), size, size, ownerWidth, ownerHeight);
    else
      AddRoundedRectPath(path.get(), size, size, ownerWidth, ownerHeight, radius);
    // Nothing is drawn over the owner's own area.
    GdipSetClipPath(canvas.GetGraphics(), path.get(), CombineModeExclude);
    style->SetTargetRect(0, 0, shadowClient.right - shadowClient.left, shadowClient.bottom - shadowClient.top);
    style->PaintNormal(canvas);
  }
  canvas.Release();
  return picture;
}

void PaintFormShadow(HWND shadow) {
  const MemoryDc picture = RenderFormShadow(shadow);
  if (picture) PresentLayeredWindow(shadow, picture.Dc());
}

void PresentLayeredWindow(HWND window, HDC source, std::optional<int> alpha, std::optional<int> x,
                          std::optional<int> y, std::optional<int> width, std::optional<int> height, int sourceX,
                          int sourceY) {
  RECT rect{};
  GetWindowRect(window, &rect);
  POINT position{x.value_or(rect.left), y.value_or(rect.top)};
  SIZE size{width.value_or(rect.right - rect.left), height.value_or(rect.bottom - rect.top)};
  POINT sourcePosition{sourceX, sourceY};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(alpha.value_or(255) & 0xFF), AC_SRC_ALPHA};
  UpdateLayeredWindow(window, nullptr, &position, &size, source, &sourcePosition, 0, &blend, ULW_ALPHA);
}
