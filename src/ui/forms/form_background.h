#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/shell/text.h"
#include "ui/core/component_host.h"
#include "ui/drawing/gdip_canvas.h"
#include "ui/drawing/memory_dc.h"
#include "ui/drawing/state_painter.h"
#include "ui/forms/form_message.h"

class SkinForm;
struct FormSettings;

// A colour value that stands for "no colour".
inline constexpr COLORREF kNoColor = 0xFFFFFFFF;

// One picture laid over the form's background.
struct ImageLayer {
  StatePainter painter;
  int x = 0, y = 0, width = 0, height = 0;
  int kind = 0;              // 0 image bytes, 1 device context
  HDC sourceDc = nullptr;    // the caller's; not owned
  int sourceWidth = 0, sourceHeight = 0;
  int alpha = 255;
};

// What SkinForm::SetBackground changes; what is not given stays as it is.
struct BackgroundChange {
  std::optional<COLORREF> color{};
  std::optional<int> alpha{};
  std::optional<ByteSet> imageBytes{};  // given empty: the image is removed
  std::optional<int> imageMode{};
  bool crossFade = false;               // show the change as a cross-fade
  std::optional<int> interval{};        // ms per cross-fade step; 60
};

// Starts a window timer, as SetTimer without a procedure does: the timer id, 0 on failure.
using WindowTimerRoutine = UINT_PTR (*)(HWND window, UINT_PTR id, UINT interval);
void SetWindowTimerRoutineForTesting(WindowTimerRoutine routine);  // nullptr: the system's

// The form's skin: the background colour, alpha and image with its mode (whole, or sliced by
// nine-grid guides), the pictures laid over it, the cross-fade from one background to the
// next, the rounded window region, and the painting of all of it with the border's lines
// into the background cache.
class FormBackground {
 public:
  struct CrossFade {
    UINT_PTR timerId = 0;
    int alpha = 0;     // of the next step
    bool running = false;
    int shownAlpha = 0;  // of the step on show
    MemoryDc source;   // the previous background
  };
  // Reset with the window.
  struct State {
    COLORREF color = 0;
    int alpha = 0;
    ByteSet imageBytes;
    int imageMode = 0;
    bool sliced = false;  // the image carries nine-grid guides and is painted by the painter
    StatePainter painter;
    MemoryDc image;  // the decoded image
    int imageWidth = 0, imageHeight = 0;
    std::vector<ImageLayer> layers;
    CrossFade crossFade;
    // The background cache holds the ground at full alpha; the alpha is applied when composing.
    bool groundAtFullAlpha = false;
  };
  // Kept when the window goes.
  struct Kept {
    int imageX = 0, imageY = 0;  // where the image stands in its decoded picture
    bool keepGroundAtFullAlpha = false;
  };

  explicit FormBackground(SkinForm& form) : form_(form) {}
  FormBackground(const FormBackground&) = delete;
  FormBackground& operator=(const FormBackground&) = delete;

  const State& state() const { return state_; }
  const Kept& kept() const { return kept_; }
  void Reset() { state_ = {}; }

  // ---- Settings ----
  // The image (the mode 0 without one), the colour (none) and the alpha (255) as given.
  void TakeSettings(const FormSettings& settings);
  // An embedded form's: its mode stays without an image.
  void TakeEmbedSettings(const ByteSet& image, int mode, COLORREF color, int alpha);
  // A plain picture on a form that is not layered fades into its own sampled colour, which
  // fills the rest of the window; leftBand as FeatherImageEdges takes it.
  void FeatherPlainBackground(std::optional<int> leftBand = std::nullopt);
  // Decodes the image into its picture at the offset; bytes that do not decode leave a
  // picture of the previous size with nothing in it.
  void PrepareBackgroundImage(const ByteSet& bytes);

