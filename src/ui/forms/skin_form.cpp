#include "ui/forms/skin_form.h"

#include <shellapi.h>

#include "app/shell/message_dispatch.h"
#include "app/shell/threads.h"
#include "app/shell/window_properties.h"
#include "ui/core/component_registry.h"
#include "ui/core/form_shadow.h"
#include "ui/core/library_window.h"
#include "ui/core/window_support.h"
#include "ui/drawing/glow_text.h"
#include "ui/forms/form_properties.h"

namespace {

constexpr int kDefaultWidth = 420;
constexpr int kDefaultHeight = 300;
constexpr DWORD kModalStyleBit = 0x40;

}  // namespace

FormWindowStyles ChooseFormWindowStyles(const FormCreateOptions& options) {
  FormWindowStyles styles;
  styles.style = options.style;
  if (styles.style == 0) {
    styles.style = WS_POPUP | WS_CLIPCHILDREN | WS_MINIMIZEBOX | WS_SYSMENU;
    if (options.modal)
      styles.style |= WS_VISIBLE | kModalStyleBit;
    else if (options.visible.value_or(true))
      styles.style |= WS_VISIBLE;
  }
  if (options.layered.value_or(true)) styles.exStyle |= WS_EX_LAYERED;
  if (options.mouseTransparent) styles.exStyle |= WS_EX_TRANSPARENT;
  styles.exStyle |= options.inTaskbar.value_or(true) ? WS_EX_APPWINDOW : WS_EX_TOOLWINDOW;
  if (options.topmost) styles.exStyle |= WS_EX_TOPMOST;
  return styles;
}

bool PopupMenuShown = false;

// ---------------------------------------------------------------------------------------
// Lifetime

SkinForm::SkinForm() { Initialize(); }

SkinForm::~SkinForm() = default;

void SkinForm::Initialize() {
  background.layers.clear();
  ownMethodThunks.clear();
}

void SkinForm::Destroy() {
  ownMethodThunks.clear();
  background.layers.clear();
  background.imageBytes.clear();
  background.painter.Reset();
  caption.fontName.clear();
  binding.className.clear();
  caption.textRect = {};
  caption.iconBytes.clear();
  modal.disabledWindows.clear();
  caption.iconRect = {};
  userText.clear();
  captionButtons.images.Reset();
  sizing.anchorBaseBounds = {};
  sizing.anchoredComponents.clear();
}

std::unique_ptr<SkinForm> SkinForm::Copy() const {
  auto copy = std::make_unique<SkinForm>();
  copy->CopyElementValuesFrom(*this);
  copy->binding = binding;
  copy->caption.shown = caption.shown;
  copy->caption.zoneHeight = caption.zoneHeight;
  copy->caption.fontName = caption.fontName;
  copy->caption.fontColor = caption.fontColor;
  copy->caption.fontSize = caption.fontSize;
  copy->caption.fontStyle = caption.fontStyle;
  copy->caption.glow = caption.glow;
  copy->caption.glowColor = caption.glowColor;
  copy->caption.glowRadius = caption.glowRadius;
  copy->caption.textRect = caption.textRect;
  copy->caption.iconBytes = caption.iconBytes;
  copy->caption.iconRect = caption.iconRect;
  copy->caption.iconDrawnMark = caption.iconDrawnMark;
  // The bar is a component of the window, which the copy does not hold.
  copy->captionButtons.flags = captionButtons.flags;
  copy->captionButtons.style = captionButtons.style;
  copy->captionButtons.inert = captionButtons.inert;
  copy->captionButtons.maximizeIndex = captionButtons.maximizeIndex;
  copy->captionButtons.images = captionButtons.images;
  copy->border = border;
  copy->background.color = background.color;
  copy->background.alpha = background.alpha;
  copy->background.imageBytes = background.imageBytes;
  copy->background.imageMode = background.imageMode;
  copy->background.sliced = background.sliced;
  copy->background.painter = background.painter;
  copy->background.imageWidth = background.imageWidth;
  copy->background.imageHeight = background.imageHeight;
  copy->background.imageX = background.imageX;
  copy->background.imageY = background.imageY;
  copy->background.layers = background.layers;
  copy->crossFade.timerId = crossFade.timerId;
  copy->crossFade.alpha = crossFade.alpha;
  copy->pictures.paintPending = pictures.paintPending;
  copy->pictures.paintSuppressed = pictures.paintSuppressed;
  copy->pictures.layered = pictures.layered;
  copy->pictures.layeredStyleFlag = pictures.layeredStyleFlag;
  copy->pictures.firstShowPending = pictures.firstShowPending;
  copy->animation = animation;
  copy->handlers = handlers;
  copy->sizing = sizing;
  copy->input = input;
  copy->modal = modal;
  copy->userText = userText;
  return copy;
}

