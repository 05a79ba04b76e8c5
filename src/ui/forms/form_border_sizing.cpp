// A form has no system frame or caption: it offers the sizing band and the caption drag
// itself, and hands both to the system's own loops once the press starts moving.

#include "ui/forms/form_border_sizing.h"

#include <windows.h>

#include <optional>
#include <string>

#include "ui/core/component_registry.h"
#include "ui/core/input_helpers.h"
#include "ui/forms/form_frame.h"
#include "ui/forms/skin_form.h"

namespace {

// Cursor kinds of LoadStockCursor.
constexpr int kCursorSizeNeSw = 6;
constexpr int kCursorSizeNs = 7;
constexpr int kCursorSizeNwSe = 8;
constexpr int kCursorSizeWe = 9;

// A non-layered form draws its shadow outside the window, over this much of its edge.
constexpr int kOuterShadowAllowance = 5;
// HitTestBorder's corner squares.
constexpr int kCornerSize = 10;

struct SizingEdge {
  WPARAM command;  // SC_SIZE plus the WMSZ_ value
  int cursorKind;
};

// The edge of the resize band under (x, y), measured inwards from the edges of a window of
// width x height and shifted by the allowance. Each test lets the one before it win, so the
// columns and rows are not the same width: that is what the cursor has always followed.
std::optional<SizingEdge> SizingEdgeAt(int x, int y, int width, int height, int band, int allowance) {
  const int inner = band - allowance;
  const bool bottomRow = y >= height - band - allowance;
  if (x >= width - band + allowance) {
    if (bottomRow) return SizingEdge{SC_SIZE | WMSZ_BOTTOMRIGHT, kCursorSizeNwSe};
    if (y > inner) return SizingEdge{SC_SIZE | WMSZ_RIGHT, kCursorSizeWe};
    return SizingEdge{SC_SIZE | WMSZ_TOPRIGHT, kCursorSizeNeSw};
  }
  if (bottomRow) {
    if (x > inner) return SizingEdge{SC_SIZE | WMSZ_BOTTOM, kCursorSizeNs};
    return SizingEdge{SC_SIZE | WMSZ_BOTTOMLEFT, kCursorSizeNeSw};
  }
  if (x <= inner) {
    if (y > inner) return SizingEdge{SC_SIZE | WMSZ_LEFT, kCursorSizeWe};
    return SizingEdge{SC_SIZE | WMSZ_TOPLEFT, kCursorSizeNwSe};
  }
  if (y <= inner) return SizingEdge{SC_SIZE | WMSZ_TOP, kCursorSizeNs};
  return std::nullopt;
}

// How far the band moves from the window's edges: a layered form's shadow lies inside its
// window, a plain form's outside, over its edge.
int EdgeAllowance(bool shadowOn, bool layered, int borderWidth) {
  if (shadowOn) return layered ? 0 : kOuterShadowAllowance;
  return borderWidth;
}

std::optional<SizingEdge> SizingEdgeOf(HWND window, LPARAM lParam, int band, int allowance) {
  RECT bounds{};
  if (!GetWindowRect(window, &bounds)) return std::nullopt;
  return SizingEdgeAt(MouseX(lParam), MouseY(lParam), bounds.right - bounds.left, bounds.bottom - bounds.top, band,
                      allowance);
}

class SystemMoveSizeLoop final : public FormMoveSizeLoop {};

SystemMoveSizeLoop systemLoop;
FormMoveSizeLoop* testLoop = nullptr;

}  // namespace

bool FormMoveSizeLoop::LeftButtonDown() { return IsKeyDown(VK_LBUTTON); }

LRESULT FormMoveSizeLoop::Size(HWND window, WPARAM edgeCommand) {
  return SendMessageW(window, WM_SYSCOMMAND, edgeCommand, 0);
}

LRESULT FormMoveSizeLoop::Move(HWND window) { return SendMessageW(window, WM_NCLBUTTONDOWN, HTCAPTION, 0); }

FormMoveSizeLoop& CurrentFormMoveSizeLoop() { return testLoop ? *testLoop : systemLoop; }

void SetFormMoveSizeLoopForTesting(FormMoveSizeLoop* loop) { testLoop = loop; }

int ComponentFocusable(HWND window, int component, int value, bool set) {
  RegistryEntry* entry = RegistryEntryOf(window);
  ComponentRecord* record = entry ? entry->Component(component) : nullptr;
  if (!record) return 0;
  if (set) record->focusable = value != 0;
  return record->focusable ? 1 : 0;
}

