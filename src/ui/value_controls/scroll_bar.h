#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <array>
#include <cstdint>
#include <optional>

#include "app/shell/event_args.h"
#include "ui/controls/ui_control.h"
#include "ui/drawing/argb_color.h"
#include "ui/drawing/memory_stream.h"
#include "ui/drawing/state_painter.h"
#include "ui/value_controls/hold_repeat.h"

// What a point of the bar lies on (the hit test and the hot part).
enum ScrollBarPart : int {
  kScrollPartNone = -1,
  kScrollPartThumb = 1,
  kScrollPartTrack = 2,
  kScrollPartFirstArrow = 3,
  kScrollPartSecondArrow = 4,
};

// What one scroll step does, and what a press acts on. Numbered apart from ScrollBarPart.
enum ScrollKind : int {
  kScrollNone = 0,
  kScrollThumbDrag = 1,
  kScrollLineBack = 2,  // the first arrow: one line step toward the minimum
  kScrollLineOn = 3,    // the second arrow: one line step toward the maximum
  kScrollPage = 4,      // the track: value 0 pages back, any other value on
  kScrollWheel = 5,     // value 0 steps back, any other value on
};

enum ScrollBarStyle : int {
  kScrollBarSquare = 0,   // rectangles, the chevron, filled arrow buttons
  kScrollBarRounded = 1,  // capsule track and thumb, the small solid arrow
};

// The settings of ScrollBar::Create.
struct ScrollBarCreateOptions {
  ControlPlacement place{};  // 14 x 100
  int minimum = 1, maximum = 100;
  int lineStep = 1, pageStep = 10;
  int position = 1;  // kept as given, not clamped
  COLORREF baseColor = 0;  // the default part colours derive from it
  bool fadeMode = false;   // drawn only while the pointer is over it, fading in and out
  int style = kScrollBarRounded;
  int arrowLength = 15;  // 0: no arrow buttons; below 0 counts as 0
  bool visible = true;
  // Drawn after every other component of the form; off for a bar that belongs to the
  // control it sits in (a text box's), which then covers it in the z-order as any child.
  bool inTopLayer = true;
};

// The colours of one arrow button (0xAARRGGBB).
struct ScrollArrowColors {
  ArgbColor pressedGradientStart = 0, pressedGradientEnd = 0;
  ArgbColor hotGradientStart = 0, hotGradientEnd = 0;
  ArgbColor hotPen = 0;
  ArgbColor fill = 0, pen = 0;  // the square style's idle button
  bool operator==(const ScrollArrowColors&) const = default;
};

// The part colours the vector drawing uses (0xAARRGGBB); 0 is transparent.
struct ScrollBarColors {
  ArgbColor trackPen = 0;  // outline of the square track with arrows
  ArgbColor trackFill = 0;
  ArgbColor thumbHotFill = 0;
  ArgbColor thumbHotGradientStart = 0, thumbHotGradientEnd = 0;
  ArgbColor thumbFill = 0;  // idle thumb, only without arrows
  ArgbColor thumbGradientStart = 0, thumbGradientEnd = 0;
  ArgbColor thumbPen = 0;
  ScrollArrowColors firstArrow, secondArrow;
  bool operator==(const ScrollBarColors&) const = default;
};

// The colours the bar takes from its base colour and style.
ScrollBarColors MakeDefaultScrollBarColors(COLORREF base, int style);

// The windowless vertical scroll bar (kind 14): a track, a thumb and, unless the arrow length
// is 0, an arrow button above and below the track. It lives in its form's top layer unless
// created out of it. Parts
// are laid out in float component coordinates; a press on an arrow or the track steps at once,
// again 150 ms later and then every 10 ms while the button is held over the form. The bar
// owns a timer and painters: it is not copied.
class ScrollBar : public UiControl {
 public:
  static constexpr int kFirstRepeatDelay = 150;  // ms from the press to the second step
  static constexpr int kRepeatInterval = 10;     // ms between the steps after it
  static constexpr int kFadeInterval = 20;       // ms per frame of a fade-mode fade
  static constexpr float kMinimumThumbLength = 10;

  ScrollBar() = default;
  ~ScrollBar() override;

