// The form's window procedure: hook phase 0, the pre-dispatch step, the dispatch table,
// hook phase 1, forwarding to the active component, and the default procedure. A row that
// answers a value ends the message there.

#include <windows.h>
#include <shellapi.h>

#include <algorithm>

#include "app/shell/dropped_files.h"
#include "app/shell/threads.h"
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


}  // namespace

// One line per message, in message order.
const SkinForm::DispatchRow SkinForm::kDispatchTable[] = {
    {WM_NULL, &SkinForm::OnNullMessage},
    {WM_CREATE, &SkinForm::OnCreateMessage},
    {WM_DESTROY, &SkinForm::OnDestroyMessage},
    {WM_MOVE, &SkinForm::OnMoveMessage},
    {WM_SIZE, &SkinForm::OnSizeMessage},
    {WM_ACTIVATE, &SkinForm::OnActivate},
    {WM_SETFOCUS, &SkinForm::OnSetFocus},
    {WM_KILLFOCUS, &SkinForm::OnKillFocus},
    {WM_SETTEXT, &SkinForm::OnSetText},
    {WM_PAINT, &SkinForm::OnPaintMessage},
    {WM_CLOSE, &SkinForm::OnCloseMessage},
    {WM_QUERYOPEN, &SkinForm::OnQueryOpen},
    {WM_ERASEBKGND, &SkinForm::OnEraseBackground},
    {WM_SHOWWINDOW, &SkinForm::OnShowWindowMessage},
    {WM_SETCURSOR, &SkinForm::OnSetCursor},
    {WM_MOUSEACTIVATE, &SkinForm::OnMouseActivate},
    {WM_GETMINMAXINFO, &SkinForm::OnGetMinMaxInfo},
    {WM_WINDOWPOSCHANGING, &SkinForm::OnWindowPosChanging},
    {WM_WINDOWPOSCHANGED, &SkinForm::OnWindowPosChanged},
    {WM_NCDESTROY, &SkinForm::OnNcDestroyMessage},
    {WM_NCLBUTTONDOWN, &SkinForm::OnNcLeftButtonDown},
    {WM_KEYDOWN, &SkinForm::OnKeyDown},
    {WM_KEYUP, &SkinForm::OnKeyUp},
    {WM_CHAR, &SkinForm::ToFocusedComponent},
    {WM_SYSKEYDOWN, &SkinForm::OnKeyDown},
    {WM_SYSKEYUP, &SkinForm::OnKeyUp},
    {WM_IME_COMPOSITION, &SkinForm::ToFocusedComponent},
    {WM_SYSCOMMAND, &SkinForm::OnSysCommand},
    {WM_TIMER, &SkinForm::OnTimerMessage},
    {WM_MOUSEMOVE, &SkinForm::OnMouseMove},
    {WM_LBUTTONDOWN, &SkinForm::OnLeftDownMessage},
    {WM_LBUTTONUP, &SkinForm::OnLeftUpMessage},
    {WM_LBUTTONDBLCLK, &SkinForm::OnLeftDoubleClickMessage},
    {WM_RBUTTONDOWN, &SkinForm::OnRightButtonMessage},
    {WM_RBUTTONUP, &SkinForm::OnRightButtonMessage},
    {WM_RBUTTONDBLCLK, &SkinForm::OnRightButtonMessage},
    {WM_MOUSEWHEEL, &SkinForm::OnMouseWheel},
    {WM_CAPTURECHANGED, &SkinForm::OnCaptureChanged},
    {WM_EXITSIZEMOVE, &SkinForm::OnExitSizeMove},
    {WM_DROPFILES, &SkinForm::OnDropFiles},
    {WM_IME_CHAR, &SkinForm::OnImeChar},
    {WM_MOUSEHOVER, &SkinForm::OnMouseHoverMessage},
    {WM_MOUSELEAVE, &SkinForm::OnMouseLeaveMessage},
    {WM_HOTKEY, &SkinForm::ToFocusedComponent},
    {form_message::kFocusComponent, &SkinForm::OnFocusComponentRequest},
    {form_message::kGetBackgroundColor, &SkinForm::OnQuery},
    {form_message::kGetBackgroundAlpha, &SkinForm::OnQuery},
    {form_message::kGetFocused, &SkinForm::OnQuery},
    {private_message::kBackgroundChanged, &SkinForm::OnBackgroundChanged},
    {form_message::kGetHotComponent, &SkinForm::OnQuery},
    {private_message::kGetFocusedComponent, &SkinForm::OnQuery},
    {private_message::kSetFocusedComponent, &SkinForm::OnSetFocusedSilently},
    {form_message::kSetHotComponent, &SkinForm::OnSetHotSilently},
    // Reached only through SendToFormProcedure: the system's path drops them.
    {form_message::kGetUserText, &SkinForm::OnUserText},
    {form_message::kSetUserText, &SkinForm::OnUserText},
    {private_message::kRefreshGlow, &SkinForm::OnRefreshRequest},
    {form_message::kFocusAndRaise, &SkinForm::OnFocusAndRaise},
    {private_message::kApplyShadowStyle, &SkinForm::OnApplyShadowStyle},
    {private_message::kDrawHook, &SkinForm::OnDrawHookMessage},
    {private_message::kGetObjectBlock, &SkinForm::OnQuery},
    {private_message::kGetObjectAddress, &SkinForm::OnQuery},
    {private_message::kGetInstancePointer, &SkinForm::OnQuery},
    {form_message::kAnchorLayout1, &SkinForm::OnAnchorBase},
    {form_message::kAnchorLayout2, &SkinForm::OnAnchorComponent},
    {form_message::kAnchorLayout3, &SkinForm::OnAnchorLayout},
    {form_message::kSetMouseRestRoutine, &SkinForm::OnMouseRestRoutineMessage},
    {form_message::kApplyClassCursor, &SkinForm::OnClassCursor},
};

