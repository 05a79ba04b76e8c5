#pragma once

// Geometry of a text box's text from its stored character widths: wrapping by characters,
// paragraph and line tops, line rectangles and character places, the visible lines, the hit
// test and the caret's drawing point. Pure arithmetic on a TextDocument: nothing here measures
// or draws, so wrapping, hit tests and drawing never measure text.
//
// Numbers: widths are floats, everything else int; a width counts its whole pixels (truncated
// toward zero), so that the sum over any run of characters is a difference of two of the
// paragraph's edges (text_model.h). Layout coordinates put paragraph 1 at the text rectangle's
// top; a line's control-local top is its layout top minus the vertical offset minus 1.
//
// Costs follow what is shown: a place in a line, a hit test and a line break are searched in
// the edges, never walked to, so a line of a million characters costs what a short one does.

#include <windows.h>

#include <climits>
#include <optional>
#include <utility>
#include <vector>

#include "ui/textbox/text_model.h"

// Horizontal place of a single line narrower than the text rectangle.
enum TextAlignment : int { kTextAlignLeft = 0, kTextAlignCentre = 1, kTextAlignRight = 2 };

// What layout reads of the box.
struct TextLayoutMetrics {
  RECT textRect{};  // control-local area that lines are laid out in and clipped to
  int verticalOffset = 0;    // pixels scrolled up
  int horizontalOffset = 0;  // pixels scrolled left
  float fontSize = 0;        // also every line's height
  int lineSpacing = 0;       // between two lines of one paragraph
  int paragraphSpacing = 0;  // between two paragraphs
  bool multiLine = false;    // else one paragraph on one line that never wraps
  int alignment = kTextAlignLeft;  // single-line text only

  int LineHeight() const;
  int TextWidth() const { return textRect.right - textRect.left; }
  int TextHeight() const { return textRect.bottom - textRect.top; }
};

// First and last visible line; the whole paragraph holding the last one counts as visible.
struct VisibleLines {
  int firstParagraph = 0, firstLine = 0;
  int lastParagraph = 0, lastLine = 0;
  int widest = 0;  // the widest line the search met
};

struct TextPointF {
  float x = 0, y = 0;
};

// Where the caret is drawn: x of the caret, y of the top of its line, and its length.
struct CaretPlacement {
  float x = 0, y = 0;
  int height = 0;
};

// Rebuilds the paragraph's lines and height from its edges. Multi-line: a line ends before the
// first character that no longer fits the text rectangle's width; a character wider than the
// whole width stands alone. Single-line: one line holding every character. Edges that do not
// match the text in number are counted first.
void BreakLines(TextParagraph& paragraph, const TextLayoutMetrics& metrics);
// The same after counting the edges from the widths: for a paragraph whose widths were written.
void WrapParagraph(TextParagraph& paragraph, const TextLayoutMetrics& metrics);

// Paragraph and line tops from paragraph `from` on. Single-line: the line is centred vertically.
// After paragraph `changedThrough`, the first paragraph whose top is already right ends the walk:
// everything below it is in place, so an edit costs the paragraphs it changed, not the text.
void PositionParagraphs(TextDocument& document, const TextLayoutMetrics& metrics, int from = 1,
                        int changedThrough = INT_MAX);

// Control-local; all four 0 when the paragraph or line does not exist.
RECT LineRect(const TextDocument& document, const TextLayoutMetrics& metrics, int paragraph, int line);

// x of the left edge (or, with rightEdge, the right edge) of the line's k-th character, k from 1;
// k below 1 counts as 0, which gives the line's left. 0 out of range. width receives the
// character's own width.
int CharacterX(const TextDocument& document, const TextLayoutMetrics& metrics, int paragraph, int line, int k,
               bool rightEdge, float* width = nullptr);

// Appends the drawing point (left, line bottom - 1) of every character of the line, or of its
// characters first to last (from 1 in the line, clamped into it); false, with nothing
// appended, when the paragraph or line does not exist.
bool CharacterPoints(const TextDocument& document, const TextLayoutMetrics& metrics, int paragraph, int line,
                     std::vector<TextPointF>& points, int first = 1, int last = INT_MAX);

// The characters of the line (from 1 in the line) whose advances reach into the control-local
// columns from left to right: {first, last}, first above last when none does.
std::pair<int, int> CharactersWithin(const TextDocument& document, const TextLayoutMetrics& metrics, int paragraph,
                                     int line, int left, int right);

// The visible lines, searched from the previous first visible line downward (or upward) while
// lines lie wholly above the text rectangle (or start below its top). resetHorizontal tells that
// every visible line fits the width, so the horizontal offset should go back to 0.
struct VisibleLinesResult {
  VisibleLines lines;
  bool resetHorizontal = false;
};
VisibleLinesResult FindVisibleLines(const TextDocument& document, const TextLayoutMetrics& metrics,
                                    const VisibleLines& previous, bool downward);

// The position under a control-local point among the visible lines: the first line whose bottom
// is at or below y (a y on the border of two lines belongs to the upper one; below the last
// visible line, that line). In the line a point on a character's left half or exactly on its
// middle goes before it, anything right of the middle after it; right of the line's end, the end.
// Nothing when no line is visible.
std::optional<TextPosition> HitTest(const TextDocument& document, const TextLayoutMetrics& metrics,
                                    const VisibleLines& visible, int x, int y);

// The caret's drawing point at a position: a line beyond the paragraph's last is its last line's
// end, a line below 1 is line 1's start, a column beyond the line its end. Nothing when the
// paragraph does not exist.
std::optional<CaretPlacement> PlaceCaret(const TextDocument& document, const TextLayoutMetrics& metrics,
                                         TextPosition position);
