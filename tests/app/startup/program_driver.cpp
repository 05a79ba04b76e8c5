// Drives the real program from outside; see program_driver.h.
#include "app/startup/program_driver.h"

#include <shlobj.h>

#include <cstdlib>
#include <vector>

#include "app/shell/ringtone_files.h"
#include "support/test_windows.h"

namespace program_test {

double NowMs() {
  LARGE_INTEGER count, frequency;
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

std::wstring SettingsFolder() {
  wchar_t appData[MAX_PATH];
  EXPECT_TRUE(SHGetSpecialFolderPathW(nullptr, appData, CSIDL_APPDATA, FALSE));
  return std::wstring(appData) + L"\\tessun\\Marlo倒计时\\";
}

std::wstring SettingsFile() { return SettingsFolder() + L"pelot.dll"; }

std::string Setting(const wchar_t* key) {
  std::vector<wchar_t> value(4096);
  GetPrivateProfileStringW(key, L"zhi", L"", value.data(), static_cast<DWORD>(value.size()), SettingsFile().c_str());
  std::string text;
  for (const wchar_t* c = value.data(); *c; ++c) text += static_cast<char>(*c);
  return text;
}

std::string SettingsText(std::initializer_list<std::pair<const char*, const char*>> values) {
  std::string text;
  for (const auto& [key, value] : values) text += std::string("[") + key + "]\r\nzhi=" + value + "\r\n";
  return text;
}

RECT Offset(const RECT& area, POINT origin) {
  return {area.left + origin.x, area.top + origin.y, area.right + origin.x, area.bottom + origin.y};
}

POINT Offset(POINT point, POINT origin) { return {point.x + origin.x, point.y + origin.y}; }

int DifferingPixels(const test::PixelBuffer& a, const test::PixelBuffer& b) {
  if (a.width != b.width || a.height != b.height) return a.width * a.height + 1;
  int count = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    const uint32_t x = a.pixels[i], y = b.pixels[i];
    for (int shift = 0; shift < 24; shift += 8) {
      const int difference = static_cast<int>((x >> shift) & 0xFF) - static_cast<int>((y >> shift) & 0xFF);
      if (difference > 24 || difference < -24) {
        ++count;
        break;
      }
    }
  }
  return count;
}

bool IsRed(uint32_t pixel) {
  const int red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
  return red > 200 && green < 60 && blue < 60;
}

bool IsWhite(uint32_t pixel) {
  return ((pixel >> 16) & 0xFF) >= 0xE0 && ((pixel >> 8) & 0xFF) >= 0xE0 && (pixel & 0xFF) >= 0xE0;
}

int CountIn(const test::PixelBuffer& pixels, const RECT& area, const std::function<bool(uint32_t)>& test) {
  int count = 0;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) count += test(pixels.RgbAt(x, y)) ? 1 : 0;
  return count;
}

bool WaitForSteadyPicture(const RECT& area, DWORD timeoutMs) {
  test::PixelBuffer last;
  ULONGLONG lastChange = GetTickCount64();
  return test::PumpUntil(
      [&] {
        test::PixelBuffer now = test::ReadScreenPixels(area);
        if (last.empty() || DifferingPixels(now, last) != 0) lastChange = GetTickCount64();
        last = std::move(now);
        return GetTickCount64() - lastChange >= kSteadySpanMs;
      },
      timeoutMs);
}

bool PointerTo(POINT screen) {
  test::SendPointerMove(screen);
  return test::PumpUntil(
      [&] {
        POINT now{};
        // Absolute input may round by a pixel.
        return GetCursorPos(&now) && std::abs(now.x - screen.x) <= 1 && std::abs(now.y - screen.y) <= 1;
      },
      3000);
}

void Click() {
  test::SendLeftButton(true);
  test::SendLeftButton(false);
}

void Key(WORD key) {
  INPUT strokes[2]{};
  strokes[0].type = strokes[1].type = INPUT_KEYBOARD;
  strokes[0].ki.wVk = strokes[1].ki.wVk = key;
  strokes[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, strokes, sizeof(INPUT));
}

bool StartHostProgram(const std::wstring& program, const std::wstring& commandLine) {
  std::vector<wchar_t> mutableLine(commandLine.begin(), commandLine.end());
  mutableLine.push_back(L'\0');
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  // Wine starts it beside itself.
  if (!CreateProcessW(program.c_str(), mutableLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &started))
    return false;
  if (started.hProcess) CloseHandle(started.hProcess);
  if (started.hThread) CloseHandle(started.hThread);
  return true;
}

bool Program::Start(DWORD timeoutMs) {
  return Show([&] { return process_.Start(exe_); }, timeoutMs);
}

namespace {

// The system's calling convention: a lambda without it is refused by the 32-bit compiler.
BOOL CALLBACK FindOthersMainWindow(HWND window, LPARAM found) {
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  if (owner == GetCurrentProcessId() || !IsWindowVisible(window) || std::wstring(name) != L"marlobizhi") return TRUE;
  *reinterpret_cast<DWORD*>(found) = owner;
  return FALSE;
}

}  // namespace

bool Program::StartThroughHost(const std::wstring& script, const std::string& hostStatusFile, DWORD timeoutMs) {
  return Show(
      [&] {
        wchar_t loader[MAX_PATH] = {};
        const DWORD length = GetEnvironmentVariableW(L"WINELOADER", loader, MAX_PATH);
        if (length == 0 || length >= MAX_PATH) {
          ADD_FAILURE() << "no WINELOADER: not under Wine";
          return false;
        }
        std::wstring line = L"\"" + script + L"\" \"";
        for (const char c : hostStatusFile) line += static_cast<wchar_t>(static_cast<unsigned char>(c));
        line += L"\" \"" + std::wstring(loader) + L"\" \"" + exe_ + L"\"";
        // It tells its end through the file.
        if (!StartHostProgram(script, line)) return false;
        // The one instance of the program in this session, found by its main window.
        DWORD found = 0;
        return test::PumpUntil(
                   [&] {
                     EnumWindows(FindOthersMainWindow, reinterpret_cast<LPARAM>(&found));
                     return found != 0;
                   },
                   timeoutMs) &&
               process_.Attach(found);
      },
      timeoutMs);
}

