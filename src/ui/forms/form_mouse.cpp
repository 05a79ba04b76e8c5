// The form's mouse routing: which component is hot, pressed and focused, the components'
// visual states, and the user events of the components and of the form itself. A component
// that answers 0 to a button message stops it: no event, and the window procedure answers 0.

#include <windows.h>

#include "ui/controls/tool_tip.h"
#include "ui/core/component_registry.h"
#include "ui/core/input_helpers.h"
#include "ui/core/private_messages.h"
#include "ui/core/window_support.h"
#include "ui/drawing/visual_state.h"
#include "ui/forms/form_input.h"
#include "ui/forms/form_properties.h"
#include "ui/forms/form_window_helpers.h"
#include "ui/forms/skin_form.h"

namespace {

int CaptureComponentOf(HWND window) {
  const ComponentHost* host = HostOf(window);
  return host ? host->MouseHolder() : 0;
}

bool IsFocusableComponent(HWND window, int component) {
  RegistryEntry* entry = RegistryEntryOf(window);
  const ComponentRecord* record = entry ? entry->Component(component) : nullptr;
  return record && !record->released && record->focusable;
}

// Coordinates are the form's client point of the message, not the component's.
EventArgs MouseEventArgs(HWND window, intptr_t source, LPARAM lParam) {
  return EventArgs{WindowArg(window), source, MouseX(lParam), MouseY(lParam), CurrentKeyFlags()};
}

}  // namespace

UserRoutine FormInput::GetComponentEventHandler(int component, int event) {
  RegistryEntry* entry = RegistryEntryOf(form_.WindowHandle());
  if (!entry || component < 1 || component > entry->ComponentCount()) return {};
  UiElement* element = ComponentElement(form_.WindowHandle(), component);
  const UserRoutine* routine = element ? element->GetEventHandler(event) : nullptr;
  // A copy: the routine may replace itself, or its component may go, while it runs.
  return routine ? *routine : UserRoutine{};
}

void FormInput::SetComponentVisualState(int component, int state) {
  RegistryEntry* entry = RegistryEntryOf(form_.WindowHandle());
  if (ComponentRecord* record = entry ? entry->Component(component) : nullptr) record->visualState = state;
}

void FormInput::RouteMouseMove(HWND window, LPARAM lParam, WPARAM wParam) {
  // While a component holds the capture, the hot component and the states stay as they are.
  if (const int capture = CaptureComponentOf(window); capture > 0) {
    SendComponentMessage(capture, window, WM_MOUSEMOVE, wParam, lParam);
    return;
  }
  if (state_.hot > 0) {
    RegistryEntry* entry = RegistryEntryOf(window);
    const ComponentRecord* record = entry ? entry->Component(state_.hot) : nullptr;
    if (record && record->IsVisible()) SendComponentMessage(state_.hot, window, WM_MOUSEMOVE, wParam, lParam);
  }
  const int previous = state_.previousHot;
  const int hot = state_.hot;
  if (previous == hot) return;
  // Recorded first: a component's handler that moves the mouse again sees the new pair.
  state_.previousHot = hot;
  if (previous > 0) {
    SetComponentVisualState(previous, kVisualNormal);
    SendComponentMessage(previous, window, WM_MOUSELEAVE, wParam, lParam);
  }
  if (hot > 0) {
    SetComponentVisualState(hot, kVisualHot);
    SendComponentMessage(hot, window, WM_MOUSEHOVER, wParam, lParam);
  }
}

void FormInput::ComponentVisibilityChanged(int) {
  // Once, after the message that showed or hid them: a whole bar comes and goes at a time.
  HWND window = form_.WindowHandle();
  if (state_.pointerRecheckDue || !window) return;
  state_.pointerRecheckDue = SetTimer(window, kPointerRecheckTimerId, 0, nullptr) != 0;
}

