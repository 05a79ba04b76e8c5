#pragma once

#include <windows.h>
#include <commdlg.h>

#include <array>
#include <functional>
#include <optional>

#include "app/shell/event_args.h"
#include "ui/controls/ui_control.h"
#include "ui/drawing/gdip_canvas.h"
#include "ui/drawing/state_painter.h"
#include "ui/drawing/memory_stream.h"

// Where the colour dialog comes from. The program asks the system's ChooseColorA; tests answer
// in its place, since the common dialog cannot be driven under a virtual display. The answer
// is ChooseColorA's: non-zero when a colour was chosen (in the record's rgbResult).
using ColorDialogFunction = std::function<BOOL(CHOOSECOLORA& dialog)>;
// An empty function puts the system's dialog back.
void SetColorDialogForTesting(ColorDialogFunction dialog);

// The settings of ColorPicker::Create; what is not given takes the default noted.
struct ColorPickerCreateOptions {
  ControlPlacement place{};  // 80 x 25
  COLORREF color = 0;
  COLORREF backColor = 0xFFFFFF;
  int backAlpha = 200;
  bool frame = true;  // the built-in two-line frame, 2 pixels wide
  COLORREF borderColor = 0;
  const StatePainter* framePainter = nullptr;  // configured: it draws the frame instead
  // Where CentreWindowOnShow puts a window; 0 on an axis centres it over the form.
  POINT popupOffset{0, 0};
};

// The parts ColorPicker::HitTest answers.
enum ColorPickerPart : int { kPickerOutside = -1, kPickerSwatch = 0, kPickerDrop = 1 };

// A swatch of a colour with a small drop part (a down arrow) at its right end. Releasing the
// left button on it opens the system's colour dialog with the colour; a confirmed dialog
// stores, shows and reports the new colour through the colour-chosen routine ([host window,
// component index, colour]), a cancelled one only calls the cancel routine ([host window]).
class ColorPicker : public UiControl {
 public:
  // The component index: the one it has when it is created already, 0 when the window is
  // not a registered library window.
  int Create(HWND host, const ColorPickerCreateOptions& options = {});

  // With a colour: stores it and redraws, raising nothing. Answers the colour.
  COLORREF Color(std::optional<COLORREF> color = std::nullopt);
  // Whether a click opens the dialog; stored when given, without a repaint.
  bool OpenOnClick(std::optional<bool> open = std::nullopt);
  void SetColorChosenHandler(UserRoutine routine) { state.colorChosen = std::move(routine); }
  void SetCancelHandler(UserRoutine routine) { cancelled = std::move(routine); }
  // Opens the dialog (whatever OpenOnClick says) and answers the colour then held: the
  // previous one when it was cancelled.
  COLORREF PickColor();
  // Opens the dialog with the colour, owned by the host form; the events follow its answer.
  void ChooseColor();

  // Both rectangles from the current size: the swatch inside the border, then a 2-pixel gap,
  // then the drop part.
  void Layout();
  // A point in control coordinates, edges included: the drop part before the swatch.
  int HitTest(int x, int y) const;
  // A message hook for a window shown over the host form: puts it at the offset, or centred
  // over the form on an axis whose offset is 0. Always 0.
  intptr_t CentreWindowOnShow(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // Colour, sizes, hover and the colour-chosen routine back to 0; the dialog's record, the
  // offset, OpenOnClick and the cancel routine stay.
  void Reset();

  RECT SwatchRect() const { return state.swatch; }
  RECT DropRect() const { return state.drop; }
  int HoverPart() const { return state.hoverPart; }
  int BorderWidth() const { return state.borderWidth; }
  // The dialog's record as the last opening left it.
  const CHOOSECOLORA& DialogRecord() const { return dialog; }

 protected:
  std::optional<intptr_t> HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  void DrawContent(GdipCanvas& canvas) override;

 private:
  struct State {
    COLORREF color = 0;
    RECT swatch{};
    int borderWidth = 0;
    COLORREF borderColor = 0;
    int dropWidth = 0;
    RECT drop{};
    int hoverPart = kPickerSwatch;
    UserRoutine colorChosen;
  };
  State state;
  // Kept through a destroy.
  CHOOSECOLORA dialog{};
  std::array<COLORREF, 16> customColors{};
  POINT popupOffset{0, 0};
  bool openOnClick = true;
  UserRoutine cancelled;
  DecodedImage arrow;
};
