#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "app/shell/event_args.h"
#include "ui/drawing/image_strip.h"

// The frames of one caption button in the form's caption strip (1-based); a button without a
// disabled frame shows its normal frame when disabled.
struct CaptionButtonFrames {
  int normal = 0;
  int hover = 0;
  int pressed = 0;
  std::optional<int> disabled;
};

// A form's caption buttons are a button bar, a control of the module above the forms. The form
// reaches its bar only through this interface; the control module installs the maker, and
// until it does, forms are built without caption buttons.
class CaptionButtonBar {
 public:
  virtual ~CaptionButtonBar() = default;
  // True while the bar is a component on a window.
  virtual bool Exists() const = 0;
  // Creates the bar on the window (no parent component) with a copy of the strip: no spacing,
  // not checkable, horizontal. Its component index, 0 when the control could not be made.
  virtual int Create(HWND host, int x, int y, int width, int height, const ImageStrip& strip) = 0;
  // Appends a button sized by its normal frame, with no name; the position it took.
  virtual int AddButton(const CaptionButtonFrames& frames, const std::string& tip) = 0;
  // Replaces the frames and the tip of a button (its size stays); false out of range.
  virtual bool ModifyButton(int position, const CaptionButtonFrames& frames, const std::string& tip,
                            bool redraw) = 0;
  // "" out of range.
  virtual std::string GetButtonTip(int position) const = 0;
  // Called with [host window, component index, button position] after every release.
  virtual void SetButtonClickHandler(UserRoutine routine) = 0;
  // Drawn after, and hit-tested before, the form's ordinary components.
  virtual void TopLayer() = 0;
  virtual void SetBounds(int x, int y) = 0;
  virtual int Width() const = 0;
  virtual int ComponentIndex() const = 0;
  // Closes the control; the object stays for the next build.
  virtual void Close() = 0;
};

using CaptionButtonBarMaker = std::unique_ptr<CaptionButtonBar> (*)();

void InstallCaptionButtonBarMaker(CaptionButtonBarMaker maker);
// A new bar object from the installed maker; empty when none is installed.
std::unique_ptr<CaptionButtonBar> MakeCaptionButtonBar();