  // The component index: the one it has when created already, 0 when the window is not a
  // registered library window (nothing is set then).
  int Create(HWND host, const ScrollBarCreateOptions& options = {});

  // With a position: stores the suppress flag when given, clamps the position into the
  // range, places the thumb and, unless redraw is false, redraws a visible bar. Never raises
  // the position-changed event. Answers the position.
  int Position(std::optional<int> position = std::nullopt, bool redraw = true,
               std::optional<bool> suppressNextEvent = std::nullopt);
  // Stores each value given; no clamping, no layout, no repaint.
  void SetRange(std::optional<int> minimum = std::nullopt, std::optional<int> maximum = std::nullopt,
                std::optional<int> lineStep = std::nullopt, std::optional<int> pageStep = std::nullopt,
                std::optional<int> position = std::nullopt, std::optional<int> wheelStep = std::nullopt);
  int GetMinimum() const { return state.minimum; }
  int GetMaximum() const { return state.maximum; }
  // Each stores when given and answers the value held; no repaint.
  int LineStep(std::optional<int> value = std::nullopt);
  int PageStep(std::optional<int> value = std::nullopt);
  int WheelStep(std::optional<int> value = std::nullopt);
  int GetWheelStep() const { return state.wheelStep; }
  // The next position-changed event is swallowed, then the flag clears itself. Stores when
  // given; answers the flag.
  bool SuppressEvents(std::optional<bool> flag = std::nullopt);

  // Thumb height; no layout, no repaint. Drawing lengthens a thumb below 10 for good.
  void SetThumbLength(int length);
  int GetThumbLength() const;
  // The track's and the control's height; the parts are laid out again.
  void SetTrackLength(int length);
  int GetArrowLength() const { return arrowLength; }

  // Track (0, 0, W, H), first arrow (0, 0, W, A), second arrow (0, H - A - 1, W, A), thumb
  // x 1 and width W - 2; the thumb's y and height stay.
  void LayoutParts();
  // Places the thumb for the position, counted from the minimum over the free length; its top
  // never stands above arrow length + 1, where an empty range puts it. A thumb drag puts
  // the thumb only where this places some position, and takes the position placed nearest.
  void LayoutThumb();
  // Track, first arrow, second arrow, thumb, each truncated toward zero.
  std::array<RECT, 4> GetPartRects() const;
  const Gdiplus::RectF& TrackRect() const { return state.track; }
  const Gdiplus::RectF& ThumbRect() const { return state.thumb; }
  const Gdiplus::RectF& FirstArrowRect() const { return state.firstArrow; }
  const Gdiplus::RectF& SecondArrowRect() const { return state.secondArrow; }

  // In component coordinates; both edges belong to a part; a part without size is never hit.
  int HitTestAt(int x, int y) const;
  // In host-window coordinates.
  int HitTest(int x, int y) const;

  // One scroll step of the kind (without a kind: the kind of the part under the host point
  // packed in value). Raises the position-changed event unless swallowed, for arrows, pages
  // and the wheel also when the position stays; a drag step that leaves it raises nothing
  // and answers 0 at once. Repaints. Answers 0 when the position is below the minimum or at
  // the maximum, else 1.
  int Scroll(intptr_t value, std::optional<int> kind = std::nullopt);
  // The grab point of a thumb drag from a packed host point; answers its component y.
  int BeginThumbDrag(LPARAM point);
  void EndThumbDrag() { state.dragMark = false; }
  bool DragMark() const { return state.dragMark; }

  // Called with [host window, component index, position].
  void SetPositionChangedHandler(UserRoutine routine) { state.positionChanged = std::move(routine); }
  // Called with [host window, component index] at every left-button release.
  void SetMouseUpHandler(UserRoutine routine) { mouseUp = std::move(routine); }

  // The track and thumb repaint on every call; the track only when it was not hot already.
  void SetHotPart(int part);
  int HotPart() const { return state.hotPart; }

  // The vector or painter drawing of the parts on a canvas bound to the bar's picture.
  void Draw(GdipCanvas& canvas);
  // Draws into a new picture and fades it in over the surface.
  void PaintWithFade();
  // Lays the parts out again, then paints and presents.
  void Redraw();

