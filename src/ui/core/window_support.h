#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

#include "app/shell/window_properties.h"

// Routines the window procedures and element operations share.

// Calls a library window's form procedure directly, so that private numbers above 0xFFFF
// arrive unchanged and the answer is the procedure's. With a first value, the procedure gets
// it in place of the window handle. -1 for a window that is not a registered library window.
intptr_t SendToFormProcedure(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0,
                             std::optional<intptr_t> firstValue = std::nullopt);

// Shows, hides (show mode) or moves (move mode) the windows bound to a library window, so
// they keep their offsets from its corner. Called by the form on WM_SHOWWINDOW with
// (1, 1, wParam) and on WM_WINDOWPOSCHANGED with nothing given.
void SyncBoundWindows(HWND owner, int showMode = 0, int guard = 0, int beingShown = 0);

// Moves the owner's shadow window with it (visibility mode 0), or shows or hides it with the
// owner.
void FollowOwnerWithShadow(HWND owner, int force, int visibilityMode);

// Calls visit(child) for each direct child window, in z-order.
template <class Visit>
void ForEachChildWindow(HWND window, Visit visit) {
  for (HWND child = FindWindowExW(window, nullptr, nullptr, nullptr); child;
       child = FindWindowExW(window, child, nullptr, nullptr))
    visit(child);
}

// The window's DC (its own GetDC unless one is given) with every visible direct child's
// rectangle excluded from the clipping. The caller releases a DC this routine got.
HDC GetDcExcludingChildren(HWND window, HDC dc = nullptr);
// The whole-window DC with the visible direct children excluded; the caller releases it.
HDC GetWindowDcExcludingChildren(HWND window);

// 1 while a popup menu window is shown; the menu sets and clears it, a form's
// WM_MOUSEACTIVATE reads and clears it.
extern bool PopupMenuShown;

// The child's window rectangle relative to its parent's client area.
RECT GetChildRectInParent(HWND child);

// Tells every visible embedded library form below the window that its background changed.
void BroadcastBackgroundChanged(HWND window);

// Makes every visible child window below the window repaint; with skip, embedded library
// forms at the first level are left alone.
void RefreshChildWindows(HWND window, bool skipLibraryChildren = false);

bool IsVisibleWindow(HWND window);
HWND GetParentOrAncestor(HWND window, UINT ancestorFlag = 0);
enum class WindowLongKind { ExStyle = 1, Instance = 2, Id = 3, Style = 4, Procedure = 5, Parent = 6 };
// GetWindowLongPtr by kind; 0 for a value outside the kinds.
intptr_t GetWindowLongByKind(HWND window, WindowLongKind kind);
// Its twin: sets the value of that kind and answers the previous one; 0 for any other kind.
intptr_t SetWindowLongByKind(HWND window, intptr_t value, WindowLongKind kind);
bool HasTransparentExStyle(HWND window);
bool HasDialogFrame(HWND window);
void ClearLayeredStyle(HWND window);

// Window properties of the library.
inline constexpr wchar_t kCreatedByFormProperty[] = L"CK_Fcck";       // 1 on every window a form made or took over
inline constexpr wchar_t kEmbeddedFormProperty[] = L"Fc_Cjwzj";       // 1 on a form embedded as a child
inline constexpr wchar_t kHiddenEmbeddedFormProperty[] = L"Fc_Ckmqyc";  // 1 = hidden by its visibility setting
inline constexpr wchar_t kShadowWindowProperty[] = L"Yyck_yyWxck";    // on an owner: its shadow window
inline constexpr wchar_t kShadowSizeProperty[] = L"Yyck_yykd";        // on a shadow: its size in pixels

