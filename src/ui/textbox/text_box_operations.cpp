// The text box's public operations: its texts by paragraph, line, range and selection, the
// caret and the selection as values, the deletion of the selection, the input mode and mask,
// the small properties, the scroll bar's values, the image and the attached component.

#include <algorithm>

#include "ui/core/component_registry.h"
#include "ui/textbox/text_box.h"
#include "ui/textbox/text_input.h"

namespace {

constexpr wchar_t kLineBreak[] = L"\r\n";

}  // namespace

// ---- Texts of the document ----

std::string TextBox::GetParagraphsText(int paragraph, bool upTo) const {
  const TextDocument& document = text_.document;
  const int first = upTo ? 1 : std::max(1, paragraph);
  const int last = upTo ? std::min(paragraph, document.Count()) : document.Count();
  std::wstring joined;
  for (int p = first; p <= last; ++p) {
    if (p > first) joined += kLineBreak;
    joined += document.At(p).text;
  }
  return WideToProgramText(joined);
}

std::string TextBox::GetParagraphText(int paragraph) const {
  const TextParagraph* held = text_.document.Find(paragraph);
  return held ? WideToProgramText(held->text) : std::string("-1");
}

std::string TextBox::GetLineText(int paragraph, int line) const {
  const TextParagraph* held = text_.document.Find(paragraph);
  if (!held) return {};
  if (line == 0) return WideToProgramText(held->text);
  const TextLine* wrapped = held->Line(line);
  if (!wrapped || wrapped->count == 0) return {};
  return WideToProgramText(std::wstring_view(held->text).substr(static_cast<std::size_t>(wrapped->first - 1),
                                                                static_cast<std::size_t>(wrapped->count)));
}

std::string TextBox::GetSelectedText() const {
  const TextSelection& selection = text_.selection;
  return WideToProgramText(text_.document.Slice(selection.start, selection.end));
}

std::string TextBox::GetRangeText(TextPosition from, TextPosition to) const {
  if (from.paragraph < 1 || to.paragraph < 1) return {};
  const TextPoint start = text_.document.PointOf(from);
  const TextPoint end = text_.document.PointOf(to);
  if (start.paragraph < 1 || end.paragraph < 1) return {};
  return WideToProgramText(text_.document.Slice(start, end));
}

int TextBox::GetCharacterCount(std::optional<int> paragraph) const {
  if (paragraph) {
    const TextParagraph* held = text_.document.Find(*paragraph);
    return held ? held->Length() : 0;
  }
  int count = 0;
  for (const TextParagraph& held : text_.document.Paragraphs()) count += held.Length();
  return count;
}

int TextBox::GetParagraphLineCount(int paragraph) const {
  const TextParagraph* held = text_.document.Find(paragraph);
  return held ? held->LineCount() : -1;
}

int TextBox::GetLineCharCount(int paragraph, int line) const {
  const TextParagraph* held = text_.document.Find(paragraph);
  const TextLine* wrapped = held ? held->Line(line) : nullptr;
  return wrapped ? wrapped->count : -1;
}

bool TextBox::HasText() const {
  const std::vector<TextParagraph>& paragraphs = text_.document.Paragraphs();
  return std::any_of(paragraphs.begin(), paragraphs.end(), [](const TextParagraph& p) { return !p.text.empty(); });
}

void TextBox::ReplaceParagraphText(int paragraph, const std::string& text) {
  TextDocument& document = text_.document;
  const TextParagraph* held = document.Find(paragraph);
  if (!held) return;
  const TextPoint caret = document.PointOf(text_.caret);
  if (!text_.selection.IsEmpty() && text_.selection.start.paragraph <= paragraph &&
      paragraph <= text_.selection.end.paragraph)
    text_.selection = {};
  EraseRange({paragraph, 0}, {paragraph, held->Length()});
  ::PositionParagraphs(document, metrics_, paragraph);
  // The new text goes in by the one road: filtered, cut to the maximum length, measured, wrapped.
  std::wstring wide = RemoveLineBreaks(ProgramTextToWide(text));
  lastInserted_ = text_.inputMode == kInputPassword ? std::string() : text;
  if (InsertWide(std::move(wide), paragraph, 0) == 0) {
    UpdateScrollRange();
    UpdateVisibleLines(true);
    RaiseTextChanged();
  }
  if (caret.paragraph == paragraph)
    text_.caret = document.PositionOf({paragraph, std::min(caret.offset, document.At(paragraph).Length())});
  PlaceCaret(text_.caret);
  Paint(PaintReason::Redraw);
}

