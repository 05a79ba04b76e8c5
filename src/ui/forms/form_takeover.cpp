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
#include "ui/forms/form_takeover.h"
#include "ui/forms/form_window_helpers.h"
#include "ui/forms/skin_form.h"

namespace {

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

LONG_PTR StyleOf(HWND window) { return GetWindowLongByKind(window, WindowLongKind::Style); }

}  // namespace

void StripFrameStyle(HWND window) {
  const LONG_PTR style = StyleOf(window);
  bool framed = (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) != 0;
  for (const LONG_PTR frame : kFrameStyles) framed = framed || style == frame;
  if (framed) SetWindowLongByKind(window, kStrippedFrameStyle, WindowLongKind::Style);
}

void AttachAsChildWindow(HWND window, HWND parent) {
  LONG_PTR style = StyleOf(window);
  if (style & WS_POPUP) style &= ~static_cast<LONG_PTR>(WS_POPUP | WS_CLIPCHILDREN);
  SetWindowLongByKind(window, style | WS_CHILD, WindowLongKind::Style);
  SetParent(window, parent);
}

bool SkinForm::CanTakeOver(HWND window) const {
  if (!window || !IsWindow(window) || !ComponentRegistry.Exists()) return false;
  // Another process's window could not be subclassed, and its properties are not ours to read.
  if (!IsOwnProcessWindow(window)) return false;
  if (ReadOwnProperty(window, kForeignHostIndexProperty) > 0 || RegistryIndexOf(window) > 0) return false;
  // A library window whose form has gone: its own procedure would hand every message back
  // to the form's, without end.
  if (GetWindowLongByKind(window, WindowLongKind::Procedure) == reinterpret_cast<intptr_t>(&LibraryWindowProcedure))
    return false;
  return !(binding_.window && IsWindowAlive(binding_.window));
}

void SkinForm::ForgetWindowClass() {
  if (kept_.className.empty()) return;
  UnregisterWindowClass(kept_.className);
  kept_.className.clear();
}

void SkinForm::SubclassTakenOverWindow(HWND window) {
  // The property is in place before the first message reaches the form's procedure.
  kept_.previousWindowProc = reinterpret_cast<WNDPROC>(GetWindowLongByKind(window, WindowLongKind::Procedure));
  SetProcedureProperty(window, kept_.previousWindowProc);
  SetWindowLongByKind(window, reinterpret_cast<intptr_t>(&LibraryWindowProcedure), WindowLongKind::Procedure);
}

