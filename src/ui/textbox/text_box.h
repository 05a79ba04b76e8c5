#pragma once

// The library's self-drawn, windowless text editor (kind 11): the countdown window's titles and
// time fields and the settings window's values. It keeps its text as paragraphs (text_model.h),
// measures every character once when it enters, wraps paragraphs by characters into lines and
// stacks them (text_layout.h), and lets text in by one road that filters it by the input mode
// (text_input.h). It embeds a vertical scroll bar, a spin button and an image of the value
// controls. This class owns those parts and keeps their state in records grouped by concern.

#include <windows.h>

#include <climits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/event_args.h"
#include "app/shell/text.h"
#include "ui/controls/ui_control.h"
#include "ui/textbox/character_measurer.h"
#include "ui/textbox/text_layout.h"
#include "ui/textbox/text_box_messages.h"
#include "ui/textbox/text_box_records.h"
#include "ui/textbox/text_box_routines.h"
#include "ui/textbox/text_model.h"
#include "ui/value_controls/rotated_image.h"
#include "ui/value_controls/scroll_bar.h"
#include "ui/value_controls/spin_button.h"

class TextBox : public UiControl, public TextBoxMessages, public TextBoxRoutines {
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
  // nullptr: the shared GDI+ measurer. Widths already held stay until the text is measured again.
  void SetMeasurer(CharacterMeasurer* measurer);

