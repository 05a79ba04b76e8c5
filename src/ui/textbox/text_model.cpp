#include "ui/textbox/text_model.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <initializer_list>

namespace {

constexpr std::wstring_view kLineBreak = L"\r\n";

std::size_t Index(int value) { return static_cast<std::size_t>(std::max(0, value)); }

// The edge before character index `at` (from 0).
int64_t EdgeBefore(const TextParagraph& paragraph, std::size_t at) {
  return at == 0 ? 0 : paragraph.edges[at - 1];
}

// A width's whole pixels, truncated toward zero: 0 for a width below 0 (or NaN), at most the
// int range's end. Counted for every character of a text when it is set.
int WholePixels(float width) {
  if (!(width > 0)) return 0;
  return width < 2147483520.0f ? static_cast<int>(width) : INT_MAX;
}

// The edges of indices [from, to) counted from their widths and the edge before them.
void CountRange(TextParagraph& paragraph, std::size_t from, std::size_t to) {
  int64_t sum = EdgeBefore(paragraph, from);
  for (std::size_t i = from; i < to; ++i) {
    sum = std::min<int64_t>(INT_MAX, sum + WholePixels(paragraph.widths[i]));
    paragraph.edges[i] = static_cast<int>(sum);
  }
}

// The edges from index `from` on moved by `by`, as they stand after the characters before them
// changed; counted again where a sum reaches the int range's end, which a move cannot follow.
void MoveEdges(TextParagraph& paragraph, std::size_t from, int64_t by) {
  std::vector<int>& edges = paragraph.edges;
  if (from >= edges.size() || by == 0) return;
  if (edges.back() == INT_MAX || edges.back() + by > INT_MAX) {
    CountEdges(paragraph, static_cast<int>(from) + 1);
    return;
  }
  const int step = static_cast<int>(by);
  for (auto edge = edges.begin() + static_cast<std::ptrdiff_t>(from); edge != edges.end(); ++edge) *edge += step;
}

}  // namespace

const TextLine* TextParagraph::Line(int line) const {
  return line >= 1 && line <= LineCount() ? &lines[static_cast<std::size_t>(line - 1)] : nullptr;
}

void CountEdges(TextParagraph& paragraph, int from) {
  paragraph.widths.resize(paragraph.text.size(), 0.0f);
  paragraph.edges.resize(paragraph.widths.size());
  const std::size_t start = Index(from - 1);
  if (start < paragraph.edges.size()) CountRange(paragraph, start, paragraph.edges.size());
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
  const int at = std::clamp(index, 1, Count() + 1);
  auto placed = paragraphs_.insert(paragraphs_.begin() + (at - 1), TextParagraph{});
  placed->text = std::move(text);
  placed->widths = std::move(widths);
  CountEdges(*placed);
  return *placed;
}

void TextDocument::InsertIntoParagraph(int paragraph, int offset, std::wstring_view text,
                                       std::span<const float> widths) {
  TextParagraph* target = Find(paragraph);
  if (!target || text.empty()) return;
  // A paragraph whose widths were written directly is counted first.
  if (target->edges.size() != target->text.size() || target->widths.size() != target->text.size()) CountEdges(*target);
  const std::size_t at = Index(std::min(offset, target->Length()));
  const auto place = static_cast<std::ptrdiff_t>(at);
  const int64_t tailWasAt = EdgeBefore(*target, at);
  target->text.insert(at, text);
  const std::size_t given = std::min(widths.size(), text.size());
  target->widths.insert(target->widths.begin() + place, widths.begin(), widths.begin() + static_cast<std::ptrdiff_t>(given));
  target->widths.insert(target->widths.begin() + place + static_cast<std::ptrdiff_t>(given), text.size() - given, 0.0f);
  target->edges.insert(target->edges.begin() + place, text.size(), 0);
  // What went in is counted; what stood behind it only moves.
  CountRange(*target, at, at + text.size());
  MoveEdges(*target, at + text.size(), EdgeBefore(*target, at + text.size()) - tailWasAt);
}

void TextDocument::SplitParagraph(int paragraph, int offset) {
  TextParagraph* target = Find(paragraph);
  if (!target) return;
  const std::size_t at = Index(std::min(offset, target->Length()));
  std::wstring tail = target->text.substr(at);
  std::vector<float> tailWidths(target->widths.begin() + static_cast<std::ptrdiff_t>(at), target->widths.end());
  target->text.erase(at);
  target->widths.resize(at);
  target->edges.resize(std::min(at, target->edges.size()));
  InsertParagraph(paragraph + 1, std::move(tail), std::move(tailWidths));
}

int TextDocument::Erase(TextPoint from, TextPoint to) {
  from = Clamp(from);
  to = Clamp(to);
  if (to < from) std::swap(from, to);
  if (!(from < to)) return from.paragraph;
  TextParagraph& first = At(from.paragraph);
  TextParagraph& last = At(to.paragraph);
  for (TextParagraph* touched : {&first, &last})
    if (touched->edges.size() != touched->text.size() || touched->widths.size() != touched->text.size())
      CountEdges(*touched);
  const std::size_t cutFrom = Index(from.offset), keepFrom = Index(to.offset);
  const int64_t tailWasAt = EdgeBefore(last, keepFrom);
  const int64_t tailGoesTo = EdgeBefore(first, cutFrom);
  const auto cut = static_cast<std::ptrdiff_t>(cutFrom), keep = static_cast<std::ptrdiff_t>(keepFrom);
  if (from.paragraph == to.paragraph) {
    first.text.erase(cutFrom, keepFrom - cutFrom);
    first.widths.erase(first.widths.begin() + cut, first.widths.begin() + keep);
    first.edges.erase(first.edges.begin() + cut, first.edges.begin() + keep);
    MoveEdges(first, cutFrom, tailGoesTo - tailWasAt);
    return from.paragraph;
  }
  first.text.erase(cutFrom);
  first.text.append(last.text, keepFrom);
  first.widths.resize(cutFrom);
  first.widths.insert(first.widths.end(), last.widths.begin() + keep, last.widths.end());
  first.edges.resize(cutFrom);
  first.edges.insert(first.edges.end(), last.edges.begin() + keep, last.edges.end());
  MoveEdges(first, cutFrom, tailGoesTo - tailWasAt);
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

namespace {

// The first line holding the offset (lines follow each other without a gap, so it is the first
// whose end is not before it); lines.end() when none does.
std::vector<TextLine>::const_iterator LineHolding(const TextParagraph& paragraph, int offset) {
  const auto line = std::lower_bound(paragraph.lines.begin(), paragraph.lines.end(), offset,
                                     [](const TextLine& l, int at) { return l.last < at; });
  return line != paragraph.lines.end() && line->first <= offset ? line : paragraph.lines.end();
}

}  // namespace

TextPosition TextDocument::PositionOf(TextPoint point) const {
  const TextParagraph* paragraph = Find(point.paragraph);
  if (!paragraph) return {};
  const int offset = std::clamp(point.offset, 0, paragraph->Length());
  const auto line = LineHolding(*paragraph, offset);
  if (line == paragraph->lines.end()) return {point.paragraph, 1, 0};
  return {point.paragraph, static_cast<int>(line - paragraph->lines.begin()) + 1,
          line->count == 0 ? offset : offset - line->first + 1};
}

bool TextDocument::HoldsOffset(int paragraph, int offset) const {
  const TextParagraph* held = Find(paragraph);
  if (!held) return false;
  return LineHolding(*held, std::clamp(offset, 0, held->Length())) != held->lines.end();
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
