#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/event_args.h"
#include "app/shell/text.h"
#include "ui/drawing/gdip_canvas.h"
#include "ui/drawing/gdip_owners.h"
#include "ui/drawing/image_strip.h"
#include "ui/drawing/memory_dc.h"
#include "ui/drawing/memory_stream.h"
#include "ui/drawing/state_painter.h"

// One row of a menu.
struct MenuItem {
  intptr_t tag = 0;
  ByteSet imageBytes;  // kept with the row; not drawn
  int iconIndex = 0;   // 1-based into the menu's icon strip; 0 or less: none
  std::string text;    // "&" before a character underlines it and makes it the hot key
  HWND submenu = nullptr;
  std::string fontName;
  COLORREF textColor = 0;
  int fontSize = 12;  // pixels
  int fontStyle = 0;  // GDI+ FontStyle bits
  bool glowOn = false;
  COLORREF glowColor = 0;
  bool separator = false;
  bool checked = false;  // shows the check mark, or the radio dot on a radio row
  bool radio = false;
  bool disabled = false;  // never hot, never chosen, grey text
  bool hidden = false;    // no height, not drawn
  std::string hotKey;     // the character after the first "&", or empty
  RECT rect{};            // client coordinates, from the layout
  std::string shortcutText;  // kept with the row; not drawn
  // The modifier keys the hot key needs: the OR of 17 (Ctrl), 16 (Shift) and 18 (Alt) held
  // at the key's release; 0 takes any.
  int modifierCode = 0;
};

// What PopupMenu::InsertItem adds.
struct MenuItemOptions {
  // 1 to the count: before that row, answering it; anything else appends, answering -1.
  std::optional<int> position{};
  std::string text{};
  int iconIndex = 0;
  bool separator = false;
  bool radio = false;
  bool checked = false;
  HWND submenu = nullptr;  // another menu's window, which learns this menu as its parent
  bool disabled = false;
  bool hidden = false;
  intptr_t tag = 0;
  std::string shortcutText{};
  int modifierCode = 0;
};

// The settings of PopupMenu::Create.
struct PopupMenuOptions {
  int width = 180;
  int itemHeight = 28;
  const ImageStrip* iconStrip = nullptr;  // copied
  // Translucent fills drawn alone; otherwise each lies over a black underlay.
  bool plainFills = false;
  bool iconColumnShown = true;
};

// What PopupMenu::SetStyle changes; what is not given stays, but for the text indent (10
// when not given) and the separator, which is always taken.
struct MenuStyle {
  std::optional<int> itemHeight{};
  const StatePainter* painter = nullptr;  // copied; a configured one gives the radius and border
  std::optional<COLORREF> borderColor{};
  std::optional<int> cornerRadius{};
  std::optional<COLORREF> hoverColor{};
  std::optional<COLORREF> backColor{};
  std::optional<COLORREF> hoverTextColor{};
  std::optional<int> backAlpha{};
  std::optional<bool> iconColumnShown{};
  std::optional<COLORREF> iconColumnColor{};
  std::optional<int> iconColumnAlpha{};
  std::optional<int> hoverAlpha{};
  std::optional<int> borderAlpha{};
  std::optional<int> textIndent{};
  COLORREF separatorColor = 0;
  int separatorAlpha = 0;
};

// What PopupMenu::SetItemFont changes; what is not given stays.
struct MenuItemFont {
  std::optional<std::string> name{};
  std::optional<int> size{};
  std::optional<int> style{};
  std::optional<COLORREF> colour{};
  // -1 turns the glow off; any other value turns it on in that colour.
  std::optional<int32_t> glowColour{};
};

// The look of a menu: everything SetStyle and Create set. Colours are COLORREF values; only
// the low byte of an alpha counts.
struct MenuLook {
  int width = 180;
  int itemHeight = 28;
  int separatorHeight = 10;
  int borderWidth = 1;  // the content's inset from the window's edge
  int cornerRadius = 0;
  int backAlpha = 255;
  COLORREF backColor = 0xFFFFFF;
  COLORREF borderColor = RGB(43, 168, 168);
  COLORREF hoverColor = RGB(43, 168, 168);
  COLORREF hoverTextColor = 0xFFFFFF;
  int hoverAlpha = 120;
  int iconColumnWidth = 30;  // 0 while the column is off
  bool iconColumnShown = true;
  COLORREF iconColumnColor = RGB(43, 168, 168);
  int iconColumnAlpha = 0;
  bool plainFills = false;
  std::string fontName;  // what new rows take
  COLORREF fontColor = 0;
  int fontStyle = 0;
  int fontSize = 12;
  StatePainter painter;
};

