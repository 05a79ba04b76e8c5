#include "ui/controls/tool_tip.h"

#include <commctrl.h>

#include <utility>

#include "app/shell/text.h"

namespace {

constexpr int kTipWrapWidth = 600;

}  // namespace

ToolTip::ToolTip(ToolTip&& other) noexcept
    : tip_(std::move(other.tip_)), owner_(std::exchange(other.owner_, nullptr)) {}

ToolTip& ToolTip::operator=(ToolTip&& other) noexcept {
  if (this != &other) {
    DestroyTipWindow();
    tip_ = std::move(other.tip_);
    owner_ = std::exchange(other.owner_, nullptr);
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

void ToolTip::DestroyTipWindow() {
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

bool ToolTip::AddTool(int toolId, const std::string& text, const RECT& rect) {
  return SendToolMessage(TTM_ADDTOOLW, toolId, &rect, ToWide(text).c_str()) != 0;
}

std::optional<RECT> ToolTip::AddToolOverClientArea(int toolId, const std::string& text) {
  RECT area{};
  GetClientRect(owner_, &area);
  if (!AddTool(toolId, text, area)) return std::nullopt;
  return area;
}

bool ToolTip::AddCallbackTool(int toolId, const RECT& rect) {
  return SendToolMessage(TTM_ADDTOOLW, toolId, &rect, LPSTR_TEXTCALLBACKW) != 0;
}

void ToolTip::DeleteTool(int toolId) { SendToolMessage(TTM_DELTOOLW, toolId, nullptr, nullptr); }

int ToolTip::GetToolCount() const { return static_cast<int>(Send(TTM_GETTOOLCOUNT, 0, 0)); }

void ToolTip::SetToolRect(int toolId, const RECT& rect) { SendToolMessage(TTM_NEWTOOLRECTW, toolId, &rect, nullptr); }

void ToolTip::SetToolText(int toolId, const std::string& text) {
  SendToolMessage(TTM_UPDATETIPTEXTW, toolId, nullptr, ToWide(text).c_str());
}

LRESULT ToolTip::SetBackColor(COLORREF color) { return Send(TTM_SETTIPBKCOLOR, color, 0); }

LRESULT ToolTip::SetTextColor(COLORREF color) { return Send(TTM_SETTIPTEXTCOLOR, color, 0); }

int ToolTip::SetMaxWidth(int width) { return static_cast<int>(Send(TTM_SETMAXTIPWIDTH, 0, width)); }
