#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "ui/forms/form_message.h"

class SkinForm;

// Where the form stands and how big it is: its window states (maximised, minimised,
// restored), its size limits, moving and sizing, the topmost band, its binding to an owner
// window at an offset, and the anchored layout of its components. The window procedure keeps
// the state flags as the system's own commands change them.
class FormPlacement {
 public:
  // Reset with the window.
  struct State {
    bool maximized = false;
    bool minimized = false;
    bool restoreMaximized = false;  // what a restore from minimised returns to; a caption double click toggles it
    bool limitsOn = false;
    int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
    int windowWidth = 0, windowHeight = 0;  // the size the form last saw its window take
    bool grew = false;
    bool boundToOwner = false;  // the form keeps its offset from its owner
    int ownerBindingIndex = 0;  // 1-based slot in a library owner's bound-window list
    RECT anchorBaseBounds{};
    std::vector<int> anchoredComponents;
  };

  explicit FormPlacement(SkinForm& form) : form_(form) {}
  FormPlacement(const FormPlacement&) = delete;
  FormPlacement& operator=(const FormPlacement&) = delete;

  const State& state() const { return state_; }
  void Reset() { state_ = {}; }

  // ---- Window states ----
  // Through WM_SYSCOMMAND to the own window, so the window procedure keeps the state flags;
  // SendMessage's answer. A layered form with a shadow has no shadow margin while maximised.
  intptr_t Maximize();
  intptr_t Minimize();
  intptr_t Restore();
  bool IsMaximized() const { return state_.maximized; }
  bool IsMinimized() const { return state_.minimized; }
  // A double click at this client height in the caption zone of a form with a maximise
  // button toggles maximised and restored.
  void ToggleOnCaptionDoubleClick(int y);

  // ---- Size and position ----
  int WindowWidth() const { return state_.windowWidth; }
  int WindowHeight() const { return state_.windowHeight; }
  void SetWindowSize(int width, int height) {
    state_.windowWidth = width;
    state_.windowHeight = height;
  }
  // Takes what is not given from the current bounds (within the parent for a child window);
  // the width at least the minimum width, the height above 30. A form bound to its owner
  // takes x and y as an offset from the owner's corner. Whether the window moved.
  bool MoveAndResize(std::optional<int> x = std::nullopt, std::optional<int> y = std::nullopt,
                     std::optional<int> width = std::nullopt, std::optional<int> height = std::nullopt);
  // Switches the limits on (or as given); a maximum not given becomes the work area's size.
  void SetSizeLimits(std::optional<int> minWidth = std::nullopt, std::optional<int> minHeight = std::nullopt,
                     std::optional<int> maxWidth = std::nullopt, std::optional<int> maxHeight = std::nullopt,
                     std::optional<bool> on = std::nullopt);
  // The width the form may not go below: the limit's while the limits are on, else none.
  int MinimumWidth() const { return state_.limitsOn ? state_.minWidth : 0; }

  // ---- Topmost ----
  // Without a value: 1 when the window is topmost. With one: switches, shows the window and
  // brings it forward (switching off drops it to the bottom first); answers the value. 0 on
  // an embedded form.
  int Topmost(std::optional<int> on = std::nullopt);
  // Only the z-order: topmost (after bringing the window forward) or not; SetWindowPos's answer.
  BOOL SetTopmostOrder(bool on);

  // ---- The owner ----
  enum class OwnerBindingKind { kNone, kLibraryOwner, kForeignHost };
  // Binds the window to the owner at the offset: a slot of a library owner's list, or the
  // notice to a foreign host; any other owner leaves the form unbound. Nothing moves.
  OwnerBindingKind BindToOwnerWindow(HWND window, HWND owner, POINT offset);
  void SetBoundToOwner(bool bound) { state_.boundToOwner = bound; }

  // ---- Events of the form's geometry ----
  // The resized and moved events, the anchored layout, and the notices to the components
  // that a foreign host asks for.
  void OnSize(HWND window, WPARAM wParam, LPARAM lParam);
  void OnMove(HWND window, WPARAM wParam, LPARAM lParam);

  // ---- Messages ----
  FormAnswer OnSysCommand(const FormMessage& m);
  FormAnswer OnNcLeftButtonDown(const FormMessage& m);
  FormAnswer OnQueryOpen(const FormMessage& m);
  FormAnswer OnMoveMessage(const FormMessage& m);
  FormAnswer OnSizeMessage(const FormMessage& m);
  FormAnswer OnWindowPosChanging(const FormMessage& m);
  FormAnswer OnWindowPosChanged(const FormMessage& m);
  // The caches and the layout to the window's real size, held to the virtual screen.
  void FollowRealSize(HWND window, int width, int height);
  FormAnswer OnGetMinMaxInfo(const FormMessage& m);
  // The anchored layout: the base bounds once, a component to follow, the layout itself.
  FormAnswer OnAnchorBase(const FormMessage& m);
  FormAnswer OnAnchorComponent(const FormMessage& m);
  FormAnswer OnAnchorLayout(const FormMessage& m);

 private:
  friend struct FormTestAccess;

  void NotifyComponents(HWND window, UINT notice, WPARAM wParam, LPARAM lParam);

  SkinForm& form_;
  State state_;
};