// The library's own context menu: a top-level layered, topmost window that never takes the
// activation from a click, registered in the registry like a form and bound to its object
// there. It draws its rows (text with an underlined hot key, icon, check or radio mark,
// submenu arrow, separator; hidden and disabled rows) into a picture of its own and
// presents it with per-pixel alpha; the pointer repaints only the rows it leaves and enters.
// A row is chosen by a press and a release on the same row, or by its hot key; the menu
// then hides with its parents and reports the row to the item routine. A close routine may
// keep it open. Submenus open beside their row, on the side where they fit.
class PopupMenu {
 public:
  PopupMenu();
  ~PopupMenu();
  PopupMenu(const PopupMenu&) = delete;
  PopupMenu& operator=(const PopupMenu&) = delete;

  // The window property of a submenu's window naming its parent menu's window.
  static constexpr wchar_t kParentMenuProperty[] = L"Cd_Fckjb";
  static constexpr int kCloseWait = 100;  // ms the close routine waits, messages flowing

  // Its window, made hidden at (0, 0); the one it has when it has one already. Null when the
  // registry is not there or the system refuses the window.
  HWND Create(HWND owner, const PopupMenuOptions& options = {});
  HWND GetWindow() const { return state.window; }
  // Destroys the window; the menu tears itself down and can be created again.
  void DestroyWindow();
  // The menu whose window this is, null for any other window.
  static PopupMenu* FromWindow(HWND window);
  // Replaces the check mark of every menu; answers the mark now held.
  static ByteSet SetCheckMarkImage(const ByteSet& image);

  // ---- Rows ----
  // Without a window nothing is added and the answer is 0.
  int InsertItem(const MenuItemOptions& options);
  bool RemoveItem(int n);
  void ClearItems();
  int GetItemCount() const { return static_cast<int>(state.items.size()); }
  // Without a value they read; with one they store (no repaint) and answer the value. A radio
  // row given any value is selected in its group. false for a row out of range.
  bool ItemChecked(int n, std::optional<bool> value = std::nullopt);
  bool ItemDisabled(int n, std::optional<bool> value = std::nullopt);
  // Storing lays the rows out again.
  bool ItemHidden(int n, std::optional<bool> value = std::nullopt);
  // Unchecks the radio rows of n's group (up to the separators around it) and checks n.
  void CheckRadioItem(int n);
  // Replaces what is given; the hot key stays the one of the first text. false out of range.
  bool SetItem(int n, const std::optional<std::string>& text, std::optional<int> iconIndex = std::nullopt);
  std::string GetItemText(int n) const;
  int GetItemIconIndex(int n) const;
  RECT GetItemRect(int n) const;
  bool SetItemTag(int n, intptr_t tag);
  intptr_t GetItemTag(int n) const;
  std::string ItemShortcutText(int n, const std::optional<std::string>& text = std::nullopt);
  // With a record: row n becomes a copy of it (no layout). A copy of row n; of the record
  // given (or an empty one) for a row out of range.
  MenuItem ItemRecord(int n, const std::optional<MenuItem>& record = std::nullopt);
  // Row n, or every row without n.
  void SetItemFont(std::optional<int> n, const MenuItemFont& font);

  // ---- Look ----
  void SetStyle(const MenuStyle& style);
  // 0 for a side stands for 17.
  void SetIconSize(int width, int height);
  // A stock cursor kind, else a cursor file, else cursor file bytes (one byte: a stock kind).
  bool SetCursor(std::optional<int> stockKind, const std::string& path = {}, const ByteSet& bytes = {});
  const MenuLook& Look() const { return state.look; }
  int TextIndent() const { return textIndent; }
  // Places the rows and sizes the window for them; a shown menu keeps its place and is
  // drawn again.
  void LayoutItems();
  // The first row, neither disabled, hidden nor a separator, whose rectangle holds the point,
  // edges included; 0 for none. ItemAtY looks at the row's top and bottom only.
  int ItemAtPoint(int x, int y) const;
  int ItemAtY(int y) const;

