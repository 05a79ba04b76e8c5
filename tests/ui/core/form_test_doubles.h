#pragma once

#include <windows.h>

#include <optional>
#include <vector>

#include "app/shell/text.h"
#include "ui/core/library_fixture.h"

namespace test {

// Stands in for the skinned form where these tests need what it answers: the focused
// component (0x4A2 / 0x4A3), the shadow that follows the window when it moves, its size
// limits and its embedded flag. It counts the shadow layout requests (0x17D23).
class SkinFormDouble : public TestForm {
 public:
  intptr_t WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

  // The creator's call of SetGeometry, as a form creator makes it.
  void Created(const StatePainter* shadowStyle = nullptr);
  int CountOf(UINT message) const;

  int focusedComponent = 0;
  int minimumWidth = 0;
  bool embedded = false;

 protected:
  int MinimumWidth() const override { return minimumWidth; }
  bool IsEmbeddedForm() const override { return embedded; }
};

// Stands in for the control base: a parent's WM_SHOWWINDOW becomes the component's own
// ComponentVisible, and paints are recorded by reason.
class ControlDouble : public TestComponent {
 public:
  // Registers the component under the parent (0: the form) as the control base does.
  int Create(SkinFormDouble& form, ControlDouble* parent = nullptr, int kind = 16);
  intptr_t WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  void Paint(int reason, intptr_t value1 = 0, intptr_t value2 = 0) override;

  std::vector<int> paintReasons;
};

// A soft black shadow skin of the border width: a nine-grid image whose corners are
// `size` pixels square, with guide lines around a one-pixel middle.
ByteSet SoftShadowImage(int size);

}  // namespace test
