#include "ui/controls/tool_tip.h"

#include <commctrl.h>

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "app/shell/text.h"

namespace {

constexpr int kTipWrapWidth = 600;

// The tip windows this thread made, with the window whose client area holds their tools.
struct RelayedTip {
  HWND tip = nullptr;
  HWND owner = nullptr;
};
thread_local std::vector<RelayedTip> t_relayedTips;

void ForgetRelayedTip(HWND tip) {
  std::erase_if(t_relayedTips, [tip](const RelayedTip& entry) { return entry.tip == tip; });
}

bool IsPointerMessage(UINT message) {
  switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: return true;
    default: return false;
  }
}

MSG PointerMessage(HWND owner, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG relayed{};
  relayed.hwnd = owner;
  relayed.message = message;
  relayed.wParam = wParam;
  relayed.lParam = lParam;
  relayed.time = static_cast<DWORD>(GetMessageTime());
  POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  ClientToScreen(owner, &at);
  relayed.pt = at;
  return relayed;
}

}  // namespace

void ToolTip::RelayPointerMessage(HWND owner, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsPointerMessage(message) || t_relayedTips.empty()) return;
  const MSG relayed = PointerMessage(owner, message, wParam, lParam);
  // A tip window's handling of the message makes or destroys no tip window: the list holds.
  for (std::size_t n = 0; n < t_relayedTips.size();) {
    const RelayedTip entry = t_relayedTips[n];
    // One that went with its owner is forgotten; its handle may name another window by now.
    if (!IsWindow(entry.tip) || ::GetWindow(entry.tip, GW_OWNER) != entry.owner) {
      t_relayedTips.erase(t_relayedTips.begin() + static_cast<std::ptrdiff_t>(n));
      continue;
    }
    if (entry.owner == owner) SendMessageW(entry.tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
    ++n;
  }
}

ToolTip::ToolTip(ToolTip&& other) noexcept
    : tip_(std::move(other.tip_)),
      owner_(std::exchange(other.owner_, nullptr)),
      waiting_(std::exchange(other.waiting_, {})) {}

ToolTip& ToolTip::operator=(ToolTip&& other) noexcept {
  if (this != &other) {
    DestroyTipWindow();
    tip_ = std::move(other.tip_);
    owner_ = std::exchange(other.owner_, nullptr);
    waiting_ = std::exchange(other.waiting_, {});
  }
  return *this;
}

HWND ToolTip::Create(HWND owner, bool balloon) {
  DestroyTipWindow();
  owner_ = owner;
  INITCOMMONCONTROLSEX classes{sizeof(classes), ICC_TAB_CLASSES};
  InitCommonControlsEx(&classes);
  DWORD style = TTS_ALWAYSTIP;
  if (balloon) style |= TTS_BALLOON;
  // Owned by the form, so that it goes with the form and stays above it.
  tip_.Reset(CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, L"", style, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, GetModuleHandleW(nullptr), nullptr));
  if (HWND tip = tip_.get()) {
    ForgetRelayedTip(tip);
    t_relayedTips.push_back({tip, owner});
  }
  SetMaxWidth(kTipWrapWidth);
  return tip_.get();
}

void ToolTip::CreateAtFirstNeed(HWND owner, bool balloon) {
  DestroyTipWindow();
  owner_ = owner;
  waiting_.pending = owner != nullptr;
  waiting_.balloon = balloon;
}

HWND ToolTip::EnsureWindow() {
  if (!waiting_.pending) return GetWindow();
  const Waiting kept = std::exchange(waiting_, {});
  // An owner gone meanwhile took its tools with it.
  if (!IsWindow(owner_) || !Create(owner_, kept.balloon)) return nullptr;
  for (const KeptTool& tool : kept.tools)
    SendToolMessage(TTM_ADDTOOLW, tool.id, &tool.rect, tool.callback ? LPSTR_TEXTCALLBACKW : tool.text.c_str());
  // The pointer's move that brought the need went to the owner before this window watched it.
  POINT at{};
  if (GetCursorPos(&at)) {
    ScreenToClient(owner_, &at);
    const MSG move = PointerMessage(owner_, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    Send(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&move));
  }
  return GetWindow();
}

void ToolTip::DestroyTipWindow() {
  waiting_ = {};
  ForgetRelayedTip(tip_.get());
  // One that went with its owner is only forgotten.
  if (!GetWindow()) tip_.Release();
  tip_.Reset();
}

