// The library gives back what it takes: a form with twenty controls made and destroyed many
// times, and many button fades, leave the process with the objects and handles it had after
// the first round.

#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/text.h"
#include "ui/controls/button.h"
#include "ui/core/library_fixture.h"
#include "ui/drawing/memory_dc.h"
#include "ui/forms/form_painting.h"
#include "ui/forms/skin_form.h"
#include "support/test_windows.h"

namespace {

constexpr int kRounds = 300;
constexpr int kControls = 20;

// What the process holds. Wine answers the object and handle counters with 0: those are left
// out of the comparison there; the library's own count of its pictures and the committed memory
// answer.
struct Holdings {
  DWORD gdiObjects = 0;
  DWORD userObjects = 0;
  DWORD handles = 0;
  int pictures = 0;
  SIZE_T privateBytes = 0;

  static Holdings Now() {
    Holdings now;
    now.gdiObjects = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    now.userObjects = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    GetProcessHandleCount(GetCurrentProcess(), &now.handles);
    now.pictures = LiveMemoryDcCount();
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    // The committed private memory (Wine leaves the extended record's private usage at 0).
    if (GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory)) now.privateBytes = memory.PagefileUsage;
    return now;
  }
  std::string Text() const {
    char line[200];
    std::snprintf(line, sizeof line, "GDI objects %lu, user objects %lu, handles %lu, library pictures %d, private %.1f MB",
                  static_cast<unsigned long>(gdiObjects), static_cast<unsigned long>(userObjects),
                  static_cast<unsigned long>(handles), pictures, static_cast<double>(privateBytes) / (1 << 20));
    return line;
  }
};

void ExpectSameHoldings(const Holdings& first, const Holdings& later, int round) {
  SCOPED_TRACE("after round " + std::to_string(round) + ": " + later.Text() + "; after round 1: " + first.Text());
  if (first.gdiObjects != 0) {
    EXPECT_EQ(later.gdiObjects, first.gdiObjects);
  }
  if (first.userObjects != 0) {
    EXPECT_EQ(later.userObjects, first.userObjects);
  }
  // Handles may wobble by the few the system keeps for itself (a thread's message queue, a
  // font cache): a leak of one per round would be hundreds.
  if (first.handles != 0) {
    EXPECT_LE(later.handles, first.handles + 8);
  }
  // A leak grows the count; a picture of the first round that something still held when it was
  // counted (a present or fade of the first round running late under load) and has let go since
  // is none.
  EXPECT_LE(later.pictures, first.pictures);
  // Allocators keep some of what was freed; a leak of a control's surface per round would pass
  // this by far.
  EXPECT_LE(later.privateBytes, first.privateBytes + (8u << 20));
}

// The holdings once the library's pictures stop changing: a form's own animations run on the
// clock, and under load one may still hold its pictures when a fixed pause ends.
Holdings SettledHoldings() {
  int lastPictures = -1;
  for (int attempt = 0; attempt < 30; ++attempt) {
    PresentPendingNow();
    test::PumpMessagesFor(100);
    const int pictures = LiveMemoryDcCount();
    if (pictures == lastPictures) break;
    lastPictures = pictures;
  }
  return Holdings::Now();
}

class LibraryLeakTest : public test::LibraryTest {
 protected:
  // Shown without taking the activation: hundreds of windows must not pull the foreground
  // from the tests that drive the desktop's pointer meanwhile.
  static HWND CreateShownForm(SkinForm& form) {
    FormCreateOptions options;
    options.visible = false;
    HWND window = form.Create(options);
    if (window) ShowWindow(window, SW_SHOWNA);
    return window;
  }
  struct Round {
    std::wstring className;
    HICON smallIcon = nullptr;
  };
  // A form with twenty styled buttons with tips, shown, then destroyed with its controls.
  Round OneRound() {
    Round round;
    SkinForm form;
    HWND window = CreateShownForm(form);
    if (!window) return round;
    wchar_t className[128] = {};
    GetClassNameW(window, className, 128);
    round.className = className;
    round.smallIcon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_SMALL, 0));
    std::array<Button, kControls> buttons;
    for (int n = 0; n < kControls; ++n)
      buttons[n].CreateStyled(window, {.place = {.x = 10 + (n % 5) * 80,
                                                 .y = 40 + (n / 5) * 60,
                                                 .width = 70,
                                                 .height = 30},
                                       .caption = "按钮" + std::to_string(n), .tip = "提示"});
    test::PumpMessagesFor(2);
    for (Button& button : buttons) button.CloseComponent();
    DestroyWindow(window);
    test::PumpMessagesFor(2);
    return round;
  }
};

TEST_F(LibraryLeakTest, FormsWithTwentyControlsMadeAndDestroyedThreeHundredTimesLeaveNothingBehind) {
  const Round firstRound = OneRound();
  ASSERT_FALSE(firstRound.className.empty());
  WNDCLASSEXW info{};
  info.cbSize = sizeof info;
  EXPECT_FALSE(GetClassInfoExW(GetModuleHandleW(nullptr), firstRound.className.c_str(), &info))
      << "the window's class goes once its window is gone";
  ICONINFO icon{};
  ASSERT_NE(firstRound.smallIcon, nullptr);
  EXPECT_FALSE(GetIconInfo(firstRound.smallIcon, &icon)) << "the window's icon goes with it";

  const Holdings first = Holdings::Now();
  std::printf("after round 1: %s\n", first.Text().c_str());
  for (int round = 2; round <= kRounds; ++round) {
    ASSERT_FALSE(OneRound().className.empty()) << "round " << round;
    if (round % 100 == 0) {
      const Holdings now = Holdings::Now();
      std::printf("after round %d: %s\n", round, now.Text().c_str());
      ExpectSameHoldings(first, now, round);
    }
  }
}

TEST_F(LibraryLeakTest, ThreeHundredButtonFadesLeaveNothingBehind) {
  SkinForm form;
  HWND window = CreateShownForm(form);
  ASSERT_NE(window, nullptr);
  Button left, right;
  left.CreateStyled(window, {.place = {.x = 20, .y = 20, .width = 120, .height = 40}, .caption = "左"});
  right.CreateStyled(window, {.place = {.x = 200, .y = 20, .width = 120, .height = 40}, .caption = "右"});
  const auto hover = [&](int x) {
    SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(x, 40));
    // Each hover change starts a fade on the button left and one on the button entered.
    for (Button* button : {&left, &right})
      for (int tick = 0; tick < 20 && button->FadeTimerId() != 0; ++tick)
        button->OnFadeTimer(nullptr, WM_TIMER, button->FadeTimerId(), 0);
  };
  hover(80);
  hover(260);
  const Holdings first = SettledHoldings();
  for (int fade = 1; fade <= kRounds; ++fade) {
    hover(fade % 2 ? 80 : 260);
    if (fade % 100 == 0) {
      const Holdings now = SettledHoldings();
      std::printf("after %d fades: %s\n", fade, now.Text().c_str());
      ExpectSameHoldings(first, now, fade);
    }
  }
  EXPECT_EQ(left.FadeTimerId(), 0u);
  EXPECT_EQ(right.FadeTimerId(), 0u);
  left.CloseComponent();
  right.CloseComponent();
  DestroyWindow(window);
}

}  // namespace
