#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/product_settings.h"
#include "app/shell/text.h"

namespace {

ByteSet Bytes(std::initializer_list<int> values) {
  ByteSet bytes;
  for (int value : values) bytes.push_back(static_cast<uint8_t>(value));
  return bytes;
}

ByteSet BytesOf(const std::string& text) { return ByteSet(text.begin(), text.end()); }

TEST(Text, NarrowLiteralsAreProgramText) {
  EXPECT_EQ(BytesOf("倒计时"), Bytes({0xB5, 0xB9, 0xBC, 0xC6, 0xCA, 0xB1}));
}

struct LeftCharsCase {
  std::string text;
  int count;
  std::string expected;
};

TEST(Text, LeftCharsCountsDoubleByteCharactersAsOne) {
  const LeftCharsCase cases[] = {
      {"ab倒计时", 3, "ab倒"},
      {"ab倒计时", 10, "ab倒计时"},
      {"１２３", 2, "12"},             // full-width ASCII comes back in half width
      {"　x", 1, " "},                 // so does the ideographic space
      {"你好。「」", 5, "你好。「」"},  // other punctuation stays as it is
      {"a\tb", 2, "a\t"},              // control characters count as one, too
      {"abc", 0, ""},
      {"abc", -1, ""},
      {"", 3, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(LeftChars(c.text, c.count), c.expected) << c.text << " " << c.count;
}

struct LeftOfCase {
  std::string text;
  std::string marker;
  int start;
  bool ignoreCase;
  std::string expected;
};

TEST(Text, TextLeftOfSearchesForwardAndBackward) {
  const LeftOfCase cases[] = {
      {"12:34:56", ":", 0, false, "12"},
      {"12:34:56", ":", 1, false, "12"},
      {"12:34:56", "-", 0, false, ""},
      {"12:34:56", ":", 4, false, "12:34"},    // forward from byte position 4
      {"12:34:56", ":", 9, false, ""},         // beyond the end
      {"12:34:56", ":", -1, false, "12:34"},   // backward from the end
      {"a:b:", ":", -1, false, "a"},           // only occurrences that end before position L
      {"a:b:c", ":", -2, false, "a"},          // backward from L - 2
      {"倒计时:59", ":", 0, false, "倒计时"},
      {"HelloWorld", "world", 0, false, ""},
      {"HelloWorld", "world", 0, true, "Hello"},
      // 丄 is 81 41: its trail byte is an 'A' that neither a search nor folding may find.
      {"丄xa", "a", 0, true, "丄x"},
      {"丄xa", "A", 0, false, ""},
      {"abc", "", 0, false, ""},
      // A marker that ends in a lead byte (倒 is B5 B9) is never half a character of the text.
      {"a倒b", "\xB5", 0, false, ""},
      {"a倒b\xB5", "\xB5", 0, false, "a倒b"},
      {"a倒b", "a\xB5", 0, false, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextLeftOf(c.text, c.marker, c.start, c.ignoreCase), c.expected)
        << c.text << " / " << c.marker << " / " << c.start;
  }
}

struct BetweenCase {
  std::string text;
  std::string from;
  std::string to;
  int start;
  bool ignoreCase;
  std::string expected;
};

TEST(Text, TextBetweenTakesTheTextBetweenTwoMarkers) {
  const BetweenCase cases[] = {
      {R"(name="倒计时" size="12")", "#引号", "#引号", 0, false, "倒计时"},
      {R"(name="倒计时" size="12")", "size=#引号", "#引号", 0, false, "12"},
      {"<a>x</a>", "<a>", "</a>", 0, false, "x"},
      {"(a)(b)", "(", ")", 3, false, "b"},
      {"]x[y", "[", "]", 0, false, ""},  // the end marker only before the start marker
      {"<a>x", "<b>", "</b>", 0, false, ""},
      {"<B>bold</b>", "<b>", "</B>", 0, false, ""},
      {"<B>bold</b>", "<b>", "</B>", 0, true, "bold"},
      {"[]", "[", "]", 0, false, ""},
      // Half a character is no marker: the text between would start or end with half of one.
      {"倒计时", "\xB5", "\xBC", 0, false, ""},
      {"<a倒>", "<", "\xB5", 0, false, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextBetween(c.text, c.from, c.to, c.start, c.ignoreCase), c.expected) << c.text;
  }
}

TEST(Text, QuoteMarkerBecomesADoubleQuote) {
  EXPECT_EQ(ReplaceQuoteMarker("a#引号b#引号"), "a\"b\"");
  EXPECT_EQ(ReplaceQuoteMarker("#引"), "#引");
}

TEST(Text, LowerAsciiLeavesDoubleByteCharactersWhole) {
  // 0x81 0x41: a GBK character whose trail byte is the letter A.
  EXPECT_EQ(LowerAscii("AbC\x81\x41Z"), "abc\x81\x41z");
  EXPECT_EQ(LowerAscii("MarloCountdown.EXE"), "marlocountdown.exe");
  EXPECT_EQ(LowerAscii("Q\x81"), "q\x81") << "a lead byte at the end stands alone";
}

TEST(Text, WellFormedTextHasATrailByteAfterEveryLeadByte) {
  const struct {
    const char* text;
    bool wellFormed;
  } cases[] = {
      {"", true},          {"倒计时 ok", true},     {"\x81\x40\x81\xFE\x81\\", true}, {"\x80\xFF", true},
      {"\x81", false},     {"a\x81\"", false},      {"\x81\x3F", false},             {"\x81\x7F", false},
      {"\x81\xFF", false}, {"\xA4\xA4\xA4", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsWellFormedText(c.text), c.wellFormed) << c.text;
}

TEST(Text, CodePageConversions) {
  EXPECT_EQ(BytesOf(AnsiToUtf8("倒计时")), Bytes({0xE5, 0x80, 0x92, 0xE8, 0xAE, 0xA1, 0xE6, 0x97, 0xB6}));
  EXPECT_EQ(AnsiToUtf8(""), "");

  EXPECT_EQ(AnsiToUtf16Bytes(""), Bytes({0, 0}));
  EXPECT_EQ(AnsiToUtf16Bytes("倒a"), Bytes({0x12, 0x50, 0x61, 0, 0, 0}));

  const std::string utf8 = "\xE5\x80\x92z";
  EXPECT_EQ(TextToWide(utf8), Bytes({0x12, 0x50, 0x7A, 0, 0, 0}));
  EXPECT_EQ(TextToWide("倒", kProgramCodePage), Bytes({0x12, 0x50, 0, 0}));
  EXPECT_EQ(TextToWide("x", 12345), ByteSet());  // no such code page

  EXPECT_EQ(WideToText(Bytes({0x12, 0x50, 0x61, 0, 0, 0, 0x62, 0})), "倒a");  // up to the zero unit
  EXPECT_EQ(WideToText(Bytes({0x12, 0x50, 0x61, 0}), CP_UTF8), "\xE5\x80\x92" "a");
  EXPECT_EQ(WideToText(ByteSet()), "");

  EXPECT_EQ(ToWide("Marlo倒计时"), L"Marlo倒计时");
  EXPECT_EQ(FromWide(L"Marlo倒计时"), "Marlo倒计时");
  EXPECT_EQ(FromWide(L"\u00C0\u00B9\u00E0"), "??à") << "the default character, never a look-alike";
  EXPECT_EQ(FromWide(L"\u00C0", CP_UTF8), "\xC3\x80");
}

struct ShellCall {
  std::wstring verb;
  std::wstring file;
};
std::vector<ShellCall> g_shellCalls;

HINSTANCE WINAPI RecordShellOpen(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR, LPCWSTR, INT) {
  g_shellCalls.push_back({verb ? verb : L"", file ? file : L""});
  return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(42));
}

class OpenUrl : public testing::Test {
 protected:
  OpenUrl() {
    g_shellCalls.clear();
    SetShellOpenRoutineForTesting(RecordShellOpen);
  }
  ~OpenUrl() override { SetShellOpenRoutineForTesting(nullptr); }
};

TEST_F(OpenUrl, OpensWebAndMessengerAddressesWithTheOpenVerb) {
  const std::string messenger = std::string(PRODUCT_MESSENGER_SCHEME) + ":chat?uin=10000";
  for (const std::string url : {"http://www.example.com/倒计时", "HTTPS://example.com", messenger.c_str()}) {
    g_shellCalls.clear();
    EXPECT_EQ(OpenUrlInShell(url), 0);
    ASSERT_EQ(g_shellCalls.size(), 1u) << url;
    EXPECT_EQ(g_shellCalls[0].verb, L"open");
    EXPECT_EQ(g_shellCalls[0].file, ToWide(url));
  }
}

TEST_F(OpenUrl, RefusesEverythingElse) {
  for (const char* url : {"C:\\Windows\\notepad.exe", "notepad.exe", "\\\\server\\share\\run.exe",
                          "javascript:alert(1)", "file:///C:/Windows/notepad.exe", " http://example.com", "",
                          "http//example.com", "mailto:someone@example.com"}) {
    EXPECT_EQ(OpenUrlInShell(url), 0);
    EXPECT_TRUE(g_shellCalls.empty()) << url;
  }
}

}  // namespace

TEST(FromWideExact, RefusesCharactersTheCodePageCannotHold) {
  EXPECT_EQ(FromWideExact(L"C:\\\u94C3\u58F0.mp3"), std::optional<std::string>("C:\\铃声.mp3"));
  EXPECT_EQ(FromWideExact(L""), std::optional<std::string>(""));
  EXPECT_EQ(FromWideExact(L"C:\\\u0E01.mp3"), std::nullopt);  // Thai: no GBK form
  EXPECT_EQ(FromWide(L"C:\\\u0E01.mp3"), "C:\\?.mp3");        // where FromWide puts a stand-in
}