// ---------------------------------------------------------------------------------------
// Creation

HWND SkinForm::Create(const FormCreateOptions& options) {
  if (binding.window && IsWindowAlive(binding.window)) return nullptr;
  if (!binding.className.empty()) UnregisterWindowClass(binding.className);

  HWND owner = options.owner && IsWindow(options.owner) ? options.owner : nullptr;
  binding.owner = owner;
  binding.closeRequested = false;
  binding.embedded = false;
  StoreFormSettings(options);
  border.alpha = options.borderAlpha == 0 ? 255 : options.borderAlpha;
  modal.closePosted = false;

  const int formWidth = options.width.value_or(kDefaultWidth);
  const int formHeight = options.height.value_or(kDefaultHeight);
  const POINT at = PlaceNewForm(options.x, options.y, formWidth, formHeight, owner);
  sizing.windowWidth = formWidth;
  sizing.windowHeight = formHeight;
  pictures.firstShowPending = true;
  // Only elements of this style name get a separate shadow window.
  StyleName("0");

  // Settings first: WM_CREATE and the first paint read them during the window's creation.
  modal.modal = options.modal;
  handlers.create = options.createHandler;
  modal.ended = false;
  if (!pictures.layered) pictures.paintSuppressed = true;

  FeatherPlainBackground();
  PrepareBackgroundImage(background.imageBytes);
  binding.boundToOwner = owner != nullptr && options.boundToOwner;

  const StatePainter noStyle;
  const StatePainter& style = options.shadowStyle ? *options.shadowStyle : noStyle;
  border.width = StyleBorderWidth(style);

  if (TakeRegistryEntry() == 0) return nullptr;
  binding.previousWindowProc = LibraryWindowProcedure;
  SetGeometry({.localX = at.x, .localY = at.y, .width = formWidth, .height = formHeight,
               .shadowOn = style.IsConfigured(), .shadowStyle = &style, .formFlag = true});
  SetTitle(options.title);

  if (!CreateWindowFor(options, at.x, at.y, formWidth, formHeight)) return nullptr;
  HWND window = binding.window;
  BuildCaptionButtons(options.captionButtons);

  HICON small = nullptr, big = nullptr;
  if (!options.iconResourceName.empty()) {
    const int size = options.iconSize == 0 ? 32 : options.iconSize;
    small = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), ToWide(options.iconResourceName).c_str(),
                                          static_cast<UINT>(options.iconImageType), size, size, 0));
    SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
  } else {
    LoadDefaultIcons(small, big);
    SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
    SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  }
  if (options.acceptFiles) AcceptFileDrops(window);

  if (modal.modal && IsWindow(window)) {
    if (RegistryEntry* entry = formRegistration.Entry()) entry->modal = true;
    RunModalLoop(window, owner);
    if (RegistryEntry* entry = formRegistration.Entry()) entry->modal = false;
  }
  return window;
}

bool SkinForm::CreateWindowFor(const FormCreateOptions& options, int x, int y, int formWidth, int formHeight) {
  const int index = registryIndex;
  const std::string wanted = options.className.empty() ? "toviWindow_" + std::to_string(index) : options.className;
  // A class left over from an earlier window of this index never blocks the new one.
  UnregisterWindowClass(wanted);
  std::string used = wanted;
  RegisterWindowClass(wanted, LibraryWindowProcedure, &used);
  binding.className = used;

  // The others are disabled only once the modal form exists, so a refused window leaves
  // them as they were; the list is taken before, so the form and what WM_CREATE makes
  // (its shadow) stay enabled.
  const std::vector<HWND> others = options.modal ? ListThreadWindows() : std::vector<HWND>{};
  const FormWindowStyles styles = ChooseFormWindowStyles(options);
  HWND window = CreateLibraryWindow(index, styles.exStyle, ToWide(binding.className).c_str(),
                                    ToWide(options.title).c_str(), styles.style, x, y, formWidth, formHeight,
                                    binding.owner);
  if (!window) {
    // Nothing of the attempt stays taken.
    formRegistration.Release();
    UnregisterWindowClass(binding.className);
    binding.className.clear();
    binding.window = nullptr;
    SetHostWindow(nullptr);
    registryIndex = 0;
    return false;
  }
  binding.window = window;
  if (RegistryEntry* entry = formRegistration.Entry()) entry->window = window;

  modal.disabledWindows.clear();
  for (HWND other : others) {
    if (!IsWindow(other) || other == window) continue;
    // EnableWindow answers non-zero when the window was disabled already.
    if (!EnableWindow(other, FALSE)) modal.disabledWindows.push_back(other);
  }
  return true;
}