// The system sends a window a mouse move when windows come or go under a resting pointer, but
// knows nothing of the components: one shown under it would stay cold and show no tip until the
// pointer stirs, and one hidden under it would stay hot. The look never undoes a leave: a position
// read after it may be the last one seen inside (the leave's own handler hides what made the look
// due), and a look that took the pointer back would show it all again until the next leave.
bool FormInput::OnPointerRecheckTimer(const FormMessage& m) {
  if (m.wParam != kPointerRecheckTimerId) return false;
  KillTimer(m.window, kPointerRecheckTimerId);
  state_.pointerRecheckDue = false;
  if (!state_.pointerInside) return true;
  // A held button or a capture routes the pointer's messages elsewhere; their own moves follow.
  if (state_.mouseHolder > 0 || GetCapture() || IsKeyDown(VK_LBUTTON) || IsKeyDown(VK_RBUTTON) ||
      IsKeyDown(VK_MBUTTON))
    return true;
  POINT at{};
  if (!IsWindowVisible(m.window) || !GetCursorPos(&at) || WindowFromPoint(at) != m.window) return true;
  ScreenToClient(m.window, &at);
  const LPARAM where = MAKELPARAM(at.x, at.y);
  if (!state_.hoverReported) {
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, m.window, 1};
    TrackMouseEvent(&track);
  }
  state_.hot = HitTestComponents(at.x, at.y);
  RouteMouseMove(m.window, where, 0);
  // The tip windows learn which tool lies under the pointer now.
  ToolTip::RelayPointerMessage(m.window, WM_MOUSEMOVE, 0, where);
  return true;
}

void FormInput::ForwardMouseMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const int capture = CaptureComponentOf(window);
  const int target = capture > 0 ? capture : state_.hot;
  if (target > 0) SendComponentMessage(target, window, message, wParam, lParam);
}

intptr_t FormInput::OnLeftButtonDown(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  state_.hot = HitTestComponents(MouseX(lParam), MouseY(lParam));
  kept_.pendingFocus = state_.hot;
  const int capture = CaptureComponentOf(window);
  if (state_.hot <= 0) {
    if (capture > 0) SetComponentVisualState(capture, kVisualNormal);
    if (state_.focused > 0) SendComponentMessage(state_.focused, window, WM_KILLFOCUS, 0, 0);
    state_.hot = 0;
    state_.focused = 0;
  } else if (capture > 0) {
    // A component holding the capture (a slider being dragged) takes every press.
    if (const UserRoutine routine = GetComponentEventHandler(capture, kEventLeftDown)) {
      const EventArgs args = MouseEventArgs(window, capture, lParam);
      SetComponentVisualState(capture, kVisualPressed);
      if (CallRoutineWithArgs(routine, args) == 0) return 0;
    }
    return SendComponentMessage(capture, window, message, wParam, lParam);
  }

  const int hit = state_.hot;
  UserRoutine routine;
  if (hit > 0) {
    // The form's record of the focus counts only while its window has the keys.
    if (GetFocus() != window) state_.focused = 0;
    routine = GetComponentEventHandler(hit, kEventLeftDown);
    const bool focusable = IsFocusableComponent(window, hit);
    if (focusable) SetFocus(window);
    if (focusable && hit != state_.focused) {
      const int old = state_.focused;
      state_.focused = hit;
      if (old > 0 && IsFocusableComponent(window, old)) {
        SetComponentVisualState(old, kVisualNormal);
        SendComponentMessage(old, window, WM_KILLFOCUS, wParam, lParam);
      }
      SetComponentVisualState(hit, kVisualHot);
      SendComponentMessage(hit, window, WM_SETFOCUS, 1, lParam);
    }
    // A press on what takes no focus may drag the window, as a press on the form does.
    form_.Frame().ArmDrag(!focusable);
    SetComponentVisualState(hit, kVisualPressed);
    if (SendComponentMessage(hit, window, message, wParam, lParam) == 0) return 0;
  } else {
    routine = form_.OwnEventRoutine(kEventLeftDown);
    form_.Frame().ArmDrag(true);
  }
  if (!routine) return 1;
  return CallRoutineWithArgs(routine, MouseEventArgs(window, hit > 0 ? hit : WindowArg(window), lParam)) == 0 ? 0 : 1;
}

