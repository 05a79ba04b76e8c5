#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/shell/single_instance.h"
#include "app/shell/text.h"
#include "support/child_process.h"
#include "support/test_windows.h"

namespace {

std::string OwnExeName() {
  wchar_t path[MAX_PATH];
  std::wstring full(path, GetModuleFileNameW(nullptr, path, MAX_PATH));
  return FromWide(full.substr(full.find_last_of(L"\\/") + 1));
}

bool EventExists(const std::string& name) {
  HANDLE event = OpenEventW(SYNCHRONIZE, FALSE, ToWide(name).c_str());
  if (!event) return false;
  CloseHandle(event);
  return true;
}

std::string UpperAscii(std::string text) {
  for (char& c : text) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return text;
}

BOOL CALLBACK CollectText(HWND child, LPARAM list) {
  reinterpret_cast<std::vector<std::string>*>(list)->push_back(GetWindowTitleText(child));
  return TRUE;
}

TEST(EnsureSingleInstance, TheFirstInstanceReturnsAndHoldsTheEvent) {
  const ScopedInstanceMarkForTesting mark;
  std::string name = "ShellTestsInstance" + std::to_string(GetCurrentProcessId());
  ASSERT_FALSE(EventExists(name));
  EnsureSingleInstance(name);
  EXPECT_TRUE(EventExists(name));
}

TEST(EnsureSingleInstance, AnEmptyNameBecomesTheDigestOfTheFixedText) {
  const ScopedInstanceMarkForTesting mark;
  std::string name;
  EnsureSingleInstance(name);
  EXPECT_EQ(name, "917b41c1b5ace220c8b4dcacd5857727");
  EXPECT_TRUE(EventExists(name));
}

TEST(EnsureSingleInstance, ASecondInstanceShowsTheMessageAndEndsWithCodeZero) {
  const std::wstring probe = test::SiblingExePath(L"instance_probe.exe");
  const std::wstring name = L"ShellTestsProbe" + std::to_wstring(GetCurrentProcessId());
  test::ChildProcess first;
  ASSERT_TRUE(first.Start(probe, name));
  ASSERT_TRUE(test::PumpUntil([&] { return first.Output().find("first") != std::string::npos; }, 20000));

  test::ChildProcess second;
  ASSERT_TRUE(second.Start(probe, name + L" show"));
  HWND box = FindProcessTopWindow(second.ProcessId(), "友情提醒:", "#32770", 20000);
  ASSERT_NE(box, nullptr);
  std::vector<std::string> texts;
  EnumChildWindows(box, CollectText, reinterpret_cast<LPARAM>(&texts));
  EXPECT_NE(std::find(texts.begin(), texts.end(), "对不起,该进程已打开!"), texts.end());
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(second.Wait(20000));
  EXPECT_EQ(second.ExitCode(), 0u);
  EXPECT_EQ(second.Output(), "");

  EXPECT_TRUE(first.Running());
  ASSERT_TRUE(first.PostQuit());
  ASSERT_TRUE(first.Wait(20000));
  EXPECT_EQ(first.ExitCode(), 0u);
}

TEST(ProcessSearch, FindsAProcessByItsExecutableName) {
  const std::string own = OwnExeName();
  EXPECT_EQ(FindProcessIdByName(own, true), GetCurrentProcessId());
  EXPECT_EQ(FindProcessIdByName(UpperAscii(own), false), GetCurrentProcessId());
  EXPECT_EQ(FindProcessIdByName(UpperAscii(own), true), 0u);
  EXPECT_EQ(FindProcessIdByName("no_such_program.exe", false), 0u);
}

TEST(ProcessSearch, FindsTheFirstVisibleTopLevelWindowOfAProcess) {
  test::TestWindow hidden(100, 100, WS_POPUP);
  test::TestWindow shown;
  SetWindowTextW(shown.hwnd(), L"倒计时窗口");
  const DWORD self = GetCurrentProcessId();
  EXPECT_EQ(FindProcessTopWindow(self, {}, {}, 5000), shown.hwnd());
  EXPECT_EQ(FindProcessTopWindow(self, "计时", {}, 1000), shown.hwnd());
  EXPECT_EQ(FindProcessTopWindow(self, {}, GetWindowClassText(shown.hwnd()), 1000), shown.hwnd());
  EXPECT_EQ(FindProcessTopWindow(self, "别的", {}, 1000), nullptr);  // the first visible window decides
  EXPECT_EQ(FindProcessTopWindow(self, {}, "NoSuchClass", 1000, true), nullptr);
  EXPECT_EQ(FindWindowOfRunningExe(UpperAscii(OwnExeName())), shown.hwnd());
  EXPECT_EQ(FindWindowOfRunningExe("no_such_program.exe"), kNoSuchProcess);
}

ULONGLONG ThreadCpuMs() {
  FILETIME created, exited, kernel, user;
  GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
  auto ms = [](FILETIME t) { return ((ULONGLONG{t.dwHighDateTime} << 32) | t.dwLowDateTime) / 10000; };
  return ms(kernel) + ms(user);
}

TEST(ProcessSearch, GivesUpWhenTheBudgetIsSpentAndRestsBetweenLooks) {
  test::TestWindow hidden(100, 100, WS_POPUP);
  const ULONGLONG start = GetTickCount64();
  const ULONGLONG cpuBefore = ThreadCpuMs();
  EXPECT_EQ(FindProcessTopWindow(GetCurrentProcessId(), {}, {}, 600), nullptr);
  const ULONGLONG cpu = ThreadCpuMs() - cpuBefore;
  const ULONGLONG elapsed = GetTickCount64() - start;
  EXPECT_GE(elapsed, 600u);
  EXPECT_LT(elapsed, 3000u);
  EXPECT_LT(cpu, elapsed / 4) << "the search spins";
}

TEST(ProcessSearch, WithoutLimitItWaitsForAWindowThatAMessageShows) {
  test::TestWindow later(100, 100, WS_POPUP);
  test::TestWindow timerHost(10, 10, WS_POPUP, 0, [&](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message != WM_TIMER) return std::nullopt;
    KillTimer(window, 1);
    ShowWindow(later.hwnd(), SW_SHOWNA);
    return 0;
  });
  SetTimer(timerHost.hwnd(), 1, 300, nullptr);
  const ULONGLONG start = GetTickCount64();
  EXPECT_EQ(FindProcessTopWindow(GetCurrentProcessId(), {}, {}, kSearchWithoutLimit), later.hwnd());
  EXPECT_GE(GetTickCount64() - start, 250u);
}

LRESULT CALLBACK PlainProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST(WindowQueries, TitleClassAndPlacement) {
  const std::wstring longClass(60, L'C');
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = PlainProcedure;
  windowClass.lpszClassName = longClass.c_str();
  ASSERT_TRUE(RegisterClassW(&windowClass));
  HWND window = CreateWindowW(longClass.c_str(), L"标题 title", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100,
                              nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(GetWindowClassText(window), std::string(49, 'C'));
  EXPECT_EQ(GetWindowTitleText(window), "标题 title");
  EXPECT_EQ(GetWindowProcessId(window), GetCurrentProcessId());

  ShowWindow(window, SW_MINIMIZE);
  EXPECT_TRUE(IsWindowMinimized(window));
  EXPECT_TRUE(RestoreMinimizedWindow(window));
  EXPECT_FALSE(IsWindowMinimized(window));
  EXPECT_TRUE(RaiseWindow(window, false));
  EXPECT_FALSE(RaiseWindow(nullptr));
  DestroyWindow(window);
}

}  // namespace
