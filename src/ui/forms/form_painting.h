#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/text.h"
#include "ui/core/form_presenter.h"
#include "ui/drawing/memory_dc.h"
#include "ui/forms/form_message.h"

class SkinForm;

// Painting and presenting the form, in two stages. The background cache holds the skin:
// host backdrop, background, icon, caption and the form's draw hook. The composite is that
// cache with the control surfaces in z-order, the top layer and the embedded windows over it,
// composed whole or only where something changed (form_composition.h). A layered window
// shows the composite with per-pixel alpha, any other gets it copied; both go through the
// form presenter (form_presenter.h). Most messages only mark a paint as pending and leave
// the work to the next WM_PAINT, so that the form paints no more often than needed.
class FormPainting {
 public:
  // Reset with the window.
  struct State {
    MemoryDc backgroundCache;  // "Fcsx_bjcj"
    MemoryDc composite;        // "Fcsx_gycj"
    // Instead of the cache, a plain ground's one pixel at full alpha (FormBackground::TakePlainGround).
    MemoryDc plainGround;
    int plainGroundAlpha = -1;  // the alpha plainGroundBlended was made for
    uint32_t plainGroundBlended = 0;
    bool paintPending = false;
    bool layered = false;  // presented with per-pixel alpha
    bool firstShowPending = false;
    bool firstShowDone = false;  // "Fc_Ckscxswc" says it to other windows
    bool restoringFromMinimize = false;  // the window comes back from the taskbar
    bool surfacesReleased = false;       // hidden: the controls paint again at the show
    std::vector<RECT> pendingPresent;    // changed since the last present, window coordinates
  };
  // Kept when the window goes.
  struct Kept {
    bool paintSuppressed = false;  // a form that is not layered paints only once it was first sized
    bool layeredStyleFlag = false;  // what SetLayered last gave the window's style
  };

  explicit FormPainting(SkinForm& form) : form_(form) {}
  FormPainting(const FormPainting&) = delete;
  FormPainting& operator=(const FormPainting&) = delete;

  const State& state() const { return state_; }
  const Kept& kept() const { return kept_; }
  void Reset() { state_ = {}; }

  // ---- The background cache ----
  // Rebuilds the background cache (host backdrop, skin, icon, caption, the form's draw hook);
  // with paintComponents every visible control repaints its surface; with present the window
  // is composed and presented.
  void Redraw(bool present = false, bool paintComponents = false);
  HDC GetBackgroundCacheDC() const { return state_.backgroundCache.Dc(); }
  const MemoryDc& BackgroundCache() const;
  // The last rebuild found a plain ground and kept its pixel instead of a cache.
  bool HasPlainGround() const { return static_cast<bool>(state_.plainGround); }
  // Sets the area of the picture to the plain ground at the alpha, replacing what was there.
  void FillPlainGround(const MemoryDc& picture, const RECT& area, int alpha);
  // Excludes every in-use, visible top-level component from the DC's clip; the component count.
  int ExcludeComponentsFromClip(HDC dc);
  // Intersects the DC's clip with every top-level component's rectangle; the component count.
  int IntersectClipWithComponents(HDC dc);

  // ---- Composing and presenting ----
  // Rebuilds (unless rebuild is given as false) and presents.
  void Refresh(std::optional<bool> rebuild = std::nullopt);
  // WM_PAINT with the private code 5: composes and presents without rebuilding.
  void RepaintFromCache(HWND window);
  // Any other WM_PAINT; the first handles the first show.
  void OnPaint(HWND window, HDC paintDc);
  // What a WM_PAINT with the private code 5 does, without the message: composes and presents
  // when a change is pending, else puts the stored picture back.
  void PresentAgain();
  // Copies the DC over the client area of the stored composite.
  void CopyDCToComposite(HDC dc);
  const MemoryDc& Composite() const;
  MemoryDc& MutableComposite();
  // 1 when the composite's pixel is 0 (transparent black).
  int IsCompositePixelEmpty(int x, int y);
  // The colour of the form's picture at the point; -1 without a valid registry index.
  int GetCompositePixelColor(int x, int y);
  // The form's picture scaled to width x height and encoded (default BMP); empty on failure.
  ByteSet SnapshotToImage(const std::string& format = {}, std::optional<int> width = std::nullopt,
                          std::optional<int> height = std::nullopt);

