#pragma once

// The text of a text box as plain data: paragraphs of UTF-16 characters with their measured
// widths and wrapped lines, places in the text, the selection, and the edits every road into
// or out of the text shares. No window, no drawing: layout fills the widths and lines
// (text_layout.h), the control owns one document (text_box.h).

#include <compare>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// How typed and inserted text is filtered and shown.
enum TextInputMode : int {
  kInputAny = 0,
  kInputReadOnly = 1,  // typing, Backspace and Delete do nothing; the program still sets text
  kInputPassword = 2,  // single-line only: the paragraph shows the mask, the real text is kept apart
  kInputDigits = 3,    // "0" to "9", "." and "-"
  kInputLetters = 4,   // "A" to "Z" and "a" to "z"
};

// One wrapped line of a paragraph. Characters are numbered from 1 within the paragraph.
struct TextLine {
  int top = 0;     // layout coordinates: paragraph 1 starts at the text rectangle's top
  int height = 0;  // the font size, truncated
  int first = 0;   // 0 on an empty line
  int last = 0;    // 0 on an empty line
  int count = 0;   // last - first + 1; 0 on an empty line
  int width = 0;   // its characters' widths in whole pixels, summed
};

// One paragraph: never holds a line break. Its lines cover its characters in order, each
// line of a non-empty paragraph at least one character; an empty paragraph has one empty line.
struct TextParagraph {
  int top = 0;     // layout coordinates of its first line
  int height = 0;  // its lines' heights plus one line spacing between every two
  std::wstring text;          // one UTF-16 unit per character
  std::vector<float> widths;  // one advance width per character, in pixels
  // Per character, the x of its right edge from the paragraph's start: the whole pixels of its
  // width and of every width before it, summed (a width below 0 counts as 0, a sum past the int
  // range as its largest value). Lines, character places and hit tests read these, so none of
  // them walks the characters before a place; the document's edits keep them with the widths,
  // and CountEdges counts them again where widths were written directly.
  std::vector<int> edges;
  std::vector<TextLine> lines;

  int Length() const { return static_cast<int>(text.size()); }
  int LineCount() const { return static_cast<int>(lines.size()); }
  // 1-based; nullptr out of range.
  const TextLine* Line(int line) const;
  // The right edge of character k (from 1); 0 for k below 1.
  int EdgeOf(int k) const { return k >= 1 ? edges[static_cast<std::size_t>(k - 1)] : 0; }
};

// The paragraph's edges from its widths, from character `from` (from 1) on; the widths are
// first made one per character (zeros added).
void CountEdges(TextParagraph& paragraph, int from = 1);

// A place as the caret shows it: paragraph and line from 1, column = characters of that line
// before the place. Column 0 of a wrapped line and the end of the line before it are one offset.
struct TextPosition {
  int paragraph = 0;  // 0: no position
  int line = 0;
  int column = 0;
  bool operator==(const TextPosition&) const = default;
};

// A place as the text knows it: paragraph from 1, offset = characters of the paragraph before it.
// Points order as they stand in the text.
struct TextPoint {
  int paragraph = 0;
  int offset = 0;
  auto operator<=>(const TextPoint&) const = default;
};

// The selected stretch: from start up to, not including, end, start before end. The one rule
// of what is selected: the character after a point (the paragraph break after its last
// character) is selected when start <= point < end. Deleting, copying, drawing and hit tests of
// the selection all ask this record. Empty: nothing selected.
struct TextSelection {
  TextPoint start;
  TextPoint end;

  bool IsEmpty() const { return !(start < end); }
  bool Covers(TextPoint point) const { return !IsEmpty() && start <= point && point < end; }
  // The selected characters of a paragraph of that length, as [from, to) offsets; from == to when
  // none of them is (the paragraph's break may still be: Covers({paragraph, length})).
  std::pair<int, int> RangeIn(int paragraph, int length) const;
};

// The paragraphs of one text box, numbered from 1. The edits keep every paragraph's edges with
// its widths, and the text, widths and lines of untouched paragraphs as they are; the caller
// wraps and positions what an edit changed. An edit costs the characters it moves in memory,
// not a pass over the paragraph's widths.
class TextDocument {
 public:
  int Count() const { return static_cast<int>(paragraphs_.size()); }
  bool IsEmpty() const { return paragraphs_.empty(); }
  // nullptr out of range.
  TextParagraph* Find(int paragraph);
  const TextParagraph* Find(int paragraph) const;
  // Unchecked: paragraph from 1 to Count().
  TextParagraph& At(int paragraph) { return paragraphs_[static_cast<std::size_t>(paragraph - 1)]; }
  const TextParagraph& At(int paragraph) const { return paragraphs_[static_cast<std::size_t>(paragraph - 1)]; }
  const std::vector<TextParagraph>& Paragraphs() const { return paragraphs_; }

  // No paragraph at all (a box that is not created).
  void Clear() { paragraphs_.clear(); }
  // The empty text: one paragraph with one empty line of that height.
  void ResetToEmpty(int lineHeight);

  // A new paragraph at the index (1 to Count() + 1; beyond: appended, below 1: first), not laid
  // out. Its widths are zeros unless given.
  TextParagraph& InsertParagraph(int index, std::wstring text, std::vector<float> widths = {});
  // Characters with their widths at an offset of an existing paragraph (clamped into it).
  void InsertIntoParagraph(int paragraph, int offset, std::wstring_view text, std::span<const float> widths);
  // The characters from the offset on move, with their widths, into a new paragraph after it.
  void SplitParagraph(int paragraph, int offset);
  // Everything between the two points (put in order and clamped) goes; the paragraphs they lie
  // in become one. The widths of what stays are kept. Answers the first paragraph touched.
  int Erase(TextPoint from, TextPoint to);

  // The point clamped into the text; {0, 0} when there is no paragraph.
  TextPoint Clamp(TextPoint point) const;
  TextPoint End() const;
  // Characters of the text as it reads, every paragraph break counting as CR LF.
  int TextLength() const;
  // The text from one point to another as it reads, breaks as CR LF.
  std::wstring Slice(TextPoint from, TextPoint to) const;

  // Characters of the paragraph before the position, capped at its length; -1 when the paragraph
  // or the line does not exist.
  int LineColumnToOffset(TextPosition position) const;
  // The position of an offset (capped at the paragraph's length): the first line holding it, so
  // a wrap offset maps to the earlier line's end. {0, 0, 0} when the paragraph does not exist.
  TextPosition PositionOf(TextPoint point) const;
  // Offset 0 of a non-empty paragraph lies on no line's characters: reports false with line 1,
  // column 0, as PositionOf gives.
  bool HoldsOffset(int paragraph, int offset) const;
  TextPoint PointOf(TextPosition position) const;

 private:
  std::vector<TextParagraph> paragraphs_;
};

// Caret moves: they change the position only and answer 0 when it stayed in its line or hit an
// end of the text, 1 when it went to another line of its paragraph, 2 (left and right) or 1 (up
// and down) when it went to another paragraph.
// With lineStart, column 0 of a wrapped line is no stop: the caret goes on to the line before.
int MoveCaretLeft(const TextDocument& document, TextPosition& caret, bool lineStart = false);
// Characters beyond the end of the line are dropped: the caret stops at column 0 of the next.
int MoveCaretRight(const TextDocument& document, TextPosition& caret, int count = 1);
// Up and down keep the column number, lowered to the new line's count.
int MoveCaretUp(const TextDocument& document, TextPosition& caret);
int MoveCaretDown(const TextDocument& document, TextPosition& caret);
