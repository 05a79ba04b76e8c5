#include "app/update/update_window.h"

#include <atomic>
#include <memory>

#include "app/settings/window_shadow.h"
#include "app/shell/builtin_resources.h"
#include "app/shell/exception_boundary.h"
#include "app/shell/program_constants.h"
#include "app/shell/threads.h"
#include "net/executable_image.h"
#include "resource_ids.h"
#include "ui/core/fonts.h"
#include "ui/menus_pictures/image_layout.h"

GlobalObject<UpdateWindowState> UpdateWindowObject("UpdateWindow");

namespace {

constexpr COLORREF kTrackGrey = 0xECECEC;
// How long the program's end waits for the update's worker: abandoned, it ends within a second.
constexpr DWORD kWorkerEndLimitMs = 3000;

UpdateOutcome RunForThisProgram(std::string_view url, std::string_view version, const DownloadProgress& progress,
                                const DownloadCancelled& cancelled, DownloadControl& control) {
  return RunSelfUpdate(url, SelfUpdatePaths::ForThisProgram(), ProgramUpdateSigner(), version, progress, nullptr,
                       cancelled, {}, &control);
}

// What the window and the update's worker share; the worker keeps it alive past a window
// closed under it.
struct UpdateRun {
  UpdateRun()
      : wake(CreateEventW(nullptr, FALSE, FALSE, nullptr)), control(wake, DownloadControl::StartRule::OnWatchersWord) {}
  ~UpdateRun() {
    if (wake) CloseHandle(wake);
  }
  HANDLE wake;
  DownloadControl control;
  std::atomic<uint32_t> total{0}, received{0};
  std::atomic<bool> progressed{false}, done{false};
  UpdateOutcome outcome = UpdateOutcome::DownloadFailed;  // written before done
};

// Runs the update on a worker and waits with the window answering, on the window's own
// deadlines: the close, the program's end (a quit queued: the main window's close from
// outside, the session's end), the stall limit and the overall limit abandon the update at once,
// whatever the worker is doing (DownloadFailed, the download's file already gone); a worker
// still blocked in a call then ends by itself and can no longer write, install or show
// anything. Once the worker has committed to the install, nothing abandons it and the window
// waits for its outcome, however long: the program must not end, nor the main window come
// back, while the program's file is between its two names. What is left of the install is
// local file work with bounded retries, no network. The new program starts on the window's
// word, given once the install asks for it: an end asked before then (the main window's close,
// the session's end, a quit posted to this thread, however they came in) withholds it, so that
// the install is done and the program ends in order instead. The update window's own close lets
// it start, as the new program's window stands in for the main window. Abandoned while the
// install's check holds the file, the window waits, answering, for the check to let go of it
// (local work too): the file is gone before the failure shows.
UpdateOutcome RunBesideWindow(const UpdateInfo& info, const UpdateWindowActions& actions) {
  auto run = std::make_shared<UpdateRun>();
  if (!run->wake) return UpdateOutcome::DownloadFailed;
  HANDLE worker =
      StartStoppableWorker([run, url = info.downloadUrl, version = info.latestVersion, work = actions.run] {
        const DownloadProgress progress = [&run](uint32_t total, uint32_t received, uint32_t) {
          run->total = total;
          run->received = received;
          run->progressed = true;
          SetEvent(run->wake);
        };
        const DownloadCancelled cancelled = [&run] { return run->control.Abandoned(); };
        // A failure inside still ends the run (as a failed download), so the window never waits on it.
        RunGuarded("update worker", [&] {
          run->outcome = work ? work(url, progress, cancelled, run->control)
                              : RunForThisProgram(url, version, progress, cancelled, run->control);
        });
        run->done = true;
        SetEvent(run->wake);
      }, "update worker",
      // The program's end abandons the download (the relay cuts its connections, the file goes)
      // or, once the install has committed, withholds the new program's start, and waits for the
      // worker; one blocked in a call the platform cannot interrupt is let go.
      [run] {
        run->control.Abandon();
        run->control.WithholdStart();
      },
      kWorkerEndLimitMs);
  if (!worker) return UpdateOutcome::DownloadFailed;
  CloseHandle(worker);  // it ends by itself; the run it shares stays alive with it
  UpdateWindowState& state = *UpdateWindowObject;
  state.wake = run->wake;
  UpdateOutcome outcome = UpdateOutcome::DownloadFailed;
  bool ending = false;
  for (;;) {
    if (run->progressed.exchange(false)) OnDownloadProgress(run->total, run->received);
    if (run->done) {
      outcome = run->outcome;
      break;
    }
    const DownloadControl::State decided = run->control.Current();
    if (decided == DownloadControl::State::Abandoned) break;
    const uint64_t now = GetTickCount64();
    const uint64_t due = decided == DownloadControl::State::Committed ? UINT64_MAX : run->control.DueTick();
    if (decided == DownloadControl::State::Running && (state.cancelled || ending || now >= due)) {
      // False when the worker has just committed: the next round waits for the install.
      if (run->control.Abandon()) break;
      continue;
    }
    if (run->control.StartAwaited()) {
      // Every end that has reached this thread by now is taken in before the word.
      if (!ending && PumpedWait(nullptr, 0, OnQuit::Return) == WaitOutcome::QuitQueued) ending = true;
      if (ending) {
        run->control.WithholdStart();
      } else {
        run->control.AllowStart();
      }
      continue;
    }
    // Committed, a queued quit waits for the install's outcome like everything else, the wait
    // answering only what other threads send once it has been seen.
    const OnQuit onQuit = ending ? OnQuit::WaitOn : OnQuit::Return;
    if (PumpedWait(run->wake, due == UINT64_MAX ? kNoTimeLimit : due - now, onQuit) == WaitOutcome::QuitQueued)
      ending = true;
  }
  // Abandoned while the install's check holds the file: it goes when the check ends (local
  // work), before the failure shows; the window answers meanwhile.
  while (!run->done && run->control.FileHeld()) PumpedWait(run->wake, kNoTimeLimit);
  state.wake = nullptr;
  return outcome;
}

// The window goes at once; the update is abandoned unless it has committed to the install.
void CloseUpdateFromWindow() {
  UpdateWindowState& state = *UpdateWindowObject;
  if (!state.parts) return;
  state.cancelled = true;
  state.parts->form.SetVisible(false);
  if (state.wake) SetEvent(state.wake);
}

intptr_t OnUpdateCloseClicked(const EventArgs& args) {
  UpdateWindowState& state = *UpdateWindowObject;
  if (!state.parts || args[1] != state.parts->closeButton.GetComponentIndex()) return 0;
  CloseUpdateFromWindow();
  return 0;
}

// A close from outside (WM_CLOSE from another program) ends the update as the cross does; the
// form's own close is refused, as the window stays until the update has answered.
intptr_t OnUpdateWindowClosing(const EventArgs&) {
  CloseUpdateFromWindow();
  return 0;
}

HWND BuildUpdateWindow(const std::string& version) {
  UpdateWindowParts& updateParts = UpdateWindowObject->parts.emplace();
  FormCreateOptions options;
  options.width = kUpdateWindowWidth;
  options.height = kUpdateWindowHeight;
  options.visible = true;
  options.title = ProductName + "升级中..";
  options.backgroundImage = LoadBuiltinResource(IDR_UPDATE_BACKGROUND_IMAGE);
  options.imageMode = kImageStretched;
  options.backgroundColor = 0xECF0F9;
  options.backgroundAlpha = 255;
  options.draggable = true;
  options.resizable = false;
  options.mouseTransparent = false;
  options.layered = false;
  options.rounded = false;
  options.borderColor = 0;
  options.clipToRegion = false;
  options.captionShown = false;
  options.topmost = true;
  options.inTaskbar = true;
  options.borderVariant = 1;
  const HWND window = updateParts.form.Create(options);
  if (!window) {
    UpdateWindowObject->parts.reset();
    return nullptr;
  }
  FontRecord font = MakeFontRecord(AppFontName, 0x606060, 0x606060, 14, 0, false, 0);
  SetComponentFont(window, 0, font);
  SetWindowShadow(window, 0, 6, 20);
  updateParts.labels[0].Create(window, {.place = {.x = 15, .y = 10, .width = 200, .height = 30}, .caption = "发现新版本"});
  updateParts.labels[1].Create(window, {.place = {.x = 100, .y = 185, .width = 190, .height = 30},
                              .caption = LatestVersionCaption(version),
                              .alignment = kAlignCenter});
  updateParts.closeButton.CreateImage(window, {.place = {.x = 365, .y = 15, .width = 18, .height = 18},
                                     .normalImage = LoadBuiltinResource(IDR_CLOSE_CROSS_IMAGE),
                                     .hoverImage = LoadBuiltinResource(IDR_CLOSE_CROSS_HOT_IMAGE),
                                     .pressedImage = LoadBuiltinResource(IDR_CLOSE_CROSS_HOT_IMAGE),
                                     .tip = "关闭"});
  updateParts.bar.Create(window, {.place = {.x = 0, .y = 235, .width = 390, .height = 5},
                        .minimum = 0,
                        .maximum = 100,
                        .position = 5,
                        .trackColor = kTrackGrey,
                        .trackAlpha = 255,
                        .barColor = ThemeColor,
                        .barAlpha = 255,
                        .borderColor = kTrackGrey,
                        .showText = false,
                        .shape = kProgressRectangle,
                        .lightStyle = 0});
  updateParts.closeButton.SetLeftDownHandler(OnUpdateCloseClicked);
  updateParts.form.SetClosingHandler(OnUpdateWindowClosing);
  return window;
}

void CloseUpdateWindow() {
  UpdateWindowState& state = *UpdateWindowObject;
  if (!state.parts) return;
  const HWND window = state.parts->form.GetHostWindow();
  if (IsWindow(window)) DestroyWindow(window);
  state.parts.reset();
}

}  // namespace

