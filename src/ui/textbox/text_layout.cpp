#include "ui/textbox/text_layout.h"

#include <algorithm>
#include <cstdint>

#include "ui/drawing/float_truncation.h"

namespace {

TextLine MakeLine(int first, int last, int width, int height) {
  return TextLine{.height = height, .first = first, .last = last, .count = last - first + 1, .width = width};
}

// A step from (paragraph, line) to the next line of the text; false at the text's end.
bool NextLine(const TextDocument& document, int& paragraph, int& line) {
  if (line < document.At(paragraph).LineCount()) {
    ++line;
    return true;
  }
  if (paragraph < document.Count()) {
    ++paragraph;
    line = 1;
    return true;
  }
  return false;
}

bool PreviousLine(const TextDocument& document, int& paragraph, int& line) {
  if (line > 1) {
    --line;
    return true;
  }
  if (paragraph > 1) {
    --paragraph;
    line = std::max(1, document.At(paragraph).LineCount());
    return true;
  }
  return false;
}

}  // namespace

int TextLayoutMetrics::LineHeight() const { return TruncateToInt(fontSize); }

void BreakLines(TextParagraph& paragraph, const TextLayoutMetrics& metrics) {
  const int lineHeight = metrics.LineHeight();
  const int n = paragraph.Length();
  if (paragraph.edges.size() != paragraph.text.size() || paragraph.widths.size() != paragraph.text.size())
    CountEdges(paragraph);
  paragraph.lines.clear();

  if (!metrics.multiLine || n == 0) {
    paragraph.lines.push_back(n == 0 ? TextLine{.height = lineHeight} : MakeLine(1, n, paragraph.EdgeOf(n), lineHeight));
  } else {
    const int available = metrics.TextWidth();
    const auto edges = paragraph.edges.begin();
    for (int start = 1; start <= n;) {
      const int64_t before = paragraph.EdgeOf(start - 1);
      // The last character that still fits from the line's start; a character too wide for any
      // line stands alone.
      const auto beyond = std::upper_bound(edges + (start - 1), paragraph.edges.end(), before + available,
                                           [](int64_t limit, int edge) { return limit < edge; });
      const int last = std::max(start, static_cast<int>(beyond - edges));
      paragraph.lines.push_back(MakeLine(start, last, static_cast<int>(paragraph.EdgeOf(last) - before), lineHeight));
      start = last + 1;
    }
  }
  paragraph.height = paragraph.LineCount() * lineHeight + (paragraph.LineCount() - 1) * metrics.lineSpacing;
}

void WrapParagraph(TextParagraph& paragraph, const TextLayoutMetrics& metrics) {
  CountEdges(paragraph);
  BreakLines(paragraph, metrics);
}

void PositionParagraphs(TextDocument& document, const TextLayoutMetrics& metrics, int from, int changedThrough) {
  if (document.IsEmpty()) return;
  if (!metrics.multiLine) {
    const RECT& r = metrics.textRect;
    TextParagraph& only = document.At(1);
    only.top = TruncateToInt(r.top + (r.bottom - r.top - metrics.fontSize) / 2);
    for (TextLine& line : only.lines) line.top = only.top;
    return;
  }
  for (int p = std::max(1, from); p <= document.Count(); ++p) {
    TextParagraph& paragraph = document.At(p);
    int top = metrics.textRect.top;
    if (p > 1) {
      const TextParagraph& previous = document.At(p - 1);
      top = TruncateToInt(static_cast<double>(previous.top) + previous.height + metrics.paragraphSpacing);
    }
    if (p > changedThrough && top == paragraph.top) break;
    paragraph.top = top;
    int lineTop = top;
    for (std::size_t l = 0; l < paragraph.lines.size(); ++l) {
      if (l > 0) lineTop += paragraph.lines[l - 1].height + metrics.lineSpacing;
      paragraph.lines[l].top = lineTop;
    }
  }
}

