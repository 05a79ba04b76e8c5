// The program's start with a first title line of 1 MB in its settings file against its start
// without one, measured in turns in one run (goal: at most 1.5), and the peak working set of
// both once they stand. The file holds what the program writes at its first start, so that it
// writes nothing at this one, and it is aged an hour as a user's file is between two runs: Wine
// reads a profile file again at every look-up while its last write is less than about 2 s old,
// and every look-up of the start then reads the megabyte again. That case, a file written just
// before the start, is measured beside it. Beside them, the two steps that the title's length
// adds before any drawing, measured in this process on the same file: the read of the value
// (ReadSetting, the program's road to GetPrivateProfileStringW) and its GBK to UTF-16
// conversion.
//
// The settings file is the program's own (the application-data folder of the prefix it runs
// in); what stood there before is put back at the end.
// Run by hand: scripts/lib/wine-exec build/x86_64/tests/app/countdown/long_title_benchmark.exe [ROUNDS]
// (MARLO_PROGRAM_UNDER_TEST names another build of the program, the 32-bit one for example).
#include <windows.h>
#include <psapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/program_constants.h"
#include "app/shell/settings_file.h"
#include "app/shell/text.h"
#include "support/child_process.h"
#include "support/stopwatch.h"

namespace {

using test::Seconds;
using test::Time;

constexpr std::size_t kTitleBytes = std::size_t{1} << 20;

std::wstring SettingsFile() {
  wchar_t appData[MAX_PATH] = {};
  if (!SHGetSpecialFolderPathW(nullptr, appData, CSIDL_APPDATA, TRUE)) return {};
  const std::wstring folder = std::wstring(appData) + L"\\tessun\\Marlo倒计时\\";
  SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
  return folder + L"pelot.dll";
}

std::optional<std::string> ReadBytes(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string bytes(GetFileSize(file, nullptr), '\0');
  DWORD read = 0;
  const bool whole = ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) && read == bytes.size();
  CloseHandle(file);
  return whole ? std::optional<std::string>(std::move(bytes)) : std::nullopt;
}

// The file written, its last write dated that many seconds back.
bool WriteBytes(const std::wstring& path, const std::string& bytes, int agedSeconds = 0) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool whole = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
  if (agedSeconds > 0) {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER at{};
    at.LowPart = now.dwLowDateTime;
    at.HighPart = now.dwHighDateTime;
    at.QuadPart -= static_cast<ULONGLONG>(agedSeconds) * 10'000'000;
    const FILETIME then{at.LowPart, at.HighPart};
    whole = SetFileTime(file, nullptr, nullptr, &then) && whole;
  }
  CloseHandle(file);
  return whole;
}

// A title's words, Chinese and Latin, in code page 936, to that many bytes; no blank at its end,
// which the profile functions would drop.
std::string Title(std::size_t bytes) {
  const std::string piece = FromWide(L" 倒计时标题 可自定义编辑 The quick brown fox 跳过了懒狗 0123456789", 936);
  std::string text = "0";
  while (text.size() < bytes) text += piece;
  return text;
}

// What the program writes at its first start (the preset time's parts), and the title.
std::string SettingsWithTitle(const std::string& title) {
  std::string settings = "[yszsjxs]\r\nzhi=00\r\n[yszsjfz]\r\nzhi=00\r\n[yszsjm]\r\nzhi=60\r\n";
  if (!title.empty()) settings += "[btwb1]\r\nzhi=" + title + "\r\n";
  return settings;
}

constexpr int kAgedSeconds = 3600;

COLORREF ScreenPixel(POINT at) {
  HDC screen = GetDC(nullptr);
  const COLORREF pixel = GetPixel(screen, at.x, at.y);
  ReleaseDC(nullptr, screen);
  return pixel;
}

struct Start {
  double shown = -1, picture = -1;  // seconds from the start to the visible window, to its first picture
  double peakMb = 0;
  int width = 0;  // of the program started: 32 or 64
};

BOOL CALLBACK FindProgramWindow(HWND window, LPARAM found) {
  auto& search = *reinterpret_cast<std::pair<DWORD, HWND>*>(found);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  wchar_t name[32] = {};
  GetClassNameW(window, name, 32);
  if (owner != search.first || !IsWindowVisible(window) || std::wstring(name) != L"marlobizhi") return TRUE;
  search.second = window;
  return FALSE;
}