intptr_t FormInput::OnLeftButtonUp(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (const int capture = CaptureComponentOf(window); capture > 0) {
    SendComponentMessage(capture, window, message, wParam, lParam);
    // A capture component's click is raised wherever the mouse is released.
    if (const UserRoutine click = GetComponentEventHandler(capture, kEventClick)) {
      CallRoutineWithArgs(click, {WindowArg(window), capture});
      ApplyPendingFocus();
      return 1;
    }
    const int hot = state_.hot;
    const UserRoutine leftUp = hot > 0 ? GetComponentEventHandler(hot, kEventLeftUp) : UserRoutine{};
    if (hot > 0) SetComponentVisualState(hot, kVisualReleased);
    if (!leftUp) return 1;
    const EventArgs args = MouseEventArgs(window, hot, lParam);
    ApplyPendingFocus();
    return CallRoutineWithArgs(leftUp, args);
  }

  if (state_.hot > 0) {
    const int hot = state_.hot;
    SetComponentVisualState(hot, kVisualReleased);
    const UserRoutine leftUp = GetComponentEventHandler(hot, kEventLeftUp);
    if (SendComponentMessage(hot, window, message, wParam, lParam) == 0) {
      ApplyPendingFocus();
      return 0;
    }
    // A click needs the press to have focused this very component; left-up wins over it.
    if (state_.focused == state_.hot && !leftUp) {
      if (UiElement* clicked = ComponentElement(window, state_.hot)) clicked->OnClickNotice();
      const UserRoutine click = GetComponentEventHandler(state_.hot, kEventClick);
      if (!click) return 1;
      CallRoutineWithArgs(click, {WindowArg(window), state_.focused});
      // Focused again through the pending focus, unless the click made that impossible.
      state_.focused = 0;
      ApplyPendingFocus();
      return 1;
    }
    if (!leftUp) return 1;
    const EventArgs args = MouseEventArgs(window, hot, lParam);
    ApplyPendingFocus();
    return CallRoutineWithArgs(leftUp, args);
  }

  const UserRoutine leftUp = form_.OwnEventRoutine(kEventLeftUp);
  if (state_.focused == state_.hot && !leftUp) {
    if (const UserRoutine click = form_.OwnEventRoutine(kEventClick)) {
      CallRoutineWithArgs(click, {WindowArg(window), WindowArg(window)});
      ApplyPendingFocus();
    }
    return 1;
  }
  if (!leftUp) return 1;
  const EventArgs args = MouseEventArgs(window, WindowArg(window), lParam);
  ApplyPendingFocus();
  return CallRoutineWithArgs(leftUp, args);
}

void FormInput::ApplyPendingFocus() {
  const int component = kept_.pendingFocus;
  if (component == 0) return;
  // Cleared first: the component's WM_SETFOCUS may ask for a new pending focus.
  kept_.pendingFocus = 0;
  SetFocusedComponent(component);
}

intptr_t FormInput::RaiseHotButtonEvent(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int event) {
  if (state_.hot > 0 && SendComponentMessage(state_.hot, window, message, wParam, lParam) == 0) return 0;
  const int hot = state_.hot;
  const UserRoutine routine = hot > 0 ? GetComponentEventHandler(hot, event) : form_.OwnEventRoutine(event);
  if (!routine) return 1;
  return CallRoutineWithArgs(routine, MouseEventArgs(window, hot > 0 ? hot : WindowArg(window), lParam)) == 0 ? 0 : 1;
}

intptr_t FormInput::OnLeftDoubleClick(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return RaiseHotButtonEvent(window, message, wParam, lParam, kEventDoubleClick);
}

intptr_t FormInput::OnRightButtonDown(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return RaiseHotButtonEvent(window, message, wParam, lParam, kEventRightDown);
}

intptr_t FormInput::OnRightButtonUp(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return RaiseHotButtonEvent(window, message, wParam, lParam, kEventRightUp);
}

intptr_t FormInput::OnRightDoubleClick(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return RaiseHotButtonEvent(window, message, wParam, lParam, kEventRightDoubleClick);
}

void FormInput::OnMouseHover(HWND window) {
  if (const UserRoutine routine = form_.OwnEventRoutine(kEventMouseEnter)) CallRoutineWithArgs(routine, {WindowArg(window)});
}

void FormInput::OnMouseLeave(HWND window) {
  if (const UserRoutine routine = form_.OwnEventRoutine(kEventMouseLeave)) CallRoutineWithArgs(routine, {WindowArg(window)});
}
