#pragma once

#include <cstdio>

#include "ui/core/component_registry.h"
#include "ui/core/fonts.h"
#include "ui/core/ui_library.h"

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

}  // namespace test
