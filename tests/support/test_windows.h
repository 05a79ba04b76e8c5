#pragma once

#include <windows.h>

#include <functional>
#include <optional>

namespace test {

// A real top-level window for a test, destroyed with the object. The handler sees every
// message first; returning a value answers the message, nullopt passes it on.
class TestWindow {
 public:
  using Handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

  explicit TestWindow(int width = 300, int height = 200, DWORD style = WS_POPUP | WS_VISIBLE,
                      DWORD exStyle = 0, Handler handler = {}, HWND parent = nullptr);
  ~TestWindow();
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  HWND hwnd() const { return window_; }
  void SetHandler(Handler handler) { handler_ = std::move(handler); }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  HWND window_ = nullptr;
  Handler handler_;
};

// Dispatches every message of the thread for about that long.
void PumpMessagesFor(DWORD milliseconds);

// Dispatches messages until the condition holds or the time is up; answers the condition.
bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs);

// The system's own pointer input, as a person gives it (from a helper thread while the test
// thread pumps): a move to a screen point, the left button down and up.
void SendPointerMove(POINT screen);
void SendLeftButton(bool down);

}  // namespace test
