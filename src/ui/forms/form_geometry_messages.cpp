// How the form's window procedure answers changes of size, position and visibility, and the
// requests to paint. An embedded or layered form must make the right window rebuild and
// present, without painting more often than needed: most cases only mark paintPending and
// leave the work to the next WM_PAINT.

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/shell/event_args.h"
#include "app/shell/threads.h"
#include "app/shell/window_properties.h"
#include "ui/core/component_registry.h"
#include "ui/core/private_messages.h"
#include "ui/core/window_support.h"
#include "ui/drawing/component_lookup.h"
#include "ui/forms/form_presenter.h"
#include "ui/forms/form_properties.h"
#include "ui/forms/form_window_helpers.h"
#include "ui/forms/skin_form.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr LPARAM kRepaintFromCacheCode = 5;
// What an untouched, never-composed picture reads as: the form has not been painted yet.
constexpr int kUnpaintedGrey = 0x404040;
// Anchor values at or below this count as never measured.
constexpr float kUnmeasured = 0.0000001f;

bool IsFirstShowDone(HWND window) { return ReadOwnProperty(window, kFirstShowDoneProperty) == 1; }

// A layered owner composes its embedded forms into its own picture, so it is the one to repaint.
void AskOwnerToRepaint(HWND owner, LPARAM paintCode) {
  SendMessageW(owner, private_message::kBackgroundChanged, 0, 0);
  PostMessageW(owner, WM_PAINT, 0, paintCode);
}


bool IsEmbeddedLibraryChild(HWND child) {
  return ReadOwnProperty(child, kEmbeddedFormProperty) == 1 &&
         ReadOwnProperty(child, kBoundLeftAloneProperty) != reinterpret_cast<intptr_t>(child);
}

std::vector<HWND> EmbeddedWindowsOf(HWND window) {
  const RegistryEntry* entry = RegistryEntryOf(window);
  return entry ? entry->embeddedWindows : std::vector<HWND>{};
}

int Truncated(float value) { return static_cast<int>(value); }

}  // namespace

// ---- Visibility ----

std::optional<intptr_t> SkinForm::OnShowWindowMessage(const FormMessage& m) {
  const bool show = m.wParam != 0;
  SyncBoundWindows(m.window, 1, 1, static_cast<int>(m.wParam));
  OnShowWindow(m.window, show, m.lParam);
  if (!show)
    FollowOwnerWithShadow(m.window, 0, 1);
  else if (IsFirstShowDone(binding.owner))
    FollowOwnerWithShadow(m.window, 1, 1);

  if (binding.embedded) {
    if (IsPresentedLayered(binding.owner)) {
      if (IsFirstShowDone(binding.owner)) AskOwnerToRepaint(binding.owner, kRepaintFromCacheCode);
    } else {
      pictures.paintPending = true;
      PostMessageW(m.window, WM_PAINT, 0, pictures.firstShowPending ? 0 : kRepaintFromCacheCode);
    }
  }
  return std::nullopt;
}

void SkinForm::OnShowWindow(HWND window, bool show, LPARAM) {
  if (!show) {
    ForEachChildWindow(window, [](HWND child) {
      if (IsEmbeddedLibraryChild(child)) ShowWindow(child, SW_HIDE);
    });
    // A hidden form keeps no background: the next show rebuilds it at the size it has then.
    SetNumberProperty(window, kBackgroundCacheProperty, 0);
    DeleteDcIfAny(pictures.backgroundCache);
    return;
  }
  if (binding.embedded) {
    ForEachChildWindow(window, [](HWND child) {
      if (IsEmbeddedLibraryChild(child) && ReadOwnProperty(child, kHiddenEmbeddedFormProperty) == 0)
        ShowWindow(child, SW_SHOWNA);
    });
  }
  if (binding.embedded && pictures.firstShowPending) {
    pictures.firstShowPending = false;
    SetNumberProperty(binding.window, kFirstShowDoneProperty, 1);
    Redraw(false, true);
  } else {
    Redraw(false, false);
  }
  pictures.paintPending = true;
  if (IsPresentedLayered(window)) PostMessageW(window, WM_PAINT, 0, 0);
}

std::optional<intptr_t> SkinForm::OnQueryOpen(const FormMessage& m) {
  sizing.minimized = false;
  sizing.maximized = sizing.restoreMaximized;
  if (!binding.embedded) {
    sizing.restoringFromMinimize = true;
    for (HWND child : EmbeddedWindowsOf(m.window))
      if (IsVisibleWindow(child)) PostMessageW(child, WM_PAINT, 0, 0);
  }
  FollowOwnerWithShadow(m.window, 1, 1);
  return std::nullopt;
}

