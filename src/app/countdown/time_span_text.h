#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The span between two times in seconds as text: days "天", hours "时", minutes "分",
// seconds "秒", each only when not 0, without leading zeros; the empty text for no span.
std::string FormatTimeSpan(int64_t firstSeconds, int64_t secondSeconds);

// Every ASCII digit of the text, in order; empty when there is none.
std::string KeepDigits(std::string_view text);

// The texts of the hours, minutes and seconds fields for a span of seconds (its absolute
// value): two digits each, the hours counted whole, so that 26 hours show "26". Hours
// beyond 99 show "99", the most two characters can hold.
std::array<std::string, 3> CountdownFieldTexts(int64_t spanSeconds);
