#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <optional>

#include "app/shell/event_args.h"
#include "ui/controls/ui_control.h"
#include "ui/drawing/gdip_canvas.h"
#include "ui/drawing/state_painter.h"

// The filled colour a slider has when given none: RGB(34, 202, 221).
inline constexpr COLORREF kSliderDefaultFilledColor = 14535202;

// The settings of Slider::Create; what is not given takes the default noted.
struct SliderCreateOptions {
  ControlPlacement place{};  // 100 x 16; before the end margin is applied
  bool vertical = false;  // vertical: the minimum at the top
  int minimum = 1;
  int maximum = 10;
  std::optional<int> position{};  // the minimum; held to the range
  int lineStep = 1;
  int pageStep = 5;
  bool panel = false;  // a glossy rounded panel behind the slider
  // A press on the track jumps the thumb to the point; the span bar is drawn.
  bool jump = false;
  int spanStart = 0;   // pixels from the track's start
  int spanLength = 0;  // in units of the value range
  int thumbWidth = 12, thumbHeight = 12;  // below 1: 12
  COLORREF thumbEdgeColor = 0x808080;
  COLORREF trackTint = 0;
  COLORREF filledColor = kSliderDefaultFilledColor;
  COLORREF spanColor = 0xFFFFFF;
  int trackThickness = 4;
  int filledThickness = 4;
  int thumbDiameter = 10;
  // Given, it is also the thumb rectangle's width and height.
  std::optional<int> hoverThumbDiameter{};  // 12
  int endMargin = 15;  // added to the control at both ends of its axis
};

// The parts Slider::HitTest answers.
enum SliderPart : int { kSliderNone = 0, kSliderThumb = 1, kSliderBefore = 2, kSliderAfter = 3 };

// Everything DrawSliderParts needs of a slider, in its own coordinates. The track of a vertical
// slider is kept with its axes exchanged: (start, across-start, end, across-end).
struct SliderLook {
  int width = 0, height = 0;
  RECT track{}, thumb{};
  int position = 0, maximum = 0, minimum = 0;
  bool panel = false, vertical = false, jump = false, hover = false, imageMode = false;
  int spanStart = 0, spanLength = 0;
  COLORREF thumbEdgeColor = 0, trackTint = 0, filledColor = 0, spanColor = 0;
  int trackThickness = 4, filledThickness = 4, thumbDiameter = 10, hoverThumbDiameter = 12, endMargin = 0;
  StatePainter* trackPainter = nullptr;
  StatePainter* thumbPainter = nullptr;
  StatePainter* filledPainter = nullptr;
  StatePainter* spanPainter = nullptr;
};

// Draws a slider at (x0, y0) of the canvas: panel, track, span, filled part and thumb, as
// shapes or, in image mode, through the painters.
void DrawSliderParts(GdipCanvas& canvas, int x0, int y0, const SliderLook& look);

// The images of Slider::SetImages; a hover image not given is the normal one.
struct SliderImages {
  ByteSet thumb;
  std::optional<ByteSet> thumbHover{};
  ByteSet track;
  std::optional<ByteSet> trackHover{};
  ByteSet filled;
  std::optional<ByteSet> filledHover{};
  std::optional<ByteSet> span{};
  std::optional<ByteSet> spanHover{};
  int options = 0;  // bit 0: the track and filled images keep their own margins
};

// The windowless slider: an integer position between a minimum and a maximum, shown as a
// thumb on a thin track filled up to it. The thumb is dragged in whole value steps counted
// from where the press was; the arrow keys and the wheel step by the line step (up, left and
// a wheel turned away from the user toward the minimum), PageUp and PageDown by the page step.
// Changes by the mouse raise the mouse-changed routine, changes by keys and wheel the
// step-changed routine, each with [host window, component index, position] and only when the
// position changed.
//   idle --hover notice--> hovered --press on the thumb--> dragging
//   dragging --button up | leave notice--> idle (the capture is released)
class Slider : public UiControl {
 public:
  // The component index: the one it has when it is created already, 0 when the window is
  // not a registered library window.
  int Create(HWND host, const SliderCreateOptions& options = {});

