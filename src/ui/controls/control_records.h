#pragma once

// The settings and records a control is made, styled and faded with.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "ui/core/component_registry.h"
#include "ui/core/font_record.h"
#include "ui/drawing/memory_dc.h"
#include "ui/drawing/smooth_figures.h"
#include "ui/drawing/state_painter.h"

// No background colour.
inline constexpr int32_t kNoBackColor = -1;

// Where a new control goes, the part every control's settings share: its parent component
// (0, out of range or released: none, the form) and its place relative to the parent, else to
// the form's client area. A size not given is the control's own default.
struct ControlPlacement {
  int parent = 0;
  int x = 0, y = 0;
  std::optional<int> width{};
  std::optional<int> height{};

  // The placement with the default filled in where no size is given.
  ControlPlacement WithDefaultSize(int defaultWidth, int defaultHeight) const {
    return {parent, x, y, width.value_or(defaultWidth), height.value_or(defaultHeight)};
  }
};

// The settings of UiControl::Create; what is not given takes the default noted.
struct ControlCreateOptions {
  ControlPlacement place{};  // 100 x 60
  std::string caption{};
  int32_t backColor = kNoBackColor;
  int backAlpha = 0;
  bool focusable = false;
  bool visible = true;
  bool disabled = false;
  const StatePainter* style = nullptr;  // a configured one turns the frame style on
  ControlKind kind = kKindNone;
  int borderWidth = 0;
  int cornerRadius = 0;
};

// The font values a setter is given; what is not given is left to the setter's rule.
struct FontSettings {
  std::optional<std::string> name{};
  std::optional<COLORREF> colour{};
  std::optional<int> size{};
  std::optional<int> style{};  // GDI+ FontStyle bits
  std::optional<bool> glowOn{};
  std::optional<COLORREF> glowColour{};
  std::optional<int> glowRadius{};

  bool AnyGiven() const { return name || colour || size || style || glowOn || glowColour || glowRadius; }
};

// The font completed from the default font: its family and size when it has none (the
// library's font and 12 when the default has none either); the other values are its own.
FontRecord MakeDefaultFontRecord(const FontRecord& font);

// One fade of a control: a new picture blended onto an area of the surface with a rising
// constant alpha until it stands opaque.
struct FadeItem {
  int id = 1;  // the caller's number for the area; a new fade of the same id ends the running one
  bool finished = false;
  MemoryDc picture;  // owned until the final frame
  int alpha = 25;    // of the next frame
  std::optional<RoundedFigure> clipFigure;  // given: every frame keeps to the pixels it touches
  int x = 0, y = 0;      // on the surface; the picture is read from its own (0, 0)
  int width = 0, height = 0;
  SIZE parentSize{};  // of the host's parent window when the fade started; 0 without one
};

// The settings of UiControl::StartFade; what is not given takes the default noted.
struct FadeOptions {
  std::optional<RoundedFigure> clipFigure{};  // on the surface; none: the whole area
  int startAlpha = 25;
  int id = 1;
  int x = 0, y = 0;
  std::optional<int> width{};   // the control's width
  std::optional<int> height{};  // the control's height
  int interval = 45;            // ms per frame
};