// ---- Painting ----

std::optional<intptr_t> SkinForm::OnPaintMessage(const FormMessage& m) {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(m.window, &paint);
  if (pictures.paintPending) {
    if (!pictures.paintSuppressed) {
      if (m.lParam == kRepaintFromCacheCode)
        RepaintFromCache(m.window);
      else
        OnPaint(m.window, dc);
    }
    EndPaint(m.window, &paint);
    pictures.paintPending = false;
  } else {
    // Nothing changed: the stored picture is put back as it is.
    RECT client{};
    GetClientRect(m.window, &client);
    if (HDC composite = ReadDcProperty(m.window, kCompositeProperty))
      CurrentFormPresenter().CopyToWindow(m.window, composite, client.right, client.bottom, true);
    EndPaint(m.window, &paint);
  }
  input.lastMessage = WM_PAINT;
  return 0;
}

std::optional<intptr_t> SkinForm::OnEraseBackground(const FormMessage& m) {
  const auto dc = reinterpret_cast<HDC>(m.wParam);
  if (dc) SetBkMode(dc, TRANSPARENT);
  // Coming back from the taskbar, the system would show the class background until the
  // next paint: the last picture stands in for it.
  if (dc && !IsPresentedLayered(m.window) && sizing.restoringFromMinimize) {
    if (HDC composite = ReadDcProperty(m.window, kCompositeProperty)) {
      const int saved = SaveDC(dc);
      GetDcExcludingChildren(m.window, dc);
      BitBlt(dc, 0, 0, sizing.windowWidth, sizing.windowHeight, composite, 0, 0, SRCCOPY);
      RestoreDC(dc, saved);
    }
  }
  input.lastMessage = WM_ERASEBKGND;
  return 1;
}

// ---- Position and size ----

namespace {

bool IsWithinVirtualScreen(int width, int height) {
  return width <= GetSystemMetrics(SM_CXVIRTUALSCREEN) && height <= GetSystemMetrics(SM_CYVIRTUALSCREEN);
}

// The window's place (in its parent's client coordinates for a child) and size as they are.
WINDOWPOS RealPosition(HWND window, const WINDOWPOS& given) {
  WINDOWPOS real = given;
  RECT rect{};
  if (!GetWindowRect(window, &rect)) return real;
  if (HWND parent = GetAncestor(window, GA_PARENT); parent && parent != GetDesktopWindow())
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  real.x = rect.left;
  real.y = rect.top;
  real.cx = rect.right - rect.left;
  real.cy = rect.bottom - rect.top;
  return real;
}

LPARAM RealClientSize(HWND window, LPARAM given) {
  RECT client{};
  if (!GetClientRect(window, &client)) return given;
  return MAKELPARAM(client.right, client.bottom);
}

}  // namespace

void SkinForm::FollowRealSize(int width, int height) {
  if (width <= 0 || height <= 0) return;
  width = std::min(width, GetSystemMetrics(SM_CXVIRTUALSCREEN));
  height = std::min(height, GetSystemMetrics(SM_CYVIRTUALSCREEN));
  if (width == sizing.windowWidth && height == sizing.windowHeight) return;
  sizing.windowWidth = width;
  sizing.windowHeight = height;
  Redraw(false, false);
}

std::optional<intptr_t> SkinForm::OnMoveMessage(const FormMessage& m) {
  OnMove(m.window, m.message, m.wParam, m.lParam);
  HWND owner = binding.owner;
  if (binding.embedded && IsFirstShowDone(owner)) {
    if (IsPresentedLayered(owner)) {
      AskOwnerToRepaint(owner, 0);
    } else {
      pictures.paintPending = true;
      InvalidateRect(m.window, nullptr, FALSE);
      BroadcastBackgroundChanged(m.window);
    }
  } else if (!pictures.layered && !border.rounded && GetCompositePixelColor(0, 0) == kUnpaintedGrey) {
    Refresh();
  }
  return std::nullopt;
}

