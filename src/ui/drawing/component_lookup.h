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

// The registry's answers, as plain routines: the kit calls up through them without knowing the
// registry's types. A routine left empty answers as if no registry were installed.
struct ComponentLookup {
  // A window's registry index, 0 when it is not a library window of this process.
  int (*registryIndexOf)(HWND window) = nullptr;
  // Whether the index names a live entry.
  bool (*hasEntry)(int registryIndex) = nullptr;
  // The enabled draw hook of a component (index 1 and up) or of the window itself (index 0
  // and below), a copy, with its user values; false when there is none.
  bool (*findDrawHook)(int registryIndex, intptr_t componentIndex, UserRoutine* routine,
                       DrawHookInfo* info) = nullptr;
  // The visual state of a component of a window; normal when it cannot be reached.
  int (*visualState)(HWND window, intptr_t componentIndex) = nullptr;
  // How the entry wants gradient brushes drawn: 0 as they are, 1 not at all, 2 as one colour.
  int (*brushFlattenMode)(int registryIndex) = nullptr;
  // A component's rectangle (left, top, right, bottom) in its form's client coordinates, or
  // relative to its parent; zero when the component cannot be reached.
  RECT (*componentRect)(HWND window, int componentIndex, bool relative) = nullptr;
};

// Installs the registry's answers (nullptr uninstalls); the record must outlive its use.
void InstallComponentLookup(const ComponentLookup* lookup);

// The installed answers, each with the answer of "no registry" when none is installed.
int LookupRegistryIndex(HWND window);
bool LookupHasEntry(int registryIndex);
bool LookupDrawHook(int registryIndex, intptr_t componentIndex, UserRoutine* routine, DrawHookInfo* info);
int LookupVisualState(HWND window, intptr_t componentIndex);
int LookupBrushFlattenMode(int registryIndex);

// A component's rectangle through the installed lookup; zero without one.
RECT QueryComponentRect(HWND window, int componentIndex, bool relative = false);