RECT LineRect(const TextDocument& document, const TextLayoutMetrics& metrics, int paragraph, int line) {
  const TextParagraph* held = document.Find(paragraph);
  const TextLine* row = held ? held->Line(line) : nullptr;
  if (!row) return RECT{};
  const RECT& text = metrics.textRect;
  const int space = text.right - text.left;
  int left = text.left - metrics.horizontalOffset;
  if (!metrics.multiLine && row->width < space) {
    if (metrics.alignment == kTextAlignRight) left = TruncateToInt(text.right - row->width);
    if (metrics.alignment == kTextAlignCentre) left = TruncateToInt(text.left + (space - row->width) / 2.0);
  }
  const int top = row->top - metrics.verticalOffset - 1;
  return RECT{left, top, left + row->width, top + row->height};
}

int CharacterX(const TextDocument& document, const TextLayoutMetrics& metrics, int paragraph, int line, int k,
               bool rightEdge, float* width) {
  const TextParagraph* held = document.Find(paragraph);
  const TextLine* row = held ? held->Line(line) : nullptr;
  if (!row || k > row->count) return 0;
  k = std::max(0, k);
  const int through = rightEdge ? k : k - 1;
  const int start = row->first - 1;
  const int sum = through >= 1 ? held->EdgeOf(start + through) - held->EdgeOf(start) : 0;
  if (width) *width = k >= 1 ? held->widths[static_cast<std::size_t>(start + k - 1)] : 0.0f;
  return LineRect(document, metrics, paragraph, line).left + sum;
}

bool CharacterPoints(const TextDocument& document, const TextLayoutMetrics& metrics, int paragraph, int line,
                     std::vector<TextPointF>& points, int first, int last) {
  const TextParagraph* held = document.Find(paragraph);
  const TextLine* row = held ? held->Line(line) : nullptr;
  if (!row) return false;
  // From the line's own left, as CharacterX counts, so that a centred line's characters stand
  // where its rectangle and the caret say.
  const RECT r = LineRect(document, metrics, paragraph, line);
  const int start = row->first - 1;
  first = std::max(1, first);
  last = std::min(row->count, last);
  if (first <= last) points.reserve(points.size() + static_cast<std::size_t>(last - first + 1));
  for (int i = first; i <= last; ++i) {
    const int x = held->EdgeOf(start + i - 1) - held->EdgeOf(start);
    points.push_back(TextPointF{static_cast<float>(r.left + x), static_cast<float>(r.bottom - 1)});
  }
  return true;
}

std::pair<int, int> CharactersWithin(const TextDocument& document, const TextLayoutMetrics& metrics, int paragraph,
                                     int line, int left, int right) {
  const TextParagraph* held = document.Find(paragraph);
  const TextLine* row = held ? held->Line(line) : nullptr;
  if (!row || row->count < 1 || right < left) return {1, 0};
  // Edges in the paragraph's terms: a character reaches into the columns when its right edge is
  // right of their left and its left edge left of their right.
  const int64_t origin = static_cast<int64_t>(LineRect(document, metrics, paragraph, line).left) - held->EdgeOf(row->first - 1);
  const auto begin = held->edges.begin() + (row->first - 1), end = held->edges.begin() + row->last;
  const auto first = std::upper_bound(begin, end, left - origin, [](int64_t at, int edge) { return at < edge; });
  const auto afterLast = std::lower_bound(first, end, right - origin, [](int edge, int64_t at) { return edge < at; });
  // The character after the last one whose right edge is left of the columns' right may still
  // start left of it.
  int lastCharacter = static_cast<int>(afterLast - begin) + 1;
  if (lastCharacter > row->count || held->EdgeOf(row->first - 1 + lastCharacter - 1) + origin >= right) --lastCharacter;
  return {static_cast<int>(first - begin) + 1, lastCharacter};
}

