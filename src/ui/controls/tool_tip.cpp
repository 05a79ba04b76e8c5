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
  MSG move{};
  move.hwnd = owner_;
  move.message = WM_MOUSEMOVE;
  move.time = static_cast<DWORD>(GetMessageTime());
  POINT at{};
  if (GetCursorPos(&at)) {
    move.pt = at;
    ScreenToClient(owner_, &at);
    move.lParam = MAKELPARAM(at.x, at.y);
    Send(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&move));
  }
  return GetWindow();
}

void ToolTip::DestroyTipWindow() {
  waiting_ = {};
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
  tool.uFlags = TTF_SUBCLASS;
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
