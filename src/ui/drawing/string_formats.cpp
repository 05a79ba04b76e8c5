#include "ui/drawing/string_formats.h"

namespace flat = Gdiplus::DllExports;

OwnedGdipStringFormat NewTypographicFormat() {
  Gdiplus::GpStringFormat* generic = nullptr;
  Gdiplus::GpStringFormat* made = nullptr;
  if (flat::GdipStringFormatGetGenericTypographic(&generic) != Gdiplus::Ok ||
      flat::GdipCloneStringFormat(generic, &made) != Gdiplus::Ok)
    return nullptr;
  return OwnedGdipStringFormat(made);
}

OwnedGdipStringFormat NewOneLineFormat(Gdiplus::StringAlignment lineAlignment) {
  OwnedGdipStringFormat format = NewTypographicFormat();
  if (!format) return nullptr;
  flat::GdipSetStringFormatFlags(format.get(), Gdiplus::StringFormatFlagsNoWrap);
  flat::GdipSetStringFormatTrimming(format.get(), Gdiplus::StringTrimmingEllipsisCharacter);
  flat::GdipSetStringFormatAlign(format.get(), Gdiplus::StringAlignmentNear);
  flat::GdipSetStringFormatLineAlign(format.get(), lineAlignment);
  return format;
}
