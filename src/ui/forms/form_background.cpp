// The background a form's skin shows: colour, image and mode, the cross-fade between two
// looks, image layers, and the rounded window region.

#include "ui/forms/skin_form.h"

void SkinForm::SetBackground(const BackgroundChange&) {}
void SkinForm::SetBackgroundImageMode(std::optional<int> mode, bool) { background.imageMode = mode.value_or(0); }
void SkinForm::SetBackgroundImageOffset(int x, int y) {
  background.imageX = x;
  background.imageY = y;
}
void SkinForm::PrepareBackgroundImage(const ByteSet&) {}
void SkinForm::StartBackgroundCrossFade(int) {}
void SkinForm::StepBackgroundCrossFade(int) {}
int SkinForm::AddImageLayer(const ByteSet&, int, int, std::optional<int>, std::optional<int>, std::optional<int>,
                            bool) {
  return 0;
}
int SkinForm::AddDCLayer(HDC, int, int, int, int, std::optional<int>, std::optional<int>, std::optional<int>, bool) {
  return 0;
}
int SkinForm::MoveImageLayer(std::optional<int>, std::optional<int>, std::optional<int>, std::optional<int>,
                             std::optional<int>, std::optional<bool>) {
  return 0;
}
void SkinForm::ApplyWindowRegion() {}
int SkinForm::BrushFlattenMode(HWND, std::optional<int>, std::optional<bool>) { return -1; }
