// The program told to close from outside during its update, by the roads another program or
// the system takes. While the update downloads: a WM_CLOSE to the update window ends the update as
// its cross does (the window gone, the countdown window back, the program running on); a WM_CLOSE
// to the hidden main window (what taskkill without /f sends) ends the program in order, its
// settings saved, the countdown window not shown again. Either way the download is abandoned at
// once: its file goes, nothing is installed and no new program starts. Once the install has
// committed, it is seen through, and an end asked meanwhile is carried over: the new build is in
// place, not started, and the program ends in order. The program is update_test_program (this
// folder's CMakeLists.txt), the product's sources against the tests' server over https; its update
// is the signed update probe, served slowly or behind headers the server holds, which it would
// install and start if it went on.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "app/shell/owned_handle.h"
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

// A program folder with a copy of update_test_program, and the tests' servers over https: the
// version check names a version 2.02 at an address of the update's server, which serves the
// signed update probe.
class ProgramUpdateTest : public ProgramUse {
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
    original_ = test::ReadFileBytes(executable_).value_or("");
    update_ = test::FileContents(test::SignedFile("good.exe"));
    ASSERT_FALSE(update_.empty());
    paths_ = SelfUpdatePaths::For(FromWide(executable_));
    download_ = ToWide(paths_.download);
  }
  void TearDown() override {
    StopServers();
    test::RemoveFolder(programFolder_);
  }

  // The servers up, the update served by serve, and the program's environment naming them.
  void StartServers(test::HttpHandler serve) {
    files_.emplace(std::move(serve));
    filesTls_.emplace(files_->Port());
    ASSERT_TRUE(filesTls_->Running()) << filesTls_->Failure();
    test::TestApiConfig config;
    config.versionReply = "{\"code\":200,\"msg\":{\"app_bb\":\"2.02\",\"app_nurl\":\"https://127.0.0.1:" +
                          std::to_string(filesTls_->Port()) + "/new.exe\",\"app_nshow\":\"新版本\"}}";
    api_.emplace(config);
    apiTls_.emplace(PortOf(api_->Url()));
    ASSERT_TRUE(apiTls_->Running()) << apiTls_->Failure();
    const std::string base = "https://127.0.0.1:" + std::to_string(apiTls_->Port());
    SetEnvironmentVariableA("MARLO_TEST_SERVER_BASE_URL", base.c_str());
    SetEnvironmentVariableA("MARLO_TEST_TIME_PAGE_URL", (base + "/time").c_str());
    SetEnvironmentVariableA("MARLO_TEST_UPDATE_SIGNER_SHA256", test::TestSignerPin().c_str());
  }
  virtual void StopServers() {
    apiTls_.reset();
    api_.reset();
    filesTls_.reset();
    files_.reset();
  }

  // Starts the program and waits for its update window to stand in for the main window.
  void StartUntilTheUpdateIsOffered() {
    ASSERT_TRUE(program_.Start(executable_));
    ASSERT_TRUE(test::WaitFor(
        [&] {
          updateWindow_ = ProgramWindow(program_.ProcessId(), nullptr, kUpdateWindowTitle);
          return updateWindow_ && IsWindowVisible(updateWindow_);
        },
        60000))
        << "no update was offered";
    mainWindow_ = ProgramWindow(program_.ProcessId(), L"marlobizhi", nullptr);
    ASSERT_TRUE(mainWindow_);
    ASSERT_FALSE(IsWindowVisible(mainWindow_)) << "the update window stands in for the main window";
  }

  std::wstring programFolder_, executable_, download_;
  std::string original_, update_;
  SelfUpdatePaths paths_;
  std::optional<test::LocalHttpServer> files_;
  std::optional<test::TlsTwin> filesTls_;
  std::optional<test::TestApiServer> api_;
  std::optional<test::TlsTwin> apiTls_;
  test::ChildProcess program_;
  HWND updateWindow_ = nullptr, mainWindow_ = nullptr;
};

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

class ProgramClosedDuringItsUpdate : public ProgramUpdateTest,
                                     public testing::WithParamInterface<std::tuple<UpdateServer, CloseRoad>> {};

