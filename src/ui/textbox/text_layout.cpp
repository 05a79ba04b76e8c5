#include "ui/textbox/text_layout.h"

#include <algorithm>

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

void WrapParagraph(TextParagraph& paragraph, const TextLayoutMetrics& metrics) {
  const int lineHeight = metrics.LineHeight();
  const int n = paragraph.Length();
  paragraph.widths.resize(static_cast<std::size_t>(n), 0.0f);
  paragraph.lines.clear();
  auto width = [&](int character) { return paragraph.widths[static_cast<std::size_t>(character - 1)]; };

  if (!metrics.multiLine || n == 0) {
    int total = 0;
    for (int c = 1; c <= n; ++c) total = TruncateToInt(total + width(c));
    paragraph.lines.push_back(n == 0 ? TextLine{.height = lineHeight} : MakeLine(1, n, total, lineHeight));
  } else {
    const int available = metrics.TextWidth();
    int running = 0;
    int start = 1;
    for (int c = 1; c <= n; ++c) {
      int next = TruncateToInt(running + width(c));
      if (next > available && c > start) {
        paragraph.lines.push_back(MakeLine(start, c - 1, running, lineHeight));
        start = c;
        next = TruncateToInt(width(c));
      }
      running = next;
      if (running > available) {  // too wide for any line: it stands alone
        paragraph.lines.push_back(MakeLine(c, c, running, lineHeight));
        start = c + 1;
        running = 0;
      }
    }
    if (start <= n) paragraph.lines.push_back(MakeLine(start, n, running, lineHeight));
  }
  paragraph.height = paragraph.LineCount() * lineHeight + (paragraph.LineCount() - 1) * metrics.lineSpacing;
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
  int sum = 0;
  for (int i = 0; i < through; ++i) sum = TruncateToInt(sum + held->widths[static_cast<std::size_t>(row->first - 1 + i)]);
  if (width) *width = k >= 1 ? held->widths[static_cast<std::size_t>(row->first - 1 + k - 1)] : 0.0f;
  return LineRect(document, metrics, paragraph, line).left + sum;
}

bool CharacterPoints(const TextDocument& document, const TextLayoutMetrics& metrics, int paragraph, int line,
                     std::vector<TextPointF>& points) {
  const TextParagraph* held = document.Find(paragraph);
  const TextLine* row = held ? held->Line(line) : nullptr;
  if (!row) return false;
  // From the line's own left, as CharacterX counts, so that a centred line's characters stand
  // where its rectangle and the caret say.
  const RECT r = LineRect(document, metrics, paragraph, line);
  int total = 0;
  for (int i = 0; i < row->count; ++i) {
    points.push_back(TextPointF{static_cast<float>(r.left + total), static_cast<float>(r.bottom - 1)});
    total = TruncateToInt(total + held->widths[static_cast<std::size_t>(row->first - 1 + i)]);
  }
  return true;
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
  const TextLine* row = document.At(paragraph).Line(line);
  const int count = row ? row->count : 0;
  int column = count;
  for (int u = 1; u <= count; ++u) {
    float width = 0;
    const int right = CharacterX(document, metrics, paragraph, line, u, true, &width);
    if (x == right) {
      column = u;
      break;
    }
    if (x < right) {
      const double half = TruncateToInt(width) / 2.0;
      column = right - x >= half ? u - 1 : u;
      break;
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
