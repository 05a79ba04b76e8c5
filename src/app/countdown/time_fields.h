#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/shell/event_args.h"

// The hours, minutes and seconds fields: what the countdown writes into them, and what the
// user's editing does.

inline constexpr char kBadTimeToast[] = "你输入的时间不规范请重试";

// The most each field takes: 24 hours, 60 minutes, 60 seconds.
inline constexpr int kHoursLimit = 24;
inline constexpr int kMinutesLimit = 60;
inline constexpr int kSecondsLimit = 60;

// A field's value: digits only, at most the limit; nothing for anything else ("-5", "", "1.5").
std::optional<int> FieldValue(const std::string& text, int limit);

// The span the countdown shows now (remaining, frozen or overtime) into the three fields.
void RefreshCountdownFields();
// A span of seconds into the fields; the change handler takes it as the countdown's writing.
void WriteCountdownFields(int64_t seconds);
// Texts into the fields as they stand (the stored preset), as the program's writing.
void WriteFieldTexts(const std::string& hours, const std::string& minutes, const std::string& seconds);

// Shows the save button beside the fields while one of them has the focus.
intptr_t OnTimeFieldFocus(const EventArgs& args);
// A one-digit entry gets a leading zero; the save button hides.
intptr_t OnTimeFieldBlur(const EventArgs& args);
// What the user types beyond the limits gets the toast at once (the entry stays).
intptr_t OnTimeFieldChanged(const EventArgs& args);

// Places the save button for the window's size: 280 x 40 centred above the middle when the
// window is wider than its normal 900, else 140 x 40.
void PlaceSaveButton();
