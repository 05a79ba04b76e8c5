#pragma once

#include <windows.h>

#include <cstdint>

#include "app/shell/event_args.h"
#include "ui/core/component_host.h"
#include "ui/forms/form_message.h"

class SkinForm;

// Whether the cursor lies inside the component's rectangle and every ancestor container's,
// edges included; false for an index that names no component of the window.
bool IsCursorOverComponent(HWND window, int component);
// Whether the component's picture is empty (alpha 0) under the cursor, or hidden there by
// an ancestor's or the form's clip. Opaque black is not empty.
bool TestComponentPixelAtCursor(HWND window, int component);

// The form's input. The system knows only the form's window; this part finds the windowless
// component a message is for, keeps which one is under the mouse and which one has the keys,
// and raises the user events of the components and of the form. It also holds the form's own
// mouse capture, the mouse-rest routine's timer and the dropped files' road.
//
// It is the host its components call (ComponentHost); the private requests of other code are
// answered through the same calls.
//
// A component that answers 0 to a button message stops it: no event, and the window procedure
// answers 0.
class FormInput final : public ComponentHost {
 public:
  // Reset with the window.
  struct State {
    int previousHot = 0;
    int hot = 0;  // under the mouse; 0 is the form itself
    int focused = 0;
    bool hoverReported = false;  // WM_MOUSEHOVER came and no WM_MOUSELEAVE yet
    bool mouseRestTimerRunning = false;
    int mouseHolder = 0;  // the component that holds the mouse
    bool pointerRecheckDue = false;  // a component was shown or hidden since the last look
    // The system reported a move over the window since its last leave. Only then is the pointer
    // taken as inside: where the pointer went onto another program's window, Wine answers
    // GetCursorPos from the last point it saw inside for a while after its leave.
    bool pointerInside = false;
  };
  // Kept when the window goes.
  struct Kept {
    int pendingFocus = 0;  // pressed last: focused at the release
    bool keyDownSeen = false;
    bool doubleClickPending = false;  // the button-up that ends a double click is not the form's
    WPARAM lastMouseButtons = 0;
    UINT lastMessage = 0;
    int mouseRestElapsed = 0;
    int dragStateBeforeCapture = 0;  // what BeginMouseCapture found: 1 dragging off, 2 on
    bool mouseCaptured = false;
  };

  explicit FormInput(SkinForm& form) : form_(form) {}
  FormInput(const FormInput&) = delete;
  FormInput& operator=(const FormInput&) = delete;

  const State& state() const { return state_; }
  const Kept& kept() const { return kept_; }
  void Reset() { state_ = {}; }

  // ---- ComponentHost ----
  int FocusedComponent() const override;
  int HotComponent() const override;
  int MouseHolder() const override;
  CrossFadeView CrossFade() const override;
  bool FirstShowDone() const override;
  MemoryDc ComposePicture(int component) override;
  HCURSOR OwnCursor() const override;
  HCURSOR RestingCursor() const override;
  WNDPROC UnhandledProcedure() const override;
  void SetUnhandledProcedure(WNDPROC procedure) override;
  void PlaceCompositionWindow(POINT at) override;
  bool RequestFocus(int component, bool activate) override;
  void DropFocus(int component) override;
  void ForgetComponent(int component) override;
  void BackgroundChanged() override;
  void InvalidateArea(const RECT& area) override;
  void RepaintFromCache() override;
  void Refresh(bool rebuild, bool replace) override;
  void ApplyShadowStyle() override;
  void CaptureMouse(int component) override;
  void ReleaseMouse(int component) override;
  // Looks again for the component under the pointer once the current message is handled.
  void ComponentVisibilityChanged(int component) override;

  // ---- Hit testing ----
  // The topmost component under a client point; 0 for the form itself. Top-layer components
  // come first, then the z-order list from its top. A mouse message's point is the one it
  // carries: under load the cursor has moved on by the time the message is handled.
  int HitTestComponents(int x, int y);
  // 1 when the component lets the mouse through at the cursor (it says so, or its picture is
  // empty there and it asks to be pixel tested), 0 when it catches it.
  int IsComponentTransparentAtCursor(int component);
  // The same at a client point.
  int IsComponentTransparentAt(int component, POINT point);
  // The component's rectangle; zero without a registry entry or for an index out of range.
  RECT GetComponentRect(int component) const;

  // ---- Focus ----
  // Focuses a focusable component whose parent is enabled; 1 when it is now focused, 0 when
  // refused. The old one gets WM_KILLFOCUS, the new one WM_SETFOCUS (also when unchanged).
  int SetFocusedComponent(int component);
  int IsComponentFocused(int component) const { return component == state_.focused ? 1 : 0; }
  // Tab: the next eligible component by index, wrapping to the first.
  void FocusNextComponent();
  // Focuses the component pressed last, once; the release paths call it.
  void ApplyPendingFocus();

