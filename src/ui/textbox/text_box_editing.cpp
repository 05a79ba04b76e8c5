// Deletion in the text box: runs of one paragraph, whole paragraphs and their joins, ranges
// and the selection. Every one of them takes the text out through EraseRange, so the hidden
// text of password mode and the wrapped lines follow in one place.

#include <algorithm>

#include "ui/textbox/text_box.h"

bool TextBox::ErasePoints(TextPoint from, TextPoint to) {
  TextDocument& document = text_.document;
  if (Disabled() != 0 || document.IsEmpty()) return false;
  from = document.Clamp(from);
  to = document.Clamp(to);
  if (to < from) std::swap(from, to);
  if (!(from < to)) return false;
  EraseRange(from, to);
  // A selection kept across the cut would name text that is gone or has moved.
  text_.selection = {};
  ::PositionParagraphs(document, metrics_, from.paragraph);
  // A cut that began at a line start leaves the caret at the start of what follows.
  text_.caret = StartPositionOf(from);
  UpdateScrollRange();
  UpdateVisibleLines(false);
  PlaceCaret(text_.caret);
  RaiseTextChanged();
  return true;
}

void TextBox::DeleteInParagraph(int paragraph, int from, int to, bool reposition, bool inclusive) {
  TextParagraph* held = text_.document.Find(paragraph);
  if (!held || from > held->Length() || to > held->Length()) return;
  const int first = inclusive ? std::max(1, from) : std::max(1, from + 1);
  if (first <= to)
    EraseRange({paragraph, first - 1}, {paragraph, to});
  else
    BreakLines(*held, metrics_);
  if (!reposition) return;
  PositionParagraphs(paragraph);
  UpdateScrollRange();
  UpdateVisibleLines(false);
}

void TextBox::DeleteParagraphs(int first, std::optional<int> last, bool reposition, bool join) {
  TextDocument& document = text_.document;
  const int count = document.Count();
  if (first < 1 || first > count || count == 1) return;
  const int end = std::min(count, std::max(first, last.value_or(first)));
  const bool joining = join && first > 1;
  // Each case is one cut between two points: the paragraphs in between go with their breaks.
  if (joining)
    EraseRange({first - 1, document.At(first - 1).Length()}, {end, 0});
  else if (end < count)
    EraseRange({first, 0}, {end + 1, 0});
  else if (first > 1)
    EraseRange({first - 1, document.At(first - 1).Length()}, {end, document.At(end).Length()});
  else
    EraseRange({1, 0}, {end, document.At(end).Length()});
  if (reposition) PositionParagraphs(std::min(document.Count(), joining ? first - 1 : first));
}

void TextBox::DeleteRange(TextPosition from, TextPosition to) {
  if (from.paragraph < 1 || from.line < 1 || to.paragraph < 1 || to.line < 1) return;
  const TextPoint start = text_.document.PointOf(from);
  const TextPoint end = text_.document.PointOf(to);
  if (start.paragraph >= 1 && end.paragraph >= 1) ErasePoints(start, end);
}

void TextBox::DeleteSelection(int repaint) {
  const TextSelection selection = text_.selection;
  if (selection.IsEmpty() || Disabled() != 0) return;
  ErasePoints(selection.start, selection.end);
  text_.selection = {};
  if (repaint != 0) Render(PaintReason::Redraw);
}
