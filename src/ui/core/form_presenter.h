#pragma once

#include <windows.h>

// Where a form's composed picture reaches the screen. The program uses the system's; tests
// put a recording one in its place.
class FormPresenter {
 public:
  virtual ~FormPresenter() = default;
  // A layered window: per-pixel alpha from the picture's (0, 0), at the window's rectangle.
  virtual void PresentLayered(HWND window, HDC picture) = 0;
  // A layered window: the picture's top-left size at the screen position, its per-pixel
  // alpha scaled by the constant alpha. Without an override it goes to the system.
  virtual void PresentLayeredAt(HWND window, HDC picture, POINT position, SIZE size, int alpha);
  // Any other window: the picture's top-left width x height copied onto the window's DC with
  // the visible child windows excluded (its client DC with clientArea, else the whole window's).
  virtual void CopyToWindow(HWND window, HDC picture, int width, int height, bool clientArea) = 0;
  // A layered window that shows a picture already: only the area (window coordinates) of the
  // picture is brought to the screen. Without an override it goes to the system.
  virtual void PresentLayeredArea(HWND window, HDC picture, const RECT& area);
  // Any other window: the area of the picture copied to the same place of the window's client
  // DC, the visible child windows excluded. Without an override it goes to the system.
  virtual void CopyAreaToWindow(HWND window, HDC picture, const RECT& area);
  // The pause between two frames of an animation, which dispatches no messages.
  virtual void Pause(int milliseconds);
};

FormPresenter& CurrentFormPresenter();

// Where a window's picture goes to reach the screen. Decided in one place (the form's PresentTargetOf)
// and taken by one road (PresentPicture), whoever presents: a control, a form, its batch of
// presents, a popup menu.
struct PresentTarget {
  enum class Road {
    Layered,       // the window's own layered picture
    Copy,          // copied onto the window's DC
    LayeredOwner,  // a form embedded in a layered one shows through the owner's picture
  };
  Road road = Road::Copy;
  HWND window = nullptr;  // whose picture is composed and presented
  POINT offset{};         // of the presenting window inside that one

  // An area of the presenting window in the target window's coordinates.
  RECT Place(const RECT& area) const {
    RECT placed = area;
    OffsetRect(&placed, offset.x, offset.y);
    return placed;
  }
};

// Brings the target window's picture to the screen: all of it (size: the copy's width and
// height), or only the area (target coordinates) when one is given.
void PresentPicture(const PresentTarget& target, HDC picture, const RECT* area, SIZE size = {});
// nullptr puts the system's back.
void SetFormPresenterForTesting(FormPresenter* presenter);
