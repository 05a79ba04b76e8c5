#include <gtest/gtest.h>

#include "app/countdown/time_span_text.h"

namespace {

TEST(TimeSpanText, FormatTimeSpanWritesTheNonZeroPartsWithTheirUnits) {
  struct Case {
    int64_t first, second;
    const char* expected;
  };
  const Case cases[] = {
      {3725, 0, "1时2分5秒"}, {59, 0, "59秒"},       {3600, 0, "1时"},
      {0, 0, ""},             {0, 3725, "1时2分5秒"},  // the span is absolute
      {90061, 0, "1天1时1分1秒"}, {86400 * 3, 0, "3天"}, {1000, 1000 - 610, "10分10秒"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatTimeSpan(c.first, c.second), c.expected) << c.first << " " << c.second;
}

TEST(TimeSpanText, KeepDigitsJoinsTheAsciiDigits) {
  EXPECT_EQ(KeepDigits("1时30秒"), "130");
  EXPECT_EQ(KeepDigits("a-5b"), "5");
  EXPECT_EQ(KeepDigits("时分"), "");
  EXPECT_EQ(KeepDigits(""), "");
  EXPECT_EQ(KeepDigits("\xA3\xB1"), "");  // a full-width digit is no ASCII digit
}

TEST(TimeSpanText, FieldsShowWholeHoursMinutesAndSeconds) {
  struct Case {
    int64_t span;
    const char *hours, *minutes, *seconds;
  };
  const Case cases[] = {
      {0, "00", "00", "00"},    {3599, "00", "59", "59"},     {3630, "01", "00", "30"},
      {7200, "02", "00", "00"}, {26 * 3600, "26", "00", "00"}, {-90, "00", "01", "30"},
      {86400 + 61, "24", "01", "01"}, {100 * 3600 + 5, "99", "00", "05"},
  };
  for (const Case& c : cases) {
    const auto fields = CountdownFieldTexts(c.span);
    EXPECT_EQ(fields[0], c.hours) << c.span;
    EXPECT_EQ(fields[1], c.minutes) << c.span;
    EXPECT_EQ(fields[2], c.seconds) << c.span;
  }
}

}  // namespace
