#pragma once

#include <windows.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/event_args.h"
#include "ui/controls/control_records.h"
#include "ui/core/component_host.h"
#include "ui/core/font_record.h"
#include "ui/core/method_thunk.h"
#include "ui/core/ui_element.h"
#include "ui/drawing/gdip_canvas.h"
#include "ui/drawing/image_encoding.h"
#include "ui/drawing/memory_dc.h"
#include "ui/drawing/state_painter.h"

// The base of every windowless control: it lives on a form, is addressed by the form's
// window and its component index, draws into a surface of its own that the form composes,
// and presents only its own area.
class UiControl : public UiElement {
 public:
  UiControl() = default;
  ~UiControl() override;

  // ---- Creation and release ----
  // Registers the control on the form: its component index, the one it has when it is
  // registered already, 0 when the window is not a registered library window.
  int Create(HWND host, const ControlCreateOptions& options = {});
  // Sends the control WM_DESTROY: the destroyed event, then the release of its children,
  // surface, cursor and record.
  void CloseComponent();
  bool IsCreated() const { return componentIndex > 0 && HasHostWindow(); }

  // ---- Messages ----
  // The procedure every message to the component goes through: the message hook (before),
  // the filter, the class's own handling, the message hook (after), the default handling.
  intptr_t WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  // The default handling: 1 for every message it has no other answer for.
  intptr_t DefaultProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  // ---- Geometry, visibility, state (the redraw argument defaults to 1) ----
  int Left(std::optional<int> value = std::nullopt) { return Left(value, 1); }
  int Left(std::optional<int> value, int redraw);
  int Top(std::optional<int> value = std::nullopt) { return Top(value, 1); }
  int Top(std::optional<int> value, int redraw);
  int Width(std::optional<int> value = std::nullopt) { return Width(value, 1); }
  int Width(std::optional<int> value, int redraw);
  int Height(std::optional<int> value = std::nullopt) { return Height(value, 1); }
  int Height(std::optional<int> value, int redraw);
  // The scroll bar and the spin button disable their parts too.
  virtual int Disabled(std::optional<int> value = std::nullopt);
  // Setting answers what was applied: 0 while a hidden ancestor keeps the control hidden.
  int Visible(std::optional<int> value = std::nullopt) { return Visible(value, ShowRedraw::Present); }
  int Visible(std::optional<int> value, ShowRedraw redraw);
  // The same as typed calls, for the library's and the program's own code.
  bool IsVisible() { return Visible() != 0; }
  void SetVisible(bool shown) { Visible(shown ? 1 : 0); }
  bool IsDisabled() { return Disabled() != 0; }
  void SetDisabled(bool on) { Disabled(on ? 1 : 0); }
  // The second argument is the redraw flag. The text box keeps its own text.
  virtual std::string Text(std::optional<std::string> text = std::nullopt, std::optional<int> redraw = std::nullopt);

  // Moves and sizes the control and its children without drawing; renders when the size
  // changed. Ends with WM_MOVE (wParam 3), the notice a class that follows its place handles.
  void SetBounds(std::optional<int> x, std::optional<int> y, std::optional<int> width = std::nullopt,
                 std::optional<int> height = std::nullopt, bool repaintForm = false, bool render = false);
  // Moves and sizes the control, re-places its children, renders and repaints as asked
  // (repainting the form implies rendering).
  void ApplyBounds(std::optional<int> x = std::nullopt, std::optional<int> y = std::nullopt,
                   std::optional<int> width = std::nullopt, std::optional<int> height = std::nullopt,
                   bool repaintForm = true, bool render = true);
  // Moves and sizes without rendering; the children follow when asked.
  void Reposition(std::optional<int> x = std::nullopt, std::optional<int> y = std::nullopt,
                  std::optional<int> width = std::nullopt, std::optional<int> height = std::nullopt,
                  bool repaintForm = false, bool children = true) override;
  void Redraw() { Paint(PaintReason::Redraw); }
  void Render() { Paint(PaintReason::Render); }

  // ---- Background ----
  int32_t BackColor(std::optional<int32_t> color = std::nullopt, int redraw = 1);
  int BackAlpha(std::optional<int> alpha = std::nullopt, int redraw = 1);
  // Stores what is given without a repaint; answers the alpha.
  int SetBackground(std::optional<int32_t> color, std::optional<int> alpha);
  int GetBackAlpha() const { return state.backAlpha; }

  // ---- Focus ----
  bool IsFocused() const;
  bool IsHot() const;
  // Asks the form to focus the control (and, with activate, to bring its window forward);
  // whether the form accepted.
  bool SetFocus(bool activate);

