#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "app/shell/text.h"
#include "ui/core/library_fixture.h"

namespace test {

// Stands in for the skinned form where these tests need the shadow that follows the window
// when it moves.
class SkinFormDouble : public TestForm {
 public:
  intptr_t WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

  // The creator's call of SetGeometry, as a form creator makes it.
  void Created(const StatePainter* shadowStyle = nullptr);

  // What the form's own operations do to its window, as far as its shadow follows them.
  void Left(int x);
  void Top(int y);
  void Width(int width);
  // Shown or hidden with its shadow.
  void Visible(int shown);
  void Text(const std::string& text);
};

// Stands in for the control base: a parent's WM_SHOWWINDOW becomes the component's own
// ComponentVisible, and paints are recorded by reason.
class ControlDouble : public TestComponent {
 public:
  // Registers the component under the parent (0: the form) as the control base does.
  int Create(SkinFormDouble& form, ControlDouble* parent = nullptr, int kind = 16);
  intptr_t WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  void Paint(PaintReason reason, intptr_t value1 = 0, intptr_t value2 = 0) override;

  std::vector<int> paintReasons;
};

// A soft black shadow skin of the border width: a nine-grid image whose corners are
// `size` pixels square, with guide lines around a one-pixel middle.
ByteSet SoftShadowImage(int size);

}  // namespace test
