// The program told to close from outside while its update downloads, by the roads another
// program takes: a WM_CLOSE to the update window ends the update as its cross does (the window
// gone, the countdown window back, the program running on); a WM_CLOSE to the hidden main window
// (what taskkill without /f sends) ends the program in order, its settings saved, the countdown
// window not shown again. Either way the download is abandoned at once: its file goes, nothing is
// installed and no new program starts. The program is update_test_program (this folder's
// CMakeLists.txt), the product's sources against the tests' server over https; its update is the
// signed update probe, served slowly or behind headers the server holds, which it would install
// and start if it went on.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <tuple>

#include "app/shell/ringtone_files.h"
#include "app/shell/text.h"
#include "app/startup/program_driver.h"
#include "net/self_update.h"
#include "net/signed_files.h"
#include "net/test_api_server.h"
#include "net/tls_twin.h"
#include "support/child_process.h"
#include "support/waits.h"

namespace {

using namespace program_test;

// The update window's title: the product's name and "升级中..".
constexpr wchar_t kUpdateWindowTitle[] = L"Marlo倒计时升级中..";

std::wstring TestProgramPath() {
  std::wstring path;
  for (const char* c = UPDATE_TEST_PROGRAM_PATH; *c; ++c) path += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
  return path;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

uint16_t PortOf(const std::string& url) {
  return static_cast<uint16_t>(std::stoi(url.substr(url.find_last_of(':') + 1)));
}

struct WindowSearch {
  DWORD process;
  const wchar_t* className;  // or null
  const wchar_t* title;      // or null
  HWND found;
};

// The system's calling convention: a lambda without it is refused by the 32-bit compiler.
BOOL CALLBACK MatchProgramWindow(HWND window, LPARAM data) {
  auto& s = *reinterpret_cast<WindowSearch*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  wchar_t text[128] = {};
  if (owner != s.process) return TRUE;
  if (s.className && (!GetClassNameW(window, text, 128) || std::wstring(text) != s.className)) return TRUE;
  if (s.title && (!GetWindowTextW(window, text, 128) || std::wstring(text) != s.title)) return TRUE;
  s.found = window;
  return FALSE;
}

// A top-level window of the process, shown or not.
HWND ProgramWindow(DWORD process, const wchar_t* className, const wchar_t* title) {
  WindowSearch search{process, className, title, nullptr};
  EnumWindows(MatchProgramWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

struct UpdateServer {
  const char* name;
  bool slow;  // else it holds its headers
};

struct CloseRoad {
  const char* name;
  bool toUpdateWindow;  // else to the main window
};

void PrintTo(const std::tuple<UpdateServer, CloseRoad>& c, std::ostream* out) {
  *out << std::get<0>(c).name << std::get<1>(c).name;
}

class ProgramClosedDuringItsUpdate : public ProgramUse,
                                     public testing::WithParamInterface<std::tuple<UpdateServer, CloseRoad>> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::TrustTestRoot());
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    programFolder_ = std::wstring(temp) + L"program_update_" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    test::RemoveFolder(programFolder_);
    ASSERT_TRUE(CreateDirectoryW(programFolder_.c_str(), nullptr));
    // A copy, so that an install replaces nothing of the build.
    executable_ = programFolder_ + L"MarloCountdown.exe";
    ASSERT_TRUE(CopyFileW(TestProgramPath().c_str(), executable_.c_str(), FALSE)) << "no update_test_program";
  }
  void TearDown() override { test::RemoveFolder(programFolder_); }

  std::wstring programFolder_, executable_;
};

TEST_P(ProgramClosedDuringItsUpdate, AbandonsTheDownloadAndInstallsNothing) {
  const auto& [server, road] = GetParam();
  const std::string update = test::FileContents(test::SignedFile("good.exe"));
  ASSERT_FALSE(update.empty());
  test::HttpReply reply = test::HttpReply::Text(update, "application/octet-stream");
  if (server.slow) {
    // Some 20 s for the whole file, each piece well within the download's stall limit.
    reply.pieceSize = update.size() / 200 + 1;
    reply.pieceDelayMs = 100;
  } else {
    reply.delayBeforeReplyMs = INFINITE;
  }
  test::LocalHttpServer files([&](const test::HttpExchange&) { return reply; });
  test::TlsTwin filesTls(files.Port());
  ASSERT_TRUE(filesTls.Running()) << filesTls.Failure();
  test::TestApiConfig config;
  config.versionReply = "{\"code\":200,\"msg\":{\"app_bb\":\"2.02\",\"app_nurl\":\"https://127.0.0.1:" +
                        std::to_string(filesTls.Port()) + "/new.exe\",\"app_nshow\":\"新版本\"}}";
  test::TestApiServer api(config);
  test::TlsTwin apiTls(PortOf(api.Url()));
  ASSERT_TRUE(apiTls.Running()) << apiTls.Failure();
  const std::string base = "https://127.0.0.1:" + std::to_string(apiTls.Port());
  SetEnvironmentVariableA("MARLO_TEST_SERVER_BASE_URL", base.c_str());
  SetEnvironmentVariableA("MARLO_TEST_TIME_PAGE_URL", (base + "/time").c_str());
  SetEnvironmentVariableA("MARLO_TEST_UPDATE_SIGNER_SHA256", test::TestSignerPin().c_str());
  const SelfUpdatePaths paths = SelfUpdatePaths::For(FromWide(executable_));
  const std::wstring download = ToWide(paths.download);
  const std::string original = test::ReadFileBytes(executable_).value_or("");

  test::ChildProcess program;
  ASSERT_TRUE(program.Start(executable_));
  HWND updateWindow = nullptr;
  ASSERT_TRUE(test::WaitFor(
      [&] {
        updateWindow = ProgramWindow(program.ProcessId(), nullptr, kUpdateWindowTitle);
        return updateWindow && IsWindowVisible(updateWindow);
      },
      60000))
      << "no update was offered";
  const HWND mainWindow = ProgramWindow(program.ProcessId(), L"marlobizhi", nullptr);
  ASSERT_TRUE(mainWindow);
  ASSERT_FALSE(IsWindowVisible(mainWindow)) << "the update window stands in for the main window";
  // The download under way: its file growing, or the server holding its headers.
  if (server.slow) {
    ASSERT_TRUE(test::WaitFor([&] { return files.BytesSent() > update.size() / 10 && Exists(download); }, 20000));
  } else {
    ASSERT_TRUE(test::WaitFor([&] { return !files.Exchanges().empty(); }, 20000));
  }
  const double sentAt = NowMs();
  PostMessageW(road.toUpdateWindow ? updateWindow : mainWindow, WM_CLOSE, 0, 0);
  if (road.toUpdateWindow) {
    // As the cross: the window goes and the countdown window comes back, the program running on.
    ASSERT_TRUE(test::WaitFor([&] { return !IsWindowVisible(updateWindow) && IsWindowVisible(mainWindow); }, 5000))
        << "the countdown window did not come back";
    std::printf("the countdown window was back %.0f ms after the close\n", NowMs() - sentAt);
    EXPECT_TRUE(test::WaitFor([&] { return !Exists(download); }, 5000)) << "the file outlived the update";
    EXPECT_TRUE(program.Running());
    PostMessageW(mainWindow, WM_CLOSE, 0, 0);
  } else {
    bool mainWindowShown = false;
    ASSERT_TRUE(test::WaitFor(
        [&] {
          mainWindowShown = mainWindowShown || IsWindowVisible(mainWindow);
          return !program.Running();
        },
        8000))
        << "still running 8 s after the close";
    std::printf("the process ended %.0f ms after the close\n", NowMs() - sentAt);
    EXPECT_FALSE(mainWindowShown) << "the countdown window came back on the way out";
  }
  ASSERT_TRUE(program.Wait(30000));
  EXPECT_EQ(program.ExitCode(), 0u);
  EXPECT_EQ(Setting(L"cktmd"), "200") << "the end saved the settings";
  EXPECT_FALSE(Exists(download)) << "the download was left behind";
  EXPECT_TRUE(test::ReadFileBytes(executable_).value_or("") == original) << "the update was installed";
  EXPECT_FALSE(Exists(ToWide(paths.setAside)));
  EXPECT_FALSE(Exists(programFolder_ + L"probe.log")) << "the update was started";
}

INSTANTIATE_TEST_SUITE_P(
    Roads, ProgramClosedDuringItsUpdate,
    testing::Combine(testing::Values(UpdateServer{"SlowDownload", true}, UpdateServer{"HeldHeaders", false}),
                     testing::Values(CloseRoad{"WmCloseToTheUpdateWindow", true},
                                     CloseRoad{"WmCloseToTheMainWindow", false})),
    [](const testing::TestParamInfo<std::tuple<UpdateServer, CloseRoad>>& c) {
      return std::string(std::get<0>(c.param).name) + std::get<1>(c.param).name;
    });

}  // namespace
