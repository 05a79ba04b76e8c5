// Making the form's window: Create, the window's WM_CREATE, and the set-up that creation
// shares with the take-overs. Each part takes its share of the settings.

#include <windows.h>

#include "app/shell/message_loop.h"
#include "app/shell/threads.h"
#include "app/shell/window_properties.h"
#include "ui/core/component_registry.h"
#include "ui/core/form_shadow.h"
#include "ui/core/library_window.h"
#include "ui/core/window_support.h"
#include "ui/forms/form_properties.h"
#include "ui/forms/skin_form.h"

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

HWND SkinForm::Create(const FormCreateOptions& options) {
  if (binding_.window && IsWindowAlive(binding_.window)) return nullptr;
  if (!kept_.className.empty()) UnregisterWindowClass(kept_.className);

  HWND owner = options.owner && IsWindow(options.owner) ? options.owner : nullptr;
  binding_.owner = owner;
  binding_.closeRequested = false;
  binding_.embedded = false;
  StoreFormSettings(options);
  frame_.SetBorderAlpha(options.borderAlpha == 0 ? 255 : options.borderAlpha);
  binding_.closePosted = false;

  const int formWidth = options.width.value_or(kDefaultWidth);
  const int formHeight = options.height.value_or(kDefaultHeight);
  const POINT at = PlaceNewForm(options.x, options.y, formWidth, formHeight, owner);
  placement_.SetWindowSize(formWidth, formHeight);
  painting_.ExpectFirstShow();
  // Only elements of this style name get a separate shadow window.
  StyleName("0");

  // Settings first: WM_CREATE and the first paint read them during the window's creation.
  binding_.modal = options.modal;
  handlers_.create = options.createHandler;
  if (!painting_.IsLayered()) painting_.SuppressPaint(true);

  background_.FeatherPlainBackground();
  background_.PrepareBackgroundImage(background_.state().imageBytes);
  placement_.SetBoundToOwner(owner != nullptr && options.boundToOwner);

  const StatePainter noStyle;
  const StatePainter& style = options.shadowStyle ? *options.shadowStyle : noStyle;
  frame_.SetBorderWidth(frame_.StyleBorderWidth(style));

  if (TakeRegistryEntry() == 0) return nullptr;
  kept_.previousWindowProc = LibraryWindowProcedure;
  SetGeometry({.localX = at.x, .localY = at.y, .width = formWidth, .height = formHeight,
               .shadowOn = style.IsConfigured(), .shadowStyle = &style, .formFlag = true});
  SetTitle(options.title);

  if (!CreateWindowFor(options, at.x, at.y, formWidth, formHeight)) return nullptr;
  HWND window = binding_.window;
  captionButtons_.BuildCaptionButtons(options.captionButtons);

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
  binding_.smallIcon.reset(small);
  binding_.bigIcon.reset(big);
  if (options.acceptFiles) AcceptFileDrops(window);

  if (binding_.modal && IsWindow(window)) {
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
  kept_.className = used;

  // The others are disabled only once the modal form exists, so a refused window leaves
  // them as they were; the list is taken before, so the form and what WM_CREATE makes
  // (its shadow) stay enabled.
  const std::vector<HWND> others = options.modal ? ListThreadWindows() : std::vector<HWND>{};
  const FormWindowStyles styles = ChooseFormWindowStyles(options);
  HWND window = CreateLibraryWindow(index, styles.exStyle, ToWide(kept_.className).c_str(),
                                    ToWide(options.title).c_str(), styles.style, x, y, formWidth, formHeight,
                                    binding_.owner);
  if (!window) {
    // Nothing of the attempt stays taken.
    formRegistration.Release();
    UnregisterWindowClass(kept_.className);
    kept_.className.clear();
    binding_.window = nullptr;
    SetHostWindow(nullptr);
    registryIndex = 0;
    return false;
  }
  binding_.window = window;
  if (RegistryEntry* entry = formRegistration.Entry()) entry->window = window;
  if (options.modal) binding_.modalRun.emplace(window, others);
  return true;
}

void SkinForm::RunMessageLoop() {
  // The thread's one loop, so that every window and thread timer of the thread goes on; it
  // ends when the form's window is gone or with WM_QUIT, which the enclosing loop gets too.
  const ScopedMessageFilter closeOnNull([this](const MSG& message) {
    if (message.message == WM_NULL && binding_.window && message.hwnd == binding_.window) {
      PostMessageW(binding_.window, WM_SYSCOMMAND, SC_CLOSE, 0);
      binding_.closePosted = true;
    }
    return FilterVerdict::Pass;
  });
  RunMessages({.finished = [this] { return !binding_.window || !IsWindow(binding_.window); }, .nested = true});
}

void SkinForm::OnCreate(HWND window) {
  SetHostWindow(window);
  if (window) binding_.window = window;

  SetProcedureProperty(window, kept_.previousWindowProc);
  MarkLibraryWindow(window);
  if (painting_.IsLayered()) SetNumberProperty(window, kLayeredFormProperty, 1);

  if (RegistryEntry* entry = ComponentRegistry->Entry(registryIndex)) {
    entry->window = window;
    entry->form = this;
  }

  frame_.SetBorderProperties(window, shadowStyle, kRoundedClipRadius);
  background_.ApplyWindowRegion();
  // A layered form draws its shadow itself; any other gets a separate shadow window.
  if (!painting_.IsLayered() && shadowStyle.IsConfigured()) CreateFormShadow(window, shadowStyle, false);

  RECT rect{};
  GetWindowRect(window, &rect);
  const int formWidth = Width();
  const int formHeight = Height();
  if (binding_.owner && placement_.state().boundToOwner) {
    RECT ownerRect{};
    GetWindowRect(binding_.owner, &ownerRect);
    if (placement_.BindToOwnerWindow(window, binding_.owner, {rect.left, rect.top}) ==
        FormPlacement::OwnerBindingKind::kLibraryOwner) {
      MoveWindow(window, ownerRect.left + rect.left, ownerRect.top + rect.top, formWidth, formHeight, FALSE);
      // The element records where the form stands now, not its offset.
      GetWindowRect(window, &rect);
    }
  }
  SetGeometry({.formX = static_cast<int>(rect.left), .formY = static_cast<int>(rect.top)});

  ResetCaptionFontAndLayers();
  frame_.SetLayeredClipRadius(window);

  caption_.LayoutCaptionText();
  painting_.MarkPaintPending();
  if (!painting_.IsLayered()) painting_.SuppressPaint(false);
  painting_.Redraw(false, false);
}

// ---- Set-up that creation and the take-overs share ----

void SkinForm::StoreFormSettings(const FormSettings& settings) {
  caption_.TakeSettings(settings);
  captionButtons_.TakeSettings(settings.captionButtons, settings.captionButtonStyle);
  frame_.TakeSettings(settings);
  background_.TakeSettings(settings);
  painting_.SetLayeredFlag(settings.layered.value_or(true));
  animations_.TakeSettings(settings.showAnimation, settings.closeAnimation);
}

int SkinForm::TakeRegistryEntry() {
  formRegistration = RegisterForm(*this);
  const int index = formRegistration.Index();
  if (index == 0) return 0;
  formRegistration.Entry()->host = &input_;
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
  caption_.SetCaptionFont(LibraryFontName, 0xFFFFFF, 13, 0, true, 0x808080);
  background_.ClearLayers();
  binding_.ownMethodThunks.clear();
}

void SkinForm::AcceptFileDrops(HWND window) {
  AcceptDroppedFiles(window, true);
  AllowFileDropMessages(window);
}

