// The popup menu's window and registration, its rows, look and layout. Drawing is in
// popup_menu_painting.cpp; showing, input and closing in popup_menu_input.cpp.

#include "ui/menus_pictures/popup_menu.h"

#include <algorithm>
#include <utility>

#include "ui/core/component_registry.h"
#include "ui/core/cursor_files.h"
#include "ui/core/input_helpers.h"
#include "ui/core/library_window.h"
#include "ui/core/ui_element.h"
#include "ui/core/ui_library.h"
#include "ui/drawing/glow_text.h"
#include "ui/menus_pictures/popup_menu_internal.h"

namespace {

constexpr DWORD kMenuExStyle = WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
constexpr DWORD kMenuStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_MINIMIZEBOX | WS_SYSMENU;
constexpr int kCreatedHeight = 100;
constexpr int kDefaultTextIndent = 10;

// The character after the first "&", when there is one.
std::string HotKeyOf(const std::string& text) {
  const size_t at = text.find('&');
  return at != std::string::npos && at + 1 < text.size() ? text.substr(at + 1, 1) : std::string();
}

}  // namespace

// What the registry entry names as the window's object: every message of the menu's window
// reaches the menu through it, by the library's one window procedure.
class PopupMenu::WindowBinding final : public UiElement {
 public:
  explicit WindowBinding(PopupMenu& menu) : menu_(menu) {}
  int Register() {
    formRegistration = RegisterForm(*this);
    return formRegistration.Index();
  }
  void Unregister() { formRegistration.Release(); }
  intptr_t WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
    return menu_.WindowProc(window, message, wParam, lParam);
  }
  PopupMenu& Menu() const { return menu_; }

 private:
  PopupMenu& menu_;
};

PopupMenu::PopupMenu() : binding(std::make_unique<WindowBinding>(*this)), cache(std::make_unique<DrawingCache>()) {}

PopupMenu::~PopupMenu() {
  // The teardown runs inside, while the object is whole.
  if (state.window && IsWindow(state.window)) ::DestroyWindow(state.window);
  *alive = false;
}

PopupMenu* PopupMenu::FromWindow(HWND window) {
  RegistryEntry* entry = window ? RegistryEntryOf(window) : nullptr;
  auto* found = entry ? dynamic_cast<WindowBinding*>(entry->form) : nullptr;
  return found && found->Menu().state.window == window ? &found->Menu() : nullptr;
}

ByteSet PopupMenu::SetCheckMarkImage(const ByteSet& image) {
  MenuCheckImage = image;
  return MenuCheckImage;
}

HWND PopupMenu::Create(HWND owner, const PopupMenuOptions& options) {
  if (state.window) return state.window;
  state = {};
  state.look.width = options.width;
  state.look.itemHeight = options.itemHeight;
  state.look.plainFills = options.plainFills;
  state.look.iconColumnShown = options.iconColumnShown;
  if (!options.iconColumnShown) state.look.iconColumnWidth = 0;
  state.look.fontName = LibraryFontName;
  if (options.iconStrip) state.iconStrip = *options.iconStrip;
  state.owner = owner;

  const int index = binding->Register();
  if (index == 0) return nullptr;
  // A class left by an earlier menu of this index goes first, with the cursor it was given.
  state.className = "MeCDck_" + std::to_string(index);
  UnregisterClassW(ToWide(state.className).c_str(), GetModuleHandleW(nullptr));
  std::string used;
  if (!RegisterWindowClass(state.className, LibraryWindowProcedure, &used)) {
    binding->Unregister();
    return nullptr;
  }
  state.className = used;
  // The window binds itself to the entry at its creation, and only then.
  HWND window = CreateLibraryWindow(index, kMenuExStyle, ToWide(used).c_str(), L"", kMenuStyle, 0, 0,
                                    state.look.width, kCreatedHeight, owner);
  if (!window) {
    binding->Unregister();
    return nullptr;
  }
  state.window = window;
  // Hidden until popped: it takes no activation now, only its place among the topmost.
  SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return window;
}

void PopupMenu::DestroyWindow() {
  if (state.window && IsWindow(state.window)) ::DestroyWindow(state.window);
}

void PopupMenu::OnNcDestroy() {
  if (state.cursorOwned && state.cursor) DestroyCursor(state.cursor);
  const HWND window = state.window;
  state = {};
  ++generation;
  cache->Clear();
  // The entry goes back now: the window no longer names it.
  binding->Unregister();
  if (window) RemovePropW(window, kRegistryIndexProperty);
}

MenuItem* PopupMenu::Item(int n) {
  return n >= 1 && n <= GetItemCount() ? &state.items[static_cast<size_t>(n - 1)] : nullptr;
}

const MenuItem* PopupMenu::Item(int n) const {
  return n >= 1 && n <= GetItemCount() ? &state.items[static_cast<size_t>(n - 1)] : nullptr;
}

