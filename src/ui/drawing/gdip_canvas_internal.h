#pragma once

// Shared by the canvas's own sources only.

#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "ui/drawing/float_truncation.h"
#include "ui/drawing/gdip_owners.h"

#include "ui/drawing/gdip_canvas.h"

namespace canvas_detail {

using ::TruncateToInt;

template <class T>
intptr_t Address(const T& object) {
  return AddressOfVariable(object);
}

template <class T>
intptr_t Handle(T* handle) {
  return reinterpret_cast<intptr_t>(handle);
}

inline intptr_t ColorValue(Gdiplus::ARGB color) { return static_cast<intptr_t>(static_cast<uint32_t>(color)); }

// The pen's width (whole) and colour as a hook gets them; 0 when the pen cannot be read.
intptr_t PenWidthValue(Gdiplus::GpPen* pen);
intptr_t PenColorValue(Gdiplus::GpPen* pen);

// Values 5 to 9 of most outline operations.
inline std::array<intptr_t, 5> OutlineValues(intptr_t geometry, Gdiplus::GpPen* pen, intptr_t last) {
  return {geometry, Handle(pen), PenWidthValue(pen), PenColorValue(pen), last};
}

template <class T>
INT ElementCount(const std::vector<T>& list) {
  return list.size() > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<INT>(list.size());
}

// A caller's list as an operation draws it. Offered to a hook, the list becomes a copy the
// hook may change (and which the operation then draws), so the caller's list stays const.
template <class T>
class HookableList {
 public:
  explicit HookableList(const std::vector<T>& list) : list_(&list) {}
  HookableList(const HookableList&) = delete;
  HookableList& operator=(const HookableList&) = delete;

  intptr_t OfferToHook() {
    copy_ = *list_;
    list_ = &copy_;
    return Address(copy_);
  }
  const T* items() const { return list_->empty() ? nullptr : list_->data(); }
  INT count() const { return ElementCount(*list_); }
  const std::vector<T>& list() const { return *list_; }

 private:
  const std::vector<T>* list_;
  std::vector<T> copy_;
};

}  // namespace canvas_detail

template <class Values, class Draw>
bool GdipCanvas::RunDrawing(DrawOpCode code, Values&& values, Draw&& draw) {
  if (HasDrawHook(registryIndex_, componentIndex_)) {
    const HookValues v = values();
    if (CallDrawHook(targetWindow_, registryIndex_, componentIndex_, targetDc_, v[0], v[1], v[2], v[3], v[4], code))
      return LastGdipStatus == Gdiplus::Ok;
  }
  return RecordGdipStatus(draw());
}
