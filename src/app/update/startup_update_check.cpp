#include "app/update/startup_update_check.h"

bool StartupUpdateCheck::Start(const ServerApiSettings& settings, HWND target, Finished routine) {
  if (filter || !IsWindow(target)) return false;
  window = target;
  finished = std::move(routine);
  filter.emplace([this](const MSG& message) { return Filter(message); });
  if (!check.Start(settings, window, kUpdateCheckEndedMessage)) {
    filter.reset();
    return false;
  }
  return true;
}

FilterVerdict StartupUpdateCheck::Filter(const MSG& message) {
  if (message.message != kUpdateCheckEndedMessage || message.hwnd != window) return FilterVerdict::Pass;
  if (handed || !check.Finished()) return FilterVerdict::Taken;
  handed = true;
  // The thread has written its result; Result only joins it.
  const UpdateInfo info = check.Result();
  if (finished) finished(info);
  return FilterVerdict::Taken;
}
