#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <optional>
#include <string>

#include "app/shell/event_args.h"
#include "ui/controls/ui_control.h"
#include "ui/core/font_record.h"
#include "ui/drawing/gdip_canvas.h"
#include "ui/drawing/memory_stream.h"

// The bar colour of the progress bar created last; the pill's first fill gradient starts
// from it.
extern COLORREF ProgressBarColor;

// The fill colour a bar has when given none: RGB(34, 202, 221).
inline constexpr COLORREF kProgressBarDefaultColor = 14535202;

enum ProgressBarShape : int {
  kProgressRounded = 0,
  kProgressRectangle = 1,
  kProgressPill = 2,
};

// The settings of ProgressBar::Create; what is not given takes the default noted.
struct ProgressBarCreateOptions {
  ControlPlacement place{};  // 150 x 16
  int minimum = 0;  // kept only: the fill and the percentage count from 0
  int maximum = 100;
  int position = 0;
  COLORREF trackColor = 0xFFFFFF;
  int trackAlpha = 50;
  COLORREF barColor = kProgressBarDefaultColor;
  int barAlpha = 150;
  COLORREF borderColor = 0;
  bool showText = false;
  int shape = kProgressRounded;
  // 1, 2, 3: a glow image sweeps the filled part every two seconds; anything else: none.
  int lightStyle = 0;
  std::string textFormat = "$%";
  // Both ends given: the fill runs from one to the other; without the end, the bar colour.
  COLORREF gradientStart = 0;
  std::optional<COLORREF> gradientEnd{};
  // The track ends in its own opaque colour and the final outline is 2 pixels, opaque.
  bool solidStyle = false;
  int finalOutline = 0;  // above 0: the shape is outlined again over the fill
};

// What DrawProgressBar draws: a bar's values and the font of its text.
struct ProgressBarLook {
  int maximum = 100;
  int position = 0;
  bool showText = false;
  COLORREF trackColor = 0xFFFFFF;
  int trackAlpha = 50;
  COLORREF barColor = kProgressBarDefaultColor;
  int barAlpha = 150;
  COLORREF borderColor = 0;
  int shape = kProgressRounded;
  bool solidStyle = false;
  int finalOutline = 0;
  std::string textFormat = "$%";
  FontRecord font{};  // an empty name is the library's font, a size below 1 is 12
  std::optional<COLORREF> gradientStart{}, gradientEnd{};  // a two-colour fill needs both
};

// The filled width of a bar: the position, held to [0, maximum], times the width over the
// maximum, to the nearest pixel. Nothing for a maximum of 0 or less.
int ProgressBarFillWidth(int position, int maximum, int width);
// The position, held to [0, maximum], in whole percent to the nearest; 0 for a maximum of 0
// or less.
int ProgressBarPercent(int position, int maximum);
// The text shown for a percentage: every "$" of the format replaced by it; an empty format
// is the percentage followed by "%".
std::string ProgressBarText(const std::string& format, int percent);

// Draws a bar into (x, y, width, height) of the canvas: outline, track, fill, the outline
// again when asked, and the percentage text. The canvas's clip is as it was afterwards.
void DrawProgressBar(GdipCanvas& canvas, int x, int y, int width, int height, const ProgressBarLook& look);

// The windowless bar showing a position between 0 and a maximum, in one of three shapes,
// with an optional percentage text and an optional light that sweeps across the filled
// part. It takes no mouse or key input. The light runs between a show and a hide: every two
// seconds a sweep starts unless one runs, moving the light 5 pixels per 20 ms until it has
// passed the right edge.
class ProgressBar : public UiControl {
 public:
  // The component index: the one it has when it is created already, 0 when the window is
  // not a registered library window.
  int Create(HWND host, const ProgressBarCreateOptions& options = {});

  // Each given value is stored; nothing repaints, the light image is not reloaded, no timer
  // starts or stops and ProgressBarColor stays. Answers the light style.
  struct Appearance {
    std::optional<COLORREF> barColor;
    std::optional<int> barAlpha;
    std::optional<COLORREF> borderColor;
    std::optional<bool> showText;
    std::optional<int> shape;
    std::optional<int> lightStyle;
  };
  int SetAppearance(const Appearance& appearance);

  // Without a value: the position. With one held to [0, maximum] that differs from it:
  // stores it, redraws, then raises the position-changed routine with [host window,
  // component index, new position]. Answers the position.
  int Position(std::optional<int> value = std::nullopt);
  int GetMaximum() const { return state.maximum; }
  int GetMinimum() const { return state.minimum; }
  // Stores it (below 0 as 0); a position past it becomes it, without the event. Redraws.
  int SetMaximum(int maximum);
  void SetPositionChangedHandler(UserRoutine routine) { state.positionChanged = std::move(routine); }
  // Stores the format when given; no repaint. Answers the format held.
  std::string TextFormat(std::optional<std::string> format = std::nullopt);
  // Stops both timers; every value but the text format and the gradient becomes 0.
  void Reset();

  // Draws the light over the filled part, cut to it; nothing without a light image.
  void DrawLight(GdipCanvas& canvas);

  int LightStyle() const { return state.lightStyle; }
  int LightX() const { return state.lightX; }
  int LightWidth() const { return state.lightWidth; }
  int LightHeight() const { return state.lightHeight; }
  // 0 when it does not run.
  UINT_PTR LightTimerId() const { return state.lightTimer; }
  UINT_PTR SweepTimerId() const { return state.sweepTimer; }
  ProgressBarLook Look();

  // Only reasons 0 and 9 paint; a paint asked for while one runs is dropped.
  void Paint(PaintReason reason, intptr_t value1 = 0, intptr_t value2 = 0) override;
  void OnTimer(HWND window, UINT message, UINT_PTR timerId, DWORD time) override;

  // Milliseconds between sweeps, between sweep steps, and the pixels of one step.
  static constexpr int kLightInterval = 2000;
  static constexpr int kSweepInterval = 20;
  static constexpr int kSweepStep = 5;

 protected:
  std::optional<intptr_t> HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  void DrawContent(GdipCanvas& canvas) override;

 private:
  void LoadLight();
  void StartLightTimer();
  void StopTimers();

  // What a destroy or Reset takes back to 0.
  struct State {
    int maximum = 0;
    int minimum = 0;
    COLORREF barColor = 0;
    int barAlpha = 0;
    bool showText = false;
    int shape = 0;
    int position = 0;
    UserRoutine positionChanged;
    COLORREF borderColor = 0;
    int lightStyle = 0;
    UINT_PTR lightTimer = 0;
    UINT_PTR sweepTimer = 0;
    int lightX = 0;
    int lightWidth = 0;
    int lightHeight = 0;
    COLORREF trackColor = 0;
    int trackAlpha = 0;
    bool painting = false;
  };
  State state;
  StreamImage lightImage;
  // Kept through a destroy.
  std::string textFormat = "$%";
  COLORREF gradientStart = 0;
  COLORREF gradientEnd = 0;
  bool singleColourFill = true;
  bool solidStyle = false;
  int finalOutline = 0;
};