  // With a value that differs: stores it held to the range, places the thumb and redraws.
  // Raises nothing. Answers the position.
  int Position(std::optional<int> value = std::nullopt);
  int GetMaximum() const { return state.maximum; }
  int GetMinimum() const { return state.minimum; }
  // Stored only: the thumb and the position stay until the next layout or step.
  void SetMaximum(int value) { state.maximum = value; }
  void SetMinimum(int value) { state.minimum = value; }
  void SetStepChangedHandler(UserRoutine routine) { state.stepChanged = std::move(routine); }
  void SetMouseChangedHandler(UserRoutine routine) { mouseChanged = std::move(routine); }

  void LayoutTrack();
  void LayoutThumb();
  // Draws from the images from now on: the thumb takes the thumb image's size, and the
  // track runs the control's whole length. 1.
  int SetImages(const SliderImages& images);
  // The part under a point of the host window.
  int HitTest(int x, int y) const;

  // One line step toward the minimum (direction 1) or the maximum (0).
  void StepLine(int direction);
  // One page step toward the minimum (direction 1) or the maximum (0); with the jump option
  // and a point (host coordinates), the thumb jumps to the point instead.
  void StepPage(int direction, std::optional<POINT> point = std::nullopt, bool byMouse = false);
  // Moves the thumb by the pointer's way from the press, in whole value steps.
  void DragTo(LPARAM pointer, bool byMouse = false);

  // Stores each colour given and redraws.
  void SetColors(std::optional<COLORREF> thumbEdge, std::optional<COLORREF> trackTint = std::nullopt,
                 std::optional<COLORREF> filled = std::nullopt, std::optional<COLORREF> span = std::nullopt);
  int SpanStart(std::optional<int> value = std::nullopt);
  int SpanLength(std::optional<int> value = std::nullopt);
  // Back to the state of an object not yet created, but for the span colour and painter,
  // the mouse-changed routine, the end margin and the drawn sizes.
  void Reset();

  RECT TrackRect() const { return state.track; }
  RECT ThumbRect() const { return state.thumb; }
  bool IsHovered() const { return state.hover; }
  bool IsDragging() const { return state.dragging; }
  bool InImageMode() const { return state.imageMode; }
  int LineStep() const { return state.lineStep; }
  int PageStep() const { return state.pageStep; }
  SliderLook Look();

  // Only reasons 0 and 9 paint; a paint asked for while one runs is dropped.
  void Paint(PaintReason reason, intptr_t value1 = 0, intptr_t value2 = 0) override;

 protected:
  std::optional<intptr_t> HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  void DrawContent(GdipCanvas& canvas) override;

 private:
  // Holds the position to the range, places the thumb and raises the routine of the way the
  // change came when the position is not the old one.
  void Settle(int old, bool byMouse);
  void OnLeftButtonDown(LPARAM lParam);
  void EndDrag();
  int TrackLength() const { return state.track.right - state.track.left; }

  // What a destroy or Reset takes back to 0.
  struct State {
    int position = 0;
    int maximum = 0;
    int minimum = 0;
    int lineStep = 0;
    int pageStep = 0;
    int thumbWidth = 0, thumbHeight = 0;
    bool vertical = false;
    bool panel = false;
    UserRoutine stepChanged;
    bool imageMode = false;
    RECT track{}, thumb{};
    bool hover = false;
    bool dragging = false;
    int pressX = 0, pressY = 0;
    int pressedPart = kSliderNone;
    COLORREF thumbEdgeColor = 0, trackTint = 0, filledColor = 0;
    bool painting = false;
    bool jump = false;
    int spanStart = 0, spanLength = 0;
    int positionAtPress = 0;
    RECT thumbAtPress{};
  };
  State state;
  StatePainter trackPainter, thumbPainter, filledPainter;
  // Kept through a destroy.
  COLORREF spanColor = 0xFFFFFF;
  StatePainter spanPainter;
  UserRoutine mouseChanged;
  int endMargin = 15;
  int trackThickness = 4, filledThickness = 4, thumbDiameter = 10, hoverThumbDiameter = 12;
};