int PopupMenu::InsertItem(const MenuItemOptions& options) {
  if (!state.window) return 0;
  MenuItem item;
  item.text = options.text;
  item.hotKey = HotKeyOf(options.text);
  item.iconIndex = options.iconIndex;
  item.separator = options.separator;
  item.radio = options.radio;
  item.checked = options.checked;
  item.submenu = options.submenu;
  item.disabled = options.disabled;
  item.hidden = options.hidden;
  item.tag = options.tag;
  item.shortcutText = options.shortcutText;
  item.modifierCode = options.modifierCode;
  item.fontName = state.look.fontName;
  item.textColor = state.look.fontColor;
  item.fontSize = state.look.fontSize;
  item.fontStyle = state.look.fontStyle;
  int answer = -1;
  if (options.position && *options.position >= 1 && *options.position <= GetItemCount()) {
    answer = *options.position;
    state.items.insert(state.items.begin() + (answer - 1), std::move(item));
  } else {
    state.items.push_back(std::move(item));
  }
  if (options.submenu) SetPropW(options.submenu, kParentMenuProperty, state.window);
  // Row numbers moved: no row is hot or pressed until the pointer says so again.
  state.hotItem = state.lastHotItem = state.pressedItem = 0;
  LayoutItems();
  return answer;
}

bool PopupMenu::RemoveItem(int n) {
  if (!Item(n)) return false;
  state.items.erase(state.items.begin() + (n - 1));
  state.hotItem = state.lastHotItem = state.pressedItem = 0;
  LayoutItems();
  return true;
}

void PopupMenu::ClearItems() {
  state.items.clear();
  state.hotItem = state.lastHotItem = state.pressedItem = 0;
}

bool PopupMenu::ItemChecked(int n, std::optional<bool> value) {
  MenuItem* item = Item(n);
  if (!item) return false;
  if (!value) return item->checked;
  if (item->radio) CheckRadioItem(n);
  else item->checked = *value;
  return *value;
}

bool PopupMenu::ItemDisabled(int n, std::optional<bool> value) {
  MenuItem* item = Item(n);
  if (!item) return false;
  if (value) item->disabled = *value;
  return item->disabled;
}

bool PopupMenu::ItemHidden(int n, std::optional<bool> value) {
  MenuItem* item = Item(n);
  if (!item) return false;
  if (!value) return item->hidden;
  item->hidden = *value;
  LayoutItems();
  return *value;
}

void PopupMenu::CheckRadioItem(int n) {
  if (!Item(n)) return;
  for (int above = n - 1; above >= 1 && !Item(above)->separator; --above)
    if (Item(above)->radio) Item(above)->checked = false;
  for (int below = n + 1; below <= GetItemCount() && !Item(below)->separator; ++below)
    if (Item(below)->radio) Item(below)->checked = false;
  Item(n)->checked = true;
}

bool PopupMenu::SetItem(int n, const std::optional<std::string>& text, std::optional<int> iconIndex) {
  MenuItem* item = Item(n);
  if (!item) return false;
  if (text) item->text = *text;
  if (iconIndex) item->iconIndex = *iconIndex;
  return true;
}

std::string PopupMenu::GetItemText(int n) const { return Item(n) ? Item(n)->text : std::string(); }
int PopupMenu::GetItemIconIndex(int n) const { return Item(n) ? Item(n)->iconIndex : 0; }
RECT PopupMenu::GetItemRect(int n) const { return Item(n) ? Item(n)->rect : RECT{}; }

bool PopupMenu::SetItemTag(int n, intptr_t tag) {
  MenuItem* item = Item(n);
  if (item) item->tag = tag;
  return item != nullptr;
}

intptr_t PopupMenu::GetItemTag(int n) const { return Item(n) ? Item(n)->tag : 0; }

std::string PopupMenu::ItemShortcutText(int n, const std::optional<std::string>& text) {
  MenuItem* item = Item(n);
  if (!item) return {};
  if (text) item->shortcutText = *text;
  return item->shortcutText;
}

MenuItem PopupMenu::ItemRecord(int n, const std::optional<MenuItem>& record) {
  MenuItem* item = Item(n);
  if (!item) return record.value_or(MenuItem{});
  if (record) *item = *record;
  return *item;
}

void PopupMenu::SetItemFont(std::optional<int> n, const MenuItemFont& font) {
  auto apply = [&](MenuItem& item) {
    if (font.name) item.fontName = *font.name;
    if (font.size) item.fontSize = *font.size;
    if (font.style) item.fontStyle = *font.style;
    if (font.colour) item.textColor = *font.colour;
    if (font.glowColour) {
      item.glowOn = *font.glowColour != -1;
      if (item.glowOn) item.glowColor = static_cast<COLORREF>(*font.glowColour);
    }
  };
  if (!n) {
    for (MenuItem& item : state.items) apply(item);
  } else if (MenuItem* item = Item(*n)) {
    apply(*item);
  }
}

