#pragma once

#include <windows.h>

// Messages the library's objects send each other. Those above 0xFFFF, and those that carry
// or answer an address, travel only on the direct in-process paths (SendComponentMessage,
// SendToFormProcedure); the window procedure the system calls drops them.
namespace private_message {

inline constexpr UINT kRefreshGlow = 0x17D0A;             // repaint the glow for a new state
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
inline constexpr UINT kFontChanged = 0x17D35;             // the component's font record changed
inline constexpr UINT kGetObjectReference = 0x17D45;

inline constexpr UINT kAddChild = 0x481;
inline constexpr UINT kGetBounds = 0x482;                 // answers the address of a rectangle
inline constexpr UINT kClickNotice = 0x484;               // the form's click, before its click event
inline constexpr UINT kRemoveChild = 0x485;
inline constexpr UINT kGetLocalBounds = 0x486;            // answers the address of a rectangle
inline constexpr UINT kFormResized = 0x487;               // WM_SIZE's wParam and lParam
inline constexpr UINT kFormMoved = 0x489;                 // WM_MOVE's wParam and lParam
inline constexpr UINT kBackgroundChanged = 0x48E;
inline constexpr UINT kGetFocusedComponent = 0x4A2;
inline constexpr UINT kSetFocusedComponent = 0x4A3;

// True for messages that only the in-process paths may deliver.
inline bool IsDirectCallOnly(UINT message) {
  return message > 0xFFFF || message == kGetBounds || message == kGetLocalBounds;
}

}  // namespace private_message
