#pragma once

#include <windows.h>

#include <initializer_list>
#include <string_view>
#include <vector>

namespace test {

// Modifier keys held in this thread's keyboard state while the object lives.
class HeldKeys {
 public:
  HeldKeys(std::initializer_list<int> keys) : HeldKeys(std::vector<int>(keys)) {}
  explicit HeldKeys(const std::vector<int>& keys) {
    BYTE state[256] = {};
    for (int key : keys) state[key] = 0x80;
    SetKeyboardState(state);
  }
  ~HeldKeys() {
    BYTE none[256] = {};
    SetKeyboardState(none);
  }
  HeldKeys(const HeldKeys&) = delete;
  HeldKeys& operator=(const HeldKeys&) = delete;
};

// A key pressed on the form's window, as the form routes it to its focused component.
inline void PressKey(HWND window, int key) { SendMessageW(window, WM_KEYDOWN, static_cast<WPARAM>(key), 1); }

// Typed characters as a keyboard sends them (scan code in the key data).
inline void TypeText(HWND window, std::wstring_view text) {
  for (wchar_t c : text) SendMessageW(window, WM_CHAR, c, 0x001E0001);
}

// A packed client point for mouse messages.
inline LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

}  // namespace test
