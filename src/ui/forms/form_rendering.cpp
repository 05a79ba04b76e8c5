#include "ui/forms/form_rendering.h"

#include <algorithm>
#include <vector>

#include "ui/core/component_registry.h"
#include "ui/drawing/dc_canvas.h"
#include "ui/forms/form_properties.h"
#include "ui/forms/skin_form.h"

void SkinForm::Redraw(bool, bool) {
  RECT client{};
  if (!binding.window || !GetClientRect(binding.window, &client)) return;
  const MemoryDc& cache = pictures.backgroundCache;
  if (!cache || cache.Width() != client.right || cache.Height() != client.bottom)
    pictures.backgroundCache = CreateMemoryDc(client);
}

void SkinForm::DrawIcon(GdipCanvas&) {}

int SkinForm::ExcludeComponentsFromClip(HDC) { return 0; }

int SkinForm::IntersectClipWithComponents(HDC) { return 0; }

int DrawComponentAndHook(HWND, const UserRoutine&, int, intptr_t, Gdiplus::GpGraphics*, HDC) { return 1; }

RECT GetWindowRectRelativeTo(HWND window, HWND reference) {
  RECT rect{}, referenceRect{};
  GetWindowRect(window, &rect);
  GetWindowRect(reference, &referenceRect);
  OffsetRect(&rect, -referenceRect.left, -referenceRect.top);
  return rect;
}

RECT VisibleRectInAncestor(HWND window, HWND ancestor) {
  if (!ancestor) ancestor = GetParent(window);
  RECT w{}, a{};
  GetWindowRect(window, &w);
  GetWindowRect(ancestor, &a);
  return RECT{w.left < a.left ? 0 : w.left - a.left, w.top < a.top ? 0 : w.top - a.top,
              std::min(a.right, w.right) - a.left, std::min(a.bottom, w.bottom) - a.top};
}

void DrawHostBackgrounds(HWND window, HDC dc) {
  std::vector<HWND> ancestors;
  for (HWND parent = GetParent(window); parent; parent = GetParent(parent)) ancestors.push_back(parent);
  std::reverse(ancestors.begin(), ancestors.end());
  for (HWND ancestor : ancestors) {
    const auto cache = reinterpret_cast<HDC>(ReadOwnProperty(ancestor, kBackgroundCacheProperty));
    if (!cache) continue;
    const RECT r = GetWindowRectRelativeTo(window, ancestor);
    const RECT s = VisibleRectInAncestor(window, ancestor);
    AlphaBlendPerPixel(dc, r.left < 0 ? -r.left : 0, r.top < 0 ? -r.top : 0, s.right - s.left, s.bottom - s.top,
                       cache, s.left, s.top, s.right - s.left, s.bottom - s.top, 255);
  }
}
