// The window shadow: its window class, placement, painting and the target's subclass.

#include "app/settings/window_shadow.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/shell/builtin_resources.h"
#include "app/shell/exception_boundary.h"
#include "resource_ids.h"
#include "ui/drawing/argb_color.h"
#include "ui/drawing/memory_stream.h"

namespace flat = Gdiplus::DllExports;

namespace {

constexpr char kShadowProperty[] = "Velum.WndShadow";
constexpr char kProcedureProperty[] = "Velum.WndShadow.Proc";
constexpr char kColorProperty[] = "Velum.WndShadow.Color";
constexpr char kSizeProperty[] = "Velum.WndShadow.Size";
constexpr wchar_t kShadowClassWide[] = L"Velum.Shadow";

constexpr UINT_PTR kSubclassId = 1;

LRESULT CALLBACK ShadowWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ShadowedWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR);

// The system's subclass chain, which stays whole whoever else subclasses the window. Without a
// manifest that selects common controls 6 (the program has none) comctl32 exports these by
// ordinal only; the ordinals are those of every version.
struct SubclassRoutines {
  decltype(&SetWindowSubclass) set = nullptr;
  decltype(&RemoveWindowSubclass) remove = nullptr;
  decltype(&DefSubclassProc) next = nullptr;
};

const SubclassRoutines& Subclassing() {
  static const SubclassRoutines routines = [] {
    SubclassRoutines found;
    // Stays loaded for the process's life.
    const HMODULE comctl32 = LoadLibraryW(L"comctl32.dll");
    if (!comctl32) return found;
    const auto ordinal = [comctl32](WORD number) {
      return reinterpret_cast<void*>(GetProcAddress(comctl32, MAKEINTRESOURCEA(number)));
    };
    found.set = reinterpret_cast<decltype(&SetWindowSubclass)>(ordinal(410));
    found.remove = reinterpret_cast<decltype(&RemoveWindowSubclass)>(ordinal(412));
    found.next = reinterpret_cast<decltype(&DefSubclassProc)>(ordinal(413));
    if (!found.set || !found.remove || !found.next) found = {};
    return found;
  }();
  return routines;
}

// What a shadow window keeps: its settings, and what its picture was drawn with.
struct ShadowState {
  ShadowSettings settings;
  ShadowSettings drawnWith;
  SIZE drawnSize{0, 0};
};

// The state lives with the shadow window (its user data) from its creation to its
// WM_NCDESTROY, so that each shadow has its own.
ShadowState* StateOf(HWND shadow) {
  if (!shadow || !IsWindow(shadow) || GetWindowLongPtrW(shadow, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(&ShadowWindowProc))
    return nullptr;
  return reinterpret_cast<ShadowState*>(GetWindowLongPtrW(shadow, GWLP_USERDATA));
}

HWND ShadowOf(HWND window) {
  HWND shadow = static_cast<HWND>(GetPropA(window, kShadowProperty));
  return StateOf(shadow) ? shadow : nullptr;
}

LRESULT CALLBACK ShadowWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCDESTROY) {
    delete reinterpret_cast<ShadowState*>(SetWindowLongPtrW(window, GWLP_USERDATA, 0));
    RemovePropA(window, kColorProperty);
    RemovePropA(window, kSizeProperty);
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

bool RegisterShadowClass() {
  const HINSTANCE module = GetModuleHandleW(nullptr);
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  if (GetClassInfoExW(module, kShadowClassWide, &existing)) return true;
  WNDCLASSEXW shadowClass{};
  shadowClass.cbSize = sizeof shadowClass;
  shadowClass.lpfnWndProc = &ShadowWindowProc;
  shadowClass.hInstance = module;
  shadowClass.lpszClassName = kShadowClassWide;
  return RegisterClassExW(&shadowClass) != 0;
}

HWND CreateShadowWindow(HWND window) {
  if (HWND shadow = ShadowOf(window)) return shadow;
  if (!RegisterShadowClass()) return nullptr;
  HWND shadow = CreateWindowExW(WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_NOACTIVATE, kShadowClassWide, L"",
                                WS_POPUP | WS_VISIBLE | WS_DISABLED, 0, 0, 0, 0, window, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  if (!shadow) return nullptr;
  SetWindowLongPtrW(shadow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new ShadowState{}));
  SetPropA(window, kShadowProperty, shadow);
  return shadow;
}

// Takes the window out of the subclass chain and forgets its shadow.
void Unsubclass(HWND window) {
  if (GetPropA(window, kProcedureProperty)) {
    Subclassing().remove(window, &ShadowedWindowProc, kSubclassId);
    RemovePropA(window, kProcedureProperty);
  }
  RemovePropA(window, kShadowProperty);
}

void RemoveShadow(HWND window) {
  if (HWND shadow = ShadowOf(window)) DestroyWindow(shadow);
  Unsubclass(window);
}

LRESULT CallSavedWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return Subclassing().next(window, message, wParam, lParam);
}

