#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/message_dispatch.h"
#include "app/shell/owned_handle.h"
#include "support/address_space.h"
#include "app/shell/program_constants.h"
#include "app/shell/text.h"
#include "app/shell/threads.h"
#include "app/update/startup_update_check.h"
#include "app/update/update_window.h"
#include "net/address_policy.h"
#include "net/signed_files.h"
#include "net/test_api_server.h"
#include "support/pixels.h"
#include "support/test_windows.h"
#include "support/waits.h"
#include "ui/core/component_registry.h"
#include "ui/core/fonts.h"
#include "ui/core/ui_library.h"
#include "ui/drawing/color_matrix.h"
#include "ui/drawing/image_strip.h"
#include "ui/value_controls/check_box.h"

namespace {

bool WriteFileText(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  return static_cast<bool>(file << bytes);
}

std::string ReadFileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// Pumps through the program's own dispatch, where the message filters run.
bool PumpThroughFiltersUntil(const std::function<bool()>& condition, ULONGLONG timeoutMs) {
  const ULONGLONG end = GetTickCount64() + timeoutMs;
  while (!condition()) {
    if (GetTickCount64() >= end) return false;
    WaitPumpingMessages(20);
  }
  return true;
}

// Runs checks on the test's thread, which answers messages while it waits for the update's
// worker: called from the worker, it waits for the condition to hold there.
class UiThreadCall {
 public:
  UiThreadCall() {
    window_ = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc));
  }
  ~UiThreadCall() { DestroyWindow(window_); }
  bool Until(const std::function<bool()>& condition, DWORD timeoutMs = 20000) const {
    return test::WaitFor([&] { return SendMessageW(window_, WM_APP, 0, reinterpret_cast<LPARAM>(&condition)) != 0; },
                         timeoutMs);
  }
  // Runs the action once on the user-interface thread, from its queue, while this one goes on; the
  // action must outlive that.
  void Post(const std::function<bool()>& action) const {
    PostMessageW(window_, WM_APP, 0, reinterpret_cast<LPARAM>(&action));
  }

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APP) return (*reinterpret_cast<const std::function<bool()>*>(lParam))() ? 1 : 0;
    return DefWindowProcW(window, message, wParam, lParam);
  }
  HWND window_ = nullptr;
};

std::vector<GlobalObjectSlot*> Globals() {
  return {&UpdateWindowObject, &DefaultFont,   &ComponentRegistry, &ComponentFontTable, &TintStreamImage,
          &TintImageSize,      &CheckMarkStrip};
}

// The update window over a stand-in main window: what the update does to it is recorded.
class UpdateWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    ProductName = "Marlo倒计时";
    AppFontName = "微软雅黑";
    ThemeColor = 0xF58453;
    for (GlobalObjectSlot* slot : Globals()) slot->Create();
    StartUiLibrary();
    AllowLoopbackHttpForTesting(true);
  }
  void TearDown() override {
    AllowLoopbackHttpForTesting(false);
    if (UpdateWindowObject->parts && IsWindow(Window())) DestroyWindow(Window());
    for (GlobalObjectSlot* slot : Globals()) slot->Destroy();
  }

  static HWND Window() { return UpdateWindowObject->parts ? UpdateWindowObject->parts->form.GetHostWindow() : nullptr; }
  static UpdateWindowParts& Parts() { return *UpdateWindowObject->parts; }

  UpdateWindowActions Actions() {
    return {.run = [this](std::string_view url, const DownloadProgress& progress, const DownloadCancelled& cancelled,
                          DownloadControl& control) {
              urls.emplace_back(url);
              return run(progress, cancelled, control);
            },
            .hideMainWindow = [this] { events.push_back("hide"); },
            .showMainWindow = [this] { events.push_back("show"); },
            .finish = [this] { events.push_back("finish"); }};
  }

  std::function<UpdateOutcome(const DownloadProgress&, const DownloadCancelled&, DownloadControl&)> run;
  std::vector<std::string> urls;
  UiThreadCall ui;
  std::vector<std::string> events;
};

const UpdateInfo kOffered{.serverReachable = true, .latestVersion = "2.02", .downloadUrl = "https://example.com/a.exe"};

TEST_F(UpdateWindowTest, ShowsTheNewVersionAndTheBarFollowsTheDownload) {
  std::vector<int> positions;
  run = [&](const DownloadProgress& progress, const DownloadCancelled&, DownloadControl&) {
    EXPECT_TRUE(ui.Until([&] {
      EXPECT_TRUE(IsWindowVisible(Window()));
      EXPECT_EQ(Parts().labels[0].Text(), "发现新版本");
      EXPECT_EQ(Parts().labels[1].Text(), "最新版本号：V2.02");
      positions.push_back(Parts().bar.Position());
      return true;
    }));
    progress(1000, 420, 10);
    EXPECT_TRUE(ui.Until([&] { return Parts().bar.Position() == 42; }));
    EXPECT_TRUE(ui.Until([&] {
      Parts().form.Redraw(true, true);
      const test::PixelBuffer pixels = test::ReadWindowPixels(Window());
      EXPECT_EQ(pixels.width, kUpdateWindowWidth);
      // The bar: the theme colour up to 42 % of the width, the light track after it.
      const uint32_t theme = 0xFF000000 | 0x5384F5;
      EXPECT_EQ(pixels.At(100, 237), theme);
      const uint32_t track = pixels.At(300, 237);
      EXPECT_TRUE((track & 0xFF) > 0xE0 && ((track >> 8) & 0xFF) > 0xE0 && ((track >> 16) & 0xFF) > 0xE0) << track;
      test::SaveScreenshot(pixels, "update_window");
      return true;
    }));
    progress(0, 5000, 20);  // no announced size: the bar cannot tell
    EXPECT_TRUE(ui.Until([&] { return Parts().bar.Position() == 0; }));
    return UpdateOutcome::SignatureRefused;
  };
  EXPECT_EQ(ShowUpdateWindow(kOffered, Actions()), UpdateOutcome::SignatureRefused);
  EXPECT_EQ(positions, (std::vector<int>{5}));
  EXPECT_EQ(urls, std::vector<std::string>{kOffered.downloadUrl});
  EXPECT_FALSE(UpdateWindowObject->parts) << "an abandoned update closes its window";
}

