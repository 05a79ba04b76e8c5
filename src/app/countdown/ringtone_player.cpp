// The ringtone through the media control interface, and the poll that ends it.

#include "app/countdown/ringtone_player.h"

#include <windows.h>
#include <mmsystem.h>

#include <cwchar>
#include <iterator>
#include <utility>

#include "app/shell/text.h"

namespace {

constexpr char kStopCaption[] = "停止";
constexpr char kAlertCaption[] = "提醒";
constexpr char kPreviewCaption[] = "试听";

// A whole number at the start of an answer; 0 when there is none.
int ReadNumber(const std::wstring& text) {
  wchar_t* end = nullptr;
  const long value = std::wcstol(text.c_str(), &end, 10);
  return end == text.c_str() ? 0 : static_cast<int>(value);
}

bool IsFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(ToWide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// An alias is one word of the command: no quote, no space.
bool IsUsableAlias(const std::string& alias) {
  if (alias.empty() || !IsMciSafeText(alias)) return false;
  for (const char c : alias)
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') return false;
  return true;
}

}  // namespace

bool IsMciSafeText(std::string_view text) { return text.find('"') == std::string_view::npos; }

RingtonePlayer::RingtonePlayer(std::string alias) : alias_(std::move(alias)) {}

RingtonePlayer::~RingtonePlayer() { Stop(); }

unsigned long RingtonePlayer::Send(const std::string& command, std::wstring* reply) const {
  wchar_t buffer[256] = {};
  const MCIERROR error = mciSendStringW(ToWide(command).c_str(), reply ? buffer : nullptr,
                                        reply ? static_cast<UINT>(std::size(buffer)) : 0, nullptr);
  if (reply) *reply = error == 0 ? std::wstring(buffer) : std::wstring();
  return error;
}

RingtoneStart RingtonePlayer::Open(const std::string& path) {
  Stop();
  if (!IsMciSafeText(path) || !IsUsableAlias(alias_)) return RingtoneStart::kRefused;
  if (!IsFile(path)) return RingtoneStart::kMissing;
  if (Send("open \"" + path + "\" type mpegvideo alias " + alias_) != 0) return RingtoneStart::kOpenFailed;
  open_ = true;
  Send("set " + alias_ + " time format milliseconds");
  // The length is read on the device that plays, so that no second device stays open.
  std::wstring length;
  Send("status " + alias_ + " length", &length);
  length_ = ReadNumber(length);
  return RingtoneStart::kPlaying;
}

bool RingtonePlayer::Probe(const std::string& path) {
  const bool opens = Open(path) == RingtoneStart::kPlaying && length_ > 0;
  Stop();
  return opens;
}

RingtoneStart RingtonePlayer::Play(const std::string& path, const StillWanted& wanted) {
  const RingtoneStart opened = Open(path);
  if (opened != RingtoneStart::kPlaying) return opened;
  if (wanted && !wanted()) {
    Stop();
    return RingtoneStart::kCalledOff;
  }
  if (Send("play " + alias_) != 0) {
    Stop();
    return RingtoneStart::kPlayFailed;
  }
  return RingtoneStart::kPlaying;
}

bool RingtonePlayer::Stop() {
  if (!open_) return false;
  Send("close " + alias_);
  open_ = false;
  length_ = 0;
  return true;
}

int RingtonePlayer::Position() const {
  if (!open_) return 0;
  std::wstring position;
  Send("status " + alias_ + " position", &position);
  return ReadNumber(position);
}

bool RingtonePlayer::Poll() {
  if (!open_) return false;
  std::wstring mode;
  const bool answered = Send("status " + alias_ + " mode", &mode) == 0;
  const bool ended = !answered || mode == L"stopped" || (length_ > 0 && Position() >= length_);
  if (ended) Stop();
  return !ended;
}

RingtoneCaptions CaptionsFor(bool playing) {
  return playing ? RingtoneCaptions{kStopCaption, kStopCaption} : RingtoneCaptions{kAlertCaption, kPreviewCaption};
}

RingtoneStart Ringtone::Start(const std::string& path) {
  const RingtoneStart started = player_.Play(path);
  if (started != RingtoneStart::kPlaying) {
    ShowSilent();
    return started;
  }
  host_.StartPollTimer();
  host_.ShowCaptions(CaptionsFor(true));
  return started;
}

void Ringtone::Stop() {
  player_.Stop();
  ShowSilent();
}

void Ringtone::OnPollTick() {
  if (!player_.Poll()) ShowSilent();
}

void Ringtone::ShowSilent() {
  host_.StopPollTimer();
  host_.ShowCaptions(CaptionsFor(false));
}