// Placing and drawing the shadow allocates; a failure leaves the shadow as it was and the
// window's own answer stands.
void PlaceShadowGuarded(HWND window, std::optional<bool> shown = std::nullopt) noexcept {
  RunGuarded("ShadowedWindowProc", [&] { PlaceShadowWindow(window, shown); });
}

LRESULT CALLBACK ShadowedWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  switch (message) {
    case WM_MOVE:
    case WM_SIZE: {
      const LRESULT result = CallSavedWindowProc(window, message, wParam, lParam);
      PlaceShadowGuarded(window);
      return result;
    }
    case WM_SHOWWINDOW: {
      // The window's visibility changes only after this message.
      const LRESULT result = CallSavedWindowProc(window, message, wParam, lParam);
      PlaceShadowGuarded(window, wParam != 0);
      return result;
    }
    case WM_NCDESTROY:
      // The system has destroyed the owned shadow already; the subclass goes last.
      Unsubclass(window);
      return CallSavedWindowProc(window, message, wParam, lParam);
    default: return CallSavedWindowProc(window, message, wParam, lParam);
  }
}

// The built-in pictures, decoded at their first use and kept.
Gdiplus::GpImage* ShadowPicture(int size) {
  static StreamImage small, large;
  StreamImage& image = size == 5 ? small : large;
  if (!image.GetImage()) image.LoadFromBytes(LoadBuiltinResource(size == 5 ? IDR_SHADOW_SMALL_IMAGE : IDR_SHADOW_LARGE_IMAGE));
  return image.GetImage();
}

void PaintShadow(const ShadowSettings& settings, HDC dc, int width, int height) {
  Gdiplus::GpGraphics* created = nullptr;
  if (flat::GdipCreateFromHDC(dc, &created) != Gdiplus::Ok) return;
  const OwnedGdipGraphics graphics(created);
  const int shadowSize = settings.size;
  if (settings.color == 0 && (shadowSize == 5 || shadowSize == 10)) {
    if (Gdiplus::GpImage* picture = ShadowPicture(shadowSize)) DrawNineSliceImage(created, picture, 0, 0, width, height);
    return;
  }
  flat::GdipSetSmoothingMode(created, Gdiplus::SmoothingModeAntiAlias);
  flat::GdipSetCompositingQuality(created, Gdiplus::CompositingQualityDefault);
  const int step = settings.strength / shadowSize;
  for (int i = 1; i <= shadowSize; ++i) {
    const auto alpha = static_cast<uint8_t>(std::clamp(step * i, 0, 255));
    Gdiplus::GpPen* pen = nullptr;
    if (flat::GdipCreatePen1(ColorToArgb(settings.color, alpha), 1.0f, Gdiplus::UnitPixel, &pen) != Gdiplus::Ok) continue;
    const OwnedGdipPen owned(pen);
    const OwnedGdipPath path = CreateRoundedRectPath(i - 1, i - 1, width - 2 * i + 1, height - 2 * i + 1,
                                                     settings.cornerRadius);
    if (path) flat::GdipDrawPath(created, pen, path.get());
  }
}

}  // namespace

