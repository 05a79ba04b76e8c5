#include "ui/drawing/string_formats.h"

#include <gtest/gtest.h>

#include "ui/drawing/canvas_fixture.h"

namespace {

namespace flat = Gdiplus::DllExports;

using StringFormatsTest = test::CanvasTest;

struct FormatSettings {
  INT flags = 0;
  Gdiplus::StringTrimming trimming = Gdiplus::StringTrimmingNone;
  Gdiplus::StringAlignment alignment = Gdiplus::StringAlignmentNear;
  Gdiplus::StringAlignment lineAlignment = Gdiplus::StringAlignmentNear;
  bool operator==(const FormatSettings&) const = default;
};

FormatSettings SettingsOf(Gdiplus::GpStringFormat* format) {
  FormatSettings settings;
  flat::GdipGetStringFormatFlags(format, &settings.flags);
  flat::GdipGetStringFormatTrimming(format, &settings.trimming);
  flat::GdipGetStringFormatAlign(format, &settings.alignment);
  flat::GdipGetStringFormatLineAlign(format, &settings.lineAlignment);
  return settings;
}

// A one-line format is the caller's own: the typographic format the process shares keeps
// its settings.
TEST_F(StringFormatsTest, AOneLineFormatIsUnwrappedEllipsedAndLeavesTheSharedFormatAlone) {
  Gdiplus::GpStringFormat* shared = nullptr;
  ASSERT_EQ(flat::GdipStringFormatGetGenericTypographic(&shared), Gdiplus::Ok);
  const FormatSettings before = SettingsOf(shared);
  for (const Gdiplus::StringAlignment lineAlignment : {Gdiplus::StringAlignmentNear, Gdiplus::StringAlignmentCenter}) {
    const OwnedGdipStringFormat format = NewOneLineFormat(lineAlignment);
    ASSERT_NE(format, nullptr);
    EXPECT_NE(format.get(), shared);
    EXPECT_EQ(SettingsOf(format.get()), (FormatSettings{Gdiplus::StringFormatFlagsNoWrap,
                                                        Gdiplus::StringTrimmingEllipsisCharacter,
                                                        Gdiplus::StringAlignmentNear, lineAlignment}));
  }
  EXPECT_EQ(SettingsOf(shared), before);
  const OwnedGdipStringFormat typographic = NewTypographicFormat();
  ASSERT_NE(typographic, nullptr);
  EXPECT_EQ(SettingsOf(typographic.get()), before);
}

}  // namespace
