#include "net/date_time_text.h"

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <iterator>

#include "app/shell/text.h"
#include "net/http_text.h"

namespace {

// Days from 1970-01-01 of a civil date (proleptic Gregorian calendar).
long long DaysFromCivil(long long year, unsigned month, unsigned day) {
  year -= month <= 2;
  const long long era = (year >= 0 ? year : year - 399) / 400;
  const auto yearOfEra = static_cast<unsigned>(year - era * 400);
  const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + static_cast<long long>(dayOfEra) - 719468;
}

void CivilFromDays(long long days, int& year, int& month, int& day) {
  days += 719468;
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
  const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
  day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  year = static_cast<int>(static_cast<long long>(yearOfEra) + era * 400 + (month <= 2));
}

// Day 0 of automation dates, 1899-12-30, counted from 1970-01-01.
constexpr long long kDateZero = -25569;

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

std::string TwoDigits(int value) {
  return value >= 0 && value < 10 ? std::string(1, '0').append(1, static_cast<char>('0' + value)) : std::to_string(value);
}

SYSTEMTIME SystemTimeOf(const DateParts& parts) {
  SYSTEMTIME time{};
  time.wYear = static_cast<WORD>(parts.year);
  time.wMonth = static_cast<WORD>(parts.month);
  time.wDay = static_cast<WORD>(parts.day);
  time.wDayOfWeek = static_cast<WORD>(parts.dayOfWeek);
  time.wHour = static_cast<WORD>(parts.hour);
  time.wMinute = static_cast<WORD>(parts.minute);
  time.wSecond = static_cast<WORD>(parts.second);
  return time;
}

// A whole number of an optional "-" and 1 to 18 digits, blanks around it allowed.
std::optional<long long> WholeNumber(std::string_view text) {
  const std::string trimmed = TrimBlanks(text);
  std::size_t i = 0;
  const bool negative = !trimmed.empty() && trimmed[0] == '-';
  if (negative) ++i;
  if (i >= trimmed.size() || trimmed.size() - i > 18) return std::nullopt;
  long long value = 0;
  for (; i < trimmed.size(); ++i) {
    if (trimmed[i] < '0' || trimmed[i] > '9') return std::nullopt;
    value = value * 10 + (trimmed[i] - '0');
  }
  return negative ? -value : value;
}

std::string SecondsTimestampText(std::string_view digits) {
  for (char c : digits)
    if (c < '0' || c > '9') return {};
  const long long seconds = *WholeNumber(digits);
  const long long days = seconds / 86400;
  const std::optional<double> start = DateFromParts(1970, 1, 1, 8, 0, 0);
  const double dateTime = *start + static_cast<double>(days) + static_cast<double>(seconds % 86400) / 86400.0;
  return FormatSystemTime(dateTime, "yyyy-MM-dd ", LocaleUses24Hour() == 1 ? "HH:mm:ss" : "hh:mm:ss");
}

// The moment in the system's time zone, written as a script's date text would give its
// parts: year-month-day without leading zeros, the time with them.
std::string MillisecondsTimestampText(std::string_view text) {
  const std::optional<long long> milliseconds = WholeNumber(text);
  // FILETIME counts 100 ns from 1601-01-01 UTC.
  constexpr long long kUnixFrom1601Ms = 11644473600000LL;
  constexpr long long kLargestMs = 910692730085000LL;  // 30827-12-31, where SYSTEMTIME ends
  if (!milliseconds || *milliseconds < -kUnixFrom1601Ms || *milliseconds > kLargestMs - kUnixFrom1601Ms) return {};
  const unsigned long long ticks = static_cast<unsigned long long>(*milliseconds + kUnixFrom1601Ms) * 10000ULL;
  FILETIME utc{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME universal{}, local{};
  if (!FileTimeToSystemTime(&utc, &universal) || !SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local)) return {};
  return std::to_string(local.wYear) + "-" + std::to_string(local.wMonth) + "-" + std::to_string(local.wDay) + " " +
         TwoDigits(local.wHour) + ":" + TwoDigits(local.wMinute) + ":" + TwoDigits(local.wSecond);
}

}  // namespace

