// A control's window procedure and the default handling every control class ends with.
// Messages that would answer an address (a rectangle, a text, an object, a child list) are
// not answered here: the typed operations of the control give those in-process.

#include <windows.h>

#include <string>

#include "app/shell/window_properties.h"
#include "ui/controls/ui_control.h"
#include "ui/core/component_registry.h"
#include "ui/core/input_helpers.h"
#include "ui/core/private_messages.h"
#include "ui/core/window_support.h"

namespace {

constexpr WPARAM kMoveNotice = 3;

// A text a sender hands over with the message; only the in-process path delivers these.
std::string TextAt(WPARAM address) { return address ? std::string(reinterpret_cast<const char*>(address)) : std::string(); }

int AsInt(WPARAM value) { return static_cast<int>(static_cast<intptr_t>(value)); }

}  // namespace

intptr_t UiControl::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  RunMessageHook(GetMessageHook(), GetMessageHookPhase(), 0, window, componentIndex, message, wParam, lParam);
  if (FilterMessage(window, message, wParam, lParam) == 1) return 0;
  if (const std::optional<intptr_t> answer = HandleMessage(window, message, wParam, lParam)) return *answer;
  RunMessageHook(GetMessageHook(), GetMessageHookPhase(), 1, window, componentIndex, message, wParam, lParam);
  return DefaultProc(window, message, wParam, lParam);
}

std::optional<intptr_t> UiControl::HandleMessage(HWND, UINT, WPARAM, LPARAM) { return std::nullopt; }

std::optional<intptr_t> UiControl::RaiseEvent(int event, std::initializer_list<intptr_t> values) {
  const UserRoutine* routine = GetEventHandler(event);
  if (!routine || !*routine) return std::nullopt;
  EventArgs args{reinterpret_cast<intptr_t>(hostWindow), componentIndex};
  for (intptr_t value : values) args.Add(value);
  // A copy: the routine may replace itself, or the control may go, while it runs.
  const UserRoutine call = *routine;
  return CallRoutineWithArgs(call, args);
}

intptr_t UiControl::OnKeyMessage(int event, WPARAM key) {
  return RaiseEvent(event, {static_cast<intptr_t>(key), CurrentKeyFlags()}).value_or(1);
}

void UiControl::OnSetFocusMessage(HWND window) {
  HWND focus = GetFocus();
  // A native child window of the host had the keys: the form's unhandled messages go to the
  // default procedure while the component has them.
  ComponentHost* host = Host();
  if (host && state.savedHostProcedure != &DefaultWindowProc && focus != window && focus && GetParent(focus) == window)
    host->SetUnhandledProcedure(&DefaultWindowProc);
  ::SetFocus(hostWindow);
  SetForegroundWindow(hostWindow);
  RaiseEvent(kEventFocusGained);
}

void UiControl::OnKillFocusMessage() {
  if (ComponentHost* host = Host(); host && state.savedHostProcedure)
    host->SetUnhandledProcedure(state.savedHostProcedure);
  RaiseEvent(kEventFocusLost);
  if (ComponentRecord* record = Record(); record && record->kind == kKindCheckBox) Paint(PaintReason::Redraw);
}

void UiControl::OnShowWindowMessage(WPARAM wParam, LPARAM lParam) {
  const bool before = visible;
  const ShowFlags flags = ShowFlags::FromLParam(lParam);
  ComponentVisible(wParam == 1 ? 1 : 0, flags.redraw, flags.source);
  if (before != visible) OnVisibilityChanged(visible);
}

void UiControl::OnMoveMessage(WPARAM wParam, LPARAM lParam) {
  if (wParam == kMoveNotice) return;
  const bool repaintForm = wParam == 2;
  const bool render = wParam != 0 && wParam != 4;
  if (lParam == 0) {
    ApplyBounds(std::nullopt, std::nullopt, std::nullopt, std::nullopt, repaintForm, render);
    return;
  }
  const RECT placed = *reinterpret_cast<const RECT*>(lParam);
  ApplyBounds(placed.left, placed.top, placed.right - placed.left, placed.bottom - placed.top, repaintForm, render);
}

void UiControl::OnFontChanged() {
  if (!Record()) return;
  state.unrecordedFont = {};
  OnFontNotice();
}

