// A form's window going: what the library attached to the window is undone, the owner is
// told, and the object returns to a state from which it can make a window again. Also the
// operations on the registry as a whole and the binding of form references.

#include <algorithm>
#include <utility>

#include "app/shell/window_properties.h"
#include "ui/core/component_registry.h"
#include "ui/core/window_support.h"
#include "ui/drawing/glow_text.h"
#include "ui/drawing/visual_state.h"
#include "ui/forms/form_properties.h"
#include "ui/forms/form_reference.h"
#include "ui/forms/skin_form.h"

namespace {

// Every property the library puts on a form's window. A taken-over window keeps the ones
// its own code set.
constexpr const wchar_t* kFormWindowProperties[] = {
    kRegistryIndexProperty,    kCreatedByFormProperty,         kFormProcedureProperty,
    kFormCursorProperty,       kLayeredFormProperty,           kSkinBorderProperty,
    kClipRadiusProperty,       kCrossFadeRunningProperty,      kCrossFadeSourceProperty,
    kCrossFadeAlphaProperty,   kBackgroundCacheProperty,       kCompositeProperty,
    kFirstShowDoneProperty,    kShowAnimationStartedProperty,  kEmbeddingParentProperty,
    kBoundLeftAloneProperty,   kEmbeddedFormProperty,          kHiddenEmbeddedFormProperty,
    kShadowWindowProperty,     kPaintStateProperty,
};

constexpr COLORREF kInitialCaptionColor = 0xFFFFFF;
constexpr int kInitialCaptionSize = 14;

// A window bound to a library owner gives its slot up for the next one; a host of another
// library instance is told the window is gone.
void TellOwnerFormIsGone(HWND owner, HWND window) {
  if (!owner) return;
  if (ReadOwnProperty(owner, kCreatedByFormProperty) == 1) {
    RegistryEntry* entry = RegistryEntryOf(owner);
    if (!entry) return;
    for (BoundWindow& bound : entry->boundWindows) {
      if (bound.window != window) continue;
      bound.free = true;
      // A handle left in the list could later name an unrelated window that moves with the owner.
      bound.window = nullptr;
      break;
    }
  } else if (ReadOwnProperty(owner, kForeignHostIndexProperty) > 0) {
    SendMessageW(owner, form_message::kGoneFromForeignHost, 0, reinterpret_cast<LPARAM>(window));
  }
}

void LeaveHostsEmbeddedList(HWND host, HWND window) {
  RegistryEntry* entry = host ? RegistryEntryOf(host) : nullptr;
  if (!entry) return;
  auto& list = entry->embeddedWindows;
  list.erase(std::remove(list.begin(), list.end(), window), list.end());
}

void Retire(std::vector<UserRoutine>& retired, UserRoutine& routine) {
  // Moved, not copied: the running call's own object is the one kept.
  if (routine) retired.push_back(std::move(routine));
}

SkinForm* FormOfRegistryIndex(int index) {
  RegistryEntry* entry = ComponentRegistry.Exists() ? ComponentRegistry->Entry(index) : nullptr;
  return entry ? dynamic_cast<SkinForm*>(entry->form) : nullptr;
}

}  // namespace

void SkinForm::OnNcDestroy(HWND window) {
  // A window that is not the object's current one takes only what is its own.
  const bool ownWindow = binding.window == window || binding.window == nullptr;

  if (ownWindow) {
    if (input.mouseRestTimerRunning) KillTimer(window, kMouseRestTimerId);
    input.mouseRestTimerRunning = false;
    EndModalRun();

    // The cross-fade and the decoded background. The cross-fade's timer is a window timer;
    // a thread timer of that id would be someone else's, so none is killed.
    if (crossFade.timerId != 0) KillTimer(window, crossFade.timerId);
    crossFade.timerId = 0;
    crossFade.source.Reset();
    background.image.Reset();

    TellOwnerFormIsGone(binding.owner, window);
    // The pictures other windows read through the properties go with them.
    pictures.backgroundCache.Reset();
    pictures.composite.Reset();
    caption.background.Reset();
  }
  const auto embeddingParent = reinterpret_cast<HWND>(ReadOwnProperty(window, kEmbeddingParentProperty));
  LeaveHostsEmbeddedList(embeddingParent, window);
  if (ownWindow && binding.owner != embeddingParent) LeaveHostsEmbeddedList(binding.owner, window);

  // A taken-over window gets its own procedure back; a window of a library class keeps its
  // class's. The procedure running now is not freed: nothing is generated.
  if (ownWindow && binding.className.empty()) {
    const intptr_t previous = ReadOwnProperty(window, kFormProcedureProperty);
    if (previous && GetWindowLongPtrW(window, GWLP_WNDPROC) != previous)
      SetWindowLongPtrW(window, GWLP_WNDPROC, previous);
  }

  // The entry goes back to the table; this object is not destroyed, the entry only stops
  // naming the window. The form's registration keeps its handle, so that it makes the freed
  // entry forget the object when the object goes.
  const int index = RegistryIndexOf(window);
  if (RegistryEntry* entry = ComponentRegistry.Exists() ? ComponentRegistry->Entry(index) : nullptr;
      entry && !entry->free && entry->window == window)
    ComponentRegistry->Release(index);

  for (const wchar_t* name : kFormWindowProperties) RemovePropW(window, name);

  if (ownWindow) ReturnToInitialState();
}

