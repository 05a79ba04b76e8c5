#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/event_args.h"
#include "ui/core/component_host.h"
#include "ui/core/component_registry.h"
#include "ui/core/method_thunk.h"
#include "ui/core/ui_timer.h"
#include "ui/drawing/state_painter.h"

// The user events of an element, by number.
enum UserEvent : int {
  kEventLeftDown = 0,
  kEventLeftUp = 1,
  kEventRightDown = 2,
  kEventRightUp = 3,
  kEventClick = 4,
  kEventDoubleClick = 5,
  kEventRightDoubleClick = 6,
  kEventUnraised = 7,  // nothing sets or raises it
  kEventMouseEnter = 8,
  kEventMouseLeave = 9,
  kEventKeyDown = 10,
  kEventKeyUp = 11,
  kEventResized = 12,
  kEventMoved = 13,
  kEventFocusGained = 14,
  kEventFocusLost = 15,
  kEventDestroyed = 16,
  kEventElementTimer = 17,
  kUserEventCount = 18,
};

// Modifier mask passed with mouse and key events.
enum KeyFlags : int { kKeyCtrl = 1, kKeyShift = 2, kKeyAlt = 4 };

// What a paint operation is asked to do. The library sends only Render (draw into the surface)
// and Redraw (draw, then present); a button or check box also paints itself for the pointer's
// looks. The values are those the paint thunk carries.
enum class PaintReason : int { Render = 0, PointerOver = 1, PointerLeft = 2, Pressed = 3, Redraw = 9 };

// How a component shows a change of its visibility: drawn into its surface only, or drawn and
// presented. The values are the redraw flag a control's show message carries.
enum class ShowRedraw : int { Render = 0, Present = 1 };
// Whose change a component's visibility follows: its own setting, or an ancestor's, which a
// component hidden by its own setting ignores. The values are the show message's flag.
enum class ShowSource : int { Own = 0, Ancestor = 1 };

// The lParam of a control's show message: the redraw flag in its low word, the source in its
// high word; a word other than 1 reads as 0.
struct ShowFlags {
  ShowRedraw redraw = ShowRedraw::Present;
  ShowSource source = ShowSource::Own;

  static ShowFlags FromLParam(LPARAM packed);
  LPARAM ToLParam() const { return static_cast<LPARAM>(static_cast<int>(source) << 16 | static_cast<int>(redraw)); }
};

// The values UiElement::SetGeometry stores, in its order; what is not given stays.
struct ElementGeometry {
  std::optional<int> formX{};
  std::optional<int> formY{};
  std::optional<int> localX{};
  std::optional<int> localY{};
  std::optional<int> width{};
  std::optional<int> height{};
  std::optional<bool> shadowOn{};
  const StatePainter* shadowStyle = nullptr;  // copied when given
  std::optional<bool> visible{};
  std::optional<bool> disabled{};
  std::optional<int> borderWidth{};
  std::optional<int> cornerRadius{};
  std::optional<bool> formFlag{};  // given (as 1) only by the form creators
};

// The glow settings SetGlowEffect takes; what is not given keeps its stored value.
struct GlowSettings {
  std::optional<int> size{};
  std::optional<GlowMode> mode{};
  // Per state (ARGB). Colour mode: the outline's colour. Image mode: the centre colour of the
  // state's glow image; a state without a colour keeps its image.
  std::optional<uint32_t> normalColour{};
  std::optional<uint32_t> hoverColour{};
  std::optional<uint32_t> pressedColour{};
  std::optional<uint32_t> disabledColour{};
  std::optional<int> dashStyle{};  // colour mode: the outline's GDI+ dash style
  std::optional<int> repaint{};
};

// What an element holds for its current window or component; ResetState returns it to {}.
struct ElementState {
  std::vector<int> childIndexes;
  HWND hostWindow = nullptr;
  bool checkState = false;
  int parentIndex = 0;
  int componentIndex = 0;
  int formX = 0;
  int formY = 0;
  int localX = 0;
  int localY = 0;
  int width = 0;
  int height = 0;
  int borderWidth = 0;
  bool visible = false;
  std::string title;
  bool shadowOn = false;
  intptr_t userValue = 0;
  int messageHookPhase = 0;
  bool drawHookEnabled = false;
  int geometryCount = 0;
  bool formFlag = false;
};

