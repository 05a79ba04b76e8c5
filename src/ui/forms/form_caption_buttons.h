#pragma once

#include <windows.h>

#include <memory>
#include <optional>

#include "ui/controls/button_bar.h"
#include "ui/drawing/image_strip.h"

class SkinForm;

// The frames of one caption button in the form's caption strip (1-based); a button without a
// disabled frame shows its normal frame when disabled.
struct CaptionButtonFrames {
  int normal = 0;
  int hover = 0;
  int pressed = 0;
  std::optional<int> disabled;
};

// Which caption buttons a form has.
enum CaptionButtonFlags : int {
  kCaptionClose = 1,
  kCaptionMaximize = 2,  // also lets a double click in the caption zone maximise and restore
  kCaptionMinimize = 4,
  kCaptionMenu = 8,
  kCaptionSkin = 16,
};

// The caption buttons: a button bar in the form's top-right corner, built from the caption
// button flags in one of two looks, and the dispatch of its clicks to the application's
// routines or to the form's own minimise, maximise, restore and close.
class FormCaptionButtons {
 public:
  // Reset with the window.
  struct State {
    int style = 0;  // look: 0 or 1
    bool inert = false;
    ImageStrip images;  // holds the caption picture's frames only while a bar is built
  };
  // Kept when the window goes.
  struct Kept {
    int flags = 0;  // CaptionButtonFlags
    int maximizeIndex = 0;  // 1-based position of the maximise/restore button in the bar
    // Made on the first build that has buttons, and kept across windows.
    std::unique_ptr<ButtonBar> bar;
  };

  explicit FormCaptionButtons(SkinForm& form) : form_(form) {}
  FormCaptionButtons(const FormCaptionButtons&) = delete;
  FormCaptionButtons& operator=(const FormCaptionButtons&) = delete;

  const State& state() const { return state_; }
  const Kept& kept() const { return kept_; }
  void Reset() { state_ = {}; }

  // The flags recorded at creation, which later builds do not change, and the look.
  void TakeSettings(int flags, int style) {
    kept_.flags = flags;
    state_.style = style;
  }
  int Flags() const { return kept_.flags; }
  int Style() const { return state_.style; }
  void SetCaptionButtonsInert(bool value) { state_.inert = value; }
  ButtonBar* Bar() const { return kept_.bar.get(); }

  // Closes the bar there is, then builds one for the CaptionButtonFlags in the current style
  // at the top-right corner and sets the minimum size it needs. No flags: no bar, the limits
  // stay. The flags recorded at creation are not changed.
  void BuildCaptionButtons(int flags);
  // The bar's click routine (own operation 1): the application's routine for the button,
  // and the form's own action when there is none or it answers 0. Close, minimise, maximise
  // and restore do nothing while the buttons are inert. 0 when the form is not registered.
  int OnCaptionButtonClick(HWND window, int component, int button);
  // The style and the bar as given, then the form refreshed.
  void SetCaptionButtons(std::optional<int> flags = std::nullopt, std::optional<int> style = std::nullopt);
  // The bar built anew with the flags (and style); nothing is redrawn.
  void ResetCaptionButtons(int flags, std::optional<int> style = std::nullopt);
  // The bar's rectangle in client coordinates; zero without a registry entry or a bar.
  RECT GetCaptionButtonBarRect() const;
  bool HasCaptionButtonBar() const;
  // Puts the bar back in the top-right corner of a form this wide.
  void PlaceCaptionButtonBar(int formWidth);
  // The maximise button's frames and tip for a maximised window, or back.
  void ShowMaximizeButtonAsRestore(bool restore);
  // Lets go of the caption picture's frames.
  void ReleaseImages() { state_.images.Clear(); }

 private:
  friend struct FormTestAccess;

  SkinForm& form_;
  State state_;
  Kept kept_;
};
