#pragma once

// The library's self-drawn, windowless text editor (kind 11): the countdown window's titles and
// time fields and the settings window's values. It keeps its text as paragraphs (text_model.h),
// measures every character once when it enters, wraps paragraphs by characters into lines and
// stacks them (text_layout.h), and lets text in by one road that filters it by the input mode
// (text_input.h). It embeds a vertical scroll bar, a spin button and an image of the value
// controls. This class owns those parts and keeps their state in records grouped by concern.

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/event_args.h"
#include "ui/controls/ui_control.h"
#include "ui/textbox/character_measurer.h"
#include "ui/textbox/text_layout.h"
#include "ui/textbox/text_model.h"
#include "ui/value_controls/rotated_image.h"
#include "ui/value_controls/scroll_bar.h"
#include "ui/value_controls/spin_button.h"

// RGB(0, 102, 178).
inline constexpr COLORREF kTextSelectionColor = 0xB26600;
inline constexpr COLORREF kTextGreyColor = 0x808080;

// The settings of TextBox::Create. What is not given takes the default noted; the plain values
// are used as passed.
struct TextBoxCreateOptions {
  int parent = 0;
  int x = 0, y = 0;  // relative to the parent
  std::optional<int> width{};   // 100
  std::optional<int> height{};  // 80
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

class TextBox : public UiControl {
 public:
  TextBox() = default;
  ~TextBox() override;

  // ---- Creation and state ----
  // The component index: the one it has when created already; 0, with nothing changed, when the
  // control base refuses (no library window, or a parent it cannot take).
  int Create(HWND host, const TextBoxCreateOptions& options = {});
  // Back to no text: paragraphs, offsets, frame, caret and selection go, the hidden text is
  // wiped; the look, the handlers and the companions stay.
  void Reset();
  // Sets the whole text (as program text) through the one road in, caret behind it; answers the
  // text given. Without a text: the text as it reads (paragraphs joined by CR LF; in password
  // mode the hidden text). Redraw 0 leaves the screen alone.
  std::string Text(std::optional<std::string> text = std::nullopt, std::optional<int> redraw = std::nullopt) override;
  // One empty paragraph, caret at its start, no selection, hidden text wiped. No repaint, no event.
  void Clear();
  // Called with [form window, component index] after every change of the text.
  void SetTextChangedHandler(UserRoutine routine) { events_.textChanged = std::move(routine); }
  // nullptr: the shared GDI+ measurer. Widths already held stay until the text is measured again.
  void SetMeasurer(CharacterMeasurer* measurer);

  const TextDocument& Document() const { return text_.document; }
  int GetParagraphCount() const { return text_.document.Count(); }
  int InputMode() const { return text_.inputMode; }
  bool IsMultiLine() const { return look_.multiLine; }
  const TextBoxLook& Look() const { return look_; }
  const TextBoxFrame& Frame() const { return frame_; }
  const TextLayoutMetrics& Metrics() const { return metrics_; }
  const VisibleLines& GetVisibleLines() const { return visible_; }
  const std::string& GetLastInsertedText() const { return lastInserted_; }
  ScrollBar& GetScrollBar() { return scrollBar_; }
  SpinButton& GetSpinButton() { return spinButton_; }
  RotatedImage& GetImage() { return image_; }

  // ---- Measurement and layout ----
  // The width of a text drawn in the box's font.
  float MeasureTextWidth(std::wstring_view text);
  // Measures characters first to last (from 1) of a paragraph, all of them when neither is given;
  // false when the paragraph does not exist or is empty.
  bool MeasureCharacters(int paragraph, std::optional<int> first = std::nullopt, std::optional<int> last = std::nullopt);
  // Wraps one paragraph again, every paragraph for 0 or less (a single-line box has only paragraph 1).
  void WrapLines(int paragraph);
  // Paragraph and line tops from the paragraph on (every paragraph when not given).
  void PositionParagraphs(std::optional<int> from = std::nullopt);
  RECT GetLineRect(int paragraph, int line) const { return LineRect(text_.document, metrics_, paragraph, line); }
  bool GetCharacterPoints(int paragraph, int line, std::vector<TextPointF>& points) const {
    return CharacterPoints(text_.document, metrics_, paragraph, line, points);
  }
  int GetCharacterX(int paragraph, int line, int k, bool rightEdge, float* width = nullptr) const {
    return CharacterX(text_.document, metrics_, paragraph, line, k, rightEdge, width);
  }
  // The visible lines, searched downward or upward from the first visible one.
  void UpdateVisibleLines(bool downward = true);
  // The text rectangle from the size, border, paddings, scroll bar, spin area and image; the
  // scroll bar's range, thumb and enabling from the text's height.
  void UpdateScrollRange();
  // Everything wrapped and positioned again (after a size or font change); the caret stays on its
  // character.
  void Relayout();
  // A new measured and wrapped paragraph at the index (appended when not given or beyond the
  // end, first for 0 or less); tops are left to PositionParagraphs.
  void InsertParagraph(std::wstring_view text, std::optional<int> index = std::nullopt);
  // Characters into an existing paragraph at an offset, measured and wrapped; tops are left to
  // PositionParagraphs.
  void InsertIntoParagraph(int paragraph, int offset, std::wstring_view text);
  // Inserts program text at the end of a paragraph (the last when not given) by InsertText;
  // 1 without doing anything when the paragraph does not exist.
  int AppendToParagraph(const std::string& text, std::optional<int> paragraph = std::nullopt);
  // Password mode's real text: characters at an offset, and characters first to last (from 1) out.
  void InsertHiddenText(int offset, std::wstring_view text);
  void DeleteHiddenText(int first, int last);

