// Drives the real program from outside, as a person and the system would: starts it, finds its
// windows, moves the real pointer and presses keys, and reads its screen and its settings file.
// Shared by the whole-program tests.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "support/child_process.h"
#include "support/pixels.h"

namespace program_test {

// Milliseconds on the monotonic clock.
double NowMs();

// Places in the main window (900 x 600), from its top left corner.
constexpr POINT kQuietSpot{100, 400};  // the ground, away from every control
constexpr POINT kTitle1{450, 100};
constexpr POINT kStartButton{450, 480};
constexpr POINT kMenuButton{751, 25};
constexpr POINT kMinimiseButton{790, 25};
constexpr POINT kMaximiseButton{829, 25};
constexpr POINT kCloseButton{868, 25};
constexpr RECT kTitle1Area{50, 70, 850, 130};
constexpr RECT kCaptionTabArea{715, 0, 900, 53};
constexpr RECT kTimePanelArea{170, 220, 730, 380};
constexpr POINT kSecondsField{645, 300};
constexpr RECT kSecondsFieldArea{570, 240, 720, 360};
constexpr RECT kStartButtonArea{417, 447, 485, 515};
// "修改时间", shown while a time field has the focus.
constexpr RECT kSaveButtonArea{380, 200, 520, 240};
// Within the time panel: the three fields and the four dots' centres.
constexpr RECT kFieldAreas[3] = {{10, 20, 160, 140}, {205, 20, 355, 140}, {400, 20, 550, 140}};
constexpr POINT kDotCentres[4] = {{183, 60}, {183, 100}, {378, 60}, {378, 100}};
// In the settings window: the opacity slider's thumb at the position 200 and its caption.
constexpr POINT kOpacityThumbAt200{308, 185};
constexpr RECT kOpacityCaptionArea{40, 170, 110, 200};

std::wstring SettingsFolder();
std::wstring SettingsFile();
// One value of the settings file, as ASCII.
std::string Setting(const wchar_t* key);
// The settings file as the test writes it: sections named after the keys, each with "zhi".
std::string SettingsText(std::initializer_list<std::pair<const char*, const char*>> values);

RECT Offset(const RECT& area, POINT origin);
POINT Offset(POINT point, POINT origin);

// Pixels whose channels differ by more than a little (antialiased edges may round apart).
int DifferingPixels(const test::PixelBuffer& a, const test::PixelBuffer& b);
bool IsRed(uint32_t pixel);
bool IsWhite(uint32_t pixel);
int CountIn(const test::PixelBuffer& pixels, const RECT& area, const std::function<bool(uint32_t)>& test);

// Waits until the screen in the area has held still for a span of the real clock. Two equal
// reads in a row are not enough: on a loaded machine an animation can miss a frame between
// them and go on after. The program's animations step every 10 to 30 ms.
constexpr ULONGLONG kSteadySpanMs = 300;
bool WaitForSteadyPicture(const RECT& area, DWORD timeoutMs = 10000);

// The real pointer and keyboard, as a person uses them.
bool PointerTo(POINT screen);
void Click();
void Key(WORD key);

// Starts a program of the host (a script, a tool of the display) with the command line, which
// names it first. Nothing follows it: it tells its end through a file, if at all.
bool StartHostProgram(const std::wstring& program, const std::wstring& commandLine);

// The program, started and shown; ended with the object if the test leaves it running.
class Program {
 public:
  Program() = default;
  // Another executable of the program than the one under test (test::ProgramExePath).
  explicit Program(std::wstring exe) : exe_(std::move(exe)) {}

  bool Start(DWORD timeoutMs = 60000);
  // The same start made by the host's shell through the script (tests/support/host_exit_status.sh)
  // with this process's Wine loader; the script writes the status the host saw at the end to the
  // file (a path of the host), and this object follows the process as if it had started it.
  bool StartThroughHost(const std::wstring& script, const std::string& hostStatusFile, DWORD timeoutMs = 60000);

  HWND window() const { return window_; }
  test::ChildProcess& process() { return process_; }
  POINT Origin() const;
  RECT Area(const RECT& inWindow) const { return Offset(inWindow, Origin()); }
  POINT At(POINT inWindow) const { return Offset(inWindow, Origin()); }
  RECT WindowArea() const { return Area({0, 0, 900, 600}); }

  // The visible top-level windows of the program whose class names start so, and the first.
  std::vector<HWND> VisibleWindowsOfClass(const std::wstring& classPrefix) const;
  HWND VisibleWindowOfClass(const std::wstring& classPrefix) const;
  HWND VisibleWindowTitled(const wchar_t* title) const;
  // The main menu once it shows and its picture holds still on the screen (shown to the program
  // is not yet on the screen, where the pointer goes); nullptr when it does not.
  HWND ShownMainMenu() const;

  bool WaitForSteadyPicture() const { return program_test::WaitForSteadyPicture(WindowArea()); }

  // Waits until the screen in the area differs from the picture by more than that many pixels.
  static bool WaitForChange(const RECT& area, const test::PixelBuffer& before, int pixels = 0, DWORD timeoutMs = 5000);

  // The pointer over the window's ground: the caption tab and the control area show.
  bool Hover();
  // A click on a caption button, the tab shown first by the pointer over the window.
  bool ClickCaptionButton(POINT button);
  // A click on the maximise button, which restores while the window is maximised; the tab shows
  // while the pointer is over the window.
  bool ClickMaximiseButton();
  bool CloseByCaptionCross(DWORD timeoutMs = 20000);

 private:
  // Start's steps around the launch, which starts the process as this object's.
  bool Show(const std::function<bool()>& launch, DWORD timeoutMs);
  std::wstring exe_ = test::ProgramExePath();
  test::ChildProcess process_;
  HWND window_ = nullptr;
};

// A test that starts the program with a settings folder of its own: none at first, or the one
// the test prepares; removed after.
class ProgramUse : public testing::Test {
 protected:
  ProgramUse();
  ~ProgramUse() override;

  void PrepareSettings(const std::string& bytes);

  const std::wstring folder_;
};

}  // namespace program_test
