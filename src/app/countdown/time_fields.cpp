#include "app/countdown/time_fields.h"

#include <array>

#include "app/countdown/countdown_clock.h"
#include "app/countdown/main_window.h"
#include "app/countdown/time_span_text.h"
#include "app/countdown/toast.h"

namespace {

// The program writes: the change handler leaves its texts alone.
class ProgramWriting {
 public:
  ProgramWriting() : before_(MainWindow->writingFields) { MainWindow->writingFields = true; }
  ~ProgramWriting() { MainWindow->writingFields = before_; }
  ProgramWriting(const ProgramWriting&) = delete;
  ProgramWriting& operator=(const ProgramWriting&) = delete;

 private:
  bool before_;
};

bool IsTimeField(int index) {
  MainWindowParts& mainParts = *MainWindow;
  return index > 0 && (index == mainParts.hours.GetComponentIndex() || index == mainParts.minutes.GetComponentIndex() ||
                       index == mainParts.seconds.GetComponentIndex());
}

}  // namespace

void RefreshCountdownFields() {
  WriteCountdownFields(MainWindow->countdown.ShownSeconds(ActiveCountdownClock().NowMs()));
}

void WriteCountdownFields(int64_t seconds) {
  const std::array<std::string, 3> texts = CountdownFieldTexts(seconds);
  WriteFieldTexts(texts[0], texts[1], texts[2]);
}

void WriteFieldTexts(const std::string& hours, const std::string& minutes, const std::string& seconds) {
  MainWindowParts& mainParts = *MainWindow;
  const ProgramWriting writing;
  // Only what changed: a tick usually changes the seconds alone.
  if (mainParts.hours.Text() != hours) mainParts.hours.Text(hours);
  if (mainParts.minutes.Text() != minutes) mainParts.minutes.Text(minutes);
  if (mainParts.seconds.Text() != seconds) mainParts.seconds.Text(seconds);
  mainParts.edited = {};
}

void PlaceSaveButton() {
  MainWindowParts& mainParts = *MainWindow;
  const int width = mainParts.form.Width();
  const int height = mainParts.form.Height();
  if (width > kMainWindowWidth)
    mainParts.saveButton.SetBounds((width - 280) / 2, (height - 40) / 2 - 85, 280, 40);
  else
    mainParts.saveButton.SetBounds((width - 140) / 2, (height - 40) / 2 - 80, 140, 40);
}

intptr_t OnTimeFieldFocus(const EventArgs& args) {
  MainWindowParts& mainParts = *MainWindow;
  if (!IsTimeField(static_cast<int>(args[1]))) return 0;
  if (mainParts.saveButton.IsVisible()) return 1;
  mainParts.saveButton.SetVisible(true);
  PlaceSaveButton();
  return 1;
}

intptr_t OnTimeFieldBlur(const EventArgs& args) {
  MainWindowParts& mainParts = *MainWindow;
  const int index = static_cast<int>(args[1]);
  for (TextBox* field : {&mainParts.minutes, &mainParts.hours, &mainParts.seconds}) {
    if (field->GetComponentIndex() != index) continue;
    const std::string text = field->Text();
    if (text.size() == 1) field->Text("0" + text);
    break;
  }
  mainParts.saveButton.SetVisible(false);
  return 1;
}

intptr_t OnTimeFieldChanged(const EventArgs& args) {
  MainWindowParts& mainParts = *MainWindow;
  if (mainParts.writingFields) return 0;
  const int index = static_cast<int>(args[1]);
  int limit = 0;
  TextBox* field = nullptr;
  if (index == mainParts.minutes.GetComponentIndex()) {
    field = &mainParts.minutes;
    limit = kMinutesLimit;
    mainParts.edited[1] = true;
  } else if (index == mainParts.hours.GetComponentIndex()) {
    field = &mainParts.hours;
    limit = kHoursLimit;
    mainParts.edited[0] = true;
  } else if (index == mainParts.seconds.GetComponentIndex()) {
    field = &mainParts.seconds;
    limit = kSecondsLimit;
    mainParts.edited[2] = true;
  } else {
    return 0;
  }
  if (IsToastShowing()) return 0;
  const std::string text = field->Text();
  // An emptied field is an entry under way; anything else must be a value within the limit.
  if (!text.empty() && !FieldValue(text, limit)) ShowToast(kBadTimeToast);
  return 0;
}

std::optional<int> FieldValue(const std::string& text, int limit) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > limit) return std::nullopt;
  return value;
}
