#include "net/network_clock.h"

#include <windows.h>

#include <cmath>

#include "net/address_policy.h"
#include "net/date_time_text.h"
#include "net/http_request.h"
#include "net/http_text.h"

namespace {

int MonthOf(std::string_view name) {
  static constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (int i = 0; i < 12; ++i)
    if (name == kMonths[i]) return i + 1;
  return 0;
}

bool IsWeekday(std::string_view name) {
  static constexpr std::string_view kDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  static constexpr std::string_view kLongDays[] = {"Monday", "Tuesday", "Wednesday", "Thursday",
                                                   "Friday", "Saturday", "Sunday"};
  for (int i = 0; i < 7; ++i)
    if (name == kDays[i] || name == kLongDays[i]) return true;
  return false;
}

// A reader of the date's fields, each of exact form.
class Fields {
 public:
  explicit Fields(std::string_view text) : text_(text) {}
  bool Literal(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }
  bool Blanks() {
    const std::size_t start = at_;
    while (at_ < text_.size() && text_[at_] == ' ') ++at_;
    return at_ > start;
  }
  bool Number(int minDigits, int maxDigits, int& value) {
    value = 0;
    int digits = 0;
    while (at_ < text_.size() && digits < maxDigits && text_[at_] >= '0' && text_[at_] <= '9') {
      value = value * 10 + (text_[at_++] - '0');
      ++digits;
    }
    return digits >= minDigits;
  }
  bool Word(std::string_view& word) {
    const std::size_t start = at_;
    while (at_ < text_.size() && ((text_[at_] >= 'A' && text_[at_] <= 'Z') || (text_[at_] >= 'a' && text_[at_] <= 'z')))
      ++at_;
    word = text_.substr(start, at_ - start);
    return !word.empty();
  }
  bool Time(int& hour, int& minute, int& second) {
    return Number(2, 2, hour) && Literal(":") && Number(2, 2, minute) && Literal(":") && Number(2, 2, second);
  }
  bool AtEnd() const { return at_ == text_.size(); }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

struct ParsedDate {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// Sun, 06 Nov 1994 08:49:37 GMT
bool ReadRfc1123(std::string_view text, ParsedDate& date) {
  Fields fields(text);
  std::string_view weekday, month;
  return fields.Word(weekday) && IsWeekday(weekday) && fields.Literal(",") && fields.Blanks() &&
         fields.Number(1, 2, date.day) && fields.Blanks() && fields.Word(month) && (date.month = MonthOf(month)) &&
         fields.Blanks() && fields.Number(4, 4, date.year) && fields.Blanks() &&
         fields.Time(date.hour, date.minute, date.second) && fields.Blanks() && fields.Literal("GMT") && fields.AtEnd();
}

// Sunday, 06-Nov-94 08:49:37 GMT
bool ReadRfc850(std::string_view text, ParsedDate& date) {
  Fields fields(text);
  std::string_view weekday, month;
  if (!(fields.Word(weekday) && IsWeekday(weekday) && fields.Literal(",") && fields.Blanks() &&
        fields.Number(2, 2, date.day) && fields.Literal("-") && fields.Word(month) && (date.month = MonthOf(month)) &&
        fields.Literal("-") && fields.Number(2, 2, date.year) && fields.Blanks() &&
        fields.Time(date.hour, date.minute, date.second) && fields.Blanks() && fields.Literal("GMT") && fields.AtEnd()))
    return false;
  date.year += date.year < 70 ? 2000 : 1900;
  return true;
}

// Sun Nov  6 08:49:37 1994
bool ReadAsctime(std::string_view text, ParsedDate& date) {
  Fields fields(text);
  std::string_view weekday, month;
  return fields.Word(weekday) && IsWeekday(weekday) && fields.Blanks() && fields.Word(month) &&
         (date.month = MonthOf(month)) && fields.Blanks() && fields.Number(1, 2, date.day) && fields.Blanks() &&
         fields.Time(date.hour, date.minute, date.second) && fields.Blanks() && fields.Number(4, 4, date.year) &&
         fields.AtEnd();
}

double Utc8Base() { return *DateFromParts(1970, 1, 1, 8, 0, 0); }

}  // namespace

// Read here rather than by WinHTTP's date reader, which takes any text: what it cannot read
// comes back as the current time, and it accepts 31 November, 24:00 and a missing zone.
std::optional<double> HttpDateToUtc8(std::string_view text) {
  const std::string trimmed = TrimBlanks(text);
  ParsedDate date;
  if (!ReadRfc1123(trimmed, date) && !ReadRfc850(trimmed, date) && !ReadAsctime(trimmed, date)) return std::nullopt;
  // A leap second reads as the second before it.
  const std::optional<double> utc =
      DateFromParts(date.year, date.month, date.day, date.hour, date.minute, date.second == 60 ? 59 : date.second);
  if (!utc) return std::nullopt;
  const double utc8 = *utc + 8.0 / 24.0;
  if (!PartsOfDate(utc8)) return std::nullopt;
  return utc8;
}

std::optional<double> GetNetworkTime(std::string_view pageAddress, int limitSeconds) {
  if (!IsPermittedAddress(pageAddress)) return std::nullopt;
  // The flat client, not the automation object: under Wine the object takes no proxy for a
  // request, so an https call of it would bypass the relay that bounds every call.
  HttpRequestOptions options;
  options.method = kHttpHead;
  options.limitSeconds = limitSeconds;
  const HttpResponse response = HttpRequest(pageAddress, options);
  for (const std::string& line : SplitText(response.headers, "\r\n")) {
    if (LowerAscii(HeaderName(line)) == "date") return HttpDateToUtc8(HeaderValue(line));
  }
  return std::nullopt;
}

double CurrentUtc8Time() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const unsigned long long ticks = (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  constexpr unsigned long long kUnixFrom1601Ticks = 116444736000000000ULL;
  const double seconds = static_cast<double>(ticks - kUnixFrom1601Ticks) / 1e7;
  return Utc8Base() + seconds / 86400.0;
}

std::string UnixTimestampText(std::optional<double> dateTime, bool secondsOnly, bool padToTen) {
  const double moment = dateTime ? *dateTime : CurrentUtc8Time();
  const long long milliseconds = std::llround((moment - Utc8Base()) * 86400000.0);
  if (milliseconds < 0) return {};
  std::string seconds = std::to_string(milliseconds / 1000);
  if (padToTen && seconds.size() < 10) seconds.insert(0, 10 - seconds.size(), '0');
  if (secondsOnly) return seconds.substr(0, 10);
  const std::string fraction = std::to_string(milliseconds % 1000);
  return seconds + std::string(3 - fraction.size(), '0') + fraction;
}