intptr_t SkinForm::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const FormMessage m{window, message, wParam, lParam};
  RunMessageHook(GetMessageHook(), GetMessageHookPhase(), 0, window, input.hot, message, wParam, lParam);
  if (const std::optional<intptr_t> answer = PreDispatch(m)) return *answer;

  const auto row = std::find_if(std::begin(kDispatchTable), std::end(kDispatchTable),
                                [message](const DispatchRow& r) { return r.message == message; });
  if (row != std::end(kDispatchTable))
    if (const std::optional<intptr_t> answer = (this->*(row->handler))(m)) return *answer;

  RunMessageHook(GetMessageHook(), GetMessageHookPhase(), 1, window, input.hot, message, wParam, lParam);
  input.lastMessage = message;
  RouteMessageToActiveComponent(window, message, wParam, lParam);
  return DefaultProcessing(m);
}

std::optional<intptr_t> SkinForm::PreDispatch(const FormMessage& m) {
  if (m.message == WM_LBUTTONDBLCLK) {
    // A double click in the caption zone toggles maximised and restored; the click goes on.
    if ((captionButtons.flags & kCaptionMaximize) && MouseY(m.lParam) <= caption.zoneHeight) {
      sizing.restoreMaximized = !sizing.restoreMaximized;
      if (sizing.restoreMaximized)
        Maximize();
      else
        Restore();
    }
    return std::nullopt;
  }
  if (m.message == form_message::kHasOwnCursor) return sizing.cursor ? 1 : 0;
  if (m.message == form_message::kGetHot) return input.hot;
  // Any other input stops the mouse-rest calls; a message right after a tick does not.
  if (handlers.mouseRest && input.mouseRestTimerRunning && m.message != WM_TIMER && m.message < 1000 &&
      input.lastMessage != WM_TIMER && m.message != WM_NCHITTEST) {
    KillTimer(binding.window, kMouseRestTimerId);
    input.mouseRestTimerRunning = false;
  }
  return std::nullopt;
}