// Holds a component's record from AddComponent on and gives it back when it goes: the record
// stays at its index, marked released and pointing at no element, and leaves the painting
// order, and the component leaves its parent's children. The form's focus, hover and mouse
// are the owner's to give up first (ComponentHost::ForgetComponent). Move-only.
class ComponentRegistration {
 public:
  ComponentRegistration() = default;
  ComponentRegistration(RegistryEntryHandle entry, int componentIndex)
      : entry_(std::move(entry)), componentIndex_(componentIndex) {}
  ~ComponentRegistration() { Release(); }
  ComponentRegistration(ComponentRegistration&& other) noexcept;
  ComponentRegistration& operator=(ComponentRegistration&& other) noexcept;
  ComponentRegistration(const ComponentRegistration&) = delete;
  ComponentRegistration& operator=(const ComponentRegistration&) = delete;

  int RegistryIndex() const { return entry_.index; }
  // The component index; 0 once empty.
  int ComponentIndex() const { return componentIndex_; }
  // nullptr when the record is released or its form's entry has gone.
  ComponentRecord* Record() const;
  // Releases the record now; empty afterwards.
  void Release();

 private:
  RegistryEntryHandle entry_;
  int componentIndex_ = 0;
};

// The root of the control library, shared by forms and windowless controls. A form owns a
// real window (component index 0); a component is drawn inside its form and addressed by
// the form's window plus its 1-based component index.
//
// The state of the current window or component is the ElementState base; the members below
// are what the element keeps for its next one, and its routines.
class UiElement : protected ElementState, public ThunkTarget {
 public:
  UiElement() = default;
  virtual ~UiElement();
  UiElement(const UiElement&) = delete;
  UiElement& operator=(const UiElement&) = delete;

  // ---- Operations every form and control class may replace ----
  virtual intptr_t WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  virtual void Paint(PaintReason reason, intptr_t value1 = 0, intptr_t value2 = 0);
  virtual void OnTimer(HWND window, UINT message, UINT_PTR timerId, DWORD time);
  virtual void OnFadeTimer(HWND window, UINT message, UINT_PTR timerId, DWORD time);
  virtual void ReservedHandler(intptr_t value1, intptr_t value2, intptr_t value3);
  // Runs the class's own operation of that number with the arguments; 0 when it has none.
  virtual intptr_t CallOwnOperation(int /*number*/, const EventArgs& /*args*/) { return 0; }
  // A control's window procedure drops a message when this answers 1.
  virtual intptr_t FilterMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // Form: the routine called with [window] once the form accepts WM_CLOSE; control:
  // the routine of event 16.
  virtual void SetClosedHandler(UserRoutine routine);

  // ---- What the form and the registry ask of a component (its private messages answer the same) ----
  // The mouse passes through the component to what lies under it.
  virtual bool PassesMouseThrough() const { return false; }
  // The mouse passes where the component's picture is empty.
  virtual bool TestsMouseByPixel() const { return false; }
  // The form's click reached the component, before its click event.
  virtual void OnClickNotice() {}
  // The component's look follows a new visual state (its glow is drawn again).
  virtual void RefreshLook() {}
  // The font record of the component changed.
  virtual void OnFontChanged() {}
  // Moves and sizes the component (local coordinates) without rendering; what is not given
  // stays. The form's anchored layout places its components so.
  virtual void Reposition(std::optional<int> /*x*/, std::optional<int> /*y*/, std::optional<int> /*newWidth*/,
                          std::optional<int> /*newHeight*/, bool /*repaintForm*/ = false, bool /*children*/ = true) {}

  // ---- Geometry, visibility and state ----
  // The one writer of the geometry and state fields. From its second call on, a form whose
  // shadow is on with a configured style is asked to lay its shadow out again.
  void SetGeometry(const ElementGeometry& values);
  // A component's visibility, passed down to its children (source Ancestor: the parent's change,
  // which a child hidden by its own setting ignores). Repaints unless it is a container.
  // 0 for a form or a component of an unregistered window.
  int ComponentVisible(std::optional<int> value = std::nullopt, ShowRedraw redraw = ShowRedraw::Present,
                       ShowSource source = ShowSource::Own);

  // ---- Shadow ----
  // Answers shadowOn; copies the shadow style out when asked. With apply 1, a form that is
  // not layered and whose style name is "0" gets its shadow window made and repainted.
  bool ApplyShadow(StatePainter* styleCopy = nullptr, std::optional<int> apply = std::nullopt);
  void ResetShadowStyle() { shadowStyle.Reset(); }
  // Stores the glow of the component (or, for a form, of the window, whose frame then glows
  // through its shadow style). False when the host window is not a registered library window.
  bool SetGlowEffect(const GlowSettings& settings);

  // ---- Events ----
  // The routine of a user event, climbing to the parent container for events 0 to 15;
  // nullptr when none. Also sets the component's visual state for the events that have one.
  const UserRoutine* GetEventHandler(int event);

