#include "ui/forms/form_presenter.h"

#include "ui/core/form_shadow.h"
#include "ui/core/window_support.h"
#include "ui/forms/form_window_helpers.h"

void FormPresenter::PresentLayeredAt(HWND window, HDC picture, POINT position, SIZE size, int alpha) {
  PresentLayeredWindow(window, picture, alpha, position.x, position.y, size.cx, size.cy);
}

void FormPresenter::Pause(int milliseconds) {
  if (milliseconds > 0) Sleep(static_cast<DWORD>(milliseconds));
}

namespace {

class SystemPresenter final : public FormPresenter {
 public:
  void PresentLayered(HWND window, HDC picture) override { PresentLayeredWindow(window, picture, 255); }
  void CopyToWindow(HWND window, HDC picture, int width, int height, bool clientArea) override {
    HDC dc = clientArea ? GetDcExcludingChildren(window) : GetWindowDcExcludingChildren(window);
    if (!dc) return;
    BitBlt(dc, 0, 0, width, height, picture, 0, 0, SRCCOPY);
    ReleaseDC(window, dc);
  }
};

SystemPresenter systemPresenter;
FormPresenter* testPresenter = nullptr;

}  // namespace

FormPresenter& CurrentFormPresenter() { return testPresenter ? *testPresenter : systemPresenter; }

void SetFormPresenterForTesting(FormPresenter* presenter) { testPresenter = presenter; }
