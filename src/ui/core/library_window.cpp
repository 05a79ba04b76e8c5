#include "ui/core/library_window.h"

#include "app/shell/exception_boundary.h"
#include "app/shell/text.h"
#include "ui/core/component_registry.h"
#include "ui/core/private_messages.h"
#include "ui/core/ui_element.h"
#include "ui/core/ui_library.h"

namespace {

// What a CreateLibraryWindow call of this thread leaves for its own WM_NCCREATE and WM_CREATE.
// Creations nest (a form made while another is set up), so each points to the one outside it.
struct PendingCreation {
  int index = 0;
  HWND window = nullptr;  // set at the creation's WM_NCCREATE
  bool setUp = false;     // its WM_CREATE has reached the form
  PendingCreation* outer = nullptr;
};

thread_local PendingCreation* pendingCreation = nullptr;

// Binds the window at the WM_NCCREATE of the creation under way; only the first one counts, and
// only for the entry that creation was made for. The create parameters are not read: the
// index is the one the creating call left.
void BindAtCreation(HWND window) {
  PendingCreation* pending = pendingCreation;
  if (!pending || pending->window || !ComponentRegistry.Exists() || RegistryIndexOf(window) != 0) return;
  RegistryEntry* entry = ComponentRegistry->Entry(pending->index);
  if (!entry || entry->free) return;
  pending->window = window;
  SetPropW(window, kRegistryIndexProperty, reinterpret_cast<HANDLE>(static_cast<intptr_t>(pending->index)));
  entry->window = window;
}

// True for the one WM_NCCREATE and the one WM_CREATE of the window's own creation.
bool IsOwnCreationMessage(HWND window, UINT message) {
  PendingCreation* pending = pendingCreation;
  if (!pending || pending->window != window) return false;
  if (message == WM_NCCREATE) return !pending->setUp;
  if (pending->setUp) return false;
  pending->setUp = true;
  return true;
}

LRESULT HandleLibraryWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) BindAtCreation(window);
  if ((message == WM_NCCREATE || message == WM_CREATE) && !IsOwnCreationMessage(window, message)) {
    // A bound window's creation is over: this one is forged, and its structure is not read.
    if (RegistryIndexOf(window) != 0) return message == WM_NCCREATE ? TRUE : 0;
    return DefWindowProcW(window, message, wParam, lParam);
  }
  const int index = RegistryIndexOf(window);
  RegistryEntry* entry = RegistryEntryOf(window);
  if (!entry || !entry->form || private_message::IsDirectCallOnly(message))
    return DefWindowProcW(window, message, wParam, lParam);

  const LRESULT result = entry->form->WindowProc(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    // What the form's teardown left: the entry is looked up again, the procedure may have
    // released it or changed the table.
    RemovePropW(window, kRegistryIndexProperty);
    entry = ComponentRegistry.Exists() ? ComponentRegistry->Entry(index) : nullptr;
    if (entry && !entry->free && entry->window == window) ComponentRegistry->Release(index);
  }
  return result;
}

}  // namespace

LRESULT CALLBACK LibraryWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return CallGuarded(
      "LibraryWindowProcedure", [&] { return DefWindowProcW(window, message, wParam, lParam); },
      [&] { return HandleLibraryWindowMessage(window, message, wParam, lParam); });
}

HWND CreateLibraryWindow(int index, DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style,
                         int x, int y, int width, int height, HWND parent) {
  PendingCreation pending{.index = index, .outer = pendingCreation};
  pendingCreation = &pending;
  // The parameter stays the index, for whoever reads it; the binding never trusts it.
  HWND window = CreateWindowExW(exStyle, className, title, style, x, y, width, height, parent, nullptr,
                                GetModuleHandleW(nullptr), reinterpret_cast<void*>(static_cast<intptr_t>(index)));
  pendingCreation = pending.outer;
  return window;
}

bool RegisterWindowClass(const std::string& name, WNDPROC procedure, std::string* usedName) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  auto tryName = [&](const std::string& candidate) {
    const std::wstring wideName = ToWide(candidate);
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExW(instance, wideName.c_str(), &existing)) return existing.lpfnWndProc == procedure;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_DBLCLKS | CS_VREDRAW | CS_HREDRAW;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = LibraryIcon;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_BTNFACE + 1));
    windowClass.lpszClassName = wideName.c_str();
    return RegisterClassExW(&windowClass) != 0;
  };
  std::string candidate = name;
  if (!tryName(candidate)) {
    candidate = name + std::to_string(reinterpret_cast<uintptr_t>(procedure));
    if (!tryName(candidate)) return false;
  }
  if (usedName) *usedName = candidate;
  return true;
}
