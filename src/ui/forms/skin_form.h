#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/event_args.h"
#include "app/shell/text.h"
#include "ui/core/method_thunk.h"
#include "ui/core/ui_element.h"
#include "ui/drawing/gdip_canvas.h"
#include "ui/drawing/image_strip.h"
#include "ui/drawing/memory_dc.h"
#include "ui/drawing/memory_stream.h"
#include "ui/drawing/state_painter.h"
#include "ui/forms/caption_button_bar.h"

// A colour value that stands for "no colour".
inline constexpr COLORREF kNoColor = 0xFFFFFFFF;
// Defaults of the form's border.
inline constexpr int kDefaultResizeBand = 3;
inline constexpr int kRoundedBorderWidth = 2;
inline constexpr int kRoundedClipRadius = 5;

// Played on the first paint.
enum ShowAnimationKind : int {
  kShowNone = 0, kShowZoomIn, kShowFadeIn, kShowZoomInRecoil, kShowUnfoldFromLeft, kShowUnfoldFromRight,
  kShowUnfoldFromBottom, kShowUnfoldFromTop, kShowUnfoldFromMiddleRow, kShowUnfoldFromMiddleColumn, kShowFlip,
  kShowInstant,
};

// Played when the form closes.
enum CloseAnimationKind : int {
  kCloseNone = 0, kCloseShrinkToCentre, kClosePulse, kCloseFadeOut, kCloseCollapseToMiddleRow, kCloseRollUp,
  kCloseRollDown, kCloseFoldLeft, kCloseFoldRight, kCloseCollapseToMiddleColumn, kCloseFlip, kCloseSwitchOff,
};

// Which caption buttons a form has.
enum CaptionButtonFlags : int {
  kCaptionClose = 1,
  kCaptionMaximize = 2,  // also lets a double click in the caption zone maximise and restore
  kCaptionMinimize = 4,
  kCaptionMenu = 8,
  kCaptionSkin = 16,
};

// Called once per dropped file, with the name as program text and the component under the
// drop point (0: the form itself).
using FileDropRoutine = std::function<void(HWND form, const std::string& fileName, int hotComponent)>;

// One picture laid over the form's background.
struct ImageLayer {
  StatePainter painter;
  int x = 0, y = 0, width = 0, height = 0;
  int kind = 0;              // 0 image bytes, 1 device context
  HDC sourceDc = nullptr;    // the caller's; not owned
  int sourceWidth = 0, sourceHeight = 0;
  int alpha = 255;
};

// A callback thunk made once for one of the form's own operations.
struct CachedMethodThunk {
  int ownOperation = 0;
  MethodThunk thunk;  // empty when it could not be made; kept so that it is not tried again
};

// The settings a form takes whether it creates its window or takes an existing one over;
// what is not given takes the default noted.
struct FormSettings {
  HWND owner = nullptr;
  ByteSet backgroundImage;
  std::optional<int> imageMode;            // 0; 0 whenever the image is empty
  std::optional<COLORREF> backgroundColor; // kNoColor
  std::optional<int> backgroundAlpha;      // 255
  std::optional<bool> draggable;           // true
  bool resizable = false;
  bool mouseTransparent = false;
  bool boundToOwner = false;               // only with an owner
  std::optional<bool> layered;             // true
  const StatePainter* shadowStyle = nullptr;
  bool rounded = false;
  COLORREF borderColor = 0;
  bool clipToRegion = false;
  int showAnimation = kShowNone;
  int closeAnimation = kCloseNone;
  std::optional<bool> captionShown;        // true
  ByteSet captionIcon;
  int captionButtons = 0;                  // CaptionButtonFlags
  int captionButtonStyle = 0;
  int borderVariant = 0;
  int captionHeight = 0;                   // 0: no caption zone (-1)
  bool acceptFiles = false;
  int borderAlpha = 0;                     // Create turns 0 into 255; a take-over keeps it
  COLORREF innerBorderColor = 0;
  int innerBorderAlpha = 0;
  int cornerRadius = 0;
  Gdiplus::RectF iconRect{};
  std::optional<int> resizeBand;           // 3
};

// What SkinForm::Create takes besides: the window's place, look and class. An owner that is
// no window counts as none; bound to it, x and y are offsets from it.
struct FormCreateOptions : FormSettings {
  std::optional<int> x, y;                 // not given: centred (on the owner, else the work area)
  std::optional<int> width, height;        // 420 x 300
  std::optional<bool> visible;             // true
  std::string title;
  bool modal = false;
  UserRoutine createHandler;               // [window], after WM_CREATE has been handled
  bool topmost = false;
  std::optional<bool> inTaskbar;           // true: app window; false: tool window
  std::string iconResourceName;            // empty: the program's own icon
  int iconSize = 0;                        // 0: 32
  int iconImageType = IMAGE_ICON;
  std::string className;                   // empty: "toviWindow_" + registry index
  DWORD style = 0;                         // 0: chosen from modal and visible
};

// What SkinForm::SetBackground changes; what is not given stays as it is.
struct BackgroundChange {
  std::optional<COLORREF> color;
  std::optional<int> alpha;
  std::optional<ByteSet> imageBytes;  // given empty: the image is removed
  std::optional<int> imageMode;
  bool crossFade = false;             // show the change as a cross-fade
  std::optional<int> interval;        // ms per cross-fade step; 60
};

