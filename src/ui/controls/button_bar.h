#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/event_args.h"
#include "ui/controls/tool_tip.h"
#include "ui/controls/ui_control.h"
#include "ui/drawing/image_strip.h"
#include "ui/drawing/state_painter.h"

// One button of a bar. Image numbers are 1-based indexes into the bar's strip.
struct ButtonBarItem {
  int checked = 0;  // stays 0 unless the bar is checkable
  bool disabled = false;
  int width = 0;
  int height = 0;
  std::string name;  // drawn over the image; empty: none
  std::string tip;
  int normalImage = 0;
  int hoverImage = 0;
  int pressedImage = 0;
  int disabledImage = 0;
  int32_t userValue = 0;  // kept for the application
};

// The settings of ButtonBar::Create; what is not given takes the default noted.
struct ButtonBarOptions {
  ControlPlacement place{};  // the strip's total width and height
  int spacing = 0;              // pixels between neighbouring buttons
  int checkable = 0;            // exactly 1: the buttons are a radio group under the mouse
  bool vertical = false;        // stacked top to bottom, else left to right
};

// A new button; what is not given takes the default noted.
struct ButtonBarButton {
  int normalImage = 0;
  std::optional<int> hoverImage{};     // the normal image
  std::optional<int> pressedImage{};   // the normal image
  std::optional<int> disabledImage{};  // the normal image
  std::string name{};
  std::string tip{};
  std::optional<int> position{};  // appended; below 1 refuses, past the end appends
  std::optional<int> width{};     // the normal image's
  std::optional<int> height{};    // the normal image's
  int checked = 0;                // kept only on a checkable bar
  int32_t userValue = 0;
};

// What ModifyButton replaces; a field not given stays.
struct ButtonBarChanges {
  std::optional<int> normalImage{};
  std::optional<int> hoverImage{};
  std::optional<int> pressedImage{};
  std::optional<int> disabledImage{};
  std::optional<std::string> name{};
  std::optional<std::string> tip{};
};

// A row or column of image buttons cut from one strip. Each button tracks hover and press on
// its own, fades between its looks, and shows its tip through the bar's one tool while it is
// hot. A click (press and release over the same enabled button) calls the click routine with
// [host window, component index, button position]. A checkable bar is a radio group.
// Positions are 1-based everywhere; 0 stands for no button. Not copyable: the tip window has
// one owner.
class ButtonBar : public UiControl {
 public:
  ButtonBar() = default;

  // The component index: the one the bar has when it exists already (nothing changes then), 0
  // when the window is not a registered library window.
  int Create(HWND host, const ImageStrip& strip, const ButtonBarOptions& options = {});

  // The position the button took, 0 for a given position below 1. Lays out and repaints.
  int AddButton(const ButtonBarButton& button);
  // Without a value: disables. False out of range.
  bool SetButtonDisabled(int position, bool disabledValue = true);
  // Replaces what is given (the size stays), lays out, gives the tool this button's tip and
  // repaints unless told not to. False out of range.
  bool ModifyButton(int position, const ButtonBarChanges& changes, bool redraw = true);
  bool DeleteButton(int position);
  // One rectangle per button in bar coordinates: centred across the bar, each after the last
  // one by the spacing. Buttons that do not fit reach past the bar's edge.
  void LayoutButtons();
  // Paints one face into a picture of its own and brings it to the surface: with fade it
  // blends in (at once while the form has a repaint pending), else it is copied and, with
  // present, shown. On a checkable bar down is the button's checked value.
  void DrawButton(int position, bool present, bool fade, bool hot, bool down);
  // The first enabled button whose rectangle (edges included) holds the point, given in form
  // coordinates; 0 when none.
  int HitTest(int x, int y) const;
  // Back to an object without control: the tip window goes, fades end, buttons, strip,
  // routine and options are cleared. WM_DESTROY runs it.
  void ResetBar();
  void SetButtonClickHandler(UserRoutine routine) { state.clickRoutine = std::move(routine); }
  const UserRoutine& GetButtonClickHandler() const { return state.clickRoutine; }

  // Checkable bars only (false otherwise, or out of range). Exclusive: every other button
  // takes the opposite of the value's low bit.
  bool SetButtonChecked(int position, int value, bool exclusive = false);
  // 0 on a bar that is not checkable or out of range.
  int IsButtonChecked(int position) const;
  // Checkable bars only: the one button, or every button, unchecked and redrawn.
  bool UncheckButtons(std::optional<int> position = std::nullopt);

  // "" out of range.
  std::string GetButtonTip(int position) const;
  bool SetButtonValue(int position, int32_t value);
  // 0 out of range.
  int32_t GetButtonValue(int position) const;
  int GetButtonCount() const { return static_cast<int>(state.buttons.size()); }
  // In bar coordinates; all zeros out of range.
  RECT GetButtonRect(int position) const;
  // Null out of range.
  const ButtonBarItem* GetButton(int position) const;
  const ImageStrip& Images() const { return state.strip; }
  // A copy of the strip; the buttons keep their sizes. Lays out and repaints.
  void SetImages(const ImageStrip& images);

  int HotButton() const { return state.hotButton; }
  int PressedButton() const { return state.pressedButton; }
  int Spacing() const { return state.spacing; }
  int Checkable() const { return state.checkable; }
  bool Vertical() const { return state.vertical; }
  int BarWidth() const { return width; }
  int BarHeight() const { return height; }
  const ToolTip& Tip() const { return state.tip; }

  // The class's handling, then the tool follows a move of the bar.
  intptr_t WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  // Every reason but 0 presents; the hover look of the hot button is not kept.
  void Paint(PaintReason reason, intptr_t value1 = 0, intptr_t value2 = 0) override;

 protected:
  std::optional<intptr_t> HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  // The whole bar at once, for a capture of the control.
  void DrawContent(GdipCanvas& canvas) override;

 private:
  bool InRange(int position) const { return position >= 1 && position <= GetButtonCount(); }
  // Loads the button's four state images into its painter; done when they change, so that
  // a paint decodes nothing.
  void PrepareFace(int position);
  void PrepareFaces();
  // Running fades would blend old faces into the new layout: they end before it.
  void Relayout(bool redraw);
  // Paints the face of a button into the canvas at (x, y).
  void PaintFace(GdipCanvas& canvas, int position, int x, int y, bool hot, bool down);
  // Redraws the button that was drawn hot in its resting look.
  void RestoreButton(int position, bool fade);
  // The tool shows the button's tip over its rectangle in form coordinates.
  void PointToolAt(int position);
  // Of the host's parent window; 0 without one. A change between entering and leaving means
  // the bar was laid out anew, and its last hot button is then drawn without a fade.
  SIZE ParentWindowSize() const;
  void OnMouseMove(int x, int y);
  void OnPointerLeft();
  void OnPress(int x, int y);
  void OnRelease(int x, int y);

  // Everything of the bar: a destroy takes it back to a new bar's, and the tip window goes
  // with the old one.
  struct State {
    ImageStrip strip;
    std::vector<ButtonBarItem> buttons;
    std::vector<StatePainter> facePainters;  // one per button
    std::vector<RECT> rectangles;
    int hotButton = 0;
    int previousHot = 0;
    int pressedButton = 0;
    int toolButton = 0;  // whose rectangle the tool holds; 0: an empty one
    UserRoutine clickRoutine;
    int spacing = 0;
    ToolTip tip;
    int checkable = 0;
    bool vertical = false;
    SIZE parentSize{};
  };
  State state;
};
