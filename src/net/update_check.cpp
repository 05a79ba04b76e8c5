#include "net/update_check.h"

#include <x86intrin.h>

#include "app/shell/exception_boundary.h"
#include "app/shell/threads.h"
#include "net/address_policy.h"
#include "net/executable_image.h"
#include "net/http_request.h"
#include "net/http_text.h"
#include "net/json_document.h"

UpdateInfo CheckServerAndVersion(const ServerApiSettings& settings) {
  UpdateInfo info;
  if (CallServerApi(settings, "", kNoticePath).code != 200) return info;
  const std::string address = VersionQueryAddress(settings, VersionQueryTail());
  if (IsPermittedAddress(address)) {
    HttpRequestOptions options;
    options.limitSeconds = settings.callLimitSeconds;
    const HttpResponse response = HttpRequest(address, options);
    JsonDocument document;
    document.Parse(Utf8ToAnsi(std::string(response.body.begin(), response.body.end())));
    info.latestVersion = document.GetText("msg['app_bb']");
    info.downloadUrl = document.GetText("msg['app_nurl']");
  }
  info.serverReachable = true;
  return info;
}

std::string VersionQueryAddress(const ServerApiSettings& settings, std::string_view tail) {
  return settings.baseUrl + kVersionPath + settings.appId + "&" + std::string(tail);
}

std::string VersionQueryTail() { return RandomLetters(5, 0) + RandomDigits(5, 0); }

bool ShouldOfferUpdate(const UpdateInfo& info, std::string_view appVersion) {
  const std::optional<FixedVersion> announced = ParseVersionText(info.latestVersion);
  const std::optional<FixedVersion> running = ParseVersionText(appVersion);
  return info.serverReachable && announced && running && IsNewerVersion(*announced, *running) && IsPermittedAddress(info.downloadUrl);
}

int RandomInRange(int min, int max) {
  if (max == 0) max = 2147483647;
  const auto x = static_cast<uint32_t>(__rdtsc());
  const uint32_t value = ((x * 214013u + 2531011u) >> 16) & 0x7FFFu;
  const uint32_t span = static_cast<uint32_t>(max) - static_cast<uint32_t>(min) + 1u;
  return static_cast<int>(static_cast<uint32_t>(min) + (span == 0 ? value : value % span));
}

std::string RandomLetters(int count, int kind) {
  std::string letters;
  for (int i = 1; i <= count; ++i) {
    const bool lower = kind == 0 || (kind != 1 && i % 2 == 1);
    letters += static_cast<char>(lower ? RandomInRange(97, 122) : RandomInRange(65, 90));
  }
  return letters;
}

std::string RandomDigits(int count, int kind) {
  static constexpr char kOdd[] = "13579";
  static constexpr char kEven[] = "02468";
  std::string digits;
  for (int i = 0; i < count; ++i) {
    if (kind == 0) digits += static_cast<char>('0' + RandomInRange(0, 9));
    else digits += (kind == 1 ? kOdd : kEven)[RandomInRange(1, 5) - 1];
  }
  return digits;
}

BackgroundUpdateCheck::~BackgroundUpdateCheck() {
  if (thread_) KillThread(thread_);
}

bool BackgroundUpdateCheck::Start(ServerApiSettings settings, HWND window, UINT message) {
  if (thread_) return false;
  settings_ = std::move(settings);
  window_ = window;
  message_ = message;
  result_ = {};
  finished_ = false;
  thread_ = StartThread(&BackgroundUpdateCheck::ThreadMain, this);
  return thread_ != nullptr;
}

UpdateInfo BackgroundUpdateCheck::Result() {
  if (!thread_) return {};
  WaitForHandle(thread_);
  return result_;
}

DWORD WINAPI BackgroundUpdateCheck::ThreadMain(void* parameter) {
  auto* check = static_cast<BackgroundUpdateCheck*>(parameter);
  RunGuarded("BackgroundUpdateCheck", [check] {
    check->result_ = CheckServerAndVersion(check->settings_);
  });
  check->finished_ = true;
  if (check->window_) PostMessageW(check->window_, check->message_, 0, 0);
  return 0;
}
