#pragma once

#include <windows.h>

#include <cstdint>

#include "app/shell/window_properties.h"
#include "ui/core/private_messages.h"

// Window properties a form puts on its window, and its timers.

inline constexpr wchar_t kFormProcedureProperty[] = L"Fc_hProc";     // where unhandled messages go
inline constexpr wchar_t kFormCursorProperty[] = L"Ck_YGbzz";        // the form's own cursor
inline constexpr wchar_t kLayeredFormProperty[] = L"FC_Jytm";        // 1 while presented layered
inline constexpr wchar_t kSkinBorderProperty[] = L"CK_bkdkd";        // border width of the skin
inline constexpr wchar_t kClipRadiusProperty[] = L"Ck_tmyjd";        // corner radius of the rounded clip
inline constexpr wchar_t kForeignHostIndexProperty[] = L"Hw_lbID";   // on a host of another library instance
inline constexpr wchar_t kCrossFadeRunningProperty[] = L"Fc_Bjjbz";
inline constexpr wchar_t kCrossFadeSourceProperty[] = L"Fc_Jbcj";
inline constexpr wchar_t kCrossFadeAlphaProperty[] = L"Fc_Jbtmd";
inline constexpr wchar_t kBackgroundCacheProperty[] = L"Fcsx_bjcj";  // the background cache's DC
inline constexpr wchar_t kCompositeProperty[] = L"Fcsx_gycj";        // the composed picture's DC
inline constexpr wchar_t kFirstShowDoneProperty[] = L"Fc_Ckscxswc";  // 1 once the first show is handled
inline constexpr wchar_t kShowAnimationStartedProperty[] = L"Ck_Txyzr";
inline constexpr wchar_t kEmbeddingParentProperty[] = L"Fc_Fjb";     // the window a form is embedded in
inline constexpr wchar_t kHostBackgroundProperty[] = L"CK_Bjcj";     // on a foreign host: its background DC
inline constexpr wchar_t kBoundLeftAloneProperty[] = L"xzj_bdck";    // a bound child the show handler leaves alone
// Set by a foreign host on the form: pass the form's resize and move notices to its components.
inline constexpr wchar_t kPassGeometryToComponentsProperty[] = L"Hw_FuID";

// A device context a window property holds (0 on a window of another process).
inline HDC ReadDcProperty(HWND window, const wchar_t* name) {
  return reinterpret_cast<HDC>(ReadOwnProperty(window, name));
}
// Whether the window is presented with per-pixel alpha: a form of this process answers from its
// own state; "FC_Jytm" says it for any other window (a host of another library instance).
bool IsPresentedLayered(HWND window);
// Whether the window's first show is handled, from the same owners: its form, else "Fc_Ckscxswc".
bool IsFirstShowDone(HWND window);

// "Fc_hProc" holds a window procedure.
inline void SetProcedureProperty(HWND window, WNDPROC procedure) {
  SetPropW(window, kFormProcedureProperty, reinterpret_cast<HANDLE>(reinterpret_cast<intptr_t>(procedure)));
}

// Timers on the form's own window.
inline constexpr UINT_PTR kCrossFadeTimerId = 768;
inline constexpr UINT_PTR kMouseRestTimerId = 769;
inline constexpr UINT_PTR kPointerRecheckTimerId = 770;
inline constexpr UINT kMouseRestInterval = 10;