// SkinForm::TakeOverWindow takes the shared settings alone; the owner is stored as given.
using TakeOverOptions = FormSettings;

// The optional settings of SkinForm::TakeOverChildWindow.
struct EmbedOptions {
  HWND parent = nullptr;                   // used only to re-parent a popup window
  ByteSet backgroundImage;
  int imageMode = 0;
  std::optional<COLORREF> backgroundColor; // kNoColor
  int backgroundAlpha = 0;
  bool draggable = false;
  bool resizable = false;
  const StatePainter* shadowStyle = nullptr;
  bool rounded = false;
  COLORREF borderColor = 0;
  int captionButtons = 0;
  int captionButtonStyle = 0;
  int borderVariant = 0;
  bool clipToRegion = false;
  int captionHeight = 0;                   // 0: no caption zone (-1)
  bool acceptFiles = false;
  int borderAlpha = 0;                     // 0: 255
  COLORREF innerBorderColor = 0;
  int innerBorderAlpha = 0;
  int cornerRadius = 0;
  std::optional<int> resizeBand;           // 3
  bool captionShown = false;
};

// 1 while a popup menu window is shown; the menu sets and clears it, a form's
// WM_MOUSEACTIVATE reads and clears it.
extern bool PopupMenuShown;

// Window and extended style of a new form.
struct FormWindowStyles {
  DWORD style = 0;
  DWORD exStyle = 0;
};
FormWindowStyles ChooseFormWindowStyles(const FormCreateOptions& options);

// Cursors a form made from a file or bytes, never a shared system cursor. Each is destroyed
// once the form no longer uses it, and those left when the last holder goes.
class MadeCursors {
 public:
  MadeCursors() = default;
  ~MadeCursors();
  MadeCursors(const MadeCursors&) = delete;
  MadeCursors& operator=(const MadeCursors&) = delete;

  void Add(HCURSOR cursor) { cursors_.push_back(cursor); }
  // Destroys every cursor held that is none of those in use.
  void DestroyUnused(std::initializer_list<HCURSOR> inUse);
  bool Holds(HCURSOR cursor) const;

 private:
  std::vector<HCURSOR> cursors_;
};

// The skinned top-level window: every screen of the program is one. The object outlives its
// window: Create gives it one, the window's teardown takes it back, and Create may run again.
// Its state is grouped by concern below; each record says what it holds.
class SkinForm : public UiElement {
 public:
  // ---- Caption: text, font, icon and the double-click zone ----
  struct Caption {
    bool shown = false;
    int zoneHeight = 0;  // double-click zone; -1 none
    std::string fontName;
    COLORREF fontColor = 0;
    int fontSize = 0;
    int fontStyle = 0;
    bool glow = false;
    COLORREF glowColor = 0;
    int glowRadius = 0;
    RECT textRect{};
    MemoryDc background;  // what lay under the text rectangle when the form was last redrawn
    RECT backgroundRect{};  // where background was taken from
    ByteSet iconBytes;
    // The icon decoded, and the bytes it was decoded from: decoded again only when they change.
    StreamImage iconImage;
    ByteSet iconImageBytes;
    Gdiplus::RectF iconRect{};
    int iconDrawnMark = 0;  // 4 once the icon is drawn: the text starts right of it
  };
  struct CaptionButtons {
    int flags = 0;  // CaptionButtonFlags
    int style = 0;  // look: 0 or 1
    bool inert = false;
    int maximizeIndex = 0;  // 1-based position of the maximise/restore button in the bar
    ImageStrip images;      // holds the caption picture's frames only while a bar is built
    // Made on the first build and kept across windows; none while no maker is installed.
    std::unique_ptr<CaptionButtonBar> bar;
  };
  // ---- Border and corners ----
  struct Border {
    bool rounded = false;
    bool clipToRegion = false;
    int variant = 0;  // 1: one line at the window edge; 0: three lines
    COLORREF color = 0;
    int alpha = 0;
    COLORREF innerColor = 0;
    int innerAlpha = 0;
    int width = 0;
    int cornerRadius = 0;
    int savedProperty = 0;  // "CK_bkdkd" kept across maximise and restore
    int savedWidth = 0;
    bool savedByMaximize = false;  // the two above hold what Restore gives back
  };
  // ---- Background, its image, image layers and the cross-fade ----
  struct Background {
    COLORREF color = 0;
    int alpha = 0;
    ByteSet imageBytes;
    int imageMode = 0;
    bool sliced = false;  // the image carries nine-grid guides and is painted by the painter
    StatePainter painter;
    MemoryDc image;  // the decoded image
    int imageWidth = 0, imageHeight = 0;
    int imageX = 0, imageY = 0;
    std::vector<ImageLayer> layers;
  };
  struct CrossFade {
    UINT_PTR timerId = 0;
    int alpha = 0;
    MemoryDc source;  // the previous background
  };
  // ---- Pictures the presentation keeps ----
  struct Pictures {
    MemoryDc backgroundCache;  // "Fcsx_bjcj"
    MemoryDc composite;        // "Fcsx_gycj"
    bool paintPending = false;
    bool paintSuppressed = false;
    bool layered = false;
    bool layeredStyleFlag = false;
    bool firstShowPending = false;
  };
  struct Animation {
    int show = kShowNone;
    int close = kCloseNone;
  };
  // ---- Routines the application registered ----
  struct Handlers {
    UserRoutine create;            // [window] after WM_CREATE
    UserRoutine closing;           // [window]; the close goes on only when it answers 1
    UserRoutine closed;            // [window] once WM_CLOSE is accepted
    UserRoutine sizeChanging;
    UserRoutine positionChanging;
    UserRoutine skinButton, menuButton, minimizeButton, maximizeButton, closeButton;
    FileDropRoutine fileDrop;
    UserRoutine mouseRest;         // [window, hot, x, y, rest ms] every 10 ms of rest
  };
  // ---- Sizing, dragging and window states ----
  struct Sizing {
    bool resizable = false;
    bool draggable = false;
    int resizeBand = 0;
    bool limitsOn = false;
    int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
    int windowWidth = 0, windowHeight = 0;
    bool grew = false;
    bool dragMoving = false;
    bool dragArmed = false;
    int dragStateBeforeCapture = 0;
    bool mouseCaptured = false;
    bool maximized = false;
    bool minimized = false;
    bool restoreMaximized = false;
    bool restoringFromMinimize = false;
    HCURSOR cursor = nullptr;
    // Shared with a Copy: the last holder destroys them.
    std::shared_ptr<MadeCursors> madeCursors;
    RECT anchorBaseBounds{};
    std::vector<int> anchoredComponents;
  };
  // ---- Mouse, keyboard and focus bookkeeping ----
  struct Input {
    int previousHot = 0;
    int hot = 0;
    int focused = 0;
    int pendingFocus = 0;
    bool hoverReported = false;
    bool keyDownSeen = false;
    bool doubleClickPending = false;
    WPARAM lastMouseButtons = 0;
    UINT lastMessage = 0;
    bool mouseRestTimerRunning = false;
    int mouseRestElapsed = 0;
  };
  // ---- A modal run ----
  struct ModalRun {
    bool modal = false;
    bool ended = false;        // the disabled windows are enabled again
    bool closePosted = false;  // RunMessageLoop turned a WM_NULL into a close command
    std::vector<HWND> disabledWindows;
  };
  // ---- The window and its owner ----
  struct Binding {
    HWND window = nullptr;
    HWND owner = nullptr;
    WNDPROC previousWindowProc = nullptr;
    std::string className;  // empty for a taken-over window
    bool embedded = false;
    bool popupReparented = false;
    bool boundToOwner = false;
    int ownerBindingIndex = 0;
    bool closeRequested = false;
  };