bool Program::Show(const std::function<bool()>& launch, DWORD timeoutMs) {
  // Away from where the window comes: a control under the pointer would show its hover look.
  if (!PointerTo({2, 2})) return false;
  // What the screen shows where the window comes, centred, so that its first picture is known.
  const int left = (GetSystemMetrics(SM_CXSCREEN) - 900) / 2, top = (GetSystemMetrics(SM_CYSCREEN) - 600) / 2;
  const test::PixelBuffer desktop = test::ReadScreenPixels({left, top, left + 900, top + 600});
  if (!launch()) return false;
  // The run asks for programs of one width; this build's own program, started for comparison, is
  // of the tests' width.
  const int expected = exe_ == test::ProgramExePath() ? test::AskedWidth() : static_cast<int>(sizeof(void*) * 8);
  EXPECT_EQ(process_.Width(), expected) << "the width of the started program";
  return test::PumpUntil([&] { return (window_ = VisibleWindowOfClass(L"marlobizhi")) != nullptr; }, timeoutMs) &&
         test::PumpUntil(
             [&] { return DifferingPixels(test::ReadScreenPixels(WindowArea()), desktop) > 900 * 600 / 2; },
             timeoutMs) &&
         WaitForSteadyPicture();
}

POINT Program::Origin() const {
  RECT placed{};
  GetWindowRect(window_, &placed);
  return {placed.left, placed.top};
}

namespace {

struct ClassSearch {
  DWORD process;
  const std::wstring* prefix;
  std::vector<HWND> found;
};

// The system's calling convention: a lambda without it is refused by the 32-bit compiler.
BOOL CALLBACK MatchWindowOfClass(HWND window, LPARAM data) {
  auto& s = *reinterpret_cast<ClassSearch*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  if (owner != s.process || !IsWindowVisible(window) || std::wstring(name).rfind(*s.prefix, 0) != 0) return TRUE;
  s.found.push_back(window);
  return TRUE;
}

}  // namespace

std::vector<HWND> Program::VisibleWindowsOfClass(const std::wstring& classPrefix) const {
  ClassSearch search{process_.ProcessId(), &classPrefix, {}};
  EnumWindows(MatchWindowOfClass, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND Program::ShownMainMenu() const {
  HWND menu = nullptr;
  if (!test::PumpUntil([&] { return (menu = VisibleWindowOfClass(L"MeCDck_")) != nullptr; }, 5000)) return nullptr;
  RECT place{};
  GetWindowRect(menu, &place);
  return program_test::WaitForSteadyPicture(place) ? menu : nullptr;
}

HWND Program::VisibleWindowOfClass(const std::wstring& classPrefix) const {
  const std::vector<HWND> found = VisibleWindowsOfClass(classPrefix);
  return found.empty() ? nullptr : found.front();
}

HWND Program::VisibleWindowTitled(const wchar_t* title) const {
  for (HWND found = FindWindowExW(nullptr, nullptr, nullptr, title); found;
       found = FindWindowExW(nullptr, found, nullptr, title)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(found, &owner);
    if (owner == process_.ProcessId() && IsWindowVisible(found)) return found;
  }
  return nullptr;
}

bool Program::WaitForChange(const RECT& area, const test::PixelBuffer& before, int pixels, DWORD timeoutMs) {
  return test::PumpUntil([&] { return DifferingPixels(test::ReadScreenPixels(area), before) > pixels; }, timeoutMs);
}

bool Program::Hover() {
  const test::PixelBuffer tab = test::ReadScreenPixels(Area(kCaptionTabArea));
  if (!PointerTo(At(kQuietSpot))) return false;
  WaitForChange(Area(kCaptionTabArea), tab, 0, 3000);  // already showing when nothing changes
  return WaitForSteadyPicture();
}

bool Program::ClickCaptionButton(POINT button) {
  if (!Hover() || !PointerTo(At(button))) return false;
  Click();
  return true;
}

bool Program::ClickMaximiseButton() {
  RECT placed{};
  GetWindowRect(window_, &placed);
  const POINT ground{placed.left + kQuietSpot.x, placed.top + kQuietSpot.y};
  const POINT button{placed.right - (900 - kMaximiseButton.x), placed.top + kMaximiseButton.y};
  if (!PointerTo(ground) || !program_test::WaitForSteadyPicture(placed) || !PointerTo(button)) return false;
  Click();
  return true;
}

bool Program::CloseByCaptionCross(DWORD timeoutMs) {
  return ClickCaptionButton(kCloseButton) && process_.Wait(timeoutMs) && process_.ExitCode() == 0;
}

ProgramUse::ProgramUse() : folder_(SettingsFolder()) { test::RemoveFolder(folder_); }
ProgramUse::~ProgramUse() { test::RemoveFolder(folder_); }

void ProgramUse::PrepareSettings(const std::string& bytes) {
  ASSERT_EQ(SHCreateDirectoryExW(nullptr, folder_.c_str(), nullptr), ERROR_SUCCESS);
  ASSERT_TRUE(test::WriteFileBytes(SettingsFile(), bytes));
}

}  // namespace program_test
