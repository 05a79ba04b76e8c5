#include "ui/textbox/text_model.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "text_samples.h"

namespace {

using test::LaidOut;
using test::Metrics;

// Ten 10-pixel characters a line: an empty paragraph, "abc", 25 characters (lines of 10, 10
// and 5) and 20 characters (two full lines).
TextDocument Wrapped() {
  return LaidOut({L"", L"abc", L"ABCDEFGHIJKLMNOPQRSTUVWXY", L"abcdefghijklmnopqrst"}, Metrics(100));
}

// Offsets map to the first line that holds them, so a wrap offset lands at the earlier line's
// end, and every offset comes back from its position.
TEST(TextModelTest, OffsetsAndPositionsRoundTrip) {
  const TextDocument document = Wrapped();
  struct Case {
    int paragraph, offset;
    TextPosition position;
    bool held;
  };
  const Case cases[] = {
      {1, 0, {1, 1, 0}, true},    // an empty paragraph's one line holds offset 0
      {2, 0, {2, 1, 0}, false},   // the start of a non-empty paragraph lies on no character
      {2, 3, {2, 1, 3}, true},
      {3, 10, {3, 1, 10}, true},  // the wrap point: end of line 1, not column 0 of line 2
      {3, 11, {3, 2, 1}, true},
      {3, 20, {3, 2, 10}, true},
      {3, 25, {3, 3, 5}, true},
      {3, 40, {3, 3, 5}, true},   // capped at the paragraph's length
      {4, 20, {4, 2, 10}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "paragraph " << c.paragraph << ", offset " << c.offset);
    const TextPosition position = document.PositionOf({c.paragraph, c.offset});
    EXPECT_EQ(position, c.position);
    EXPECT_EQ(document.HoldsOffset(c.paragraph, c.offset), c.held);
    EXPECT_EQ(document.LineColumnToOffset(position), std::min(c.offset, document.At(c.paragraph).Length()));
  }
  EXPECT_EQ(document.LineColumnToOffset({3, 2, 0}), 10) << "column 0 of a wrapped line is the line before's end";
  EXPECT_EQ(document.LineColumnToOffset({2, 1, 9}), 3) << "capped at the paragraph's length";
  EXPECT_EQ(document.LineColumnToOffset({3, 0, 0}), -1);
  EXPECT_EQ(document.LineColumnToOffset({9, 1, 0}), -1);
  EXPECT_EQ(document.PositionOf({9, 0}), TextPosition{});
}

TEST(TextModelTest, CaretMoves) {
  // "abcdefghij" + "klm" wrapped, then "xyz".
  const TextDocument document = LaidOut({L"abcdefghijklm", L"xyz"}, Metrics(100));
  using Move = int (*)(const TextDocument&, TextPosition&);
  const Move left = [](const TextDocument& d, TextPosition& c) { return MoveCaretLeft(d, c); };
  const Move leftToLineEnd = [](const TextDocument& d, TextPosition& c) { return MoveCaretLeft(d, c, true); };
  const Move right = [](const TextDocument& d, TextPosition& c) { return MoveCaretRight(d, c); };
  struct Case {
    const char* name;
    Move move;
    TextPosition from, to;
    int result;
  };
  const Case cases[] = {
      {"left in a line", left, {1, 1, 4}, {1, 1, 3}, 0},
      {"left from column 0 of a wrapped line", left, {1, 2, 0}, {1, 1, 10}, 1},
      {"left with the line-start flag skips column 0", leftToLineEnd, {1, 2, 1}, {1, 1, 10}, 1},
      {"left with the flag stops at a paragraph's start", leftToLineEnd, {2, 1, 1}, {2, 1, 0}, 0},
      {"left from a paragraph's start", left, {2, 1, 0}, {1, 2, 3}, 2},
      {"left at the text's start stays", left, {1, 1, 0}, {1, 1, 0}, 0},
      {"right at a wrapped line's end goes to column 0", right, {1, 1, 10}, {1, 2, 0}, 1},
      {"right from column 0 passes the first character", right, {1, 2, 0}, {1, 2, 1}, 0},
      {"right from a paragraph's end", right, {1, 2, 3}, {2, 1, 0}, 2},
      {"right at the text's end stays", right, {2, 1, 3}, {2, 1, 3}, 0},
      {"down onto a shorter line lowers the column", MoveCaretDown, {1, 1, 8}, {1, 2, 3}, 1},
      {"down into the next paragraph", MoveCaretDown, {1, 2, 2}, {2, 1, 2}, 1},
      {"down on the last line stays", MoveCaretDown, {2, 1, 2}, {2, 1, 2}, 0},
      {"up keeps the column", MoveCaretUp, {1, 2, 3}, {1, 1, 3}, 1},
      {"up into the previous paragraph", MoveCaretUp, {2, 1, 3}, {1, 2, 3}, 1},
      {"up on the first line stays", MoveCaretUp, {1, 1, 5}, {1, 1, 5}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextPosition caret = c.from;
    EXPECT_EQ(c.move(document, caret), c.result);
    EXPECT_EQ(caret, c.to);
  }
  // Down from column 8 onto a 3-character line and up again: the column stays 3.
  TextPosition caret{1, 1, 8};
  MoveCaretDown(document, caret);
  MoveCaretUp(document, caret);
  EXPECT_EQ(caret, (TextPosition{1, 1, 3}));
}

// Erasing across paragraphs joins the first one's head and the last one's tail, keeping the
// widths they had; the same stretch read as text has its breaks as CR LF.
TEST(TextModelTest, EraseSliceAndSplitKeepTextAndWidthsTogether) {
  TextDocument document;
  for (std::wstring text : {L"ab", L"cd", L"ef"}) {
    TextParagraph& p = document.InsertParagraph(document.Count() + 1, text);
    for (std::size_t i = 0; i < text.size(); ++i) p.widths[i] = static_cast<float>(text[i] - L'a' + 1);
  }
  EXPECT_EQ(document.TextLength(), 10) << "6 characters and two CR LF";
  EXPECT_EQ(document.Slice({1, 1}, {3, 1}), L"b\r\ncd\r\ne");
  EXPECT_EQ(document.Slice({3, 1}, {1, 1}), L"b\r\ncd\r\ne") << "ends in either order";

  EXPECT_EQ(document.Erase({1, 1}, {3, 1}), 1);
  ASSERT_EQ(document.Count(), 1);
  EXPECT_EQ(document.At(1).text, L"af");
  EXPECT_EQ(document.At(1).widths, (std::vector<float>{1, 6}));

  document.SplitParagraph(1, 1);
  ASSERT_EQ(document.Count(), 2);
  EXPECT_EQ(document.At(1).text, L"a");
  EXPECT_EQ(document.At(2).text, L"f");
  EXPECT_EQ(document.At(2).widths, (std::vector<float>{6}));
  document.InsertIntoParagraph(2, 0, L"xy", std::vector<float>{7, 8});
  EXPECT_EQ(document.At(2).text, L"xyf");
  EXPECT_EQ(document.At(2).widths, (std::vector<float>{7, 8, 6}));
  EXPECT_EQ(document.Clamp({5, 9}), (TextPoint{2, 3}));
  EXPECT_EQ(document.Clamp({0, 4}), (TextPoint{1, 0}));
}

// A selection is half-open: from start up to, not including, end. The point before a
// paragraph's break stands for the break.
TEST(TextModelTest, OneRuleDecidesWhatIsSelected) {
  const TextSelection none{};
  EXPECT_TRUE(none.IsEmpty());
  EXPECT_FALSE(none.Covers({0, 0}));

  const TextSelection breakOnly{{1, 2}, {2, 0}};
  EXPECT_TRUE(breakOnly.Covers({1, 2})) << "the break after paragraph 1";
  EXPECT_FALSE(breakOnly.Covers({1, 1}));
  EXPECT_FALSE(breakOnly.Covers({2, 0})) << "the end is not selected";

  const TextSelection across{{1, 1}, {3, 2}};
  struct Case {
    int paragraph, length;
    std::pair<int, int> range;
  };
  const Case cases[] = {{1, 4, {1, 4}}, {2, 5, {0, 5}}, {3, 6, {0, 2}}, {4, 3, {0, 0}}};
  for (const Case& c : cases) EXPECT_EQ(across.RangeIn(c.paragraph, c.length), c.range) << c.paragraph;
  EXPECT_TRUE(across.Covers({2, 5})) << "a paragraph's break inside the selection";
  EXPECT_FALSE(across.Covers({3, 2}));
}

// Every edit keeps each paragraph's edges as a count from its widths gives them: what went in is
// counted, what stood behind it moves by the difference, also where sums reach the int range's
// end, which a move cannot follow.
TEST(TextModelTest, EditsKeepTheEdgesACountGives) {
  const auto expectCounted = [](const TextDocument& document, const char* step) {
    for (int p = 1; p <= document.Count(); ++p) {
      TextParagraph counted = document.At(p);
      CountEdges(counted);
      EXPECT_EQ(document.At(p).edges, counted.edges) << step << ", paragraph " << p;
    }
  };
  TextDocument document;
  document.InsertParagraph(1, L"abcdef", {1.5f, 2.9f, 3.1f, 4.0f, 0.5f, 6.7f});
  document.InsertParagraph(2, L"ghij", {7.2f, 8.8f, 9.0f, 10.4f});
  EXPECT_EQ(document.At(1).edges, (std::vector<int>{1, 3, 6, 10, 10, 16})) << "whole pixels, summed";
  document.InsertIntoParagraph(1, 0, L"xy", std::vector<float>{11.9f, 12.1f});
  expectCounted(document, "inserted at the start");
  document.InsertIntoParagraph(1, 4, L"z", std::vector<float>{3.3f});
  expectCounted(document, "inserted inside");
  document.InsertIntoParagraph(2, 4, L"w", {});
  expectCounted(document, "appended without a width");
  document.Erase({1, 1}, {1, 3});
  expectCounted(document, "erased inside a paragraph");
  document.SplitParagraph(1, 3);
  expectCounted(document, "split");
  document.Erase({1, 2}, {3, 1});
  expectCounted(document, "erased across paragraphs");
  EXPECT_EQ(document.Count(), 1);

  TextDocument wide;
  wide.InsertParagraph(1, L"abc", {1e9f, 1e9f, 1e9f});
  EXPECT_EQ(wide.At(1).edges, (std::vector<int>{1000000000, 2000000000, INT_MAX}));
  wide.Erase({1, 0}, {1, 1});
  expectCounted(wide, "erased before a sum held at the end");
  wide.InsertIntoParagraph(1, 0, L"d", std::vector<float>{5e8f});
  expectCounted(wide, "inserted before sums that reach the end");
}

}  // namespace