std::optional<intptr_t> SkinForm::OnSizeMessage(const FormMessage& sent) {
  // The client size the window has, not the one the message names: any process can send it.
  FormMessage m = sent;
  m.lParam = RealClientSize(sent.window, sent.lParam);
  LayoutCaptionText();
  ApplyWindowRegion();
  PlaceCaptionButtonBar(static_cast<int16_t>(LOWORD(m.lParam)));
  OnSize(m.window, m.message, m.wParam, m.lParam);

  const bool visible = IsVisibleWindow(m.window);
  const bool layeredWindow = IsPresentedLayered(m.window);
  if (layeredWindow && visible) {
    pictures.paintPending = true;
    PostMessageW(m.window, WM_PAINT, 0, 0);
  } else if (visible && !binding.embedded) {
    pictures.paintPending = true;
    for (HWND child : EmbeddedWindowsOf(m.window)) {
      if (!IsVisibleWindow(child)) continue;
      if (sizing.restoringFromMinimize) {
        if (GetParent(child) == m.window) RefreshChildWindows(child, true);
      } else {
        SendMessageW(child, private_message::kBackgroundChanged, 0, 0);
        InvalidateRect(child, nullptr, FALSE);
      }
    }
    sizing.restoringFromMinimize = false;
    // The first size of a shown form is the moment its first paint may come.
    if (pictures.paintSuppressed) {
      pictures.paintSuppressed = false;
      PostMessageW(m.window, WM_PAINT, 0, 0);
    }
  } else if (binding.embedded && visible) {
    pictures.paintPending = true;
    if (IsPresentedLayered(binding.owner) && IsFirstShowDone(binding.owner)) AskOwnerToRepaint(binding.owner, 0);
  }

  if (pictures.layered && ApplyShadow()) Refresh();
  return std::nullopt;
}

std::optional<intptr_t> SkinForm::OnWindowPosChanging(const FormMessage& m) {
  auto* position = reinterpret_cast<WINDOWPOS*>(m.lParam);
  if (!position || position->cx <= 0 || position->cy <= 0) return std::nullopt;
  // Any process can send this with any size. The caches take a size early only from the
  // window's own change, within the virtual screen; whatever else happens, WM_WINDOWPOSCHANGED
  // brings them to the window's real size.
  if (!IsWithinVirtualScreen(position->cx, position->cy) || InSendMessage()) return std::nullopt;
  const WINDOWPOS wanted = *position;
  const bool changed = wanted.cx != sizing.windowWidth || wanted.cy != sizing.windowHeight;
  sizing.grew = changed && (wanted.cx > sizing.windowWidth || wanted.cy > sizing.windowHeight);
  int height = wanted.cy;
  if (wanted.y < 0 && sizing.dragMoving) {
    // Dragged above the top of the screen, the system would shrink the form to keep it there.
    RECT client{};
    GetClientRect(m.window, &client);
    height = client.bottom;
    position->cy = height;
  }
  sizing.windowWidth = wanted.cx;
  sizing.windowHeight = height;

  const bool visible = IsVisibleWindow(m.window);
  if (changed && visible) {
    if (handlers.sizeChanging)
      CallRoutineWithArgs(handlers.sizeChanging, {reinterpret_cast<intptr_t>(m.window), wanted.cx, height});
    if (!binding.embedded) {
      Redraw(false, false);
    } else {
      // Only a form whose host is a library window that is not itself hosted rebuilds here.
      const intptr_t hostIndex = ReadOwnProperty(binding.owner, kForeignHostIndexProperty);
      if (hostIndex < 0 || (hostIndex == 0 && RegistryIndexOf(binding.owner) != 0)) Redraw(false, false);
    }
    return std::nullopt;
  }
  if (sizing.grew) Redraw(false, false);
  if (handlers.positionChanging)
    CallRoutineWithArgs(handlers.positionChanging, {reinterpret_cast<intptr_t>(m.window), wanted.x, wanted.y});
  return std::nullopt;
}

