#pragma once

#include <windows.h>

#include <map>
#include <optional>

#include "app/shell/message_dispatch.h"

// Window-less system timers and what each belongs to. The system gives such a timer its id
// (with a null window, an id of our own would take over a running timer that has it), and the
// timer procedure finds the owner by that id. User-interface thread only.
template <class Owner>
class WindowlessTimers {
 public:
  // The new timer's id; 0 when the system refuses.
  UINT_PTR Start(const Owner& owner, UINT interval, TIMERPROC procedure) {
    const UINT_PTR id = SetRoutineTimer(nullptr, 0, interval, procedure);
    if (id != 0) owners_[id] = owner;
    return id;
  }

  // Forgets the timer and kills it; whether the system had it.
  bool Stop(UINT_PTR id) {
    owners_.erase(id);
    return KillRoutineTimer(nullptr, id);
  }

  // Stops every timer whose owner matches.
  template <class Match>
  void StopWhere(Match match) {
    for (auto at = owners_.begin(); at != owners_.end();) {
      if (match(at->second)) {
        KillRoutineTimer(nullptr, at->first);
        at = owners_.erase(at);
      } else {
        ++at;
      }
    }
  }

  // The owner of a running timer; null for any other id.
  const Owner* Find(UINT_PTR id) const {
    const auto found = owners_.find(id);
    return found == owners_.end() ? nullptr : &found->second;
  }

  // A copy of the owner a tick is for: the owner may stop the timer while it handles the
  // tick. A tick that was already queued when its timer went finds none, and the timer is
  // killed once more, which is harmless.
  std::optional<Owner> OwnerOfTick(UINT_PTR id) {
    if (const Owner* owner = Find(id)) return *owner;
    KillRoutineTimer(nullptr, id);
    return std::nullopt;
  }

 private:
  std::map<UINT_PTR, Owner> owners_;
};
