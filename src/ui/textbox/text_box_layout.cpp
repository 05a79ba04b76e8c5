// Measurement and line layout of the text box: widths, wrapping, tops, the text rectangle and
// the scroll range, the visible lines and the full re-layout.

#include <algorithm>

#include "ui/core/component_registry.h"
#include "ui/drawing/float_truncation.h"
#include "ui/textbox/text_box.h"

namespace {

// Two fractional values differ only by more than this.
constexpr double kTolerance = 1e-7;
constexpr int kMinimumThumb = 10;

}  // namespace

// ---- Measurement ----

void TextBox::RefreshFont() {
  const FontRecord font = GetFont();
  const TextFont now{font.name, static_cast<float>(font.size), font.style};
  metrics_.fontSize = now.size;
  if (now == measuredFont_) return;
  measuredFont_ = now;
  for (int p = 1; p <= text_.document.Count(); ++p) MeasureCharacters(p);
}

std::vector<float> TextBox::Measure(std::wstring_view text) {
  std::vector<float> widths(text.size(), 0.0f);
  if (!text.empty()) Measurer().MeasureCharacters(text, measuredFont_, widths.data());
  return widths;
}

float TextBox::MeasureTextWidth(std::wstring_view text) { return Measurer().MeasureTextWidth(text, measuredFont_); }

bool TextBox::MeasureCharacters(int paragraph, std::optional<int> first, std::optional<int> last) {
  TextParagraph* held = text_.document.Find(paragraph);
  if (!held || held->Length() == 0) return false;
  held->widths.resize(held->text.size(), 0.0f);
  int from = 1, to = held->Length();
  if (first || last) {
    from = std::max(1, first.value_or(0));
    to = std::min(held->Length(), last.value_or(0));
  }
  if (from <= to) {
    const std::wstring_view range = std::wstring_view(held->text).substr(static_cast<std::size_t>(from - 1),
                                                                         static_cast<std::size_t>(to - from + 1));
    Measurer().MeasureCharacters(range, measuredFont_, &held->widths[static_cast<std::size_t>(from - 1)]);
    CountEdges(*held, from);
  }
  return true;
}

// ---- Lines and tops ----

void TextBox::WrapLines(int paragraph) {
  TextDocument& document = text_.document;
  if (document.IsEmpty()) return;
  if (!look_.multiLine) {
    if (paragraph <= document.Count()) BreakLines(document.At(1), metrics_);
  } else if (paragraph <= 0) {
    for (int p = 1; p <= document.Count(); ++p) BreakLines(document.At(p), metrics_);
  } else if (paragraph <= document.Count()) {
    BreakLines(document.At(paragraph), metrics_);
  }
  UpdateScrollRange();
}

void TextBox::PositionParagraphs(std::optional<int> from) {
  ::PositionParagraphs(text_.document, metrics_, std::max(1, from.value_or(1)));
}

void TextBox::InsertParagraph(std::wstring_view text, std::optional<int> index) {
  const int count = text_.document.Count();
  const int at = !index || *index > count ? count + 1 : std::max(1, *index);
  text_.document.InsertParagraph(at, std::wstring(text), Measure(text));
  WrapLines(at);
}

void TextBox::InsertIntoParagraph(int paragraph, int offset, std::wstring_view text) {
  if (!text_.document.Find(paragraph)) return;
  text_.document.InsertIntoParagraph(paragraph, std::max(0, offset), text, Measure(text));
  WrapLines(paragraph);
}

void TextBox::UpdateVisibleLines(bool downward) {
  const VisibleLinesResult found = FindVisibleLines(text_.document, metrics_, visible_, downward);
  visible_ = found.lines;
  if (found.resetHorizontal) metrics_.horizontalOffset = 0;
}

// ---- The text rectangle and the scroll range ----

void TextBox::UpdateScrollRange() {
  const TextDocument& document = text_.document;
  if (document.IsEmpty()) return;
  const int border = frame_.borderWidth;
  const int w = Width(), h = Height();
  RECT& text = metrics_.textRect;
  text.left = border + look_.leftPadding + 1;
  text.top = border + look_.topPadding + 1;
  text.bottom = h - border - 1;
  text.right = w - border - (frame_.scrollBarShown ? frame_.scrollBarWidth - 1 : 0) - frame_.spinAreaWidth -
               (frame_.spinAreaWidth > 0 ? 4 : 0) - look_.leftPadding - look_.rightPadding;
  if (const int imageWidth = image_.GetWidth(); imageWidth > 0)
    text.left += std::min(imageWidth, metrics_.TextHeight()) + 2;
  if (frame_.attachedComponent != 0) {
    const RegistryEntry* entry = RegistryEntryOf(GetHostWindow());
    const int index = frame_.attachedComponent;
    if (entry && index <= static_cast<int>(entry->components.size())) {
      const RECT& attached = entry->components[static_cast<std::size_t>(index - 1)]->FormRect();
      text.right -= attached.right - attached.left + 2;
      if (!frame_.attachedPlaced) {
        frame_.attachedPlaced = true;
        PlaceAttachedComponent();
      }
    }
  }
  if (frame_.spinAreaWidth > 0 && spinButton_.IsCreated()) {
    if (!frame_.spinButtonPlaced) {
      frame_.spinButtonPlaced = true;
      spinButton_.SetBounds(text.right + 3, text.top, frame_.spinAreaWidth, text.bottom - text.top);
    }
    if (!spinButton_.IsVisible()) spinButton_.SetVisible(true);
  }

  const TextParagraph& last = document.At(document.Count());
  const int content = last.top + last.height;
  if (!scrollBar_.IsCreated()) return;
  if (content > metrics_.TextHeight() + kTolerance) {
    if (frame_.scrollBarShown) PlaceScrollBar();
    const int track = h - 2 * border - 2 - 2 * scrollBar_.GetArrowLength();
    const int thumb = std::max(kMinimumThumb, TruncateToInt(static_cast<double>(track) * track / content));
    scrollBar_.SetRange(std::nullopt, content - metrics_.TextHeight(), metrics_.LineHeight());
    scrollBar_.SetThumbLength(thumb);
    if (frame_.scrollBarShown && scrollBar_.IsDisabled()) scrollBar_.SetDisabled(false);
  } else {
    scrollBar_.SetRange(std::nullopt, 1, std::nullopt, std::nullopt, 1);
    metrics_.verticalOffset = 0;
    if (frame_.scrollBarShown) {
      if (!scrollBar_.IsDisabled()) scrollBar_.SetDisabled(true);
      PlaceScrollBar();
    }
  }
}

