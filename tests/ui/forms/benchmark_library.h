#pragma once

#include <windows.h>

#include <cstdio>

#include "ui/core/component_registry.h"
#include "ui/core/fonts.h"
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

// Seconds between two performance-counter readings.
inline double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// How long the work takes, in seconds.
template <typename Work>
double Time(Work&& work) {
  LARGE_INTEGER from, to;
  QueryPerformanceCounter(&from);
  work();
  QueryPerformanceCounter(&to);
  return Seconds(from, to);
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