void PopupMenu::SetStyle(const MenuStyle& style) {
  MenuLook& look = state.look;
  if (style.itemHeight) look.itemHeight = *style.itemHeight;
  if (style.painter) look.painter = *style.painter;
  if (style.borderColor) look.borderColor = *style.borderColor;
  if (style.cornerRadius) look.cornerRadius = *style.cornerRadius;
  if (style.hoverColor) look.hoverColor = *style.hoverColor;
  if (style.backColor) look.backColor = *style.backColor;
  if (style.hoverTextColor) look.hoverTextColor = *style.hoverTextColor;
  if (style.backAlpha) look.backAlpha = *style.backAlpha;
  if (style.iconColumnShown) {
    look.iconColumnShown = *style.iconColumnShown;
    if (!look.iconColumnShown) look.iconColumnWidth = 0;
  }
  if (style.iconColumnColor) look.iconColumnColor = *style.iconColumnColor;
  if (style.iconColumnAlpha) look.iconColumnAlpha = *style.iconColumnAlpha;
  if (style.hoverAlpha) look.hoverAlpha = *style.hoverAlpha;
  if (style.borderAlpha) borderAlpha = *style.borderAlpha;
  textIndent = style.textIndent.value_or(kDefaultTextIndent);
  separatorColor = style.separatorColor;
  separatorAlpha = style.separatorAlpha;
  if (look.painter.IsConfigured()) {
    look.cornerRadius = look.painter.GetCornerRadius();
    look.borderWidth = look.painter.GetBorderWidth();
  }
  LayoutItems();
}

void PopupMenu::SetIconSize(int width, int height) {
  iconWidth = width;
  iconHeight = height;
}

bool PopupMenu::SetCursor(std::optional<int> stockKind, const std::string& path, const ByteSet& bytes) {
  if (!state.window) return false;
  HCURSOR cursor = nullptr;
  bool owned = false;
  if (!path.empty()) {
    cursor = CreateCursorFromFile(path);
    owned = true;
  } else if (bytes.size() == 1) {
    cursor = LoadStockCursor(bytes[0]);
  } else if (bytes.size() > 1) {
    cursor = CreateCursorFromBytes(bytes);
    owned = true;
  } else {
    cursor = LoadStockCursor(stockKind.value_or(0));
  }
  if (!cursor) return false;
  SetClassLongPtrW(state.window, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(cursor));
  // Only a cursor of our own making is destroyed; a stock one is the system's.
  if (state.cursorOwned && state.cursor && state.cursor != cursor) DestroyCursor(state.cursor);
  state.cursor = cursor;
  state.cursorOwned = owned;
  return true;
}

void PopupMenu::LayoutItems() {
  const int border = state.look.borderWidth;
  const int left = border + 1, right = state.look.width - border - 3;
  int top = border + 1;
  int total = 0;
  for (MenuItem& item : state.items) {
    const int height = item.hidden ? 0 : item.separator ? state.look.separatorHeight : state.look.itemHeight;
    item.rect = RECT{left, top, right, top + height};
    top += height;
    total += height;
  }
  if (!state.window) return;
  // The menu stays where it is and takes no activation; a shown one is drawn in its new size.
  SetWindowPos(state.window, nullptr, 0, 0, state.look.width, total + 2 * border + 4,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (!state.hidden && IsWindowVisible(state.window)) PaintFrame();
}

int PopupMenu::ItemAtPoint(int x, int y) const {
  for (int n = 1; n <= GetItemCount(); ++n) {
    const MenuItem& item = *Item(n);
    const RECT& row = item.rect;
    if (!item.disabled && !item.separator && !item.hidden && x >= row.left && x <= row.right && y >= row.top &&
        y <= row.bottom)
      return n;
  }
  return 0;
}

int PopupMenu::ItemAtY(int y) const {
  for (int n = 1; n <= GetItemCount(); ++n) {
    const MenuItem& item = *Item(n);
    if (!item.disabled && !item.separator && !item.hidden && y >= item.rect.top && y <= item.rect.bottom) return n;
  }
  return 0;
}

bool PopupMenu::AutoHide(std::optional<bool> value) {
  if (value) autoHide = *value;
  return autoHide;
}

void PopupMenu::SetMessageHook(UserRoutine routine, bool after) {
  messageHook = std::move(routine);
  messageHookAfter = after;
}

void PopupMenu::SetPaintHook(UserRoutine routine, int mode) {
  paintHook = std::move(routine);
  paintHookMode = mode;
}

RECT PopupMenu::ClientRect() const {
  RECT client{};
  if (state.window) GetClientRect(state.window, &client);
  return client;
}
