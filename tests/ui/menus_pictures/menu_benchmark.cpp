// What a 12-row menu costs. Hot tracking: the pointer moving from one row to the next draws
// the two rows and presents their area, against a full paint and present of the menu (the
// goal is a quarter of it at most). Showing: Popup to the first presented frame, against
// creating, filling and presenting a plain layered window of the same size. Both ratios are
// printed for all of the work and for our own (all but the system's layered updates, timed
// apart inside the presenter).

#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>

#include "../forms/benchmark_library.h"
#include "app/shell/builtin_resources.h"
#include "resource_ids.h"
#include "ui/core/form_presenter.h"
#include "ui/drawing/memory_dc.h"
#include "ui/menus_pictures/popup_menu.h"

using test::Cost;
using test::Measure;
using test::PumpMessages;
using test::TimingPresenter;

namespace {

constexpr int kPasses = 200;
constexpr int kRows = 12;

LRESULT CALLBACK PlainProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

// A plain layered window of the size: made, filled with one colour, presented and shown.
void ShowPlainLayeredWindow(int width, int height, TimingPresenter& presenter) {
  HWND window = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE,
                                L"MenuBenchmarkPlain", L"", WS_POPUP, 100, 100, width, height, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  const MemoryDc picture = CreateMemoryDc(RECT{0, 0, width, height});
  const size_t count = static_cast<size_t>(width) * height;
  for (size_t i = 0; i < count; ++i) picture.Bits()[i] = 0xFAFFFFFF;
  presenter.PresentLayered(window, picture.Dc());
  ShowWindow(window, SW_SHOWNA);
  DestroyWindow(window);
}

}  // namespace

int main() {
  const test::BenchmarkLibrary library;
  if (!library) return 1;
  MenuCheckImage = LoadBuiltinResource(IDR_MENU_CHECK_IMAGE);
  MenuRadioImage = LoadBuiltinResource(IDR_MENU_RADIO_IMAGE);
  ArrowDownImage = LoadBuiltinResource(IDR_ARROW_DOWN_IMAGE);
  WNDCLASSEXW plain{};
  plain.cbSize = sizeof plain;
  plain.lpfnWndProc = &PlainProcedure;
  plain.hInstance = GetModuleHandleW(nullptr);
  plain.lpszClassName = L"MenuBenchmarkPlain";
  RegisterClassExW(&plain);
  TimingPresenter presenter(CurrentFormPresenter());
  SetFormPresenterForTesting(&presenter);
  {
    PopupMenu menu;
    if (!menu.Create(nullptr)) {
      std::printf("no menu window\n");
      SetFormPresenterForTesting(nullptr);
      return 1;
    }
    menu.SetStyle({.borderColor = RGB(83, 132, 245), .hoverColor = RGB(83, 132, 245), .backColor = 0xFFFFFF,
                   .hoverTextColor = 0xFFFFFF, .backAlpha = 250, .iconColumnShown = true, .iconColumnColor = 0xFFFFFF,
                   .iconColumnAlpha = 0, .hoverAlpha = 255, .borderAlpha = 255, .textIndent = 0,
                   .separatorColor = RGB(236, 236, 236), .separatorAlpha = 255});
    for (int n = 1; n <= kRows; ++n)
      menu.InsertItem({.text = "菜单第" + std::to_string(n) + "项(&" + std::to_string(n % 10) + ")", .checked = n == 2});
    HWND window = menu.GetWindow();
    ShowWindow(window, SW_SHOWNA);
    PumpMessages();
    auto rowCentre = [&](int n) {
      const RECT r = menu.GetItemRect(n);
      return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };

    // The pointer rests on the menu first, as a person's does before moving between rows: the
    // system has reported the hover, and moves ask it for no further notices.
    {
      RECT placed{};
      GetWindowRect(window, &placed);
      const RECT row = menu.GetItemRect(5);
      SetCursorPos(placed.left + (row.left + row.right) / 2, placed.top + (row.top + row.bottom) / 2);
      SendMessageW(window, WM_MOUSEMOVE, 0, rowCentre(5));
      for (int wait = 0; wait < 100 && !menu.IsMouseInside(); ++wait) {
        Sleep(5);
        PumpMessages();
      }
      std::printf("the pointer %s on the menu\n", menu.IsMouseInside() ? "rests" : "did not come to rest");
    }
    for (int i = 0; i < 10; ++i) {  // warm-up: first allocations, fonts, caches
      menu.PaintFrame();
      SendMessageW(window, WM_MOUSEMOVE, 0, rowCentre(5 + i % 2));
    }
    Cost hot, full;
    for (int i = 0; i < kPasses; ++i) {  // interleaved, so drift hits both alike
      Measure(hot, presenter, [&] { SendMessageW(window, WM_MOUSEMOVE, 0, rowCentre(5 + i % 2)); });
      Measure(full, presenter, [&] { menu.PaintFrame(); });
    }
    const double ms = 1000.0 / kPasses;
    std::printf("full paint and present of a %d-row menu: %.3f ms, of which our own work %.3f ms\n", kRows,
                full.total * ms, full.Own() * ms);
    std::printf("hot tracking, one row to the next: %.3f ms, of which our own work %.3f ms\n", hot.total * ms,
                hot.Own() * ms);
    std::printf("hot tracking against a full paint: %.3f of all the work, %.3f of our own (goal 0.25)\n",
                hot.total / full.total, hot.Own() / full.Own());

    const RECT size = [&] {
      RECT r{};
      GetWindowRect(window, &r);
      return r;
    }();
    ShowWindow(window, SW_HIDE);
    Cost popup, bare;
    constexpr int kShows = 60;
    for (int i = 0; i < kShows; ++i) {
      Measure(popup, presenter, [&] { menu.Popup(100, 100); });
      menu.HideMenuChain(true);
      PumpMessages();
      Measure(bare, presenter,
              [&] { ShowPlainLayeredWindow(size.right - size.left, size.bottom - size.top, presenter); });
      PumpMessages();
    }
    const double showMs = 1000.0 / kShows;
    std::printf("Popup to the first presented frame: %.3f ms, of which our own work %.3f ms\n",
                popup.total * showMs, popup.Own() * showMs);
    std::printf("a plain layered window made and presented: %.3f ms, of which our own work %.3f ms\n",
                bare.total * showMs, bare.Own() * showMs);
    std::printf("Popup against the plain window: %.3f of all the work, %.3f of our own\n", popup.total / bare.total,
                popup.Own() / bare.Own());
  }
  SetFormPresenterForTesting(nullptr);
  return 0;
}