  const TextDocument& Document() const { return text_.document; }
  int GetParagraphCount() const { return text_.document.Count(); }
  int CountParagraphs() const { return text_.document.Count(); }
  bool IsMultiLine() const { return look_.multiLine; }
  const TextBoxLook& Look() const { return look_; }
  const TextBoxFrame& Frame() const { return frame_; }
  const TextLayoutMetrics& Metrics() const { return metrics_; }
  const VisibleLines& GetVisibleLines() const { return visible_; }
  const std::string& GetLastInsertedText() const { return lastInserted_; }
  const TextBoxSpin& Spin() const { return spin_; }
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
  bool GetCharacterPoints(int paragraph, int line, std::vector<TextPointF>& points, int first = 1,
                          int last = INT_MAX) const {
    return CharacterPoints(text_.document, metrics_, paragraph, line, points, first, last);
  }
  int GetCharacterX(int paragraph, int line, int k, bool rightEdge, float* characterWidth = nullptr) const {
    return CharacterX(text_.document, metrics_, paragraph, line, k, rightEdge, characterWidth);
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

  // ---- Texts of the document (program text) ----
  // Text's contract under its other name.
  std::string PlainText(std::optional<std::string> text = std::nullopt, std::optional<int> repaint = std::nullopt) {
    return Text(std::move(text), repaint);
  }
  // Paragraphs n to the last, or 1 to n with upTo, joined by CR LF.
  std::string GetParagraphsText(int paragraph, bool upTo = false) const;
  // "-1" when the paragraph does not exist.
  std::string GetParagraphText(int paragraph) const;
  // One wrapped line of a paragraph, the whole paragraph for line 0; empty out of range.
  std::string GetLineText(int paragraph, int line) const;
  // Exactly the characters the selection rule selects, breaks as CR LF.
  std::string GetSelectedText() const;
  // The text between two positions (in either order); empty when a paragraph is below 1.
  std::string GetRangeText(TextPosition from, TextPosition to) const;
  // One paragraph's characters (0 when it does not exist), else all of them without breaks.
  int GetCharacterCount(std::optional<int> paragraph = std::nullopt) const;
  int GetParagraphLineCount(int paragraph) const;  // -1 when the paragraph does not exist
  int GetLineCharCount(int paragraph, int line) const;  // -1 when either does not exist
  // Whether any paragraph holds a character.
  bool HasText() const;
  // A paragraph's text replaced through the one road's filters, measured and wrapped again.
  void ReplaceParagraphText(int paragraph, const std::string& text);
  // Answers the mode; a given one (0 to 4, no password on a multi-line box) is stored and the
  // text set again, hidden or shown as the new mode wants.
  int InputMode(std::optional<int> mode = std::nullopt);
  // Answers the mask; a given one replaces it once a mask is set ("*" when none was).
  std::string PasswordChar(const std::string& mask = {});

  // ---- Caret and selection as values ----
  // 1 with the caret's paragraph and offset written, 0 without a caret.
  int GetCaretOffset(int& paragraph, int& offset) const;
  // The caret on the line given at the column of the offset (capped at the paragraph's
  // length); 0 when the paragraph does not exist.
  int SetCaretAt(int paragraph, int line, int offset);
  // The selection between two caret positions, nothing on a disabled or empty box.
  void SetSelection(int startParagraph, int startLine, int startColumn, int endParagraph, int endLine,
                    int endColumn);
  // The disabled flag when disabled; 0 on an empty box; else 1 after a repaint.
  int SelectAll();
  // Whether character k (from 1) of the paragraph is selected.
  bool IsInSelection(int paragraph, int character) const;
  // 1 when there was a selection; it is gone, nothing repaints.
  int ClearSelection();
  // The selected text out through EraseRange, the caret where it began, the text-changed
  // event; nothing without a selection or on a disabled box. Repaints when asked.
  void DeleteSelection(int repaint = 0);

  // ---- Look and limits ----
  void SetSelectionColors(std::optional<COLORREF> color, std::optional<int> alpha, std::optional<COLORREF> textColor,
                          std::optional<int> textAlpha, bool repaint);
  COLORREF CaretColor(std::optional<COLORREF> color = std::nullopt);
  int CaretAlpha(std::optional<int> alpha = std::nullopt);
  int MaxLength(std::optional<int> count = std::nullopt);
  // Set when given and not 0; they show at the next UpdateScrollRange.
  int LeftPadding(std::optional<int> pixels = std::nullopt);
  int TopPadding(std::optional<int> pixels = std::nullopt);
  void SetShortcutsDisabled(bool off) { look_.shortcutsDisabled = off; }
  void SetDisabledTextColor(COLORREF color, int alpha);
  // Each set when given (line spacing at least 1); answers the paragraph spacing. No re-layout.
  int SetSpacing(std::optional<int> line, std::optional<int> paragraph);
  void SetAlignment(int alignment);
  // Border, selection and caret take the colour.
  void SetAccentColor(COLORREF color, int selectionAlpha, int caretAlpha);

  // ---- Scrolling, the image and the attached component ----
  void ScrollDown();
  void ScrollUp();
  // A given position (not 0) moves the bar's thumb only; suppressEvents keeps the bar from
  // scrolling the text until a call without it. Answers the bar's position.
  int ScrollPosition(std::optional<int> position = std::nullopt, bool suppressEvents = false);
  TextScrollSettings GetScrollSettings();
  void SetScrollSettings(std::optional<int> maximum, std::optional<int> position = std::nullopt,
                         std::optional<int> lineStep = std::nullopt, std::optional<int> pageStep = std::nullopt,
                         std::optional<int> wheelStep = std::nullopt);
  // The picture left of the text; 1 when it loaded.
  int SetImage(const ByteSet& bytes);
  // One component of the host form kept right of the text, once; 0 when refused.
  int AttachComponent(int component, std::optional<int> y = std::nullopt);
  void PlaceAttachedComponent();

  // ---- Clipboard, find and spin mode ----
  // The selected text onto the clipboard; false without a selection, in password mode or
  // when the clipboard refused.
  bool Copy();
  // Copy, then the selection deleted; nothing in read-only mode or while disabled.
  bool Cut();
  // The clipboard's text at the caret through the one road in, cut to the room the maximum
  // length leaves; nothing in read-only mode or while disabled. True when the text changed.
  bool Paste();
  // Finds a text in the box (or in `within`, mapped onto the box's paragraphs) and selects it
  // without repainting or scrolling. `at` (from 1) takes a match there without a search.
  bool FindText(std::string_view find, bool ignoreCase = false, TextRange* range = nullptr,
                std::optional<std::string> within = std::nullopt, std::optional<int> at = std::nullopt);
  // Single-line boxes only: mode 1 keeps 16 pixels right of the text for the spin button,
  // which then steps the number between the limits (0 and 100 unless given). Answers the mode.
  int SpinMode(std::optional<int> mode = std::nullopt, std::optional<int> minimum = std::nullopt,
               std::optional<int> maximum = std::nullopt);
  // The spin button's step (-1 from its upper part): in mode 1 the number in the text moves
  // the other way, clamped; the value-changed event in any mode.
  void OnSpinStep(int step);

  // ---- Editing ----
  // Characters from to to (from 1) of a paragraph out; with inclusive false the run starts
  // after from. Out of range: nothing. With reposition the tops, scroll range and visible
  // lines follow.
  void DeleteInParagraph(int paragraph, int from, int to, bool reposition = true, bool inclusive = true);
  // Paragraphs first to last out; with join (first above 1) what stands in last is appended
  // to the paragraph before first. The box keeps one paragraph at least; the caret is left to
  // the caller.
  void DeleteParagraphs(int first, std::optional<int> last = std::nullopt, bool reposition = true,
                        bool join = false);
  // Everything between two positions (either order) out; the caret where it began, the
  // text-changed event when anything went. Nothing on a disabled box.
  void DeleteRange(TextPosition from, TextPosition to);

  // A typed (key data other than 1) or input-method character: 1 when taken or ignored, 0
  // when refused.
  int OnChar(WPARAM code, LPARAM keyData);
  void OnKeyDown(int key);
  // The keyboard selection from the anchor to the position, and the selection-changed event.
  void ExtendSelection(TextPosition position);
  // The mouse selection from the press point (the logical caret) to the position under the
  // pointer; the caret is drawn there.
  void SelectToPoint(TextPosition position);
  void SendKey(int key) { OnKeyDown(key); }
  // The caret placed again and blinking; 0 without a caret.
  int ShowCaret();
  // The input-method characters gathered so far go in now, the batch's timer stops.
  void FlushPendingInput();
  // A tick of the batch's timer: true when it was that timer (flushed at the first quiet tick).
  bool OnInputTimer(UINT_PTR timerId);
  // The batched input-method text not yet inserted.
  const std::wstring& PendingInput() const { return input_.pending; }
  bool IsSelecting() const { return input_.selecting; }

 private:
  using InputState = TextBoxInput;
  // The one road out of the text: the range out, the caret where it began; whether anything went.
  bool ErasePoints(TextPoint from, TextPoint to);
  int OnTypedChar(wchar_t code);
  int OnImeChar(wchar_t code);
  // An input-method result string at the caret through the one road in.
  void InsertImeResult(const std::wstring& text);
  void PlaceCompositionWindow();
  void CaretKeyTail(bool shift);
  void DeleteKey(bool backspace);
  // The caret at an offset after an edit, drawn and scrolled into view.
  void AfterEdit(TextPoint caret, bool atLineStart = false);
  void ShowCaretAfterEdit();
  // A user's edit tells the text-changed handler only once it is drawn, text and caret: the
  // handler may wait with messages flowing (a toast) and the box shows what was typed meanwhile,
  // and whatever it does (the focus moved away, the text set again) no drawing of the edit's
  // comes after it. Hold before the edit; the release raises the notice held, if any, unless an
  // outer hold (the answer of Hold) still stands.
  bool HoldTextChanged();
  void ReleaseTextChanged(bool outerHold);
  void RaiseSelectionChanged();
  std::optional<TextPosition> HitTestClamped(int x, int y) const;
  std::optional<intptr_t> OnMouse(UINT message, WPARAM wParam, LPARAM lParam);

  InputState input_;

 protected:
  std::optional<intptr_t> HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnFontNotice() override;

 private:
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
  // The position of a point on the line of the character after it (its line's end at the
  // paragraph's end).
  TextPosition StartPositionOf(TextPoint point) const;

  TextBoxLook look_;
  TextBoxFrame frame_;
  TextLayoutMetrics metrics_;
  VisibleLines visible_;
  TextBoxText text_;
  TextBoxCaret caret_;
  TextBoxSpin spin_;
  TextFont measuredFont_;  // the font every width of the text was measured in
  std::string lastInserted_;  // the last program text handed in; never a password
  CharacterMeasurer* measurer_ = nullptr;

  ScrollBar scrollBar_;
  SpinButton spinButton_;
  RotatedImage image_;

  // ---- Drawing and caret ----
 public:
  // Every paint of the box is Render.
  void Paint(PaintReason reason, intptr_t value1 = 0, intptr_t value2 = 0) override;
  // One whole frame: background, frame style or border, selection band, the visible lines,
  // the image; kept as the back buffer the caret is drawn over. Reason 9 also presents.
  void Render(PaintReason reason);
  // Takes the last caret off (from the back buffer), draws it again when its phase is on, and
  // presents only those pixels: a blink never redraws text.
  void DrawCaret();
  // Phase on and drawn; a 500 ms blink while the box has the focus (its id), else 0.
  int StartCaretBlink();
  void StopCaretBlink();
  void SetCaretShown(bool shown) { drawing_.caretShown = shown; }
  bool CaretShown() const { return drawing_.caretShown; }
  UINT_PTR CaretTimer() const { return drawing_.caretTimer; }
  // The caret blink's and the input batch's ticks.
  void OnTimer(HWND window, UINT message, UINT_PTR timerId, DWORD time) override;
  // The font's family is always the library's; what is not given keeps the box's font.
  void SetFont(const FontSettings& settings);
  // Where the selection's characters start and end in a line, as fractions of the line's
  // width; -1 when the line holds none of them.
  float GetSelectionStartInLine(int paragraph, int line) const;
  float GetSelectionEndInLine(int paragraph, int line) const;
  // The selection band's rectangles on the visible lines, top to bottom.
  std::vector<RECT> SelectionBand() const;
  // The last finished frame without the caret, kept from the caret's first showing until the
  // focus goes; empty otherwise.
  const MemoryDc& BackBuffer() const { return drawing_.backBuffer; }

 protected:
  // The frame without the image; what a capture through the paint encodes.
  void DrawContent(GdipCanvas& canvas) override;

 private:
  using Drawing = TextBoxDrawing;
  // Steps of a frame shared by the surface and the capture.
  void DrawFrame(GdipCanvas& canvas);
  void DrawLine(GdipCanvas& canvas, int paragraph, int line, const FontRecord& font, Gdiplus::GpFont* gdipFont);
  // The selected characters of a line as [first, last] counted from 1 in the line; false for none.
  bool SelectedInLine(int paragraph, int line, int& first, int& last) const;
  // Where the line's selected characters start and end along a gradient from one pixel left of
  // x `left` to x `right`, as fractions; false when the line holds none of them.
  bool SelectionStops(int paragraph, int line, int left, int right, float& start, float& end) const;
  // The caret line onto the surface; the pixels it covers.
  RECT PaintCaretLine(HDC surface);
  // The surface, a finished frame without the caret, into the copy the caret is drawn over.
  void KeepFrame(HDC surface);
  // The copy goes, unless a caret stands on the surface and still needs it to come off.
  void ReleaseKeptFrame();
  void StopDrawing();

  Drawing drawing_;
};
