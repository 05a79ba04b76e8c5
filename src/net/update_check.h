#pragma once

#include <windows.h>

#include <atomic>
#include <string>
#include <string_view>

#include "net/server_api.h"

// The start-up's question to the server: does it answer, and which version does it publish.

struct UpdateInfo {
  bool serverReachable = false;  // the notice call answered 200
  std::string latestVersion;     // msg['app_bb'] of the version reply, as text
  std::string downloadUrl;       // msg['app_nurl']
};

inline constexpr char kNoticePath[] = "/api.php?act=notice&app=";
inline constexpr char kVersionPath[] = "/api.php?act=ini&app=";

// The notice call, then (only when it answered 200) the version query. Blocks for up to the
// limits of its three requests (the time page, the notice, the version; 45 s with the
// clients' own), whatever the server does: run it on a worker thread (BackgroundUpdateCheck).
UpdateInfo CheckServerAndVersion(const ServerApiSettings& settings);

// The version query's address: base, path, application id, "&" and the tail.
std::string VersionQueryAddress(const ServerApiSettings& settings, std::string_view tail);
// Five lower-case letters then five digits, new on every call, so that no cache answers
// the query.
std::string VersionQueryTail();

// Whether to offer the update: the server answered, the announced version is newer than the
// program's own, and the download address is one the program may fetch. Versions compare by
// the install's rule (IsNewerVersion): white space around them aside, in their fixed form,
// number by number ("2.010" is 2.10 and newer than "2.01", which is 2.1 as "2.1" is); an
// empty, older, equal or malformed announcement offers nothing.
bool ShouldOfferUpdate(const UpdateInfo& info, std::string_view appVersion);

// A pseudo-random number in [min, max] from the processor's time-stamp counter; a max of 0
// stands for 2,147,483,647.
int RandomInRange(int min, int max);
// count letters: kind 0 lower case, 1 upper case, else alternating lower (odd positions)
// and upper (even positions).
std::string RandomLetters(int count, int kind);
// count digits: kind 0 any, 1 odd only, else even only.
std::string RandomDigits(int count, int kind);

// The check on a worker thread of its own, so that start-up never waits for the network.
// The result is read on the thread that started it, once Finished() is true; a window may
// be told by a posted message when the check ends.
class BackgroundUpdateCheck {
 public:
  BackgroundUpdateCheck() = default;
  // Waits for a running check to end (the HTTP time-outs bound it).
  ~BackgroundUpdateCheck();
  BackgroundUpdateCheck(const BackgroundUpdateCheck&) = delete;
  BackgroundUpdateCheck& operator=(const BackgroundUpdateCheck&) = delete;

  // Starts the check; when it ends, message is posted to window (when given). False when no
  // thread could be started or a check runs already.
  bool Start(ServerApiSettings settings, HWND window = nullptr, UINT message = 0);
  // True once the result is there (also when the message arrives, before the thread ends).
  bool Finished() const { return finished_.load(); }
  // The result; waits for the check when it still runs. Empty before Start.
  UpdateInfo Result();

 private:
  static DWORD WINAPI ThreadMain(void* parameter);

  ServerApiSettings settings_;
  HWND window_ = nullptr;
  UINT message_ = 0;
  UpdateInfo result_;
  std::atomic<bool> finished_{false};
  HANDLE thread_ = nullptr;
};
