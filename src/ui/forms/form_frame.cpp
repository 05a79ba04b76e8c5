// The border's settings and window properties, its narrowing while maximised, the shadow
// style's border, and the form's own cursor.

#include "ui/forms/form_frame.h"

#include <algorithm>
#include <utility>

#include "app/shell/window_properties.h"
#include "ui/core/input_helpers.h"
#include "ui/forms/form_properties.h"
#include "ui/forms/skin_form.h"

namespace {

constexpr int kRoundedMaximizedBorder = 3;
constexpr int kRoundedMaximizedBorderOneLine = 2;

HCURSOR ClassCursor(HWND window) { return reinterpret_cast<HCURSOR>(GetClassLongPtrW(window, GCLP_HCURSOR)); }

void SetClassCursor(HWND window, HCURSOR cursor) {
  SetClassLongPtrW(window, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(cursor));
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Made cursors

MadeCursors::~MadeCursors() { DestroyAll(); }

MadeCursors::MadeCursors(MadeCursors&& other) noexcept : cursors_(std::exchange(other.cursors_, {})) {}

MadeCursors& MadeCursors::operator=(MadeCursors&& other) noexcept {
  if (this != &other) {
    DestroyAll();
    cursors_ = std::exchange(other.cursors_, {});
  }
  return *this;
}

void MadeCursors::DestroyAll() {
  for (HCURSOR cursor : std::exchange(cursors_, {})) DestroyCursor(cursor);
}

void MadeCursors::DestroyUnused(std::initializer_list<HCURSOR> inUse) {
  std::erase_if(cursors_, [&](HCURSOR cursor) {
    if (std::find(inUse.begin(), inUse.end(), cursor) != inUse.end()) return false;
    DestroyCursor(cursor);
    return true;
  });
}

bool MadeCursors::Holds(HCURSOR cursor) const {
  return std::find(cursors_.begin(), cursors_.end(), cursor) != cursors_.end();
}

// ---------------------------------------------------------------------------------------
// Settings and the border's properties

void FormFrame::TakeSettings(const FormSettings& settings) {
  TakeBorder(settings.rounded, settings.borderVariant, settings.clipToRegion, settings.borderColor,
             settings.borderAlpha, settings.innerBorderColor, settings.innerBorderAlpha, settings.cornerRadius);
  kept_.resizeBand = settings.resizeBand.value_or(kDefaultResizeBand);
  state_.draggable = settings.draggable.value_or(true);
  state_.resizable = settings.resizable;
}

void FormFrame::TakeBorder(bool rounded, int variant, bool clipToRegion, COLORREF color, int alpha,
                           COLORREF innerColor, int innerAlpha, int cornerRadius) {
  state_.rounded = rounded;
  state_.variant = variant;
  state_.clipToRegion = clipToRegion;
  state_.color = color;
  kept_.alpha = alpha;
  kept_.innerColor = innerColor;
  kept_.innerAlpha = innerAlpha;
  kept_.cornerRadius = cornerRadius;
}

int FormFrame::StyleBorderWidth(const StatePainter& style) const {
  if (style.IsConfigured()) return style.GetBorderWidth();
  return state_.rounded ? kRoundedBorderWidth : 0;
}

void FormFrame::SetBorderProperties(HWND window, const StatePainter& style, int roundedClipRadius) const {
  if (state_.width <= 0) return;
  if (state_.rounded) {
    SetNumberProperty(window, kSkinBorderProperty, state_.width - 1);
    if (state_.clipToRegion) SetNumberProperty(window, kClipRadiusProperty, roundedClipRadius);
  } else {
    SetNumberProperty(window, kSkinBorderProperty, state_.width);
    SetNumberProperty(window, kClipRadiusProperty, style.GetCornerRadius());
  }
}

void FormFrame::SetLayeredClipRadius(HWND window) const {
  if (form_.IsLayered() && state_.rounded && state_.clipToRegion)
    SetNumberProperty(window, kClipRadiusProperty, kept_.cornerRadius);
}

void FormFrame::NarrowForMaximize(HWND window) {
  if (!form_.IsLayered() || !form_.ApplyShadow() || state_.savedByMaximize) return;
  state_.savedProperty = static_cast<int>(ReadOwnProperty(window, kSkinBorderProperty));
  kept_.savedWidth = state_.width;
  state_.savedByMaximize = true;
  state_.width = !state_.rounded ? 0 : (state_.variant ? kRoundedMaximizedBorderOneLine : kRoundedMaximizedBorder);
  SetNumberProperty(window, kSkinBorderProperty, state_.width);
  form_.Caption().LayoutCaptionText();
}

void FormFrame::WidenAfterRestore(HWND window) {
  // Only what a Maximize kept goes back: a restore without one leaves the border alone.
  if (!state_.savedByMaximize) return;
  state_.width = kept_.savedWidth;
  SetNumberProperty(window, kSkinBorderProperty, state_.savedProperty);
  state_.savedByMaximize = false;
  form_.Caption().LayoutCaptionText();
}

// ---------------------------------------------------------------------------------------
// The form's cursor

int FormFrame::SetFormCursor(int stockKind, const std::string& path) {
  HWND window = form_.WindowHandle();
  const bool fromFile = !path.empty();
  HCURSOR cursor = fromFile ? CreateCursorFromFile(path) : LoadStockCursor(stockKind);
  if (!cursor) return 0;
  if (fromFile) state_.madeCursors.Add(cursor);
  // Over a component the class cursor is left alone: hovering the form puts the new one there.
  if (form_.Input().HotComponent() == 0) SetClassCursor(window, cursor);
  state_.cursor = cursor;
  SetNumberProperty(window, kFormCursorProperty, reinterpret_cast<intptr_t>(cursor));
  state_.madeCursors.DestroyUnused({cursor, ClassCursor(window)});
  return 1;
}

int FormFrame::SetFormCursorFromBytes(const ByteSet& bytes) {
  HWND window = form_.WindowHandle();
  if (bytes.empty()) {
    // The class cursor and "Ck_YGbzz" stay as they are, and so does what they use.
    state_.cursor = nullptr;
    return 0;
  }
  const bool made = bytes.size() >= 2;
  HCURSOR cursor = made ? CreateCursorFromBytes(bytes) : LoadStockCursor(bytes[0]);
  if (!cursor) return 0;
  if (made) state_.madeCursors.Add(cursor);
  if (form_.Input().HotComponent() == 0) {
    SetClassCursor(window, cursor);
    ::SetCursor(cursor);
  }
  state_.cursor = cursor;
  SetNumberProperty(window, kFormCursorProperty, reinterpret_cast<intptr_t>(cursor));
  state_.madeCursors.DestroyUnused({cursor, ClassCursor(window)});
  return 1;
}

void FormFrame::ShowFormCursorOnHover() {
  HWND window = form_.WindowHandle();
  if (state_.cursor && ClassCursor(window) != state_.cursor) {
    SetClassCursor(window, state_.cursor);
    ::SetCursor(state_.cursor);
  }
}

// ---------------------------------------------------------------------------------------
// Messages

FormAnswer FormFrame::OnApplyShadowStyle(const FormMessage& m) {
  ApplyShadowStyle(m.window);
  return std::nullopt;
}

void FormFrame::ApplyShadowStyle(HWND window) {
  StatePainter style;
  if (!form_.ApplyShadow(&style) || !style.IsConfigured() || form_.IsMaximized()) return;
  const bool layered = form_.IsLayered();
  // A layered form draws its shadow inside its own window, so its border is the shadow's.
  state_.width = layered ? style.GetBorderWidth() - 1 : 0;
  SetNumberProperty(window, kSkinBorderProperty, state_.width);
  if (state_.width > 0) {
    if (state_.rounded) {
      SetNumberProperty(window, kSkinBorderProperty, state_.width - 1);
      if (state_.clipToRegion) SetNumberProperty(window, kClipRadiusProperty, kept_.cornerRadius);
    } else {
      SetNumberProperty(window, kSkinBorderProperty, state_.width);
      SetNumberProperty(window, kClipRadiusProperty, style.GetCornerRadius());
    }
  }
  if (!layered) form_.ApplyShadow(nullptr, 1);
  form_.Caption().LayoutCaptionText();
  form_.CaptionButtons().PlaceCaptionButtonBar(form_.Width());
}

FormAnswer FormFrame::OnExitSizeMove(const FormMessage&) {
  state_.dragArmed = false;
  return std::nullopt;
}

FormAnswer FormFrame::OnHasOwnCursor(const FormMessage&) { return state_.cursor ? 1 : 0; }

FormAnswer FormFrame::OnApplyClassCursor(const FormMessage&) {
  SetClassCursor(form_.WindowHandle(), state_.cursor);
  return std::nullopt;
}