void FormFrame::OnBorderMouseMove(HWND window, LPARAM lParam) {
  const FormInput& input = form_.Input();
  if (input.kept().lastMouseButtons == MK_LBUTTON || !state_.resizable || form_.IsMaximized()) return;
  const int hot = input.HotComponent();
  if (hot != 0 && ComponentFocusable(window, hot) == 1) return;
  const int allowance = EdgeAllowance(form_.ApplyShadow(), form_.IsLayered(), state_.width);
  if (const auto edge = SizingEdgeOf(window, lParam, kept_.resizeBand, allowance))
    SetCursor(LoadStockCursor(edge->cursorKind));
}

void FormFrame::OnBorderMouseDown(HWND window, LPARAM lParam) {
  // Only the first move of a press acts: the loop it starts has run to the release by the
  // time the next move arrives.
  const FormInput& input = form_.Input();
  if (input.kept().lastMouseButtons == MK_LBUTTON) return;
  FormMoveSizeLoop& loop = CurrentFormMoveSizeLoop();
  if (!loop.LeftButtonDown()) {
    state_.dragArmed = false;
    return;
  }
  const int hot = input.HotComponent();
  const bool hotFocusable = hot != 0 && ComponentFocusable(window, hot) == 1;
  if (hotFocusable) return;  // the component keeps the mouse
  state_.dragMoving = false;

  const auto drag = [&] {
    state_.dragMoving = true;
    loop.Move(form_.WindowHandle());
  };
  const bool maximized = form_.IsMaximized();
  const bool mayDrag = state_.draggable && !maximized;
  // Without a sizing border, or over a component the window is dragged through, the press
  // moves the window wherever it fell.
  if (mayDrag && (hot == 0 ? !state_.resizable : RegistryEntryOf(window) != nullptr)) {
    drag();
    return;
  }
  if (!state_.resizable || maximized) return;

  const int allowance = EdgeAllowance(form_.ApplyShadow(), form_.IsLayered(), state_.width);
  if (const auto edge = SizingEdgeOf(window, lParam, kept_.resizeBand, allowance)) {
    SetCursor(LoadStockCursor(edge->cursorKind));
    loop.Size(form_.WindowHandle(), edge->command);
    return;
  }
  if (mayDrag) drag();
}

int FormFrame::HitTestBorder(HWND window, LPARAM lParam) {
  if (form_.Input().HotComponent() > 0) return -1;
  RECT client{};
  GetClientRect(window, &client);
  const int clientWidth = client.right - client.left;
  const int clientHeight = client.bottom - client.top;
  const int bandDepth = !form_.IsLayered() && form_.ApplyShadow() ? kOuterShadowAllowance : state_.width;
  const int x = MouseX(lParam);
  const int y = MouseY(lParam);
  const bool alongHeight = kCornerSize < y && y < clientHeight - kCornerSize;
  const bool alongWidth = kCornerSize < x && x < clientWidth - kCornerSize;
  if (x <= bandDepth && alongHeight) return 1;
  if (x >= clientWidth - bandDepth && alongHeight) return 3;
  if (y <= bandDepth && alongWidth) return 2;
  // The bottom band is two pixels deeper than the others.
  if (y >= clientHeight - bandDepth - 2 && alongWidth) return 4;
  const bool nearLeft = x <= kCornerSize, nearRight = x >= clientWidth - kCornerSize;
  const bool nearTop = y <= kCornerSize, nearBottom = y >= clientHeight - kCornerSize;
  if (nearLeft && nearTop) return 5;
  if (nearRight && nearTop) return 6;
  if (nearLeft && nearBottom) return 8;
  if (nearRight && nearBottom) return 7;
  return 0;
}

intptr_t FormFrame::StartEdgeResize(const std::string& edge) {
  static const struct {
    const char* name;
    WPARAM command;
  } kEdges[] = {
      {"右下", SC_SIZE | WMSZ_BOTTOMRIGHT}, {"右上", SC_SIZE | WMSZ_TOPRIGHT}, {"右边", SC_SIZE | WMSZ_RIGHT},
      {"左下", SC_SIZE | WMSZ_BOTTOMLEFT},  {"左上", SC_SIZE | WMSZ_TOPLEFT},  {"左边", SC_SIZE | WMSZ_LEFT},
      {"顶边", SC_SIZE | WMSZ_TOP},         {"底边", SC_SIZE | WMSZ_BOTTOM},
  };
  for (const auto& e : kEdges)
    if (edge == e.name) return CurrentFormMoveSizeLoop().Size(form_.WindowHandle(), e.command);
  return 0;
}
