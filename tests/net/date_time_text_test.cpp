#include <windows.h>

#include <gtest/gtest.h>

#include "net/date_time_text.h"
#include "net/network_clock.h"

namespace {

double Date(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) { return *DateFromParts(y, mo, d, h, mi, s); }

TEST(DateFromParts, CountsDaysFromTheAutomationEpochBothWays) {
  EXPECT_EQ(Date(1899, 12, 30), 0.0);
  EXPECT_EQ(Date(1970, 1, 1), 25569.0);
  EXPECT_EQ(Date(1899, 12, 29, 6), -1.25);
  EXPECT_FALSE(DateFromParts(2023, 2, 29));
  EXPECT_TRUE(DateFromParts(2024, 2, 29));
  EXPECT_FALSE(DateFromParts(2024, 1, 1, 24));
  EXPECT_FALSE(DateFromParts(99, 1, 1));
  const DateParts parts = *PartsOfDate(Date(2024, 3, 5, 7, 8, 9));
  EXPECT_EQ(parts.year, 2024);
  EXPECT_EQ(parts.day, 5);
  EXPECT_EQ(parts.second, 9);
  EXPECT_EQ(parts.dayOfWeek, 2);  // a Tuesday
  EXPECT_EQ(PartsOfDate(-1.25)->hour, 6);
  EXPECT_FALSE(PartsOfDate(1e12));
}

TEST(FormatDateTime, WritesTheFourLayouts) {
  const double moment = Date(2024, 3, 5, 7, 8, 9);
  EXPECT_EQ(FormatDateTime(moment), "07:08:09");
  EXPECT_EQ(FormatDateTime(moment, "-", ":", 2), "2024-03-05");
  EXPECT_EQ(FormatDateTime(moment, "-", ":", 3), "2024-03-05 07:08:09");
  EXPECT_EQ(FormatDateTime(moment, "-", ":", 4), "2024-03-0507:08:09");
  EXPECT_EQ(FormatDateTime(moment, "/", ".", 3), "2024/03/05 07.08.09");
  EXPECT_EQ(FormatDateTime(moment, "-", ":", 9), "");
  // Just before midnight rounds to the next day's first second.
  EXPECT_EQ(FormatDateTime(Date(2024, 3, 5) + 0.9999999, "-", ":", 3), "2024-03-06 00:00:00");
}

TEST(FormatSystemTime, WritesThePicturesOfTheUsersLocale) {
  const double moment = Date(2024, 3, 5, 14, 3, 9);
  EXPECT_EQ(FormatSystemTime(moment, "yyyy-MM-dd ", "HH:mm:ss"), "2024-03-05 14:03:09");
  EXPECT_EQ(FormatSystemTime(moment, "yy", "HH:mm:ss"), "14:03:09");
  EXPECT_EQ(FormatSystemTime(moment, "yyyy-MM-dd", ""), "2024-03-05");
  EXPECT_EQ(FormatSystemTime(moment, "", "hh:mm:ss"), "02:03:09");
  EXPECT_EQ(FormatSystemTime(moment, "", "hh:mm:ss", true), "14:03:09");
  EXPECT_EQ(FormatSystemTime(1e12, "yyyy-MM-dd", "HH:mm:ss"), "");
}

TEST(TimestampToDateText, ReadsSecondsAsUtc8AndMillisecondsInTheLocalZone) {
  ASSERT_EQ(LocaleUses24Hour(), 1) << "the test locale counts 24 hours";
  EXPECT_EQ(TimestampToDateText("0000000000"), "1970-01-01 08:00:00");
  EXPECT_EQ(TimestampToDateText("1709593689"), "2024-03-05 07:08:09");
  for (const char* bad : {"", "17095936xx", "abc", "1e3", "-"}) EXPECT_EQ(TimestampToDateText(bad), "") << bad;

  // The local expectation from the system's own conversion, whatever zone the machine is in.
  const long long milliseconds = 1709593689000LL;
  const unsigned long long ticks = static_cast<unsigned long long>(milliseconds + 11644473600000LL) * 10000ULL;
  FILETIME utc{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME universal, local;
  FileTimeToSystemTime(&utc, &universal);
  SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local);
  char expected[64];
  std::snprintf(expected, sizeof expected, "%u-%u-%u %02u:%02u:%02u", local.wYear, local.wMonth, local.wDay, local.wHour,
                local.wMinute, local.wSecond);
  EXPECT_EQ(TimestampToDateText("1709593689000"), expected);
  EXPECT_EQ(TimestampToDateText("-11644473600001"), "");
}

TEST(HttpDateToUtc8, ReadsTheThreeHttpFormsAndAddsEightHours) {
  const double expected = Date(1994, 11, 6, 16, 49, 37);
  for (const char* text : {" Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT", "Sun Nov  6 08:49:37 1994",
                           "Sun, 6 Nov 1994 08:49:37 GMT  "}) {
    const std::optional<double> read = HttpDateToUtc8(text);
    ASSERT_TRUE(read) << text;
    EXPECT_NEAR(*read, expected, 1e-9) << text;
  }
  EXPECT_NEAR(*HttpDateToUtc8("Thu, 31 Dec 2015 20:00:00 GMT"), Date(2016, 1, 1, 4), 1e-9);
  for (const char* bad : {"", "Sun, 06 Nov 1994 08:49:37", "Sun, 31 Nov 1994 08:49:37 GMT", "Sun, 06 Nov 1994 24:00:00 GMT",
                          "Sun, 06 Foo 1994 08:49:37 GMT", "Sun 06 Nov 1994 08:49:37 GMT", "1700000000"})
    EXPECT_FALSE(HttpDateToUtc8(bad)) << bad;
}

TEST(UnixTimestampText, CountsSecondsFromTheUtc8Epoch) {
  const double tenSeconds = Date(1970, 1, 1, 8, 0, 10);
  EXPECT_EQ(UnixTimestampText(tenSeconds, true, true), "0000000010");
  EXPECT_EQ(UnixTimestampText(tenSeconds, false, true), "0000000010000");
  EXPECT_EQ(UnixTimestampText(tenSeconds, false, false), "10000");
  EXPECT_EQ(UnixTimestampText(Date(2023, 11, 15, 6, 13, 20), true), "1700000000");
  EXPECT_EQ(UnixTimestampText(Date(1970, 1, 1), true), "");

  // Without a date: the system clock, as true Unix time whatever the machine's zone.
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const long long unixNow =
      static_cast<long long>(((static_cast<unsigned long long>(now.dwHighDateTime) << 32 | now.dwLowDateTime) -
                              116444736000000000ULL) / 10000000ULL);
  EXPECT_NEAR(std::stoll(UnixTimestampText(std::nullopt, true)), unixNow, 2);
}

}  // namespace