OwnedGdipPath CreateRoundedRectPath(float x, float y, float width, float height, int radius) {
  Gdiplus::GpPath* path = nullptr;
  if (flat::GdipCreatePath(Gdiplus::FillModeAlternate, &path) != Gdiplus::Ok) return nullptr;
  OwnedGdipPath owned(path);
  if (radius <= 0) {
    flat::GdipAddPathRectangle(path, x, y, width, height);
    return owned;
  }
  const float diameter = 2.0f * std::min(radius, 100);
  flat::GdipAddPathArc(path, x, y, diameter, diameter, 180, 90);
  flat::GdipAddPathArc(path, x + width - diameter, y, diameter, diameter, 270, 90);
  flat::GdipAddPathArc(path, x + width - diameter, y + height - diameter, diameter, diameter, 0, 90);
  flat::GdipAddPathArc(path, x, y + height - diameter, diameter, diameter, 90, 90);
  flat::GdipClosePathFigure(path);
  return owned;
}

void DrawNineSliceImage(Gdiplus::GpGraphics* graphics, Gdiplus::GpImage* image, float x, float y, float width,
                        float height, std::optional<NineSliceMargins> margins) {
  if (!graphics || !image) return;
  Gdiplus::REAL realWidth = 0, realHeight = 0;
  flat::GdipGetImageDimension(image, &realWidth, &realHeight);
  const int iw = static_cast<int>(realWidth), ih = static_cast<int>(realHeight);
  if (!margins) {
    const int corner = iw > 80 && ih > 80 ? 20 : iw > 50 && ih > 50 ? 10 : 5;
    margins = NineSliceMargins{corner, corner, iw - corner, ih - corner};
  }
  const int marginLeft = margins->left, marginTop = margins->top, marginRight = margins->right, marginBottom = margins->bottom;
  const int right = iw - marginRight, bottom = ih - marginBottom;
  const float middleWidth = std::trunc(width - marginLeft - right), middleHeight = std::trunc(height - marginTop - bottom);
  const float farX = std::trunc(x + width - right), farY = std::trunc(y + height - bottom);
  const struct {
    float dx, dy, dw, dh;
    int sx, sy, sw, sh;
  } slices[] = {
      {x, y, float(marginLeft), float(marginTop), 0, 0, marginLeft, marginTop},
      {x + marginLeft, y, middleWidth, float(marginTop), marginLeft, 0, marginRight - marginLeft, marginTop},
      {farX, y, float(right), float(marginTop), marginRight, 0, right, marginTop},
      {x, y + marginTop, float(marginLeft), middleHeight, 0, marginTop, marginLeft, marginBottom - marginTop},
      {x + marginLeft, y + marginTop, middleWidth, middleHeight, marginLeft, marginTop, marginRight - marginLeft, marginBottom - marginTop},
      {farX, y + marginTop, float(right), middleHeight, marginRight, marginTop, right, marginBottom - marginTop},
      {x, farY, float(marginLeft), float(bottom), 0, marginBottom, marginLeft, bottom},
      {x + marginLeft, farY, middleWidth, float(bottom), marginLeft, marginBottom, marginRight - marginLeft, bottom},
      {farX, farY, float(right), float(bottom), marginRight, marginBottom, right, bottom},
  };
  for (const auto& s : slices)
    flat::GdipDrawImageRectRect(graphics, image, s.dx, s.dy, s.dw, s.dh, s.sx, s.sy, s.sw, s.sh, Gdiplus::UnitPixel,
                                nullptr, nullptr, nullptr);
}