  void SetDefaultColors();
  const ScrollBarColors& Colors() const { return colors; }
  void SetColors(const ScrollBarColors& given, bool redraw);
  // Keeps a copy of each; a configured painter draws its part instead of the vector drawing.
  void SetPartPainters(const StatePainter& trackPainter, const StatePainter& thumbPainter,
                       const StatePainter& firstArrowPainter, const StatePainter& secondArrowPainter);

  void SetExtraValue(int value) { extraValue = value; }
  int ExtraValue() const { return extraValue; }
  // The bar's values back to those of a new bar once its component goes; style, arrow
  // length, colours, mouse-up routine, suppress flag and extra value stay.
  void OnDestroy();

  bool FadeMode() const { return state.fadeMode; }
  int Style() const { return style; }
  COLORREF BaseColor() const { return state.baseColor; }
  bool ButtonDown() const { return state.buttonDown; }
  int PressedKind() const { return state.pressedKind; }
  int GrabY() const { return state.grabY; }
  // The repeat timer and the interval it was last started with; 0 while none runs.
  UINT_PTR RepeatTimerId() const { return state.repeat.TimerId(); }
  int RepeatInterval() const { return state.repeat.Interval(); }

  void Paint(PaintReason reason, intptr_t value1 = 0, intptr_t value2 = 0) override;
  void OnTimer(HWND window, UINT message, UINT_PTR timerId, DWORD time) override;
  int Disabled(std::optional<int> value = std::nullopt) override;

 protected:
  std::optional<intptr_t> HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnVisibilityChanged(bool shown) override;
  void DrawContent(GdipCanvas& canvas) override { Draw(canvas); }

 private:
  void OnLeftButtonDown(LPARAM lParam);
  void OnLeftButtonUp();
  void StopRepeat() { state.repeat.Stop(*this); }
  // Ends a press without a release: the button counts as up, the capture and the timer go.
  void AbandonPress();
  int Clamped(int64_t value) const;
  // The track's length less both arrows and the thumb.
  int FreeLength() const;
  // Where the thumb's top may stand.
  double TopmostThumb() const;
  double LowestThumb() const;
  // The thumb's top for a position, and the position whose top stands nearest a thumb top.
  double ThumbTopFor(int64_t position) const;
  int64_t PositionAtThumb(double top) const;
  // The decoded arrow images of the current style, first (pointing up) and second.
  Gdiplus::GpImage* ArrowImage(bool first);
  void DrawTrack(GdipCanvas& canvas, int l, int m, int o, int t);
  void DrawThumb(GdipCanvas& canvas, int l, int o);
  // A configured painter over the part's height: pressed while held on it, hover while hot.
  void PaintPart(StatePainter& painter, GdipCanvas& canvas, int l, int o, const Gdiplus::RectF& part, bool hot);
  void DrawArrow(GdipCanvas& canvas, bool first, int l, int o);

  // What the bar holds from its creation to its destroy; the destroy starts it again.
  struct State {
    HWND boundWindow = nullptr;
    int grabY = 0;
    bool dragMark = false;
    bool buttonDown = false;
    int pressedKind = kScrollNone;
    int pageDirection = 0;
    COLORREF baseColor = 0;
    int minimum = 1;
    int maximum = 100;
    int position = 1;
    int lineStep = 1;
    int pageStep = 10;
    Gdiplus::RectF track{0, 0, 0, 0};
    Gdiplus::RectF thumb{0, 0, 0, 30};
    Gdiplus::RectF firstArrow{0, 0, 0, 0};
    Gdiplus::RectF secondArrow{0, 0, 0, 0};
    UserRoutine positionChanged;
    int hotPart = kScrollPartNone;
    int previousHotPart = 0;
    HoldRepeat repeat;
    bool layoutGuard = false;
    bool fadeMode = false;
    int wheelStep = 1;
    bool paintGuard = false;
    StatePainter firstArrowPainter, secondArrowPainter, trackPainter, thumbPainter;
  };
  State state;

  // Kept through a destroy: the look and what the application set apart from the values.
  int style = kScrollBarRounded;
  int arrowLength = 15;
  ScrollBarColors colors;
  UserRoutine mouseUp;
  bool suppressNext = false;
  int extraValue = 0;

  // Decoded once per style, not on every paint.
  DecodedImage firstArrowImage, secondArrowImage;
};
