#include "ui/core/library_window.h"

#include "app/shell/exception_boundary.h"
#include "app/shell/text.h"
#include "ui/core/component_registry.h"
#include "ui/core/private_messages.h"
#include "ui/core/ui_element.h"
#include "ui/core/ui_library.h"

namespace {

LRESULT HandleLibraryWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE && ComponentRegistry.Exists()) {
    const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    const int index = static_cast<int>(reinterpret_cast<intptr_t>(creation->lpCreateParams));
    if (RegistryEntry* entry = ComponentRegistry->Entry(index); entry && !entry->free) {
      SetPropW(window, kRegistryIndexProperty, reinterpret_cast<HANDLE>(static_cast<intptr_t>(index)));
      entry->window = window;
    }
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
