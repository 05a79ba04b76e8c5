#pragma once

// The records a text box keeps its state in, grouped by concern, and the settings of its
// creation.

#include <windows.h>

#include <optional>
#include <string>

#include "app/shell/event_args.h"
#include "ui/drawing/memory_dc.h"
#include "ui/drawing/state_painter.h"
#include "ui/textbox/text_layout.h"
#include "ui/textbox/text_model.h"
#include "ui/value_controls/scroll_bar.h"

// RGB(0, 102, 178).
inline constexpr COLORREF kTextSelectionColor = 0xB26600;
inline constexpr COLORREF kTextGreyColor = 0x808080;

// The settings of TextBox::Create. What is not given takes the default noted; the plain values
// are used as passed.
struct TextBoxCreateOptions {
  ControlPlacement place{};  // 100 x 80
  std::string text{};           // the caption; when not empty, inserted as the text
  std::optional<COLORREF> backColor{};  // 0xFFFFFF; also the selected text's colour
  std::optional<int> backAlpha{};       // 200
  std::optional<bool> borderShown{};    // true
  COLORREF borderColor = 0;
  const StatePainter* style = nullptr;  // a configured one gives the border width and corner radius
  std::optional<int> inputMode{};       // kInputAny; a multi-line box takes no password mode
  std::optional<COLORREF> selectionColor{};  // kTextSelectionColor
  std::optional<int> selectionAlpha{};       // 255
  bool multiLine = false;
  // Line spacing: the value, 1 when not given, at least 1. Paragraph spacing: the value, 0 when
  // not given.
  std::optional<int> spacing{};
  std::optional<int> alignment{};        // kTextAlignLeft; single-line boxes only
  std::optional<bool> scrollBarShown{};  // true; multi-line boxes only
  COLORREF scrollBarColor = 0;           // the scroll bar's part colours derive from it
  std::optional<int> scrollBarStyle{};   // kScrollBarRounded
  std::optional<int> scrollBarWidth{};   // 12
  std::optional<bool> scrollBarArrows{};  // true: arrow buttons 15 pixels long
  COLORREF caretColor = 0;     // 0 gives kTextGreyColor
  int caretAlpha = 0;          // 0 gives 254
  std::string passwordMask{};  // password mode: its first character, "*" for none
  int maxLength = 0;           // characters, 0 = no limit
  int leftPadding = 0;         // 0 gives 3
  int topPadding = 0;
  std::optional<COLORREF> disabledTextColor{};  // kTextGreyColor
  std::optional<int> disabledTextAlpha{};       // 254
  int rightPadding = 0;
  std::optional<bool> scrollBarAlwaysDrawn{};  // true; false draws it only under the pointer
};

// How the box looks and what it takes: set at creation, kept by Reset.
struct TextBoxLook {
  int alignment = kTextAlignLeft;
  bool multiLine = false;
  COLORREF selectionColor = kTextSelectionColor;
  int selectionAlpha = 255;
  COLORREF selectedTextColor = 0xFFFFFF;
  int selectedTextAlpha = 255;
  COLORREF caretColor = kTextGreyColor;
  int caretAlpha = 254;
  COLORREF disabledTextColor = kTextGreyColor;
  int disabledTextAlpha = 254;
  std::wstring passwordMask = L"*";  // exactly one character
  int maxLength = 0;
  int leftPadding = 3, topPadding = 0, rightPadding = 0;
  bool shortcutsDisabled = false;
};

// The frame around the text and the companions beside it.
struct TextBoxFrame {
  int borderWidth = 0;
  COLORREF borderColor = 0;  // -1 without a border
  int cornerRadius = 0;
  bool scrollBarShown = false;
  int scrollBarWidth = 0;
  int spinAreaWidth = 0;  // room kept right of the text for the spin button
  // Each companion is given its place once after every full re-layout.
  bool scrollBarPlaced = false;
  bool spinButtonPlaced = false;
  bool attachedPlaced = false;
  int attachedComponent = 0;  // a component of the host form kept right of the text; 0 = none
  int attachedY = 0;          // its y; below 1: centred on the text
  bool scrollDetached = false;  // the bar's thumb moves without scrolling the text
};

// The numeric spin mode of a single-line box.
struct TextBoxSpin {
  int mode = 0;  // 0 off, 1 the spin button steps the number in the text
  int minimum = 0;
  int maximum = 100;
  int value = 0;  // the last value stepped to
};

// A stretch of the text as the caret shows its ends: the start on the line of its first
// character, the end on the line of its last.
struct TextRange {
  TextPosition start;
  TextPosition end;
  bool operator==(const TextRange&) const = default;
};

// The embedded scroll bar's values that a box hands through.
struct TextScrollSettings {
  int maximum = 0, position = 0, lineStep = 0, pageStep = 0, wheelStep = 0;
};

// The text and the places in it.
struct TextBoxText {
  TextDocument document;
  int inputMode = kInputAny;
  TextPosition caret;
  TextPosition anchor;  // the fixed end of a keyboard selection
  TextSelection selection;
  std::wstring hidden;  // password mode: the real text; the paragraph shows the mask
};

// Where the caret is drawn.
struct TextBoxCaret {
  float x = 0, y = 0;  // control-local: the caret's x and the top of its line
  int height = 0;
};

// Typing and the input method's batch.
struct TextBoxInput {
  bool selecting = false;  // a press in the box is being dragged
  std::wstring pending;    // input-method characters waiting for a quiet tick
  bool arrived = false;    // a character came since the last tick
  UINT_PTR timer = 0;
  std::string gotText;     // the text whose address the get-text message answered
  // A user's edit holds its text-changed notice until the edit is drawn (TextBox::HoldTextChanged).
  bool holdingChange = false;
  bool changeHeld = false;
};

// The routines the box calls back, each with [form window, component index, ...].
struct TextBoxEvents {
  UserRoutine textChanged;
  UserRoutine selectionChanged;
  UserRoutine character;
  UserRoutine valueChanged;
  UserRoutine wheel;
  UserRoutine scroll;
};

// The finished frame and the caret drawn over it.
struct TextBoxDrawing {
  MemoryDc backBuffer;
  bool caretShown = false;
  UINT_PTR caretTimer = 0;
  RECT caretPixels{};  // where the caret stands on the surface now; empty when it does not
};
