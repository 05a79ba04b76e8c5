#include "ui/drawing/visual_state.h"

#include "app/shell/window_properties.h"

int OverriddenPaintState(HWND window, int state) {
  if (!window) return state;
  switch (ReadOwnProperty(window, kPaintStateProperty)) {
    case kOverrideNormal: return kPaintNormal;
    case kOverrideHover: return kPaintHover;
    case kOverrideDisabled: return kPaintDisabled;
    default: return state;
  }
}