  SkinForm();
  ~SkinForm() override;

  // ---- Lifetime ----
  // Empties the image layers and the cached thunks; nothing else.
  void Initialize();
  // Frees the members the object owns; the window and what is tied to it stay.
  void Destroy();
  // A deep copy: an independent object that refers to the same window, but holds no
  // pictures, thunks or registry entry of its own.
  std::unique_ptr<SkinForm> Copy() const;

  // ---- Root operations the form replaces ----
  intptr_t WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  void SetClosedHandler(UserRoutine routine) override { handlers.closed = std::move(routine); }

  // ---- Creation ----
  // The new window; 0 when the object already has a live one or the system refuses.
  HWND Create(const FormCreateOptions& options = {});
  // Makes an existing top-level window, not one of the library's, into this form: the
  // window; 0, nothing changed, when it is registered or hosted already or the object still
  // has a live window.
  HWND TakeOverWindow(HWND window, const TakeOverOptions& options = {});
  // Makes an existing window into a form living inside its host (a popup is re-parented
  // into options.parent first): the window; 0 when refused.
  HWND TakeOverChildWindow(HWND window, const EmbedOptions& options = {});
  // A message loop of this form's window until WM_QUIT or the window is gone.
  void RunMessageLoop();
  void OnCreate(HWND window);

  // ---- Plain state ----
  HWND WindowHandle() const { return binding.window; }
  HWND Owner() const { return binding.owner; }
  const std::string& ClassName() const { return binding.className; }
  bool IsModal() const { return modal.modal; }
  int RegistryIndex() const { return registryIndex; }
  int BorderWidth() const { return border.width; }
  int CaptionHeight(std::optional<int> value = std::nullopt);
  int Draggable(std::optional<int> value = std::nullopt);
  bool IsResizable() const { return sizing.resizable; }
  void SetResizable(bool value) { sizing.resizable = value; }
  int GetBackgroundColor() const { return static_cast<int>(background.color); }
  int GetBackgroundAlpha() const { return background.alpha; }
  int GetBackgroundImageMode() const { return background.imageMode; }
  int GetCaptionButtonFlags() const { return captionButtons.flags; }
  int GetCaptionButtonStyle() const { return captionButtons.style; }
  void SetCaptionButtonsInert(bool value) { captionButtons.inert = value; }
  int GetFocusedComponentIndex() const { return input.focused; }
  int GetHotComponent() const { return input.hot; }
  bool IsMouseCaptured() const { return sizing.mouseCaptured; }
  bool IsMaximized() const { return sizing.maximized; }
  bool IsMinimized() const { return sizing.minimized; }
  ByteSet GetBackgroundImageBytes() const { return background.imageBytes; }
  const Caption& CaptionState() const { return caption; }
  const Background& BackgroundState() const { return background; }
  const Border& BorderState() const { return border; }
  const Input& InputState() const { return input; }
  HDC GetBackgroundCacheDC() const { return pictures.backgroundCache.Dc(); }

