// The form's mouse routing: which component is hot, pressed and focused, the components'
// visual states, and the user events of the components and of the form itself. A component
// that answers 0 to a button message stops it: no event, and the window procedure answers 0.

#include <windows.h>

#include "app/shell/window_properties.h"
#include "ui/core/component_registry.h"
#include "ui/core/input_helpers.h"
#include "ui/core/private_messages.h"
#include "ui/core/window_support.h"
#include "ui/drawing/visual_state.h"
#include "ui/forms/form_properties.h"
#include "ui/forms/form_window_helpers.h"
#include "ui/forms/skin_form.h"

namespace {


int CaptureComponentOf(HWND window) {
  const RegistryEntry* entry = RegistryEntryOf(window);
  return entry ? entry->captureComponent : 0;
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

UserRoutine SkinForm::GetComponentEventHandler(int component, int event) {
  RegistryEntry* entry = RegistryEntryOf(binding.window);
  if (!entry || component < 1 || component > entry->ComponentCount()) return {};
  UiElement* element = ComponentElement(binding.window, component);
  const UserRoutine* routine = element ? element->GetEventHandler(event) : nullptr;
  // A copy: the routine may replace itself, or its component may go, while it runs.
  return routine ? *routine : UserRoutine{};
}

UserRoutine SkinForm::OwnEventHandler(int event) {
  const UserRoutine* routine = GetEventHandler(event);
  return routine ? *routine : UserRoutine{};
}

void SkinForm::SetComponentVisualState(int component, int state) {
  RegistryEntry* entry = RegistryEntryOf(binding.window);
  if (ComponentRecord* record = entry ? entry->Component(component) : nullptr) record->visualState = state;
}

void SkinForm::RouteMouseMove(HWND window, LPARAM lParam, WPARAM wParam) {
  // While a component holds the capture, the hot component and the states stay as they are.
  if (const int capture = CaptureComponentOf(window); capture > 0) {
    SendComponentMessage(capture, window, WM_MOUSEMOVE, wParam, lParam);
    return;
  }
  if (input.hot > 0) {
    RegistryEntry* entry = RegistryEntryOf(window);
    const ComponentRecord* record = entry ? entry->Component(input.hot) : nullptr;
    if (record && record->visible) SendComponentMessage(input.hot, window, WM_MOUSEMOVE, wParam, lParam);
  }
  const int previous = input.previousHot;
  const int hot = input.hot;
  if (previous == hot) return;
  // Recorded first: a component's handler that moves the mouse again sees the new pair.
  input.previousHot = hot;
  if (previous > 0) {
    SetComponentVisualState(previous, kVisualNormal);
    SendComponentMessage(previous, window, WM_MOUSELEAVE, wParam, lParam);
  }
  if (hot > 0) {
    SetComponentVisualState(hot, kVisualHot);
    SendComponentMessage(hot, window, WM_MOUSEHOVER, wParam, lParam);
  }
}

void SkinForm::ForwardMouseMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const int capture = CaptureComponentOf(window);
  const int target = capture > 0 ? capture : input.hot;
  if (target > 0) SendComponentMessage(target, window, message, wParam, lParam);
}

intptr_t SkinForm::OnLeftButtonDown(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  input.hot = HitTestComponents(MouseX(lParam), MouseY(lParam));
  input.pendingFocus = input.hot;
  const int capture = CaptureComponentOf(window);
  if (input.hot <= 0) {
    if (capture > 0) SetComponentVisualState(capture, kVisualNormal);
    if (input.focused > 0) SendComponentMessage(input.focused, window, WM_KILLFOCUS, 0, 0);
    input.hot = 0;
    input.focused = 0;
  } else if (capture > 0) {
    // A component holding the capture (a slider being dragged) takes every press.
    if (const UserRoutine routine = GetComponentEventHandler(capture, kEventLeftDown)) {
      const EventArgs args = MouseEventArgs(window, capture, lParam);
      SetComponentVisualState(capture, kVisualPressed);
      if (CallRoutineWithArgs(routine, args) == 0) return 0;
    }
    return SendComponentMessage(capture, window, message, wParam, lParam);
  }

  const int hit = input.hot;
  UserRoutine routine;
  if (hit > 0) {
    // The form's record of the focus counts only while its window has the keys.
    if (GetFocus() != window) input.focused = 0;
    routine = GetComponentEventHandler(hit, kEventLeftDown);
    const bool focusable = IsFocusableComponent(window, hit);
    if (focusable) SetFocus(window);
    if (focusable && hit != input.focused) {
      const int old = input.focused;
      input.focused = hit;
      if (old > 0 && IsFocusableComponent(window, old)) {
        SetComponentVisualState(old, kVisualNormal);
        SendComponentMessage(old, window, WM_KILLFOCUS, wParam, lParam);
      }
      SetComponentVisualState(hit, kVisualHot);
      SendComponentMessage(hit, window, WM_SETFOCUS, 1, lParam);
    }
    // A press on what takes no focus may drag the window, as a press on the form does.
    sizing.dragArmed = !focusable;
    SetComponentVisualState(hit, kVisualPressed);
    if (SendComponentMessage(hit, window, message, wParam, lParam) == 0) return 0;
  } else {
    routine = OwnEventHandler(kEventLeftDown);
    sizing.dragArmed = true;
  }
  if (!routine) return 1;
  return CallRoutineWithArgs(routine, MouseEventArgs(window, hit > 0 ? hit : WindowArg(window), lParam)) == 0 ? 0 : 1;
}

intptr_t SkinForm::OnLeftButtonUp(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (const int capture = CaptureComponentOf(window); capture > 0) {
    SendComponentMessage(capture, window, message, wParam, lParam);
    // A capture component's click is raised wherever the mouse is released.
    if (const UserRoutine click = GetComponentEventHandler(capture, kEventClick)) {
      CallRoutineWithArgs(click, {WindowArg(window), capture});
      ApplyPendingFocus();
      return 1;
    }
    const int hot = input.hot;
    const UserRoutine leftUp = hot > 0 ? GetComponentEventHandler(hot, kEventLeftUp) : UserRoutine{};
    if (hot > 0) SetComponentVisualState(hot, kVisualReleased);
    if (!leftUp) return 1;
    const EventArgs args = MouseEventArgs(window, hot, lParam);
    ApplyPendingFocus();
    return CallRoutineWithArgs(leftUp, args);
  }

  if (input.hot > 0) {
    const int hot = input.hot;
    SetComponentVisualState(hot, kVisualReleased);
    const UserRoutine leftUp = GetComponentEventHandler(hot, kEventLeftUp);
    if (SendComponentMessage(hot, window, message, wParam, lParam) == 0) {
      ApplyPendingFocus();
      return 0;
    }
    // A click needs the press to have focused this very component; left-up wins over it.
    if (input.focused == input.hot && !leftUp) {
      SendComponentMessage(input.hot, window, private_message::kClickNotice, wParam, lParam);
      const UserRoutine click = GetComponentEventHandler(input.hot, kEventClick);
      if (!click) return 1;
      CallRoutineWithArgs(click, {WindowArg(window), input.focused});
      // Focused again through the pending focus, unless the click made that impossible.
      input.focused = 0;
      ApplyPendingFocus();
      return 1;
    }
    if (!leftUp) return 1;
    const EventArgs args = MouseEventArgs(window, hot, lParam);
    ApplyPendingFocus();
    return CallRoutineWithArgs(leftUp, args);
  }

  const UserRoutine leftUp = OwnEventHandler(kEventLeftUp);
  if (input.focused == input.hot && !leftUp) {
    if (const UserRoutine click = OwnEventHandler(kEventClick)) {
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

void SkinForm::ApplyPendingFocus() {
  const int component = input.pendingFocus;
  if (component == 0) return;
  // Cleared first: the component's WM_SETFOCUS may ask for a new pending focus.
  input.pendingFocus = 0;
  SetFocusedComponent(component);
}

intptr_t SkinForm::RaiseHotButtonEvent(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int event) {
  if (input.hot > 0 && SendComponentMessage(input.hot, window, message, wParam, lParam) == 0) return 0;
  const int hot = input.hot;
  const UserRoutine routine = hot > 0 ? GetComponentEventHandler(hot, event) : OwnEventHandler(event);
  if (!routine) return 1;
  return CallRoutineWithArgs(routine, MouseEventArgs(window, hot > 0 ? hot : WindowArg(window), lParam)) == 0 ? 0 : 1;
}

intptr_t SkinForm::OnLeftDoubleClick(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return RaiseHotButtonEvent(window, message, wParam, lParam, kEventDoubleClick);
}

intptr_t SkinForm::OnRightButtonDown(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return RaiseHotButtonEvent(window, message, wParam, lParam, kEventRightDown);
}

intptr_t SkinForm::OnRightButtonUp(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return RaiseHotButtonEvent(window, message, wParam, lParam, kEventRightUp);
}

intptr_t SkinForm::OnRightDoubleClick(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return RaiseHotButtonEvent(window, message, wParam, lParam, kEventRightDoubleClick);
}

void SkinForm::OnMouseHover(HWND window, UINT, WPARAM, LPARAM) {
  if (const UserRoutine routine = OwnEventHandler(kEventMouseEnter)) CallRoutineWithArgs(routine, {WindowArg(window)});
}

void SkinForm::OnMouseLeave(HWND window, UINT, WPARAM, LPARAM) {
  if (const UserRoutine routine = OwnEventHandler(kEventMouseLeave)) CallRoutineWithArgs(routine, {WindowArg(window)});
}

void SkinForm::NotifyComponents(HWND window, UINT notice, WPARAM wParam, LPARAM lParam) {
  // Only a foreign host asks for these notices.
  if (ReadOwnProperty(window, kPassGeometryToComponentsProperty) <= 0) return;
  // A component's handler may change the list: it is read again by index each time.
  for (int component = 1;; ++component) {
    const RegistryEntry* entry = RegistryEntryOf(window);
    if (!entry || component > entry->ComponentCount()) break;
    SendComponentMessage(component, window, notice, wParam, lParam);
  }
}

void SkinForm::OnSize(HWND window, UINT, WPARAM wParam, LPARAM lParam) {
  const UserRoutine resized = OwnEventHandler(kEventResized);
  const int clientWidth = MouseX(lParam);
  const int clientHeight = MouseY(lParam);
  if (!sizing.anchoredComponents.empty() && sizing.anchoredComponents.front() > 0) {
    // A minimised form has no client area to lay its components out in.
    if (wParam != SIZE_MINIMIZED)
      SendToFormProcedure(window, form_message::kAnchorLayout3, static_cast<WPARAM>(clientWidth),
                          static_cast<LPARAM>(clientHeight));
  } else {
    NotifyComponents(window, private_message::kFormResized, wParam, lParam);
  }
  if (resized) CallRoutineWithArgs(resized, {WindowArg(window), clientWidth, clientHeight});
}

void SkinForm::OnMove(HWND window, UINT, WPARAM wParam, LPARAM lParam) {
  const UserRoutine moved = OwnEventHandler(kEventMoved);
  NotifyComponents(window, private_message::kFormMoved, wParam, lParam);
  if (moved) CallRoutineWithArgs(moved, {WindowArg(window), MouseX(lParam), MouseY(lParam)});
}