void TextBox::PlaceScrollBar() {
  if (frame_.scrollBarPlaced) return;
  frame_.scrollBarPlaced = true;
  const int border = frame_.borderWidth;
  scrollBar_.SetBounds(Width() - border - frame_.scrollBarWidth, border + 1, frame_.scrollBarWidth, Height() - 2 * border - 2);
}

void TextBox::OnScrollBarMoved(int position) {
  if (frame_.scrollDetached) return;
  const int top = std::max(1, scrollBar_.GetMaximum());
  const int offset = std::clamp(position, 1, top) - 1;
  const bool down = offset > metrics_.verticalOffset;
  if (offset != metrics_.verticalOffset) {
    metrics_.verticalOffset = offset;
    UpdateVisibleLines(down);
    PlaceCaret(text_.caret);
    Paint(PaintReason::Redraw);
  }
  if (events_.scroll) {
    const UserRoutine routine = events_.scroll;
    CallRoutineWithArgs(routine, EventArgs{reinterpret_cast<intptr_t>(GetHostWindow()), GetComponentIndex(), position,
                                           scrollBar_.GetMaximum(), down ? 1 : 0});
  }
}

void TextBox::Relayout() {
  if (text_.document.IsEmpty()) return;
  frame_.scrollBarPlaced = frame_.spinButtonPlaced = frame_.attachedPlaced = false;
  const bool hasCaret = text_.caret.paragraph >= 1;
  const int caretOffset = hasCaret ? std::max(0, text_.document.LineColumnToOffset(text_.caret)) : 0;
  UpdateScrollRange();
  for (int p = 1; p <= text_.document.Count(); ++p) BreakLines(text_.document.At(p), metrics_);
  PositionParagraphs(1);
  UpdateScrollRange();
  if (look_.multiLine && scrollBar_.IsCreated()) {
    int position = scrollBar_.Position();
    if (position > scrollBar_.GetMaximum()) {
      position = scrollBar_.GetMaximum();
      metrics_.verticalOffset = position - 1;
    }
    scrollBar_.Position(position, false);
  }
  UpdateVisibleLines(false);
  if (hasCaret) text_.caret = text_.document.PositionOf({text_.caret.paragraph, caretOffset});
  PlaceCaret(text_.caret);
}

void TextBox::PlaceAttachedComponent() {
  const RegistryEntry* entry = RegistryEntryOf(GetHostWindow());
  const int index = frame_.attachedComponent;
  if (!entry || index < 1 || index > static_cast<int>(entry->components.size())) return;
  const ComponentRecord& attached = *entry->components[static_cast<std::size_t>(index - 1)];
  const RECT attachedRect = attached.FormRect();
  const int w = attachedRect.right - attachedRect.left;
  const int h = attachedRect.bottom - attachedRect.top;
  int x = Width() - frame_.borderWidth - w - 2;
  int y = frame_.attachedY >= 1 ? frame_.attachedY
                                : static_cast<int>(metrics_.textRect.top) + (metrics_.TextHeight() - h) / 2;
  // Places are the box's own; a component with another parent is moved into its parent's terms.
  if (attached.ParentIndex() != GetComponentIndex()) {
    POINT origin{};
    if (attached.ParentIndex() >= 1 && attached.ParentIndex() <= static_cast<int>(entry->components.size())) {
      const RECT& parent = entry->components[static_cast<std::size_t>(attached.ParentIndex() - 1)]->FormRect();
      origin = {parent.left, parent.top};
    }
    const RECT& own = entry->components[static_cast<std::size_t>(GetComponentIndex() - 1)]->FormRect();
    x += own.left - origin.x;
    y += own.top - origin.y;
  }
  RECT placed{x, y, x + w, y + h};
  SendComponentMessage(index, GetHostWindow(), WM_MOVE, 1, reinterpret_cast<LPARAM>(&placed));
}