  void SetLeftDownHandler(UserRoutine routine) { eventRoutines[kEventLeftDown] = std::move(routine); }
  void SetLeftUpHandler(UserRoutine routine) { eventRoutines[kEventLeftUp] = std::move(routine); }
  void SetRightDownHandler(UserRoutine routine) { eventRoutines[kEventRightDown] = std::move(routine); }
  void SetRightUpHandler(UserRoutine routine) { eventRoutines[kEventRightUp] = std::move(routine); }
  void SetDoubleClickHandler(UserRoutine routine) { eventRoutines[kEventDoubleClick] = std::move(routine); }
  void SetClickHandler(UserRoutine routine) { eventRoutines[kEventClick] = std::move(routine); }
  void SetRightDoubleClickHandler(UserRoutine routine) {
    eventRoutines[kEventRightDoubleClick] = std::move(routine);
  }
  void SetMouseEnterHandler(UserRoutine routine) { eventRoutines[kEventMouseEnter] = std::move(routine); }
  void SetMouseLeaveHandler(UserRoutine routine) { eventRoutines[kEventMouseLeave] = std::move(routine); }
  void SetFocusHandler(UserRoutine routine) { eventRoutines[kEventFocusGained] = std::move(routine); }
  void SetBlurHandler(UserRoutine routine) { eventRoutines[kEventFocusLost] = std::move(routine); }
  void SetKeyDownHandler(UserRoutine routine) { eventRoutines[kEventKeyDown] = std::move(routine); }
  void SetKeyUpHandler(UserRoutine routine) { eventRoutines[kEventKeyUp] = std::move(routine); }
  void SetMoveHandler(UserRoutine routine) { eventRoutines[kEventMoved] = std::move(routine); }
  void SetSizeHandler(UserRoutine routine) { eventRoutines[kEventResized] = std::move(routine); }
  void SetTimerHandler(UserRoutine routine) { eventRoutines[kEventElementTimer] = std::move(routine); }

  // ---- Message hook: phase 0 before the element's own handling, 1 after it ----
  void SetMessageHook(UserRoutine routine, int phase);
  const UserRoutine& GetMessageHook() const { return messageHook; }
  int GetMessageHookPhase() const { return messageHookPhase; }

  // ---- Draw hook ----
  // Stores the hook (a form's is copied to its registry entry). Propagate (form): every
  // component gets it; propagate 1 (component): its direct children get it.
  void SetDrawHook(UserRoutine routine, std::optional<bool> enabled = {}, std::optional<int> propagate = {});
  const UserRoutine& GetDrawHook() const { return drawHook; }
  bool GetDrawHookEnabled() const { return drawHookEnabled; }
  // Only an element with an enabled draw hook stores info.
  void SetDrawHookInfo(int32_t value1, int32_t value2, int32_t value3, int32_t value4, const std::string& names);

  // ---- Element timer (event 17): [host window, component index] at every tick ----
  // No interval: 0. Interval 0 stops it. Without a timer routine: -1.
  int StartElementTimer(std::optional<int> interval, int threadMode = 0);

  // ---- Thunks on the element's operations (the caller owns them) ----
  MethodThunk GetFilterThunk() { return MethodThunk::Build(this, ElementOperation::FilterMessage, 4); }
  MethodThunk GetWindowProcThunk() { return MethodThunk::Build(this, ElementOperation::WindowProc, 4); }
  MethodThunk GetTimerThunk() { return MethodThunk::Build(this, ElementOperation::OnTimer, 4); }
  MethodThunk GetFadeTimerThunk() { return MethodThunk::Build(this, ElementOperation::OnFadeTimer, 4); }
  MethodThunk GetReservedThunk() { return MethodThunk::Build(this, ElementOperation::ReservedHandler, 3); }
  MethodThunk GetPaintThunk() { return MethodThunk::Build(this, ElementOperation::Paint, 3); }
  MethodThunk GetEventHandlerThunk() { return MethodThunk::Build(this, ElementOperation::GetEventHandler, 1); }
  // The operation a thunk of this element is bound to, with the arguments as the thunk got them.
  intptr_t RunBoundOperation(ElementOperation operation, const EventArgs& args, int ownOperation) final;

