#include "ui/textbox/text_layout.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "text_samples.h"

static bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
static std::ostream& operator<<(std::ostream& out, const RECT& r) {
  return out << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace {

using test::LaidOut;
using test::Metrics;

std::vector<std::pair<int, int>> LinesOf(const TextParagraph& paragraph) {
  std::vector<std::pair<int, int>> lines;
  for (const TextLine& line : paragraph.lines) lines.emplace_back(line.first, line.last);
  return lines;
}

// A line ends before the first character that no longer fits; running sums are truncated
// after every addition; a character wider than the box stands alone.
TEST(TextLayoutTest, WrapsByCharacters) {
  struct Case {
    const char* name;
    int available;
    std::vector<float> widths;
    bool multiLine;
    std::vector<std::pair<int, int>> lines;
  };
  const Case cases[] = {
      {"30-pixel characters in 100 pixels: lines of 3", 100, std::vector<float>(7, 30), true, {{1, 3}, {4, 6}, {7, 7}}},
      {"a line may fill the width exactly", 100, {50, 50, 1}, true, {{1, 2}, {3, 3}}},
      {"a wide character alone, the next on a new line", 100, {30, 150, 30, 30}, true, {{1, 1}, {2, 2}, {3, 4}}},
      {"only a wide character", 100, {150}, true, {{1, 1}}},
      {"truncated sums: 33, 66, 99 fit", 100, {33.7f, 33.7f, 33.7f, 33.7f}, true, {{1, 3}, {4, 4}}},
      {"an empty paragraph has one empty line", 100, {}, true, {{0, 0}}},
      {"one line never wraps", 100, std::vector<float>(7, 30), false, {{1, 7}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextParagraph paragraph;
    paragraph.text.assign(c.widths.size(), L'x');
    paragraph.widths = c.widths;
    TextLayoutMetrics metrics = Metrics(c.available, c.multiLine);
    metrics.lineSpacing = 1;
    WrapParagraph(paragraph, metrics);
    EXPECT_EQ(LinesOf(paragraph), c.lines);
    const int n = paragraph.LineCount();
    EXPECT_EQ(paragraph.height, n * 12 + (n - 1) * 1);
    for (const TextLine& line : paragraph.lines) EXPECT_EQ(line.count, line.first == 0 ? 0 : line.last - line.first + 1);
  }
}

TEST(TextLayoutTest, StacksParagraphsAndLines) {
  TextLayoutMetrics metrics = Metrics(100);
  metrics.textRect.top = 7;
  metrics.lineSpacing = 1;
  metrics.paragraphSpacing = 5;
  const TextDocument document = LaidOut({L"abcd", L"", L"xy"}, metrics, 30);
  const TextParagraph& first = document.At(1);
  ASSERT_EQ(first.LineCount(), 2);
  EXPECT_EQ(first.top, 7);
  EXPECT_EQ(first.height, 25) << "two lines of 12 and one line spacing";
  EXPECT_EQ(first.lines[1].top, 7 + 13);
  EXPECT_EQ(document.At(2).top, 7 + 30) << "one paragraph spacing below the first's end";
  EXPECT_EQ(document.At(2).height, 12);
  EXPECT_EQ(document.At(3).top, 7 + 30 + 17);

  // The line's control-local rectangle: its top less the offset and 1.
  metrics.verticalOffset = 4;
  EXPECT_EQ(LineRect(document, metrics, 1, 2), (RECT{0, 15, 30, 27}));
  EXPECT_EQ(LineRect(document, metrics, 1, 3), (RECT{0, 0, 0, 0})) << "no such line";
  EXPECT_EQ(LineRect(document, metrics, 4, 1), (RECT{0, 0, 0, 0})) << "no such paragraph";
}

// Only the paragraphs an edit changed are positioned again when nothing below them moves, yet
// the tops come out as a full pass gives them.
TEST(TextLayoutTest, PositioningAfterAnEditMatchesAFullPass) {
  const TextLayoutMetrics metrics = Metrics(100);
  for (const std::wstring& grown : {std::wstring(5, L'x'), std::wstring(25, L'x')}) {
    SCOPED_TRACE(grown.size());
    TextDocument edited = LaidOut({L"a", L"b", L"c", L"d", L"e", L"f"}, metrics);
    TextParagraph& changed = edited.At(3);
    changed.text = grown;
    changed.widths.assign(grown.size(), 10);
    WrapParagraph(changed, metrics);
    TextDocument full = edited;
    PositionParagraphs(edited, metrics, 3, 3);
    PositionParagraphs(full, metrics);
    for (int p = 1; p <= full.Count(); ++p) {
      EXPECT_EQ(edited.At(p).top, full.At(p).top) << p;
      EXPECT_EQ(edited.At(p).lines.back().top, full.At(p).lines.back().top) << p;
    }
  }
}

// One line is centred vertically and placed by the alignment while it is narrower than the box.
TEST(TextLayoutTest, SingleLinePlacement) {
  TextLayoutMetrics metrics = Metrics(100, false);
  metrics.textRect = RECT{10, 10, 110, 40};
  metrics.horizontalOffset = 5;
  struct Case {
    int alignment, characters, left;
  };
  const Case cases[] = {
      {kTextAlignLeft, 4, 5},     // left less the horizontal offset
      {kTextAlignCentre, 4, 40},  // 10 + (100 - 40) / 2
      {kTextAlignRight, 4, 70},
      {kTextAlignCentre, 10, 5},  // exactly as wide as the box: left-aligned
      {kTextAlignRight, 12, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "alignment " << c.alignment << ", " << c.characters << " characters");
    metrics.alignment = c.alignment;
    const TextDocument document = LaidOut({std::wstring(static_cast<std::size_t>(c.characters), L'x')}, metrics);
    EXPECT_EQ(document.At(1).top, 19) << "text rectangle 10..40, font 12";
    const RECT r = LineRect(document, metrics, 1, 1);
    EXPECT_EQ(r.left, c.left);
    EXPECT_EQ(r.right, c.left + 10 * c.characters);
    EXPECT_EQ(r.top, 18);
    std::vector<TextPointF> points;
    ASSERT_TRUE(CharacterPoints(document, metrics, 1, 1, points));
    ASSERT_EQ(points.size(), static_cast<std::size_t>(c.characters));
    EXPECT_EQ(points[1].x, c.left + 10) << "where the rectangle and the caret put the second character";
    EXPECT_EQ(points[1].y, r.bottom - 1);
  }
}

// A point on a character's left half or its middle goes before it, one pixel right of the
// middle after it; right of a line's end at that end; below the last line on the last line.
TEST(TextLayoutTest, HitTestFindsTheNearestPosition) {
  const TextLayoutMetrics metrics = Metrics(100);
  const TextDocument document = LaidOut({L"abcd", L"ef"}, metrics, 30);  // lines "abc", "d", "ef"
  const VisibleLines visible = FindVisibleLines(document, metrics, {}, true).lines;
  struct Case {
    const char* name;
    int x, y;
    TextPosition position;
  };
  const Case cases[] = {
      {"on the first character's middle", 15, 5, {1, 1, 0}},
      {"one pixel right of the middle", 16, 5, {1, 1, 1}},
      {"on a character's right edge", 30, 5, {1, 1, 1}},
      {"the third character's middle", 75, 5, {1, 1, 2}},
      {"right of the line's end", 95, 5, {1, 1, 3}},
      {"left of the text", -20, 5, {1, 1, 0}},
      {"the border of two lines belongs to the upper", 40, 11, {1, 1, 1}},
      {"the second line", 40, 12, {1, 2, 1}},
      {"the next paragraph", 16, 30, {2, 1, 1}},
      {"below the last line", 70, 150, {2, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<TextPosition> hit = HitTest(document, metrics, visible, c.x, c.y);
    ASSERT_TRUE(hit);
    EXPECT_EQ(*hit, c.position);
  }
  EXPECT_FALSE(HitTest(TextDocument{}, metrics, {}, 5, 5)) << "no text, no line";
}

TEST(TextLayoutTest, CaretPlacement) {
  TextLayoutMetrics metrics = Metrics(100);
  metrics.textRect.left = 4;
  const TextDocument document = LaidOut({L"abcd"}, metrics, 30);  // lines "abc", "d"
  struct Case {
    TextPosition position;
    float x, y;
  };
  const Case cases[] = {
      {{1, 1, 0}, 4, -1},    // the paragraph's start
      {{1, 1, 2}, 64, -1},
      {{1, 2, 0}, 4, 11},    // column 0 of a wrapped line: that line's left
      {{1, 7, 0}, 34, 11},   // a line beyond the last: its end
      {{1, 0, 3}, 4, -1},    // a line below 1: line 1's start
      {{1, 1, 9}, 94, -1},   // a column beyond the line: its end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.position);
    const std::optional<CaretPlacement> placed = PlaceCaret(document, metrics, c.position);
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->x, c.x);
    EXPECT_EQ(placed->y, c.y) << "line bottom less the font size";
    EXPECT_EQ(placed->height, 12);
  }
  EXPECT_FALSE(PlaceCaret(document, metrics, {2, 1, 0}));
}

// The first visible line is the first reaching into the text rectangle; the whole paragraph
// holding the last visible line counts as visible.
TEST(TextLayoutTest, VisibleLines) {
  TextLayoutMetrics metrics = Metrics(100);
  metrics.textRect.bottom = 50;  // four lines of 12 fit, the fifth reaches below
  const TextDocument document =
      LaidOut({L"a", L"b", L"c", L"d", std::wstring(25, L'e'), L"f", L"g", L"h"}, metrics);  // paragraph 5: 3 lines
  VisibleLines visible = FindVisibleLines(document, metrics, {}, true).lines;
  EXPECT_EQ(visible.firstParagraph, 1);
  EXPECT_EQ(visible.firstLine, 1);
  EXPECT_EQ(visible.lastParagraph, 5);
  EXPECT_EQ(visible.lastLine, 3);

  metrics.verticalOffset = 60;  // line 2 of paragraph 5 is the first one below the top
  visible = FindVisibleLines(document, metrics, visible, true).lines;
  EXPECT_EQ(visible.firstParagraph, 5);
  EXPECT_EQ(visible.firstLine, 2);
  EXPECT_EQ(visible.lastParagraph, 8);

  metrics.verticalOffset = 0;
  visible = FindVisibleLines(document, metrics, visible, false).lines;
  EXPECT_EQ(visible.firstParagraph, 1) << "searched upward back to the top";
  EXPECT_EQ(visible.firstLine, 1);

  metrics.horizontalOffset = 30;
  EXPECT_TRUE(FindVisibleLines(document, metrics, visible, true).resetHorizontal) << "every line fits";
  const TextDocument wide = LaidOut({std::wstring(12, L'w')}, Metrics(100, false));
  EXPECT_FALSE(FindVisibleLines(wide, Metrics(100, false), {}, true).resetHorizontal);
}

// A line of millions of pixels: every place in it is its characters' whole pixels summed, to
// its very end (summed in floats, sums past a few million pixels drift: a character's whole
// 16 pixels would become 17), and a hit test, a caret and the characters that reach a part of
// the box are found there as near its start.
TEST(TextLayoutTest, PlacesOnALongLineAreExactToItsEnd) {
  constexpr int kCharacters = 300000;  // 16.9 pixels each: 4.8 million pixels
  TextLayoutMetrics metrics = Metrics(100, false);
  metrics.horizontalOffset = 16 * kCharacters - 100;  // the line's end at the box's right
  const TextDocument document = LaidOut({std::wstring(kCharacters, L'x')}, metrics, 16.9f);
  ASSERT_EQ(document.At(1).lines[0].width, 16 * kCharacters);
  ASSERT_EQ(CharacterX(document, metrics, 1, 1, kCharacters, false), 100 - 16);
  ASSERT_EQ(CharacterX(document, metrics, 1, 1, kCharacters / 2, true), 16 * (kCharacters / 2) - metrics.horizontalOffset);

  const VisibleLines visible = FindVisibleLines(document, metrics, {}, true).lines;
  struct Case {
    int x;
    int column;
  };
  const Case cases[] = {{100, kCharacters}, {93, kCharacters}, {92, kCharacters - 1}, {-5, kCharacters - 7}};
  for (const Case& c : cases) {
    const std::optional<TextPosition> hit = HitTest(document, metrics, visible, c.x, 5);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->column, c.column) << c.x;
  }
  EXPECT_EQ(PlaceCaret(document, metrics, {1, 1, kCharacters})->x, 100);
  EXPECT_EQ(CharactersWithin(document, metrics, 1, 1, 0, 100), (std::pair{kCharacters - 6, kCharacters}))
      << "the seventh character from the end starts 12 pixels left of the box";
  EXPECT_EQ(CharactersWithin(document, metrics, 1, 1, 101, 200), (std::pair{kCharacters + 1, kCharacters}))
      << "none right of the line's end";
}

}  // namespace