// The version shows as it is compared, without the white space the server put around it.
TEST_F(UpdateWindowTest, ShowsTheAnnouncedVersionWithoutTheWhiteSpaceAroundIt) {
  for (const char* announced : {"2.02", " 2.02", "2.02\t", "2.02\n", "\r\n 2.02 \r\n"}) {
    SCOPED_TRACE(announced);
    UpdateInfo offered = kOffered;
    offered.latestVersion = announced;
    std::string shown;
    run = [&](const DownloadProgress&, const DownloadCancelled&, DownloadControl&) {
      EXPECT_TRUE(ui.Until([&] {
        shown = Parts().labels[1].Text();
        return true;
      }));
      return UpdateOutcome::SignatureRefused;
    };
    EXPECT_EQ(ShowUpdateWindow(offered, Actions()), UpdateOutcome::SignatureRefused);
    EXPECT_EQ(shown, "最新版本号：V2.02");
  }
}

TEST_F(UpdateWindowTest, OnlyADoneInstallEndsTheProgramElseTheMainWindowComesBack) {
  const struct {
    UpdateOutcome outcome;
    std::vector<std::string> events;
    bool windowStays;
  } cases[] = {
      {UpdateOutcome::Started, {"finish"}, true},
      {UpdateOutcome::DownloadFailed, {"show"}, false},
      {UpdateOutcome::SignatureRefused, {"show"}, false},
      {UpdateOutcome::ReplaceFailed, {"show"}, false},
      {UpdateOutcome::StartFailed, {"show"}, false},
      {UpdateOutcome::Installed, {"finish"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(UpdateOutcomeName(c.outcome));
    events.clear();
    run = [&](const DownloadProgress&, const DownloadCancelled&, DownloadControl&) { return c.outcome; };
    EXPECT_EQ(ShowUpdateWindow(kOffered, Actions()), c.outcome);
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(UpdateWindowObject->parts.has_value(), c.windowStays);
    if (c.windowStays) DestroyWindow(Window());
    UpdateWindowObject->parts.reset();
  }
}

// A press on the cross (365, 15, 18 x 18); the window acts on the press, not the release.
void PressCloseCross(HWND window) {
  const LPARAM at = MAKELPARAM(374, 24);
  PostMessageW(window, WM_MOUSEMOVE, 0, at);
  PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
}

TEST_F(UpdateWindowTest, TheCloseButtonCancelsTheDownloadAtOnceAndGivesBackTheMainWindow) {
  HANDLE workerEnded = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  bool cancelledBeforePress = true;
  HWND window = nullptr;
  run = [&](const DownloadProgress&, const DownloadCancelled& cancelled, DownloadControl& control) {
    cancelledBeforePress = cancelled() || control.Abandoned();
    EXPECT_TRUE(ui.Until([&] {
      window = Window();
      return true;
    }));
    PressCloseCross(window);
    // A download blocked in a read: only the control's cancel reaches it.
    EXPECT_TRUE(test::WaitFor([&] { return control.Abandoned(); }, 20000));
    EXPECT_TRUE(cancelled());
    EXPECT_FALSE(control.Commit()) << "nothing installs after the window has given up";
    SetEvent(workerEnded);
    return UpdateOutcome::Started;  // too late: the window has given up on it
  };
  EXPECT_EQ(ShowUpdateWindow(kOffered, Actions()), UpdateOutcome::DownloadFailed);
  EXPECT_EQ(WaitForSingleObject(workerEnded, 20000), WAIT_OBJECT_0);
  EXPECT_FALSE(cancelledBeforePress);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(events, std::vector<std::string>{"show"});
  CloseHandle(workerEnded);
}

TEST_F(UpdateWindowTest, ACloseAfterTheInstallBeganLetsItFinishAndTheWindowSaysSo) {
  run = [&](const DownloadProgress&, const DownloadCancelled& cancelled, DownloadControl& control) {
    EXPECT_TRUE(control.Commit());
    HWND window = nullptr;
    EXPECT_TRUE(ui.Until([&] { return (window = Window()) != nullptr; }));
    PressCloseCross(window);
    EXPECT_TRUE(ui.Until([&] { return UpdateWindowObject->cancelled; }));
    EXPECT_FALSE(cancelled());
    EXPECT_FALSE(control.Abandon());
    EXPECT_TRUE(control.AwaitStart()) << "the new program's window stands in for the main window";
    return UpdateOutcome::Started;
  };
  EXPECT_EQ(ShowUpdateWindow(kOffered, Actions()), UpdateOutcome::Started);
  EXPECT_EQ(events, std::vector<std::string>{"finish"});
}

// The program's end while the download runs (its window waiting, as under a close of the main
// window from outside): the download is abandoned, which is what cuts a real one's connections,
// and the end goes on only once the worker has ended.
TEST_F(UpdateWindowTest, TheProgramsEndAbandonsTheDownloadAndWaitsForTheWorker) {
  const ScopedWorkersEndForTesting workersEnd;
  std::atomic<bool> returned{false};
  bool returnedAtTheEnd = false;
  const std::function<bool()> end = [&] {
    StopWorkersForEnd();
    returnedAtTheEnd = returned;
    return true;
  };
  run = [&](const DownloadProgress&, const DownloadCancelled&, DownloadControl& control) {
    ui.Post(end);
    // A download blocked in a read: only the control's abandon reaches it.
    EXPECT_TRUE(test::WaitFor([&] { return control.Abandoned(); }, 20000));
    returned = true;
    return UpdateOutcome::DownloadFailed;
  };
  EXPECT_EQ(ShowUpdateWindow(kOffered, Actions()), UpdateOutcome::DownloadFailed);
  EXPECT_TRUE(returnedAtTheEnd) << "the end went on while the worker still ran";
  EXPECT_EQ(events, std::vector<std::string>{"show"});
}

TEST_F(UpdateWindowTest, ARealDownloadCutOffOrUnsignedIsAbandonedAndDeleted) {
  test::TestApiServer server;
  std::string body(70000, 'x');
  test::HttpReply cut = test::HttpReply::Text(body, "application/octet-stream");
  cut.cutAfter = 40000;
  server.ServeFile("/files/cut.exe", cut);
  server.ServeFile("/files/plain.exe", test::HttpReply::Text(body, "application/octet-stream"));
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  const std::string folder = std::string(temp) + "update_window_" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(folder.c_str(), nullptr);
  const SelfUpdatePaths paths = SelfUpdatePaths::For(folder + "\\program.exe");
  ASSERT_TRUE(WriteFileText(paths.executable, "old"));

  for (const char* path : {"/files/cut.exe", "/files/plain.exe", "/files/missing.exe"}) {
    SCOPED_TRACE(path);
    events.clear();
    int lastPosition = -1;
    UpdateWindowActions actions = Actions();
    actions.run = [&](std::string_view url, const DownloadProgress& progress, const DownloadCancelled& cancelled,
                      DownloadControl& control) {
      const DownloadProgress following = [&](uint32_t total, uint32_t received, uint32_t elapsed) {
        progress(total, received, elapsed);
        if (received == total) ui.Until([&] { return (lastPosition = Parts().bar.Position()) == 100; });
      };
      return RunSelfUpdate(url, paths, std::string(64, 'a'), "2.02", following, nullptr, cancelled, {}, &control);
    };
    const UpdateInfo info{.serverReachable = true, .latestVersion = "2.02", .downloadUrl = server.Url(path)};
    const UpdateOutcome outcome = ShowUpdateWindow(info, actions);
    EXPECT_NE(outcome, UpdateOutcome::Started);
    EXPECT_EQ(events, std::vector<std::string>{"show"});
    EXPECT_FALSE(UpdateWindowObject->parts);
    EXPECT_EQ(GetFileAttributesA(paths.download.c_str()), INVALID_FILE_ATTRIBUTES) << "the download is deleted";
    EXPECT_EQ(ReadFileText(paths.executable), "old");
    if (std::string(path) == "/files/plain.exe") {
      EXPECT_EQ(outcome, UpdateOutcome::SignatureRefused);
      EXPECT_EQ(lastPosition, 100);
    } else {
      EXPECT_EQ(outcome, UpdateOutcome::DownloadFailed);
    }
  }
  DeleteFileA(paths.executable.c_str());
  RemoveDirectoryA(folder.c_str());
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A program folder whose update comes from a server that stops sending.
class StalledUpdateTest : public UpdateWindowTest {
 protected:
  void SetUp() override {
    UpdateWindowTest::SetUp();
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    folder = std::string(temp) + "update_stall_" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), nullptr);
    paths = SelfUpdatePaths::For(folder + "\\program.exe");
    ASSERT_TRUE(WriteFileText(paths.executable, "old"));
  }
  void TearDown() override {
    for (const std::string& file : {paths.executable, paths.download, paths.setAside, folder + "\\probe.log"})
      DeleteFileA(file.c_str());
    RemoveDirectoryA(folder.c_str());
    UpdateWindowTest::TearDown();
  }
  // The real update with a short stall limit; the worker may outlive the window, so it
  // holds what it uses and tells when it has ended.
  UpdateWindowActions StallingActions(HANDLE ended, DownloadLimits limits = ShortStall()) {
    UpdateWindowActions actions = Actions();
    actions.run = [paths = paths, ended, limits](std::string_view url, const DownloadProgress& progress,
                                                 const DownloadCancelled& cancelled, DownloadControl& control) {
      const UpdateOutcome outcome =
          RunSelfUpdate(url, paths, std::string(64, 'a'), "2.02", progress, nullptr, cancelled, limits, &control);
      SetEvent(ended);
      return outcome;
    };
    return actions;
  }
  static DownloadLimits ShortStall() {
    DownloadLimits limits;
    limits.stallMs = kStallMs;
    return limits;
  }
  static constexpr uint32_t kStallMs = 1500;
  std::string folder;
  SelfUpdatePaths paths;
};

test::HttpReply Stalling(const char* kind) {
  test::HttpReply reply = test::HttpReply::Text(std::string(70000, 'x'), "application/octet-stream");
  if (std::string_view(kind) == "silent") reply.delayBeforeReplyMs = INFINITE;
  if (std::string_view(kind) == "trickling") {
    reply.pieceSize = 1024;
    reply.pieceDelayMs = INFINITE / 2;  // one piece, then longer than any limit
  }
  if (std::string_view(kind) == "stops after 1 KB") reply.silentAfter = 1024;
  return reply;
}

TEST_F(StalledUpdateTest, AStalledDownloadFailsAtTheStallLimitWhileTheWindowKeepsAnswering) {
  for (const char* kind : {"silent", "trickling", "stops after 1 KB"}) {
    SCOPED_TRACE(kind);
    events.clear();
    test::LocalHttpServer server([kind](const test::HttpExchange&) { return Stalling(kind); });
    HANDLE ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    bool repainted = false;
    std::thread watcher([&] {
      // While the download waits, the window repaints on request.
      repainted = ui.Until([&] {
        if (server.Exchanges().empty() || !UpdateWindowObject->parts) return false;
        Parts().bar.Position(77);
        Parts().form.Redraw(true, true);
        return test::ReadWindowPixels(Window()).At(290, 237) == (0xFF000000 | 0x5384F5);
      });
    });
    const ULONGLONG start = GetTickCount64();
    const UpdateInfo info{.serverReachable = true, .latestVersion = "2.02", .downloadUrl = server.Url("/new.exe")};
    EXPECT_EQ(ShowUpdateWindow(info, StallingActions(ended)), UpdateOutcome::DownloadFailed);
    const ULONGLONG took = GetTickCount64() - start;
    EXPECT_FALSE(Exists(paths.download)) << "the file outlived the failure";
    watcher.join();
    EXPECT_TRUE(repainted);
    EXPECT_GE(took, kStallMs - 50);
    EXPECT_LT(took, kStallMs + 4000u);
    EXPECT_EQ(events, std::vector<std::string>{"show"});
    EXPECT_FALSE(UpdateWindowObject->parts);
    EXPECT_EQ(WaitForSingleObject(ended, 20000), WAIT_OBJECT_0);
    EXPECT_EQ(GetFileAttributesA(paths.download.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(ReadFileText(paths.executable), "old");
    CloseHandle(ended);
  }
}

TEST_F(StalledUpdateTest, TheCloseCrossEndsAStalledDownloadWithinASecond) {
  test::LocalHttpServer server([](const test::HttpExchange&) { return Stalling("stops after 1 KB"); });
  HANDLE ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ULONGLONG pressedAt = 0;
  std::thread presser([&] {
    HWND window = nullptr;
    EXPECT_TRUE(ui.Until([&] {
      window = Window();
      return window && !server.Exchanges().empty();
    }));
    pressedAt = GetTickCount64();
    PressCloseCross(window);
  });
  const UpdateInfo info{.serverReachable = true, .latestVersion = "2.02", .downloadUrl = server.Url("/new.exe")};
  UpdateWindowActions actions = StallingActions(ended);
  EXPECT_EQ(ShowUpdateWindow(info, actions), UpdateOutcome::DownloadFailed);
  const ULONGLONG returnedAt = GetTickCount64();
  EXPECT_FALSE(Exists(paths.download)) << "the file outlived the window";
  presser.join();
  EXPECT_LT(returnedAt - pressedAt, 1000u);
  EXPECT_EQ(events, std::vector<std::string>{"show"});
  EXPECT_EQ(WaitForSingleObject(ended, 20000), WAIT_OBJECT_0);
  EXPECT_EQ(GetFileAttributesA(paths.download.c_str()), INVALID_FILE_ATTRIBUTES);
  CloseHandle(ended);
}

test::HttpReply EndlessChunked() {
  test::HttpReply reply = test::HttpReply::Text(std::string(1 << 16, 'x'), "application/octet-stream");
  reply.chunked = true;
  reply.endless = true;
  return reply;
}

// A server that sends for ever, a body or header lines, closed while it sends: the window
// goes at once, and the worker with it, reading nothing more.
TEST_F(StalledUpdateTest, TheCloseCrossEndsAnEndlessAnswerAtOnceAndTheWorkerWithIt) {
  test::HttpReply flood = test::HttpReply::Text("");
  flood.headFloodLine = 64;
  const struct {
    const char* name;
    test::HttpReply reply;
  } cases[] = {{"endless chunked body", EndlessChunked()}, {"endless header lines", flood}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    events.clear();
    test::LocalHttpServer server([&](const test::HttpExchange&) { return c.reply; });
    HANDLE ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DownloadLimits limits = ShortStall();
    limits.stallMs = 20000;             // only the close ends it
    limits.capBytes = uint64_t{1} << 32;
    const uint64_t memoryBefore = test::OwnWorkingSet();
    ULONGLONG pressedAt = 0;
    std::thread presser([&] {
      HWND window = nullptr;
      EXPECT_TRUE(ui.Until([&] { return (window = Window()) != nullptr; }));
      // Well under way: a megabyte sent.
      EXPECT_TRUE(test::WaitFor([&] { return server.BytesSent() > (1u << 20) || !IsWindow(window); }, 20000));
      pressedAt = GetTickCount64();
      PressCloseCross(window);
    });
    UpdateOutcome outcome;
    ULONGLONG returnedAt, workerEndedAt = 0;
    uint64_t sentAtReturn;
    {
      test::ServerGuard guard(server, 15000);
      const UpdateInfo info{.serverReachable = true, .latestVersion = "2.02", .downloadUrl = server.Url("/new.exe")};
      outcome = ShowUpdateWindow(info, StallingActions(ended, limits));
      returnedAt = GetTickCount64();
      sentAtReturn = server.BytesSent();
      EXPECT_FALSE(Exists(paths.download)) << "the file outlived the window";
      presser.join();
      // Nothing is read after the close: the worker ends without the server's help.
      EXPECT_EQ(WaitForSingleObject(ended, 5000), WAIT_OBJECT_0);
      workerEndedAt = GetTickCount64();
      EXPECT_TRUE(test::WaitFor([&] { return server.OpenConnections() == 0; }, 5000)) << "the connection stays open";
    }
    const uint64_t sentAfter = server.BytesSent() - sentAtReturn;
    const int64_t grown = static_cast<int64_t>(test::OwnWorkingSet()) - static_cast<int64_t>(memoryBefore);
    std::printf("  %-22s window gone %llu ms after the press, worker %llu ms after it; %llu bytes sent after; "
                "working set %+lld KB\n",
                c.name, static_cast<unsigned long long>(returnedAt - pressedAt),
                static_cast<unsigned long long>(workerEndedAt - returnedAt), static_cast<unsigned long long>(sentAfter),
                static_cast<long long>(grown / 1024));
    EXPECT_EQ(outcome, UpdateOutcome::DownloadFailed);
    EXPECT_LT(returnedAt - pressedAt, 1000u);
    EXPECT_LT(workerEndedAt - returnedAt, 1000u);
    // What the system's socket buffers held at the close; nothing is read after it.
    EXPECT_LT(sentAfter, 8u << 20);
    EXPECT_LT(grown, 32 << 20);
    EXPECT_EQ(events, std::vector<std::string>{"show"});
    EXPECT_EQ(ReadFileText(paths.executable), "old");
    CloseHandle(ended);
  }
}

// An end sent from outside while the download runs, each road as the cross: the window's close
// gives the main window back; the program's end (the main window's close from outside posts the
// quit on this thread, as its closed routine does) leaves it hidden and the quit for the
// program's loop. Either way the update is abandoned at once, its file gone and its worker ended.
struct OutsideEnd {
  const char* name;
  std::function<void(const UiThreadCall& ui, HWND window, DWORD uiThread)> send;
  bool programEnds;
};

TEST_F(StalledUpdateTest, AnEndFromOutsideAbandonsTheDownloadAtOnceAsTheCrossDoes) {
  // Each limit far beyond the close's second: a 512 KB body over some 13 s, headers held for good.
  test::HttpReply slow = test::HttpReply::Text(std::string(512 << 10, 'x'), "application/octet-stream");
  slow.pieceSize = 4096;
  slow.pieceDelayMs = 100;
  test::HttpReply held = test::HttpReply::Text(std::string(70000, 'x'), "application/octet-stream");
  held.delayBeforeReplyMs = INFINITE;
  const struct {
    const char* name;
    test::HttpReply reply;
    bool bodyUnderWay;
  } servers[] = {{"a slow download", slow, true}, {"a server holding its headers", held, false}};
  static const std::function<bool()> postQuit = [] {
    PostQuitMessage(0);
    return true;
  };
  const OutsideEnd roads[] = {
      {"the cross", [](const UiThreadCall&, HWND window, DWORD) { PressCloseCross(window); }, false},
      {"WM_CLOSE to the window", [](const UiThreadCall&, HWND window, DWORD) { PostMessageW(window, WM_CLOSE, 0, 0); },
       false},
      {"the main window's close", [](const UiThreadCall& call, HWND, DWORD) { call.Post(postQuit); }, true},
      {"a quit posted to the thread", [](const UiThreadCall&, HWND, DWORD thread) {
         PostThreadMessageW(thread, WM_QUIT, 0, 0);
       }, true},
  };
  DownloadLimits limits = ShortStall();
  limits.stallMs = 8000;
  const DWORD uiThread = GetCurrentThreadId();
  for (const auto& road : roads) {
    for (const auto& c : servers) {
      SCOPED_TRACE(std::string(road.name) + ", " + c.name);
      events.clear();
      test::LocalHttpServer server([&](const test::HttpExchange&) { return c.reply; });
      HANDLE ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
      HWND window = nullptr;
      ULONGLONG sentAt = 0;
      std::thread sender([&] {
        EXPECT_TRUE(ui.Until([&] { return (window = Window()) != nullptr && !server.Exchanges().empty(); }));
        if (c.bodyUnderWay) {
          const uint64_t sent = server.BytesSent();
          EXPECT_TRUE(test::WaitFor([&] { return server.BytesSent() >= sent + 16384 && Exists(paths.download); }, 10000));
        }
        sentAt = GetTickCount64();
        road.send(ui, window, uiThread);
      });
      UpdateOutcome outcome;
      ULONGLONG returnedAt;
      bool fileGone = false;
      {
        test::ServerGuard guard(server, 30000);
        const UpdateInfo info{.serverReachable = true, .latestVersion = "2.02", .downloadUrl = server.Url("/new.exe")};
        outcome = ShowUpdateWindow(info, StallingActions(ended, limits));
        returnedAt = GetTickCount64();
        fileGone = !Exists(paths.download);
        sender.join();
        EXPECT_EQ(WaitForSingleObject(ended, 5000), WAIT_OBJECT_0) << "the worker runs on";
      }
      EXPECT_EQ(outcome, UpdateOutcome::DownloadFailed);
      EXPECT_LT(returnedAt - sentAt, 1000u) << "the update went on after the end was sent";
      EXPECT_FALSE(IsWindow(window));
      EXPECT_FALSE(UpdateWindowObject->parts);
      EXPECT_TRUE(fileGone) << "the file outlived the update";
      EXPECT_EQ(events, road.programEnds ? std::vector<std::string>{} : std::vector<std::string>{"show"});
      MSG quit;
      EXPECT_EQ(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE, road.programEnds)
          << "the quit is the program loop's";
      EXPECT_EQ(ReadFileText(paths.executable), "old");
      server.CutConnections();
      CloseHandle(ended);
    }
  }
}

TEST_F(StalledUpdateTest, AnEndlessBodyEndsTheUpdateAtTheCapWithTheFileGone) {
  test::LocalHttpServer server([](const test::HttpExchange&) { return EndlessChunked(); });
  HANDLE ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  DownloadLimits limits = ShortStall();
  limits.capBytes = 2 << 20;
  UpdateOutcome outcome;
  ULONGLONG took;
  bool fileGone = false;
  {
    test::ServerGuard guard(server, 15000);
    const UpdateInfo info{.serverReachable = true, .latestVersion = "2.02", .downloadUrl = server.Url("/new.exe")};
    const ULONGLONG start = GetTickCount64();
    outcome = ShowUpdateWindow(info, StallingActions(ended, limits));
    took = GetTickCount64() - start;
    fileGone = !Exists(paths.download);
  }
  EXPECT_EQ(outcome, UpdateOutcome::DownloadFailed);
  EXPECT_LT(took, 5000u);
  EXPECT_TRUE(fileGone);
  EXPECT_EQ(events, std::vector<std::string>{"show"});
  server.CutConnections();
  EXPECT_EQ(WaitForSingleObject(ended, 20000), WAIT_OBJECT_0);
  EXPECT_EQ(ReadFileText(paths.executable), "old");
  CloseHandle(ended);
}

TEST_F(StalledUpdateTest, ATrickleUnderTheStallLimitEndsAtTheLimitsOrAtOnceWithTheCloseCross) {
  test::HttpReply head = test::HttpReply::Text("");
  head.headTrickleMs = 300;
  test::HttpReply body = test::HttpReply::Text("x", "application/octet-stream");
  body.sendContentLength = false;
  body.endless = true;
  body.pieceSize = 1;
  body.pieceDelayMs = 300;
  test::HttpReply announced = body;
  announced.contentLength = "3000";
  DownloadLimits limits = ShortStall();
  limits.capBytes = 4096;  // the overall limit: 1.5 s + 2 s at 2 KB/s, less with the announced size
  const ULONGLONG overallMs = kStallMs + 2000;
  const struct {
    const char* name;
    test::HttpReply reply;
  } cases[] = {{"in the headers", head}, {"in a body without a size", body}, {"in a body of 3000 bytes", announced}};
  for (bool press : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (press ? ", closed" : ""));
      events.clear();
      test::LocalHttpServer server([&](const test::HttpExchange&) { return c.reply; });
      HANDLE ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
      ULONGLONG pressedAt = 0;
      std::thread presser([&] {
        if (!press) return;
        HWND window = nullptr;
        EXPECT_TRUE(ui.Until([&] { return (window = Window()) != nullptr && !server.Exchanges().empty(); }));
        // The trickle under way: two more of its bytes sent.
        const uint64_t sent = server.BytesSent();
        EXPECT_TRUE(test::WaitFor([&] { return server.BytesSent() >= sent + 2; }, 10000));
        pressedAt = GetTickCount64();
        PressCloseCross(window);
      });
      UpdateOutcome outcome;
      ULONGLONG start, returnedAt;
      {
        test::ServerGuard guard(server, 15000);
        const UpdateInfo info{.serverReachable = true, .latestVersion = "2.02", .downloadUrl = server.Url("/new.exe")};
        start = GetTickCount64();
        outcome = ShowUpdateWindow(info, StallingActions(ended, limits));
        returnedAt = GetTickCount64();
        presser.join();
      }
      EXPECT_EQ(outcome, UpdateOutcome::DownloadFailed);
      if (press) {
        EXPECT_LT(returnedAt - pressedAt, 1000u);
      } else {
        EXPECT_GE(returnedAt - start, kStallMs - 50);
        EXPECT_LT(returnedAt - start, overallMs + 1500);
      }
      EXPECT_EQ(events, std::vector<std::string>{"show"});
      server.CutConnections();
      EXPECT_EQ(WaitForSingleObject(ended, 20000), WAIT_OBJECT_0);
      EXPECT_FALSE(Exists(paths.download));
      CloseHandle(ended);
    }
  }
}

// Ends this process's child of that file name, as the test's own end would let it end; true
// when one ran and has ended.
bool EndChildProgram(const wchar_t* name) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  bool ended = false;
  for (BOOL more = Process32FirstW(snapshot, &entry); more && !ended; more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ParentProcessID != GetCurrentProcessId() || _wcsicmp(entry.szExeFile, name) != 0) continue;
    HANDLE child = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID);
    if (!child) continue;
    ended = TerminateProcess(child, 0) && WaitForSingleObject(child, 10000) == WAIT_OBJECT_0;
    CloseHandle(child);
  }
  CloseHandle(snapshot);
  return ended;
}

