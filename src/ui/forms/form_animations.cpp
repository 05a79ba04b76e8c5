#include "ui/forms/form_animations.h"

#include "ui/forms/skin_form.h"

std::vector<AnimationStep> ShowAnimationSteps(int, const RECT&) { return {}; }
std::vector<AnimationStep> CloseAnimationSteps(int, const RECT&, int) { return {}; }

void ShowZoomIn(HWND, bool) {}
void ShowFadeIn(HWND, bool) {}
void ShowZoomInRecoil(HWND, bool) {}
void ShowUnfoldFromLeft(HWND, bool) {}
void ShowUnfoldFromRight(HWND, bool) {}
void ShowUnfoldFromBottom(HWND, bool) {}
void ShowUnfoldFromTop(HWND, bool) {}
void ShowUnfoldFromMiddleRow(HWND, bool) {}
void ShowUnfoldFromMiddleColumn(HWND, bool) {}
void ShowFlip(HWND, bool) {}
void ShowInstant(HWND) {}

void CloseShrinkToCentre(HWND) {}
void ClosePulse(HWND) {}
void CloseFadeOut(HWND, bool, int) {}
void CloseCollapseToMiddleRow(HWND) {}
void CloseRollUp(HWND) {}
void CloseRollDown(HWND) {}
void CloseFoldLeft(HWND) {}
void CloseFoldRight(HWND) {}
void CloseCollapseToMiddleColumn(HWND) {}
void CloseFlip(HWND) {}
void CloseSwitchOff(HWND) {}
void PlayCloseAnimation(int, HWND, bool) {}

void FlipTransition(HWND, int, int, HDC, bool) {}
POINT ProjectFlipCorner(const FlipCorner&, double, double, int) { return {}; }
void TraceEdgeSteps(int, int, int, int, std::vector<POINT>& points) { points.clear(); }
BLENDFUNCTION MakeFlipBlend(int alpha) {
  return BLENDFUNCTION{AC_SRC_OVER, 0, static_cast<BYTE>(alpha), AC_SRC_ALPHA};
}

void SkinForm::PlayShowAnimation(std::optional<int>) { Refresh(false); }
