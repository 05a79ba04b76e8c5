#pragma once

#include <windows.h>

#include <cstdio>

#include "app/shell/threads.h"
#include "../../support/stopwatch.h"
#include "ui/core/component_registry.h"
#include "ui/core/fonts.h"
#include "ui/core/form_presenter.h"
#include "ui/core/registry_lookup.h"
#include "ui/core/ui_library.h"
#include "ui/forms/skin_form.h"

namespace test {

// The library globals a benchmark's forms need, made as the program makes them and gone with
// this object.
class BenchmarkLibrary {
 public:
  BenchmarkLibrary() {
    started_ = StartGdiplus();
    if (!started_) {
      std::printf("GDI+ did not start\n");
      return;
    }
    InstallRegistryLookup();
    ComponentRegistry.Create();
    DefaultFont.Create();
    ComponentFontTable.Create();
    if (LibraryFontName.empty()) LibraryFontName = "微软雅黑";
  }
  ~BenchmarkLibrary() {
    if (!started_) return;
    ComponentFontTable.Destroy();
    DefaultFont.Destroy();
    ComponentRegistry.Destroy();
  }
  BenchmarkLibrary(const BenchmarkLibrary&) = delete;
  BenchmarkLibrary& operator=(const BenchmarkLibrary&) = delete;

  explicit operator bool() const { return started_; }

 private:
  bool started_ = false;
};

// Dispatches what is queued and presents what it changed, as a loop would between two
// measurements.
inline void PumpMessages() { DispatchPendingMessages(); }

// Hands every present to the system's presenter and adds up the time the system takes, so
// that a benchmark can tell its own work from the system's layered updates; counts them too.
class TimingPresenter final : public FormPresenter {
 public:
  explicit TimingPresenter(FormPresenter& system) : system_(system) {}

  void PresentLayered(HWND window, HDC picture) override {
    seconds += Time([&] { system_.PresentLayered(window, picture); });
    ++presents;
  }
  void PresentLayeredAt(HWND window, HDC picture, POINT position, SIZE size, int alpha) override {
    seconds += Time([&] { system_.PresentLayeredAt(window, picture, position, size, alpha); });
    ++presents;
  }
  void CopyToWindow(HWND window, HDC picture, int width, int height, bool clientArea) override {
    seconds += Time([&] { system_.CopyToWindow(window, picture, width, height, clientArea); });
    ++presents;
  }
  void PresentLayeredArea(HWND window, HDC picture, const RECT& area) override {
    seconds += Time([&] { system_.PresentLayeredArea(window, picture, area); });
    ++presents;
  }
  void CopyAreaToWindow(HWND window, HDC picture, const RECT& area) override {
    seconds += Time([&] { system_.CopyAreaToWindow(window, picture, area); });
    ++presents;
  }

  double seconds = 0;
  int presents = 0;

 private:
  FormPresenter& system_;
};

// One operation's time over the passes: all of it, and the system's share.
struct Cost {
  double total = 0, system = 0;
  double Own() const { return total - system; }
};

template <typename Work>
void Measure(Cost& cost, TimingPresenter& presenter, Work&& work) {
  const double before = presenter.seconds;
  cost.total += Time(work);
  cost.system += presenter.seconds - before;
}

// The layered, translucent form every benchmark measures on, at (20, 20).
inline FormCreateOptions BenchmarkFormOptions(int width, int height) {
  FormCreateOptions options;
  options.x = 20;
  options.y = 20;
  options.width = width;
  options.height = height;
  options.layered = true;
  options.backgroundColor = 0x403020;
  options.backgroundAlpha = 200;
  return options;
}

}  // namespace test
