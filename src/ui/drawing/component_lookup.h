#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "app/shell/event_args.h"

// What the drawing kit asks of the library's registry of windows and components: draw
// hooks, visual states, brush flattening and component rectangles. The registry lives in a
// layer above the kit, so it installs its answers at library start-up; until then nothing
// has a draw hook and components have no rectangle.

// The four user values handed to a draw hook, and their names separated by "|".
struct DrawHookInfo {
  int32_t value1 = 0;
  int32_t value2 = 0;
  int32_t value3 = 0;
  int32_t value4 = 0;
  std::string valueNames;
};

class ComponentLookup {
 public:
  virtual ~ComponentLookup() = default;

  // A window's registry index, 0 when it is not a library window of this process.
  virtual int RegistryIndexOf(HWND window) const = 0;
  // Whether the index names a live entry.
  virtual bool HasEntry(int registryIndex) const = 0;
  // The enabled draw hook of a component (index 1 and up) or of the window itself (index 0
  // and below), a copy, with its user values; false when there is none.
  virtual bool FindDrawHook(int registryIndex, intptr_t componentIndex, UserRoutine* routine,
                            DrawHookInfo* info) const = 0;
  // The visual state of a component of a window; normal when it cannot be reached.
  virtual int VisualState(HWND window, intptr_t componentIndex) const = 0;
  // How the entry wants gradient brushes drawn: 0 as they are, 1 not at all, 2 as one colour.
  virtual int BrushFlattenMode(int registryIndex) const = 0;
  // A component's rectangle (left, top, right, bottom) in its form's client coordinates, or
  // relative to its parent; zero when the component cannot be reached.
  virtual RECT ComponentRect(HWND window, int componentIndex, bool relative) const = 0;
};

// Installs the registry's answers (nullptr uninstalls); the object must outlive its use.
void InstallComponentLookup(const ComponentLookup* lookup);
// The installed lookup, nullptr when none.
const ComponentLookup* InstalledComponentLookup();

// A component's rectangle through the installed lookup; zero without one.
RECT QueryComponentRect(HWND window, int componentIndex, bool relative = false);
