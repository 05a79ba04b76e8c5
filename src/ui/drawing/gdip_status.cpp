#include "ui/drawing/gdip_status.h"

Gdiplus::GpStatus LastGdipStatus = Gdiplus::Ok;
