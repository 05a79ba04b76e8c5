// The form's window procedure: hook phase 0, the input bookkeeping, a derived form's own
// handling, the dispatch table, hook phase 1, forwarding to the active component, and the
// default procedure; then the pointer's messages go on to the components' tips. Each row of
// the table names the part that handles its message; a row that answers a value ends the
// message there.

#include <windows.h>

#include <algorithm>

#include "app/shell/window_properties.h"
#include "ui/controls/tool_tip.h"
#include "ui/core/component_registry.h"
#include "ui/core/private_messages.h"
#include "ui/core/window_support.h"
#include "ui/forms/form_properties.h"
#include "ui/forms/form_window_helpers.h"
#include "ui/forms/skin_form.h"

namespace {

template <typename>
struct MemberOf;
template <typename Class, typename Result, typename... Arguments>
struct MemberOf<Result (Class::*)(Arguments...)> {
  using Type = Class;
};

SkinForm& PartOf(SkinForm& form, SkinForm*) { return form; }
FormInput& PartOf(SkinForm& form, FormInput*) { return form.Input(); }
FormPainting& PartOf(SkinForm& form, FormPainting*) { return form.Painting(); }
FormBackground& PartOf(SkinForm& form, FormBackground*) { return form.Background(); }
FormCaption& PartOf(SkinForm& form, FormCaption*) { return form.Caption(); }
FormFrame& PartOf(SkinForm& form, FormFrame*) { return form.Frame(); }
FormPlacement& PartOf(SkinForm& form, FormPlacement*) { return form.Placement(); }

}  // namespace

template <auto handler>
FormAnswer SkinForm::Run(SkinForm& form, const FormMessage& m) {
  using Part = typename MemberOf<decltype(handler)>::Type;
  return (PartOf(form, static_cast<Part*>(nullptr)).*handler)(m);
}

