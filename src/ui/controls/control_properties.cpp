// A control's font and where it comes from, its cursor, its mouse transparency, its background
// and border style, the values kept for the application and the routine addresses of its own
// operations.

#include <windows.h>

#include <utility>

#include "app/shell/text.h"
#include "ui/controls/ui_control.h"
#include "ui/core/component_registry.h"
#include "ui/core/fonts.h"
#include "ui/core/input_helpers.h"
#include "ui/core/private_messages.h"
#include "ui/core/window_support.h"
#include "ui/drawing/glow_text.h"

namespace {

// What a font without a size of its own, and a default font without one, are drawn at.
constexpr int kFallbackFontSize = 12;
constexpr int kAttributesGlowRadius = 2;

// A family and a size, at the least.
FontRecord Completed(FontRecord font) {
  if (font.name.empty()) font.name = LibraryFontName;
  if (font.size < 1) font.size = kFallbackFontSize;
  return font;
}

FontRecord DefaultFontRecord() { return DefaultFont.Exists() ? *DefaultFont : FontRecord{}; }

}  // namespace

FontRecord MakeDefaultFontRecord(const FontRecord& font) {
  const FontRecord fallback = DefaultFontRecord();
  FontRecord made = font;
  if (made.name.empty()) made.name = fallback.name.empty() ? LibraryFontName : fallback.name;
  if (made.size <= 0) made.size = fallback.size > 0 ? fallback.size : kFallbackFontSize;
  return made;
}

// ---- Fonts ----

void UiControl::SetFont(const FontSettings& settings) {
  StoreFont(settings, settings.name.value_or(LibraryFontName), settings.glowRadius.value_or(OwnFont().glowRadius));
}

void UiControl::SetFontAttributes(const FontSettings& settings) {
  StoreFont(settings, LibraryFontName, settings.glowRadius.value_or(kAttributesGlowRadius));
}

const FontRecord& UiControl::OwnFont() {
  const ComponentRecord* record = Record();
  return record && !record->font.IsEmpty() ? record->font : state.unrecordedFont;
}

void UiControl::StoreFont(const FontSettings& settings, std::string name, int glowRadius) {
  registryIndex = RegistryIndexOf(hostWindow);
  FontRecord font = OwnFont();
  font.name = std::move(name);
  if (settings.colour) font.colour = *settings.colour;
  if (settings.size) font.size = *settings.size;
  if (settings.style) font.style = *settings.style;
  if (settings.glowOn) font.glowOn = *settings.glowOn;
  if (settings.glowColour) font.glowColour = *settings.glowColour;
  font.glowRadius = glowRadius;
  if (font.size < 1) font.size = MakeDefaultFontRecord(FontRecord{}).size;
  if (ComponentRecord* record = Record()) {
    record->font = std::move(font);
    state.unrecordedFont = {};
  } else {
    state.unrecordedFont = std::move(font);
  }
  if (settings.AnyGiven() && IsCreated()) OnFontNotice();
}

FontRecord UiControl::GetFont() {
  registryIndex = RegistryIndexOf(hostWindow);
  RegistryEntry* entry = RegistryEntryOf(hostWindow);
  ComponentRecord* record = Record();
  if (!entry || !record) return Completed(MakeDefaultFontRecord(state.unrecordedFont));

  if (record->font.IsEmpty()) {
    if (const std::optional<FontRecord> listed = LookUpComponentFont(hostWindow, record->kind)) {
      // The table's entry becomes the control's own: later changes of the table leave it.
      record->font = Completed(*listed);
      const FontRecord chosen = record->font;
      OnFontChanged();
      return chosen;
    }
    if (!state.unrecordedFont.IsEmpty()) {
      record->font = Completed(std::exchange(state.unrecordedFont, {}));
      return record->font;
    }
    if (entry->font.IsEmpty()) return Completed(DefaultFontRecord());
    entry->font = Completed(entry->font);
    return entry->font;
  }
  record->font = Completed(record->font);
  return record->font;
}

// ---- Background, style and mouse transparency ----

int UiControl::SetBackground(std::optional<int32_t> color, std::optional<int> alpha) {
  if (color) state.backColor = *color;
  if (alpha) state.backAlpha = *alpha;
  return state.backAlpha;
}

int32_t UiControl::BackColor(std::optional<int32_t> color, int redraw) {
  if (!color) return state.backColor;
  SetBackground(*color, state.backAlpha);
  if (redraw != 0) Redraw();
  return 0;
}

