// The input messages of the form's window: activation and keyboard focus, keys and
// characters, the mouse, the mouse-rest routine, dropped files and the private requests about
// the focused and the hot component.

#include "ui/forms/form_input.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <string>
#include <utility>

#include "app/shell/dropped_files.h"
#include "app/shell/text.h"
#include "app/shell/threads.h"
#include "app/shell/window_properties.h"
#include "ui/core/component_registry.h"
#include "ui/core/input_helpers.h"
#include "ui/core/private_messages.h"
#include "ui/core/ui_library.h"
#include "ui/core/window_support.h"
#include "ui/drawing/visual_state.h"
#include "ui/forms/form_properties.h"
#include "ui/forms/form_window_helpers.h"
#include "ui/forms/skin_form.h"

// ---- Bookkeeping ----

void FormInput::StopMouseRestOnInput(const FormMessage& m) {
  if (form_.MouseRestRoutine() && state_.mouseRestTimerRunning && m.message != WM_TIMER && m.message < 1000 &&
      kept_.lastMessage != WM_TIMER && m.message != WM_NCHITTEST) {
    KillTimer(form_.WindowHandle(), kMouseRestTimerId);
    state_.mouseRestTimerRunning = false;
  }
}

void FormInput::StopMouseRest(HWND window) {
  if (state_.mouseRestTimerRunning) KillTimer(window, kMouseRestTimerId);
  state_.mouseRestTimerRunning = false;
}

void FormInput::SendToFocused(const FormMessage& m) {
  if (state_.focused > 0) SendComponentMessage(state_.focused, m.window, m.message, m.wParam, m.lParam);
}

intptr_t FormInput::RouteMessageToActiveComponent(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const RegistryEntry* entry = RegistryEntryOf(window);
  if (!entry) return 0;
  if (std::find(ForwardedMessages.begin(), ForwardedMessages.end(), message) == ForwardedMessages.end()) return 0;
  int receiver = state_.mouseHolder;
  if (receiver <= 0) receiver = state_.focused;
  if (receiver <= 0) receiver = state_.hot;
  if (receiver <= 0) return 0;
  SendComponentMessage(receiver, window, message, wParam, lParam);
  return 0;
}

// ---- Activation and focus ----

FormAnswer FormInput::OnActivate(const FormMessage& m) {
  kept_.lastMessage = WM_ACTIVATE;
  if (LOWORD(m.wParam) == WA_INACTIVE) {
    if (state_.focused > 0) SendComponentMessage(state_.focused, m.window, WM_KILLFOCUS, m.wParam, m.lParam);
    if (const UserRoutine* routine = form_.GetEventHandler(kEventFocusLost))
      CallRoutineWithArgs(*routine, {WindowArg(m.window)});
  } else {
    if (state_.focused > 0) {
      SetFocus(m.window);
      SendComponentMessage(state_.focused, m.window, WM_SETFOCUS, m.wParam, m.lParam);
    }
    if (const UserRoutine* routine = form_.GetEventHandler(kEventFocusGained))
      CallRoutineWithArgs(*routine, {WindowArg(m.window)});
  }
  return std::nullopt;
}

FormAnswer FormInput::OnSetFocus(const FormMessage& m) {
  kept_.lastMessage = WM_SETFOCUS;
  SetNumberProperty(form_.WindowHandle(), kPaintStateProperty, kOverrideNormal);
  SetForegroundWindow(m.window);
  if (GetFocus() != m.window) SetFocus(m.window);
  SendToFocused(m);
  if (HasGlowEffect(form_.RegistryIndex(), 0)) form_.Refresh();
  return std::nullopt;
}

FormAnswer FormInput::OnKillFocus(const FormMessage& m) {
  SetNumberProperty(form_.WindowHandle(), kPaintStateProperty, kOverrideHover);
  SendToFocused(m);
  if (HasGlowEffect(form_.RegistryIndex(), 0)) form_.Refresh();
  return std::nullopt;
}

// ---- What the components ask ----

bool FormInput::RequestFocus(int component, bool activate) {
  if (SetFocusedComponent(component) == 0) return false;
  if (activate) {
    HWND window = form_.WindowHandle();
    SetForegroundWindow(window);
    SetFocus(window);
    kept_.pendingFocus = component;
  }
  return true;
}

void FormInput::DropFocus(int component) {
  if (component != 0 && state_.focused == component) state_.focused = 0;
}

