// Making windows the library did not create into forms: a top-level window taken over in
// place, or a window embedded as a child of its host. The window keeps its own procedure
// for what the form leaves alone, and gets it back at its teardown.

#include <windows.h>

#include <cstdint>

#include "app/shell/threads.h"
#include "app/shell/window_properties.h"
#include "ui/core/component_registry.h"
#include "ui/core/form_shadow.h"
#include "ui/core/library_window.h"
#include "ui/core/window_support.h"
#include "ui/forms/form_properties.h"
#include "ui/forms/form_window_helpers.h"
#include "ui/forms/skin_form.h"

namespace {

constexpr int kStyleKind = 4;
constexpr int kProcedureKind = 5;

// The style a framed top-level window gets when it is presented layered.
constexpr LONG_PTR kStrippedFrameStyle = WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_MINIMIZEBOX;
// Overlapped and dialog frames, visible or not, whose system frame a layered form replaces.
constexpr LONG_PTR kFrameStyles[] = {0x06CE0000, 0x06CA0000, 0x16CE0000, 0x16CA0000, 0x06440000, 0x06400000};

// A window inside another, not a top-level one (whose GetParent may be its owner).
bool HasParentWindow(HWND window) {
  HWND parent = GetAncestor(window, GA_PARENT);
  return parent && parent != GetDesktopWindow();
}

RECT RectOfWindow(HWND window) {
  if (HasParentWindow(window)) return GetWindowRectInParent(window);
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

LONG_PTR StyleOf(HWND window) { return GetWindowLongByKind(window, kStyleKind); }

}  // namespace

void StripFrameStyle(HWND window) {
  const LONG_PTR style = StyleOf(window);
  bool framed = (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) != 0;
  for (const LONG_PTR frame : kFrameStyles) framed = framed || style == frame;
  if (framed) SetWindowLongByKind(window, kStrippedFrameStyle, kStyleKind);
}

void AttachAsChildWindow(HWND window, HWND parent) {
  LONG_PTR style = StyleOf(window);
  if (style & WS_POPUP) style &= ~static_cast<LONG_PTR>(WS_POPUP | WS_CLIPCHILDREN);
  SetWindowLongByKind(window, style | WS_CHILD, kStyleKind);
  SetParent(window, parent);
}

bool SkinForm::CanTakeOver(HWND window) const {
  if (!window || !IsWindow(window) || !ComponentRegistry.Exists()) return false;
  // Another process's window could not be subclassed, and its properties are not ours to read.
  if (!IsOwnProcessWindow(window)) return false;
  if (ReadOwnProperty(window, kForeignHostIndexProperty) > 0 || RegistryIndexOf(window) > 0) return false;
  // A library window whose form has gone: its own procedure would hand every message back
  // to the form's, without end.
  if (GetWindowLongByKind(window, kProcedureKind) == reinterpret_cast<intptr_t>(&LibraryWindowProcedure))
    return false;
  return !(binding.window && IsWindowAlive(binding.window));
}

void SkinForm::ForgetWindowClass() {
  if (binding.className.empty()) return;
  UnregisterWindowClass(binding.className);
  binding.className.clear();
}

void SkinForm::SubclassTakenOverWindow(HWND window) {
  // The property is in place before the first message reaches the form's procedure.
  binding.previousWindowProc = reinterpret_cast<WNDPROC>(GetWindowLongByKind(window, kProcedureKind));
  SetProcedureProperty(window, binding.previousWindowProc);
  SetWindowLongByKind(window, reinterpret_cast<intptr_t>(&LibraryWindowProcedure), kProcedureKind);
}

HWND SkinForm::TakeOverWindow(HWND window, const TakeOverOptions& options) {
  if (!CanTakeOver(window)) return nullptr;
  ForgetWindowClass();
  binding.closeRequested = false;

  StoreFormSettings(options);
  modal.closePosted = false;
  binding.embedded = false;
  binding.popupReparented = false;

  // The window keeps its place and size: within its parent when it has one.
  const bool hasParent = HasParentWindow(window);
  const RECT rect = RectOfWindow(window);
  const int x = rect.left, y = rect.top, width = RectWidth(rect), height = RectHeight(rect);
  sizing.windowWidth = width;
  sizing.windowHeight = height;
  pictures.firstShowPending = true;
  StyleName("0");

  if (pictures.layered) StripFrameStyle(window);

  binding.owner = options.owner;
  // Until its first size message a top-level form that is not layered does not paint.
  if (!pictures.layered && !hasParent) pictures.paintSuppressed = true;

  // In mode 1 the picture's left edge fades instead of its right one.
  FeatherPlainBackground(background.imageMode == 0 ? 1 : 0);
  PrepareBackgroundImage(background.imageBytes);
  binding.boundToOwner = options.owner && options.boundToOwner;

  const StatePainter noStyle;
  const StatePainter& style = options.shadowStyle ? *options.shadowStyle : noStyle;
  if (style.IsConfigured()) {
    // A layered form draws its border inside its own picture; any other has its shadow window.
    border.width = style.GetBorderWidth() - 1;
    if (!pictures.layered) border.width = border.variant == 1 || border.rounded ? kRoundedBorderWidth : 0;
  } else if (border.rounded) {
    border.width = border.variant != 0 || pictures.layered ? kRoundedBorderWidth + 1 : kRoundedBorderWidth;
  } else {
    border.width = 0;
  }

  // The region and the switches below act on the form's window.
  binding.window = window;
  SetHostWindow(window);
  // The element keeps its copy of the style, which the shadow window paints as long as it lives.
  SetGeometry({.formX = x, .formY = y, .localX = x, .localY = y, .width = width, .height = height,
               .shadowOn = style.IsConfigured(), .shadowStyle = &style, .formFlag = true});
  SetBorderProperties(window, shadowStyle, border.cornerRadius);
  ApplyWindowRegion();
  if (!pictures.layered && shadowStyle.IsConfigured()) CreateFormShadow(window, shadowStyle, false);
  if (pictures.layered) MakeWindowLayered(window, options.mouseTransparent);
  SetNumberProperty(window, kLayeredFormProperty, pictures.layered ? 1 : 0);

  const int index = TakeRegistryEntry();
  if (RegistryEntry* entry = ComponentRegistry->Entry(index)) entry->window = window;
  MarkLibraryWindow(window);
  SetTitle(GetWindowTextAny(window));

  RECT ownerRect{};
  OwnerBindingKind bound = OwnerBindingKind::kNone;
  if (binding.owner && binding.boundToOwner) {
    GetWindowRect(binding.owner, &ownerRect);
    bound = BindToOwnerWindow(window, {x, y});
  }

  // The taskbar's window menu stays; child windows do not clip the form's own drawing.
  SetWindowLongByKind(window, (StyleOf(window) | WS_SYSMENU) & ~static_cast<LONG_PTR>(WS_CLIPCHILDREN), kStyleKind);
  ResetCaptionFontAndLayers();
  pictures.paintPending = true;
  LayoutCaptionText();
  SetLayeredClipRadius(window);

  SubclassTakenOverWindow(window);
  BuildCaptionButtons(options.captionButtons);
  // A window that turns layered while shown disappears until its picture is presented.
  if (pictures.layered) Redraw(IsWindowVisible(window) != FALSE);
  // Its former position, in its parent or on the screen, becomes its offset from the owner.
  if (bound != OwnerBindingKind::kNone)
    MoveWindow(window, ownerRect.left + x, ownerRect.top + y, width, height, FALSE);
  if (options.acceptFiles) AcceptFileDrops(window);
  return window;
}

HWND SkinForm::TakeOverChildWindow(HWND window, const EmbedOptions& options) {
  if (!CanTakeOver(window)) return nullptr;
  // A popup needs a parent to live in, a child window a host; without one nothing changes.
  const bool popup = (StyleOf(window) & WS_POPUP) != 0;
  if (popup && !options.parent) return nullptr;
  if (!popup) {
    HWND root = GetAncestor(window, GA_ROOTOWNER);
    if (!root || root == window) return nullptr;
  }

  binding.closeRequested = false;
  ForgetWindowClass();
  caption.shown = options.captionShown;
  sizing.resizeBand = options.resizeBand.value_or(kDefaultResizeBand);
  caption.zoneHeight = options.captionHeight == 0 ? -1 : options.captionHeight;
  border.alpha = options.borderAlpha == 0 ? 255 : options.borderAlpha;
  border.innerColor = options.innerBorderColor;
  border.innerAlpha = options.innerBorderAlpha;
  captionButtons.flags = options.captionButtons;
  border.cornerRadius = options.cornerRadius;
  modal.closePosted = false;

  if (popup) {
    AttachAsChildWindow(window, options.parent);
  } else if (StyleOf(window) & WS_CLIPCHILDREN) {
    SetWindowLongByKind(window, StyleOf(window) & ~static_cast<LONG_PTR>(WS_CLIPCHILDREN), kStyleKind);
  }
  // The host is the top-level window the embedded one lives in.
  HWND host = GetAncestor(window, GA_ROOTOWNER);
  binding.owner = host;
  binding.popupReparented = popup;
  binding.boundToOwner = false;
  SetNumberProperty(window, kEmbeddingParentProperty, reinterpret_cast<intptr_t>(host));
  pictures.firstShowPending = true;
  if (RegistryEntry* hostEntry = RegistryEntryOf(host)) hostEntry->embeddedWindows.push_back(window);

  const RECT rect = GetWindowRectInParent(window);
  const int x = rect.left, y = rect.top, width = RectWidth(rect), height = RectHeight(rect);
  sizing.windowWidth = width;
  sizing.windowHeight = height;
  StyleName("0");
  binding.embedded = true;

  StoreBackgroundImage(options.backgroundImage, options.imageMode, true);
  background.color = options.backgroundColor.value_or(kNoColor);
  background.alpha = options.backgroundAlpha;
  pictures.layered = false;
  sizing.draggable = options.draggable;
  sizing.resizable = options.resizable;
  border.color = options.borderColor;
  const StatePainter noStyle;
  const StatePainter& style = options.shadowStyle ? *options.shadowStyle : noStyle;
  border.rounded = options.rounded;
  border.variant = options.borderVariant;
  border.clipToRegion = options.clipToRegion;
  captionButtons.style = options.captionButtonStyle;
  // Fed before it is decoded, so the decoded picture is the feathered one.
  FeatherPlainBackground();
  PrepareBackgroundImage(background.imageBytes);
  border.width = StyleBorderWidth(style);
  SetBorderProperties(window, style, kRoundedClipRadius);

  binding.window = window;
  SetHostWindow(window);
  SetTitle(GetWindowTextAny(window));
  SetNumberProperty(window, kEmbeddedFormProperty, 1);
  ResetCaptionFontAndLayers();

  const int index = TakeRegistryEntry();
  if (RegistryEntry* entry = ComponentRegistry->Entry(index)) entry->window = window;
  MarkLibraryWindow(window);
  SetGeometry({.formX = x, .formY = y, .localX = x, .localY = y, .width = width, .height = height,
               .shadowOn = style.IsConfigured(), .shadowStyle = &style, .formFlag = true});
  ApplyWindowRegion();

  // Properties of another process's window are not trusted: ReadOwnProperty answers 0 there.
  if (ReadOwnProperty(host, kForeignHostIndexProperty) > 0) {
    // The colour and alpha as given, before a picture's sampled colour replaced them.
    const uint32_t look = (static_cast<uint32_t>(options.backgroundColor.value_or(kNoColor)) & 0xFFFF) |
                          (static_cast<uint32_t>(options.backgroundAlpha) << 16);
    SendMessageW(host, form_message::kEmbeddedInForeignHost, look, reinterpret_cast<LPARAM>(window));
  }

  SubclassTakenOverWindow(window);
  BuildCaptionButtons(options.captionButtons);
  if (options.acceptFiles) AcceptFileDrops(window);
  return window;
}
