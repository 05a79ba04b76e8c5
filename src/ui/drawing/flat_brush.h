#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

// The brush a fill paints with after flattening. A brush made by flattening belongs to this
// object and is deleted with it; the caller's brush is never deleted.
class FlatBrush {
 public:
  FlatBrush() = default;
  FlatBrush(Gdiplus::GpBrush* brush, bool created, int kind) : brush_(brush), created_(created), kind_(kind) {}
  ~FlatBrush();
  FlatBrush(FlatBrush&& other) noexcept;
  FlatBrush& operator=(FlatBrush&& other) noexcept;
  FlatBrush(const FlatBrush&) = delete;
  FlatBrush& operator=(const FlatBrush&) = delete;

  Gdiplus::GpBrush* brush() const { return brush_; }  // nullptr: fill nothing
  bool created() const { return created_; }
  int kind() const { return kind_; }  // the GDI+ brush type of the brush as given (0 when unreadable)

 private:
  Gdiplus::GpBrush* brush_ = nullptr;
  bool created_ = false;
  int kind_ = 0;
};