// The real update of a program folder by a signed build, closed at the file check: before the
// install's decision it stops the install, after it the install finishes. Each case reaches
// its branch for certain: the download and the install run as two steps, the close between
// them, or the close waits for the decision.
TEST_F(StalledUpdateTest, ACloseAtTheFileCheckBeforeTheDecisionStopsTheInstallAfterItLetsItFinish) {
  ASSERT_TRUE(test::TrustTestRoot());
  // The build of version 1.99, which the good build (2.02) updates.
  const std::string original = test::FileContents(test::SignedFile("older.exe"));
  const std::string good = test::FileContents(test::SignedFile("good.exe"));
  test::LocalHttpServer server([&](const test::HttpExchange&) {
    return test::HttpReply::Text(good, "application/octet-stream");
  });
  for (bool beforeDecision : {true, false}) {
    SCOPED_TRACE(beforeDecision ? "closed before the decision" : "closed after the decision");
    events.clear();
    ASSERT_TRUE(WriteFileText(paths.executable, original));
    HANDLE ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    UpdateOutcome installed = UpdateOutcome::Started;
    bool downloaded = false;
    UpdateWindowActions actions = Actions();
    actions.run = [&, ended](std::string_view url, const DownloadProgress& progress, const DownloadCancelled& cancelled,
                             DownloadControl& control) {
      downloaded = DownloadFile(url, paths.download, progress, cancelled, {}, &control) == 0;
      HWND window = nullptr;
      EXPECT_TRUE(ui.Until([&] { return (window = Window()) != nullptr; }));
      std::thread presser;
      if (beforeDecision) {
        PressCloseCross(window);
        EXPECT_TRUE(test::WaitFor([&] { return control.Abandoned(); }, 10000)) << "the close reached the window";
      } else {
        presser = std::thread([&control, window] {
          EXPECT_TRUE(test::WaitFor([&] { return control.Current() == DownloadControl::State::Committed; }, 20000));
          PressCloseCross(window);
        });
      }
      installed = InstallDownloadedUpdate(paths, test::TestSignerPin(), "2.02", nullptr, &control);
      if (presser.joinable()) presser.join();
      SetEvent(ended);
      return installed;
    };
    const UpdateInfo info{.serverReachable = true, .latestVersion = "2.02", .downloadUrl = server.Url("/new.exe")};
    const UpdateOutcome outcome = ShowUpdateWindow(info, actions);
    ASSERT_EQ(WaitForSingleObject(ended, 30000), WAIT_OBJECT_0);
    EXPECT_TRUE(downloaded);
    if (beforeDecision) {
      EXPECT_EQ(installed, UpdateOutcome::DownloadFailed) << "the install went past a decision already taken";
      EXPECT_EQ(outcome, UpdateOutcome::DownloadFailed);
      EXPECT_EQ(events, std::vector<std::string>{"show"});
      EXPECT_TRUE(ReadFileText(paths.executable) == original) << "the window gave up, yet the program was replaced";
    } else {
      EXPECT_EQ(installed, UpdateOutcome::Started);
      EXPECT_EQ(outcome, UpdateOutcome::Started);
      EXPECT_EQ(events, std::vector<std::string>{"finish"});
      EXPECT_TRUE(ReadFileText(paths.executable) == good);
      DestroyWindow(Window());
      UpdateWindowObject->parts.reset();
      // The started build waits for this process to end, which the program's finish would do.
      EXPECT_TRUE(EndChildProgram(L"program.exe"));
    }
    EXPECT_FALSE(Exists(paths.download));
    DeleteFileA(paths.setAside.c_str());
    CloseHandle(ended);
  }
}

