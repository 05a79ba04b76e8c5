#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text_box_fixture.h"

namespace {

using test::Paragraphs;
using Texts = std::vector<std::wstring>;

using TextBoxEditingTest = test::TextBoxFixture;

TEST_F(TextBoxEditingTest, DeleteInParagraphTakesARunOfCharacters) {
  struct Case {
    int from, to;
    bool inclusive;
    const wchar_t* left;
  };
  for (const Case& c : {Case{2, 3, true, L"ade"}, Case{2, 3, false, L"abde"}, Case{0, 0, true, L"abcde"},
                        Case{0, 2, true, L"cde"}, Case{3, 2, true, L"abcde"}, Case{1, 6, true, L"abcde"},
                        Case{5, 5, true, L"abcd"}}) {
    auto box = MakeMultiLineBox();
    box->Text("abcde\r\nxy");
    box->DeleteInParagraph(1, c.from, c.to, true, c.inclusive);
    EXPECT_EQ(Paragraphs(*box), (Texts{c.left, L"xy"})) << c.from << ".." << c.to << " " << c.inclusive;
    EXPECT_EQ(box->Document().At(2).top, box->Document().At(1).top + box->Document().At(1).height +
                                             box->Metrics().paragraphSpacing)
        << "the next paragraph follows";
  }
  auto box = MakeMultiLineBox();
  box->Text("abc");
  box->DeleteInParagraph(2, 1, 1);
  box->DeleteInParagraph(0, 1, 1);
  EXPECT_EQ(Paragraphs(*box), Texts{L"abc"}) << "paragraphs out of range";
}

TEST_F(TextBoxEditingTest, DeleteParagraphsRemovesAndJoins) {
  struct Case {
    int first, last;
    bool join;
    Texts left;
  };
  for (const Case& c : std::vector<Case>{{2, 2, true, {L"abcd", L"ef"}},
                                         {2, 3, true, {L"abef"}},
                                         {1, 1, false, {L"cd", L"ef"}},
                                         {1, 1, true, {L"cd", L"ef"}},  // nothing to join to
                                         {2, 9, false, {L"ab"}},
                                         {1, 3, false, {L""}},
                                         {3, 1, false, {L"ab", L"cd"}},  // a last below first is first
                                         {4, 4, true, {L"ab", L"cd", L"ef"}}}) {
    auto box = MakeMultiLineBox();
    box->Text("ab\r\ncd\r\nef");
    box->DeleteParagraphs(c.first, c.last, true, c.join);
    EXPECT_EQ(Paragraphs(*box), c.left) << c.first << ".." << c.last << " " << c.join;
  }
  auto single = MakeMultiLineBox();
  single->Text("only");
  single->DeleteParagraphs(1);
  EXPECT_EQ(Paragraphs(*single), Texts{L"only"}) << "the last paragraph stays";
}

// Ranges are given as caret places; the caret ends where the cut began and one event tells of it.
TEST_F(TextBoxEditingTest, DeleteRangeAcrossParagraphsLeavesHeadAndTail) {
  auto box = MakeMultiLineBox();
  box->Text("abc\r\ndef\r\nghi");
  changes = 0;
  box->DeleteRange({3, 1, 2}, {1, 1, 1});
  EXPECT_EQ(Paragraphs(*box), Texts{L"ai"});
  EXPECT_EQ(box->Caret(), (TextPosition{1, 1, 1}));
  EXPECT_EQ(changes, 1);
  box->DeleteRange({1, 1, 1}, {1, 1, 1});
  box->DeleteRange({0, 1, 0}, {1, 1, 2});
  EXPECT_EQ(changes, 1) << "an empty or impossible range changes nothing and tells nothing";

  // From the start of a wrapped line: that line's characters go and the caret starts what follows.
  box->Text("abcdefghijklmno\r\nxyz");
  box->DeleteRange({1, 2, 0}, {2, 1, 1});
  EXPECT_EQ(Paragraphs(*box), Texts{L"abcdefghijyz"});
  EXPECT_EQ(box->Caret(), (TextPosition{1, 2, 0}));

  box->Disabled(1);
  box->DeleteRange({1, 1, 0}, {1, 1, 3});
  EXPECT_EQ(Paragraphs(*box), Texts{L"abcdefghijyz"}) << "a disabled box keeps its text";
}

TEST_F(TextBoxEditingTest, PasswordDeletionCutsTheHiddenTextToo) {
  auto box = MakeBox({.place = {.width = 200, .height = 30}, .inputMode = kInputPassword});
  box->Text("XabY");
  box->SetSelection(TextPoint{1, 1}, TextPoint{1, 3});
  box->DeleteSelection();
  EXPECT_EQ(box->Text(), "XY");
  EXPECT_EQ(Paragraphs(*box), Texts{L"**"});
  box->DeleteInParagraph(1, 1, 1);
  EXPECT_EQ(box->Text(), "Y");
}

}  // namespace
