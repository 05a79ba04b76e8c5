#include "ui/textbox/text_model.h"

#include <algorithm>

namespace {

constexpr std::wstring_view kLineBreak = L"\r\n";

std::size_t Index(int value) { return static_cast<std::size_t>(std::max(0, value)); }

}  // namespace

const TextLine* TextParagraph::Line(int line) const {
  return line >= 1 && line <= LineCount() ? &lines[static_cast<std::size_t>(line - 1)] : nullptr;
}

std::pair<int, int> TextSelection::RangeIn(int paragraph, int length) const {
  if (IsEmpty() || paragraph < start.paragraph || paragraph > end.paragraph) return {0, 0};
  const int from = std::clamp(paragraph == start.paragraph ? start.offset : 0, 0, length);
  const int to = std::clamp(paragraph == end.paragraph ? end.offset : length, 0, length);
  return {from, std::max(from, to)};
}

// ---- Paragraphs ----

TextParagraph* TextDocument::Find(int paragraph) {
  return paragraph >= 1 && paragraph <= Count() ? &At(paragraph) : nullptr;
}

const TextParagraph* TextDocument::Find(int paragraph) const {
  return paragraph >= 1 && paragraph <= Count() ? &At(paragraph) : nullptr;
}

void TextDocument::ResetToEmpty(int lineHeight) {
  paragraphs_.assign(1, TextParagraph{});
  TextParagraph& only = paragraphs_.front();
  only.height = lineHeight;
  only.lines.push_back(TextLine{.height = lineHeight});
}

TextParagraph& TextDocument::InsertParagraph(int index, std::wstring text, std::vector<float> widths) {
  widths.resize(text.size(), 0.0f);
  const int at = std::clamp(index, 1, Count() + 1);
  auto placed = paragraphs_.insert(paragraphs_.begin() + (at - 1), TextParagraph{});
  placed->text = std::move(text);
  placed->widths = std::move(widths);
  return *placed;
}