std::optional<intptr_t> SkinForm::OnWindowPosChanged(const FormMessage& m) {
  const auto* given = reinterpret_cast<const WINDOWPOS*>(m.lParam);
  if (!given) return std::nullopt;
  // The window's real place and size, not what the message says: another process can send it.
  const WINDOWPOS position = RealPosition(m.window, *given);
  FollowRealSize(position.cx, position.cy);
  RECT ownerRect{};
  HWND owner = binding.owner;
  if (owner && binding.boundToOwner) {
    GetWindowRect(owner, &ownerRect);
    const int dx = position.x - ownerRect.left;
    const int dy = position.y - ownerRect.top;
    RegistryEntry* ownerEntry = RegistryEntryOf(owner);
    const auto slot = static_cast<std::size_t>(binding.ownerBindingIndex);
    if (ReadOwnProperty(owner, kCreatedByFormProperty) == 1 && ownerEntry && binding.ownerBindingIndex > 0) {
      if (slot <= ownerEntry->boundWindows.size()) {
        ownerEntry->boundWindows[slot - 1].xOffset = dx;
        ownerEntry->boundWindows[slot - 1].yOffset = dy;
      }
    } else if (ReadOwnProperty(owner, kForeignHostIndexProperty) > 0 && sizing.dragArmed) {
      SendMessageW(owner, form_message::kMovedInForeignHost,
                   static_cast<WPARAM>((static_cast<uint32_t>(dy) << 16) | (static_cast<uint32_t>(dx) & 0xFFFF)),
                   reinterpret_cast<LPARAM>(m.window));
    }
  }
  SetGeometry({.formX = position.x, .formY = position.y, .localX = position.x - static_cast<int>(ownerRect.left),
               .localY = position.y - static_cast<int>(ownerRect.top), .width = position.cx, .height = position.cy});
  if (binding.embedded && ReadOwnProperty(owner, kForeignHostIndexProperty) > 0) pictures.paintPending = true;
  SyncBoundWindows(m.window);
  FollowOwnerWithShadow(m.window, 0, 0);
  return std::nullopt;
}

std::optional<intptr_t> SkinForm::OnGetMinMaxInfo(const FormMessage& m) {
  auto* info = reinterpret_cast<MINMAXINFO*>(m.lParam);
  if (!info) return std::nullopt;
  if (sizing.maximized) {
    const RECT area = GetWorkArea();
    const LONG areaWidth = area.right - area.left;
    const LONG areaHeight = area.bottom - area.top;
    // The system places a maximised window at the screen's corner; where the work area
    // starts elsewhere (a taskbar at the top or left), every form starts with the work area.
    if (area.left != 0 || area.top != 0)
      info->ptMaxPosition = POINT{area.left, area.top};
    else if (!pictures.layered && HasDialogFrame(m.window))
      info->ptMaxPosition = POINT{0, 0};
    info->ptMinTrackSize = POINT{sizing.minWidth, sizing.minHeight};
    info->ptMaxTrackSize = POINT{areaWidth, areaHeight};
    info->ptMaxSize = POINT{areaWidth, areaHeight};
  } else if (sizing.limitsOn) {
    info->ptMinTrackSize = POINT{sizing.minWidth, sizing.minHeight};
    info->ptMaxTrackSize = POINT{sizing.maxWidth, sizing.maxHeight};
    info->ptMaxSize = POINT{sizing.maxWidth, sizing.maxHeight};
  }
  return std::nullopt;
}

// ---- Shadow border ----

std::optional<intptr_t> SkinForm::OnApplyShadowStyle(const FormMessage& m) {
  StatePainter style;
  if (!ApplyShadow(&style) || !style.IsConfigured() || sizing.maximized) return std::nullopt;
  // A layered form draws its shadow inside its own window, so its border is the shadow's.
  border.width = pictures.layered ? style.GetBorderWidth() - 1 : 0;
  SetNumberProperty(m.window, kSkinBorderProperty, border.width);
  if (border.width > 0) {
    if (border.rounded) {
      SetNumberProperty(m.window, kSkinBorderProperty, border.width - 1);
      if (border.clipToRegion) SetNumberProperty(m.window, kClipRadiusProperty, border.cornerRadius);
    } else {
      SetNumberProperty(m.window, kSkinBorderProperty, border.width);
      SetNumberProperty(m.window, kClipRadiusProperty, style.GetCornerRadius());
    }
  }
  if (!pictures.layered) ApplyShadow(nullptr, 1);
  LayoutCaptionText();
  PlaceCaptionButtonBar(Width());
  return std::nullopt;
}

// ---- Anchored layout ----

std::optional<intptr_t> SkinForm::OnAnchorBase(const FormMessage&) {
  const RECT& base = sizing.anchorBaseBounds;
  if (base.left == 0 && base.top == 0 && base.right == 0) {
    sizing.anchorBaseBounds = GetBounds();
    sizing.anchoredComponents.clear();
  }
  return std::nullopt;
}