intptr_t UiControl::DefaultProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  namespace pm = private_message;
  if (ComponentMessageMonitor) {
    const UserRoutine monitor = ComponentMessageMonitor;
    CallRoutineWithArgs(monitor, EventArgs{reinterpret_cast<intptr_t>(window), static_cast<intptr_t>(message),
                                           static_cast<intptr_t>(wParam), static_cast<intptr_t>(lParam),
                                           componentIndex});
  }
  if (registryIndex <= 0) registryIndex = RegistryIndexOf(hostWindow);
  switch (message) {
    case WM_DESTROY:
      RaiseEvent(kEventDestroyed);
      ReleaseComponent();
      return 1;
    case WM_MOVE: OnMoveMessage(wParam, lParam); return 1;
    case WM_SIZE:
    case WM_PAINT: Paint(PaintReason::Render); return 1;
    case WM_SETFOCUS: OnSetFocusMessage(window); return 1;
    case WM_KILLFOCUS: OnKillFocusMessage(); return 1;
    case WM_SHOWWINDOW: OnShowWindowMessage(wParam, lParam); return 1;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: return OnKeyMessage(kEventKeyDown, wParam);
    case WM_KEYUP:
    case WM_SYSKEYUP: return OnKeyMessage(kEventKeyUp, wParam);
    case WM_MOUSEWHEEL:
      if (state.wheelToParent && parentIndex > 0)
        SendComponentMessage(parentIndex, hostWindow, message, wParam, lParam);
      return 1;
    case WM_MOUSEHOVER:
      if (state.cursor && !FormHasOwnCursor()) {
        state.cursorBeforeHover = reinterpret_cast<HCURSOR>(GetClassLongPtrW(hostWindow, GCLP_HCURSOR));
        SetClassLongPtrW(hostWindow, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(state.cursor));
      }
      RaiseEvent(kEventMouseEnter);
      return 1;
    case WM_MOUSELEAVE: {
      // The form's own cursor, else the class cursor this control replaced.
      const ComponentHost* host = Host();
      HCURSOR restore = host ? host->RestingCursor() : nullptr;
      if (!restore) restore = state.cursorBeforeHover;
      if (restore) SetClassLongPtrW(hostWindow, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(restore));
      state.cursorBeforeHover = nullptr;
      RaiseEvent(kEventMouseLeave);
      return 1;
    }
    case pm::kSetBackground: SetBackground(static_cast<int32_t>(wParam), AsInt(lParam)); return 1;
    case pm::kGetBackColor:
    case pm::kQueryBackColor: return state.backColor;
    case pm::kGetBackAlpha:
    case pm::kQueryBackAlpha: return state.backAlpha;
    case pm::kAddChild: AddChild(AsInt(wParam)); return 1;
    case pm::kIsVisible: return visible ? 1 : 0;
    case pm::kRemoveChild: RemoveChild(AsInt(wParam)); return 1;
    case pm::kPresent:
    case pm::kPresentSurface: Present(); return 1;
    case pm::kVisibilityChanged: OnVisibilityChanged(wParam == 1); return 1;
    case pm::kFontNotice: OnFontNotice(); return 1;
    case pm::kClickNotice: OnClickNotice(); return 1;
    case pm::kFinishFades: FinishFades(); return 1;
    case pm::kGetWidth: return width;
    case pm::kGetHeight: return height;
    case pm::kDestroy: CloseComponent(); return 1;
    case pm::kResize: SetBounds(std::nullopt, std::nullopt, AsInt(wParam), static_cast<int>(lParam)); return 1;
    case pm::kMoveTo: SetBounds(AsInt(wParam), static_cast<int>(lParam), std::nullopt, std::nullopt, true); return 1;
    case pm::kIsCreated: return HasHostWindow() ? 1 : 0;
    case pm::kSetCaption: Text(TextAt(wParam)); return 1;
    case pm::kSetBackColor: BackColor(static_cast<int32_t>(wParam)); return 1;
    case pm::kSetStockCursor: SetCursor(AsInt(wParam)); return 1;
    case pm::kSetVisible: SetVisible(wParam != 0); return 1;
    case pm::kSetStyleName: StyleName(TextAt(wParam)); return 1;
    case pm::kSetTagValue: state.tagValue = static_cast<intptr_t>(wParam); return 1;
    case pm::kGetTagValue: return state.tagValue;
    case pm::kGetCursor: return reinterpret_cast<intptr_t>(state.cursor);
    case pm::kSetUserText: state.tagTexts[0] = TextAt(wParam); return 1;
    case pm::kSetSecondTagText: state.tagTexts[1] = TextAt(wParam); return 1;
    case pm::kSetThirdTagText: state.tagTexts[2] = TextAt(wParam); return 1;
    case pm::kSetBackAlpha: BackAlpha(AsInt(wParam)); return 1;
    case pm::kSetKindText:
      if (lParam == 0) state.kindText = TextAt(wParam);
      return 1;
    case pm::kSetTopAndHeight: SetBounds(std::nullopt, AsInt(wParam), std::nullopt, static_cast<int>(lParam)); return 1;
    case pm::kSetLeftAndWidth: SetBounds(AsInt(wParam), std::nullopt, static_cast<int>(lParam)); return 1;
    case pm::kSetHeight: SetBounds(std::nullopt, std::nullopt, std::nullopt, AsInt(wParam)); return 1;
    case pm::kSetWidth: SetBounds(std::nullopt, std::nullopt, AsInt(wParam)); return 1;
    case pm::kRefreshGlow: RefreshLook(); return 1;
    case pm::kSetLeft:
      Left(AsInt(wParam));
      if (lParam == 1) Redraw();
      return 1;
    case pm::kSetTop: Top(AsInt(wParam)); return 1;
    case pm::kGetVisible: return Visible() == 1 ? 1 : 0;
    case pm::kGetLeft: return localX;
    case pm::kGetTop: return localY;
    case pm::kSetCursorFile: SetCursorFromFile(TextAt(wParam)); return 1;
    case pm::kGetEventHandler:
      // The routine itself is not handed out as a number; a child asks its parent through
      // GetEventHandler directly. The answer says whether there is one.
      return GetEventHandler(AsInt(wParam)) ? 1 : 0;
    case pm::kShowAsAsked:
      if (visible != (wParam == 1)) ComponentVisible(wParam == 1 ? 1 : 0, lParam == 1 ? ShowRedraw::Present : ShowRedraw::Render);
      return 1;
    case pm::kWheelToParent: state.wheelToParent = wParam != 0; return 1;
    case pm::kMousePixelTest:
      if (lParam == 1) return TestsMouseByPixel() ? 1 : 0;
      state.pixelHitTest = wParam == 1;
      return 1;
    case pm::kSetFocus: SetFocus(wParam == 1); return 1;
    case pm::kMouseClickThrough: return PassesMouseThrough() ? 1 : 0;
    case pm::kDrawHook:
      // Reading only: a hook routine is set through SetDrawHook, never by a message.
      if (wParam != 0) return 1;
      return lParam == 1 ? (GetDrawHookEnabled() ? 1 : 0) : (GetDrawHook() ? 1 : 0);
    case pm::kRepositionLeft: Reposition(AsInt(wParam), std::nullopt, std::nullopt, std::nullopt, lParam != 0); return 1;
    case pm::kRepositionTop: Reposition(std::nullopt, AsInt(wParam), std::nullopt, std::nullopt, lParam != 0); return 1;
    case pm::kRepositionWidth: Reposition(std::nullopt, std::nullopt, AsInt(wParam), std::nullopt, lParam != 0); return 1;
    case pm::kRepositionHeight: Reposition(std::nullopt, std::nullopt, std::nullopt, AsInt(wParam), lParam != 0); return 1;
    case pm::kParentMoved:
      Reposition(std::nullopt, std::nullopt, std::nullopt, std::nullopt, wParam != 0, lParam != 0);
      return 1;
    case pm::kFontChanged: OnFontChanged(); return 1;
    case pm::kCheckState:
      if (wParam == 0) return IsChecked() ? 1 : 0;
      SetChecked(lParam != 0);
      Redraw();
      return 1;
    case pm::kApplyClassCursor:
      SetClassLongPtrW(hostWindow, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(state.cursor));
      return 1;
    default: return 1;
  }
}