VisibleLinesResult FindVisibleLines(const TextDocument& document, const TextLayoutMetrics& metrics,
                                    const VisibleLines& previous, bool downward) {
  VisibleLinesResult result;
  if (document.IsEmpty()) return result;
  const RECT& text = metrics.textRect;
  int p = previous.firstParagraph, l = previous.firstLine;
  int widest = 0;
  auto rectOf = [&](int paragraph, int line) {
    const RECT r = LineRect(document, metrics, paragraph, line);
    widest = std::max<int>(widest, r.right - r.left);
    return r;
  };
  if (p > document.Count()) {
    p = document.Count();
    l = document.At(p).LineCount();
  }
  if (p < 1 || l < 1) {
    p = l = 1;
    downward = true;
  }
  l = std::min(l, std::max(1, document.At(p).LineCount()));
  RECT r = rectOf(p, l);
  if (downward) {
    while (r.bottom < text.top && NextLine(document, p, l)) r = rectOf(p, l);
  } else {
    while (text.top < r.top && PreviousLine(document, p, l)) r = rectOf(p, l);
  }
  VisibleLines& visible = result.lines;
  visible.firstParagraph = p;
  visible.firstLine = l;

  // The last visible line: the first one from the line after the first visible that reaches
  // below the text rectangle, or the text's last line.
  const bool textEnds = [&] {
    if (!NextLine(document, p, l)) return true;
    for (r = rectOf(p, l); r.bottom <= text.bottom; r = rectOf(p, l))
      if (!NextLine(document, p, l)) return true;
    return false;
  }();
  visible.lastParagraph = textEnds ? document.Count() : p;
  visible.lastLine = std::max(1, document.At(visible.lastParagraph).LineCount());
  visible.widest = widest;
  // Every visible line was met, also when the text ended first.
  result.resetHorizontal = widest <= metrics.TextWidth();
  return result;
}

std::optional<TextPosition> HitTest(const TextDocument& document, const TextLayoutMetrics& metrics,
                                    const VisibleLines& visible, int x, int y) {
  if (document.IsEmpty() || visible.firstParagraph < 1) return std::nullopt;
  const int lastParagraph = std::clamp(visible.lastParagraph, visible.firstParagraph, document.Count());
  if (visible.firstParagraph > lastParagraph) return std::nullopt;
  int paragraph = lastParagraph;
  int line = std::max(1, document.At(lastParagraph).LineCount());
  bool found = false;
  for (int p = visible.firstParagraph; p <= lastParagraph && !found; ++p) {
    for (int l = 1; l <= document.At(p).LineCount() && !found; ++l) {
      if (y <= LineRect(document, metrics, p, l).bottom) {
        paragraph = p;
        line = l;
        found = true;
      }
    }
  }
  const TextParagraph& held = document.At(paragraph);
  const TextLine* row = held.Line(line);
  const int count = row ? row->count : 0;
  int column = count;
  if (count > 0) {
    // The first character whose right edge is not left of x.
    const int left = LineRect(document, metrics, paragraph, line).left;
    const int64_t before = held.EdgeOf(row->first - 1);
    const auto begin = held.edges.begin() + (row->first - 1), end = held.edges.begin() + row->last;
    const auto reached = std::lower_bound(begin, end, x - static_cast<int64_t>(left) + before,
                                          [](int edge, int64_t at) { return edge < at; });
    if (reached != end) {
      const int u = static_cast<int>(reached - begin) + 1;
      const int right = left + static_cast<int>(*reached - before);
      const double half = TruncateToInt(held.widths[static_cast<std::size_t>(row->first - 1 + u - 1)]) / 2.0;
      column = x == right || right - x < half ? u : u - 1;
    }
  }
  return TextPosition{paragraph, line, column};
}

std::optional<CaretPlacement> PlaceCaret(const TextDocument& document, const TextLayoutMetrics& metrics,
                                         TextPosition position) {
  const TextParagraph* paragraph = document.Find(position.paragraph);
  if (!paragraph || paragraph->lines.empty()) return std::nullopt;
  if (position.line > paragraph->LineCount()) {
    position.line = paragraph->LineCount();
    position.column = paragraph->lines.back().count;
  }
  if (position.line < 1) {
    position.line = 1;
    position.column = 0;
  }
  position.column = std::clamp(position.column, 0, paragraph->Line(position.line)->count);
  const RECT r = LineRect(document, metrics, position.paragraph, position.line);
  CaretPlacement placement;
  placement.x = document.LineColumnToOffset(position) == 0
                    ? static_cast<float>(std::max<int>(metrics.textRect.left, r.left))
                    : static_cast<float>(CharacterX(document, metrics, position.paragraph, position.line,
                                                    position.column, true));
  placement.y = static_cast<float>(r.bottom) - metrics.fontSize;
  placement.height = metrics.LineHeight();
  return placement;
}