void FormInput::ForgetComponent(int component) {
  ReleaseMouse(component);
  DropFocus(component);
  if (component != 0 && state_.hot == component) state_.hot = 0;
}

void FormInput::BackgroundChanged() { form_.Painting().MarkPaintPending(); }

void FormInput::InvalidateArea(const RECT& area) { form_.Painting().PresentArea(area); }

void FormInput::RepaintFromCache() { form_.Painting().PresentAgain(); }

void FormInput::Refresh(bool rebuild, bool replace) { form_.RefreshRequest(rebuild, replace); }

void FormInput::ApplyShadowStyle() {
  if (HWND window = form_.WindowHandle()) form_.Frame().ApplyShadowStyle(window);
}

void FormInput::CaptureMouse(int component) {
  if (component <= 0) return ReleaseMouse(0);
  HWND window = form_.WindowHandle();
  if (!RegistryEntryOf(window)) return;
  state_.mouseHolder = component;
  if (GetCapture() != window) SetCapture(window);
}

void FormInput::ReleaseMouse(int component) {
  HWND window = form_.WindowHandle();
  if (state_.mouseHolder == 0) return;
  if (component != 0 && state_.mouseHolder != component) return;
  state_.mouseHolder = 0;
  // The form's own capture (its window drag) is not the component's to end.
  if (kept_.mouseCaptured || GetCapture() != window) return;
  ReleaseCapture();
  // Let go outside the form, the pointer leaves it now: the leave comes as a message.
  TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, window, 0};
  TrackMouseEvent(&track);
}

// ---- The same, asked by message ----

FormAnswer FormInput::OnFocusComponentRequest(const FormMessage& m) {
  kept_.lastMessage = m.message;
  return RequestFocus(static_cast<int>(m.wParam), false) ? 1 : 0;
}

FormAnswer FormInput::OnFocusAndRaise(const FormMessage& m) {
  kept_.lastMessage = m.message;
  return RequestFocus(static_cast<int>(m.wParam), true) ? 1 : 0;
}

FormAnswer FormInput::OnFocusQuery(const FormMessage&) { return state_.focused; }

FormAnswer FormInput::OnHotQuery(const FormMessage&) { return state_.hot; }

FormAnswer FormInput::OnSetFocusedSilently(const FormMessage& m) {
  state_.focused = static_cast<int>(m.wParam);
  return std::nullopt;
}

FormAnswer FormInput::OnSetHotSilently(const FormMessage& m) {
  state_.hot = static_cast<int>(m.wParam);
  return std::nullopt;
}

// ---- Keys ----

FormAnswer FormInput::OnKeyDown(const FormMessage& m) {
  kept_.keyDownSeen = true;
  if (state_.focused > 0) {
    if (SendComponentMessage(state_.focused, m.window, m.message, m.wParam, m.lParam) == 0) {
      kept_.lastMessage = m.message;
      return 0;
    }
    return std::nullopt;
  }
  if (const UserRoutine* routine = form_.GetEventHandler(kEventKeyDown)) {
    const EventArgs args{WindowArg(m.window), static_cast<intptr_t>(m.wParam), CurrentKeyFlags()};
    if (CallRoutineWithArgs(*routine, args) == 0) {
      kept_.lastMessage = m.message;
      return 0;
    }
  }
  return std::nullopt;
}

FormAnswer FormInput::OnKeyUp(const FormMessage& m) {
  if (state_.focused > 0) {
    if (SendComponentMessage(state_.focused, m.window, m.message, m.wParam, m.lParam) == 0) {
      kept_.lastMessage = m.message;
      return 0;
    }
  } else if (const UserRoutine* routine = form_.GetEventHandler(kEventKeyUp)) {
    const int flags = CurrentKeyFlags();
    // A key-up whose key went down elsewhere raises nothing.
    if (kept_.keyDownSeen) {
      kept_.keyDownSeen = false;
      if (CallRoutineWithArgs(*routine, {WindowArg(m.window), static_cast<intptr_t>(m.wParam), flags}) == 0) {
        kept_.lastMessage = m.message;
        return 0;
      }
    }
  }
  if (m.wParam == VK_TAB) FocusNextComponent();
  return std::nullopt;
}

FormAnswer FormInput::ToFocusedComponent(const FormMessage& m) {
  SendToFocused(m);
  return std::nullopt;
}