// A close while the install's check holds the downloaded file (which nobody may delete
// meanwhile): the window gives up at once but shows the failure only once the check has let go
// and the file is gone. The stand-in holds the file as the check does (through the control, the
// file open for reading and renaming only), so that the close lands within the hold whatever the
// check would take: a check that has verified a signature before in the same process takes a
// few milliseconds.
TEST_F(StalledUpdateTest, ACloseWhileTheFileIsCheckedShowsTheFailureWithTheFileGone) {
  const std::wstring download = ToWide(paths.download);
  ASSERT_TRUE(CopyFileW(ToWide(test::SignedFile("good.exe")).c_str(), download.c_str(), FALSE));
  std::atomic<bool> shown{false};
  bool abandoned = false, shownWhileHeld = true, deletedWhileHeld = true;
  UpdateWindowActions actions = Actions();
  actions.showMainWindow = [&] {
    events.push_back("show");
    shown = true;
  };
  actions.run = [&](std::string_view, const DownloadProgress&, const DownloadCancelled&, DownloadControl& control) {
    EXPECT_TRUE(control.BeginCheck(paths.download));
    OwnedFile held(CreateFileW(download.c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    EXPECT_TRUE(held);
    HWND window = nullptr;
    EXPECT_TRUE(ui.Until([&] { return (window = Window()) != nullptr; }));
    PressCloseCross(window);
    abandoned = test::WaitFor([&] { return control.Abandoned(); }, 10000);
    // Long enough for a window that does not wait for the check to have shown the failure.
    shownWhileHeld = test::WaitFor([&] { return shown.load(); }, 1000);
    deletedWhileHeld = !Exists(paths.download);
    held.Reset();
    control.EndCheck();
    return UpdateOutcome::SignatureRefused;  // too late: the window has given up
  };
  const UpdateInfo info{.serverReachable = true, .latestVersion = "2.02", .downloadUrl = "https://example.com/a.exe"};
  EXPECT_EQ(ShowUpdateWindow(info, actions), UpdateOutcome::DownloadFailed);
  EXPECT_FALSE(Exists(paths.download)) << "the failure showed while the file was still there";
  EXPECT_TRUE(abandoned) << "the close did not reach the window";
  EXPECT_FALSE(shownWhileHeld) << "the failure showed while the check held the file";
  EXPECT_FALSE(deletedWhileHeld);
  EXPECT_EQ(events, std::vector<std::string>{"show"});
  EXPECT_EQ(ReadFileText(paths.executable), "old");
}

// Once the install has committed, the window waits for it however long its steps take, and
// gives its word on the new program's start when the install asks: an end asked meanwhile,
// whichever road it came by, withholds the start (the install done, the program ending in order),
// while the update window's own close lets it start. Nothing brings back the main window or
// reports a failure while the install goes on.
struct EndDuringTheInstall {
  const char* name;
  std::function<void(const UiThreadCall& ui, HWND window, DWORD uiThread)> send;
  bool newProgramStarts;
};

TEST_F(UpdateWindowTest, ACommittedInstallIsSeenThroughAndAnEndMeanwhileWithholdsTheNewProgram) {
  const DWORD uiThread = GetCurrentThreadId();
  std::atomic<bool> installReturned{false};
  bool returnedAtTheSessionsEnd = false;
  // What the main window's closed routine and its session's end hook do (main_window_settings).
  const std::function<bool()> mainWindowClosed = [] {
    PostQuitMessage(0);
    return true;
  };
  const std::function<bool()> sessionEnds = [&] {
    StopWorkersForEnd();
    returnedAtTheSessionsEnd = installReturned;
    PostQuitMessage(0);
    return true;
  };
  const EndDuringTheInstall roads[] = {
      {"the cross and a WM_CLOSE to the window",
       [](const UiThreadCall&, HWND window, DWORD) {
         PressCloseCross(window);
         PostMessageW(window, WM_CLOSE, 0, 0);
       },
       true},
      {"the main window's close", [&](const UiThreadCall& call, HWND, DWORD) { call.Post(mainWindowClosed); }, false},
      {"the session's end", [&](const UiThreadCall& call, HWND, DWORD) { call.Post(sessionEnds); }, false},
      {"a quit posted to the thread",
       [](const UiThreadCall&, HWND, DWORD thread) { PostThreadMessageW(thread, WM_QUIT, 0, 0); }, false},
      {"the window's close, then a quit",
       [](const UiThreadCall&, HWND window, DWORD thread) {
         PostMessageW(window, WM_CLOSE, 0, 0);
         PostThreadMessageW(thread, WM_QUIT, 0, 0);
       },
       false},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.name);
    const ScopedWorkersEndForTesting workersEnd;  // the session's end stops the workers
    events.clear();
    installReturned = false;
    ULONGLONG installEnded = 0;
    bool mayStart = !road.newProgramStarts;
    run = [&](const DownloadProgress&, const DownloadCancelled&, DownloadControl& control) {
      EXPECT_TRUE(control.Commit());
      HWND window = nullptr;
      EXPECT_TRUE(ui.Until([&] { return (window = Window()) != nullptr; }));
      road.send(ui, window, uiThread);
      test::SpendRealTime(1000);  // the swap taking its time
      mayStart = control.AwaitStart();
      installEnded = GetTickCount64();
      installReturned = true;
      return mayStart ? UpdateOutcome::Started : UpdateOutcome::Installed;
    };
    const UpdateOutcome outcome = ShowUpdateWindow(kOffered, Actions());
    const ULONGLONG returned = GetTickCount64();
    EXPECT_EQ(mayStart, road.newProgramStarts);
    EXPECT_EQ(outcome, road.newProgramStarts ? UpdateOutcome::Started : UpdateOutcome::Installed);
    EXPECT_NE(installEnded, 0u);
    EXPECT_GE(returned, installEnded) << "the window answered before the install had ended";
    EXPECT_EQ(events, std::vector<std::string>{"finish"});
    if (std::string_view(road.name) == "the session's end") {
      EXPECT_TRUE(returnedAtTheSessionsEnd) << "the session's end was answered with the install under way";
    }
    MSG quit;
    EXPECT_EQ(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE, !road.newProgramStarts)
        << "the quit stays for the program's loop";
    EXPECT_EQ(UpdateWindowObject->parts.has_value(), road.newProgramStarts) << "the window goes with the end";
    if (UpdateWindowObject->parts) DestroyWindow(Window());
    UpdateWindowObject->parts.reset();
  }
}

TEST_F(UpdateWindowTest, OpensOnlyForAnotherVersionWithAnAddress) {
  const struct {
    UpdateInfo info;
    bool offered;
  } cases[] = {
      {kOffered, true},
      {{true, "2.010", "https://example.com/a.exe"}, true},
      {{true, "2.02\n", "https://example.com/a.exe"}, true},
      {{true, "2.01 ", "https://example.com/a.exe"}, false},
      {{true, "2.01", "https://example.com/a.exe"}, false},  // the program's own
      {{true, "", "https://example.com/a.exe"}, false},
      {{true, "2.02", ""}, false},
      {{true, "2.02<b>", "https://example.com/a.exe"}, false},
      {{false, "2.02", "https://example.com/a.exe"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.info.latestVersion + " " + c.info.downloadUrl);
    events.clear();
    urls.clear();
    run = [&](const DownloadProgress&, const DownloadCancelled&, DownloadControl&) { return UpdateOutcome::DownloadFailed; };
    EXPECT_EQ(OfferUpdate(c.info, "2.01", Actions()), c.offered);
    EXPECT_EQ(events, (c.offered ? std::vector<std::string>{"hide", "show"} : std::vector<std::string>{}));
    EXPECT_EQ(urls.size(), c.offered ? 1u : 0u);
  }
}

// A window of this thread to be told through, as the main window is at start-up.
class StartupCheckTest : public UpdateWindowTest {
 protected:
  void SetUp() override {
    UpdateWindowTest::SetUp();
    window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_TRUE(window);
  }
  void TearDown() override {
    DestroyWindow(window);
    UpdateWindowTest::TearDown();
  }
  HWND window = nullptr;
};

TEST_F(StartupCheckTest, HandsTheResultToTheLoopOnceAndOnlyWhenTheCheckHasEnded) {
  test::TestApiServer server;
  // The time page, asked first, holds the check back until the test lets it go.
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  test::LocalHttpServer timePage([release](const test::HttpExchange&) {
    WaitForSingleObject(release, 20000);
    return test::HttpReply::Text("");
  });
  ServerApiSettings settings = server.Settings();
  settings.timePageUrl = timePage.Url("/time");
  std::vector<UpdateInfo> results;
  StartupUpdateCheck check;
  ASSERT_TRUE(check.Start(settings, window, [&](const UpdateInfo& info) { results.push_back(info); }));
  EXPECT_FALSE(check.Start(settings, window, [](const UpdateInfo&) {}));
  // The same number from anywhere before the end does nothing.
  PostMessageW(window, kUpdateCheckEndedMessage, 0, 0);
  WaitPumpingMessages(100);
  EXPECT_TRUE(results.empty());
  EXPECT_FALSE(check.Ended());
  SetEvent(release);
  ASSERT_TRUE(PumpThroughFiltersUntil([&] { return !results.empty(); }, 30000));
  EXPECT_TRUE(check.Ended());
  EXPECT_TRUE(results[0].serverReachable);
  EXPECT_EQ(results[0].latestVersion, "2.02");
  EXPECT_EQ(results[0].downloadUrl, server.Url("/files/new.exe"));
  PostMessageW(window, kUpdateCheckEndedMessage, 0, 0);
  WaitPumpingMessages(50);
  EXPECT_EQ(results.size(), 1u);
  CloseHandle(release);
}

TEST_F(StartupCheckTest, ASilentServerHoldsNothingUp) {
  StartupUpdateCheck check;  // joined after the server below has cut its connections
  bool told = false;
  {
    // Accepts every connection and never answers.
    test::LocalHttpServer silent([](const test::HttpExchange&) {
      test::HttpReply reply = test::HttpReply::Text("{}");
      reply.delayBeforeReplyMs = 60000;
      return reply;
    });
    const ServerApiSettings settings{.baseUrl = silent.Url(),
                                     .appId = "1",
                                     .apiKey = test::kTestApiKey,
                                     .apiSecret = test::kTestApiSecret,
                                     .timePageUrl = silent.Url("/time")};
    ASSERT_TRUE(check.Start(settings, window, [&](const UpdateInfo&) { told = true; }));
    WaitPumpingMessages(300);
    EXPECT_FALSE(told);
    EXPECT_FALSE(check.Ended());
  }
  // Cut off, the check ends without a server, and nothing is offered.
  ASSERT_TRUE(PumpThroughFiltersUntil([&] { return told; }, 60000));
}

}  // namespace