// One line per message, in message order.
const SkinForm::DispatchRow SkinForm::kDispatchTable[] = {
    {WM_NULL, Run<&SkinForm::OnNullMessage>},
    {WM_CREATE, Run<&SkinForm::OnCreateMessage>},
    {WM_DESTROY, Run<&SkinForm::OnDestroyMessage>},
    {WM_MOVE, Run<&FormPlacement::OnMoveMessage>},
    {WM_SIZE, Run<&FormPlacement::OnSizeMessage>},
    {WM_ACTIVATE, Run<&FormInput::OnActivate>},
    {WM_SETFOCUS, Run<&FormInput::OnSetFocus>},
    {WM_KILLFOCUS, Run<&FormInput::OnKillFocus>},
    {WM_SETTEXT, Run<&FormCaption::OnSetText>},
    {WM_PAINT, Run<&FormPainting::OnPaintMessage>},
    {WM_CLOSE, Run<&SkinForm::OnCloseMessage>},
    {WM_QUERYOPEN, Run<&FormPlacement::OnQueryOpen>},
    {WM_ERASEBKGND, Run<&FormPainting::OnEraseBackground>},
    {WM_SHOWWINDOW, Run<&FormPainting::OnShowWindowMessage>},
    {WM_SETCURSOR, Run<&FormInput::OnSetCursor>},
    {WM_MOUSEACTIVATE, Run<&FormInput::OnMouseActivate>},
    {WM_GETMINMAXINFO, Run<&FormPlacement::OnGetMinMaxInfo>},
    {WM_WINDOWPOSCHANGING, Run<&FormPlacement::OnWindowPosChanging>},
    {WM_WINDOWPOSCHANGED, Run<&FormPlacement::OnWindowPosChanged>},
    {WM_NCDESTROY, Run<&SkinForm::OnNcDestroyMessage>},
    {WM_NCLBUTTONDOWN, Run<&FormPlacement::OnNcLeftButtonDown>},
    {WM_KEYDOWN, Run<&FormInput::OnKeyDown>},
    {WM_KEYUP, Run<&FormInput::OnKeyUp>},
    {WM_CHAR, Run<&FormInput::ToFocusedComponent>},
    {WM_SYSKEYDOWN, Run<&FormInput::OnKeyDown>},
    {WM_SYSKEYUP, Run<&FormInput::OnKeyUp>},
    {WM_IME_STARTCOMPOSITION, Run<&FormInput::ToFocusedComponent>},
    {WM_IME_ENDCOMPOSITION, Run<&FormInput::ToFocusedComponent>},
    {WM_IME_COMPOSITION, Run<&FormInput::OnImeComposition>},
    {WM_SYSCOMMAND, Run<&SkinForm::OnSysCommand>},
    {WM_TIMER, Run<&SkinForm::OnTimerMessage>},
    {WM_MOUSEMOVE, Run<&FormInput::OnMouseMove>},
    {WM_LBUTTONDOWN, Run<&FormInput::OnLeftDownMessage>},
    {WM_LBUTTONUP, Run<&FormInput::OnLeftUpMessage>},
    {WM_LBUTTONDBLCLK, Run<&FormInput::OnLeftDoubleClickMessage>},
    {WM_RBUTTONDOWN, Run<&FormInput::OnRightButtonMessage>},
    {WM_RBUTTONUP, Run<&FormInput::OnRightButtonMessage>},
    {WM_RBUTTONDBLCLK, Run<&FormInput::OnRightButtonMessage>},
    {WM_MOUSEWHEEL, Run<&FormInput::OnMouseWheel>},
    {WM_CAPTURECHANGED, Run<&FormInput::OnCaptureChanged>},
    {WM_EXITSIZEMOVE, Run<&FormFrame::OnExitSizeMove>},
    {WM_DROPFILES, Run<&FormInput::OnDropFiles>},
    {WM_IME_SETCONTEXT, Run<&FormInput::ToFocusedComponent>},
    {WM_IME_NOTIFY, Run<&FormInput::ToFocusedComponent>},
    {WM_IME_CHAR, Run<&FormInput::OnImeChar>},
    {WM_MOUSEHOVER, Run<&FormInput::OnMouseHoverMessage>},
    {WM_MOUSELEAVE, Run<&FormInput::OnMouseLeaveMessage>},
    {WM_HOTKEY, Run<&FormInput::ToFocusedComponent>},
    {private_message::kFocusComponent, Run<&FormInput::OnFocusComponentRequest>},
    {private_message::kGetBackgroundColor, Run<&FormBackground::OnColorQuery>},
    {private_message::kGetBackgroundAlpha, Run<&FormBackground::OnAlphaQuery>},
    {private_message::kGetFocusedComponent, Run<&FormInput::OnFocusQuery>},
    {private_message::kBackgroundChanged, Run<&FormPainting::OnBackgroundChanged>},
    {private_message::kGetHotComponent, Run<&FormInput::OnHotQuery>},
    {private_message::kReadFocusedField, Run<&FormInput::OnFocusQuery>},
    {private_message::kWriteFocusedField, Run<&FormInput::OnSetFocusedSilently>},
    {private_message::kWriteHotField, Run<&FormInput::OnSetHotSilently>},
    // Reached only through SendToFormProcedure: the system's path drops them.
    {private_message::kGetUserText, Run<&SkinForm::OnUserText>},
    {private_message::kSetUserText, Run<&SkinForm::OnUserText>},
    {private_message::kHasOwnCursor, Run<&FormFrame::OnHasOwnCursor>},
    {private_message::kRefreshGlow, Run<&SkinForm::OnRefreshRequest>},
    {private_message::kFocusAndRaise, Run<&FormInput::OnFocusAndRaise>},
    {private_message::kApplyShadowStyle, Run<&FormFrame::OnApplyShadowStyle>},
    {private_message::kDrawHook, Run<&SkinForm::OnDrawHookMessage>},
    {private_message::kGetObjectBlock, Run<&SkinForm::OnObjectQuery>},
    {private_message::kGetObjectAddress, Run<&SkinForm::OnObjectQuery>},
    {private_message::kGetInstancePointer, Run<&SkinForm::OnObjectQuery>},
    {private_message::kReadHotField, Run<&FormInput::OnHotQuery>},
    {private_message::kAnchorTakeBase, Run<&FormPlacement::OnAnchorBase>},
    {private_message::kAnchorComponent, Run<&FormPlacement::OnAnchorComponent>},
    {private_message::kAnchorLayout, Run<&FormPlacement::OnAnchorLayout>},
    {private_message::kSetMouseRestRoutine, Run<&SkinForm::OnMouseRestRoutineMessage>},
    {private_message::kApplyClassCursor, Run<&FormFrame::OnApplyClassCursor>},
};

intptr_t SkinForm::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const intptr_t answer = HandleWindowMessage(window, message, wParam, lParam);
  // After the handling, which moved the tools to the control the pointer made hot. The form
  // may be gone by now: the relay needs nothing of it.
  ToolTip::RelayPointerMessage(window, message, wParam, lParam);
  return answer;
}

