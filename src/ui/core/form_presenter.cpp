#include "ui/core/form_presenter.h"

#include "app/shell/owned_handle.h"
#include "ui/core/form_shadow.h"
#include "ui/core/window_support.h"

void PresentPicture(const PresentTarget& target, HDC picture, const RECT* area, SIZE size) {
  FormPresenter& presenter = CurrentFormPresenter();
  if (target.road == PresentTarget::Road::Copy) {
    if (area) presenter.CopyAreaToWindow(target.window, picture, *area);
    else presenter.CopyToWindow(target.window, picture, size.cx, size.cy, false);
  } else if (area) {
    presenter.PresentLayeredArea(target.window, picture, *area);
  } else {
    presenter.PresentLayered(target.window, picture);
  }
}

void FormPresenter::PresentLayeredAt(HWND window, HDC picture, POINT position, SIZE size, int alpha) {
  PresentLayeredWindow(window, picture, alpha, position.x, position.y, size.cx, size.cy);
}

void FormPresenter::PresentLayeredArea(HWND window, HDC picture, const RECT& area) {
  RECT bounds{};
  if (!GetWindowRect(window, &bounds)) return;
  POINT source{0, 0};
  SIZE size{bounds.right - bounds.left, bounds.bottom - bounds.top};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  UPDATELAYEREDWINDOWINFO info{sizeof(UPDATELAYEREDWINDOWINFO), nullptr, nullptr, &size, picture, &source, 0,
                               &blend, ULW_ALPHA, &area};
  // A dirty rectangle the system refuses (one reaching outside) falls back to the whole picture.
  if (!UpdateLayeredWindowIndirect(window, &info)) PresentLayeredWindow(window, picture, 255);
}

void FormPresenter::CopyAreaToWindow(HWND window, HDC picture, const RECT& area) {
  const ScopedGetDC dc(window, GetDcExcludingChildren(window));
  if (!dc) return;
  IntersectClipRect(dc.get(), area.left, area.top, area.right, area.bottom);
  BitBlt(dc.get(), area.left, area.top, area.right - area.left, area.bottom - area.top, picture, area.left, area.top,
         SRCCOPY);
}

void FormPresenter::Pause(int milliseconds) {
  if (milliseconds > 0) Sleep(static_cast<DWORD>(milliseconds));
}

namespace {

class SystemPresenter final : public FormPresenter {
 public:
  void PresentLayered(HWND window, HDC picture) override { PresentLayeredWindow(window, picture, 255); }
  void CopyToWindow(HWND window, HDC picture, int width, int height, bool clientArea) override {
    const ScopedGetDC dc(window, clientArea ? GetDcExcludingChildren(window) : GetWindowDcExcludingChildren(window));
    if (!dc) return;
    BitBlt(dc.get(), 0, 0, width, height, picture, 0, 0, SRCCOPY);
  }
};

SystemPresenter systemPresenter;
FormPresenter* testPresenter = nullptr;

}  // namespace

FormPresenter& CurrentFormPresenter() { return testPresenter ? *testPresenter : systemPresenter; }

void SetFormPresenterForTesting(FormPresenter* presenter) { testPresenter = presenter; }