  // ---- Clipping of the visible child components out of a paint in the control's own
  // coordinates ----
  void ExcludeChildrenFromClip(GdipCanvas& canvas) const;
  void ExcludeChildrenFromDc(HDC dc) const;

  // ---- Timers and fades ----
  // Both are window-less system timers; their one procedure finds the control by timer id
  // (the control keeps no thunks: everything else reaches it through its record).
  // Fades of one control share one timer; each tick draws one frame of every fade (alpha
  // +25, above 200 the opaque copy) and presents once. A disabled control fades nothing.
  // Takes the picture; false when it does not fade (the picture is then released).
  bool StartFade(MemoryDc picture, const FadeOptions& options = {});
  // Draws the next frame of fade n (1-based); false when it is finished or could not blend.
  bool DrawFadeFrame(int n);
  // One tick of every fade.
  void OnFadeTimer(HWND window, UINT message, UINT_PTR timerId, DWORD time) override;
  // Brings the running fade of the id to its final frame; the caller presents.
  void FinishFade(int id);
  // Brings every fade to its final frame, stops the fade timer and forgets the fades.
  void FinishFades();
  // 1-based; 0 when none.
  int FindFinishedFade() const;
  // The running fade of the id, 1-based; 0 when none.
  int FindFade(int id) const;
  const std::vector<FadeItem>& Fades() const { return state.fades; }
  UINT_PTR FadeTimerId() const { return state.fadeTimer; }
  // A timer whose ticks reach OnTimer; its id, 0 when the control is not registered or the
  // system refuses.
  UINT_PTR StartTimer(int interval);
  // Stops a timer of this control only; KillTimer's answer, 0 for any other id.
  int StopTimer(UINT_PTR id);

  // ---- Z-order ----
  // The form composes its components in z-order, first (lowest) to last, then its top layer
  // first to last, and hit-tests the other way round; nothing here repaints. A component
  // moves together with its descendants, which keep their order. A level is the form's
  // top-level components or one parent's children, in the order the form composes them; a
  // level change moves this one component and keeps every other place, earlier moves too.
  //   value >= 1: in front of the component at that position of the z-order list (a
  //               position past the end, or one in the control's own subtree: no change);
  //   below 1:    a LevelMode.
  // After a level change the parent's children list follows the new order. 1 when it ran,
  // 0 when refused (0, below -6, not registered, not in its level).
  int SetZOrder(int value);
  // Where a level change moves the control; the values are those SetZOrder takes. A child
  // takes the top-level modes as the sibling modes, a top-level control the other way.
  enum class LevelMode : int {
    TopFirst = -1,
    TopLast = -2,
    SiblingsLast = -3,
    SiblingsFirst = -4,
    OneUp = -5,  // none past the level's end
    OneDown = -6,
  };
  int SetZOrder(LevelMode mode) { return SetZOrder(static_cast<int>(mode)); }
  // The last value SetZOrder did not refuse at once.
  int ZOrderRequest() const { return zOrderRequest; }
  // Without apply: 1 when the control is in its form's top layer. With apply, on puts it at
  // the front of the top layer (under those put there before) unless it is there already,
  // and answers 1; off takes it out and answers 0. 0 when not registered.
  int TopLayer(bool on, bool apply);
  // The host's registry index, looked up again only when the one kept no longer names it.
  int GetRegistryIndex();

  // ---- Surface, painting and presenting ----
  // The paint operation: reasons 0 and 9 draw DrawContent into the surface; 9 presents.
  void Paint(PaintReason reason, intptr_t value1 = 0, intptr_t value2 = 0) override;
  // The surface for a paint, transparent where the paint draws: the one kept while the
  // control's size is unchanged, else a new one. During an invalidation only its area is
  // cleared and drawn (the DC is clipped to it). 0 when the control is hidden (a redraw then
  // presents once, so that its old picture leaves the screen) or not registered.
  HDC BeginPaint(PaintReason reason);
  // Paints the rectangle (control coordinates) again through the class's paint and presents
  // only that part of the form; the rest of the surface and of the screen stay. A control
  // without a surface of its size to mend is drawn whole.
  void Invalidate(const RECT& area);
  // Brings the control's area of the form's picture to the screen (during an invalidation,
  // only the invalidated part). Dropped before the form's first show and inside another
  // present of the same window.
  void Present();
  // Brings only a part (control coordinates) of the control's area to the screen, for a
  // change of a few pixels such as a caret.
  void PresentPart(const RECT& local);
  // A picture of the control's size, all transparent; the caller owns it.
  MemoryDc CreateSurfaceDc() const;
  // The current surface, 0 when none.
  HDC SurfaceDc() const;
  enum class SurfaceMerge { Copy = 0, PictureOver = 1, SurfaceOver = 2 };
  // Merges the caller's picture into the surface and presents; the picture is released by
  // those modes and left alone by any other value. A null picture only presents. False when
  // not registered.
  bool PutSurface(MemoryDc* picture, SurfaceMerge mode);
  // An encoded image of the control. Through its paint: the control's own drawing as PNG,
  // empty when the control is hidden and so does not paint. Otherwise: its area of the form's
  // picture, scaled to the size asked for, in the format asked for (PNG by default).
  ByteSet Snapshot(const std::string& format = {}, std::optional<int> width = std::nullopt,
                   std::optional<int> height = std::nullopt, bool throughPaint = false);
  // Whether a WM_PAINT of the form is pending.
  bool HasPendingUpdate() const;
  // True while a paint is asked to produce the capture instead of drawing.
  bool CaptureRequested() const { return state.captureRequested; }

