#include "ui/forms/form_modal_run.h"

#include <utility>

#include "app/shell/message_loop.h"

namespace {

bool IsMouseInput(UINT message) { return message >= WM_MOUSEFIRST && message <= 525; }
bool IsKeyboardInput(UINT message) { return message >= WM_KEYFIRST && message <= WM_INPUT + 8; }
bool IsClickStart(UINT message) {
  switch (message) {
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: case WM_XBUTTONDOWN: case WM_XBUTTONDBLCLK:
      return true;
    default:
      return false;
  }
}

}  // namespace

ModalRun::ModalRun(HWND form, const std::vector<HWND>& others) {
  for (HWND other : others) {
    if (!IsWindow(other) || other == form) continue;
    // EnableWindow answers non-zero when the window was disabled already.
    if (!EnableWindow(other, FALSE)) disabled_.push_back(other);
  }
}

ModalRun::~ModalRun() { EnableAgain(); }

ModalRun::ModalRun(ModalRun&& other) noexcept : disabled_(std::exchange(other.disabled_, {})) {}

ModalRun& ModalRun::operator=(ModalRun&& other) noexcept {
  if (this != &other) {
    EnableAgain();
    disabled_ = std::exchange(other.disabled_, {});
  }
  return *this;
}

void ModalRun::EnableAgain() {
  // Taken first: enabling a window may bring its messages, and with them a second end.
  const std::vector<HWND> windows = std::exchange(disabled_, {});
  for (HWND window : windows)
    if (IsWindow(window)) EnableWindow(window, TRUE);
}

void RunModalLoop(HWND form, HWND owner) {
  if (owner) SendMessageW(owner, WM_MOUSELEAVE, 0, 0);
  bool closeAsked = false;
  // Newest in the chain: a modal form opened from this one takes its own messages first.
  const ScopedMessageFilter modal([&](const MSG& message) {
    if (message.message == WM_NULL && message.hwnd == form) {
      // The form's close was asked for: the caller's loop handles the command.
      PostMessageW(form, WM_SYSCOMMAND, SC_CLOSE, 0);
      closeAsked = true;
      return FilterVerdict::Taken;
    }
    if (message.hwnd == form || IsChild(form, message.hwnd)) return FilterVerdict::Dispatch;
    if (!IsKeyboardInput(message.message) && !IsMouseInput(message.message)) return FilterVerdict::Pass;
    if (IsClickStart(message.message)) {
      SendMessageW(message.hwnd, WM_SYSCHAR, 0, 0);
      SetForegroundWindow(form);
    }
    return FilterVerdict::Taken;
  });
  RunMessages({.finished = [&] { return closeAsked || !IsWindow(form); }, .nested = true});
}
