#pragma once

#include <mutex>
#include <string>

#include "app/shell/exception_boundary.h"

namespace test {

// Collects what the exception boundary reports while it lives (nothing reads the debugger
// output under Wine). Reports may come from any thread.
class DebugOutputCapture {
 public:
  DebugOutputCapture() {
    Clear();
    SetDebugOutputForTesting(&Append);
  }
  ~DebugOutputCapture() { SetDebugOutputForTesting(nullptr); }
  DebugOutputCapture(const DebugOutputCapture&) = delete;
  DebugOutputCapture& operator=(const DebugOutputCapture&) = delete;

  std::string Text() const {
    std::lock_guard<std::mutex> guard(Lock());
    return Buffer();
  }
  bool Contains(const std::string& part) const { return Text().find(part) != std::string::npos; }
  void Clear() {
    std::lock_guard<std::mutex> guard(Lock());
    Buffer().clear();
  }

 private:
  static void Append(const char* line) {
    std::lock_guard<std::mutex> guard(Lock());
    Buffer() += line;
  }
  static std::mutex& Lock() {
    static std::mutex lock;
    return lock;
  }
  static std::string& Buffer() {
    static std::string text;
    return text;
  }
};

}  // namespace test