void TextDocument::InsertIntoParagraph(int paragraph, int offset, std::wstring_view text,
                                       std::span<const float> widths) {
  TextParagraph* target = Find(paragraph);
  if (!target || text.empty()) return;
  const std::size_t at = Index(std::min(offset, target->Length()));
  target->text.insert(at, text);
  std::vector<float> added(widths.begin(), widths.begin() + static_cast<std::ptrdiff_t>(std::min(widths.size(), text.size())));
  added.resize(text.size(), 0.0f);
  target->widths.insert(target->widths.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
}

void TextDocument::SplitParagraph(int paragraph, int offset) {
  TextParagraph* target = Find(paragraph);
  if (!target) return;
  const std::size_t at = Index(std::min(offset, target->Length()));
  std::wstring tail = target->text.substr(at);
  std::vector<float> tailWidths(target->widths.begin() + static_cast<std::ptrdiff_t>(at), target->widths.end());
  target->text.erase(at);
  target->widths.resize(at);
  InsertParagraph(paragraph + 1, std::move(tail), std::move(tailWidths));
}

int TextDocument::Erase(TextPoint from, TextPoint to) {
  from = Clamp(from);
  to = Clamp(to);
  if (to < from) std::swap(from, to);
  if (!(from < to)) return from.paragraph;
  TextParagraph& first = At(from.paragraph);
  const TextParagraph& last = At(to.paragraph);
  const auto cutFrom = static_cast<std::ptrdiff_t>(from.offset);
  const auto keepFrom = static_cast<std::ptrdiff_t>(to.offset);
  if (from.paragraph == to.paragraph) {
    first.text.erase(Index(from.offset), Index(to.offset - from.offset));
    first.widths.erase(first.widths.begin() + cutFrom, first.widths.begin() + keepFrom);
    return from.paragraph;
  }
  std::wstring tail = last.text.substr(Index(to.offset));
  std::vector<float> tailWidths(last.widths.begin() + keepFrom, last.widths.end());
  first.text.erase(Index(from.offset));
  first.text += tail;
  first.widths.resize(Index(from.offset));
  first.widths.insert(first.widths.end(), tailWidths.begin(), tailWidths.end());
  paragraphs_.erase(paragraphs_.begin() + from.paragraph, paragraphs_.begin() + to.paragraph);
  return from.paragraph;
}

// ---- Points and lengths ----

TextPoint TextDocument::Clamp(TextPoint point) const {
  if (IsEmpty()) return {};
  if (point.paragraph < 1) return {1, 0};
  if (point.paragraph > Count()) return End();
  return {point.paragraph, std::clamp(point.offset, 0, At(point.paragraph).Length())};
}

TextPoint TextDocument::End() const { return IsEmpty() ? TextPoint{} : TextPoint{Count(), At(Count()).Length()}; }

int TextDocument::TextLength() const {
  int length = 0;
  for (const TextParagraph& paragraph : paragraphs_) length += paragraph.Length();
  return IsEmpty() ? 0 : length + static_cast<int>(kLineBreak.size()) * (Count() - 1);
}

std::wstring TextDocument::Slice(TextPoint from, TextPoint to) const {
  from = Clamp(from);
  to = Clamp(to);
  if (to < from) std::swap(from, to);
  if (!(from < to)) return {};
  if (from.paragraph == to.paragraph)
    return At(from.paragraph).text.substr(Index(from.offset), Index(to.offset - from.offset));
  std::wstring text = At(from.paragraph).text.substr(Index(from.offset));
  for (int p = from.paragraph + 1; p < to.paragraph; ++p) (text += kLineBreak) += At(p).text;
  (text += kLineBreak) += std::wstring_view(At(to.paragraph).text).substr(0, Index(to.offset));
  return text;
}

// ---- Positions ----

int TextDocument::LineColumnToOffset(TextPosition position) const {
  const TextParagraph* paragraph = Find(position.paragraph);
  const TextLine* line = paragraph ? paragraph->Line(position.line) : nullptr;
  if (!line) return -1;
  const int offset = line->count == 0 ? position.column : line->first - 1 + position.column;
  return std::clamp(offset, 0, paragraph->Length());
}

TextPosition TextDocument::PositionOf(TextPoint point) const {
  const TextParagraph* paragraph = Find(point.paragraph);
  if (!paragraph) return {};
  const int offset = std::clamp(point.offset, 0, paragraph->Length());
  for (int l = 1; l <= paragraph->LineCount(); ++l) {
    const TextLine& line = *paragraph->Line(l);
    if (line.first <= offset && offset <= line.last)
      return {point.paragraph, l, line.count == 0 ? offset : offset - line.first + 1};
  }
  return {point.paragraph, 1, 0};
}

bool TextDocument::HoldsOffset(int paragraph, int offset) const {
  const TextParagraph* held = Find(paragraph);
  if (!held) return false;
  offset = std::clamp(offset, 0, held->Length());
  return std::any_of(held->lines.begin(), held->lines.end(),
                     [&](const TextLine& line) { return line.first <= offset && offset <= line.last; });
}

TextPoint TextDocument::PointOf(TextPosition position) const {
  const int offset = LineColumnToOffset(position);
  return offset < 0 ? TextPoint{} : TextPoint{position.paragraph, offset};
}

// ---- Caret moves ----

namespace {

// The paragraph and line the caret stands on, both laid out; nullptr when it stands nowhere.
const TextLine* CaretLine(const TextDocument& document, const TextPosition& caret) {
  const TextParagraph* paragraph = document.Find(caret.paragraph);
  return paragraph ? paragraph->Line(caret.line) : nullptr;
}

int LastLineCount(const TextParagraph& paragraph) { return paragraph.lines.empty() ? 0 : paragraph.lines.back().count; }

}  // namespace

int MoveCaretLeft(const TextDocument& document, TextPosition& caret, bool lineStart) {
  const TextLine* line = CaretLine(document, caret);
  if (!line) return 0;
  const int column = std::min(caret.column, line->count) - 1;
  // Column 0 of a paragraph's first line is an offset of its own, so it stays a stop.
  if (column >= 1 || (column == 0 && !(lineStart && caret.line > 1))) {
    caret.column = column;
    return 0;
  }
  if (caret.line > 1) {
    --caret.line;
    caret.column = document.At(caret.paragraph).Line(caret.line)->count;
    return 1;
  }
  if (caret.paragraph > 1) {
    const TextParagraph& previous = document.At(--caret.paragraph);
    caret.line = std::max(1, previous.LineCount());
    caret.column = LastLineCount(previous);
    return 2;
  }
  caret = {1, 1, 0};
  return 0;
}

int MoveCaretRight(const TextDocument& document, TextPosition& caret, int count) {
  const TextLine* line = CaretLine(document, caret);
  if (!line) return 0;
  const TextParagraph& paragraph = document.At(caret.paragraph);
  const int column = std::clamp(caret.column, 0, line->count) + std::max(0, count);
  if (column <= line->count) {
    caret.column = column;
    return 0;
  }
  if (caret.line < paragraph.LineCount()) {
    ++caret.line;
    caret.column = 0;
    return 1;
  }
  if (caret.paragraph < document.Count()) {
    caret = {caret.paragraph + 1, 1, 0};
    return 2;
  }
  caret.line = paragraph.LineCount();
  caret.column = LastLineCount(paragraph);
  return 0;
}

int MoveCaretUp(const TextDocument& document, TextPosition& caret) {
  if (!CaretLine(document, caret)) return 0;
  int moved = 1;
  if (caret.line > 1) {
    --caret.line;
  } else if (caret.paragraph > 1) {
    --caret.paragraph;
    caret.line = std::max(1, document.At(caret.paragraph).LineCount());
  } else {
    moved = 0;
  }
  const TextLine* line = CaretLine(document, caret);
  caret.column = std::clamp(caret.column, 0, line ? line->count : 0);
  return moved;
}

int MoveCaretDown(const TextDocument& document, TextPosition& caret) {
  if (!CaretLine(document, caret)) return 0;
  int moved = 1;
  if (caret.line < document.At(caret.paragraph).LineCount()) {
    ++caret.line;
  } else if (caret.paragraph < document.Count()) {
    ++caret.paragraph;
    caret.line = 1;
  } else {
    moved = 0;
  }
  const TextLine* line = CaretLine(document, caret);
  caret.column = std::clamp(caret.column, 0, line ? line->count : 0);
  return moved;
}