intptr_t SkinForm::DefaultProcessing(const FormMessage& m) {
  if (binding.className.empty()) {
    // A taken-over window keeps its own procedure. Teardown takes the property away before
    // the last message gets here; the procedure still has it.
    auto procedure = reinterpret_cast<WNDPROC>(ReadOwnProperty(m.window, kFormProcedureProperty));
    if (!procedure && m.message == WM_NCDESTROY) procedure = binding.previousWindowProc;
    if (procedure) return CallWindowProcW(procedure, m.window, m.message, m.wParam, m.lParam);
  }
  return DefWindowProcW(m.window, m.message, m.wParam, m.lParam);
}

void SkinForm::SendToFocused(const FormMessage& m) {
  if (input.focused > 0) SendComponentMessage(input.focused, m.window, m.message, m.wParam, m.lParam);
}

std::optional<intptr_t> SkinForm::ToFocusedComponent(const FormMessage& m) {
  SendToFocused(m);
  return std::nullopt;
}

// ---- Life of the window ----

std::optional<intptr_t> SkinForm::OnNullMessage(const FormMessage&) {
  if (modal.modal && !modal.closePosted) PostMessageW(binding.window, WM_SYSCOMMAND, SC_CLOSE, 0);
  return std::nullopt;
}

std::optional<intptr_t> SkinForm::OnCreateMessage(const FormMessage& m) {
  OnCreate(m.window);
  if (handlers.create) CallRoutineWithArgs(handlers.create, {WindowArg(m.window)});
  return std::nullopt;
}

std::optional<intptr_t> SkinForm::OnDestroyMessage(const FormMessage& m) {
  if (const UserRoutine* routine = GetEventHandler(kEventDestroyed))
    CallRoutineWithArgs(*routine, {WindowArg(m.window)});
  // However the form goes, the windows a modal run disabled come back.
  EndModalRun();
  const int index = RegistryIndexOf(m.window);
  RegistryEntry* entry = RegistryEntryOf(m.window);
  if (!entry) return std::nullopt;
  // A component's teardown may change the list: it is read again by index each time.
  for (int component = 1;; ++component) {
    entry = ComponentRegistry->Entry(index);
    if (!entry || component > entry->ComponentCount()) break;
    const ComponentRecord* record = entry->Component(component);
    if (record->released || record->parentIndex != 0 || record->ownIndex <= 0) continue;
    SendComponentMessage(component, m.window, WM_DESTROY, 0, 0);
  }
  return std::nullopt;
}

std::optional<intptr_t> SkinForm::OnCloseMessage(const FormMessage& m) {
  if (OnClose(m.window, m.message, m.wParam, m.lParam) == 0) return 0;
  if (binding.previousWindowProc && binding.className.empty())
    SetProcedureProperty(m.window, binding.previousWindowProc);
  EndModalRun();
  if (handlers.closed) CallRoutineWithArgs(handlers.closed, {WindowArg(m.window)});
  return std::nullopt;
}

std::optional<intptr_t> SkinForm::OnNcDestroyMessage(const FormMessage& m) {
  if (binding.embedded && IsPresentedLayered(binding.owner)) {
    SendMessageW(binding.owner, private_message::kBackgroundChanged, 0, 0);
    PostMessageW(binding.owner, WM_PAINT, 0, 0);
  }
  OnNcDestroy(m.window);
  return std::nullopt;
}

std::optional<intptr_t> SkinForm::OnSetText(const FormMessage&) {
  DrawCaptionText(false);
  return std::nullopt;
}

// ---- Activation and focus ----

std::optional<intptr_t> SkinForm::OnActivate(const FormMessage& m) {
  input.lastMessage = WM_ACTIVATE;
  if (LOWORD(m.wParam) == WA_INACTIVE) {
    if (input.focused > 0) SendComponentMessage(input.focused, m.window, WM_KILLFOCUS, m.wParam, m.lParam);
    if (const UserRoutine* routine = GetEventHandler(kEventFocusLost))
      CallRoutineWithArgs(*routine, {WindowArg(m.window)});
  } else {
    if (input.focused > 0) {
      SetFocus(m.window);
      SendComponentMessage(input.focused, m.window, WM_SETFOCUS, m.wParam, m.lParam);
    }
    if (const UserRoutine* routine = GetEventHandler(kEventFocusGained))
      CallRoutineWithArgs(*routine, {WindowArg(m.window)});
  }
  return std::nullopt;
}

