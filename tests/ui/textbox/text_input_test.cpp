#include "ui/textbox/text_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/textbox/text_model.h"

namespace {

// "\x81\x61" is one double-byte character whose trail byte is the letter a.
TEST(TextInputTest, ByteFiltersTakeDoubleByteCharactersWhole) {
  using Filter = std::string (*)(std::string_view, bool);
  struct Case {
    const char* name;
    Filter filter;
    std::string text;
    bool keep;
    std::string expected;
  };
  const Case cases[] = {
      {"double-byte out", FilterDoubleByteCharacters, "a\x81\x61" "b中", false, "ab"},
      {"double-byte kept", FilterDoubleByteCharacters, "a\x81\x61" "b中", true, "\x81\x61" "中"},
      {"a lead byte at the end stands alone", FilterDoubleByteCharacters, "ab\xD6", false, "ab"},
      {"lower case out, the trail byte a survives in its character", FilterLowercaseLetters, "xA\x81\x61y", false, "A\x81\x61"},
      {"lower case kept", FilterLowercaseLetters, "xA\x81\x61y", true, "xy"},
      {"digits out", FilterDigits, "x9y0", false, "xy"},
      {"digits kept", FilterDigits, "x9y0", true, "90"},
      {"empty", FilterDigits, "", false, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.filter(c.text, c.keep), c.expected) << c.name;
}

// One whitelist per mode, whatever road the text comes by.
TEST(TextInputTest, ModeWhitelists) {
  struct Case {
    int mode;
    std::wstring text, expected;
  };
  const Case cases[] = {
      {kInputDigits, L"1A", L"1"},
      {kInputDigits, L"-1.5e3x", L"-1.53"},
      {kInputDigits, L"1\r\n2中", L"12"},
      {kInputLetters, L"x9Y_\r\n", L"xY"},
      {kInputAny, L"a1\r\n中", L"a1\r\n中"},
      {kInputReadOnly, L"a1", L"a1"},
      {kInputPassword, L"p@ss 1", L"p@ss 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(ApplyInputWhitelist(c.mode, c.text), c.expected) << c.mode;
}

TEST(TextInputTest, CutsLineBreaksAndLengths) {
  EXPECT_EQ(CutToCharacters(L"ＡＢＣ", 2), L"ＡＢ") << "full-width letters stay full-width";
  EXPECT_EQ(CutToCharacters(L"a\r\nb", 2), L"a") << "never between CR and LF";
  EXPECT_EQ(CutToCharacters(L"ab", 5), L"ab");
  EXPECT_EQ(CutToCharacters(L"ab", 0), L"");
  EXPECT_EQ(CutToCharacters(L"ab", -3), L"");

  struct Case {
    std::wstring text;
    std::vector<std::wstring> pieces;
  };
  const Case cases[] = {
      {L"", {}},
      {L"a", {L"a"}},
      {L"a\r\n", {L"a", L""}},
      {L"\r\n\r\n", {L"", L"", L""}},
      {L"a\rb\nc", {L"a\rb\nc"}},  // a CR or LF alone is an ordinary character
      {L"x\r\ny", {L"x", L"y"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitAtLineBreaks(c.text), c.pieces);
  EXPECT_EQ(RemoveLineBreaks(L"a\r\nb\r\n"), L"ab");
}

TEST(TextInputTest, PasswordMaskIsOneCharacter) {
  EXPECT_EQ(PasswordMaskOf(""), L"*");
  EXPECT_EQ(PasswordMaskOf("#"), L"#");
  EXPECT_EQ(PasswordMaskOf("#!"), L"#");
  EXPECT_EQ(PasswordMaskOf("中文"), L"中");
}

// Code page 936 both ways: full-width letters come back full-width.
TEST(TextInputTest, ProgramTextRoundTrip) {
  const std::string gbk = "中文ＡＢ";
  ASSERT_EQ(gbk.size(), 8u);
  EXPECT_EQ(ProgramTextToWide(gbk), L"中文ＡＢ");
  EXPECT_EQ(WideToProgramText(L"中文ＡＢ"), gbk);
  EXPECT_EQ(WideToProgramText(ProgramTextToWide("a\r\nb")), "a\r\nb");
}

}  // namespace