MemoryDc PaintShadowPicture(const ShadowSettings& settings, int width, int height) {
  MemoryDc picture = CreateMemoryDc(RECT{0, 0, width, height});
  if (!picture || settings.size < 1) return picture;
  PaintShadow(settings, picture.Dc(), width, height);
  GdiFlush();
  // The window's own area stays clear: cleared here rather than clipped out of the drawing,
  // which costs GDI+ far more.
  const int shadowSize = settings.size;
  for (int y = shadowSize; y < height - shadowSize; ++y) {
    uint32_t* row = picture.Bits() + static_cast<size_t>(height - 1 - y) * width;
    std::fill(row + shadowSize, row + std::max(shadowSize, width - shadowSize), 0u);
  }
  return picture;
}

bool SetWindowShadow(HWND window, COLORREF color, std::optional<int> size, std::optional<int> strength,
                     std::optional<int> cornerRadius) {
  if (!IsWindow(window) || !Subclassing().set) return false;
  if (size && *size < 1) {
    RemoveShadow(window);
    return false;
  }
  HWND shadow = CreateShadowWindow(window);
  if (!shadow) return false;
  ShadowState* state = StateOf(shadow);
  state->settings = ShadowSettings{.color = color,
                                   .size = size.value_or(5),
                                   .strength = strength.value_or(100),
                                   .cornerRadius = cornerRadius.value_or(4)};
  SetPropA(shadow, kColorProperty, reinterpret_cast<HANDLE>(static_cast<uintptr_t>(color)));
  SetPropA(shadow, kSizeProperty, reinterpret_cast<HANDLE>(static_cast<uintptr_t>(state->settings.size)));
  PlaceShadowWindow(window);
  if (!GetPropA(window, kProcedureProperty)) {
    // Written for others to read: the procedure the window had before the subclass.
    const LONG_PTR previous = GetWindowLongPtrW(window, GWLP_WNDPROC);
    if (Subclassing().set(window, &ShadowedWindowProc, kSubclassId, 0))
      SetPropA(window, kProcedureProperty, reinterpret_cast<HANDLE>(previous));
  }
  return true;
}

HWND GetWindowShadow(HWND window) { return IsWindow(window) ? ShadowOf(window) : nullptr; }

std::optional<ShadowSettings> GetShadowSettings(HWND shadow) {
  if (const ShadowState* state = StateOf(shadow)) return state->settings;
  return std::nullopt;
}

void PlaceShadowWindow(HWND window, std::optional<bool> shown) {
  HWND shadow = ShadowOf(window);
  ShadowState* state = StateOf(shadow);
  if (!state) return;
  const bool visible = shown.value_or(IsWindowVisible(window) != FALSE);
  if (!visible || IsZoomed(window) || IsIconic(window)) {
    ShowWindow(shadow, SW_HIDE);
    return;
  }
  if (!IsWindowVisible(shadow)) ShowWindow(shadow, SW_SHOWNA);
  RECT windowRect{};
  GetWindowRect(window, &windowRect);
  const int windowWidth = windowRect.right - windowRect.left, windowHeight = windowRect.bottom - windowRect.top;
  if (windowWidth <= 0 || windowHeight <= 0) return;
  const int shadowSize = state->settings.size;
  const int shadowWidth = windowWidth + 2 * shadowSize, shadowHeight = windowHeight + 2 * shadowSize;
  SetWindowPos(shadow, nullptr, windowRect.left - shadowSize, windowRect.top - shadowSize, shadowWidth, shadowHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  // A layered window keeps its picture while it moves.
  if (state->drawnSize.cx == shadowWidth && state->drawnSize.cy == shadowHeight && state->drawnWith == state->settings) return;
  const MemoryDc picture = PaintShadowPicture(state->settings, shadowWidth, shadowHeight);
  if (!picture) return;
  SIZE size{shadowWidth, shadowHeight};
  POINT origin{0, 0};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  if (UpdateLayeredWindow(shadow, nullptr, nullptr, &size, picture.Dc(), &origin, 0, &blend, ULW_ALPHA)) {
    state->drawnSize = size;
    state->drawnWith = state->settings;
  }
}