void SkinForm::RunMessageLoop() {
  MSG message{};
  for (;;) {
    if (!PeekMessageW(&message, binding.window, 0, 0, PM_REMOVE)) {
      if (!binding.window) return;
      WaitMessage();
      continue;
    }
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    if (message.hwnd != binding.window) continue;
    if (message.message == WM_NULL) {
      PostMessageW(binding.window, WM_SYSCOMMAND, SC_CLOSE, 0);
      modal.closePosted = true;
    }
    TranslateMessage(&message);
    DispatchQueuedMessage(message);
  }
}

void SkinForm::OnCreate(HWND window) {
  SetHostWindow(window);
  if (window) binding.window = window;

  SetProcedureProperty(window, binding.previousWindowProc);
  MarkLibraryWindow(window);
  if (pictures.layered) SetNumberProperty(window, kLayeredFormProperty, 1);

  if (RegistryEntry* entry = ComponentRegistry->Entry(registryIndex)) {
    entry->window = window;
    entry->form = this;
  }

  SetBorderProperties(window, shadowStyle, kRoundedClipRadius);
  ApplyWindowRegion();
  // A layered form draws its shadow itself; any other gets a separate shadow window.
  if (!pictures.layered && shadowStyle.IsConfigured()) CreateFormShadow(window, shadowStyle, false);

  RECT rect{};
  GetWindowRect(window, &rect);
  const int formWidth = Width();
  const int formHeight = Height();
  if (binding.owner && binding.boundToOwner) {
    RECT ownerRect{};
    GetWindowRect(binding.owner, &ownerRect);
    if (BindToOwnerWindow(window, {rect.left, rect.top}) == OwnerBindingKind::kLibraryOwner) {
      MoveWindow(window, ownerRect.left + rect.left, ownerRect.top + rect.top, formWidth, formHeight, FALSE);
      // The element records where the form stands now, not its offset.
      GetWindowRect(window, &rect);
    }
  }
  SetGeometry({.formX = static_cast<int>(rect.left), .formY = static_cast<int>(rect.top)});

  ResetCaptionFontAndLayers();
  SetLayeredClipRadius(window);

  LayoutCaptionText();
  pictures.paintPending = true;
  if (!pictures.layered) pictures.paintSuppressed = false;
  Redraw(false, false);
}

// ---------------------------------------------------------------------------------------
// Set-up that creation and the take-overs share

void SkinForm::StoreFormSettings(const FormSettings& settings) {
  caption.zoneHeight = settings.captionHeight == 0 ? -1 : settings.captionHeight;
  caption.shown = settings.captionShown.value_or(true);
  caption.iconBytes = settings.captionIcon;
  caption.iconRect = settings.iconRect;
  captionButtons.flags = settings.captionButtons;
  captionButtons.style = settings.captionButtonStyle;
  border.innerColor = settings.innerBorderColor;
  border.innerAlpha = settings.innerBorderAlpha;
  border.cornerRadius = settings.cornerRadius;
  border.alpha = settings.borderAlpha;
  border.color = settings.borderColor;
  border.rounded = settings.rounded;
  border.clipToRegion = settings.clipToRegion;
  border.variant = settings.borderVariant;
  StoreBackgroundImage(settings.backgroundImage, settings.imageMode.value_or(0), false);
  background.color = settings.backgroundColor.value_or(kNoColor);
  background.alpha = settings.backgroundAlpha.value_or(255);
  sizing.resizeBand = settings.resizeBand.value_or(kDefaultResizeBand);
  sizing.draggable = settings.draggable.value_or(true);
  sizing.resizable = settings.resizable;
  pictures.layered = settings.layered.value_or(true);
  animation.show = settings.showAnimation;
  animation.close = settings.closeAnimation;
}

void SkinForm::StoreBackgroundImage(const ByteSet& bytes, int mode, bool keepModeWithoutImage) {
  background.imageBytes = bytes;
  background.sliced = !bytes.empty() && HasNineGridGuides(bytes);
  if (background.sliced) background.painter.SetNineGridMode(background.imageBytes);
  background.imageMode = bytes.empty() && !keepModeWithoutImage ? 0 : mode;
}

