#pragma once

#include <windows.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/shell/text.h"
#include "ui/drawing/state_painter.h"
#include "ui/forms/form_message.h"

class SkinForm;
struct FormSettings;

// Defaults of the form's border.
inline constexpr int kDefaultResizeBand = 3;
inline constexpr int kRoundedBorderWidth = 2;
inline constexpr int kRoundedClipRadius = 5;

// Cursors a form made from a file or bytes, never a shared system cursor. Each is destroyed
// once the form no longer uses it, and those left when the holder goes.
class MadeCursors {
 public:
  MadeCursors() = default;
  ~MadeCursors();
  MadeCursors(MadeCursors&& other) noexcept;
  MadeCursors& operator=(MadeCursors&& other) noexcept;
  MadeCursors(const MadeCursors&) = delete;
  MadeCursors& operator=(const MadeCursors&) = delete;

  void Add(HCURSOR cursor) { cursors_.push_back(cursor); }
  // Destroys every cursor held that is none of those in use.
  void DestroyUnused(std::initializer_list<HCURSOR> inUse);
  bool Holds(HCURSOR cursor) const;

 private:
  void DestroyAll();
  std::vector<HCURSOR> cursors_;
};

// The frame around the form's content. A form has no system frame or caption: it draws its
// border itself, offers the resize band and the drag by its surface, and hands both to the
// system's own loops once the press starts moving. It also keeps the form's own cursor.
class FormFrame {
 public:
  // Reset with the window.
  struct State {
    bool rounded = false;
    bool clipToRegion = false;
    int variant = 0;  // 1: one line at the window edge; 0: three lines
    COLORREF color = 0;
    int width = 0;
    int savedProperty = 0;  // "CK_bkdkd" kept across maximise and restore
    bool savedByMaximize = false;  // savedProperty and the kept savedWidth are what Restore gives back
    bool resizable = false;
    bool draggable = false;
    bool dragArmed = false;   // a press on the surface may start the move loop
    bool dragMoving = false;  // the move loop runs
    HCURSOR cursor = nullptr;
    MadeCursors madeCursors;
  };
  // Kept when the window goes: a later window starts from it.
  struct Kept {
    int alpha = 0;
    COLORREF innerColor = 0;
    int innerAlpha = 0;
    int cornerRadius = 0;
    int savedWidth = 0;
    int resizeBand = 0;
  };

  explicit FormFrame(SkinForm& form) : form_(form) {}
  FormFrame(const FormFrame&) = delete;
  FormFrame& operator=(const FormFrame&) = delete;

  const State& state() const { return state_; }
  const Kept& kept() const { return kept_; }
  void Reset() { state_ = {}; }

  // ---- Settings ----
  // The border, the band and the switches of shared settings.
  void TakeSettings(const FormSettings& settings);
  // The border settings of an embedded form.
  void TakeBorder(bool rounded, int variant, bool clipToRegion, COLORREF color, int alpha, COLORREF innerColor,
                  int innerAlpha, int cornerRadius);
  void SetBorderAlpha(int alpha) { kept_.alpha = alpha; }
  // Taken up by the next skin drawing; nothing is redrawn now.
  void SetBorderColor(COLORREF color, int alpha) {
    state_.color = color;
    kept_.alpha = alpha;
  }
  // Stored only: nothing is redrawn and the region is not applied again.
  void SetClipToRoundRegion(bool flag) { state_.clipToRegion = flag; }
  int BorderWidth() const { return state_.width; }
  void SetBorderWidth(int width) { state_.width = width; }
  // The shadow style's border width, else that of a rounded border, else 0.
  int StyleBorderWidth(const StatePainter& style) const;
  // "CK_bkdkd" and "Ck_tmyjd" from the border width; a rounded form that clips to its region
  // gets the radius given.
  void SetBorderProperties(HWND window, const StatePainter& style, int roundedClipRadius) const;
  // A layered, rounded, clipped form clips at its own corner radius.
  void SetLayeredClipRadius(HWND window) const;
  // A layered form with a shadow has no shadow margin while maximised: the border narrows
  // here, and widens again with what the narrowing before it kept.
  void NarrowForMaximize(HWND window);
  void WidenAfterRestore(HWND window);

  bool IsResizable() const { return state_.resizable; }
  void SetResizable(bool value) { state_.resizable = value; }
  bool IsDraggable() const { return state_.draggable; }
  void SetDraggable(bool value) { state_.draggable = value; }
  void SetResizeBand(int band) { kept_.resizeBand = band; }
  bool IsDragArmed() const { return state_.dragArmed; }
  void ArmDrag(bool armed) { state_.dragArmed = armed; }
  bool IsDragMoving() const { return state_.dragMoving; }

  // ---- The resize band and the drag ----
  // The sizing cursor over the resize band, unless the button was already held.
  void OnBorderMouseMove(HWND window, LPARAM lParam);
  // The first move with the left button held after an armed press: hands the press to the
  // system's sizing loop in the resize band, else to its move loop, or leaves it alone.
  void OnBorderMouseDown(HWND window, LPARAM lParam);
  // The border zone of a packed client point: -1 while a component is under the mouse, 0
  // none, 1 left, 2 top, 3 right, 4 bottom, 5 top-left, 6 top-right, 7 bottom-right, 8
  // bottom-left. The corners are 10-pixel squares, however wide the border.
  int HitTestBorder(HWND window, LPARAM lParam);
  // The system's sizing loop for the edge named "右下", "右上", "右边", "左下", "左上", "左边",
  // "顶边" or "底边"; any other name starts nothing and answers 0.
  intptr_t StartEdgeResize(const std::string& edge);

  // ---- The form's cursor ----
  // From a .cur or .ani file when a path is given, else a stock kind (LoadStockCursor). It
  // goes on the window class at once unless a component is under the mouse. 0, and the
  // cursor kept, when none loads.
  int SetFormCursor(int stockKind = 0, const std::string& path = {});
  // The same from the bytes of a .cur file, or one byte naming a stock kind; empty bytes
  // only make the form forget its own cursor (answer 0).
  int SetFormCursorFromBytes(const ByteSet& bytes);
  HCURSOR FormCursor() const { return state_.cursor; }
  // Hovering the form puts its own cursor on the window class.
  void ShowFormCursorOnHover();

  // ---- Messages ----
  // The shadow style's border once the form's geometry changed.
  FormAnswer OnApplyShadowStyle(const FormMessage& m);
  // The shadow style's border and corner for the window, and the caption laid out again.
  void ApplyShadowStyle(HWND window);
  FormAnswer OnExitSizeMove(const FormMessage& m);
  FormAnswer OnHasOwnCursor(const FormMessage& m);
  FormAnswer OnApplyClassCursor(const FormMessage& m);

 private:
  friend struct FormTestAccess;

  SkinForm& form_;
  State state_;
  Kept kept_;
};
