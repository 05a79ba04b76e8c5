// The close animations: the window is made layered, shows its picture shrinking or fading
// frame by frame, and stays at the last frame, since its destruction follows.

#include "app/shell/window_properties.h"
#include "ui/core/window_support.h"
#include "ui/forms/form_animations.h"
#include "ui/forms/form_composition.h"
#include "ui/forms/form_window_helpers.h"
#include "ui/forms/skin_form.h"

namespace {

void PlayCloseSteps(int kind, HWND window, bool makeLayered, int firstDelay = 0,
                    FrameScaling scaling = FrameScaling::kStretch) {
  RECT bounds{};
  if (!IsWindow(window) || !GetWindowRect(window, &bounds)) return;
  const MemoryDc source = ComposeWindowImage(window);
  if (makeLayered) MakeWindowLayered(window, false);
  PlayAnimationFrames(window, source, CloseAnimationSteps(kind, bounds, firstDelay), scaling);
}

}  // namespace

void CloseShrinkToCentre(HWND window) { PlayCloseSteps(kCloseShrinkToCentre, window, true); }
void ClosePulse(HWND window) { PlayCloseSteps(kClosePulse, window, true); }
void CloseFadeOut(HWND window, bool layered, int firstDelay) {
  PlayCloseSteps(kCloseFadeOut, window, !layered, firstDelay);
}
void CloseCollapseToMiddleRow(HWND window) {
  PlayCloseSteps(kCloseCollapseToMiddleRow, window, true, 0, FrameScaling::kBlend);
}
void CloseRollUp(HWND window) { PlayCloseSteps(kCloseRollUp, window, true); }
void CloseRollDown(HWND window) { PlayCloseSteps(kCloseRollDown, window, true); }
void CloseFoldLeft(HWND window) { PlayCloseSteps(kCloseFoldLeft, window, true); }
void CloseFoldRight(HWND window) { PlayCloseSteps(kCloseFoldRight, window, true); }
void CloseCollapseToMiddleColumn(HWND window) { PlayCloseSteps(kCloseCollapseToMiddleColumn, window, true); }
void CloseSwitchOff(HWND window) { PlayCloseSteps(kCloseSwitchOff, window, true, 0, FrameScaling::kBlend); }

void CloseFlip(HWND window) {
  RECT client{};
  if (!IsWindow(window) || ReadOwnProperty(window, kCreatedByFormProperty) == 0) return;
  GetClientRect(window, &client);
  MakeWindowLayered(window, false);
  const MemoryDc source = ComposeWindowImage(window);
  if (source) FlipTransition(window, RectWidth(client), RectHeight(client), source.Dc(), true);
}

void PlayCloseAnimation(int kind, HWND window, bool layered) {
  switch (kind) {
    case kCloseShrinkToCentre: CloseShrinkToCentre(window); break;
    case kClosePulse: ClosePulse(window); break;
    case kCloseFadeOut: CloseFadeOut(window, layered); break;
    case kCloseCollapseToMiddleRow: CloseCollapseToMiddleRow(window); break;
    case kCloseRollUp: CloseRollUp(window); break;
    case kCloseRollDown: CloseRollDown(window); break;
    case kCloseFoldLeft: CloseFoldLeft(window); break;
    case kCloseFoldRight: CloseFoldRight(window); break;
    case kCloseCollapseToMiddleColumn: CloseCollapseToMiddleColumn(window); break;
    case kCloseFlip: CloseFlip(window); break;
    case kCloseSwitchOff: CloseSwitchOff(window); break;
    default: break;
  }
}

void FormAnimations::PlayCloseAnimation(HWND window) {
  ::PlayCloseAnimation(state_.close, window, form_.IsLayered());
}
