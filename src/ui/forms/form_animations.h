#pragma once

#include <windows.h>

#include <optional>
#include <vector>

#include "ui/drawing/memory_dc.h"

class SkinForm;

// Played on the first paint.
enum ShowAnimationKind : int {
  kShowNone = 0, kShowZoomIn, kShowFadeIn, kShowZoomInRecoil, kShowUnfoldFromLeft, kShowUnfoldFromRight,
  kShowUnfoldFromBottom, kShowUnfoldFromTop, kShowUnfoldFromMiddleRow, kShowUnfoldFromMiddleColumn, kShowFlip,
  kShowInstant,
};

// Played when the form closes.
enum CloseAnimationKind : int {
  kCloseNone = 0, kCloseShrinkToCentre, kClosePulse, kCloseFadeOut, kCloseCollapseToMiddleRow, kCloseRollUp,
  kCloseRollDown, kCloseFoldLeft, kCloseFoldRight, kCloseCollapseToMiddleColumn, kCloseFlip, kCloseSwitchOff,
};

// The show and close animations of a form's window. Each works on the window's composed
// picture and shows it frame by frame through layered-window updates; frames reach the
// screen, and the pauses between them pass, through the form presenter (form_presenter.h),
// so that tests can record them.

// One frame of a zoom, fade, unfold, shrink, roll or fold: where the window stands on the
// screen, its size, its constant alpha and the pause after it.
struct AnimationStep {
  int x = 0, y = 0, width = 0, height = 0;
  int alpha = 255;
  int delay = 0;  // ms
  // The switch-off's last frames: the picture gives way to a white haze of this alpha with
  // a bright line of this width across its middle. 0: an ordinary frame.
  int lineWidth = 0;
  int hazeAlpha = 0;
};

// The ten frames of a ShowAnimationKind 1..9 for a window at the screen rectangle; empty
// for any other kind.
std::vector<AnimationStep> ShowAnimationSteps(int kind, const RECT& windowRect);
// The ten frames of a CloseAnimationKind 1..9 and 11 (the first delay is FadeOut's, 80 ms
// when 0); empty for any other kind.
std::vector<AnimationStep> CloseAnimationSteps(int kind, const RECT& windowRect, int firstDelay = 0);

// How a frame takes the source picture: copied stretched, or blended per pixel.
enum class FrameScaling { kStretch, kBlend };
// Shows the frames on the window: each scales the whole source into one reused frame and
// presents its top-left width x height; a frame narrower or lower than 1 is skipped, its
// pause kept. False, the rest left undone, once the window is gone.
bool PlayAnimationFrames(HWND window, const MemoryDc& source, const std::vector<AnimationStep>& steps,
                         FrameScaling scaling);

// ---- Show animations: layered says whether the window is layered already or is made so
// for the run only ----
void ShowZoomIn(HWND window, bool layered);
void ShowFadeIn(HWND window, bool layered);
void ShowZoomInRecoil(HWND window, bool layered);
void ShowUnfoldFromLeft(HWND window, bool layered);
void ShowUnfoldFromRight(HWND window, bool layered);
void ShowUnfoldFromBottom(HWND window, bool layered);
void ShowUnfoldFromTop(HWND window, bool layered);
void ShowUnfoldFromMiddleRow(HWND window, bool layered);
void ShowUnfoldFromMiddleColumn(HWND window, bool layered);
void ShowFlip(HWND window, bool layered);
void ShowInstant(HWND window);

// ---- Close animations: the window is left at the last frame, its destruction follows ----
void CloseShrinkToCentre(HWND window);
void ClosePulse(HWND window);
void CloseFadeOut(HWND window, bool layered, int firstDelay = 0);
void CloseCollapseToMiddleRow(HWND window);
void CloseRollUp(HWND window);
void CloseRollDown(HWND window);
void CloseFoldLeft(HWND window);
void CloseFoldRight(HWND window);
void CloseCollapseToMiddleColumn(HWND window);
void CloseFlip(HWND window);
void CloseSwitchOff(HWND window);
// The close animation of the kind; any other kind plays nothing.
void PlayCloseAnimation(int kind, HWND window, bool layered);

// ---- The card turn shared by the Flip animations ----
struct FlipCorner {
  double x = 0, y = 0, z = 0;
};
// Twenty frames of the source picture turning in a width x height frame: closing from 180
// degrees down to 0, else from 9 up to 180. The source stays the caller's.
void FlipTransition(HWND window, int width, int height, HDC source, bool closing);
// The corner seen from the distance after turning about the vertical axis and tilting
// (radians); (0, 0) behind the viewer.
POINT ProjectFlipCorner(const FlipCorner& corner, double turn, double tilt, int distance);
// The steps of the edge: one point per change of the minor coordinate, both ends included.
void TraceEdgeSteps(int x1, int y1, int x2, int y2, std::vector<POINT>& points);
BLENDFUNCTION MakeFlipBlend(int alpha = 255);

// The animations a form plays: the kinds its settings chose, played on its own window.
class FormAnimations {
 public:
  // Reset with the window.
  struct State {
    int show = kShowNone;
    int close = kCloseNone;
  };

  explicit FormAnimations(SkinForm& form) : form_(form) {}
  FormAnimations(const FormAnimations&) = delete;
  FormAnimations& operator=(const FormAnimations&) = delete;

  const State& state() const { return state_; }
  void Reset() { state_ = {}; }
  void TakeSettings(int show, int close) { state_ = {show, close}; }
  int ShowKind() const { return state_.show; }

  // Plays the ShowAnimationKind (fade-in when not given) on the form's window; any other
  // kind presents the current picture at once.
  void PlayShowAnimation(std::optional<int> kind = std::nullopt);
  // The form's close animation on its closing window, which stays at the last frame.
  void PlayCloseAnimation(HWND window);

 private:
  friend struct FormTestAccess;

  SkinForm& form_;
  State state_;
};
