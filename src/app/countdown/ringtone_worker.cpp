// The ringtone's device calls, all on one worker thread, and what the windows read of them.

#include "app/countdown/ringtone_worker.h"

#include <atomic>
#include <mutex>
#include <utility>

#include "app/countdown/countdown_links.h"
#include "app/shell/owned_handle.h"
#include "app/shell/threads.h"

// What the window and the worker share; the worker keeps it alive past a worker let go.
struct RingtoneWorker::Shared {
  explicit Shared(CountdownRingtone& ringtone) : device(ringtone), wake(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
  CountdownRingtone& device;
  UniqueHandle wake;
  mutable std::mutex lock;
  // Asked by the window: the number of its last command, and what that command wants.
  uint64_t asked = 0;
  bool play = false;
  std::string path;
  bool end = false;
  // Told by the worker about the command it has served last.
  uint64_t served = 0;
  bool playing = false;
  std::optional<RingtoneStart> failed;
};

RingtoneWorker::RingtoneWorker(CountdownRingtone& device) : shared_(std::make_shared<Shared>(device)) {}

RingtoneWorker::~RingtoneWorker() {
  End(*shared_);
  if (!thread_) return;
  WaitForHandle(thread_, static_cast<int>(kEndLimitMs));
  CloseHandle(thread_);
}

void RingtoneWorker::End(Shared& shared) {
  {
    const std::lock_guard<std::mutex> guard(shared.lock);
    shared.end = true;
  }
  SetEvent(shared.wake.get());
}

void RingtoneWorker::Play(const std::string& path) { Hand(true, path); }

void RingtoneWorker::Stop() { Hand(false, {}); }

void RingtoneWorker::Hand(bool play, const std::string& path) {
  // Started at the first start: a run that never sounds the ringtone keeps no thread for it.
  if (play && !thread_ && !startTried_) {
    startTried_ = true;
    // The program's end closes the device on this thread too: under Wine, ExitProcess while a
    // thread plays a track crashed the process, and only the opening thread may close it.
    if (shared_->wake)
      thread_ = StartStoppableWorker([shared = shared_] { Run(shared); }, "ringtone worker",
                                     [shared = shared_] { End(*shared); }, static_cast<DWORD>(kRingtoneProbeLimitMs));
  }
  {
    const std::lock_guard<std::mutex> guard(shared_->lock);
    ++shared_->asked;
    shared_->play = play;
    shared_->path = path;
    shared_->failed.reset();
    // Without a worker nothing plays: a start ends as a device that did not open.
    if (!thread_) {
      shared_->served = shared_->asked;
      shared_->playing = false;
      if (play) shared_->failed = RingtoneStart::kOpenFailed;
    }
  }
  if (thread_) SetEvent(shared_->wake.get());
}

RingtoneSound RingtoneWorker::Sound() const {
  const std::lock_guard<std::mutex> guard(shared_->lock);
  if (!shared_->play) return RingtoneSound::kSilent;
  if (shared_->served != shared_->asked) return RingtoneSound::kStarting;
  return shared_->playing ? RingtoneSound::kPlaying : RingtoneSound::kSilent;
}

std::optional<RingtoneStart> RingtoneWorker::TakeFailedStart() {
  const std::lock_guard<std::mutex> guard(shared_->lock);
  if (!shared_->play || shared_->served != shared_->asked) return std::nullopt;
  return std::exchange(shared_->failed, std::nullopt);
}

bool RingtoneWorker::Settled() const {
  const std::lock_guard<std::mutex> guard(shared_->lock);
  return shared_->served == shared_->asked;
}

void RingtoneWorker::Run(const std::shared_ptr<Shared>& shared) {
  Shared& s = *shared;
  uint64_t taken = 0;
  bool open = false;  // the device holds a track started here
  uint64_t nextPoll = 0;
  for (;;) {
    uint64_t number = 0;
    bool play = false;
    std::string path;
    {
      const std::lock_guard<std::mutex> guard(s.lock);
      if (s.end) break;
      number = s.asked;
      play = s.play;
      path = s.path;
    }
    if (number != taken) {
      taken = number;
      if (open) s.device.Stop();
      open = false;
      RingtoneStart start = RingtoneStart::kCalledOff;
      if (play) {
        // A stop or another start handed over during the open calls this one off.
        start = s.device.Play(path, [&s, number] {
          const std::lock_guard<std::mutex> guard(s.lock);
          return s.asked == number && !s.end;
        });
      }
      open = start == RingtoneStart::kPlaying;
      {
        const std::lock_guard<std::mutex> guard(s.lock);
        // A newer command is served in the next round, which closes this one first.
        if (s.asked == number) {
          s.served = number;
          s.playing = open;
          if (play && !open) s.failed = start;
        }
      }
      nextPoll = GetTickCount64() + kPollMs;
      continue;
    }
    if (open && GetTickCount64() >= nextPoll) {
      open = s.device.IsPlaying();
      nextPoll = GetTickCount64() + kPollMs;
      if (!open) {
        const std::lock_guard<std::mutex> guard(s.lock);
        if (s.served == taken) s.playing = false;
      }
    }
    const uint64_t now = GetTickCount64();
    PumpedWait(s.wake.get(), !open ? kNoTimeLimit : nextPoll > now ? nextPoll - now : 0);
  }
  if (open) s.device.Stop();
}

bool ProbeRingtone(const std::string& path, const std::string& alias) {
  auto opens = std::make_shared<std::atomic<bool>>(false);
  // Nothing stops a probe inside the device: the program's end waits for it as for the worker.
  const UniqueHandle probe(StartStoppableWorker(
      [path, alias, opens] {
        RingtonePlayer player(alias);
        *opens = player.Probe(path);
      },
      "ringtone probe", {}, static_cast<DWORD>(kRingtoneProbeLimitMs)));
  return probe && PumpedWait(probe.get(), kRingtoneProbeLimitMs) == WaitOutcome::Signalled && *opens;
}