std::optional<intptr_t> SkinForm::OnSetFocus(const FormMessage& m) {
  input.lastMessage = WM_SETFOCUS;
  SetNumberProperty(binding.window, kPaintStateProperty, kOverrideNormal);
  SetForegroundWindow(m.window);
  if (GetFocus() != m.window) SetFocus(m.window);
  SendToFocused(m);
  if (HasGlowEffect(registryIndex, 0)) Refresh();
  return std::nullopt;
}

std::optional<intptr_t> SkinForm::OnKillFocus(const FormMessage& m) {
  SetNumberProperty(binding.window, kPaintStateProperty, kOverrideHover);
  SendToFocused(m);
  if (HasGlowEffect(registryIndex, 0)) Refresh();
  return std::nullopt;
}

std::optional<intptr_t> SkinForm::OnFocusComponentRequest(const FormMessage& m) {
  input.lastMessage = m.message;
  return SetFocusedComponent(static_cast<int>(m.wParam)) != 0 ? 1 : 0;
}

std::optional<intptr_t> SkinForm::OnFocusAndRaise(const FormMessage& m) {
  input.lastMessage = m.message;
  if (SetFocusedComponent(static_cast<int>(m.wParam)) == 0) return 0;
  SetForegroundWindow(m.window);
  SetFocus(m.window);
  input.pendingFocus = static_cast<int>(m.wParam);
  return 1;
}

std::optional<intptr_t> SkinForm::OnSetFocusedSilently(const FormMessage& m) {
  input.focused = static_cast<int>(m.wParam);
  return std::nullopt;
}

std::optional<intptr_t> SkinForm::OnSetHotSilently(const FormMessage& m) {
  input.hot = static_cast<int>(m.wParam);
  return std::nullopt;
}

// ---- Keys ----

std::optional<intptr_t> SkinForm::OnKeyDown(const FormMessage& m) {
  input.keyDownSeen = true;
  if (input.focused > 0) {
    if (SendComponentMessage(input.focused, m.window, m.message, m.wParam, m.lParam) == 0) {
      input.lastMessage = m.message;
      return 0;
    }
    return std::nullopt;
  }
  if (const UserRoutine* routine = GetEventHandler(kEventKeyDown)) {
    const EventArgs args{WindowArg(m.window), static_cast<intptr_t>(m.wParam), CurrentKeyFlags()};
    if (CallRoutineWithArgs(*routine, args) == 0) {
      input.lastMessage = m.message;
      return 0;
    }
  }
  return std::nullopt;
}

std::optional<intptr_t> SkinForm::OnKeyUp(const FormMessage& m) {
  if (input.focused > 0) {
    if (SendComponentMessage(input.focused, m.window, m.message, m.wParam, m.lParam) == 0) {
      input.lastMessage = m.message;
      return 0;
    }
  } else if (const UserRoutine* routine = GetEventHandler(kEventKeyUp)) {
    const int flags = CurrentKeyFlags();
    // A key-up whose key went down elsewhere raises nothing.
    if (input.keyDownSeen) {
      input.keyDownSeen = false;
      if (CallRoutineWithArgs(*routine, {WindowArg(m.window), static_cast<intptr_t>(m.wParam), flags}) == 0) {
        input.lastMessage = m.message;
        return 0;
      }
    }
  }
  if (m.wParam == VK_TAB) FocusNextComponent();
  return std::nullopt;
}

std::optional<intptr_t> SkinForm::OnImeChar(const FormMessage& m) {
  if (input.focused <= 0) return std::nullopt;
  SendToFocused(m);
  input.lastMessage = m.message;
  return 1;
}

// ---- System commands: wParam compared whole, so a command with a hit-test code is none of these ----

