#include "ui/controls/tool_tip.h"

#include <commctrl.h>

#include <algorithm>
#include <utility>

#include "app/shell/text.h"

namespace {

constexpr int kTipWrapWidth = 600;

}  // namespace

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

bool ToolTip::Create(HWND owner, bool balloon) {
  DestroyTipWindow();
  owner_ = owner;
  if (!IsWindow(owner)) return false;
  waiting_.active = true;
  waiting_.balloon = balloon;
  waiting_.maxWidth = kTipWrapWidth;
  return true;
}

void ToolTip::DestroyTipWindow() {
  // One that went with its owner is only forgotten.
  if (!GetWindow()) tip_.Release();
  tip_.Reset();
  waiting_ = {};
}

// Waiting tools of an owner that went would never show.
bool ToolTip::IsWaiting() const { return waiting_.active && IsWindow(owner_); }

bool ToolTip::IsCreated() const { return IsWaiting() || GetWindow(); }

// A handle of a window that went with its owner may name another window later: the owner
// tells them apart.
HWND ToolTip::GetWindow() const {
  HWND tip = tip_.get();
  return tip && IsWindow(tip) && ::GetWindow(tip, GW_OWNER) == owner_ ? tip : nullptr;
}

ToolTip::WaitingTool* ToolTip::FindWaiting(int toolId) {
  // The first of one id, as the system control finds it.
  auto tool = std::find_if(waiting_.tools.begin(), waiting_.tools.end(),
                           [toolId](const WaitingTool& each) { return each.id == toolId; });
  return tool == waiting_.tools.end() ? nullptr : &*tool;
}

void ToolTip::MakeWindowOnceReachable() {
  const bool reachable = std::any_of(waiting_.tools.begin(), waiting_.tools.end(), [](const WaitingTool& tool) {
    return (tool.callback || !tool.text.empty()) && !IsRectEmpty(&tool.rect);
  });
  if (!reachable) return;
  const Waiting given = std::exchange(waiting_, {});
  INITCOMMONCONTROLSEX classes{sizeof(classes), ICC_TAB_CLASSES};
  InitCommonControlsEx(&classes);
  DWORD style = TTS_ALWAYSTIP;
  if (given.balloon) style |= TTS_BALLOON;
  // Owned by the form, so that it goes with the form and stays above it.
  tip_.Reset(CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, L"", style, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, owner_, nullptr, GetModuleHandleW(nullptr), nullptr));
  if (!tip_.get()) return;
  Send(TTM_SETMAXTIPWIDTH, 0, given.maxWidth);
  if (given.backColor) Send(TTM_SETTIPBKCOLOR, *given.backColor, 0);
  if (given.textColor) Send(TTM_SETTIPTEXTCOLOR, *given.textColor, 0);
  for (const WaitingTool& tool : given.tools)
    SendToolMessage(TTM_ADDTOOLW, tool.id, &tool.rect, tool.callback ? LPSTR_TEXTCALLBACKW : tool.text.c_str());
}

LRESULT ToolTip::Send(UINT message, WPARAM wParam, LPARAM lParam) const {
  HWND tip = GetWindow();
  return tip ? SendMessageW(tip, message, wParam, lParam) : 0;
}

LRESULT ToolTip::SendToolMessage(UINT message, int toolId, const RECT* rect, const wchar_t* text) const {
  TTTOOLINFOW tool{};
  tool.cbSize = TTTOOLINFOW_V1_SIZE;
  tool.uFlags = TTF_SUBCLASS;
  tool.hwnd = owner_;
  tool.uId = static_cast<UINT_PTR>(toolId);
  if (rect) tool.rect = *rect;
  // The tip window keeps its own copy of the text.
  tool.lpszText = const_cast<wchar_t*>(text);
  return Send(message, 0, reinterpret_cast<LPARAM>(&tool));
}

bool ToolTip::AddAnyTool(int toolId, const std::wstring& text, const RECT& rect, bool callback) {
  if (!IsWaiting())
    return SendToolMessage(TTM_ADDTOOLW, toolId, &rect, callback ? LPSTR_TEXTCALLBACKW : text.c_str()) != 0;
  waiting_.tools.push_back({.id = toolId, .text = callback ? std::wstring() : text, .rect = rect, .callback = callback});
  MakeWindowOnceReachable();
  return IsCreated();
}

bool ToolTip::AddTool(int toolId, const std::string& text, const RECT& rect) {
  return AddAnyTool(toolId, ToWide(text), rect, false);
}

std::optional<RECT> ToolTip::AddToolOverClientArea(int toolId, const std::string& text) {
  RECT area{};
  GetClientRect(owner_, &area);
  if (!AddTool(toolId, text, area)) return std::nullopt;
  return area;
}

bool ToolTip::AddCallbackTool(int toolId, const RECT& rect) { return AddAnyTool(toolId, {}, rect, true); }

void ToolTip::DeleteTool(int toolId) {
  if (!IsWaiting()) {
    SendToolMessage(TTM_DELTOOLW, toolId, nullptr, nullptr);
  } else if (WaitingTool* tool = FindWaiting(toolId)) {
    waiting_.tools.erase(waiting_.tools.begin() + (tool - waiting_.tools.data()));
  }
}

int ToolTip::GetToolCount() const {
  if (IsWaiting()) return static_cast<int>(waiting_.tools.size());
  return static_cast<int>(Send(TTM_GETTOOLCOUNT, 0, 0));
}

void ToolTip::SetToolRect(int toolId, const RECT& rect) {
  if (!IsWaiting()) {
    SendToolMessage(TTM_NEWTOOLRECTW, toolId, &rect, nullptr);
  } else if (WaitingTool* tool = FindWaiting(toolId)) {
    tool->rect = rect;
    MakeWindowOnceReachable();
  }
}

void ToolTip::SetToolText(int toolId, const std::string& text) {
  if (!IsWaiting()) {
    SendToolMessage(TTM_UPDATETIPTEXTW, toolId, nullptr, ToWide(text).c_str());
  } else if (WaitingTool* tool = FindWaiting(toolId)) {
    tool->text = ToWide(text);
    tool->callback = false;
    MakeWindowOnceReachable();
  }
}

// The system control answers 0 to both colours.
LRESULT ToolTip::SetBackColor(COLORREF color) {
  if (!IsWaiting()) return Send(TTM_SETTIPBKCOLOR, color, 0);
  waiting_.backColor = color;
  return 0;
}

LRESULT ToolTip::SetTextColor(COLORREF color) {
  if (!IsWaiting()) return Send(TTM_SETTIPTEXTCOLOR, color, 0);
  waiting_.textColor = color;
  return 0;
}

int ToolTip::SetMaxWidth(int width) {
  if (!IsWaiting()) return static_cast<int>(Send(TTM_SETMAXTIPWIDTH, 0, width));
  return std::exchange(waiting_.maxWidth, width);
}