FormAnswer FormInput::OnImeComposition(const FormMessage& m) {
  if (state_.focused <= 0) return std::nullopt;
  // A component that took the result itself answers 0: the system must not type it again.
  if (SendComponentMessage(state_.focused, m.window, m.message, m.wParam, m.lParam) == 0) return 0;
  return std::nullopt;
}

FormAnswer FormInput::OnImeChar(const FormMessage& m) {
  if (state_.focused <= 0) return std::nullopt;
  SendToFocused(m);
  kept_.lastMessage = m.message;
  return 1;
}

// ---- Mouse ----

FormAnswer FormInput::OnSetCursor(const FormMessage& m) {
  kept_.lastMessage = WM_SETCURSOR;
  SendToFocused(m);
  return std::nullopt;
}

FormAnswer FormInput::OnMouseActivate(const FormMessage& m) {
  if (PopupMenuShown) {
    PopupMenuShown = false;
    SetActiveWindow(reinterpret_cast<HWND>(m.wParam));
  }
  return std::nullopt;
}

FormAnswer FormInput::OnMouseMove(const FormMessage& m) {
  state_.pointerInside = true;
  if (!state_.hoverReported) {
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, m.window, 1};
    TrackMouseEvent(&track);
  }
  FormFrame& frame = form_.Frame();
  const bool captured = state_.mouseHolder > 0;
  if (!captured) {
    state_.hot = HitTestComponents(MouseX(m.lParam), MouseY(m.lParam));
    if (!kept_.mouseCaptured && !frame.IsDragArmed()) frame.OnBorderMouseMove(m.window, m.lParam);
  }
  RouteMouseMove(m.window, m.lParam, m.wParam);
  if (state_.mouseHolder == 0 && frame.IsDragArmed() && m.wParam == MK_LBUTTON)
    frame.OnBorderMouseDown(m.window, m.lParam);
  if (form_.MouseRestRoutine() && m.wParam == 0) {
    kept_.mouseRestElapsed = 0;
    if (!state_.mouseRestTimerRunning)
      state_.mouseRestTimerRunning =
          SetTimer(form_.WindowHandle(), kMouseRestTimerId, kMouseRestInterval, nullptr) != 0;
  }
  kept_.lastMouseButtons = m.wParam;
  kept_.lastMessage = WM_MOUSEMOVE;
  return std::nullopt;
}

FormAnswer FormInput::OnLeftDownMessage(const FormMessage& m) {
  state_.hot = HitTestComponents(MouseX(m.lParam), MouseY(m.lParam));
  kept_.lastMessage = m.message;
  kept_.doubleClickPending = false;
  if (OnLeftButtonDown(m.window, m.message, m.wParam, m.lParam) == 0) return 0;
  return std::nullopt;
}

FormAnswer FormInput::OnLeftUpMessage(const FormMessage& m) {
  form_.KeepProcedureProperty(m.window);
  // The button-up that ends a double click is not the form's.
  if (kept_.doubleClickPending) return std::nullopt;
  form_.Frame().ArmDrag(false);
  kept_.lastMessage = m.message;
  if (OnLeftButtonUp(m.window, m.message, m.wParam, m.lParam) == 0) return 0;
  return std::nullopt;
}

FormAnswer FormInput::OnLeftDoubleClickMessage(const FormMessage& m) {
  // A double click in the caption zone toggles maximised and restored; the click goes on.
  form_.Placement().ToggleOnCaptionDoubleClick(MouseY(m.lParam));
  kept_.lastMessage = m.message;
  kept_.doubleClickPending = true;
  if (OnLeftDoubleClick(m.window, m.message, m.wParam, m.lParam) == 0) return 0;
  return std::nullopt;
}

FormAnswer FormInput::OnRightButtonMessage(const FormMessage& m) {
  kept_.lastMessage = m.message;
  intptr_t result = 1;
  if (m.message == WM_RBUTTONDOWN)
    result = OnRightButtonDown(m.window, m.message, m.wParam, m.lParam);
  else if (m.message == WM_RBUTTONUP)
    result = OnRightButtonUp(m.window, m.message, m.wParam, m.lParam);
  else
    result = OnRightDoubleClick(m.window, m.message, m.wParam, m.lParam);
  if (result == 0) return 0;
  return std::nullopt;
}

FormAnswer FormInput::OnMouseWheel(const FormMessage& m) {
  ForwardMouseMessage(m.window, m.message, m.wParam, m.lParam);
  return std::nullopt;
}