  // ---- The cursor and the form's own capture ----
  // The cursor relative to the window's outer top-left corner (not its client area).
  int GetMouseX() const;
  int GetMouseY() const;
  // Holds the mouse for the form's window with window dragging off until EndMouseCapture,
  // which puts dragging back as it was. A second begin while captured changes nothing.
  void BeginMouseCapture();
  void EndMouseCapture();
  bool IsMouseCaptured() const { return kept_.mouseCaptured; }

  // ---- Mouse routing ----
  void RouteMouseMove(HWND window, LPARAM lParam, WPARAM wParam);
  // To the capturing component, else to the hot one.
  void ForwardMouseMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  intptr_t OnLeftButtonDown(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  intptr_t OnLeftButtonUp(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  intptr_t OnLeftDoubleClick(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  intptr_t OnRightButtonDown(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  intptr_t OnRightButtonUp(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  intptr_t OnRightDoubleClick(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // The form's own enter and leave events.
  void OnMouseHover(HWND window);
  void OnMouseLeave(HWND window);
  // A copy of the component's routine for the user event (empty when it has none); the
  // lookup itself sets the component's pressed or released state for events 0 and 1.
  UserRoutine GetComponentEventHandler(int component, int event);
  // Passes a message listed in ForwardedMessages on to the capturing, else the focused, else
  // the hot component; answers 0.
  intptr_t RouteMessageToActiveComponent(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  // ---- Bookkeeping of the window procedure ----
  // The message the form handled last; the mouse rest and the end of a system move read it.
  void NoteMessage(UINT message);
  UINT LastMessage() const;
  // Any input stops the mouse-rest calls; a message right after a tick does not.
  void StopMouseRestOnInput(const FormMessage& m);
  // The mouse-rest timer of the window stops (the window goes).
  void StopMouseRest(HWND window);

  // ---- Messages ----
  FormAnswer OnActivate(const FormMessage& m);
  FormAnswer OnSetFocus(const FormMessage& m);
  FormAnswer OnKillFocus(const FormMessage& m);
  FormAnswer OnKeyDown(const FormMessage& m);
  FormAnswer OnKeyUp(const FormMessage& m);
  // Characters, compositions and hot keys go to the focused component and on.
  FormAnswer ToFocusedComponent(const FormMessage& m);
  FormAnswer OnImeComposition(const FormMessage& m);
  FormAnswer OnImeChar(const FormMessage& m);
  FormAnswer OnSetCursor(const FormMessage& m);
  FormAnswer OnMouseActivate(const FormMessage& m);
  FormAnswer OnMouseMove(const FormMessage& m);
  FormAnswer OnLeftDownMessage(const FormMessage& m);
  FormAnswer OnLeftUpMessage(const FormMessage& m);
  FormAnswer OnLeftDoubleClickMessage(const FormMessage& m);
  FormAnswer OnRightButtonMessage(const FormMessage& m);
  FormAnswer OnMouseWheel(const FormMessage& m);
  FormAnswer OnCaptureChanged(const FormMessage& m);
  FormAnswer OnMouseHoverMessage(const FormMessage& m);
  FormAnswer OnMouseLeaveMessage(const FormMessage& m);
  FormAnswer OnDropFiles(const FormMessage& m);
  // The mouse-rest tick; another timer is not this part's.
  FormAnswer OnMouseRestTimer(const FormMessage& m);
  // The look for the component under a resting pointer after components were shown or hidden,
  // as a mouse move there would make it, while the pointer is taken as inside; whether the timer
  // was this one.
  bool OnPointerRecheckTimer(const FormMessage& m);
  // Private requests: focus a component (and bring the window forward), the queries of the
  // focused and the hot component, and the silent setters that notify nobody.
  FormAnswer OnFocusComponentRequest(const FormMessage& m);
  FormAnswer OnFocusAndRaise(const FormMessage& m);
  FormAnswer OnFocusQuery(const FormMessage& m);
  FormAnswer OnHotQuery(const FormMessage& m);
  FormAnswer OnSetFocusedSilently(const FormMessage& m);
  FormAnswer OnSetHotSilently(const FormMessage& m);

 private:
  friend struct FormTestAccess;

  // The one place where the form's window takes the keyboard focus.
  void SetFocus(HWND window);
  void SendToFocused(const FormMessage& m);
  void SetComponentVisualState(int component, int state);
  // Double clicks and right buttons: to the hot component, then its event or the form's.
  intptr_t RaiseHotButtonEvent(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int event);

  SkinForm& form_;
  State state_;
  Kept kept_;
};
