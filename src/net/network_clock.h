#pragma once

#include <optional>
#include <string>
#include <string_view>

// The clock of the server's requests: the Date header of a web page, as a UTC+8 wall-clock
// date-time (an automation date, see date_time_text.h).

// The date of an HTTP date text (the forms of RFC 1123, RFC 850 and asctime; blanks around
// it allowed), moved forward by 8 hours; nothing when the text is no such date.
std::optional<double> HttpDateToUtc8(std::string_view text);

// The Date header of a HEAD request to the page, as UTC+8; nothing when the page is no
// permitted address, cannot be read or sends no usable Date header. The request's limit is
// limitSeconds, or the client's own for 0 or less.
std::optional<double> GetNetworkTime(std::string_view pageAddress, int limitSeconds = 0);

// The system clock (UTC) as a UTC+8 wall-clock date-time.
double CurrentUtc8Time();

// The Unix time of a UTC+8 date-time (the system clock's when none is given) as decimal
// seconds: with padToTen at least 10 digits; with secondsOnly the first 10 characters,
// otherwise followed by the milliseconds as 3 digits. Empty for a date before 1970.
std::string UnixTimestampText(std::optional<double> dateTime = std::nullopt, bool secondsOnly = false,
                              bool padToTen = false);
