#pragma once

#include <windows.h>

#include <functional>
#include <optional>

#include "app/shell/message_loop.h"
#include "net/update_check.h"

// The server check of the start-up. It runs on its own thread beside the message loop, so
// the main window shows and the countdown works whether the server answers at once, late or
// never; the result reaches the user-interface thread as a message posted to a window of it.
// The program's end does not wait for it: the end cuts every relay's connections, so that a call
// under way fails at once, but the thread may still be inside WinHTTP when the process ends,
// which does nothing then that such a thread could disturb, and it holds nothing the program
// needs.

// Posted to the given window when the check has ended. Only a check that has really ended
// acts on it, so the same number from anywhere else does nothing.
inline constexpr UINT kUpdateCheckEndedMessage = WM_APP + 0x2E1;

class StartupUpdateCheck {
 public:
  using Finished = std::function<void(const UpdateInfo&)>;

  StartupUpdateCheck() = default;
  StartupUpdateCheck(const StartupUpdateCheck&) = delete;
  StartupUpdateCheck& operator=(const StartupUpdateCheck&) = delete;

  // Starts the check and returns at once. finished runs once, on this thread, from the
  // message loop (or any pumping wait) after the check has ended. False when it could not
  // start (no window, no thread, or started already).
  bool Start(const ServerApiSettings& settings, HWND window, Finished finished);
  bool Ended() const { return handed; }

 private:
  FilterVerdict Filter(const MSG& message);

  BackgroundUpdateCheck check;
  HWND window = nullptr;
  Finished finished;
  bool handed = false;
  std::optional<ScopedMessageFilter> filter;
};