std::optional<double> DateFromParts(int year, int month, int day, int hour, int minute, int second) {
  if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour < 0 ||
      hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
    return std::nullopt;
  const long long days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kDateZero;
  const double time = (hour * 3600 + minute * 60 + second) / 86400.0;
  // Before day 0 the fraction still counts forwards from midnight, away from zero.
  return days >= 0 ? static_cast<double>(days) + time : static_cast<double>(days) - time;
}

std::optional<DateParts> PartsOfDate(double dateTime) {
  if (!std::isfinite(dateTime) || dateTime < -657435.0 || dateTime >= 2958466.0) return std::nullopt;
  double whole = std::trunc(dateTime);
  long long seconds = std::llround(std::fabs(dateTime - whole) * 86400.0);
  long long days = static_cast<long long>(whole);
  if (seconds >= 86400) {
    seconds -= 86400;
    days += 1;
  }
  DateParts parts;
  CivilFromDays(days + kDateZero, parts.year, parts.month, parts.day);
  if (parts.year < 100 || parts.year > 9999) return std::nullopt;
  parts.hour = static_cast<int>(seconds / 3600);
  parts.minute = static_cast<int>(seconds / 60 % 60);
  parts.second = static_cast<int>(seconds % 60);
  const long long fromEpoch = days + kDateZero;  // 1970-01-01 was a Thursday
  parts.dayOfWeek = static_cast<int>(((fromEpoch % 7) + 7 + 4) % 7);
  return parts;
}

std::string FormatDateTime(double dateTime, std::string_view dateSeparator, std::string_view timeSeparator, int layout) {
  const std::optional<DateParts> parts = PartsOfDate(dateTime);
  if (!parts || layout < 1 || layout > 4) return {};
  const std::string time = TwoDigits(parts->hour) + std::string(timeSeparator) + TwoDigits(parts->minute) +
                           std::string(timeSeparator) + TwoDigits(parts->second);
  const std::string date = std::to_string(parts->year) + std::string(dateSeparator) + TwoDigits(parts->month) +
                           std::string(dateSeparator) + TwoDigits(parts->day);
  switch (layout) {
    case 1: return time;
    case 2: return date;
    case 3: return date + " " + time;
    default: return date + time;
  }
}

std::string TimestampToDateText(std::string_view timestamp) {
  if (timestamp.size() == 10) return SecondsTimestampText(timestamp);
  if (timestamp.empty()) return {};
  return MillisecondsTimestampText(timestamp);
}

std::string FormatSystemTime(double dateTime, std::string_view datePicture, std::string_view timePicture,
                             bool force24Hours) {
  const std::optional<DateParts> parts = PartsOfDate(dateTime);
  if (!parts) return {};
  const SYSTEMTIME time = SystemTimeOf(*parts);
  std::string text;
  wchar_t buffer[128];
  if (datePicture.size() >= 3 &&
      GetDateFormatW(LOCALE_USER_DEFAULT, 0, &time, ToWide(datePicture).c_str(), buffer, static_cast<int>(std::size(buffer))) > 0)
    text += FromWide(buffer);
  if (timePicture.size() >= 3 &&
      GetTimeFormatW(LOCALE_USER_DEFAULT, force24Hours ? TIME_FORCE24HOURFORMAT : 0, &time, ToWide(timePicture).c_str(),
                     buffer, static_cast<int>(std::size(buffer))) > 0)
    text += FromWide(buffer);
  return text;
}

int LocaleUses24Hour() {
  wchar_t value[4] = {};
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ITIME, value, static_cast<int>(std::size(value))) <= 0) return 0;
  return value[0] == L'1' ? 1 : 0;
}
