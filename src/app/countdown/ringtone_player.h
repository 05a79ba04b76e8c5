#pragma once

#include <functional>
#include <string>
#include <string_view>

// Plays one ringtone at a time through the media control interface, on one device opened
// under an alias. A track plays once in the background; the owner polls it about every
// 100 ms (the countdown window's timer 3) to notice its end, which closes the device.
// Paths and the alias are program text (code page 936); the commands go out as UTF-16 so
// that Chinese folder names work whatever the system's code page.
//
//   silent --Play (opened and playing)--> playing
//   playing --Poll sees it stopped or at its length | Stop | Play--> silent (device closed)
// A failed open or play counts as ended at once: nothing stays open.

// A text may go into an MCI command between double quotes only when it holds none: a quote
// would end the quoted path and let the rest of the text be read as further words.
bool IsMciSafeText(std::string_view text);

// What Play did.
enum class RingtoneStart {
  kPlaying,
  kRefused,      // the path or the alias holds a double quote (or the alias is empty or spaced)
  kMissing,      // no file at the path: the caller tells the user
  kOpenFailed,   // the device did not open (no codec, not a sound file, no sound device)
  kPlayFailed,   // opened, but would not play; closed again
  kCalledOff,    // no longer wanted once it had opened: closed again without a sound
};

// Asked between the open and the play: false when the sound was called off meanwhile.
using StillWanted = std::function<bool()>;

class RingtonePlayer {
 public:
  explicit RingtonePlayer(std::string alias);
  ~RingtonePlayer();
  RingtonePlayer(const RingtonePlayer&) = delete;
  RingtonePlayer& operator=(const RingtonePlayer&) = delete;

  // Closes whatever plays, then opens the file under the alias, reads its length on that
  // device and plays it from the beginning, unless it is no longer wanted once open.
  RingtoneStart Play(const std::string& path, const StillWanted& wanted = {});
  // Whether the file opens as a track with a length, without a sound; nothing stays open.
  bool Probe(const std::string& path);
  // Closes the device; true when one was open.
  bool Stop();
  // One poll: false when the track has ended (the device is then closed) or nothing plays.
  bool Poll();
  bool IsPlaying() const { return open_; }
  // Milliseconds into the track and its length as read at the open; 0 when nothing plays.
  int Position() const;
  int Length() const { return open_ ? length_ : 0; }
  const std::string& Alias() const { return alias_; }

 private:
  // Sends a command; its MCI error (0 on success), the answer into reply when asked.
  unsigned long Send(const std::string& command, std::wstring* reply = nullptr) const;
  // Closes whatever is open and opens the file with its length read; kPlaying when it is open.
  RingtoneStart Open(const std::string& path);
  std::string alias_;
  bool open_ = false;
  int length_ = 0;
};

// The three captions that follow the ringtone: the main window's alert link and the settings
// window's preview button read "停止" while it plays, "提醒" and "试听" otherwise.
struct RingtoneCaptions {
  std::string alertLink;
  std::string previewButton;
};
RingtoneCaptions CaptionsFor(bool playing);

// What the ringtone needs of the windows that show it: the countdown window's poll timer
// (timer 3, 100 ms) and the two captions. The countdown window installs its own.
class RingtoneHost {
 public:
  virtual ~RingtoneHost() = default;
  virtual void StartPollTimer() = 0;
  virtual void StopPollTimer() = 0;
  virtual void ShowCaptions(const RingtoneCaptions& captions) = 0;
};

// Starting and stopping the ringtone the same way from every place that does (the end of a
// countdown, the alert link, the preview button, the ringtone menu), with the poll timer and
// the captions following the player.
class Ringtone {
 public:
  Ringtone(RingtoneHost& host, std::string alias) : host_(host), player_(std::move(alias)) {}

  // Plays the file; while it plays, the poll timer runs and both captions read "停止". Any
  // other answer leaves everything silent; kMissing is the caller's to report (a toast).
  RingtoneStart Start(const std::string& path);
  // Silences it: the device closes, the timer stops, the captions go back.
  void Stop();
  // The poll timer's tick: at the track's end everything goes back to silent.
  void OnPollTick();
  bool IsPlaying() const { return player_.IsPlaying(); }
  RingtonePlayer& Player() { return player_; }

 private:
  void ShowSilent();
  RingtoneHost& host_;
  RingtonePlayer player_;
};
