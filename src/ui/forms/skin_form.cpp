#include "ui/forms/skin_form.h"

#include <shellapi.h>

#include <algorithm>

#include "app/shell/message_loop.h"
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
constexpr int kMinimumFormHeight = 30;

// Where a window stands now: on the screen, or in its parent's client area for a child.
RECT CurrentPlacement(HWND window) {
  if (GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) return GetChildRectInParent(window);
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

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

SkinForm::SkinForm() = default;

SkinForm::~SkinForm() {
  // A class whose window is gone goes with the object; a living window keeps its class.
  if (!kept_.className.empty() && !(binding_.window && IsWindow(binding_.window))) UnregisterWindowClass(kept_.className);
}

// ---------------------------------------------------------------------------------------
// Creation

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

// ---------------------------------------------------------------------------------------
// Set-up that creation and the take-overs share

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
  DragAcceptFiles(window, TRUE);
  AllowFileDropMessages(window);
}

// ---------------------------------------------------------------------------------------
// The own window

int SkinForm::Left(std::optional<int> value) {
  if (!value) return GetLocalBounds().left;
  SetGeometry({.localX = *value});
  MoveAndResize();
  return *value;
}

int SkinForm::Top(std::optional<int> value) {
  if (!value) return GetLocalBounds().top;
  SetGeometry({.localY = *value});
  MoveAndResize();
  return *value;
}

int SkinForm::Width(std::optional<int> value) {
  HWND own = binding_.window;
  RECT rect{};
  if (!value) {
    GetWindowRect(own, &rect);
    return rect.right - rect.left;
  }
  const int newWidth = std::max(*value, placement_.MinimumWidth());
  SetGeometry({.width = newWidth});
  rect = CurrentPlacement(own);
  MoveWindow(own, rect.left, rect.top, newWidth, rect.bottom - rect.top, TRUE);
  return newWidth;
}

int SkinForm::Height(std::optional<int> value) {
  HWND own = binding_.window;
  RECT rect{};
  if (!value) {
    GetWindowRect(own, &rect);
    return rect.bottom - rect.top;
  }
  const int newHeight = std::max(*value, kMinimumFormHeight);
  SetGeometry({.height = newHeight});
  rect = CurrentPlacement(own);
  MoveWindow(own, rect.left, rect.top, rect.right - rect.left, newHeight, TRUE);
  return newHeight;
}

int SkinForm::Disabled(std::optional<int> value) {
  HWND own = binding_.window;
  if (!own) return 0;
  if (!value) return disabled ? 1 : 0;
  disabled = *value != 0;
  if (HasGlowEffect(RegistryIndexOf(own), 0))
    SetNumberProperty(own, kPaintStateProperty, disabled ? kOverrideDisabled : kOverrideNormal);
  EnableWindow(own, disabled ? FALSE : TRUE);
  return disabled ? 1 : 0;
}

int SkinForm::Visible(std::optional<int> value) {
  HWND own = binding_.window;
  if (!own) return 0;
  if (!value) return IsVisibleWindow(own) ? 1 : 0;
  visible = *value != 0;
  if (binding_.embedded) SetNumberProperty(own, kHiddenEmbeddedFormProperty, visible ? 0 : 1);
  // ShowWindow answers 0 when the window was hidden before; the second call makes sure a
  // form coming out of hiding is shown.
  if (!ShowWindow(own, visible ? SW_SHOWNA : SW_HIDE)) ShowWindowAsync(own, visible ? SW_SHOWNORMAL : SW_HIDE);
  if (!IsLayeredWindow(own)) {
    StatePainter style;
    if (ApplyShadow(&style) && style.IsConfigured()) FollowOwnerWithShadow(own, 0, 1);
  }
  return visible ? 1 : 0;
}

std::string SkinForm::Text(std::optional<std::string> text, std::optional<int> send) {
  if (!text) return GetTitle();
  SetTitle(*text);
  // The form repaints its caption on WM_SETTEXT.
  if (send.value_or(1) != 0)
    SendMessageW(binding_.window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(ToWide(*text).c_str()));
  return *text;
}

int SkinForm::Draggable(std::optional<int> value) {
  if (value) frame_.SetDraggable(*value != 0);
  return frame_.IsDraggable() ? 1 : 0;
}

// ---------------------------------------------------------------------------------------
// Routines and what the parts ask of the form

void SkinForm::SetCaptionButtonHandlers(UserRoutine menu, UserRoutine skin, UserRoutine minimize,
                                        UserRoutine maximize, UserRoutine close) {
  handlers_.menuButton = std::move(menu);
  handlers_.skinButton = std::move(skin);
  keptHandlers_.minimizeButton = std::move(minimize);
  keptHandlers_.maximizeButton = std::move(maximize);
  keptHandlers_.closeButton = std::move(close);
}

UserRoutine SkinForm::OwnEventRoutine(int event) {
  const UserRoutine* routine = GetEventHandler(event);
  return routine ? *routine : UserRoutine{};
}

void SkinForm::KeepProcedureProperty(HWND window) {
  const WNDPROC previous = kept_.previousWindowProc;
  if (previous && ReadOwnProperty(window, kFormProcedureProperty) != reinterpret_cast<intptr_t>(previous))
    SetProcedureProperty(window, previous);
}

int SkinForm::FindFreeBoundWindowSlot(HWND owner) {
  RegistryEntry* entry = RegistryEntryOf(owner);
  if (!entry) return 0;
  for (std::size_t i = 0; i < entry->boundWindows.size(); ++i)
    if (entry->boundWindows[i].free) return static_cast<int>(i + 1);
  return 0;
}

void SkinForm::RefreshRequest(bool rebuild, bool replace) {
  if (replace) MoveAndResize();
  Refresh(rebuild);
}

intptr_t SkinForm::DefaultProcessing(const FormMessage& m) {
  if (kept_.className.empty()) {
    // A taken-over window keeps its own procedure. Teardown takes the property away before
    // the last message gets here; the procedure still has it.
    auto procedure = reinterpret_cast<WNDPROC>(ReadOwnProperty(m.window, kFormProcedureProperty));
    if (!procedure && m.message == WM_NCDESTROY) procedure = kept_.previousWindowProc;
    if (procedure) return CallWindowProcW(procedure, m.window, m.message, m.wParam, m.lParam);
  }
  return DefWindowProcW(m.window, m.message, m.wParam, m.lParam);
}
