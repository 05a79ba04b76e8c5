#pragma once

// Owners for the system's handles and for the calls that come in pairs: each releases what it
// holds with the routine of its kind when it goes, so that no early return leaks a handle.

#include <windows.h>

#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

// Owns one handle of the system and closes it with the routine of its kind: CloseHandle,
// InternetCloseHandle, WinHttpCloseHandle, DestroyWindow. Invalid is the value that means no
// handle (0, or -1 for files).
template <typename Handle, BOOL(WINAPI* Close)(Handle), std::intptr_t Invalid = 0>
class OwnedSystemHandle {
 public:
  OwnedSystemHandle() = default;
  explicit OwnedSystemHandle(Handle handle) : handle_(handle) {}
  ~OwnedSystemHandle() { Reset(); }
  OwnedSystemHandle(const OwnedSystemHandle&) = delete;
  OwnedSystemHandle& operator=(const OwnedSystemHandle&) = delete;
  OwnedSystemHandle(OwnedSystemHandle&& other) noexcept : handle_(other.Release()) {}
  OwnedSystemHandle& operator=(OwnedSystemHandle&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }

  Handle get() const { return handle_; }
  explicit operator bool() const { return handle_ != NoHandle(); }
  void Reset(Handle handle = NoHandle()) {
    if (*this) Close(handle_);
    handle_ = handle;
  }
  Handle Release() { return std::exchange(handle_, NoHandle()); }
  static Handle NoHandle() { return reinterpret_cast<Handle>(Invalid); }

 private:
  Handle handle_ = NoHandle();
};

template <BOOL(WINAPI* Close)(HANDLE), std::intptr_t Invalid = 0>
using OwnedHandle = OwnedSystemHandle<HANDLE, Close, Invalid>;

// A file opened with CreateFile.
using OwnedFile = OwnedHandle<CloseHandle, -1>;
// An event, a thread or another kernel object.
using UniqueHandle = OwnedHandle<CloseHandle>;
// A window this object made; one that may have gone another way (with its owner) is let go
// with Release, as its handle may name another window by then.
using OwnedWindow = OwnedSystemHandle<HWND, DestroyWindow>;

struct IconDestroyer {
  void operator()(HICON icon) const { DestroyIcon(icon); }
};
// An icon made by CreateIconFromResourceEx or LoadImage (without LR_SHARED). WM_SETICON does not
// take it over: the window's owner keeps it until the window is gone.
using OwnedIcon = std::unique_ptr<std::remove_pointer_t<HICON>, IconDestroyer>;

struct GdiObjectDeleter {
  void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
using OwnedRegion = std::unique_ptr<std::remove_pointer_t<HRGN>, GdiObjectDeleter>;

struct MemoryDcDeleter {
  void operator()(HDC dc) const { DeleteDC(dc); }
};
// A DC made by CreateCompatibleDC.
using OwnedMemoryDc = std::unique_ptr<std::remove_pointer_t<HDC>, MemoryDcDeleter>;

// A window's DC from GetDC (or a DC of that kind handed in), given back with ReleaseDC.
class ScopedGetDC {
 public:
  explicit ScopedGetDC(HWND window) : window_(window), dc_(GetDC(window)) {}
  ScopedGetDC(HWND window, HDC dc) : window_(window), dc_(dc) {}
  ~ScopedGetDC() {
    if (dc_) ReleaseDC(window_, dc_);
  }
  ScopedGetDC(const ScopedGetDC&) = delete;
  ScopedGetDC& operator=(const ScopedGetDC&) = delete;

  HDC get() const { return dc_; }
  explicit operator bool() const { return dc_ != nullptr; }

 private:
  HWND window_;
  HDC dc_;
};

// BeginPaint and EndPaint around the handling of one WM_PAINT.
class PaintScope {
 public:
  explicit PaintScope(HWND window) : window_(window), dc_(BeginPaint(window, &paint_)) {}
  ~PaintScope() {
    if (dc_) EndPaint(window_, &paint_);
  }
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;

  HDC dc() const { return dc_; }
  const PAINTSTRUCT& paint() const { return paint_; }

 private:
  HWND window_;
  PAINTSTRUCT paint_{};
  HDC dc_;
};

// An object selected into a DC until the scope ends, when the one it replaced comes back.
class ScopedSelection {
 public:
  ScopedSelection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(dc && object ? SelectObject(dc, object) : nullptr) {}
  ~ScopedSelection() {
    if (previous_) SelectObject(dc_, previous_);
  }
  ScopedSelection(const ScopedSelection&) = delete;
  ScopedSelection& operator=(const ScopedSelection&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};