  // ---- Fonts and properties ----
  // Sets the control's own font: in its record, or, while it has none, kept until the record
  // takes it. A family not given is the library's font; a size below 1 is the default font's;
  // the rest stays when not given.
  // The class hears of it (kFontNotice) when anything was given.
  void SetFont(const FontSettings& settings = {});
  // The same in the library's font family whatever is named, with a glow radius of 2 when
  // none is given.
  void SetFontAttributes(const FontSettings& settings = {});
  // The font the control draws with: its record's font, else the font table's entry for its
  // window and kind, the font it was given before its record had one, the form's font, the
  // default font, in that order. The first two become the record's font. Always complete.
  FontRecord GetFont();

  // A stock cursor is shared; one made from a file or bytes, or handed over, is the
  // control's own and is destroyed when it is replaced. Over the form's hot control the new
  // cursor shows at once. False, with the old cursor kept, when none can be made.
  bool SetCursor(int stockKind);
  bool SetCursorFromFile(const std::string& path);
  // One byte names a stock cursor; more are the bytes of a cursor file.
  bool SetCursorFromBytes(const std::vector<uint8_t>& bytes);
  // The control takes the cursor over.
  bool SetCursorHandle(HCURSOR handle);
  void ClearCursor();
  HCURSOR GetCursor() const { return state.cursor; }

  // A routine address that calls the control class's own operation of that number with the
  // given number of arguments; the same one on every call for a number. Empty when no slot
  // is left.
  const MethodThunk& GetMethodProc(int ownOperation, int argumentCount);
  // Takes the style as the control's background and border painter (its shadow style); the
  // old one is reset first unless kept. Redraws, or only renders.
  void SetStatePainter(const StatePainter& painter, bool repaint, bool keepShadowStyle = false);
  // Form client coordinates to the control's own.
  int ToLocalX(int x) const { return x - formX; }
  int ToLocalY(int y) const { return y - formY; }

  // ---- Other state ----
  void SetClosedHandler(UserRoutine routine) override { destroyedRoutine = std::move(routine); }
  const std::string& KindText() const { return state.kindText; }
  // Tag texts 1 to 3, kept for the application.
  std::string TagText(int which, std::optional<std::string> text = std::nullopt);
  intptr_t TagValue(std::optional<intptr_t> value = std::nullopt);
  bool WheelToParent() const { return state.wheelToParent; }
  bool PixelHitTest() const { return state.pixelHitTest; }
  bool ClickThrough() const { return state.clickThrough; }
  // A control with a background colour takes the mouse unless it lets clicks through: then
  // nothing is stored and the answer is 0. Otherwise stores what is given and answers the
  // pixel test.
  int SetMouseTransparency(std::optional<bool> pixelTest, std::optional<bool> passThrough);
  // The control's own font: its record's, or the one waiting for the record.
  const FontRecord& OwnFont();
  bool PassesMouseThrough() const override { return state.clickThrough; }
  bool TestsMouseByPixel() const override { return state.pixelHitTest; }
  void RefreshLook() override { Redraw(); }
  // Its record's font was set for it: a font waiting for the record gives way; the class
  // hears of it (OnFontNotice).
  void OnFontChanged() override;
  // The control's font changed (kFontNotice from outside answers the same).
  virtual void OnFontNotice() {}
  // The control was shown or hidden, by its own setting or an ancestor's (kVisibilityChanged
  // from outside answers the same, shown for wParam 1).
  virtual void OnVisibilityChanged(bool /*shown*/) {}

 protected:
  // The class's own handling of a message; a value ends the message there (the after-hook
  // and the default handling do not run).
  virtual std::optional<intptr_t> HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // What the paint operation draws, in local coordinates (0, 0, width, height). The base
  // fills its background colour when it has one with an alpha of 1 or more.
  virtual void DrawContent(GdipCanvas& canvas);
  // Whether DrawContent would leave the surface clear as things stand: such a control (a
  // container that only holds others) keeps no surface. The base always draws.
  virtual bool DrawsNothing() { return false; }
  // Raises a user event with [host window, component index, values...]; the routine's result,
  // nothing when no routine is found.
  std::optional<intptr_t> RaiseEvent(int event, std::initializer_list<intptr_t> values = {});

