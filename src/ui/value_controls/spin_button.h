#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdint>
#include <optional>

#include "app/shell/event_args.h"
#include "app/shell/text.h"
#include "ui/controls/ui_control.h"
#include "ui/drawing/memory_stream.h"
#include "ui/value_controls/hold_repeat.h"

// RGB(0, 136, 255).
inline constexpr COLORREF kSpinAccentColor = 0xFF8800;
inline constexpr int kSpinRepeatInterval = 200;  // ms between steps while held

// The settings of SpinButton::Create; what is not given takes the default noted.
struct SpinButtonCreateOptions {
  ControlPlacement place{};  // 60 x 25
  bool stacked = false;  // the first part above the second; else left of it
  COLORREF accentColor = kSpinAccentColor;
  bool visible = true;
};

// The looks SpinButton::Style takes: light gradient backgrounds with solid arrows, or (any
// other value) the arrows alone, each next to the gap.
enum SpinStyle : int { kSpinFilled = 0, kSpinArrowsOnly = 1 };

// An up-down control of two parts, stacked or side by side with a gap between them. It keeps
// no value: pressing a part reports one step (-1 for the first part, +1 for the second) to
// the step routine at once and every 200 ms while the button stays down and the pointer on
// the control. Sliding the held pointer to the other part turns the following steps; over
// the gap none are made. The repeat stops at the release, when the pointer leaves, when the
// control is hidden or disabled, and when it goes.
class SpinButton : public UiControl {
 public:
  ~SpinButton() override;

  // The component index; the one it has when it is created already, 0 when the window is
  // not a registered library window.
  int Create(HWND host, const SpinButtonCreateOptions& options = {});
  // Stores a given style and redraws; answers the style.
  int Style(std::optional<int> style = std::nullopt);
  // Places the two parts in the control's current size.
  void Layout();
  // Stacked only: non-zero makes each part that tall at the next layout.
  void SetPartSize(int size) { partSize = size; }
  int PartSize() const { return partSize; }
  // In the control's own coordinates; right and bottom belong to the part for hit tests.
  RECT GetPartRect(bool second) const { return second ? secondPart : firstPart; }
  // Stores a given gap without a layout or repaint; answers the gap.
  int Gap(std::optional<int> gap = std::nullopt);
  // The part under a point of the host window: 1 first, 2 second, 0 none (edges included).
  int HitTest(int x, int y) const;
  // Called with [host window, component index, -1 or +1] at each step; its answer is not used.
  void SetStepHandler(UserRoutine routine) { state.stepRoutine = std::move(routine); }
  // Stops the repeat; orientation, step routine, states and accent colour become a new
  // control's.
  void Reset();

  bool IsStacked() const { return state.stacked; }
  COLORREF AccentColor() const { return state.accentColor; }
  bool IsHovered() const { return state.hover; }
  bool IsPressed() const { return state.pressed; }
  int HotPart() const { return state.hotPart; }
  // 0 while no repeat runs.
  UINT_PTR RepeatTimerId() const { return state.repeat.TimerId(); }

  void OnTimer(HWND window, UINT message, UINT_PTR timerId, DWORD time) override;
  // Disabling ends a press.
  int Disabled(std::optional<int> value = std::nullopt) override;

 protected:
  std::optional<intptr_t> HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnVisibilityChanged(bool shown) override;
  void DrawContent(GdipCanvas& canvas) override;

 private:
  void LayoutFor(int w, int h);
  void Step();
  void StopRepeat() { state.repeat.Stop(*this); }
  // The press, the hover and the hot part end together with the repeat.
  void EndInteraction();
  void DrawPart(GdipCanvas& canvas, int part);

  // What a destroy or a reset takes back to a new control's.
  struct State {
    bool stacked = false;
    UserRoutine stepRoutine;
    HoldRepeat repeat;
    bool hover = false;
    bool pressed = false;
    int hotPart = 0;
    COLORREF accentColor = kSpinAccentColor;
  };
  State state;
  // Kept through both: the look and the parts as last laid out.
  RECT firstPart{};
  RECT secondPart{};
  int style = kSpinFilled;
  int gap = 2;
  int partSize = 0;
  DecodedImage arrows[2];
};
