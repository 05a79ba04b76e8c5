#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "ui/core/component_registry.h"
#include "ui/core/private_messages.h"
#include "ui/core/ui_element.h"

namespace test {

// A windowless component of a form, registered as the control base registers one. It
// answers whether the mouse passes from its two flags, records every message
// with the form's focus at that moment, and can fill its picture.
class ProbeComponent : public UiElement {
 public:
  struct Received {
    UINT message;
    int focusedThen;
  };

  bool clickThrough = false;
  bool pixelTested = false;
  std::vector<Received> received;
  // Asked when a message arrives, so a handler's view of the focus can be checked.
  std::function<int()> focusNow;

  // Adds the record under the parent (0: the form), last in the painting order; the
  // component index, 0 when the window has no entry.
  int Add(HWND window, RECT rect, int parent = 0, int kind = 16) {
    componentRegistration = AddComponent(window, *this, parent, static_cast<ControlKind>(kind), rect);
    hostWindow = window;
    componentIndex = componentRegistration.ComponentIndex();
    parentIndex = parent;
    return componentIndex;
  }
  ComponentRecord& record() { return *componentRegistration.Record(); }
  int index() const { return componentIndex; }

  // Gives the component a picture of its rectangle plus its glow frame, every pixel argb.
  void FillPicture(uint32_t argb) {
    ComponentRecord& r = record();
    const int frame = r.glow.IsActive() ? 2 * r.glow.size : 0;
    r.surface = CreateMemoryDc(RECT{0, 0, r.FormRect().right - r.FormRect().left + frame, r.FormRect().bottom - r.FormRect().top + frame});
    GdiFlush();
    for (int i = 0; i < r.surface.Width() * r.surface.Height(); ++i) r.surface.Bits()[i] = argb;
  }
  // Sets the pixels of columns [from, to) of the picture.
  void FillColumns(int from, int to, uint32_t argb) {
    ComponentRecord& r = record();
    for (int y = 0; y < r.surface.Height(); ++y)
      for (int x = from; x < to; ++x) r.surface.Bits()[y * r.surface.Width() + x] = argb;
  }

  bool PassesMouseThrough() const override { return clickThrough; }
  bool TestsMouseByPixel() const override { return pixelTested; }
  intptr_t WindowProc(HWND, UINT message, WPARAM, LPARAM) override {
    received.push_back({message, focusNow ? focusNow() : -1});
    return 0;
  }

  int Count(UINT message) const {
    int count = 0;
    for (const Received& r : received) count += r.message == message ? 1 : 0;
    return count;
  }
};

}  // namespace test
