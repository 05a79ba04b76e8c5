#pragma once

// The update window: when the server publishes another version, it stands in for the main
// window while the new executable downloads with a progress bar, is verified and replaces the
// running one. An update that cannot finish (download error, a limit, refused signature, the
// user's close before the install began) closes it again and hands back to the main window;
// the program's end before the install began abandons it too, and after that lets it finish
// without starting the new program.

#include <windows.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/shell/global_object.h"
#include "net/self_update.h"
#include "net/update_check.h"
#include "ui/controls/button.h"
#include "ui/controls/label.h"
#include "ui/forms/skin_form.h"
#include "ui/value_controls/progress_bar.h"

inline constexpr int kUpdateWindowWidth = 390;
inline constexpr int kUpdateWindowHeight = 270;

struct UpdateWindowParts {
  SkinForm form;
  std::array<Label, 2> labels;  // "发现新版本", the version
  Button closeButton;
  ProgressBar bar;
};

struct UpdateWindowState {
  std::optional<UpdateWindowParts> parts;  // while the window stands
  bool cancelled = false;                   // the window was closed during the update
  HANDLE wake = nullptr;                    // wakes the window's wait for the update
};

extern GlobalObject<UpdateWindowState> UpdateWindowObject;

// "最新版本号：V" followed by the version.
std::string LatestVersionCaption(std::string_view version);

// What the update needs of the rest of the program.
struct UpdateWindowActions {
  // Downloads and installs, on a worker thread, under the control; empty: RunSelfUpdate for
  // this program with the build's pinned signer. It may outlive the window, which abandons
  // the control at a close or a limit: what it captures must stay valid until it returns.
  std::function<UpdateOutcome(std::string_view url, const DownloadProgress& progress,
                              const DownloadCancelled& cancelled, DownloadControl& control)>
      run;
  std::function<void()> hideMainWindow;
  // The update is abandoned and its window closed.
  std::function<void()> showMainWindow;
  // The install is done: the new program runs, or waits for the next start (Installed: the
  // program was told to end meanwhile). Save what must outlive this one and end.
  std::function<void()> finish;
};

// Builds the window, runs the update on a worker with the bar following the download while
// the window keeps answering, and answers how it ended. Started, or Installed: actions.finish
// runs (Installed, with the window gone). Anything else: the window is gone and the main window
// is back, unless the program was told to end meanwhile (a WM_QUIT is queued, and stays so):
// then the main window stays hidden. The close cross, a WM_CLOSE to the window, the program's
// end, the stall limit and the overall limit end it at once and answer DownloadFailed without
// waiting for the worker, until the worker commits to the install; a close or an end after that
// lets the install finish and answers its outcome. An end asked before the new program starts
// withholds its start (Installed); the window's own close does not.
UpdateOutcome ShowUpdateWindow(const UpdateInfo& info, const UpdateWindowActions& actions);

// The start-up's decision: when the check found a version to offer, the main window steps
// aside for the update window. False (nothing happens) otherwise.
bool OfferUpdate(const UpdateInfo& info, std::string_view appVersion, const UpdateWindowActions& actions);

// The bar's position for a progress report, repainted at once; on the window's thread.
void OnDownloadProgress(uint32_t total, uint32_t received);