 private:
  void ReleaseComponent();
  void NotifyComponentHook(int event) const;
  // The form forgets the control as its focused and hot component.
  void LeaveFormInput() const;
  void ResetControlState();
  void DestroyOwnCursor();
  void ReplaceCursor(HCURSOR replacement, bool owned);
  // Shows the cursor at once while the control is the form's hot one.
  void ShowCursorIfHot();
  // The form's own cursor stays over all of its components.
  bool FormHasOwnCursor() const;
  void StoreFont(const FontSettings& settings, std::string name, int glowRadius);
  ComponentRecord* Record() const;
  // The surface is there, with the control's size.
  bool SurfaceFits() const;
  // Drawing on the surface lands only in the area, or anywhere without one.
  void ClipSurface(const std::optional<RECT>& area) const;
  // Composes the area (form client coordinates) of the form's picture and brings it to the
  // screen: the one road every present of a control takes, for a host that gathers
  // presents to take over.
  void PresentArea(const RECT& area);
  // Asks the form (no parent) or the parent component to show the control's new place.
  void RepaintContainer();
  // The parent's rectangle in host coordinates; the origin without a parent.
  POINT ParentOrigin() const;
  void OnSetFocusMessage(HWND window);
  void OnKillFocusMessage();
  void OnShowWindowMessage(WPARAM wParam, LPARAM lParam);
  void OnMoveMessage(WPARAM wParam, LPARAM lParam);
  intptr_t OnKeyMessage(int event, WPARAM key);

  // ---- Timers and fades ----
  // The fade timer stops and every picture is released.
  void DropFades();
  void StopFadeTimer();
  // Every timer of the control stops and leaves the process's table.
  void StopAllTimers();

  // What the control holds from its creation to its release; the release starts it again.
  struct State {
    std::vector<FadeItem> fades;
    UINT_PTR fadeTimer = 0;
    int32_t backColor = kNoBackColor;
    int backAlpha = 0;
    // A font given while the record has none; the record takes it (GetFont) unless the form
    // sets one first. The record's font is the one copy from then on.
    FontRecord unrecordedFont;
    std::deque<CachedMethodThunk> methodThunks;  // a deque: handed-out thunks stay in place
    WNDPROC savedHostProcedure = nullptr;
    HCURSOR cursor = nullptr;
    bool cursorOwned = false;
    HCURSOR cursorBeforeHover = nullptr;
    std::string kindText;
    std::string tagTexts[3];
    intptr_t tagValue = 0;
    bool wheelToParent = false;
    bool pixelHitTest = false;
    bool clickThrough = false;
    bool captureRequested = false;
    ByteSet captured;
    std::optional<RECT> paintArea;  // while an invalidation paints
  };
  State state;
  // The last z-order request outlives a release.
  int zOrderRequest = 0;
};

// Told of every creation (event 0) and release (event 1) of a control, with [host window,
// parent index, component index, kind, event]; the object is GetComponentObject's answer.
extern UserRoutine ComponentHook;
// Sees every message a control's default handling gets, with [window, message, wParam,
// lParam, component index]; its answer is not used.
extern UserRoutine ComponentMessageMonitor;

// The record's kind of a component; -1 when the window is not a registered library window,
// the index names no record, or the record is released.
int GetComponentKind(HWND window, int componentIndex);
// The control object of a component, nullptr unless the index names a live control.
UiControl* GetComponentObject(HWND window, int componentIndex);
// Records the component that gets the form's mouse input while a button is held (0: none).
// A cursor is shown with it: -1 stands for the horizontal-resize cursor.
void CaptureMouseForComponent(HWND window, int componentIndex, intptr_t cursor = 0);
// Lets the mouse go from whichever component of the window holds it.
void ReleaseComponentCapture(HWND window);
// The form's top-level components that are in use, in the order the form composes them
// (any not in its z-order list last, by index); empty for a window that is not a registered
// library window.
std::vector<int> GetTopLevelComponents(HWND window);
// The component at a 1-based position of the window's z-order list; 0 when there is none.
int GetZOrderEntry(HWND window, int position);
// The procedure of every control timer and fade timer: finds the control by the timer id and
// hands it the tick; a tick of a timer that has gone stops it.
void CALLBACK ControlTimerProc(HWND window, UINT message, UINT_PTR timerId, DWORD time);
// A window procedure that only calls DefWindowProc: what the form ends with while a component
// holds the focus that came from a native child window.
LRESULT CALLBACK DefaultWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