std::optional<intptr_t> SkinForm::OnAnchorComponent(const FormMessage& m) {
  const int component = static_cast<int>(m.wParam);
  sizing.anchoredComponents.push_back(component);
  RegistryEntry* entry = RegistryEntryOf(m.window);
  ComponentRecord* record = entry ? entry->Component(component) : nullptr;
  if (!record) return std::nullopt;
  AnchorInfo& anchor = record->anchor;
  const bool proportional = (anchor.left && anchor.top && anchor.right && anchor.bottom) ||
                            ((anchor.left || anchor.top) && (!anchor.right || !anchor.bottom));
  RECT client{};
  GetClientRect(m.window, &client);
  if (!proportional || client.right <= 0 || client.bottom <= 0) return std::nullopt;
  const RECT r = QueryComponentRect(m.window, component);
  const auto clientWidth = static_cast<float>(client.right);
  const auto clientHeight = static_cast<float>(client.bottom);
  anchor.values[0] = static_cast<float>(r.left) / clientWidth;
  anchor.values[1] = static_cast<float>(r.top) / clientHeight;
  anchor.values[2] = static_cast<float>(r.right - r.left) / clientWidth;
  anchor.values[3] = static_cast<float>(r.bottom - r.top) / clientHeight;
  return std::nullopt;
}

std::optional<intptr_t> SkinForm::OnAnchorLayout(const FormMessage& m) {
  HWND window = m.window;
  if (!RegistryEntryOf(window)) return std::nullopt;
  RECT windowRect{};
  GetWindowRect(window, &windowRect);
  const RECT& base = sizing.anchorBaseBounds;
  const LONG widthGrowth = (windowRect.right - windowRect.left) - (base.right - base.left);
  const LONG heightGrowth = (windowRect.bottom - windowRect.top) - (base.bottom - base.top);
  auto send = [window](int component, UINT message, int value) {
    SendComponentMessage(component, window, message, static_cast<WPARAM>(static_cast<intptr_t>(value)), 0);
  };

  // A component's handling may change the list and the registry: both are read again.
  const std::vector<int> components = sizing.anchoredComponents;
  for (int component : components) {
    RegistryEntry* entry = RegistryEntryOf(window);
    if (!entry) break;
    ComponentRecord* record = entry->Component(component);
    if (!record || record->released) continue;
    AnchorInfo& anchor = record->anchor;
    float* v = anchor.values;
    // Measured once: re-measuring would turn the ratios of a component at the form's left
    // or top edge into pixels, and add the growth of every layout to a right-anchored one.
    if (!(v[0] > kUnmeasured) && !(v[1] > kUnmeasured) && !(v[2] > kUnmeasured) && !(v[3] > kUnmeasured)) {
      const RECT r = QueryComponentRect(window, component);
      v[0] = static_cast<float>(r.left);
      v[1] = static_cast<float>(r.top);
      v[2] = static_cast<float>(r.right - r.left);
      v[3] = static_cast<float>(r.bottom - r.top);
    }
    const AnchorInfo a = anchor;
    RECT client{};
    GetClientRect(window, &client);
    const auto clientWidth = static_cast<float>(client.right);
    const auto clientHeight = static_cast<float>(client.bottom);
    if (a.left && a.top && a.right && a.bottom) {
      send(component, form_message::kSetComponentLeft, Truncated(clientWidth * a.values[0]));
      send(component, form_message::kSetComponentTop, Truncated(clientHeight * a.values[1]));
      send(component, form_message::kSetComponentWidth, Truncated(clientWidth * a.values[2]));
      send(component, form_message::kSetComponentHeight, Truncated(clientHeight * a.values[3]));
    } else if (a.left || a.top) {
      // Anchored right and bottom as well as left or top: the component keeps its place.
      if (!a.right || !a.bottom) {
        if (a.left) send(component, form_message::kSetComponentLeft, Truncated(clientWidth * a.values[0]));
        if (a.top) send(component, form_message::kSetComponentTop, Truncated(clientHeight * a.values[1]));
        if (a.right) send(component, form_message::kSetComponentWidth, Truncated(clientWidth * a.values[2]));
        if (a.bottom) send(component, form_message::kSetComponentHeight, Truncated(clientHeight * a.values[3]));
      }
    } else {
      if (a.right)
        send(component, form_message::kSetComponentWidth, Truncated(a.values[2] + static_cast<float>(widthGrowth)));
      if (a.bottom)
        send(component, form_message::kSetComponentHeight,
             Truncated(a.values[3] + static_cast<float>(heightGrowth)));
    }
    DispatchPendingMessages();
  }
  SendToFormProcedure(window, private_message::kRefreshGlow, 0, 0);
  return std::nullopt;
}
