#include "ui/forms/form_window_helpers.h"

#include <algorithm>
#include <vector>

#include "app/shell/owned_handle.h"
#include "app/shell/single_instance.h"
#include "app/shell/text.h"
#include "app/shell/window_properties.h"
#include "ui/core/component_registry.h"
#include "ui/forms/form_properties.h"

RECT GetWindowRectInParent(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  RECT parentRect{};
  GetWindowRect(GetParent(window), &parentRect);
  OffsetRect(&rect, -parentRect.left, -parentRect.top);
  return rect;
}

void MakeWindowLayered(HWND window, bool mouseTransparent) {
  const LONG_PTR exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
  if (!mouseTransparent) {
    if (!(exStyle & WS_EX_LAYERED)) SetWindowLongPtrW(window, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
    return;
  }
  if (!(exStyle & (WS_EX_LAYERED | WS_EX_TRANSPARENT)))
    SetWindowLongPtrW(window, GWL_EXSTYLE, exStyle | WS_EX_LAYERED | WS_EX_TRANSPARENT);
}

std::string GetWindowTextAny(HWND window) {
  std::string text = GetWindowTitleText(window);
  if (!text.empty()) return text;
  // Another process's window answers GetWindowText from its caption only; the message asks
  // the window itself.
  const LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length) + 1, L'\0');
  const LRESULT copied = SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(wide.size()),
                                      reinterpret_cast<LPARAM>(wide.data()));
  wide.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
  return FromWide(wide);
}

bool IntersectRects(const RECT& a, const RECT& b, RECT& out) {
  // Each rectangle is taken corner-ordered, as a region would take it; this runs for every
  // component of every composition, where three regions a call cost far more than the sums.
  const auto ordered = [](const RECT& r) {
    return RECT{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                std::max(r.top, r.bottom)};
  };
  const RECT first = ordered(a), second = ordered(b);
  RECT both{};
  if (!IntersectRect(&both, &first, &second)) return false;
  out = both;
  return true;
}

namespace {

// Hands each region a component's clip is narrowed to to visit, then deletes it: the inner
// area of each ancestor container, then the form's rounded client area inside its skin
// border. A visit answering false stops the walk.
template <typename Visit>
void ForEachAncestorClipRegion(HWND window, int component, Visit visit) {
  const auto offer = [&visit](HRGN made) {
    const OwnedRegion region(made);
    return !region || visit(region.get());
  };
  if (RegistryEntry* entry = RegistryEntryOf(window)) {
    const ComponentRecord* record = entry->Component(component);
    // A parent index that loops back would never end: no tree is deeper than its records.
    for (int steps = 0; record && record->ParentIndex() > 0 && steps < entry->ComponentCount(); ++steps) {
      const ComponentRecord* container = entry->Component(record->ParentIndex());
      if (!container) break;
      const RECT& containerRect = container->FormRect();
      const int containerBorder = container->BorderWidth();
      const int radius = container->CornerRadius();
      if (!offer(radius > 0 ? CreateRoundRectRgn(containerRect.left + containerBorder, containerRect.top + containerBorder, containerRect.right - containerBorder, containerRect.bottom - containerBorder, radius, radius)
                            : CreateRectRgn(containerRect.left + containerBorder, containerRect.top + containerBorder, containerRect.right - containerBorder, containerRect.bottom - containerBorder)))
        return;
      record = container;
    }
  }
  RECT client{};
  GetClientRect(window, &client);
  const int border = static_cast<int>(ReadOwnProperty(window, kSkinBorderProperty));
  if (border <= 0) return;
  int radius = static_cast<int>(ReadOwnProperty(window, kClipRadiusProperty));
  if (radius > 2) radius -= 2;
  offer(CreateRoundRectRgn(border, border, client.right - border + 1, client.bottom - border + 1, radius, radius));
}

}  // namespace

void ClipToComponentAncestors(HWND window, int component, HDC dc, const RECT& rect, bool clipToRect) {
  if (clipToRect) IntersectClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
  ForEachAncestorClipRegion(window, component, [dc](HRGN region) {
    ExtSelectClipRgn(dc, region, RGN_AND);
    return true;
  });
}

bool IsPointInsideComponentClip(HWND window, int component, POINT point) {
  bool inside = true;
  ForEachAncestorClipRegion(window, component, [&inside, point](HRGN region) {
    inside = PtInRegion(region, point.x, point.y) != FALSE;
    return inside;
  });
  return inside;
}