  // ---- Handlers ----
  void SetClosingHandler(UserRoutine routine) { handlers.closing = std::move(routine); }
  void SetSizeChangingHandler(UserRoutine routine) { handlers.sizeChanging = std::move(routine); }
  void SetPositionChangingHandler(UserRoutine routine) { handlers.positionChanging = std::move(routine); }
  void SetSizedHandler(UserRoutine routine) { SetSizeHandler(std::move(routine)); }
  void SetMovedHandler(UserRoutine routine) { SetMoveHandler(std::move(routine)); }
  // All five are stored: one not passed becomes none.
  void SetCaptionButtonHandlers(UserRoutine menu, UserRoutine skin, UserRoutine minimize, UserRoutine maximize,
                                UserRoutine close);
  void SetFileDropHandler(FileDropRoutine routine) { handlers.fileDrop = std::move(routine); }
  // Every 10 ms while the mouse rests on the form with no button or key down.
  void SetMouseRestRoutine(UserRoutine routine) { handlers.mouseRest = std::move(routine); }

  // ---- Caption ----
  // Stores what is given (an empty name is the library's font, a size below 1 is 14); with
  // redraw the caption text alone is drawn again on a registered form.
  void SetCaptionFont(const std::string& name, std::optional<COLORREF> color = std::nullopt,
                      std::optional<int> size = std::nullopt, std::optional<int> style = std::nullopt,
                      std::optional<bool> glow = std::nullopt, std::optional<COLORREF> glowColor = std::nullopt,
                      std::optional<int> glowRadius = std::nullopt, bool redraw = false);
  // Lays out the caption text rectangle, which is exactly where the title is drawn: right of
  // the icon (when the form has one), within the border, ending at most 100 pixels short of
  // the right edge. Answers its bottom.
  virtual int LayoutCaptionText();
  // The title, measured in the caption font (out height when asked for).
  int MeasureCaptionText(int* height = nullptr) const;

  // ---- Caption buttons ----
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