void SkinForm::FeatherPlainBackground(std::optional<int> leftBand) {
  if (background.imageBytes.empty() || background.imageMode < 0 || background.imageMode > 1 || background.sliced ||
      pictures.layered)
    return;
  background.color = SampleImageColor(background.imageBytes);
  background.alpha = 255;
  background.imageBytes = FeatherImageEdges(background.imageBytes, std::nullopt, background.color, leftBand);
}

int SkinForm::StyleBorderWidth(const StatePainter& style) const {
  if (style.IsConfigured()) return style.GetBorderWidth();
  return border.rounded ? kRoundedBorderWidth : 0;
}

void SkinForm::SetBorderProperties(HWND window, const StatePainter& style, int roundedClipRadius) const {
  if (border.width <= 0) return;
  if (border.rounded) {
    SetNumberProperty(window, kSkinBorderProperty, border.width - 1);
    if (border.clipToRegion) SetNumberProperty(window, kClipRadiusProperty, roundedClipRadius);
  } else {
    SetNumberProperty(window, kSkinBorderProperty, border.width);
    SetNumberProperty(window, kClipRadiusProperty, style.GetCornerRadius());
  }
}

void SkinForm::SetLayeredClipRadius(HWND window) const {
  if (pictures.layered && border.rounded && border.clipToRegion)
    SetNumberProperty(window, kClipRadiusProperty, border.cornerRadius);
}

int SkinForm::TakeRegistryEntry() {
  formRegistration = RegisterForm(*this);
  const int index = formRegistration.Index();
  if (index == 0) return 0;
  registryIndex = index;
  SetComponentIndex(0);
  return index;
}

void SkinForm::MarkLibraryWindow(HWND window) const {
  SetNumberProperty(window, kRegistryIndexProperty, registryIndex);
  SetNumberProperty(window, kCreatedByFormProperty, 1);
  SetNumberProperty(window, kFormCursorProperty, static_cast<intptr_t>(GetClassLongPtrW(window, GCLP_HCURSOR)));
}

void SkinForm::ResetCaptionFontAndLayers() {
  SetCaptionFont(LibraryFontName, 0xFFFFFF, 13, 0, true, 0x808080);
  background.layers.clear();
  ownMethodThunks.clear();
}

SkinForm::OwnerBindingKind SkinForm::BindToOwnerWindow(HWND window, POINT offset) {
  HWND owner = binding.owner;
  // Properties of another process's window are not trusted: ReadOwnProperty answers 0 there.
  RegistryEntry* ownerEntry =
      ReadOwnProperty(owner, kCreatedByFormProperty) == 1 && RegistryIndexOf(owner) > 0 ? RegistryEntryOf(owner)
                                                                                          : nullptr;
  if (ownerEntry) {
    int slot = FindFreeBoundWindowSlot(owner);
    if (slot == 0) {
      ownerEntry->boundWindows.push_back({});
      slot = static_cast<int>(ownerEntry->boundWindows.size());
    }
    ownerEntry->boundWindows[static_cast<std::size_t>(slot - 1)] =
        BoundWindow{window, false, static_cast<int>(offset.x), static_cast<int>(offset.y)};
    binding.ownerBindingIndex = slot;
    return OwnerBindingKind::kLibraryOwner;
  }
  if (ReadOwnProperty(owner, kForeignHostIndexProperty) > 0) {
    SendMessageW(owner, form_message::kBoundToForeignHost,
                 static_cast<WPARAM>((static_cast<uint32_t>(offset.y) << 16) | (offset.x & 0xFFFF)),
                 reinterpret_cast<LPARAM>(window));
    return OwnerBindingKind::kForeignHost;
  }
  binding.boundToOwner = false;
  return OwnerBindingKind::kNone;
}

void SkinForm::AcceptFileDrops(HWND window) {
  DragAcceptFiles(window, TRUE);
  AllowFileDropMessages(window);
}

// ---------------------------------------------------------------------------------------
// Small own operations

int SkinForm::Draggable(std::optional<int> value) {
  if (value) sizing.draggable = *value != 0;
  return sizing.draggable ? 1 : 0;
}

int SkinForm::FindFreeBoundWindowSlot(HWND owner) {
  RegistryEntry* entry = RegistryEntryOf(owner);
  if (!entry) return 0;
  for (std::size_t i = 0; i < entry->boundWindows.size(); ++i)
    if (entry->boundWindows[i].free) return static_cast<int>(i + 1);
  return 0;
}

void SkinForm::EndModalRun() {
  if (!modal.modal || modal.ended) return;
  modal.ended = true;
  const std::vector<HWND> windows = std::move(modal.disabledWindows);
  modal.disabledWindows.clear();
  for (HWND window : windows)
    if (IsWindow(window)) EnableWindow(window, TRUE);
}
