#pragma once

#include <windows.h>

// The one table of the library's private messages: what forms and components send each other,
// and what other code may send them. Each number has one name here and nowhere else; a
// number that both a form and a component answer means the same thing to both.
//
// Those above 0xFFFF, and those that carry or answer an address, travel only on the direct
// in-process paths (SendComponentMessage, SendToFormProcedure); the window procedure the
// system calls drops them. The library's own objects do not use these to reach their form:
// they call its ComponentHost. The form answers them at the edge through the same calls.
namespace private_message {

// ---- To a form or a component ----
inline constexpr UINT kAddChild = 0x481;
inline constexpr UINT kGetBounds = 0x482;                 // answers the address of a rectangle
inline constexpr UINT kClickNotice = 0x484;               // the form's click, before its click event
inline constexpr UINT kRemoveChild = 0x485;
inline constexpr UINT kGetLocalBounds = 0x486;            // answers the address of a rectangle
inline constexpr UINT kFormResized = 0x487;               // WM_SIZE's wParam and lParam
inline constexpr UINT kFormMoved = 0x489;                 // WM_MOVE's wParam and lParam
inline constexpr UINT kBackgroundChanged = 0x48E;
inline constexpr UINT kSetUserText = 0x17CFE;             // wParam: address of a zero-terminated text
inline constexpr UINT kRefreshGlow = 0x17D0A;             // re-place and repaint for a new state
inline constexpr UINT kGetEventHandler = 0x17D19;         // wParam: event number
// lParam 1 asks whether the mouse passes where the component's picture is empty; any other
// lParam sets that to (wParam == 1).
inline constexpr UINT kMousePixelTest = 0x17D1C;
inline constexpr UINT kApplyShadowStyle = 0x17D23;
inline constexpr UINT kMouseClickThrough = 0x17D24;       // non-zero: the mouse passes through
inline constexpr UINT kDrawHook = 0x17D26;
inline constexpr UINT kGetObjectBlock = 0x17D27;
inline constexpr UINT kGetObjectAddress = 0x17D28;
inline constexpr UINT kGetInstancePointer = 0x17D29;
// Move or size a component: the value in wParam; to a component, lParam non-zero repaints
// the form as well. The form's anchored layout sends them.
inline constexpr UINT kRepositionLeft = 0x17D2B;
inline constexpr UINT kRepositionTop = 0x17D2C;
inline constexpr UINT kRepositionWidth = 0x17D2D;
inline constexpr UINT kRepositionHeight = 0x17D2E;
inline constexpr UINT kFontChanged = 0x17D35;             // the component's font record changed
inline constexpr UINT kApplyClassCursor = 0x17D44;        // the class cursor of the host window
inline constexpr UINT kGetObjectReference = 0x17D45;

// ---- To a form ----
inline constexpr UINT kFocusComponent = 0x488;            // wParam: component
inline constexpr UINT kGetBackgroundColor = 0x48B;
inline constexpr UINT kGetBackgroundAlpha = 0x48C;
inline constexpr UINT kGetFocusedComponent = 0x48D;
inline constexpr UINT kGetHotComponent = 0x4A0;
// The form's focused-component and hot-component fields, read and written without notices.
inline constexpr UINT kReadFocusedField = 0x4A2;
inline constexpr UINT kWriteFocusedField = 0x4A3;
inline constexpr UINT kWriteHotField = 0x505;
inline constexpr UINT kBoundToForeignHost = 0x435;        // to a foreign host: the form bound to it
inline constexpr UINT kGoneFromForeignHost = 0x436;       // to a foreign host: lParam, a form it hosted, is gone
inline constexpr UINT kEmbeddedInForeignHost = 0x437;     // to a foreign host: lParam, a window, now lives in it
inline constexpr UINT kMovedInForeignHost = 0x438;        // to a foreign host: wParam packs the offset
inline constexpr UINT kGetUserText = 0x17CFD;             // answers the address of the text
inline constexpr UINT kHasOwnCursor = 0x17D09;
inline constexpr UINT kFocusAndRaise = 0x17D18;
inline constexpr UINT kReadHotField = 0x17D31;
inline constexpr UINT kAnchorTakeBase = 0x17D36;          // the form's bounds become the base, once
inline constexpr UINT kAnchorComponent = 0x17D37;         // wParam: a component that follows the size
inline constexpr UINT kAnchorLayout = 0x17D38;            // wParam, lParam: the new size; lays them out
inline constexpr UINT kSetMouseRestRoutine = 0x17D3D;

// ---- To a component ----
inline constexpr UINT kSetBackground = 0x47E;             // wParam colour, lParam alpha; no repaint
inline constexpr UINT kGetBackColor = 0x47F;
inline constexpr UINT kGetBackAlpha = 0x480;
inline constexpr UINT kIsVisible = 0x483;
inline constexpr UINT kPresent = 0x48A;
inline constexpr UINT kFinishFades = 0x49F;
inline constexpr UINT kFontNotice = 0x4A4;                // to the control class: its font changed
inline constexpr UINT kGetWidth = 0xBA1;
inline constexpr UINT kGetHeight = 0x1E70;
inline constexpr UINT kDestroy = 0x2616;
inline constexpr UINT kResize = 0x26F7;                   // wParam width, lParam height
inline constexpr UINT kMoveTo = 0x185A6;                  // wParam x, lParam y; the form repaints
inline constexpr UINT kIsCreated = 0x17CF0;
inline constexpr UINT kSetCaption = 0x17CF1;              // wParam: a zero-terminated text
inline constexpr UINT kSetBackColor = 0x17CF2;
inline constexpr UINT kSetStockCursor = 0x17CF4;
inline constexpr UINT kSetVisible = 0x17CF6;
inline constexpr UINT kSetStyleName = 0x17CF8;            // wParam: a zero-terminated text
inline constexpr UINT kSetTagValue = 0x17CF9;
inline constexpr UINT kGetTagValue = 0x17CFA;
inline constexpr UINT kGetCursor = 0x17CFC;
inline constexpr UINT kSetBackAlpha = 0x17CFF;
inline constexpr UINT kSetKindText = 0x17D00;             // lParam 0, wParam: a zero-terminated text
inline constexpr UINT kSetSecondTagText = 0x17D02;        // wParam: a zero-terminated text
inline constexpr UINT kSetThirdTagText = 0x17D04;         // wParam: a zero-terminated text
inline constexpr UINT kSetTopAndHeight = 0x17D05;
inline constexpr UINT kSetLeftAndWidth = 0x17D06;
inline constexpr UINT kSetHeight = 0x17D07;
inline constexpr UINT kSetWidth = 0x17D08;
inline constexpr UINT kSetLeft = 0x17D0B;                 // lParam 1: redraw as well
inline constexpr UINT kSetTop = 0x17D0C;
inline constexpr UINT kGetVisible = 0x17D0F;
inline constexpr UINT kQueryBackColor = 0x17D10;
inline constexpr UINT kQueryBackAlpha = 0x17D11;
inline constexpr UINT kGetLeft = 0x17D13;
inline constexpr UINT kGetTop = 0x17D14;
inline constexpr UINT kSetCursorFile = 0x17D17;           // wParam: a zero-terminated path
inline constexpr UINT kShowAsAsked = 0x17D1A;             // wParam 1 shows; lParam 1 redraws
inline constexpr UINT kWheelToParent = 0x17D1B;
inline constexpr UINT kSetFocus = 0x17D22;                // wParam 1: bring the window forward as well
inline constexpr UINT kVisibilityChanged = 0x17D2A;       // to the control itself after WM_SHOWWINDOW
inline constexpr UINT kParentMoved = 0x17D2F;             // wParam: repaint the form; lParam: children too
inline constexpr UINT kPresentSurface = 0x17D39;
inline constexpr UINT kCheckState = 0x17D3E;              // wParam 0 reads; else lParam is the new state

// ---- To a text box ----
inline constexpr UINT kGetText = 0x17CF5;                 // answers the address of the text
inline constexpr UINT kCopy = 0x17D1D;
inline constexpr UINT kCut = 0x17D1E;
inline constexpr UINT kPaste = 0x17D1F;
inline constexpr UINT kSelectAll = 0x17D20;
inline constexpr UINT kDeleteSelection = 0x17D21;

// ---- To a popup menu's window (kSetStockCursor sets its cursor) ----
inline constexpr UINT kSetAutoHide = 0x17D34;             // wParam 1 on, else off

// True for messages that only the in-process paths may deliver.
inline bool IsDirectCallOnly(UINT message) {
  return message > 0xFFFF || message == kGetBounds || message == kGetLocalBounds;
}

}  // namespace private_message

// WM_PAINT with this lParam asks a form to present its composed picture again without
// rebuilding it.
inline constexpr LPARAM kRepaintFromCacheCode = 5;