int TextBox::InputMode(std::optional<int> mode) {
  if (!mode || *mode == text_.inputMode) return text_.inputMode;
  if (*mode < kInputAny || *mode > kInputLetters || (*mode == kInputPassword && look_.multiLine))
    return text_.inputMode;
  const bool passwordTurns = *mode == kInputPassword || text_.inputMode == kInputPassword;
  std::string current = Text();
  text_.inputMode = *mode;
  if (*mode == kInputPassword && look_.passwordMask.empty()) look_.passwordMask = L"*";
  // The text is set again so that it is hidden behind the mask, or shown from the hidden text.
  if (passwordTurns) Text(current);
  if (!current.empty()) SecureZeroMemory(current.data(), current.size());
  return text_.inputMode;
}

std::string TextBox::PasswordChar(const std::string& mask) {
  if (!mask.empty()) {
    look_.passwordMask = PasswordMaskOf(mask);
    // A masked text shows the new mask at once.
    if (text_.inputMode == kInputPassword && !text_.document.IsEmpty() && !text_.hidden.empty()) {
      TextParagraph& shown = text_.document.At(1);
      shown.text.assign(text_.hidden.size(), look_.passwordMask.front());
      shown.widths = Measure(shown.text);
      WrapParagraph(shown, metrics_);
      PlaceCaret(text_.caret);
      Paint(PaintReason::Redraw);
    }
  } else if (look_.passwordMask.empty()) {
    look_.passwordMask = L"*";
  }
  return WideToProgramText(look_.passwordMask);
}

// ---- Caret and selection as values ----

int TextBox::GetCaretOffset(int& paragraph, int& offset) const {
  if (text_.caret.paragraph < 1 || text_.caret.line < 1) return 0;
  paragraph = text_.caret.paragraph;
  offset = std::max(0, text_.document.LineColumnToOffset(text_.caret));
  return 1;
}

int TextBox::SetCaretAt(int paragraph, int line, int offset) {
  const TextParagraph* held = text_.document.Find(paragraph);
  if (!held) return 0;
  offset = std::clamp(offset, 0, held->Length());
  TextPosition position = text_.document.PositionOf({paragraph, offset});
  // A wrap offset is the end of one line and the start of the next: the line given decides.
  if (const TextLine* wanted = held->Line(line); wanted && wanted->count > 0 && wanted->first - 1 == offset)
    position = {paragraph, line, 0};
  text_.caret = position;
  PlaceCaret(text_.caret);
  return 1;
}

TextPosition TextBox::StartPositionOf(TextPoint point) const {
  const TextParagraph* held = text_.document.Find(point.paragraph);
  if (!held || point.offset >= held->Length()) return text_.document.PositionOf(point);
  TextPosition next = text_.document.PositionOf({point.paragraph, point.offset + 1});
  --next.column;
  return next;
}

void TextBox::SetSelection(int startParagraph, int startLine, int startColumn, int endParagraph, int endLine,
                           int endColumn) {
  const TextDocument& document = text_.document;
  if (Disabled() != 0 || document.IsEmpty() || (document.Count() == 1 && document.At(1).text.empty())) return;
  const TextPoint from = document.PointOf({startParagraph, startLine, startColumn});
  const TextPoint to = document.PointOf({endParagraph, endLine, endColumn});
  if (from.paragraph < 1 || to.paragraph < 1) return;
  SetSelection(from, to);
}

int TextBox::SelectAll() {
  if (const int refusal = Disabled(); refusal != 0) return refusal;
  const TextDocument& document = text_.document;
  if (document.IsEmpty() || (document.Count() == 1 && document.At(1).text.empty())) return 0;
  SetSelection(TextPoint{1, 0}, document.End());
  Paint(PaintReason::Redraw);
  return 1;
}

bool TextBox::IsInSelection(int paragraph, int character) const {
  return character >= 1 && text_.selection.Covers({paragraph, character - 1});
}

int TextBox::ClearSelection() {
  if (text_.selection.IsEmpty()) return 0;
  text_.selection = {};
  return 1;
}

// ---- Look and limits ----

void TextBox::SetSelectionColors(std::optional<COLORREF> color, std::optional<int> alpha,
                                 std::optional<COLORREF> textColor, std::optional<int> textAlpha, bool repaint) {
  if (color) look_.selectionColor = *color;
  if (alpha) look_.selectionAlpha = *alpha;
  if (textColor) look_.selectedTextColor = *textColor;
  if (textAlpha) look_.selectedTextAlpha = *textAlpha;
  if (repaint) Redraw();
}