FormAnswer FormInput::OnCaptureChanged(const FormMessage& m) {
  // The system gave the mouse to another window: the component that held it is told it lost it.
  if (state_.mouseHolder > 0 && GetCapture() != m.window) {
    const int holder = std::exchange(state_.mouseHolder, 0);
    SendComponentMessage(holder, m.window, WM_CAPTURECHANGED, 0, m.lParam);
  }
  FormFrame& frame = form_.Frame();
  // The end of a system move or size loop becomes the form's button-up.
  if (kept_.lastMessage == WM_MOVING) {
    frame.ArmDrag(false);
    OnLeftButtonUp(m.window, m.message, m.wParam, m.lParam);
  }
  if (kept_.lastMessage == WM_SYSCOMMAND && frame.IsDragArmed() && !IsKeyDown(VK_LBUTTON) &&
      !kept_.doubleClickPending) {
    frame.ArmDrag(false);
    OnLeftButtonUp(m.window, m.message, m.wParam, m.lParam);
  }
  return std::nullopt;
}

FormAnswer FormInput::OnMouseHoverMessage(const FormMessage& m) {
  state_.hoverReported = true;
  form_.Frame().ShowFormCursorOnHover();
  OnMouseHover(m.window);
  return std::nullopt;
}

FormAnswer FormInput::OnMouseLeaveMessage(const FormMessage& m) {
  HWND window = form_.WindowHandle();
  state_.hoverReported = false;
  state_.pointerInside = false;
  // A component that holds the mouse keeps it outside the form until it lets it go.
  if (state_.mouseHolder > 0 && GetCapture() == window) return std::nullopt;
  form_.Frame().ArmDrag(false);
  if (state_.mouseHolder > 0) SendComponentMessage(state_.mouseHolder, window, WM_MOUSELEAVE, m.wParam, m.lParam);
  ReleaseMouse(0);
  OnMouseLeave(m.window);
  SetMouseCapture(nullptr, 0, window);
  state_.hot = 0;
  RouteMouseMove(m.window, m.lParam, m.wParam);
  return std::nullopt;
}

FormAnswer FormInput::OnMouseRestTimer(const FormMessage& m) {
  const UserRoutine& routine = form_.MouseRestRoutine();
  if (m.wParam != kMouseRestTimerId || !state_.mouseRestTimerRunning || !routine) return std::nullopt;
  HWND window = form_.WindowHandle();
  kept_.mouseRestElapsed += kMouseRestInterval;
  POINT at = GetMouseInClient(window);
  if (state_.hot > 0) {
    if (const ComponentRecord* record = ComponentRegistry->Component(form_.RegistryIndex(), state_.hot)) {
      at.x -= record->FormRect().left;
      at.y -= record->FormRect().top;
    }
  }
  CallRoutineWithArgs(routine, {WindowArg(window), state_.hot, at.x, at.y,
                                kept_.mouseRestElapsed - static_cast<int>(kMouseRestInterval)});
  return std::nullopt;
}

// ---- Dropped files ----

FormAnswer FormInput::OnDropFiles(const FormMessage& m) {
  // Any process can post this with any handle: only a form that takes drops reads one, only a
  // well-formed list in a global block of this process is read and freed, anything else is left
  // alone.
  if (!(GetWindowLongPtrW(m.window, GWL_EXSTYLE) & WS_EX_ACCEPTFILES)) return 0;
  const auto drop = reinterpret_cast<HDROP>(m.wParam);
  const std::optional<std::vector<std::wstring>> names = ReadDroppedFiles(drop);
  if (!names) return 0;
  DragFinish(drop);
  if (form_.GetFileDropRoutine() && !names->empty()) {
    const POINT at = GetPointFromParam(form_.Left(), form_.Top(), 0, 0, 0);
    state_.hot = HitTestComponents(at.x, at.y);
    // Nothing pumps messages meanwhile: a drop posted during the delivery waits its turn.
    for (const std::wstring& name : *names) {
      const FileDropRoutine routine = form_.GetFileDropRoutine();  // the routine may replace itself
      if (!routine) break;
      // A name the program's code page cannot hold would name another file.
      if (const std::optional<std::string> text = FromWideExact(name); text && !text->empty())
        routine(m.window, *text, state_.hot);
    }
  }
  kept_.lastMessage = WM_DROPFILES;
  return WM_DROPFILES;
}
