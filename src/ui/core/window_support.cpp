#include "ui/core/window_support.h"

#include "app/shell/threads.h"
#include "ui/core/component_registry.h"
#include "ui/core/private_messages.h"
#include "ui/core/ui_element.h"

intptr_t SendToFormProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                             std::optional<intptr_t> firstValue) {
  RegistryEntry* entry = RegistryEntryOf(window);
  if (!entry || !entry->form) return -1;
  HWND first = firstValue ? reinterpret_cast<HWND>(*firstValue) : window;
  return entry->form->WindowProc(first, message, wParam, lParam);
}

void SyncBoundWindows(HWND owner, int showMode, int guard, int beingShown) {
  if (ReadOwnProperty(owner, kCreatedByFormProperty) != 1) return;
  // The list is read again by index for each window: dispatching may change it.
  for (std::size_t i = 0;; ++i) {
    RegistryEntry* entry = RegistryEntryOf(owner);
    if (!entry || i >= entry->boundWindows.size()) break;
    const BoundWindow bound = entry->boundWindows[i];
    if (bound.window && IsWindow(bound.window)) {
      if (showMode != 0) {
        const bool target = !IsVisibleWindow(owner);
        if (IsVisibleWindow(bound.window) != target) {
          if (target)
            ShowWindow(bound.window, SW_SHOWNA);
          else if (!(guard != 0 && beingShown != 0))
            ShowWindow(bound.window, SW_HIDE);
        }
      } else {
        RECT ownerRect, boundRect;
        GetWindowRect(owner, &ownerRect);
        GetWindowRect(bound.window, &boundRect);
        MoveWindow(bound.window, ownerRect.left + bound.xOffset, ownerRect.top + bound.yOffset,
                   boundRect.right - boundRect.left, boundRect.bottom - boundRect.top, TRUE);
      }
    }
    DispatchPendingMessages();
  }
}

void FollowOwnerWithShadow(HWND owner, int force, int visibilityMode) {
  const auto shadow = reinterpret_cast<HWND>(ReadOwnProperty(owner, kShadowWindowProperty));
  if (!shadow || !IsOwnProcessWindow(shadow)) return;
  if (visibilityMode == 0) {
    RECT rect;
    GetWindowRect(owner, &rect);
    const int size = static_cast<int>(ReadOwnProperty(shadow, kShadowSizeProperty));
    MoveWindow(shadow, rect.left - size, rect.top - size, rect.right - rect.left + 2 * size,
               rect.bottom - rect.top + 2 * size, FALSE);
    return;
  }
  if (!IsVisibleWindow(owner)) {
    ShowWindow(shadow, SW_HIDE);
  } else if (force != 0 || !IsVisibleWindow(shadow)) {
    ShowWindow(shadow, SW_SHOWNA);
  }
}

bool PopupMenuShown = false;

HDC GetDcExcludingChildren(HWND window, HDC dc) {
  if (!dc) dc = GetDC(window);
  ForEachChildWindow(window, [dc](HWND child) {
    if (!IsWindowVisible(child)) return;
    RECT rect = GetChildRectInParent(child);
    if (rect.left < 0) rect.left = 0;
    if (rect.top < 0) rect.top = 0;
    if (rect.right < rect.left) rect.right = rect.left;
    if (rect.bottom < rect.top) rect.bottom = rect.top;
    ExcludeClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
  });
  return dc;
}

HDC GetWindowDcExcludingChildren(HWND window) {
  HDC dc = GetWindowDC(window);
  if (!dc) return nullptr;
  RECT outer{};
  GetWindowRect(window, &outer);
  ForEachChildWindow(window, [dc, &outer](HWND child) {
    if (!IsWindowVisible(child)) return;
    RECT rect{};
    GetWindowRect(child, &rect);
    OffsetRect(&rect, -outer.left, -outer.top);
    ExcludeClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
  });
  return dc;
}

RECT GetChildRectInParent(HWND child) {
  HWND parent = GetAncestor(child, GA_PARENT);
  RECT parentRect{};
  GetClientRect(parent, &parentRect);
  POINT origin{0, 0};
  ClientToScreen(parent, &origin);
  OffsetRect(&parentRect, origin.x, origin.y);
  RECT childRect{};
  GetWindowRect(child, &childRect);
  return RECT{childRect.left - parentRect.left, childRect.top - parentRect.top, childRect.right - parentRect.left,
              childRect.bottom - parentRect.top};
}

void BroadcastBackgroundChanged(HWND window) {
  ForEachChildWindow(window, [](HWND child) {
    if (!IsWindowVisible(child) || ReadOwnProperty(child, kEmbeddedFormProperty) != 1) return;
    SendMessageW(child, private_message::kBackgroundChanged, 0, 0);
    BroadcastBackgroundChanged(child);
  });
}

void RefreshChildWindows(HWND window, bool skipLibraryChildren) {
  ForEachChildWindow(window, [skipLibraryChildren](HWND child) {
    if (!IsWindowVisible(child)) return;
    if (skipLibraryChildren && ReadOwnProperty(child, kEmbeddedFormProperty) != 0) return;
    SendMessageW(child, WM_NCACTIVATE, 1, 0);
    InvalidateRect(child, nullptr, TRUE);
    RefreshChildWindows(child, false);
  });
}

bool IsVisibleWindow(HWND window) { return IsWindowVisible(window) != FALSE; }

HWND GetParentOrAncestor(HWND window, UINT ancestorFlag) {
  return ancestorFlag != 0 ? GetAncestor(window, ancestorFlag) : GetParent(window);
}

namespace {

// The window-long index of each kind, from kind 1.
constexpr int kWindowLongIndexes[] = {0, GWL_EXSTYLE, GWLP_HINSTANCE, GWLP_ID, GWL_STYLE, GWLP_WNDPROC,
                                      GWLP_HWNDPARENT};
bool IsWindowLongKind(WindowLongKind kind) {
  return kind >= WindowLongKind::ExStyle && kind <= WindowLongKind::Parent;
}

}  // namespace

intptr_t GetWindowLongByKind(HWND window, WindowLongKind kind) {
  if (!IsWindowLongKind(kind)) return 0;
  return GetWindowLongPtrW(window, kWindowLongIndexes[static_cast<int>(kind)]);
}

intptr_t SetWindowLongByKind(HWND window, intptr_t value, WindowLongKind kind) {
  if (!IsWindowLongKind(kind)) return 0;
  return SetWindowLongPtrW(window, kWindowLongIndexes[static_cast<int>(kind)], value);
}

bool HasTransparentExStyle(HWND window) { return (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TRANSPARENT) != 0; }

bool HasDialogFrame(HWND window) { return (GetWindowLongPtrW(window, GWL_STYLE) & WS_DLGFRAME) != 0; }

void ClearLayeredStyle(HWND window) {
  SetWindowLongPtrW(window, GWL_EXSTYLE, GetWindowLongPtrW(window, GWL_EXSTYLE) & ~static_cast<LONG_PTR>(WS_EX_LAYERED));
}
