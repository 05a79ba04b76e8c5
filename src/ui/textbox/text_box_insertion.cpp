// The one road by which text enters a text box, and the password mode's hidden text.

#include <algorithm>

#include "ui/textbox/text_box.h"
#include "ui/textbox/text_input.h"

namespace {

// The text with `inserted` at the place and `removed` characters after it taken out, built in a
// buffer of its own size so that no copy of the old text is left behind by a reallocation.
std::wstring Edited(std::wstring_view text, std::size_t place, std::wstring_view inserted, std::size_t removed = 0) {
  place = std::min(place, text.size());
  removed = std::min(removed, text.size() - place);
  std::wstring edited;
  edited.reserve(text.size() - removed + inserted.size());
  edited.append(text.substr(0, place)).append(inserted).append(text.substr(place + removed));
  return edited;
}

// Where a point stands after `inserted` went in at `at` and ended at `end`. A point at `at`
// itself moves only when asked: the start of a stretch moves with the text in front of it,
// an end or a caret there stays before it.
TextPoint Shifted(TextPoint point, TextPoint at, TextPoint end, bool moveAtInsertion) {
  if (point < at || (point == at && !moveAtInsertion)) return point;
  if (point.paragraph == at.paragraph) return {end.paragraph, end.offset + (point.offset - at.offset)};
  return {point.paragraph + (end.paragraph - at.paragraph), point.offset};
}

}  // namespace

int TextBox::InsertText(const std::string& text, std::optional<int> paragraph, std::optional<int> offset) {
  lastInserted_ = text_.inputMode == kInputPassword ? std::string() : text;
  return InsertWide(ProgramTextToWide(text), paragraph, offset);
}

int TextBox::InsertWideText(std::wstring_view text, std::optional<int> paragraph, std::optional<int> offset) {
  lastInserted_ = text_.inputMode == kInputPassword ? std::string() : WideToProgramText(text);
  return InsertWide(std::wstring(text), paragraph, offset);
}

int TextBox::AppendToParagraph(const std::string& text, std::optional<int> paragraph) {
  const int target = paragraph.value_or(text_.document.Count());
  const TextParagraph* held = text_.document.Find(target);
  if (!held) return 1;
  return InsertText(text, target, held->Length());
}

int TextBox::InsertWide(std::wstring text, std::optional<int> paragraph, std::optional<int> offset) {
  TextDocument& document = text_.document;
  TextSelection& selection = text_.selection;
  const bool atCaret = !paragraph && !offset;
  TextPoint at = paragraph ? TextPoint{*paragraph, offset.value_or(0)}
                           : TextPoint{text_.caret.paragraph, std::max(0, document.LineColumnToOffset(text_.caret))};
  const TextParagraph* target = document.Find(at.paragraph);
  // One past the end is taken as the end.
  if (!target || at.offset < 0 || at.offset > target->Length() + 1) return 0;
  at.offset = std::min(at.offset, target->Length());
  // At the caret the text takes the selection's place.
  const bool replacing = !paragraph && !selection.IsEmpty();
  if (replacing) at = selection.start;

  text = ApplyInputWhitelist(text_.inputMode, std::move(text));
  if (text == L"\r") text = L"\r\n";
  if (!look_.multiLine) text = RemoveLineBreaks(std::move(text));
  if (look_.maxLength > 0) {
    const int selected = replacing ? static_cast<int>(document.Slice(selection.start, selection.end).size()) : 0;
    text = CutToCharacters(text, look_.maxLength - (document.TextLength() - selected));
  }
  if (text.empty()) return 0;

  TextPoint caretPoint = document.PointOf(text_.caret);
  const int changedFrom = at.paragraph;
  if (replacing) {
    EraseRange(selection.start, selection.end);
    selection = {};
  }
  if (text_.inputMode == kInputPassword) {
    ReplaceHiddenText(Edited(text_.hidden, static_cast<std::size_t>(at.offset), text));
    SecureZeroMemory(text.data(), text.size() * sizeof(wchar_t));
    text.assign(text.size(), look_.passwordMask.empty() ? L'*' : look_.passwordMask.front());
  }

  // The first piece joins the paragraph at the insertion point, the last one the paragraph's tail.
  std::vector<std::wstring> pieces;
  if (look_.multiLine) pieces = SplitAtLineBreaks(text);
  else pieces.push_back(std::move(text));
  const int p = at.paragraph;
  const int lastPiece = p + static_cast<int>(pieces.size()) - 1;
  if (pieces.size() > 1) document.SplitParagraph(p, at.offset);
  document.InsertIntoParagraph(p, at.offset, pieces.front(), Measure(pieces.front()));
  for (std::size_t i = 1; i + 1 < pieces.size(); ++i)
    document.InsertParagraph(p + static_cast<int>(i), pieces[i], Measure(pieces[i]));
  if (pieces.size() > 1) document.InsertIntoParagraph(lastPiece, 0, pieces.back(), Measure(pieces.back()));
  const TextPoint end =
      pieces.size() > 1 ? TextPoint{lastPiece, static_cast<int>(pieces.back().size())}
                        : TextPoint{p, at.offset + static_cast<int>(pieces.front().size())};

  for (int changed = changedFrom; changed <= lastPiece; ++changed) BreakLines(document.At(changed), metrics_);
  ::PositionParagraphs(document, metrics_, changedFrom, lastPiece);

  if (atCaret || replacing) {
    caretPoint = end;
  } else {
    caretPoint = Shifted(caretPoint, at, end, false);
    if (!selection.IsEmpty()) {
      if (selection.start < at && at < selection.end)
        selection = {};  // the text landed inside: what was selected is no longer one stretch
      else
        selection = {Shifted(selection.start, at, end, true), Shifted(selection.end, at, end, false)};
    }
  }
  if (caretPoint.paragraph >= 1) text_.caret = document.PositionOf(caretPoint);
  UpdateScrollRange();
  UpdateVisibleLines(true);
  RaiseTextChanged();
  return 1;
}

void TextBox::EraseRange(TextPoint from, TextPoint to) {
  TextDocument& document = text_.document;
  from = document.Clamp(from);
  to = document.Clamp(to);
  if (!(from < to)) return;
  if (text_.inputMode == kInputPassword && from.paragraph == to.paragraph)
    ReplaceHiddenText(Edited(text_.hidden, static_cast<std::size_t>(from.offset), {},
                             static_cast<std::size_t>(to.offset - from.offset)));
  const int joined = document.Erase(from, to);
  BreakLines(document.At(joined), metrics_);
}

void TextBox::InsertHiddenText(int offset, std::wstring_view text) {
  ReplaceHiddenText(Edited(text_.hidden, static_cast<std::size_t>(std::max(0, offset)), text));
}

void TextBox::DeleteHiddenText(int first, int last) {
  const int from = std::max(1, first);
  const int to = std::min(static_cast<int>(text_.hidden.size()), last);
  if (to < from) return;  // nothing, never a negative length
  ReplaceHiddenText(Edited(text_.hidden, static_cast<std::size_t>(from - 1), {}, static_cast<std::size_t>(to - from + 1)));
}