  // ---- Closing ----
  // Requests the close: the form's window closes through its own WM_CLOSE handling.
  virtual void Close();
  // Lets go of the caption button images and file dropping, then requests the close.
  virtual void CloseAndRelease();
  // WM_CLOSE: the closing routine decides, then the close animation plays; 1 lets the close
  // go on, 0 refuses it.
  virtual intptr_t OnClose(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  // ---- Show animation ----
  // Plays the ShowAnimationKind (fade-in when not given) on the form's window; any other
  // kind presents the current picture at once.
  virtual void PlayShowAnimation(std::optional<int> kind = std::nullopt);

  // ---- Background, image layers and the window region ----
  void SetBackground(const BackgroundChange& change);
  // The mode (0 when not given); with refresh the form is refreshed.
  void SetBackgroundImageMode(std::optional<int> mode, bool refresh = false);
  // Applies from the next time the image is prepared.
  void SetBackgroundImageOffset(int x, int y);
  // Starts the cross-fade timer from the background kept in crossFade.source; when no timer
  // can be had the new background is shown at once.
  void StartBackgroundCrossFade(int interval);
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
  // Stored only: nothing is redrawn and the region is not applied again.
  void SetClipToRoundRegion(bool flag) { border.clipToRegion = flag; }
  // Mode 0 (or none) reads; any other mode is stored and the form refreshed. -1 for a
  // window that is not registered.
  int BrushFlattenMode(HWND window = nullptr, std::optional<int> mode = std::nullopt,
                       std::optional<bool> redraw = std::nullopt);

  // ---- Rendering: the background cache ----
  // Rebuilds the background cache (host backdrop, skin, icon, caption, the form's draw hook);
  // with paintComponents every visible control repaints its surface; with present the window
  // is composed and presented.
  virtual void Redraw(bool present = false, bool paintComponents = false);
  // Paints the skin into the background cache through the canvas bound to it.
  virtual void DrawSkin(GdipCanvas& canvas);
  virtual void DrawIcon(GdipCanvas& canvas);
  // Excludes every in-use, visible top-level component from the DC's clip; the component count.
  int ExcludeComponentsFromClip(HDC dc);
  // Intersects the DC's clip with every top-level component's rectangle; the component count.
  int IntersectClipWithComponents(HDC dc);
  // (border, border, client right - border, client bottom - border).
  RECT GetContentRect() const;
  // Adds a closed rounded rectangle whose corner ellipses span percent (held to 1..100) of
  // the width and height; whether the figure closed. For callers drawing on a form's skin.
  static bool BuildRoundRectPath(Gdiplus::GpPath* path, float x, float y, float width, float height, int percent);

  // ---- Composition and presentation ----
  // Rebuilds (unless rebuild is given as false) and presents.
  virtual void Refresh(std::optional<bool> rebuild = std::nullopt);
  // WM_PAINT with the private code 5: composes and presents without rebuilding.
  virtual void RepaintFromCache(HWND window);
  // Any other WM_PAINT; the first handles the first show.
  virtual void OnPaint(HWND window, HDC paintDc);
  // Copies the DC over the client area of the stored composite.
  void CopyDCToComposite(HDC dc);
  // Switches per-pixel-alpha presentation on or off, then refreshes.
  void SetLayeredMode(bool layered);
  // Sets or clears WS_EX_LAYERED on the window (the form's own when null); answers the flag.
  bool SetLayered(HWND window = nullptr, std::optional<bool> layered = std::nullopt, bool redraw = false);
  void UpdateLayeredFromCache(const RECT& rect);
  // 1 when the window long changed, 0 when it already had the value.
  static int ModifyWindowLong(HWND window, int index, LONG_PTR removeBits, LONG_PTR addBits, UINT swpFlags = 0);
  // 1 when the composite's pixel is 0 (transparent black).
  int IsCompositePixelEmpty(int x, int y);
  // The colour of the form's picture at the point; -1 without a valid registry index.
  int GetCompositePixelColor(int x, int y);
  // The form's picture scaled to width x height and encoded (default BMP); empty on failure.
  ByteSet SnapshotToImage(const std::string& format = {}, std::optional<int> width = std::nullopt,
                          std::optional<int> height = std::nullopt);
  bool IsLayered() const { return pictures.layered; }
  bool IsEmbedded() const { return binding.embedded; }
  bool IsFirstShowPending() const { return pictures.firstShowPending; }
  bool IsPaintPending() const { return pictures.paintPending; }
  int WindowWidth() const { return sizing.windowWidth; }
  int WindowHeight() const { return sizing.windowHeight; }
  const MemoryDc& Composite() const { return pictures.composite; }
  MemoryDc& MutableComposite() { return pictures.composite; }
  HDC CrossFadeSourceDc() const { return crossFade.source.Dc(); }

  // ---- Hit testing, regions: built by later work ----
  virtual void ApplyWindowRegion();
  // The topmost component under a client point; 0 for the form itself. Top-layer
  // components come first (tested at the cursor), then the z-order list from its top.
  virtual int HitTestComponents(int x, int y);
  // 1 when the component lets the mouse through at the cursor (it says so, or its picture
  // is empty there and it asks to be pixel tested), 0 when it catches it.
  virtual int IsComponentTransparentAtCursor(int component);
  // The component's rectangle; zero without a registry entry or for an index out of range.
  RECT GetComponentRect(int component) const;
  virtual void DrawCaptionText(bool inRedraw);
  // Passes a message listed in ForwardedMessages on to the capturing, else the focused,
  // else the hot component; answers 0.
  virtual intptr_t RouteMessageToActiveComponent(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  // ---- Own operations as plain routines ----
  // The form's own operations, numbered in the class's order from 1 (OnCaptionButtonClick),
  // each callable through a thunk with its arguments as 32-bit values.
  // The one thunk of own operation n, made on the first call with that argument count;
  // later calls return it whatever their count. It is empty for an operation the form
  // does not have (yet) or a count MethodThunk refuses, and lives until the window's
  // teardown or Destroy.
  const MethodThunk& GetOwnMethodThunk(int ownOperation, int argumentCount);
  intptr_t CallOwnOperation(int ownOperation, const EventArgs& args) override;
  static bool HasOwnOperation(int ownOperation);

  // ---- Focus and mouse routing: built by later work ----
  // Focuses a focusable component whose parent is enabled; 1 when it is now focused, 0 when
  // refused. The old one gets WM_KILLFOCUS, the new one WM_SETFOCUS (also when unchanged).
  virtual int SetFocusedComponent(int component);
  int GetFocusedComponent() const { return input.focused; }
  virtual int IsComponentFocused(int component) const { return component == input.focused ? 1 : 0; }
  // Tab: the next eligible component by index, wrapping to the first.
  virtual void FocusNextComponent();
  // The cursor relative to the window's outer top-left corner (not its client area).
  virtual int GetMouseX() const;
  virtual int GetMouseY() const;
  // Holds the mouse for the form's window with window dragging off until EndMouseCapture,
  // which puts dragging back as it was. A second begin while captured changes nothing.
  virtual void BeginMouseCapture();
  virtual void EndMouseCapture();
  virtual void RouteMouseMove(HWND window, LPARAM lParam, WPARAM wParam);
  virtual void ForwardMouseMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  virtual intptr_t OnLeftButtonDown(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  virtual intptr_t OnLeftButtonUp(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  virtual intptr_t OnLeftDoubleClick(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  virtual intptr_t OnRightButtonDown(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  virtual intptr_t OnRightButtonUp(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  virtual intptr_t OnRightDoubleClick(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  virtual void OnMouseHover(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  virtual void OnMouseLeave(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // Focuses the component pressed last, once; the release paths call it.
  virtual void ApplyPendingFocus();
  // A copy of the component's routine for the user event (empty when it has none); the
  // lookup itself sets the component's pressed or released state for events 0 and 1.
  virtual UserRoutine GetComponentEventHandler(int component, int event);
  // The resized and moved events, the anchored layout, and the notices to the components
  // that a foreign host asks for.
  virtual void OnSize(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  virtual void OnMove(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // ---- Border sizing and dragging ----
  // The sizing cursor over the resize band, unless the button was already held.
  virtual void OnBorderMouseMove(HWND window, LPARAM lParam);
  // The first move with the left button held after an armed press: hands the press to the
  // system's sizing loop in the resize band, else to its move loop, or leaves it alone.
  virtual void OnBorderMouseDown(HWND window, LPARAM lParam);
  // The border zone of a packed client point: -1 while a component is under the mouse, 0
  // none, 1 left, 2 top, 3 right, 4 bottom, 5 top-left, 6 top-right, 7 bottom-right, 8
  // bottom-left. The corners are 10-pixel squares, however wide the border.
  virtual int HitTestBorder(HWND window, LPARAM lParam);
  // The system's sizing loop for the edge named "右下", "右上", "右边", "左下", "左上", "左边",
  // "顶边" or "底边"; any other name starts nothing and answers 0.
  intptr_t StartEdgeResize(const std::string& edge);
  // Taken up by the next skin drawing; nothing is redrawn now.
  void SetBorderColor(COLORREF color, int alpha) {
    border.color = color;
    border.alpha = alpha;
  }

  // ---- Window states and placement ----
  // Through WM_SYSCOMMAND to the own window, so the window procedure keeps the state flags;
  // SendMessage's answer. A layered form with a shadow has no shadow margin while maximised:
  // Maximize narrows its border, and Restore gives back what the Maximize before it kept.
  virtual intptr_t Maximize();
  virtual intptr_t Minimize();
  virtual intptr_t Restore();
  // Takes what is not given from the current bounds (within the parent for a child window);
  // the width at least the minimum width, the height above 30. A form bound to its owner
  // takes x and y as an offset from the owner's corner. Whether the window moved.
  bool MoveAndResize(std::optional<int> x = std::nullopt, std::optional<int> y = std::nullopt,
                     std::optional<int> width = std::nullopt, std::optional<int> height = std::nullopt) override;
  // Switches the limits on (or as given); a maximum not given becomes the work area's size.
  void SetSizeLimits(std::optional<int> minWidth = std::nullopt, std::optional<int> minHeight = std::nullopt,
                     std::optional<int> maxWidth = std::nullopt, std::optional<int> maxHeight = std::nullopt,
                     std::optional<bool> on = std::nullopt);
  // The form's cursor from a .cur or .ani file when a path is given, else a stock kind
  // (LoadStockCursor). It goes on the window class at once unless a component is under the
  // mouse. 0, and the cursor kept, when none loads.
  int SetFormCursor(int stockKind = 0, const std::string& path = {});
  // The same from the bytes of a .cur file, or one byte naming a stock kind; empty bytes
  // only make the form forget its own cursor (answer 0).
  int SetFormCursorFromBytes(const ByteSet& bytes);
  HCURSOR FormCursor() const { return sizing.cursor; }
  // Without a value: 1 when the window is topmost. With one: switches, shows the window and
  // brings it forward (switching off drops it to the bottom first); answers the value. 0 on
  // an embedded form.
  int Topmost(std::optional<int> on = std::nullopt);
  // Only the z-order: topmost (after bringing the window forward) or not; SetWindowPos's answer.
  BOOL SetTopmostOrder(bool on);
  const Sizing& SizingState() const { return sizing; }
  virtual void PrepareBackgroundImage(const ByteSet& bytes);
  virtual void StepBackgroundCrossFade(int alpha);
  // One cross-fade tick: the step, and after the last one the fade's end.
  void AdvanceBackgroundCrossFade();
  // Clears the three cross-fade properties, stops the timer and lets the old background go.
  void EndBackgroundCrossFade();

  // ---- Geometry and visibility ----
  // WM_SHOWWINDOW's own part: hides or shows embedded children, frees or rebuilds the cache.
  virtual void OnShowWindow(HWND window, bool show, LPARAM status);

  // ---- Teardown and binding ----
  // WM_NCDESTROY: undoes everything the library attached to the window and returns the
  // object to a state in which Create may run again.
  virtual void OnNcDestroy(HWND window);
  // The reusable slot of a window's bound-window list; 0 when none is free.
  static int FindFreeBoundWindowSlot(HWND owner);
  // Forms running modally whose windows still exist; -1 when there is none.
  static int CountModalForms();
  // Appends own index, parent index and rectangle of every component of every library window.
  static void ListAllComponents(std::vector<int>& ownIndexes, std::vector<int>& parentIndexes,
                                std::vector<RECT>& rects);

 private:
  // The object's fields back to those of a new object, but for what a later window keeps.
  void ReturnToInitialState();

  // ---- Set-up that creation and the take-overs share ----
  // The settings both take the same way: caption, border, background, sizing and animations.
  void StoreFormSettings(const FormSettings& settings);
  // The image bytes, whether they carry nine-grid guides (the painter then draws them), and
  // the mode; without bytes the mode is 0 unless it is kept.
  void StoreBackgroundImage(const ByteSet& bytes, int mode, bool keepModeWithoutImage);
  // A plain picture on a form that is not layered fades into its own sampled colour, which
  // fills the rest of the window; leftBand as FeatherImageEdges takes it.
  void FeatherPlainBackground(std::optional<int> leftBand = std::nullopt);
  // The shadow style's border width, else that of a rounded border, else 0.
  int StyleBorderWidth(const StatePainter& style) const;
  // "CK_bkdkd" and "Ck_tmyjd" from the border width; a rounded form that clips to its
  // region gets the radius given.
  void SetBorderProperties(HWND window, const StatePainter& style, int roundedClipRadius) const;
  // A layered, rounded, clipped form clips at its own corner radius.
  void SetLayeredClipRadius(HWND window) const;
  // A registry entry for this form, as component 0; its index, 0 when there is no registry.
  int TakeRegistryEntry();
  // "Fc_lbID", "CK_Fcck" and the class cursor: the window is now the library's.
  void MarkLibraryWindow(HWND window) const;
  // The caption's default font; no image layers, no cached thunks.
  void ResetCaptionFontAndLayers();
  enum class OwnerBindingKind { kNone, kLibraryOwner, kForeignHost };
  // Binds the window to binding.owner at the offset: a slot of a library owner's list, or
  // the notice to a foreign host; any other owner leaves the form unbound. Nothing moves.
  OwnerBindingKind BindToOwnerWindow(HWND window, POINT offset);
  static void AcceptFileDrops(HWND window);

  // ---- Take-overs ----
  // Neither registered nor hosted, a live window of this process, and this object has none.
  bool CanTakeOver(HWND window) const;
  // A class left from an earlier Create goes; a taken-over window has none.
  void ForgetWindowClass();
  // From here on every message passes the form's procedure; the rest reach the window's own.
  void SubclassTakenOverWindow(HWND window);
  // Routines a teardown took away, kept until the next teardown: the routine whose call
  // destroyed the window may still be running.
  std::vector<UserRoutine> retiredRoutines;

 protected:
  HWND OwnWindow() const override { return binding.window; }
  bool IsEmbeddedForm() const override { return binding.embedded; }
  int MinimumWidth() const override { return sizing.limitsOn ? sizing.minWidth : 0; }

  // Enables the windows a modal run disabled, once.
  void EndModalRun();
  // Puts the caption button bar back in the top-right corner of a form this wide.
  void PlaceCaptionButtonBar(int formWidth);
  // The maximise button's frames and tip for a maximised window, or back.
  void ShowMaximizeButtonAsRestore(bool restore);

  Binding binding;
  Caption caption;
  CaptionButtons captionButtons;
  Border border;
  Background background;
  CrossFade crossFade;
  Pictures pictures;
  Animation animation;
  Handlers handlers;
  Sizing sizing;
  Input input;
  ModalRun modal;
  std::string userText;  // read and written by callers through private messages only
  // A deque: a thunk handed out keeps its address while later ones are added.
  std::deque<CachedMethodThunk> ownMethodThunks;

 private:
  struct FormMessage {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  using MessageHandler = std::optional<intptr_t> (SkinForm::*)(const FormMessage&);
  struct DispatchRow {
    UINT message;
    MessageHandler handler;
  };
  static const DispatchRow kDispatchTable[];

  std::optional<intptr_t> PreDispatch(const FormMessage& m);
  intptr_t DefaultProcessing(const FormMessage& m);
  void SendToFocused(const FormMessage& m);
  // Mouse routing.
  UserRoutine OwnEventHandler(int event);
  void SetComponentVisualState(int component, int state);
  // Double clicks and right buttons: to the hot component, then its event or the form's.
  intptr_t RaiseHotButtonEvent(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int event);
  void NotifyComponents(HWND window, UINT notice, WPARAM wParam, LPARAM lParam);

  std::optional<intptr_t> OnNullMessage(const FormMessage& m);
  std::optional<intptr_t> OnCreateMessage(const FormMessage& m);
  std::optional<intptr_t> OnDestroyMessage(const FormMessage& m);
  std::optional<intptr_t> OnActivate(const FormMessage& m);
  std::optional<intptr_t> OnSetFocus(const FormMessage& m);
  std::optional<intptr_t> OnKillFocus(const FormMessage& m);
  std::optional<intptr_t> OnSetText(const FormMessage& m);
  std::optional<intptr_t> OnCloseMessage(const FormMessage& m);
  std::optional<intptr_t> OnSetCursor(const FormMessage& m);
  std::optional<intptr_t> OnMouseActivate(const FormMessage& m);
  std::optional<intptr_t> OnNcDestroyMessage(const FormMessage& m);
  std::optional<intptr_t> OnNcLeftButtonDown(const FormMessage& m);
  std::optional<intptr_t> OnKeyDown(const FormMessage& m);
  std::optional<intptr_t> OnKeyUp(const FormMessage& m);
  std::optional<intptr_t> ToFocusedComponent(const FormMessage& m);
  std::optional<intptr_t> OnSysCommand(const FormMessage& m);
  std::optional<intptr_t> OnTimerMessage(const FormMessage& m);
  std::optional<intptr_t> OnMouseMove(const FormMessage& m);
  std::optional<intptr_t> OnLeftDownMessage(const FormMessage& m);
  std::optional<intptr_t> OnLeftUpMessage(const FormMessage& m);
  std::optional<intptr_t> OnLeftDoubleClickMessage(const FormMessage& m);
  std::optional<intptr_t> OnRightButtonMessage(const FormMessage& m);
  std::optional<intptr_t> OnMouseWheel(const FormMessage& m);
  std::optional<intptr_t> OnCaptureChanged(const FormMessage& m);
  std::optional<intptr_t> OnExitSizeMove(const FormMessage& m);
  std::optional<intptr_t> OnDropFiles(const FormMessage& m);
  std::optional<intptr_t> OnImeChar(const FormMessage& m);
  std::optional<intptr_t> OnMouseHoverMessage(const FormMessage& m);
  std::optional<intptr_t> OnMouseLeaveMessage(const FormMessage& m);
  std::optional<intptr_t> OnFocusComponentRequest(const FormMessage& m);
  std::optional<intptr_t> OnQuery(const FormMessage& m);
  std::optional<intptr_t> OnBackgroundChanged(const FormMessage& m);
  std::optional<intptr_t> OnSetFocusedSilently(const FormMessage& m);
  std::optional<intptr_t> OnSetHotSilently(const FormMessage& m);
  std::optional<intptr_t> OnUserText(const FormMessage& m);
  std::optional<intptr_t> OnRefreshRequest(const FormMessage& m);
  std::optional<intptr_t> OnFocusAndRaise(const FormMessage& m);
  std::optional<intptr_t> OnDrawHookMessage(const FormMessage& m);
  std::optional<intptr_t> OnMouseRestRoutineMessage(const FormMessage& m);
  std::optional<intptr_t> OnClassCursor(const FormMessage& m);

  // Geometry, visibility and repaint messages.
  std::optional<intptr_t> OnPaintMessage(const FormMessage& m);
  std::optional<intptr_t> OnMoveMessage(const FormMessage& m);
  std::optional<intptr_t> OnSizeMessage(const FormMessage& m);
  std::optional<intptr_t> OnQueryOpen(const FormMessage& m);
  std::optional<intptr_t> OnEraseBackground(const FormMessage& m);
  std::optional<intptr_t> OnShowWindowMessage(const FormMessage& m);
  std::optional<intptr_t> OnGetMinMaxInfo(const FormMessage& m);
  std::optional<intptr_t> OnWindowPosChanging(const FormMessage& m);
  std::optional<intptr_t> OnWindowPosChanged(const FormMessage& m);
  // The caches to the window's real size, held to the virtual screen.
  void FollowRealSize(int width, int height);
  std::optional<intptr_t> OnApplyShadowStyle(const FormMessage& m);
  std::optional<intptr_t> OnAnchorBase(const FormMessage& m);
  std::optional<intptr_t> OnAnchorComponent(const FormMessage& m);
  std::optional<intptr_t> OnAnchorLayout(const FormMessage& m);

  bool CreateWindowFor(const FormCreateOptions& options, int x, int y, int width, int height);
};

// The form object behind a library window of this process; nullptr for any other window.
SkinForm* FormOfWindow(HWND window);

// ---- Hit testing ----

// Whether the cursor lies inside the component's rectangle and every ancestor container's,
// edges included; false for an index that names no component of the window.
bool IsCursorOverComponent(HWND window, int component);
// Whether the component's picture is empty (alpha 0) under the cursor, or hidden there by
// an ancestor's or the form's clip. Opaque black is not empty.
bool TestComponentPixelAtCursor(HWND window, int component);

// ---- Helpers of creation ----

// Unregisters a window class of the program's own module; false when there was none.
bool UnregisterWindowClass(const std::string& name);
// The desktop work area and its size, through a seam that tests may replace.
int GetWorkAreaWidth();
int GetWorkAreaHeight();
RECT GetWorkArea();
using WorkAreaRoutine = RECT (*)();
void SetWorkAreaRoutineForTesting(WorkAreaRoutine routine);  // nullptr: the system's
// The top-left corner of a new form: its given position, else centred on the owner's window
// rectangle, else on the work area.
POINT PlaceNewForm(std::optional<int> x, std::optional<int> y, int width, int height, HWND owner);
// Every top-level window of the calling thread.
std::vector<HWND> ListThreadWindows();
// The program's own icon at 16 and 32 pixels; null icons when it has none.
void LoadDefaultIcons(HICON& small, HICON& big);
// Lets dropped files reach a window of a process with raised rights, on that window only.
bool AllowFileDropMessages(HWND window);
using MessageFilterRoutine = BOOL(WINAPI*)(HWND, UINT, DWORD, void*);
void SetMessageFilterRoutineForTesting(MessageFilterRoutine routine);  // nullptr: the system's
// Whether the module loads and exports the routine.
bool HasUser32Export(const char* library, const char* routine);
// The modal loop: until the form's close is asked for (WM_NULL to it), its window is gone, a
// WM_QUIT (posted again for the outer loop) or a GetMessage failure. Input meant for other
// windows is dropped; a click there brings the form forward.
void RunModalLoop(HWND form, HWND owner);

// ---- Background cross-fade ----

// Starts a window timer, as SetTimer without a procedure does: the timer id, 0 on failure.
using WindowTimerRoutine = UINT_PTR (*)(HWND window, UINT_PTR id, UINT interval);
void SetWindowTimerRoutineForTesting(WindowTimerRoutine routine);  // nullptr: the system's

// ---- Helpers of the take-overs ----

// A framed or boxed top-level style becomes a plain clipped one with a minimise box
// (0x06020000); any other style stays.
void StripFrameStyle(HWND window);
// Makes the window a child of the parent; a popup loses WS_POPUP and WS_CLIPCHILDREN first.
void AttachAsChildWindow(HWND window, HWND parent);

// ---- Image helpers ----

// 1 when PNG bytes of at most 1,024,000 carry nine-grid guide marks in the second row or
// column.
bool HasNineGridGuides(const ByteSet& bytes);
// The raw format of a GDI+ image as GUID text in braces.
std::string GetImageFormatText(Gdiplus::GpImage* image);
// The nearest-neighbour sample of the whole image as one colour; a path reads the file into
// the bytes first. 0 when nothing decodes.
COLORREF SampleImageColor(ByteSet& bytes, const std::string& path = {});
// The colour of an ARGB value, its alpha apart.
COLORREF ArgbToColorRef(uint32_t argb, int* alpha = nullptr);
// The image with its right (or, with leftBand 0, its left) and bottom edges fading into the
// colour, as PNG bytes; the bytes unchanged when they do not decode.
ByteSet FeatherImageEdges(ByteSet& bytes, std::optional<int> bandWidth, COLORREF color,
                          std::optional<int> leftBand = std::nullopt, const std::string& path = {});
