// How the form's window procedure answers the system's changes of size and position: the
// state flags, the sizes it remembers, the owner's offsets, the size limits, the user events
// of the form's geometry and the anchored layout of its components. What is to be repainted
// after a move or a resize is the painting part's.

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/shell/event_args.h"
#include "app/shell/threads.h"
#include "app/shell/window_properties.h"
#include "ui/core/component_registry.h"
#include "ui/core/input_helpers.h"
#include "ui/core/private_messages.h"
#include "ui/core/window_support.h"
#include "ui/drawing/component_lookup.h"
#include "ui/drawing/float_truncation.h"
#include "ui/forms/form_creation.h"
#include "ui/forms/form_placement.h"
#include "ui/forms/form_properties.h"
#include "ui/forms/form_window_helpers.h"
#include "ui/forms/skin_form.h"

namespace {

// Anchor values at or below this count as never measured.
constexpr float kUnmeasured = 0.0000001f;

}  // namespace

// ---- System commands: wParam compared whole, so a command with a hit-test code is none of these ----

FormAnswer FormPlacement::OnSysCommand(const FormMessage& m) {
  FormCaptionButtons& buttons = form_.CaptionButtons();
  switch (m.wParam) {
    case SC_MAXIMIZE:
      state_.minimized = false;
      state_.maximized = true;
      buttons.ShowMaximizeButtonAsRestore(true);
      FollowOwnerWithShadow(m.window, 0, 1);
      return std::nullopt;
    case SC_RESTORE:
      // Back from a minimised window the button never changed.
      if (!state_.minimized) buttons.ShowMaximizeButtonAsRestore(false);
      state_.minimized = false;
      state_.maximized = state_.restoreMaximized;
      FollowOwnerWithShadow(m.window, 1, 1);
      form_.Input().NoteMessage(WM_SYSCOMMAND);
      // Neither the phase-1 hook nor the forwarding step sees a restore.
      return form_.DefaultProcessing(m);
    case SC_MINIMIZE:
      state_.restoreMaximized = state_.maximized;
      state_.minimized = true;
      state_.maximized = false;
      FollowOwnerWithShadow(m.window, 0, 1);
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

FormAnswer FormPlacement::OnNcLeftButtonDown(const FormMessage& m) {
  // A maximised window with a system frame is not sized by its left, right or bottom edge.
  if (!form_.IsLayered() && state_.maximized && HasDialogFrame(m.window) &&
      (m.wParam == HTLEFT || m.wParam == HTRIGHT || m.wParam == HTBOTTOM)) {
    form_.Input().NoteMessage(m.message);
    return 0;
  }
  return std::nullopt;
}

FormAnswer FormPlacement::OnQueryOpen(const FormMessage& m) {
  state_.minimized = false;
  state_.maximized = state_.restoreMaximized;
  if (!form_.IsEmbedded()) form_.Painting().BeginRestoreFromMinimize(m.window);
  FollowOwnerWithShadow(m.window, 1, 1);
  return std::nullopt;
}

// ---- Position and size ----

namespace {

bool IsWithinVirtualScreen(int width, int height) {
  return width <= GetSystemMetrics(SM_CXVIRTUALSCREEN) && height <= GetSystemMetrics(SM_CYVIRTUALSCREEN);
}

// The window's place (in its parent's client coordinates for a child) and size as they are.
WINDOWPOS RealPosition(HWND window, const WINDOWPOS& given) {
  WINDOWPOS real = given;
  RECT rect{};
  if (!GetWindowRect(window, &rect)) return real;
  if (HWND parent = GetAncestor(window, GA_PARENT); parent && parent != GetDesktopWindow())
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  real.x = rect.left;
  real.y = rect.top;
  real.cx = rect.right - rect.left;
  real.cy = rect.bottom - rect.top;
  return real;
}

LPARAM RealClientSize(HWND window, LPARAM given) {
  RECT client{};
  if (!GetClientRect(window, &client)) return given;
  return MAKELPARAM(client.right, client.bottom);
}

}  // namespace

void FormPlacement::FollowRealSize(HWND window, int width, int height) {
  // A minimised window keeps the layout and caches of its restored size, so that its restore,
  // by whatever road, finds them as they were.
  if (width <= 0 || height <= 0 || IsIconic(window)) return;
  width = std::min(width, GetSystemMetrics(SM_CXVIRTUALSCREEN));
  height = std::min(height, GetSystemMetrics(SM_CYVIRTUALSCREEN));
  if (width == state_.windowWidth && height == state_.windowHeight) return;
  state_.windowWidth = width;
  state_.windowHeight = height;
  // A change that WM_WINDOWPOSCHANGING did not take (another thread's or process's restore,
  // the system's own adjustment) reaches the layout here, with the size the window has.
  if (IsVisibleWindow(window))
    if (const UserRoutine& sizeChanging = form_.GetHandlers().sizeChanging)
      CallRoutineWithArgs(sizeChanging, {reinterpret_cast<intptr_t>(window), width, height});
  form_.Painting().Redraw(false, false);
}

FormAnswer FormPlacement::OnMoveMessage(const FormMessage& m) {
  OnMove(m.window, m.wParam, m.lParam);
  form_.Painting().AfterMove(m.window);
  return std::nullopt;
}

FormAnswer FormPlacement::OnSizeMessage(const FormMessage& sent) {
  // The client size the window has, not the one the message names: any process can send it.
  FormMessage corrected = sent;
  corrected.lParam = RealClientSize(sent.window, sent.lParam);
  form_.Caption().LayoutCaptionText();
  form_.Background().ApplyWindowRegion();
  form_.CaptionButtons().PlaceCaptionButtonBar(static_cast<int16_t>(LOWORD(corrected.lParam)));
  OnSize(corrected.window, corrected.wParam, corrected.lParam);
  form_.Painting().AfterResize(corrected.window);
  return std::nullopt;
}

FormAnswer FormPlacement::OnWindowPosChanging(const FormMessage& m) {
  auto* position = reinterpret_cast<WINDOWPOS*>(m.lParam);
  if (!position || position->cx <= 0 || position->cy <= 0) return std::nullopt;
  // Any process can send this with any size. The caches take a size early only from the
  // window's own change, within the virtual screen; whatever else happens, WM_WINDOWPOSCHANGED
  // brings them to the window's real size.
  if (!IsWithinVirtualScreen(position->cx, position->cy) || InSendMessage() || IsIconic(m.window))
    return std::nullopt;
  const WINDOWPOS wanted = *position;
  const bool changed = wanted.cx != state_.windowWidth || wanted.cy != state_.windowHeight;
  state_.grew = changed && (wanted.cx > state_.windowWidth || wanted.cy > state_.windowHeight);
  int height = wanted.cy;
  if (wanted.y < 0 && form_.Frame().IsDragMoving()) {
    // Dragged above the top of the screen, the system would shrink the form to keep it there.
    RECT client{};
    GetClientRect(m.window, &client);
    height = client.bottom;
    position->cy = height;
  }
  state_.windowWidth = wanted.cx;
  state_.windowHeight = height;

  FormPainting& painting = form_.Painting();
  const bool visible = IsVisibleWindow(m.window);
  if (changed && visible) {
    if (const UserRoutine& sizeChanging = form_.GetHandlers().sizeChanging)
      CallRoutineWithArgs(sizeChanging, {reinterpret_cast<intptr_t>(m.window), wanted.cx, height});
    if (!form_.IsEmbedded()) {
      painting.Redraw(false, false);
    } else {
      // Only a form whose host is a library window that is not itself hosted rebuilds here.
      HWND owner = form_.Owner();
      const intptr_t hostIndex = ReadOwnProperty(owner, kForeignHostIndexProperty);
      if (hostIndex < 0 || (hostIndex == 0 && RegistryIndexOf(owner) != 0)) painting.Redraw(false, false);
    }
    return std::nullopt;
  }
  if (state_.grew) painting.Redraw(false, false);
  if (const UserRoutine& positionChanging = form_.GetHandlers().positionChanging)
    CallRoutineWithArgs(positionChanging, {reinterpret_cast<intptr_t>(m.window), wanted.x, wanted.y});
  return std::nullopt;
}

FormAnswer FormPlacement::OnWindowPosChanged(const FormMessage& m) {
  const auto* given = reinterpret_cast<const WINDOWPOS*>(m.lParam);
  if (!given) return std::nullopt;
  // The window's real place and size, not what the message says: another process can send it.
  const WINDOWPOS position = RealPosition(m.window, *given);
  FollowRealSize(m.window, position.cx, position.cy);
  RECT ownerRect{};
  HWND owner = form_.Owner();
  if (owner && state_.boundToOwner) {
    GetWindowRect(owner, &ownerRect);
    const int dx = position.x - ownerRect.left;
    const int dy = position.y - ownerRect.top;
    RegistryEntry* ownerEntry = RegistryEntryOf(owner);
    const auto slot = static_cast<std::size_t>(state_.ownerBindingIndex);
    if (ReadOwnProperty(owner, kCreatedByFormProperty) == 1 && ownerEntry && state_.ownerBindingIndex > 0) {
      if (slot <= ownerEntry->boundWindows.size()) {
        ownerEntry->boundWindows[slot - 1].xOffset = dx;
        ownerEntry->boundWindows[slot - 1].yOffset = dy;
      }
    } else if (ReadOwnProperty(owner, kForeignHostIndexProperty) > 0 && form_.Frame().IsDragArmed()) {
      SendMessageW(owner, private_message::kMovedInForeignHost,
                   static_cast<WPARAM>((static_cast<uint32_t>(dy) << 16) | (static_cast<uint32_t>(dx) & 0xFFFF)),
                   reinterpret_cast<LPARAM>(m.window));
    }
  }
  form_.SetGeometry({.formX = position.x, .formY = position.y,
                     .localX = position.x - static_cast<int>(ownerRect.left),
                     .localY = position.y - static_cast<int>(ownerRect.top), .width = position.cx,
                     .height = position.cy});
  if (form_.IsEmbedded() && ReadOwnProperty(owner, kForeignHostIndexProperty) > 0)
    form_.Painting().MarkPaintPending();
  SyncBoundWindows(m.window);
  FollowOwnerWithShadow(m.window, 0, 0);
  return std::nullopt;
}

FormAnswer FormPlacement::OnGetMinMaxInfo(const FormMessage& m) {
  auto* info = reinterpret_cast<MINMAXINFO*>(m.lParam);
  if (!info) return std::nullopt;
  if (state_.maximized) {
    const RECT area = GetWorkArea();
    const LONG areaWidth = area.right - area.left;
    const LONG areaHeight = area.bottom - area.top;
    // The system places a maximised window at the screen's corner; where the work area
    // starts elsewhere (a taskbar at the top or left), every form starts with the work area.
    if (area.left != 0 || area.top != 0)
      info->ptMaxPosition = POINT{area.left, area.top};
    else if (!form_.IsLayered() && HasDialogFrame(m.window))
      info->ptMaxPosition = POINT{0, 0};
    info->ptMinTrackSize = POINT{state_.minWidth, state_.minHeight};
    info->ptMaxTrackSize = POINT{areaWidth, areaHeight};
    info->ptMaxSize = POINT{areaWidth, areaHeight};
  } else if (state_.limitsOn) {
    info->ptMinTrackSize = POINT{state_.minWidth, state_.minHeight};
    info->ptMaxTrackSize = POINT{state_.maxWidth, state_.maxHeight};
    info->ptMaxSize = POINT{state_.maxWidth, state_.maxHeight};
  }
  return std::nullopt;
}

// ---- Events of the form's geometry ----

void FormPlacement::NotifyComponents(HWND window, UINT notice, WPARAM wParam, LPARAM lParam) {
  // Only a foreign host asks for these notices.
  if (ReadOwnProperty(window, kPassGeometryToComponentsProperty) <= 0) return;
  // A component's handler may change the list: it is read again by index each time.
  for (int component = 1;; ++component) {
    const RegistryEntry* entry = RegistryEntryOf(window);
    if (!entry || component > entry->ComponentCount()) break;
    SendComponentMessage(component, window, notice, wParam, lParam);
  }
}

void FormPlacement::OnSize(HWND window, WPARAM wParam, LPARAM lParam) {
  const UserRoutine resized = form_.OwnEventRoutine(kEventResized);
  const int clientWidth = MouseX(lParam);
  const int clientHeight = MouseY(lParam);
  if (!state_.anchoredComponents.empty() && state_.anchoredComponents.front() > 0) {
    // A minimised form has no client area to lay its components out in.
    if (wParam != SIZE_MINIMIZED)
      OnAnchorLayout(FormMessage{window, private_message::kAnchorLayout, static_cast<WPARAM>(clientWidth),
                                 static_cast<LPARAM>(clientHeight)});
  } else {
    NotifyComponents(window, private_message::kFormResized, wParam, lParam);
  }
  if (resized) CallRoutineWithArgs(resized, {WindowArg(window), clientWidth, clientHeight});
}

void FormPlacement::OnMove(HWND window, WPARAM wParam, LPARAM lParam) {
  const UserRoutine moved = form_.OwnEventRoutine(kEventMoved);
  NotifyComponents(window, private_message::kFormMoved, wParam, lParam);
  if (moved) CallRoutineWithArgs(moved, {WindowArg(window), MouseX(lParam), MouseY(lParam)});
}

// ---- Anchored layout ----

FormAnswer FormPlacement::OnAnchorBase(const FormMessage&) {
  const RECT& base = state_.anchorBaseBounds;
  if (base.left == 0 && base.top == 0 && base.right == 0) {
    state_.anchorBaseBounds = form_.GetBounds();
    state_.anchoredComponents.clear();
  }
  return std::nullopt;
}

FormAnswer FormPlacement::OnAnchorComponent(const FormMessage& m) {
  const int component = static_cast<int>(m.wParam);
  state_.anchoredComponents.push_back(component);
  RegistryEntry* entry = RegistryEntryOf(m.window);
  ComponentRecord* record = entry ? entry->Component(component) : nullptr;
  if (!record) return std::nullopt;
  AnchorInfo& anchor = record->anchor;
  const bool proportional = (anchor.left && anchor.top && anchor.right && anchor.bottom) ||
                            ((anchor.left || anchor.top) && (!anchor.right || !anchor.bottom));
  RECT client{};
  GetClientRect(m.window, &client);
  if (!proportional || client.right <= 0 || client.bottom <= 0) return std::nullopt;
  const RECT componentRect = QueryComponentRect(m.window, component);
  const auto clientWidth = static_cast<float>(client.right);
  const auto clientHeight = static_cast<float>(client.bottom);
  anchor.values[0] = static_cast<float>(componentRect.left) / clientWidth;
  anchor.values[1] = static_cast<float>(componentRect.top) / clientHeight;
  anchor.values[2] = static_cast<float>(componentRect.right - componentRect.left) / clientWidth;
  anchor.values[3] = static_cast<float>(componentRect.bottom - componentRect.top) / clientHeight;
  return std::nullopt;
}

FormAnswer FormPlacement::OnAnchorLayout(const FormMessage& m) {
  HWND window = m.window;
  if (!RegistryEntryOf(window)) return std::nullopt;
  RECT windowRect{};
  GetWindowRect(window, &windowRect);
  const RECT& base = state_.anchorBaseBounds;
  const LONG widthGrowth = (windowRect.right - windowRect.left) - (base.right - base.left);
  const LONG heightGrowth = (windowRect.bottom - windowRect.top) - (base.bottom - base.top);
  enum class Edge { Left, Top, Width, Height };
  auto place = [window](int component, Edge edge, int value) {
    UiElement* element = ComponentElement(window, component);
    if (!element) return;
    const auto given = [&](Edge which) { return edge == which ? std::optional<int>(value) : std::nullopt; };
    element->Reposition(given(Edge::Left), given(Edge::Top), given(Edge::Width), given(Edge::Height));
  };

  // A component's handling may change the list and the registry: both are read again.
  const std::vector<int> components = state_.anchoredComponents;
  for (int component : components) {
    RegistryEntry* entry = RegistryEntryOf(window);
    if (!entry) break;
    ComponentRecord* record = entry->Component(component);
    if (!record || record->released) continue;
    AnchorInfo& anchor = record->anchor;
    float* values = anchor.values;
    // Measured once: re-measuring would turn the ratios of a component at the form's left
    // or top edge into pixels, and add the growth of every layout to a right-anchored one.
    if (!(values[0] > kUnmeasured) && !(values[1] > kUnmeasured) && !(values[2] > kUnmeasured) && !(values[3] > kUnmeasured)) {
      const RECT componentRect = QueryComponentRect(window, component);
      values[0] = static_cast<float>(componentRect.left);
      values[1] = static_cast<float>(componentRect.top);
      values[2] = static_cast<float>(componentRect.right - componentRect.left);
      values[3] = static_cast<float>(componentRect.bottom - componentRect.top);
    }
    const AnchorInfo measured = anchor;
    RECT client{};
    GetClientRect(window, &client);
    const auto clientWidth = static_cast<float>(client.right);
    const auto clientHeight = static_cast<float>(client.bottom);
    if (measured.left && measured.top && measured.right && measured.bottom) {
      place(component, Edge::Left, TruncateToInt(clientWidth * measured.values[0]));
      place(component, Edge::Top, TruncateToInt(clientHeight * measured.values[1]));
      place(component, Edge::Width, TruncateToInt(clientWidth * measured.values[2]));
      place(component, Edge::Height, TruncateToInt(clientHeight * measured.values[3]));
    } else if (measured.left || measured.top) {
      // Anchored right and bottom as well as left or top: the component keeps its place.
      if (!measured.right || !measured.bottom) {
        if (measured.left) place(component, Edge::Left, TruncateToInt(clientWidth * measured.values[0]));
        if (measured.top) place(component, Edge::Top, TruncateToInt(clientHeight * measured.values[1]));
        if (measured.right) place(component, Edge::Width, TruncateToInt(clientWidth * measured.values[2]));
        if (measured.bottom) place(component, Edge::Height, TruncateToInt(clientHeight * measured.values[3]));
      }
    } else {
      if (measured.right)
        place(component, Edge::Width, TruncateToInt(measured.values[2] + static_cast<float>(widthGrowth)));
      if (measured.bottom)
        place(component, Edge::Height,
             TruncateToInt(measured.values[3] + static_cast<float>(heightGrowth)));
    }
    DispatchPendingMessages();
  }
  form_.RefreshRequest(false, false);
  return std::nullopt;
}