TEST_P(ProgramClosedDuringItsUpdate, AbandonsTheDownloadAndInstallsNothing) {
  const auto& [server, road] = GetParam();
  test::HttpReply reply = test::HttpReply::Text(update_, "application/octet-stream");
  if (server.slow) {
    // Some 20 s for the whole file, each piece well within the download's stall limit.
    reply.pieceSize = update_.size() / 200 + 1;
    reply.pieceDelayMs = 100;
  } else {
    reply.delayBeforeReplyMs = INFINITE;
  }
  ASSERT_NO_FATAL_FAILURE(StartServers([reply](const test::HttpExchange&) { return reply; }));
  ASSERT_NO_FATAL_FAILURE(StartUntilTheUpdateIsOffered());
  const HWND updateWindow = updateWindow_, mainWindow = mainWindow_;
  test::ChildProcess& program = program_;
  // The download under way: its file growing, or the server holding its headers.
  if (server.slow) {
    ASSERT_TRUE(test::WaitFor([&] { return files_->BytesSent() > update_.size() / 10 && Exists(download_); }, 20000));
  } else {
    ASSERT_TRUE(test::WaitFor([&] { return !files_->Exchanges().empty(); }, 20000));
  }
  const double sentAt = NowMs();
  PostMessageW(road.toUpdateWindow ? updateWindow : mainWindow, WM_CLOSE, 0, 0);
  if (road.toUpdateWindow) {
    // As the cross: the window goes and the countdown window comes back, the program running on.
    ASSERT_TRUE(test::WaitFor([&] { return !IsWindowVisible(updateWindow) && IsWindowVisible(mainWindow); }, 5000))
        << "the countdown window did not come back";
    std::printf("the countdown window was back %.0f ms after the close\n", NowMs() - sentAt);
    EXPECT_TRUE(test::WaitFor([&] { return !Exists(download_); }, 5000)) << "the file outlived the update";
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
  EXPECT_FALSE(Exists(download_)) << "the download was left behind";
  EXPECT_TRUE(test::ReadFileBytes(executable_).value_or("") == original_) << "the update was installed";
  EXPECT_FALSE(Exists(ToWide(paths_.setAside)));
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

// An end from outside, sent to a program whose user-interface thread is held.
struct EndRoad {
  const char* name;
  std::function<void(test::ChildProcess& program, HWND mainWindow, HWND updateWindow)> send;
};

void PrintTo(const EndRoad& road, std::ostream* out) { *out << road.name; }

// The program asked to end once its install has committed, before it could act on the install's
// end. The moment is made certain: the update's server holds its headers until the program's
// user-interface thread (where every end arrives) is held, then sends the update; the end is sent
// once the swap has visibly taken place (the new build in the executable's place, the old one
// aside, no download left), and the thread let go. The install is whole, no new program starts,
// and the program ends with 0, its settings saved.
class ProgramEndedOnceItsInstallCommitted : public ProgramUpdateTest, public testing::WithParamInterface<EndRoad> {
 protected:
  void SetUp() override {
    ProgramUpdateTest::SetUp();
    release_.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(release_);
  }
  void StopServers() override {
    if (release_) SetEvent(release_.get());
    ProgramUpdateTest::StopServers();
  }
  void TearDown() override {
    if (uiThread_) {
      ResumeThread(uiThread_.get());
      uiThread_.Reset();
    }
    // A new build started on the way out (the fault) notes its start once this program has gone:
    // it finishes before its folder goes.
    for (DWORD child : started_) {
      HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, child);
      if (process) WaitForSingleObject(process, 30000);
      if (process) CloseHandle(process);
    }
    ProgramUpdateTest::TearDown();
  }

  UniqueHandle release_, uiThread_;
  std::vector<DWORD> started_;
};

TEST_P(ProgramEndedOnceItsInstallCommitted, SeesTheInstallThroughAndStartsNoNewProgram) {
  const HANDLE release = release_.get();
  const std::string update = update_;
  ASSERT_NO_FATAL_FAILURE(StartServers([release, update](const test::HttpExchange&) {
    WaitForSingleObject(release, 60000);
    return test::HttpReply::Text(update, "application/octet-stream");
  }));
  ASSERT_NO_FATAL_FAILURE(StartUntilTheUpdateIsOffered());
  ASSERT_TRUE(test::WaitFor([&] { return !files_->Exchanges().empty(); }, 20000)) << "the download did not begin";
  // The window's thread is the process's first. A suspension takes effect some time after the
  // call; reading the thread's context waits until it has.
  uiThread_.Reset(OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, FALSE, program_.MainThreadId()));
  ASSERT_TRUE(uiThread_);
  ASSERT_NE(SuspendThread(uiThread_.get()), static_cast<DWORD>(-1));
  CONTEXT stopped{};
  stopped.ContextFlags = CONTEXT_CONTROL;
  ASSERT_TRUE(GetThreadContext(uiThread_.get(), &stopped)) << "the window's thread was not held";
  SetEvent(release);
  const std::wstring setAside = ToWide(paths_.setAside);
  ASSERT_TRUE(test::WaitFor(
      [&] {
        return !Exists(download_) && Exists(setAside) && test::ReadFileBytes(executable_).value_or("") == update_;
      },
      60000))
      << "the install did not swap the files";
  GetParam().send(program_, mainWindow_, updateWindow_);
  ASSERT_NE(ResumeThread(uiThread_.get()), static_cast<DWORD>(-1));
  uiThread_.Reset();
  const double resumedAt = NowMs();
  bool mainWindowShown = false;
  ASSERT_TRUE(test::WaitFor(
      [&] {
        mainWindowShown = mainWindowShown || IsWindowVisible(mainWindow_);
        return !program_.Running();
      },
      20000))
      << "still running 20 s after the end";
  std::printf("the process ended %.0f ms after the end was let through\n", NowMs() - resumedAt);
  // A program it started is its child still, or has noted its start already.
  started_ = test::ChildProcessIds(program_.ProcessId());
  EXPECT_TRUE(started_.empty()) << "the new build was started";
  EXPECT_FALSE(Exists(programFolder_ + L"probe.log")) << "the new build was started";
  EXPECT_FALSE(mainWindowShown) << "the countdown window came back on the way out";
  EXPECT_EQ(program_.ExitCode(), 0u);
  EXPECT_EQ(Setting(L"cktmd"), "200") << "the end saved the settings";
  // The install whole: the new build in place, the old one aside for the next start to remove.
  EXPECT_TRUE(test::ReadFileBytes(executable_).value_or("") == update_) << "the install was undone";
  EXPECT_TRUE(test::ReadFileBytes(setAside).value_or("") == original_);
  EXPECT_FALSE(Exists(download_)) << "the download was left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Roads, ProgramEndedOnceItsInstallCommitted,
    testing::Values(
        EndRoad{"WmCloseToTheMainWindow",
                [](test::ChildProcess&, HWND mainWindow, HWND) { PostMessageW(mainWindow, WM_CLOSE, 0, 0); }},
        // As taskkill without /f sends them; the update window's close alone lets the new build start.
        EndRoad{"WmCloseToEveryWindow",
                [](test::ChildProcess&, HWND mainWindow, HWND updateWindow) {
                  PostMessageW(updateWindow, WM_CLOSE, 0, 0);
                  PostMessageW(mainWindow, WM_CLOSE, 0, 0);
                }},
        // As the system sends them, in order; the thread answers once it is let go.
        EndRoad{"TheSessionsEnd",
                [](test::ChildProcess&, HWND mainWindow, HWND) {
                  SendNotifyMessageW(mainWindow, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
                  SendNotifyMessageW(mainWindow, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
                }},
        EndRoad{"AQuitPostedToItsThread", [](test::ChildProcess& program, HWND, HWND) { program.PostQuit(); }}),
    [](const testing::TestParamInfo<EndRoad>& road) { return std::string(road.param.name); });

}  // namespace
