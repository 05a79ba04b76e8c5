#pragma once

#include <optional>
#include <string>
#include <string_view>

// Date-times are automation dates (DATE: days since 1899-12-30 with the time of day as the
// fraction), without a time zone. These routines turn them and Unix timestamps into texts.

struct DateParts {
  int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0;
  int dayOfWeek = 6;  // 0 Sunday
};

// The date-time of the parts; nothing when a part is out of its range (years 100 to 9999).
std::optional<double> DateFromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
// The parts of a date-time, to the nearest second; nothing outside years 100 to 9999.
std::optional<DateParts> PartsOfDate(double dateTime);

// Layout 1 hours:minutes:seconds, 2 year-month-day, 3 both with a blank between, 4 both
// joined; months, days and times with two digits. Empty for another layout or a date-time
// out of range.
std::string FormatDateTime(double dateTime, std::string_view dateSeparator = "-", std::string_view timeSeparator = ":",
                           int layout = 1);

// The date and time of a Unix timestamp text: 10 digits are seconds, shown as the UTC+8 wall
// clock ("2024-05-06 14:03:09", the hour in 12-hour form without a marker where the user's
// locale counts 12 hours); any other text is milliseconds, shown in the system's time zone
// as year-month-day without leading zeros and the time ("2024-3-5 07:08:09"). Empty when
// the text is no such number or the moment lies outside the years 1601 to 30827.
std::string TimestampToDateText(std::string_view timestamp);

// The date written with the date picture (GetDateFormat) followed by the time written with
// the time picture (GetTimeFormat), both for the user's locale; a picture shorter than 3
// characters leaves its part out. Empty for a date-time out of range.
std::string FormatSystemTime(double dateTime, std::string_view datePicture, std::string_view timePicture,
                             bool force24Hours = false);

// 1 when the user's locale shows hours from 0 to 23, 0 when from 1 to 12.
int LocaleUses24Hour();