  // ---- Positions and the caret ----
  TextPosition Caret() const { return text_.caret; }
  const TextBoxCaret& CaretPoint() const { return caret_; }
  int LineColumnToOffset(int paragraph, int line, int column) const {
    return text_.document.LineColumnToOffset({paragraph, line, column});
  }
  // Writes the line and column of an offset; false when no line holds it (offset 0 of a
  // non-empty paragraph: line 1, column 0) or the paragraph does not exist (nothing written).
  bool OffsetToLineColumn(int paragraph, int offset, int& line, int& column) const;
  int CountLines(int paragraph) const;
  int MoveCaretLeft(bool lineStart = false) { return ::MoveCaretLeft(text_.document, text_.caret, lineStart); }
  int MoveCaretRight(int count = 1) { return ::MoveCaretRight(text_.document, text_.caret, count); }
  int MoveCaretUp() { return ::MoveCaretUp(text_.document, text_.caret); }
  int MoveCaretDown() { return ::MoveCaretDown(text_.document, text_.caret); }
  // The caret on an offset of a paragraph (capped at its length), drawn there; false when the
  // paragraph does not exist. The view does not scroll.
  bool SetCaretOffset(int paragraph, int offset);
  // The position under a control-local point (see ::HitTest).
  std::optional<TextPosition> HitTest(int x, int y) const;
  // Computes where the caret is drawn at the position (it does not move the caret); the caret's
  // height, 0 when the paragraph does not exist.
  int PlaceCaret(TextPosition position);
  // Scrolls until the position is in view and repaints then; 1 when it scrolled. 0 on a disabled
  // box or a position that does not exist.
  int EnsureCaretVisible(TextPosition position);
  // The horizontal offset becomes x - 1, kept between 0 and the widest visible line's overhang;
  // the caret is placed again and the box repainted.
  void ScrollHorizontallyTo(int x);

  // ---- Selection ----
  const TextSelection& Selection() const { return text_.selection; }
  // The ends are clamped into the text and put in order; equal ends select nothing.
  void SetSelection(TextPoint from, TextPoint to);

  // ---- Insertion: the one road into the text ----
  // Inserts program text (code page 936) at the caret, or into a paragraph at an offset (0 when
  // not given). The input mode's whitelist filters it; a single-line box drops its CR LF pairs,
  // a multi-line box breaks paragraphs there, and a lone CR is a paragraph break; with a maximum
  // length the text is cut to the room left. At the caret the text replaces the selection and the
  // caret goes behind it; elsewhere the selection and the caret shift with the text (a selection
  // the text lands inside is dropped). Answers 1 when text went in, 0 when it was refused
  // (paragraph or offset out of range, nothing left to insert, no room): nothing changes then and
  // no event fires.
  int InsertText(const std::string& text, std::optional<int> paragraph = std::nullopt,
                 std::optional<int> offset = std::nullopt);
  // The same for UTF-16 text.
  int InsertWideText(std::wstring_view text, std::optional<int> paragraph = std::nullopt,
                     std::optional<int> offset = std::nullopt);

 protected:
  std::optional<intptr_t> HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  struct Events {
    UserRoutine textChanged;
  };

  CharacterMeasurer& Measurer() { return measurer_ ? *measurer_ : SharedCharacterMeasurer(); }
  // Takes the effective font; when it is not the one the widths were measured in, measures the
  // whole text again.
  void RefreshFont();
  std::vector<float> Measure(std::wstring_view text);
  int InsertWide(std::wstring text, std::optional<int> paragraph, std::optional<int> offset);
  // Removes the text between two points from the paragraphs and the hidden text.
  void EraseRange(TextPoint from, TextPoint to);
  // The hidden text becomes the new one; the old buffer is wiped before it is freed.
  void ReplaceHiddenText(std::wstring next);
  void SetHorizontalOffset(int offset);
  void OnScrollBarMoved(int position);
  void RaiseTextChanged();
  void PlaceScrollBar();

  TextBoxLook look_;
  TextBoxFrame frame_;
  TextLayoutMetrics metrics_;
  VisibleLines visible_;
  TextBoxText text_;
  TextBoxCaret caret_;
  Events events_;
  TextFont measuredFont_;  // the font every width of the text was measured in
  std::string lastInserted_;  // the last program text handed in; never a password
  CharacterMeasurer* measurer_ = nullptr;

  ScrollBar scrollBar_;
  SpinButton spinButton_;
  RotatedImage image_;
};