// A handle of a window that went with its owner may name another window later: the owner
// tells them apart.
HWND ToolTip::GetWindow() const {
  HWND tip = tip_.get();
  return tip && IsWindow(tip) && ::GetWindow(tip, GW_OWNER) == owner_ ? tip : nullptr;
}

LRESULT ToolTip::Send(UINT message, WPARAM wParam, LPARAM lParam) const {
  HWND tip = GetWindow();
  return tip ? SendMessageW(tip, message, wParam, lParam) : 0;
}

LRESULT ToolTip::SendToolMessage(UINT message, int toolId, const RECT* rect, const wchar_t* text) const {
  TTTOOLINFOW tool{};
  tool.cbSize = TTTOOLINFOW_V1_SIZE;
  // No TTF_SUBCLASS: the system subclasses the owner for one tip window only (RelayPointerMessage).
  tool.uFlags = 0;
  tool.hwnd = owner_;
  tool.uId = static_cast<UINT_PTR>(toolId);
  if (rect) tool.rect = *rect;
  // The tip window keeps its own copy of the text.
  tool.lpszText = const_cast<wchar_t*>(text);
  return Send(message, 0, reinterpret_cast<LPARAM>(&tool));
}

ToolTip::KeptTool* ToolTip::KeptToolOf(int toolId) {
  const auto found = std::find_if(waiting_.tools.begin(), waiting_.tools.end(),
                                  [toolId](const KeptTool& tool) { return tool.id == toolId; });
  return found == waiting_.tools.end() ? nullptr : &*found;
}

bool ToolTip::Keep(int toolId, const std::wstring& text, bool callback, const RECT& rect) {
  // The system's control refuses a second tool of the same owner and id as well.
  if (KeptToolOf(toolId)) return false;
  waiting_.tools.push_back({.id = toolId, .text = text, .callback = callback, .rect = rect});
  return true;
}

bool ToolTip::AddTool(int toolId, const std::string& text, const RECT& rect) {
  if (waiting_.pending) return Keep(toolId, ToWide(text), false, rect);
  return SendToolMessage(TTM_ADDTOOLW, toolId, &rect, ToWide(text).c_str()) != 0;
}

std::optional<RECT> ToolTip::AddToolOverClientArea(int toolId, const std::string& text) {
  RECT area{};
  GetClientRect(owner_, &area);
  if (!AddTool(toolId, text, area)) return std::nullopt;
  return area;
}

bool ToolTip::AddCallbackTool(int toolId, const RECT& rect) {
  if (waiting_.pending) return Keep(toolId, L"", true, rect);
  return SendToolMessage(TTM_ADDTOOLW, toolId, &rect, LPSTR_TEXTCALLBACKW) != 0;
}

void ToolTip::DeleteTool(int toolId) {
  if (waiting_.pending) {
    std::erase_if(waiting_.tools, [toolId](const KeptTool& tool) { return tool.id == toolId; });
    return;
  }
  SendToolMessage(TTM_DELTOOLW, toolId, nullptr, nullptr);
}

int ToolTip::GetToolCount() const {
  if (waiting_.pending) return static_cast<int>(waiting_.tools.size());
  return static_cast<int>(Send(TTM_GETTOOLCOUNT, 0, 0));
}

void ToolTip::SetToolRect(int toolId, const RECT& rect) {
  if (waiting_.pending) {
    if (KeptTool* tool = KeptToolOf(toolId)) tool->rect = rect;
    return;
  }
  SendToolMessage(TTM_NEWTOOLRECTW, toolId, &rect, nullptr);
}

void ToolTip::SetToolText(int toolId, const std::string& text) {
  if (waiting_.pending) {
    if (KeptTool* tool = KeptToolOf(toolId)) {
      tool->text = ToWide(text);
      tool->callback = false;
    }
    return;
  }
  SendToolMessage(TTM_UPDATETIPTEXTW, toolId, nullptr, ToWide(text).c_str());
}

LRESULT ToolTip::SetBackColor(COLORREF color) { return Send(TTM_SETTIPBKCOLOR, color, 0); }

LRESULT ToolTip::SetTextColor(COLORREF color) { return Send(TTM_SETTIPTEXTCOLOR, color, 0); }

int ToolTip::SetMaxWidth(int width) { return static_cast<int>(Send(TTM_SETMAXTIPWIDTH, 0, width)); }