// From the process's start until its window is visible and until its first picture reaches the
// screen's centre, which the window covers; then its peak working set once it stands.
Start MeasureStart(const std::wstring& settingsFile, const std::string& settings, int agedSeconds) {
  Start figures;
  if (!WriteBytes(settingsFile, settings, agedSeconds)) return figures;
  const POINT centre{GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2};
  const COLORREF desktop = ScreenPixel(centre);
  LARGE_INTEGER from, at;
  QueryPerformanceCounter(&from);
  test::ChildProcess program;
  if (!program.Start(test::ProgramExePath())) return figures;
  figures.width = program.Width();
  std::pair<DWORD, HWND> search{program.ProcessId(), nullptr};
  for (;;) {
    EnumWindows(FindProgramWindow, reinterpret_cast<LPARAM>(&search));
    if (search.second) break;
    if (!program.Running()) return figures;
    QueryPerformanceCounter(&at);
    if (Seconds(from, at) > 120) return figures;
    Sleep(1);
  }
  QueryPerformanceCounter(&at);
  figures.shown = Seconds(from, at);
  // A mapped window shows black until its first picture comes; that picture is not black there.
  bool mapped = false;
  for (;;) {
    QueryPerformanceCounter(&at);
    const COLORREF pixel = ScreenPixel(centre);
    if (pixel == RGB(0, 0, 0)) mapped = true;
    else if (pixel != desktop || mapped) break;
    if (!program.Running() || Seconds(from, at) > 120) return figures;
    Sleep(0);
  }
  figures.picture = Seconds(from, at);
  Sleep(1500);
  PROCESS_MEMORY_COUNTERS counters{};
  if (GetProcessMemoryInfo(program.ProcessHandle(), &counters, sizeof counters))
    figures.peakMb = static_cast<double>(counters.PeakWorkingSetSize) / (1 << 20);
  program.PostQuit();
  program.Wait(30000);
  return figures;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The starts with and without the title, in turns, for a settings file aged so; printed.
bool MeasureStarts(const std::wstring& settingsFile, const std::string& title, int rounds, int agedSeconds) {
  std::vector<double> shown[2], picture[2], peak[2];
  int width = 0;
  for (int round = 0; round < rounds; ++round) {
    // Which goes first changes from round to round.
    for (int turn = 0; turn < 2; ++turn) {
      const int which = (turn + round) % 2;  // 1: with the title
      const Start start = MeasureStart(settingsFile, SettingsWithTitle(which == 1 ? title : std::string()), agedSeconds);
      if (start.picture < 0) {
        std::printf("round %d: the program %s the title showed no first picture\n", round + 1,
                    which == 1 ? "with" : "without");
        return false;
      }
      width = start.width;
      shown[which].push_back(start.shown);
      picture[which].push_back(start.picture);
      peak[which].push_back(start.peakMb);
    }
  }
  std::printf("-- the %d-bit program, the settings file %s\n", width, agedSeconds > 0 ? "last written an hour before the start, as between two runs"
                                                         : "written just before the start");
  std::printf("start to the first picture (median of %d): with a 1 MB title %.0f ms, without %.0f ms: ratio %.2f "
              "(goal at most 1.5)\n",
              rounds, Median(picture[1]) * 1000, Median(picture[0]) * 1000, Median(picture[1]) / Median(picture[0]));
  std::printf("  to the visible window: with %.0f ms, without %.0f ms: ratio %.2f\n", Median(shown[1]) * 1000,
              Median(shown[0]) * 1000, Median(shown[1]) / Median(shown[0]));
  std::printf("  each start to the first picture, with:");
  for (double s : picture[1]) std::printf(" %.0f", s * 1000);
  std::printf(" ms; without:");
  for (double s : picture[0]) std::printf(" %.0f", s * 1000);
  std::printf(" ms\n");
  std::printf("peak working set once it stands (median): with %.1f MB, without %.1f MB: ratio %.2f\n", Median(peak[1]),
              Median(peak[0]), Median(peak[1]) / Median(peak[0]));
  std::fflush(stdout);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const std::wstring settingsFile = SettingsFile();
  if (settingsFile.empty()) {
    std::printf("no application-data folder\n");
    return 1;
  }
  const std::optional<std::string> kept = ReadBytes(settingsFile);
  const std::string title = Title(kTitleBytes);

  // The steps the title adds before any drawing, on the program's own roads.
  WriteBytes(settingsFile, SettingsWithTitle(title), kAgedSeconds);
  SettingsFilePath = FromWide(settingsFile, CP_ACP);
  std::string read;
  const double readSeconds = Time([&] { read = ReadSetting(setting_keys::kTitle1); });
  std::wstring wide;
  const double convertSeconds = Time([&] { wide = ToWide(read, 936); });
  const double smallReadSeconds = Time([&] { ReadSetting(setting_keys::kPresetSeconds); });
  // Read once after the write, which any cache must follow; the next look-up tells the rule.
  WriteBytes(settingsFile, SettingsWithTitle(title));
  ReadSetting(setting_keys::kPresetSeconds);
  const double freshSmallReadSeconds = Time([&] { ReadSetting(setting_keys::kPresetSeconds); });
  std::printf("the title's %zu bytes: read in %.1f ms (%s), converted to %zu UTF-16 characters in %.1f ms; a look-up "
              "of another key in the same file %.2f ms, %.1f ms while the file's last write is under 2 s old\n",
              title.size(), readSeconds * 1000, read == title ? "whole" : "not whole", wide.size(),
              convertSeconds * 1000, smallReadSeconds * 1000, freshSmallReadSeconds * 1000);
  std::fflush(stdout);

  const bool measured =
      MeasureStarts(settingsFile, title, rounds, kAgedSeconds) && MeasureStarts(settingsFile, title, rounds, 0);
  if (kept) WriteBytes(settingsFile, *kept);
  else DeleteFileW(settingsFile.c_str());
  return measured ? 0 : 1;
}