  // ---- Changes ----
  void SetBackground(const BackgroundChange& change);
  // The mode (0 when not given); with refresh the form is refreshed.
  void SetBackgroundImageMode(std::optional<int> mode, bool refresh = false);
  // Applies from the next time the image is prepared.
  void SetBackgroundImageOffset(int x, int y);
  COLORREF Color() const { return state_.color; }
  int Alpha() const { return state_.alpha; }
  // For a form whose alpha changes often: while its ground is one plain colour with nothing
  // drawn over it (no image, layers, shadow, visible border lines, caption, icon or draw
  // hook) the cache keeps it at full alpha and an alpha change only composes and presents
  // again. Any other ground is painted at its alpha as before.
  void KeepGroundAtFullAlpha(bool keep) { kept_.keepGroundAtFullAlpha = keep; }
  // The alpha the background cache is composed with: 255 unless it holds the ground at full alpha.
  int CacheAlpha() const;
  // Whether the ground about to be painted is one colour over the whole window with nothing
  // drawn over it (a kept ground, not rounded, without a draw hook): composing fills it in, so
  // no picture of the window's size keeps it. Notes the ground as kept at full alpha.
  bool TakePlainGround();

  // ---- Cross-fade: ten steps of the new background over the old one, one per timer tick ----
  // Starts the cross-fade timer from the background kept in the cross-fade's source; when no
  // timer can be had the new background is shown at once.
  void StartBackgroundCrossFade(int interval);
  void StepBackgroundCrossFade(int alpha);
  // One tick: the step, and after the last one the fade's end.
  void AdvanceBackgroundCrossFade();
  // Clears the three cross-fade properties, stops the timer and lets the old background go.
  void EndBackgroundCrossFade();
  HDC CrossFadeSourceDc() const { return state_.crossFade.source.Dc(); }
  CrossFadeView CrossFadeNow() const;
  // The window goes: its timer stops and both pictures are released.
  void StopCrossFade(HWND window);

  // ---- Image layers: drawn over the background in list order ----
  // The number of layers after adding.
  int AddImageLayer(const ByteSet& bytes, int x, int y, std::optional<int> width = std::nullopt,
                    std::optional<int> height = std::nullopt, std::optional<int> alpha = std::nullopt,
                    bool redraw = false);
  // The DC stays the caller's.
  int AddDCLayer(HDC source, int sourceWidth, int sourceHeight, int x, int y, std::optional<int> width = std::nullopt,
                 std::optional<int> height = std::nullopt, std::optional<int> alpha = std::nullopt,
                 bool redraw = false);
  // 1, or 0 for an index outside 1..layer count (the first when not given).
  int MoveImageLayer(std::optional<int> index = std::nullopt, std::optional<int> x = std::nullopt,
                     std::optional<int> y = std::nullopt, std::optional<int> width = std::nullopt,
                     std::optional<int> height = std::nullopt, std::optional<bool> redraw = std::nullopt);
  void ClearLayers() { state_.layers.clear(); }

  // ---- Region and canvases ----
  // The rounded window region of a form that is not layered (per-pixel alpha shapes a
  // layered window by itself).
  void ApplyWindowRegion();
  // Mode 0 (or none) reads; any other mode is stored and the form refreshed. -1 for a
  // window that is not registered.
  int BrushFlattenMode(HWND window = nullptr, std::optional<int> mode = std::nullopt,
                       std::optional<bool> redraw = std::nullopt);

  // ---- Painting ----
  // Paints the skin into the background cache through the canvas bound to it: the fill,
  // the image by its mode, the layers, the shadow of a layered form and the border's lines.
  void PaintSkin(GdipCanvas& canvas);

  // ---- Messages ----
  // The cross-fade's tick; another timer is not this part's.
  bool OnCrossFadeTimer(const FormMessage& m);
  FormAnswer OnColorQuery(const FormMessage& m);
  FormAnswer OnAlphaQuery(const FormMessage& m);

 private:
  friend struct FormTestAccess;

  // The image bytes, whether they carry nine-grid guides (the painter then draws them), and
  // the mode; without bytes the mode is 0 unless it is kept.
  void StoreBackgroundImage(const ByteSet& bytes, int mode, bool keepModeWithoutImage);
  // Whether the ground about to be painted may stay at full alpha (see KeepGroundAtFullAlpha).
  bool GroundCanStayAtFullAlpha(bool shadowOn) const;

  SkinForm& form_;
  State state_;
  Kept kept_;
};