// The version as it is compared: without the white space around it.
std::string LatestVersionCaption(std::string_view version) {
  return "最新版本号：V" + std::string(TrimVersionText(version));
}

void OnDownloadProgress(uint32_t total, uint32_t received) {
  UpdateWindowState& state = *UpdateWindowObject;
  if (state.parts && state.parts->bar.HasHostWindow()) state.parts->bar.Position(ProgressPercent(total, received));
}

UpdateOutcome ShowUpdateWindow(const UpdateInfo& info, const UpdateWindowActions& actions) {
  UpdateWindowObject->cancelled = false;
  UpdateOutcome outcome = UpdateOutcome::DownloadFailed;
  if (BuildUpdateWindow(info.latestVersion)) outcome = RunBesideWindow(info, actions);
  // Held back for the program's end, the install is done all the same: the window goes with the end.
  if (outcome == UpdateOutcome::Installed) CloseUpdateWindow();
  if (outcome == UpdateOutcome::Started || outcome == UpdateOutcome::Installed) {
    if (actions.finish) actions.finish();
    return outcome;
  }
  CloseUpdateWindow();
  // Told to end meanwhile, the program leaves with the main window hidden.
  if (actions.showMainWindow && !QuitQueued()) actions.showMainWindow();
  return outcome;
}

bool OfferUpdate(const UpdateInfo& info, std::string_view appVersion, const UpdateWindowActions& actions) {
  if (!ShouldOfferUpdate(info, appVersion)) return false;
  if (actions.hideMainWindow) actions.hideMainWindow();
  ShowUpdateWindow(info, actions);
  return true;
}
