#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

// One message as the form's window procedure hands it to the part of the form that handles it.
struct FormMessage {
  HWND window = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

// A handler's answer: a value ends the message there (the after-hook, the forwarding to the
// active component and the default procedure do not run); none lets it go on.
using FormAnswer = std::optional<intptr_t>;