intptr_t SkinForm::HandleWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const FormMessage formMessage{window, message, wParam, lParam};
  RunMessageHook(GetMessageHook(), GetMessageHookPhase(), 0, window, input_.HotComponent(), message, wParam, lParam);
  input_.StopMouseRestOnInput(formMessage);
  if (const FormAnswer answer = OnFormMessage(formMessage)) return *answer;

  const auto row = std::find_if(std::begin(kDispatchTable), std::end(kDispatchTable),
                                [message](const DispatchRow& candidate) { return candidate.message == message; });
  if (row != std::end(kDispatchTable))
    if (const FormAnswer answer = row->handler(*this, formMessage)) return *answer;

  RunMessageHook(GetMessageHook(), GetMessageHookPhase(), 1, window, input_.HotComponent(), message, wParam, lParam);
  input_.NoteMessage(message);
  input_.RouteMessageToActiveComponent(window, message, wParam, lParam);
  return DefaultProcessing(formMessage);
}

// ---- Life of the window ----

FormAnswer SkinForm::OnNullMessage(const FormMessage&) {
  if (binding_.modal && !binding_.closePosted) PostMessageW(binding_.window, WM_SYSCOMMAND, SC_CLOSE, 0);
  return std::nullopt;
}

FormAnswer SkinForm::OnCreateMessage(const FormMessage& m) {
  OnCreate(m.window);
  if (handlers_.create) CallRoutineWithArgs(handlers_.create, {WindowArg(m.window)});
  return std::nullopt;
}

FormAnswer SkinForm::OnDestroyMessage(const FormMessage& m) {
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
    if (record->released || record->ParentIndex() != 0 || record->ownIndex <= 0) continue;
    SendComponentMessage(component, m.window, WM_DESTROY, 0, 0);
  }
  return std::nullopt;
}

FormAnswer SkinForm::OnCloseMessage(const FormMessage& m) {
  if (OnClose(m.window) == 0) return 0;
  if (kept_.previousWindowProc && kept_.className.empty()) SetProcedureProperty(m.window, kept_.previousWindowProc);
  EndModalRun();
  if (keptHandlers_.closed) CallRoutineWithArgs(keptHandlers_.closed, {WindowArg(m.window)});
  return std::nullopt;
}

FormAnswer SkinForm::OnNcDestroyMessage(const FormMessage& m) {
  if (binding_.embedded && IsPresentedLayered(binding_.owner)) {
    SendMessageW(binding_.owner, private_message::kBackgroundChanged, 0, 0);
    PostMessageW(binding_.owner, WM_PAINT, 0, 0);
  }
  OnNcDestroy(m.window);
  return std::nullopt;
}

FormAnswer SkinForm::OnSysCommand(const FormMessage& m) {
  // The system menu, Alt+F4 and the taskbar close a form only through Close.
  if (m.wParam != SC_CLOSE) return placement_.OnSysCommand(m);
  if (binding_.closeRequested) return std::nullopt;
  input_.NoteMessage(WM_SYSCOMMAND);
  return 1;
}

FormAnswer SkinForm::OnTimerMessage(const FormMessage& m) {
  if (!background_.OnCrossFadeTimer(m) && !input_.OnPointerRecheckTimer(m)) input_.OnMouseRestTimer(m);
  return std::nullopt;
}

// ---- Private queries and requests ----

FormAnswer SkinForm::OnObjectQuery(const FormMessage&) {
  // In-process only: the form object itself.
  return reinterpret_cast<intptr_t>(this);
}

FormAnswer SkinForm::OnUserText(const FormMessage& m) {
  if (m.message == private_message::kGetUserText) return reinterpret_cast<intptr_t>(kept_.userText.c_str());
  kept_.userText = m.wParam ? std::string(reinterpret_cast<const char*>(m.wParam)) : std::string();
  return std::nullopt;
}

FormAnswer SkinForm::OnRefreshRequest(const FormMessage& m) {
  RefreshRequest(m.wParam == 1, m.lParam == 1);
  return std::nullopt;
}

FormAnswer SkinForm::OnDrawHookMessage(const FormMessage& m) {
  // Reading only: a hook routine is set through SetDrawHook, never by a message.
  if (m.wParam != 0) return std::nullopt;
  if (m.lParam == 1) return GetDrawHookEnabled() ? 1 : 0;
  return GetDrawHook() ? reinterpret_cast<intptr_t>(&GetDrawHook()) : 0;
}

FormAnswer SkinForm::OnMouseRestRoutineMessage(const FormMessage& m) {
  // Only clearing: the routine is set through SetMouseRestRoutine.
  if (m.wParam == 0) keptHandlers_.mouseRest = nullptr;
  return std::nullopt;
}
