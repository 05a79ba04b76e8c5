#pragma once

#include <objidl.h>
#include <gdiplus.h>

// The status of the last GDI+ call made by a canvas operation or another drawing routine.
// One value for the process, read by whoever wants the reason of a failure; nothing resets it.
// User-interface thread only.
extern Gdiplus::GpStatus LastGdipStatus;

// Stores the status and answers whether it is Ok.
inline bool RecordGdipStatus(Gdiplus::GpStatus status) {
  LastGdipStatus = status;
  return status == Gdiplus::Ok;
}