  // ---- Showing and closing ----
  // Shows the menu at the point (the pointer's when not given), in screen coordinates, on
  // the side of the point where it fits inside the work area, lowered by the offset.
  void Popup(std::optional<int> x = std::nullopt, std::optional<int> y = std::nullopt,
             std::optional<bool> autoHide = std::nullopt, int yOffset = 0);
  // Shows the submenu of row n beside the row, on the side where it fits.
  void OpenSubmenu(int n);
  // Hides the menu, its open submenus and its parents, unless the close routine (asked after
  // a pause of kCloseWait with messages flowing, and only when not skipped) answers 1: then
  // the menu stays on screen and ignores further hiding until it is popped again.
  void HideMenuChain(bool skipCloseRoutine = false);
  // Hides the chain unless the hot row opens a submenu.
  void HideUnlessSubmenuOpen();
  // Without a value reads. With auto-hide on, the pointer leaving the menu after it rested
  // there hides the chain (leaving it for its own submenu does not).
  bool AutoHide(std::optional<bool> value = std::nullopt);
  // The pointer has rested in the menu since it entered.
  bool IsMouseInside() const { return state.hoverSeen; }
  bool IsHidden() const { return state.hidden; }
  int HotItem() const { return state.hotItem; }
  int PressedItem() const { return state.pressedItem; }

  // ---- Routines ----
  // Called with [menu window, row] when a row is chosen.
  // Create clears it.
  void SetItemCallback(UserRoutine routine) { state.itemRoutine = std::move(routine); }
  // Called with [menu window] before the menu hides; 1 keeps it.
  void SetCloseCallback(UserRoutine routine) { closeRoutine = std::move(routine); }
  // Called with [menu window, -1, message, wParam, lParam] for every message, before the
  // menu's own handling or, with after, once it is done.
  void SetMessageHook(UserRoutine routine, bool after);
  // Every drawing operation is offered to the hook first; modes 1 and 2 spare it the
  // finished picture.
  void SetPaintHook(UserRoutine routine, int mode);

  // ---- Drawing ----
  // Draws the whole menu into a new picture and presents it.
  void PaintFrame();
  // Draws rows (without the full-paint canvas: restoring their background first) and
  // presents the area they cover once.
  void PaintRows(std::initializer_list<int> rows);
  // The picture as last drawn; empty while the menu is hidden.
  const MemoryDc& BackBuffer() const { return state.backBuffer; }

  intptr_t WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  class WindowBinding;
  struct DrawingCache;

  void PaintItem(int n, GdipCanvas& canvas, bool fullPaint);
  void RestoreRowBackground(const MenuItem& item, GdipCanvas& canvas);
  bool BindCanvas(GdipCanvas& canvas);
  void Present(const RECT* area);
  void HideOpenSubmenus();
  void OnNcDestroy();
  void OnMouseMove(LPARAM lParam);
  void OnMouseLeave();
  void OnButtonUp();
  void OnKeyUp(WPARAM key);
  void ChooseAndReport(int row);
  MenuItem* Item(int n);
  const MenuItem* Item(int n) const;
  RECT ClientRect() const;

  // What the window's teardown starts again.
  struct State {
    HWND window = nullptr;
    std::string className;
    MenuLook look;
    ImageStrip iconStrip;
    int hotItem = 0;
    int lastHotItem = 0;
    std::vector<MenuItem> items;
    MemoryDc backBuffer;
    bool trackingRequested = false;
    int pressedItem = 0;
    bool hidden = true;
    bool hoverSeen = false;
    HCURSOR cursor = nullptr;
    bool cursorOwned = false;
    HWND owner = nullptr;
    UserRoutine itemRoutine;
  };
  State state;
  // Kept through the teardown, for the next window.
  bool autoHide = false;
  UserRoutine messageHook;
  bool messageHookAfter = false;
  UserRoutine paintHook;
  int paintHookMode = 0;
  UserRoutine closeRoutine;
  int iconWidth = 0, iconHeight = 0;
  int textIndent = 0;
  int borderAlpha = 0;
  COLORREF separatorColor = 0;
  int separatorAlpha = 0;
  // Counts the shows and teardowns: a close routine's pause can tell the menu was popped
  // again or closed meanwhile.
  uint64_t generation = 0;
  std::unique_ptr<WindowBinding> binding;
  std::unique_ptr<DrawingCache> cache;
  // The bitmap over the back buffer's pixels while a canvas draws on it.
  OwnedGdipBitmap directPixels;
  // Expires with the object: code that let messages or routines run checks it before going on.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};
