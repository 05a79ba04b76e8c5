// The numeric spin mode: the spin button right of a single-line text steps the number in it.

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "ui/textbox/text_box.h"

namespace {

constexpr int kSpinAreaWidth = 16;

// The whole text as a decimal number, surrounding spaces allowed; nothing for anything else.
std::optional<int64_t> ParseNumber(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

int TextBox::SpinMode(std::optional<int> mode, std::optional<int> minimum, std::optional<int> maximum) {
  if (!mode || look_.multiLine || text_.document.IsEmpty()) return spin_.mode;
  spin_.mode = *mode;
  spin_.minimum = minimum.value_or(0);
  spin_.maximum = std::max(spin_.minimum, maximum.value_or(100));
  frame_.spinAreaWidth = *mode != 0 ? kSpinAreaWidth : 0;
  // Off, the button goes with its area; on, the layout places and shows it.
  if (*mode == 0 && spinButton_.IsCreated()) spinButton_.Visible(0, ShowRedraw::Render);
  Relayout();
  Paint(PaintReason::Redraw);
  return spin_.mode;
}

void TextBox::OnSpinStep(int step) {
  if (spin_.mode == 1) {
    // A number typed since the last step is where this one starts.
    const int64_t current = ParseNumber(Text()).value_or(spin_.value);
    const int64_t next = std::clamp<int64_t>(current - step, spin_.minimum, spin_.maximum);
    spin_.value = static_cast<int>(next);
    Text(std::to_string(spin_.value));
  }
  if (events_.valueChanged) {
    const UserRoutine routine = events_.valueChanged;
    CallRoutineWithArgs(routine, EventArgs{reinterpret_cast<intptr_t>(GetHostWindow()), GetComponentIndex(), step});
  }
}