void SkinForm::ReturnToInitialState() {
  // Routines are retired before any reset: the one that destroyed the window may be running.
  std::vector<UserRoutine> retired;
  for (UserRoutine* routine : {&handlers.create, &handlers.closing, &handlers.sizeChanging,
                               &handlers.positionChanging, &handlers.skinButton, &handlers.menuButton, &messageHook,
                               &drawHook})
    Retire(retired, *routine);
  for (int event = 0; event < kUserEventCount; ++event)
    if (event != kEventDestroyed) Retire(retired, eventRoutines[static_cast<std::size_t>(event)]);
  retiredRoutines = std::move(retired);

  Binding freshBinding;
  freshBinding.previousWindowProc = binding.previousWindowProc;
  freshBinding.className = std::move(binding.className);
  binding = std::move(freshBinding);

  Caption freshCaption;
  freshCaption.zoneHeight = caption.zoneHeight;
  freshCaption.glowRadius = caption.glowRadius;
  freshCaption.iconRect = caption.iconRect;
  freshCaption.iconDrawnMark = caption.iconDrawnMark;
  freshCaption.fontName = LibraryFontName;
  freshCaption.fontColor = kInitialCaptionColor;
  freshCaption.fontSize = kInitialCaptionSize;
  freshCaption.glow = true;
  caption = std::move(freshCaption);

  CaptionButtons freshButtons;
  freshButtons.flags = captionButtons.flags;
  freshButtons.maximizeIndex = captionButtons.maximizeIndex;
  freshButtons.bar = std::move(captionButtons.bar);
  captionButtons = std::move(freshButtons);

  Border freshBorder;
  freshBorder.alpha = border.alpha;
  freshBorder.innerColor = border.innerColor;
  freshBorder.innerAlpha = border.innerAlpha;
  freshBorder.cornerRadius = border.cornerRadius;
  freshBorder.savedWidth = border.savedWidth;
  border = freshBorder;

  Background freshBackground;
  freshBackground.imageX = background.imageX;
  freshBackground.imageY = background.imageY;
  background = std::move(freshBackground);

  crossFade = CrossFade{};

  Pictures freshPictures;
  freshPictures.paintSuppressed = pictures.paintSuppressed;
  freshPictures.layeredStyleFlag = pictures.layeredStyleFlag;
  pictures = std::move(freshPictures);

  animation = Animation{};

  Sizing freshSizing;
  freshSizing.resizeBand = sizing.resizeBand;
  freshSizing.dragStateBeforeCapture = sizing.dragStateBeforeCapture;
  freshSizing.mouseCaptured = sizing.mouseCaptured;
  sizing = std::move(freshSizing);

  Input freshInput;
  freshInput.pendingFocus = input.pendingFocus;
  freshInput.keyDownSeen = input.keyDownSeen;
  freshInput.doubleClickPending = input.doubleClickPending;
  freshInput.lastMouseButtons = input.lastMouseButtons;
  freshInput.lastMessage = input.lastMessage;
  freshInput.mouseRestElapsed = input.mouseRestElapsed;
  input = freshInput;

  modal.modal = false;
  modal.ended = false;
  ownMethodThunks.clear();
  ResetState();
}

int SkinForm::CountModalForms() {
  int count = 0;
  if (ComponentRegistry.Exists()) {
    for (int index = 1; index <= ComponentRegistry->Count(); ++index) {
      const RegistryEntry* entry = ComponentRegistry->Entry(index);
      if (!entry->free && entry->modal) ++count;
    }
  }
  return count == 0 ? -1 : count;
}

void SkinForm::ListAllComponents(std::vector<int>& ownIndexes, std::vector<int>& parentIndexes,
                                 std::vector<RECT>& rects) {
  if (!ComponentRegistry.Exists()) return;
  for (int index = 1; index <= ComponentRegistry->Count(); ++index) {
    for (const auto& record : ComponentRegistry->Entry(index)->components) {
      ownIndexes.push_back(record->ownIndex);
      parentIndexes.push_back(record->parentIndex);
      rects.push_back(record->rect);
    }
  }
}

SkinForm* FormOfWindow(HWND window) {
  RegistryEntry* entry = RegistryEntryOf(window);
  return entry ? dynamic_cast<SkinForm*>(entry->form) : nullptr;
}

// ---------------------------------------------------------------------------------------
// Form references

SkinForm* FormReference::BindToWindow(HWND window, int registryIndex) {
  SkinForm* found = FormOfWindow(window);
  if (!found) found = FormOfRegistryIndex(registryIndex);
  if (!found) return nullptr;
  return std::exchange(form_, found);
}

SkinForm* FormReference::BindToWindowHandle(HWND window) {
  SkinForm* found = FormOfWindow(window);
  if (!found) return nullptr;
  return std::exchange(form_, found);
}

int FormReference::AttachObject(SkinForm* form) {
  if (!form) return 0;
  form_ = form;
  return 1;
}