std::optional<intptr_t> SkinForm::OnSysCommand(const FormMessage& m) {
  switch (m.wParam) {
    case SC_MAXIMIZE:
      sizing.minimized = false;
      sizing.maximized = true;
      ShowMaximizeButtonAsRestore(true);
      FollowOwnerWithShadow(m.window, 0, 1);
      return std::nullopt;
    case SC_RESTORE:
      // Back from a minimised window the button never changed.
      if (!sizing.minimized) ShowMaximizeButtonAsRestore(false);
      sizing.minimized = false;
      sizing.maximized = sizing.restoreMaximized;
      FollowOwnerWithShadow(m.window, 1, 1);
      input.lastMessage = WM_SYSCOMMAND;
      // Neither the phase-1 hook nor the forwarding step sees a restore.
      return DefaultProcessing(m);
    case SC_MINIMIZE:
      sizing.restoreMaximized = sizing.maximized;
      sizing.minimized = true;
      sizing.maximized = false;
      FollowOwnerWithShadow(m.window, 0, 1);
      return std::nullopt;
    case SC_CLOSE:
      // The system menu, Alt+F4 and the taskbar close a form only through Close.
      if (!binding.closeRequested) {
        input.lastMessage = WM_SYSCOMMAND;
        return 1;
      }
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

std::optional<intptr_t> SkinForm::OnNcLeftButtonDown(const FormMessage& m) {
  if (!pictures.layered && sizing.maximized && HasDialogFrame(m.window) &&
      (m.wParam == HTLEFT || m.wParam == HTRIGHT || m.wParam == HTBOTTOM)) {
    input.lastMessage = m.message;
    return 0;
  }
  return std::nullopt;
}

// ---- Timers ----

std::optional<intptr_t> SkinForm::OnTimerMessage(const FormMessage& m) {
  if (crossFade.timerId != 0 && m.wParam == crossFade.timerId) {
    AdvanceBackgroundCrossFade();
  } else if (m.wParam == kMouseRestTimerId && input.mouseRestTimerRunning && handlers.mouseRest) {
    input.mouseRestElapsed += kMouseRestInterval;
    POINT at = GetMouseInClient(binding.window);
    if (input.hot > 0) {
      if (const ComponentRecord* record = ComponentRegistry->Component(registryIndex, input.hot)) {
        at.x -= record->rect.left;
        at.y -= record->rect.top;
      }
    }
    CallRoutineWithArgs(handlers.mouseRest, {WindowArg(binding.window), input.hot, at.x, at.y,
                                             input.mouseRestElapsed - static_cast<int>(kMouseRestInterval)});
  }
  return std::nullopt;
}

// ---- Mouse ----

std::optional<intptr_t> SkinForm::OnMouseMove(const FormMessage& m) {
  if (!input.hoverReported) {
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, m.window, 1};
    TrackMouseEvent(&track);
  }
  const RegistryEntry* entry = RegistryEntryOf(m.window);
  const bool captured = entry && entry->captureComponent > 0;
  if (!captured) {
    input.hot = HitTestComponents(MouseX(m.lParam), MouseY(m.lParam));
    if (!sizing.mouseCaptured && !sizing.dragArmed) OnBorderMouseMove(m.window, m.lParam);
  }
  RouteMouseMove(m.window, m.lParam, m.wParam);
  entry = RegistryEntryOf(m.window);
  if (entry && entry->captureComponent == 0 && sizing.dragArmed && m.wParam == MK_LBUTTON)
    OnBorderMouseDown(m.window, m.lParam);
  if (handlers.mouseRest && m.wParam == 0) {
    input.mouseRestElapsed = 0;
    if (!input.mouseRestTimerRunning)
      input.mouseRestTimerRunning = SetTimer(binding.window, kMouseRestTimerId, kMouseRestInterval, nullptr) != 0;
  }
  input.lastMouseButtons = m.wParam;
  input.lastMessage = WM_MOUSEMOVE;
  return std::nullopt;
}

std::optional<intptr_t> SkinForm::OnLeftDownMessage(const FormMessage& m) {
  input.hot = HitTestComponents(MouseX(m.lParam), MouseY(m.lParam));
  input.lastMessage = m.message;
  input.doubleClickPending = false;
  if (OnLeftButtonDown(m.window, m.message, m.wParam, m.lParam) == 0) return 0;
  return std::nullopt;
}

std::optional<intptr_t> SkinForm::OnLeftUpMessage(const FormMessage& m) {
  if (binding.previousWindowProc &&
      ReadOwnProperty(m.window, kFormProcedureProperty) != reinterpret_cast<intptr_t>(binding.previousWindowProc))
    SetProcedureProperty(m.window, binding.previousWindowProc);
  // The button-up that ends a double click is not the form's.
  if (input.doubleClickPending) return std::nullopt;
  sizing.dragArmed = false;
  input.lastMessage = m.message;
  if (OnLeftButtonUp(m.window, m.message, m.wParam, m.lParam) == 0) return 0;
  return std::nullopt;
}

std::optional<intptr_t> SkinForm::OnLeftDoubleClickMessage(const FormMessage& m) {
  input.lastMessage = m.message;
  input.doubleClickPending = true;
  if (OnLeftDoubleClick(m.window, m.message, m.wParam, m.lParam) == 0) return 0;
  return std::nullopt;
}

std::optional<intptr_t> SkinForm::OnRightButtonMessage(const FormMessage& m) {
  input.lastMessage = m.message;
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

std::optional<intptr_t> SkinForm::OnMouseWheel(const FormMessage& m) {
  ForwardMouseMessage(m.window, m.message, m.wParam, m.lParam);
  return std::nullopt;
}

std::optional<intptr_t> SkinForm::OnCaptureChanged(const FormMessage& m) {
  // The end of a system move or size loop becomes the form's button-up.
  if (input.lastMessage == WM_MOVING) {
    sizing.dragArmed = false;
    OnLeftButtonUp(m.window, m.message, m.wParam, m.lParam);
  }
  if (input.lastMessage == WM_SYSCOMMAND && sizing.dragArmed && !IsKeyDown(VK_LBUTTON) &&
      !input.doubleClickPending) {
    sizing.dragArmed = false;
    OnLeftButtonUp(m.window, m.message, m.wParam, m.lParam);
  }
  return std::nullopt;
}

std::optional<intptr_t> SkinForm::OnExitSizeMove(const FormMessage&) {
  sizing.dragArmed = false;
  return std::nullopt;
}

std::optional<intptr_t> SkinForm::OnSetCursor(const FormMessage& m) {
  input.lastMessage = WM_SETCURSOR;
  SendToFocused(m);
  return std::nullopt;
}

std::optional<intptr_t> SkinForm::OnMouseActivate(const FormMessage& m) {
  if (PopupMenuShown) {
    PopupMenuShown = false;
    SetActiveWindow(reinterpret_cast<HWND>(m.wParam));
  }
  return std::nullopt;
}

std::optional<intptr_t> SkinForm::OnMouseHoverMessage(const FormMessage& m) {
  input.hoverReported = true;
  if (sizing.cursor &&
      reinterpret_cast<HCURSOR>(GetClassLongPtrW(binding.window, GCLP_HCURSOR)) != sizing.cursor) {
    SetClassLongPtrW(binding.window, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(sizing.cursor));
    SetCursor(sizing.cursor);
  }
  OnMouseHover(m.window, m.message, m.wParam, m.lParam);
  return std::nullopt;
}

std::optional<intptr_t> SkinForm::OnMouseLeaveMessage(const FormMessage& m) {
  input.hoverReported = false;
  sizing.dragArmed = false;
  if (const RegistryEntry* entry = RegistryEntryOf(binding.window); entry && entry->captureComponent > 0)
    SendComponentMessage(entry->captureComponent, binding.window, WM_MOUSELEAVE, m.wParam, m.lParam);
  ReleaseComponentCapture(binding.window);
  OnMouseLeave(m.window, m.message, m.wParam, m.lParam);
  SetMouseCapture(nullptr, 0, binding.window);
  input.hot = 0;
  RouteMouseMove(m.window, m.lParam, m.wParam);
  return std::nullopt;
}

// ---- Dropped files ----

std::optional<intptr_t> SkinForm::OnDropFiles(const FormMessage& m) {
  // Any process can post this with any handle: only a form that takes drops reads one, only a
  // well-formed list in a global block of this process is read and freed, anything else is left
  // alone.
  if (!(GetWindowLongPtrW(m.window, GWL_EXSTYLE) & WS_EX_ACCEPTFILES)) return 0;
  const auto drop = reinterpret_cast<HDROP>(m.wParam);
  const std::optional<std::vector<std::wstring>> names = ReadDroppedFiles(drop);
  if (!names) return 0;
  DragFinish(drop);
  if (handlers.fileDrop && !names->empty()) {
    const POINT at = GetPointFromParam(Left(), Top(), 0, 0, 0);
    input.hot = HitTestComponents(at.x, at.y);
    // Nothing pumps messages meanwhile: a drop posted during the delivery waits its turn.
    for (const std::wstring& name : *names) {
      const FileDropRoutine routine = handlers.fileDrop;  // the routine may replace itself
      if (!routine) break;
      // A name the program's code page cannot hold would name another file.
      if (const std::optional<std::string> text = FromWideExact(name); text && !text->empty())
        routine(m.window, *text, input.hot);
    }
  }
  input.lastMessage = WM_DROPFILES;
  return WM_DROPFILES;
}

// ---- Private queries and requests ----

std::optional<intptr_t> SkinForm::OnQuery(const FormMessage& m) {
  switch (m.message) {
    case form_message::kGetBackgroundColor: return static_cast<intptr_t>(static_cast<int32_t>(background.color));
    case form_message::kGetBackgroundAlpha: return background.alpha;
    case form_message::kGetFocused: return GetFocusedComponent();
    case form_message::kGetHotComponent: return input.hot;
    case private_message::kGetFocusedComponent: return input.focused;
    // In-process only: the form object itself.
    case private_message::kGetObjectBlock:
    case private_message::kGetObjectAddress:
    case private_message::kGetInstancePointer: return reinterpret_cast<intptr_t>(this);
    default: return std::nullopt;
  }
}

std::optional<intptr_t> SkinForm::OnBackgroundChanged(const FormMessage& m) {
  pictures.paintPending = true;
  input.lastMessage = m.message;
  return 0;
}

std::optional<intptr_t> SkinForm::OnUserText(const FormMessage& m) {
  if (m.message == form_message::kGetUserText) return reinterpret_cast<intptr_t>(userText.c_str());
  userText = m.wParam ? std::string(reinterpret_cast<const char*>(m.wParam)) : std::string();
  return std::nullopt;
}

std::optional<intptr_t> SkinForm::OnRefreshRequest(const FormMessage& m) {
  if (m.lParam == 1) MoveAndResize();
  Refresh(m.wParam == 1);
  return std::nullopt;
}

std::optional<intptr_t> SkinForm::OnDrawHookMessage(const FormMessage& m) {
  // Reading only: a hook routine is set through SetDrawHook, never by a message.
  if (m.wParam != 0) return std::nullopt;
  if (m.lParam == 1) return GetDrawHookEnabled() ? 1 : 0;
  return GetDrawHook() ? reinterpret_cast<intptr_t>(&GetDrawHook()) : 0;
}

std::optional<intptr_t> SkinForm::OnMouseRestRoutineMessage(const FormMessage& m) {
  // Only clearing: the routine is set through SetMouseRestRoutine.
  if (m.wParam == 0) handlers.mouseRest = nullptr;
  return std::nullopt;
}

std::optional<intptr_t> SkinForm::OnClassCursor(const FormMessage&) {
  SetClassLongPtrW(binding.window, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(sizing.cursor));
  return std::nullopt;
}
