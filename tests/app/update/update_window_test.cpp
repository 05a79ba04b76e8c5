#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell/message_dispatch.h"
#include "app/shell/program_constants.h"
#include "app/shell/threads.h"
#include "app/update/startup_update_check.h"
#include "app/update/update_window.h"
#include "net/address_policy.h"
#include "net/test_api_server.h"
#include "support/pixels.h"
#include "support/test_windows.h"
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

std::vector<GlobalObjectSlot*> Globals() {
  return {&UpdateWindowObject, &DefaultFont,   &ComponentRegistry, &ComponentFontTable, &TintStreamImage,
          &TintImageSize, &ImageStripA, &ImageStripB,        &CheckMarkStrip};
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
    return {.run = [this](std::string_view url, const DownloadProgress& progress, const DownloadCancelled& cancelled) {
              urls.emplace_back(url);
              return run(progress, cancelled);
            },
            .hideMainWindow = [this] { events.push_back("hide"); },
            .showMainWindow = [this] { events.push_back("show"); },
            .finish = [this] { events.push_back("finish"); }};
  }

  std::function<UpdateOutcome(const DownloadProgress&, const DownloadCancelled&)> run;
  std::vector<std::string> urls;
  std::vector<std::string> events;
};

const UpdateInfo kOffered{.serverReachable = true, .latestVersion = "2.02", .downloadUrl = "https://example.com/a.exe"};

TEST_F(UpdateWindowTest, ShowsTheNewVersionAndTheBarFollowsTheDownload) {
  std::vector<int> positions;
  run = [&](const DownloadProgress& progress, const DownloadCancelled&) {
    EXPECT_TRUE(IsWindowVisible(Window()));
    EXPECT_EQ(Parts().labels[0].Text(), "发现新版本");
    EXPECT_EQ(Parts().labels[1].Text(), "最新版本号：V2.02");
    positions.push_back(Parts().bar.Position());
    progress(1000, 420, 10);
    positions.push_back(Parts().bar.Position());
    Parts().form.Redraw(true, true);
    const test::PixelBuffer pixels = test::ReadWindowPixels(Window());
    EXPECT_EQ(pixels.width, kUpdateWindowWidth);
    // The bar: the theme colour up to 42 % of the width, the light track after it.
    const uint32_t theme = 0xFF000000 | 0x5384F5;
    EXPECT_EQ(pixels.At(100, 237), theme);
    const uint32_t track = pixels.At(300, 237);
    EXPECT_TRUE((track & 0xFF) > 0xE0 && ((track >> 8) & 0xFF) > 0xE0 && ((track >> 16) & 0xFF) > 0xE0) << track;
    test::SaveScreenshot(pixels, "update_window");
    progress(0, 5000, 20);  // no announced size: the bar cannot tell
    positions.push_back(Parts().bar.Position());
    return UpdateOutcome::SignatureRefused;
  };
  EXPECT_EQ(ShowUpdateWindow(kOffered, Actions()), UpdateOutcome::SignatureRefused);
  EXPECT_EQ(positions, (std::vector<int>{5, 42, 0}));
  EXPECT_EQ(urls, std::vector<std::string>{kOffered.downloadUrl});
  EXPECT_FALSE(UpdateWindowObject->parts) << "an abandoned update closes its window";
}

TEST_F(UpdateWindowTest, OnlyAStartedUpdateEndsTheProgramElseTheMainWindowComesBack) {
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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(UpdateOutcomeName(c.outcome));
    events.clear();
    run = [&](const DownloadProgress&, const DownloadCancelled&) { return c.outcome; };
    EXPECT_EQ(ShowUpdateWindow(kOffered, Actions()), c.outcome);
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(UpdateWindowObject->parts.has_value(), c.windowStays);
    if (c.windowStays) DestroyWindow(Window());
    UpdateWindowObject->parts.reset();
  }
}

TEST_F(UpdateWindowTest, TheCloseButtonStopsTheDownloadAndGivesBackTheMainWindow) {
  bool cancelledBeforePress = true, hiddenAfterPress = false;
  run = [&](const DownloadProgress& progress, const DownloadCancelled& cancelled) {
    cancelledBeforePress = cancelled();
    // A press on the cross (365, 15, 18 x 18); the window acts on the press, not the release.
    const LPARAM at = MAKELPARAM(374, 24);
    PostMessageW(Window(), WM_MOUSEMOVE, 0, at);
    PostMessageW(Window(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    progress(100, 10, 1);  // the pending messages run here
    hiddenAfterPress = !IsWindowVisible(Window());
    return cancelled() ? UpdateOutcome::DownloadFailed : UpdateOutcome::Started;
  };
  EXPECT_EQ(ShowUpdateWindow(kOffered, Actions()), UpdateOutcome::DownloadFailed);
  EXPECT_FALSE(cancelledBeforePress);
  EXPECT_TRUE(hiddenAfterPress);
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
    actions.run = [&](std::string_view url, const DownloadProgress& progress, const DownloadCancelled& cancelled) {
      const DownloadProgress following = [&](uint32_t total, uint32_t received, uint32_t elapsed) {
        progress(total, received, elapsed);
        lastPosition = Parts().bar.Position();
      };
      return RunSelfUpdate(url, paths, std::string(64, 'a'), following, nullptr, cancelled);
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

TEST_F(UpdateWindowTest, OpensOnlyForAnotherVersionWithAnAddress) {
  const struct {
    UpdateInfo info;
    bool offered;
  } cases[] = {
      {kOffered, true},
      {{true, "2.010", "https://example.com/a.exe"}, true},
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
    run = [&](const DownloadProgress&, const DownloadCancelled&) { return UpdateOutcome::DownloadFailed; };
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
