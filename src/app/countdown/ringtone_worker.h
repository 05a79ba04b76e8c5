#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/countdown/ringtone_player.h"

class CountdownRingtone;

// What the windows show of the ringtone.
enum class RingtoneSound {
  kSilent,
  kStarting,  // asked for; the device is still opening (a first use of the codec, a loaded machine)
  kPlaying,
};

// The ringtone's device on a thread of its own, so that no tick of the countdown waits for it:
// opening an MP3 takes from a fraction of a second to several on a loaded machine. The window
// hands each start and stop over and goes on at once; the worker makes every call to the
// device, in order, polls the track while it plays and tells what it found through Sound().
//
//   silent --Play--> starting --the device opened and plays--> playing --the track ends--> silent
//   starting --the open fails--> silent, the failure kept for TakeFailedStart
//   starting | playing --Stop or another Play--> at once as asked: an open still under way
//     closes again when it returns, without a sound
// Commands that come faster than the device serves them count by the last one only.
class RingtoneWorker {
 public:
  // The device stays in use on the worker, which starts at the first Play, until this is gone
  // or the program ends (StopWorkersForEnd stops it like this destructor, but waits as long as
  // an open may take, kRingtoneProbeLimitMs: a worker let go inside the device crashes the
  // process's end; no Play after that sounds).
  explicit RingtoneWorker(CountdownRingtone& device);
  // Stops what plays and ends the worker, waiting for it at most kEndLimitMs; one still inside
  // the device then is let go with the state it shares, and finishes with the device, which
  // outlives it (the program's lives to its end).
  ~RingtoneWorker();
  RingtoneWorker(const RingtoneWorker&) = delete;
  RingtoneWorker& operator=(const RingtoneWorker&) = delete;

  static constexpr DWORD kEndLimitMs = 3000;
  // How often the worker asks the device whether the track still plays.
  static constexpr DWORD kPollMs = 100;

  void Play(const std::string& path);
  void Stop();
  RingtoneSound Sound() const;
  // Why the last start ended without a sound, once; nothing while it is wanted and opening or
  // playing, after a stop, or when it played.
  std::optional<RingtoneStart> TakeFailedStart();
  // True once the device has done everything asked of it so far.
  bool Settled() const;

 private:
  struct Shared;
  static void Run(const std::shared_ptr<Shared>& shared);
  // Asks the worker to stop what plays and end.
  static void End(Shared& shared);
  void Hand(bool play, const std::string& path);
  std::shared_ptr<Shared> shared_;
  HANDLE thread_ = nullptr;
  bool startTried_ = false;
};

// Whether the file opens as a track with a length (RingtonePlayer::Probe under the alias), tried
// on a thread of its own while the window's messages flow, so that the countdown's ticks go on.
// A probe that takes longer than the limit counts as a file that does not open; it ends by
// itself, closing what it opened, and the program's end waits for it as for RingtoneWorker.
inline constexpr uint64_t kRingtoneProbeLimitMs = 10000;
bool ProbeRingtone(const std::string& path, const std::string& alias);