COLORREF TextBox::CaretColor(std::optional<COLORREF> color) {
  if (color) look_.caretColor = *color;
  return look_.caretColor;
}

int TextBox::CaretAlpha(std::optional<int> alpha) {
  if (alpha) look_.caretAlpha = *alpha;
  return look_.caretAlpha;
}

int TextBox::MaxLength(std::optional<int> count) {
  if (count) look_.maxLength = std::max(0, *count);
  return look_.maxLength;
}

int TextBox::LeftPadding(std::optional<int> pixels) {
  if (pixels && *pixels != 0) look_.leftPadding = *pixels;
  return look_.leftPadding;
}

int TextBox::TopPadding(std::optional<int> pixels) {
  if (pixels && *pixels != 0) look_.topPadding = *pixels;
  return look_.topPadding;
}

void TextBox::SetDisabledTextColor(COLORREF color, int alpha) {
  look_.disabledTextColor = color;
  look_.disabledTextAlpha = alpha;
}

int TextBox::SetSpacing(std::optional<int> line, std::optional<int> paragraph) {
  if (line) metrics_.lineSpacing = std::clamp(*line, 1, 255);
  if (paragraph) metrics_.paragraphSpacing = *paragraph;
  return metrics_.paragraphSpacing;
}

void TextBox::SetAlignment(int alignment) {
  if (alignment < kTextAlignLeft || alignment > kTextAlignRight) return;
  look_.alignment = alignment;
  metrics_.alignment = alignment;
}

void TextBox::SetAccentColor(COLORREF color, int selectionAlpha, int caretAlpha) {
  frame_.borderColor = color;
  look_.selectionColor = color;
  look_.caretColor = color;
  look_.selectionAlpha = selectionAlpha;
  look_.caretAlpha = caretAlpha;
}

// ---- Scrolling ----

void TextBox::ScrollDown() {
  if (scrollBar_.IsCreated()) scrollBar_.Scroll(1, kScrollWheel);
}

void TextBox::ScrollUp() {
  if (scrollBar_.IsCreated()) scrollBar_.Scroll(0, kScrollWheel);
}

int TextBox::ScrollPosition(std::optional<int> position, bool suppressEvents) {
  if (!scrollBar_.IsCreated()) return 0;
  if (position && *position != 0) {
    frame_.scrollDetached = suppressEvents;
    scrollBar_.Position(*position);
  }
  return scrollBar_.Position();
}

TextScrollSettings TextBox::GetScrollSettings() {
  if (!scrollBar_.IsCreated()) return {};
  return {scrollBar_.GetMaximum(), scrollBar_.Position(), scrollBar_.LineStep(), scrollBar_.PageStep(),
          scrollBar_.GetWheelStep()};
}

void TextBox::SetScrollSettings(std::optional<int> maximum, std::optional<int> position, std::optional<int> lineStep,
                                std::optional<int> pageStep, std::optional<int> wheelStep) {
  if (!scrollBar_.IsCreated()) return;
  const TextScrollSettings now = GetScrollSettings();
  scrollBar_.SetRange(std::nullopt, maximum.value_or(now.maximum), lineStep.value_or(now.lineStep),
                      pageStep.value_or(now.pageStep), position.value_or(now.position),
                      wheelStep.value_or(now.wheelStep));
}

// ---- The image and the attached component ----

int TextBox::SetImage(const ByteSet& bytes) {
  const int loaded = image_.LoadFromBytes(bytes, 0);
  // The text rectangle moves right of the image: the lines wrap again to its new width.
  Relayout();
  Paint(PaintReason::Redraw);
  return loaded;
}

int TextBox::AttachComponent(int component, std::optional<int> y) {
  const RegistryEntry* entry = RegistryEntryOf(GetHostWindow());
  if (!entry || frame_.attachedComponent != 0 || component == GetComponentIndex()) return 0;
  if (component < 1 || component > static_cast<int>(entry->components.size())) return 0;
  const ComponentRecord* record = entry->components[static_cast<std::size_t>(component - 1)].get();
  if (!record || record->released) return 0;
  frame_.attachedComponent = component;
  frame_.attachedY = y.value_or(0);
  Relayout();
  Paint(PaintReason::Redraw);
  return 1;
}

