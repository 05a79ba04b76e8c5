// What a move of a shadowed window costs: the settings window's size (485 x 555) with its
// shadow (5 pixels of 0x606060, strength 50) moved by SetWindowPos, the shadow placed and
// drawn again, against a bare SetWindowPos of a layered window of the same size that draws
// nothing. Both are measured side by side in one run; the ratio is printed.

#include <windows.h>

#include <cstdio>

#include "app/settings/window_shadow.h"
#include "ui/core/ui_library.h"
#include "ui/drawing/memory_dc.h"

namespace {

constexpr int kWidth = 485, kHeight = 555;
constexpr int kMoves = 200;

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeWindow(DWORD exStyle) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = &PlainProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"ShadowBenchmarkWindow";
  RegisterClassExW(&windowClass);
  return CreateWindowExW(exStyle, L"ShadowBenchmarkWindow", L"", WS_POPUP | WS_VISIBLE, 100, 100, kWidth, kHeight,
                         nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

void Pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

// Seconds per move of the window between two places.
double TimeMoves(HWND window) {
  LARGE_INTEGER frequency, from, to;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&from);
  for (int i = 0; i < kMoves; ++i) {
    SetWindowPos(window, nullptr, 100 + (i % 2) * 7, 100 + (i % 2) * 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Pump();
  }
  QueryPerformanceCounter(&to);
  return static_cast<double>(to.QuadPart - from.QuadPart) / frequency.QuadPart / kMoves;
}

}  // namespace

int main() {
  if (!StartGdiplus()) return 1;
  HWND shadowed = MakeWindow(0);
  HWND layered = MakeWindow(WS_EX_LAYERED);
  if (!shadowed || !layered || !SetWindowShadow(shadowed, 0x606060, 5, 50, 5)) return 1;
  // The bare window shows a picture of its size once, as a layered window must.
  const MemoryDc picture = CreateMemoryDc(RECT{0, 0, kWidth, kHeight});
  SIZE size{kWidth, kHeight};
  POINT origin{0, 0};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  UpdateLayeredWindow(layered, nullptr, nullptr, &size, picture.Dc(), &origin, 0, &blend, ULW_ALPHA);
  Pump();
  TimeMoves(shadowed);  // warm-up: the first drawing loads GDI+ paths and fonts
  TimeMoves(layered);
  double withShadow = 0, bare = 0;
  for (int round = 0; round < 3; ++round) {
    withShadow += TimeMoves(shadowed);
    bare += TimeMoves(layered);
  }
  std::printf("move with its shadow following: %.3f ms\n", withShadow / 3 * 1000);
  std::printf("bare move of a layered window:  %.3f ms\n", bare / 3 * 1000);
  std::printf("ratio: %.2f\n", bare > 0 ? withShadow / bare : 0.0);
  // Where the time goes: the picture alone, and a move of the window without its shadow.
  LARGE_INTEGER frequency, from, to;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&from);
  for (int i = 0; i < 20; ++i) PaintShadowPicture({.color = 0x606060, .size = 5, .strength = 50}, kWidth + 10, kHeight + 10);
  QueryPerformanceCounter(&to);
  std::printf("of which drawing the picture:   %.3f ms\n",
              static_cast<double>(to.QuadPart - from.QuadPart) / frequency.QuadPart / 20 * 1000);
  SetWindowShadow(shadowed, 0x606060, 0);
  std::printf("move of the window unshadowed:  %.3f ms\n", TimeMoves(shadowed) * 1000);
  DestroyWindow(shadowed);
  DestroyWindow(layered);
  return 0;
}
