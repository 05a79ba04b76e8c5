#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "ui/controls/ui_control.h"

// Where a label's text lies in its rectangle, as GDI+ aligns it.
enum LabelAlignment : int { kAlignNear = 0, kAlignCenter = 1, kAlignFar = 2 };

// The settings of Label::Create; what is not given takes the default noted.
struct LabelCreateOptions {
  ControlPlacement place{};  // 100 x 30
  std::string caption{};
  int alignment = kAlignNear;
  // Wrapped over several lines; otherwise one line that ends in an ellipsis when too long,
  // with its CR LF pairs left out.
  bool multiLine = false;
  // An ellipsis on wrapped text that does not fit.
  bool ellipsis = false;
  int32_t backColor = kNoBackColor;
  int backAlpha = 0;
  const StatePainter* style = nullptr;  // a configured one clips the text to its rounded inside
  bool focusable = false;
  int lineAlignment = kAlignCenter;
};

// A caption drawn in the control's font: aligned in both directions, on one line or
// wrapped, over an optional background and frame style, with an optional glow around its
// letters. Its input, events, geometry and release are the control base's.
class Label : public UiControl {
 public:
  // The label's component index; the one it has when it is created already, 0 when the
  // window is not a registered library window.
  int Create(HWND host, const LabelCreateOptions& options = {});
  // Without a value they read; a value of 0 to 2 is stored and redrawn, any other is
  // ignored. The answer is the value held afterwards.
  int Alignment(std::optional<int> value = std::nullopt);
  int LineAlignment(std::optional<int> value = std::nullopt);
  bool MultiLine() const { return state.multiLine; }
  bool Ellipsis() const { return state.ellipsis; }
  // Back to the settings of a new label, except the line alignment.
  void ResetLabel();

 protected:
  std::optional<intptr_t> HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  void DrawContent(GdipCanvas& canvas) override;

 private:
  void DrawCaption(GdipCanvas& canvas, const FontRecord& font);

  // The settings a destroy takes back to those of a new label.
  struct State {
    int alignment = kAlignNear;
    bool multiLine = false;
    bool ellipsis = false;
  };
  State state;
  // Kept through a destroy.
  int lineAlignment = kAlignCenter;
};
