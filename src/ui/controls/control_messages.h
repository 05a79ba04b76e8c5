#pragma once

#include <windows.h>

#include "ui/core/private_messages.h"

// The library's private messages a control answers, beyond those the core names. A control
// has no window: they reach it only through SendComponentMessage, in-process.
namespace control_message {

inline constexpr UINT kSetBackground = 0x47E;      // wParam colour, lParam alpha; no repaint
inline constexpr UINT kGetBackColor = 0x47F;
inline constexpr UINT kGetBackAlpha = 0x480;
inline constexpr UINT kIsVisible = 0x483;
inline constexpr UINT kPresent = 0x48A;
inline constexpr UINT kFinishFades = 0x49F;
inline constexpr UINT kFontNotice = 0x4A4;         // to the control class: its font changed
inline constexpr UINT kGetWidth = 0xBA1;
inline constexpr UINT kGetHeight = 0x1E70;
inline constexpr UINT kDestroy = 0x2616;
inline constexpr UINT kResize = 0x26F7;            // wParam width, lParam height
inline constexpr UINT kMoveTo = 0x185A6;           // wParam x, lParam y; the form repaints

inline constexpr UINT kIsCreated = 0x17CF0;
inline constexpr UINT kSetCaption = 0x17CF1;       // wParam: a zero-terminated text
inline constexpr UINT kSetBackColor = 0x17CF2;
inline constexpr UINT kSetStockCursor = 0x17CF4;
inline constexpr UINT kSetVisible = 0x17CF6;
inline constexpr UINT kSetStyleName = 0x17CF8;     // wParam: a zero-terminated text
inline constexpr UINT kSetTagValue = 0x17CF9;
inline constexpr UINT kGetTagValue = 0x17CFA;
inline constexpr UINT kGetCursor = 0x17CFC;
inline constexpr UINT kSetTagText1 = 0x17CFE;      // wParam: a zero-terminated text
inline constexpr UINT kSetBackAlpha = 0x17CFF;
inline constexpr UINT kSetKindText = 0x17D00;      // lParam 0, wParam: a zero-terminated text
inline constexpr UINT kSetTagText2 = 0x17D02;
inline constexpr UINT kSetTagText3 = 0x17D04;
inline constexpr UINT kSetTopAndHeight = 0x17D05;
inline constexpr UINT kSetLeftAndWidth = 0x17D06;
inline constexpr UINT kSetHeight = 0x17D07;
inline constexpr UINT kSetWidth = 0x17D08;
inline constexpr UINT kRedraw = private_message::kRefreshGlow;
inline constexpr UINT kSetLeft = 0x17D0B;          // lParam 1: redraw as well
inline constexpr UINT kSetTop = 0x17D0C;
inline constexpr UINT kGetVisible = 0x17D0F;
inline constexpr UINT kQueryBackColor = 0x17D10;
inline constexpr UINT kQueryBackAlpha = 0x17D11;
inline constexpr UINT kGetLeft = 0x17D13;
inline constexpr UINT kGetTop = 0x17D14;
inline constexpr UINT kSetCursorFile = 0x17D17;    // wParam: a zero-terminated path
inline constexpr UINT kShowAsAsked = 0x17D1A;      // wParam 1 shows; lParam 1 redraws
inline constexpr UINT kWheelToParent = 0x17D1B;
inline constexpr UINT kSetFocus = 0x17D22;         // wParam 1: bring the window forward as well
inline constexpr UINT kRepositionLeft = 0x17D2B;   // lParam non-zero: the form repaints
inline constexpr UINT kRepositionTop = 0x17D2C;
inline constexpr UINT kRepositionWidth = 0x17D2D;
inline constexpr UINT kRepositionHeight = 0x17D2E;
inline constexpr UINT kParentMoved = 0x17D2F;      // wParam: repaint the form; lParam: children too
inline constexpr UINT kVisibilityChanged = 0x17D2A;  // to the control itself after WM_SHOWWINDOW
inline constexpr UINT kPresentSurface = 0x17D39;
inline constexpr UINT kCheckState = 0x17D3E;       // wParam 0 reads; else lParam is the new state
inline constexpr UINT kApplyCursor = 0x17D44;

}  // namespace control_message
