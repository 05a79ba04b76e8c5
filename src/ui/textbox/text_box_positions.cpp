// Positions of the text box: offsets and lines, the caret's place, scrolling a place into view,
// and the selection's ends.

#include <algorithm>

#include "ui/textbox/text_box.h"

bool TextBox::OffsetToLineColumn(int paragraph, int offset, int& line, int& column) const {
  if (!text_.document.Find(paragraph)) return false;
  const TextPosition position = text_.document.PositionOf({paragraph, offset});
  line = position.line;
  column = position.column;
  return text_.document.HoldsOffset(paragraph, offset);
}

int TextBox::CountLines(int paragraph) const {
  const TextParagraph* held = text_.document.Find(paragraph);
  return held ? held->LineCount() : 0;
}

bool TextBox::SetCaretOffset(int paragraph, int offset) {
  if (!text_.document.Find(paragraph)) return false;
  text_.caret = text_.document.PositionOf({paragraph, offset});
  PlaceCaret(text_.caret);
  return true;
}

std::optional<TextPosition> TextBox::HitTest(int x, int y) const {
  return ::HitTest(text_.document, metrics_, visible_, x, y);
}

int TextBox::PlaceCaret(TextPosition position) {
  const std::optional<CaretPlacement> placement = ::PlaceCaret(text_.document, metrics_, position);
  if (!placement) return 0;
  caret_ = TextBoxCaret{placement->x, placement->y, placement->height};
  return placement->height;
}

void TextBox::SetHorizontalOffset(int offset) {
  const int overhang = visible_.widest - metrics_.TextWidth();
  metrics_.horizontalOffset = std::max(0, std::min(offset, overhang));
}

void TextBox::ScrollHorizontallyTo(int x) {
  SetHorizontalOffset(x - 1);
  PlaceCaret(text_.caret);
  Paint(PaintReason::Redraw);
}

int TextBox::EnsureCaretVisible(TextPosition position) {
  const TextDocument& document = text_.document;
  const TextParagraph* paragraph = document.Find(position.paragraph);
  const TextLine* line = paragraph ? paragraph->Line(position.line) : nullptr;
  if (Disabled() != 0 || !line || !scrollBar_.IsCreated()) return 0;
  const RECT& text = metrics_.textRect;
  bool changed = false;

  // Vertically: the line into the text rectangle.
  const RECT r = GetLineRect(position.paragraph, position.line);
  if (r.bottom > text.bottom || r.top < text.top) {
    const int wanted = r.top < text.top
                           ? std::max(1, scrollBar_.Position() - static_cast<int>(text.top - r.top))
                           : line->top + line->height - static_cast<int>(text.bottom - text.top);
    // The bar clamps the position into its range; the text follows the bar, not the wish.
    const int offset = scrollBar_.Position(wanted) - 1;
    if (offset != metrics_.verticalOffset) {
      const bool down = offset > metrics_.verticalOffset;
      metrics_.verticalOffset = offset;
      UpdateVisibleLines(down);
    }
    changed = true;
  }
  // A box scrolled further than its text needs slides back down.
  const TextParagraph& last = document.At(document.Count());
  const RECT end = GetLineRect(document.Count(), last.LineCount());
  const int gap = static_cast<int>(text.bottom - end.bottom) - 2;
  if (gap >= 2 && metrics_.verticalOffset >= 1) {
    const int barPosition = scrollBar_.Position(std::max(1, scrollBar_.Position() - gap));
    metrics_.verticalOffset = barPosition - 1;
    UpdateVisibleLines(false);
    changed = true;
  }

  // Horizontally: the caret and the character before it into the text rectangle.
  const int column = std::clamp(position.column, 0, line->count);
  const int right = GetCharacterX(position.paragraph, position.line, column, true);
  const int left = GetCharacterX(position.paragraph, position.line, column, false);
  if (right > text.right) {
    SetHorizontalOffset(metrics_.horizontalOffset + right - static_cast<int>(text.right) + 1);
    changed = true;
  } else if (left < text.left) {
    SetHorizontalOffset(metrics_.horizontalOffset - static_cast<int>(text.left - left));
    changed = true;
  } else if (visible_.widest < metrics_.TextWidth()) {
    metrics_.horizontalOffset = 0;
  }
  if (!changed) return 0;
  PlaceCaret(text_.caret);
  Paint(PaintReason::Redraw);
  return 1;
}

void TextBox::SetSelection(TextPoint from, TextPoint to) {
  const TextDocument& document = text_.document;
  from = document.Clamp(from);
  to = document.Clamp(to);
  if (to < from) std::swap(from, to);
  text_.selection = from < to ? TextSelection{from, to} : TextSelection{};
}