  // ---- Presents gathered over a batch of messages ----
  // Where the form's picture goes, from what the form knows of itself: its layered flag,
  // and its owner when it is embedded.
  PresentTarget Target() const;
  // Shows an area of the form's window again (ComponentHost::InvalidateArea): marked for the
  // end of the batch, or composed and presented now where it goes. Nothing before the first
  // show.
  void PresentArea(const RECT& area);
  // The area (window coordinates) changed: it reaches the screen with the next present of
  // what is pending, with every other area changed meanwhile.
  void MarkPresentPending(const RECT& area);
  bool HasPendingPresent() const { return !state_.pendingPresent.empty(); }
  // Composes each pending area and presents their union once.
  void PresentPending();
  // The whole picture was just presented: what was pending went with it.
  void DropPendingPresent();

  // ---- Layered presentation ----
  bool IsLayered() const { return state_.layered; }
  void SetLayeredFlag(bool layered) { state_.layered = layered; }
  // Switches per-pixel-alpha presentation on or off, then refreshes.
  void SetLayeredMode(bool layered);
  // Sets or clears WS_EX_LAYERED on the window (the form's own when null); answers the flag.
  bool SetLayered(HWND window = nullptr, std::optional<bool> layered = std::nullopt, bool redraw = false);
  void UpdateLayeredFromCache(const RECT& rect);
  // 1 when the window long changed, 0 when it already had the value.
  static int ModifyWindowLong(HWND window, int index, LONG_PTR removeBits, LONG_PTR addBits, UINT swpFlags = 0);

  // ---- When to paint ----
  bool IsPaintPending() const { return state_.paintPending; }
  void MarkPaintPending();
  bool IsFirstShowPending() const { return state_.firstShowPending; }
  bool IsFirstShowDone() const { return state_.firstShowDone; }
  // A new window has its first show before it.
  void ExpectFirstShow() {
    state_.firstShowPending = true;
    state_.firstShowDone = false;
  }
  // Its first show handled: the window says so through "Fc_Ckscxswc" too.
  void EndFirstShow(HWND window);
  void SuppressPaint(bool suppressed) { kept_.paintSuppressed = suppressed; }
  // What a move or a resize makes the form, its host or its embedded windows repaint.
  void AfterMove(HWND window);
  void AfterResize(HWND window);
  // WM_QUERYOPEN: the window comes back from the taskbar with its embedded windows.
  void BeginRestoreFromMinimize(HWND window);
  // The pictures other windows read through the properties go (the window goes).
  void ReleasePictures();

  // ---- Messages ----
  FormAnswer OnPaintMessage(const FormMessage& m);
  FormAnswer OnEraseBackground(const FormMessage& m);
  // A control or a host changed what lies behind the form: the next paint rebuilds.
  FormAnswer OnBackgroundChanged(const FormMessage& m);
  FormAnswer OnShowWindowMessage(const FormMessage& m);
  // WM_SHOWWINDOW's own part: hides or shows embedded children, frees or rebuilds the cache.
  void OnShowWindow(HWND window, bool show, LPARAM status);

 private:
  // A paint: with a pending change, rebuilt (or from the cache only) and presented; else the
  // stored picture is put back.
  void Paint(HWND window, HDC paintDc, bool fromCache);
  // Paints the plain ground's pixel for the current colour.
  void KeepPlainGround(HWND window);
  // Every control of the window lets its surface go.
  static void ReleaseComponentSurfaces(HWND window);
  friend struct FormTestAccess;

  SkinForm& form_;
  State state_;
  Kept kept_;
};

// Marks an area of a form's window as changed (see FormPainting::MarkPresentPending); false
// for a window without a form object, which the caller presents at once.
bool MarkPresentPending(HWND window, const RECT& area);

// The target of a window presented layered or not; an embedding owner (or nullptr) is taken
// when the window itself is not layered and the owner is.
PresentTarget PresentTargetOf(HWND window, bool layered, HWND embeddingOwner);
// Presents, for every form of the thread, what changed since its last present. The message
// loops call it when the queue is empty; a caller that needs the screen now calls it as well.
void PresentPendingNow();
