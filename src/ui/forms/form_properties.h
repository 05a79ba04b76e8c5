#pragma once

#include <windows.h>

#include <cstdint>

#include "app/shell/window_properties.h"

// Window properties a form puts on its window, and the library-private messages the form
// answers beyond those the core names.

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
// "FC_Jytm": the window is presented with per-pixel alpha.
inline bool IsPresentedLayered(HWND window) { return ReadOwnProperty(window, kLayeredFormProperty) == 1; }

// "Fc_hProc" holds a window procedure.
inline void SetProcedureProperty(HWND window, WNDPROC procedure) {
  SetPropW(window, kFormProcedureProperty, reinterpret_cast<HANDLE>(reinterpret_cast<intptr_t>(procedure)));
}

namespace form_message {

inline constexpr UINT kFocusComponent = 0x488;           // wParam: component
inline constexpr UINT kGetBackgroundColor = 0x48B;
inline constexpr UINT kGetBackgroundAlpha = 0x48C;
inline constexpr UINT kGetFocused = 0x48D;
inline constexpr UINT kGetHotComponent = 0x4A0;
inline constexpr UINT kSetHotComponent = 0x505;          // no notice to anyone
inline constexpr UINT kBoundToForeignHost = 0x435;       // to a foreign host: the form bound to it
inline constexpr UINT kGoneFromForeignHost = 0x436;      // to a foreign host: lParam, a form it hosted, is gone
inline constexpr UINT kEmbeddedInForeignHost = 0x437;    // to a foreign host: lParam, a window, now lives in it
inline constexpr UINT kMovedInForeignHost = 0x438;       // to a foreign host: wParam packs the offset
inline constexpr UINT kSetComponentLeft = 0x17D2B;       // anchored layout, value in wParam
inline constexpr UINT kSetComponentTop = 0x17D2C;
inline constexpr UINT kSetComponentWidth = 0x17D2D;
inline constexpr UINT kSetComponentHeight = 0x17D2E;
inline constexpr UINT kGetUserText = 0x17CFD;            // answers the address of the text
inline constexpr UINT kSetUserText = 0x17CFE;            // wParam: address of a zero-terminated text
inline constexpr UINT kHasOwnCursor = 0x17D09;
inline constexpr UINT kFocusAndRaise = 0x17D18;
inline constexpr UINT kGetHot = 0x17D31;
inline constexpr UINT kAnchorLayout1 = 0x17D36;
inline constexpr UINT kAnchorLayout2 = 0x17D37;
inline constexpr UINT kAnchorLayout3 = 0x17D38;
inline constexpr UINT kSetMouseRestRoutine = 0x17D3D;
inline constexpr UINT kApplyClassCursor = 0x17D44;

}  // namespace form_message

// Timers on the form's own window.
inline constexpr UINT_PTR kCrossFadeTimerId = 768;
inline constexpr UINT_PTR kMouseRestTimerId = 769;
inline constexpr UINT kMouseRestInterval = 10;