HWND SkinForm::TakeOverWindow(HWND window, const TakeOverOptions& options) {
  if (!CanTakeOver(window)) return nullptr;
  ForgetWindowClass();
  binding_.closeRequested = false;

  StoreFormSettings(options);
  binding_.closePosted = false;
  binding_.embedded = false;
  binding_.popupReparented = false;

  // The window keeps its place and size: within its parent when it has one.
  const bool hasParent = HasParentWindow(window);
  const RECT rect = RectOfWindow(window);
  const int x = rect.left, y = rect.top, windowWidth = RectWidth(rect), windowHeight = RectHeight(rect);
  placement_.SetWindowSize(windowWidth, windowHeight);
  painting_.ExpectFirstShow();
  StyleName("0");

  const bool layered = painting_.IsLayered();
  if (layered) StripFrameStyle(window);

  binding_.owner = options.owner;
  // Until its first size message a top-level form that is not layered does not paint.
  if (!layered && !hasParent) painting_.SuppressPaint(true);

  // In mode 1 the picture's left edge fades instead of its right one.
  background_.FeatherPlainBackground(background_.state().imageMode == 0 ? 1 : 0);
  background_.PrepareBackgroundImage(background_.state().imageBytes);
  placement_.SetBoundToOwner(options.owner && options.boundToOwner);

  const StatePainter noStyle;
  const StatePainter& style = options.shadowStyle ? *options.shadowStyle : noStyle;
  const FormFrame::State& border = frame_.state();
  if (style.IsConfigured()) {
    // A layered form draws its border inside its own picture; any other has its shadow window.
    frame_.SetBorderWidth(style.GetBorderWidth() - 1);
    if (!layered) frame_.SetBorderWidth(border.variant == 1 || border.rounded ? kRoundedBorderWidth : 0);
  } else if (border.rounded) {
    frame_.SetBorderWidth(border.variant != 0 || layered ? kRoundedBorderWidth + 1 : kRoundedBorderWidth);
  } else {
    frame_.SetBorderWidth(0);
  }

  // The region and the switches below act on the form's window.
  binding_.window = window;
  SetHostWindow(window);
  // The element keeps its copy of the style, which the shadow window paints as long as it lives.
  SetGeometry({.formX = x, .formY = y, .localX = x, .localY = y, .width = windowWidth, .height = windowHeight,
               .shadowOn = style.IsConfigured(), .shadowStyle = &style, .formFlag = true});
  frame_.SetBorderProperties(window, shadowStyle, frame_.kept().cornerRadius);
  background_.ApplyWindowRegion();
  if (!layered && shadowStyle.IsConfigured()) CreateFormShadow(window, shadowStyle, false);
  if (layered) MakeWindowLayered(window, options.mouseTransparent);
  SetNumberProperty(window, kLayeredFormProperty, layered ? 1 : 0);

  const int index = TakeRegistryEntry();
  if (RegistryEntry* entry = ComponentRegistry->Entry(index)) entry->window = window;
  MarkLibraryWindow(window);
  SetTitle(GetWindowTextAny(window));

  RECT ownerRect{};
  FormPlacement::OwnerBindingKind bound = FormPlacement::OwnerBindingKind::kNone;
  if (binding_.owner && placement_.state().boundToOwner) {
    GetWindowRect(binding_.owner, &ownerRect);
    bound = placement_.BindToOwnerWindow(window, binding_.owner, {x, y});
  }

  // The taskbar's window menu stays; child windows do not clip the form's own drawing.
  SetWindowLongByKind(window, (StyleOf(window) | WS_SYSMENU) & ~static_cast<LONG_PTR>(WS_CLIPCHILDREN), WindowLongKind::Style);
  ResetCaptionFontAndLayers();
  painting_.MarkPaintPending();
  caption_.LayoutCaptionText();
  frame_.SetLayeredClipRadius(window);

  SubclassTakenOverWindow(window);
  captionButtons_.BuildCaptionButtons(options.captionButtons);
  // A window that turns layered while shown disappears until its picture is presented.
  if (layered) painting_.Redraw(IsWindowVisible(window) != FALSE);
  // Its former position, in its parent or on the screen, becomes its offset from the owner.
  if (bound != FormPlacement::OwnerBindingKind::kNone)
    MoveWindow(window, ownerRect.left + x, ownerRect.top + y, windowWidth, windowHeight, FALSE);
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

  binding_.closeRequested = false;
  ForgetWindowClass();
  caption_.TakeEmbedSettings(options.captionShown, options.captionHeight);
  frame_.SetResizeBand(options.resizeBand.value_or(kDefaultResizeBand));
  captionButtons_.TakeSettings(options.captionButtons, options.captionButtonStyle);
  binding_.closePosted = false;

  if (popup) {
    AttachAsChildWindow(window, options.parent);
  } else if (StyleOf(window) & WS_CLIPCHILDREN) {
    SetWindowLongByKind(window, StyleOf(window) & ~static_cast<LONG_PTR>(WS_CLIPCHILDREN), WindowLongKind::Style);
  }
  // The host is the top-level window the embedded one lives in.
  HWND host = GetAncestor(window, GA_ROOTOWNER);
  binding_.owner = host;
  binding_.popupReparented = popup;
  placement_.SetBoundToOwner(false);
  SetNumberProperty(window, kEmbeddingParentProperty, reinterpret_cast<intptr_t>(host));
  painting_.ExpectFirstShow();
  if (RegistryEntry* hostEntry = RegistryEntryOf(host)) hostEntry->embeddedWindows.push_back(window);

  const RECT rect = GetWindowRectInParent(window);
  const int x = rect.left, y = rect.top, windowWidth = RectWidth(rect), windowHeight = RectHeight(rect);
  placement_.SetWindowSize(windowWidth, windowHeight);
  StyleName("0");
  binding_.embedded = true;

  background_.TakeEmbedSettings(options.backgroundImage, options.imageMode,
                                options.backgroundColor.value_or(kNoColor), options.backgroundAlpha);
  painting_.SetLayeredFlag(false);
  frame_.SetDraggable(options.draggable);
  frame_.SetResizable(options.resizable);
  frame_.TakeBorder(options.rounded, options.borderVariant, options.clipToRegion, options.borderColor,
                    options.borderAlpha == 0 ? 255 : options.borderAlpha, options.innerBorderColor,
                    options.innerBorderAlpha, options.cornerRadius);
  const StatePainter noStyle;
  const StatePainter& style = options.shadowStyle ? *options.shadowStyle : noStyle;
  // Fed before it is decoded, so the decoded picture is the feathered one.
  background_.FeatherPlainBackground();
  background_.PrepareBackgroundImage(background_.state().imageBytes);
  frame_.SetBorderWidth(frame_.StyleBorderWidth(style));
  frame_.SetBorderProperties(window, style, kRoundedClipRadius);

  binding_.window = window;
  SetHostWindow(window);
  SetTitle(GetWindowTextAny(window));
  SetNumberProperty(window, kEmbeddedFormProperty, 1);
  ResetCaptionFontAndLayers();

  const int index = TakeRegistryEntry();
  if (RegistryEntry* entry = ComponentRegistry->Entry(index)) entry->window = window;
  MarkLibraryWindow(window);
  SetGeometry({.formX = x, .formY = y, .localX = x, .localY = y, .width = windowWidth, .height = windowHeight,
               .shadowOn = style.IsConfigured(), .shadowStyle = &style, .formFlag = true});
  background_.ApplyWindowRegion();
  // Its first WM_PAINT draws it whole.
  painting_.MarkPaintPending();

  // Properties of another process's window are not trusted: ReadOwnProperty answers 0 there.
  if (ReadOwnProperty(host, kForeignHostIndexProperty) > 0) {
    // The colour and alpha as given, before a picture's sampled colour replaced them.
    const uint32_t look = (static_cast<uint32_t>(options.backgroundColor.value_or(kNoColor)) & 0xFFFF) |
                          (static_cast<uint32_t>(options.backgroundAlpha) << 16);
    SendMessageW(host, private_message::kEmbeddedInForeignHost, look, reinterpret_cast<LPARAM>(window));
  }

  SubclassTakenOverWindow(window);
  captionButtons_.BuildCaptionButtons(options.captionButtons);
  if (options.acceptFiles) AcceptFileDrops(window);
  return window;
}
