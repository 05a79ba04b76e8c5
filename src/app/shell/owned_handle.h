#pragma once

#include <windows.h>

#include <cstdint>

// Owns one handle of the system and closes it with the routine of its kind: CloseHandle,
// InternetCloseHandle, WinHttpCloseHandle. Invalid is the value that means no handle
// (0, or -1 for files).
template <BOOL(WINAPI* Close)(HANDLE), std::intptr_t Invalid = 0>
class OwnedHandle {
 public:
  OwnedHandle() = default;
  explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
  ~OwnedHandle() { Reset(); }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;

  HANDLE get() const { return handle_; }
  explicit operator bool() const { return handle_ != NoHandle(); }
  void Reset() {
    if (*this) Close(handle_);
    handle_ = NoHandle();
  }
  static HANDLE NoHandle() { return reinterpret_cast<HANDLE>(Invalid); }

 private:
  HANDLE handle_ = NoHandle();
};

// A file opened with CreateFile.
using FileHandle = OwnedHandle<CloseHandle, -1>;