  // ---- Plain state ----
  void SetChecked(bool checked) { checkState = checked; }
  bool IsChecked() const { return checkState; }
  RECT GetBounds() const { return RECT{formX, formY, formX + width, formY + height}; }
  RECT GetLocalBounds() const { return RECT{localX, localY, localX + width, localY + height}; }
  void SetHostWindow(HWND window) { hostWindow = window; }
  HWND GetHostWindow() const { return hostWindow; }
  // The form the element lives on, through its window's registry entry; nullptr when there is
  // none (no window yet, a window that went, or one that is no form's).
  ComponentHost* Host() const { return HostOf(hostWindow); }
  bool HasHostWindow() const { return hostWindow != nullptr; }
  // What a new registry record gives its element: the parent, the place (form client
  // coordinates) and a shown state.
  void PlaceInRegistry(int parent, const RECT& rect);
  int GetParentIndex() const { return parentIndex; }
  void SetParentIndex(int index) { parentIndex = index; }
  void SetComponentIndex(int index) { componentIndex = index; }
  int GetComponentIndex() const { return componentIndex; }
  int GetHostX() const { return formX; }
  int GetHostY() const { return formY; }
  void SetTitle(const std::string& text) { title = text; }
  std::string GetTitle() const { return title; }
  bool GetVisibleFlag() const { return visible; }
  void SetVisibleFlag(bool flag) { visible = flag; }
  bool GetDisabledFlag() const { return disabled; }
  void SetDisabledFlag(bool flag) { disabled = flag; }
  int GetBorderWidth() const { return borderWidth; }
  int GetCornerRadius() const { return cornerRadius; }
  // Two values the caller keeps with the element; the library never reads them.
  void SetSpareValues(intptr_t value1, intptr_t value2) { callerValues = {value1, value2}; }
  intptr_t UserValue(std::optional<intptr_t> value = {});
  // The object itself, for code that holds only a window handle and a component index.
  UiElement* GetObjectBlock() { return this; }
  UiElement* GetInstancePointer() { return this; }

  // ---- Children ----
  // Replaces the caller's list with the component indexes of this element's children.
  int GetChildren(std::vector<int>& out) const;
  const std::vector<int>& ChildIndexes() const { return childIndexes; }
  void AddChild(int index) { childIndexes.push_back(index); }
  void RemoveChild(int index);
  // The children in a new painting order; the same indexes.
  void SetChildOrder(std::vector<int> order) { childIndexes = std::move(order); }
  // The visible siblings whose rectangles overlap a component, highest index first.
  int GetOverlappingSiblings(int component, std::vector<int>& out) const;

  // Style name get or set; also refreshes the cached registry index.
  std::string StyleName(std::optional<std::string> text = {});

  // Back to the state of a new object after the window or component has gone, but for what
  // the element keeps: the caller's values, corner radius, disabled flag, style name, destroyed
  // routine, registry index and the shadow style's own settings.
  void ResetState();

 protected:
  std::array<intptr_t, 2> callerValues{};  // SetSpareValues's
  int cornerRadius = 0;
  bool disabled = false;
  std::string styleName;
  UserRoutine destroyedRoutine;
  int registryIndex = 0;
  // Reset by its own operation: a shadow window may hold its address.
  StatePainter shadowStyle;
  // Every event's routine but the destroyed one's, and the hooks. Outside the record: a reset
  // may come from inside one of them, so each is emptied in place, never assigned over.
  std::array<UserRoutine, kUserEventCount> eventRoutines;
  UserRoutine messageHook;
  UserRoutine drawHook;
  UiTimer elementTimer;
  // What the element holds in the registry: a form its entry, a component its record. Both
  // are given back first thing when the element goes, so nothing there points at it after.
  FormRegistration formRegistration;
  ComponentRegistration componentRegistration;
};

// Calls a message hook with (window, index, message, wParam, lParam) when it exists and its
// phase is the wanted one; the hook's result is answered (0 when it does not run).
intptr_t RunMessageHook(const UserRoutine& routine, int hookPhase, int wantedPhase, HWND window, int index,
                        UINT message, WPARAM wParam, LPARAM lParam);

// Registers the element as a component of a library window: a record from the window's
// registry entry, the element placed at the rectangle (form client coordinates), shown and
// under the parent (0: the form), last in the painting order. Empty when the window is not a
// registered library window.
ComponentRegistration AddComponent(HWND window, UiElement& element, int parentIndex = 0, ControlKind kind = kKindNone,
                                   const RECT& rect = {});
// Registers as a control does: the lowest released record is taken again, started clean,
// before one is appended. A child goes into the painting order right after its parent's last
// child (the parent itself when it has none), and stays out of it when that anchor is not listed.
ComponentRegistration AddControlComponent(HWND window, UiElement& element, int parentIndex, ControlKind kind,
                                          const RECT& rect);

// Calls one component's window procedure directly; -1 when the component cannot be reached.
intptr_t SendComponentMessage(int componentIndex, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