int UiControl::BackAlpha(std::optional<int> alpha, int redraw) {
  if (!alpha) return state.backAlpha;
  SetBackground(state.backColor, *alpha);
  if (redraw != 0) Redraw();
  return 0;
}

void UiControl::SetStatePainter(const StatePainter& painter, bool repaint, bool keepShadowStyle) {
  if (!keepShadowStyle) ResetShadowStyle();
  SetGeometry({.shadowOn = painter.IsConfigured(), .shadowStyle = &painter});
  Paint(repaint ? PaintReason::Redraw : PaintReason::Render);
}

int UiControl::SetMouseTransparency(std::optional<bool> pixelTest, std::optional<bool> passThrough) {
  // A filled control is solid to the mouse unless it lets clicks through.
  if (state.backColor != kNoBackColor && !passThrough.value_or(false)) return 0;
  if (pixelTest) state.pixelHitTest = *pixelTest;
  if (passThrough) state.clickThrough = *passThrough;
  return state.pixelHitTest ? 1 : 0;
}

// ---- Cursor ----

bool UiControl::FormHasOwnCursor() const {
  const ComponentHost* host = Host();
  return host && host->OwnCursor();
}

void UiControl::DestroyOwnCursor() { ReplaceCursor(nullptr, false); }

void UiControl::ClearCursor() { ReplaceCursor(nullptr, false); }

void UiControl::ReplaceCursor(HCURSOR replacement, bool owned) {
  if (state.cursor && state.cursorOwned && state.cursor != replacement) {
    // The class cursor must not go on naming a destroyed cursor.
    if (hostWindow && IsWindow(hostWindow) &&
        reinterpret_cast<HCURSOR>(GetClassLongPtrW(hostWindow, GCLP_HCURSOR)) == state.cursor) {
      HCURSOR back = state.cursorBeforeHover ? state.cursorBeforeHover : LoadStockCursor(0);
      SetClassLongPtrW(hostWindow, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(back));
    }
    DestroyCursor(state.cursor);
  }
  state.cursor = replacement;
  state.cursorOwned = owned && replacement;
  ShowCursorIfHot();
}

void UiControl::ShowCursorIfHot() {
  if (!state.cursor || !IsHot() || FormHasOwnCursor()) return;
  // What the pointer leaving the control puts back, as a hover would have kept it.
  if (!state.cursorBeforeHover)
    state.cursorBeforeHover = reinterpret_cast<HCURSOR>(GetClassLongPtrW(hostWindow, GCLP_HCURSOR));
  SetClassLongPtrW(hostWindow, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(state.cursor));
  ::SetCursor(state.cursor);
}

bool UiControl::SetCursor(int stockKind) {
  HCURSOR shared = LoadStockCursor(stockKind);
  if (!shared) return false;
  ReplaceCursor(shared, false);
  return true;
}

bool UiControl::SetCursorFromFile(const std::string& path) {
  if (path.empty()) return false;
  HCURSOR made = CreateCursorFromFile(path);
  if (!made) return false;
  ReplaceCursor(made, true);
  return true;
}

bool UiControl::SetCursorFromBytes(const std::vector<uint8_t>& bytes) {
  if (bytes.size() == 1) return SetCursor(bytes[0]);
  HCURSOR made = CreateCursorFromBytes(bytes);
  if (!made) return false;
  ReplaceCursor(made, true);
  return true;
}

bool UiControl::SetCursorHandle(HCURSOR handle) {
  if (!handle) return false;
  if (handle == state.cursor) return true;
  ReplaceCursor(handle, true);
  return true;
}

// ---- Values kept for the application ----

std::string UiControl::TagText(int which, std::optional<std::string> text) {
  if (which < 1 || which > 3) return {};
  std::string& slot = state.tagTexts[which - 1];
  if (text) slot = *text;
  return slot;
}

intptr_t UiControl::TagValue(std::optional<intptr_t> value) {
  if (value) state.tagValue = *value;
  return state.tagValue;
}

// ---- Routine addresses of the class's own operations ----

const MethodThunk& UiControl::GetMethodProc(int ownOperation, int argumentCount) {
  for (const CachedMethodThunk& cached : state.methodThunks)
    if (cached.ownOperation == ownOperation) return cached.thunk;
  state.methodThunks.push_back(
      {ownOperation, MethodThunk::Build(this, ElementOperation::OwnOperation, argumentCount, ownOperation)});
  return state.methodThunks.back().thunk;
}
