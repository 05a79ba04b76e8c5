#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <optional>
#include <string>

#include "app/shell/text.h"
#include "ui/drawing/gdip_canvas.h"
#include "ui/drawing/glow_text.h"
#include "ui/drawing/memory_dc.h"
#include "ui/drawing/memory_stream.h"
#include "ui/forms/form_message.h"

class SkinForm;
struct FormSettings;

// The caption: the title the form draws itself in its top-left corner, after an optional
// icon, in a font of its own, and the zone at the top where a double click maximises.
class FormCaption {
 public:
  // Reset with the window; the font is that of a form not yet made.
  struct State {
    bool shown = false;
    std::string fontName = LibraryFontName;
    COLORREF fontColor = 0xFFFFFF;
    int fontSize = 14;
    int fontStyle = 0;
    bool glow = true;
    COLORREF glowColor = 0;
    RECT textRect{};  // exactly where the title is drawn
    bool textMeasured = false;  // textRect's width is the title's; without it, no width
    MemoryDc background;  // what lay under the text rectangle when the form was last redrawn
    RECT backgroundRect{};  // where background was taken from
    ByteSet iconBytes;
    // The icon decoded, and the bytes it was decoded from: decoded again only when they change.
    StreamImage iconImage;
    ByteSet iconImageBytes;
  };
  // Kept when the window goes.
  struct Kept {
    int zoneHeight = 0;  // double-click zone; -1 none
    int glowRadius = 0;
    Gdiplus::RectF iconRect{};
    int iconDrawnMark = 0;  // 4 once the icon is drawn: the text starts right of it
  };

  explicit FormCaption(SkinForm& form) : form_(form) {}
  FormCaption(const FormCaption&) = delete;
  FormCaption& operator=(const FormCaption&) = delete;

  const State& state() const { return state_; }
  const Kept& kept() const { return kept_; }
  void Reset() { state_ = {}; }

  // The zone (0: none, -1), whether the title shows (default yes) and the icon as given.
  void TakeSettings(const FormSettings& settings);
  // An embedded form's: no icon settings.
  void TakeEmbedSettings(bool shown, int captionHeight);

  // Without a value, or with 0: the zone's height. Otherwise stores it.
  int CaptionHeight(std::optional<int> value = std::nullopt);
  // Stores what is given (an empty name is the library's font, a size below 1 is 14); with
  // redraw the caption text alone is drawn again on a registered form.
  void SetCaptionFont(const std::string& name, std::optional<COLORREF> color = std::nullopt,
                      std::optional<int> size = std::nullopt, std::optional<int> style = std::nullopt,
                      std::optional<bool> glow = std::nullopt, std::optional<COLORREF> glowColor = std::nullopt,
                      std::optional<int> glowRadius = std::nullopt, bool redraw = false);
  // Lays out the caption text rectangle, which is exactly where the title is drawn: right of
  // the icon (when the form has one), within the border, ending at most 100 pixels short of
  // the right edge. Answers its bottom. A hidden caption's title is not measured: its
  // rectangle has no width until a redraw shows it.
  int LayoutCaptionText();
  // The title, measured in the caption font (out height when asked for).
  int MeasureCaptionText(int* height = nullptr) const;

  // ---- Drawing into the background cache ----
  void DrawIcon(GdipCanvas& canvas);
  // Keeps what lies under the text rectangle of the cache, so that a changed title can put
  // it back before it is drawn.
  void KeepBackgroundUnderText(HDC cache);
  // The title: within a rebuild of the cache, or alone (the area under it put back first,
  // then presented from the cache).
  void DrawCaptionText(bool inRedraw);
  void ReleaseBackground() { state_.background.Reset(); }

  // ---- Messages ----
  FormAnswer OnSetText(const FormMessage& m);

 private:
  friend struct FormTestAccess;

  SkinForm& form_;
  State state_;
  Kept kept_;
};
