#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>

#include "app/shell/regex_matcher.h"

namespace {

TEST(RegexMatcher, FindsEveryDigitInOrder) {
  RegexMatcher matcher;
  ASSERT_TRUE(matcher.Execute("[0-9]", "a1b22"));
  ASSERT_EQ(matcher.GetMatchCount(), 3);
  std::string digits;
  int positions[3] = {};
  for (int n = 1; n <= 3; ++n) digits += matcher.GetMatch(n, &positions[n - 1]);
  EXPECT_EQ(digits, "122");
  EXPECT_EQ(positions[0], 1);
  EXPECT_EQ(positions[1], 3);
  EXPECT_EQ(positions[2], 4);
  EXPECT_EQ(matcher.GetPattern(), "[0-9]");
}

TEST(RegexMatcher, NoMatchIsASuccessfulRunAndABadPatternIsNot) {
  RegexMatcher matcher;
  EXPECT_EQ(matcher.GetPattern(), "");
  EXPECT_EQ(matcher.GetMatchCount(), 0);
  ASSERT_TRUE(matcher.Execute("[0-9]", "abc"));
  EXPECT_EQ(matcher.GetMatchCount(), 0);
  EXPECT_EQ(matcher.GetSubMatchCount(), 0);

  EXPECT_FALSE(matcher.Execute("([0-9]", "a1"));
  EXPECT_EQ(matcher.GetMatchCount(), 0);
  int position = -1;
  EXPECT_EQ(matcher.GetMatch(1, &position), "");
  EXPECT_EQ(position, 0);
}

TEST(RegexMatcher, OutOfRangeNumbersGiveEmptyTextAndPositionZero) {
  RegexMatcher matcher;
  ASSERT_TRUE(matcher.Execute("(b)", "ab"));
  for (auto [n, j] : {std::pair{0, 1}, std::pair{2, 1}, std::pair{1, 0}, std::pair{1, 2}}) {
    int position = -1;
    EXPECT_EQ(matcher.GetSubMatch(n, j, &position), "") << n << "," << j;
    EXPECT_EQ(position, 0);
  }
  int position = -1;
  EXPECT_EQ(matcher.GetMatch(2, &position), "");
  EXPECT_EQ(position, 0);
}

TEST(RegexMatcher, FlagsIgnoreCaseMultiLineAndGlobal) {
  RegexMatcher matcher;
  ASSERT_TRUE(matcher.Execute("A", "a"));
  EXPECT_EQ(matcher.GetMatchCount(), 1);
  ASSERT_TRUE(matcher.Execute("A", "a", true));
  EXPECT_EQ(matcher.GetMatchCount(), 0);

  ASSERT_TRUE(matcher.Execute("^b", "a\nb"));
  EXPECT_EQ(matcher.GetMatchCount(), 1);
  ASSERT_TRUE(matcher.Execute("^b", "a\nb", false, false));
  EXPECT_EQ(matcher.GetMatchCount(), 0);

  ASSERT_TRUE(matcher.Execute("[0-9]", "a1b22", false, true, false));
  EXPECT_EQ(matcher.GetMatchCount(), 1);
}

TEST(RegexMatcher, ReplacesAllMatchesOrTheFirst) {
  RegexMatcher matcher;
  EXPECT_EQ(matcher.Replace("#"), "");
  ASSERT_TRUE(matcher.Execute("[0-9]", "倒1计22"));
  EXPECT_EQ(matcher.Replace("#"), "倒#计##");
  ASSERT_TRUE(matcher.Execute("[0-9]", "倒1计22", false, true, false));
  EXPECT_EQ(matcher.Replace("时"), "倒时计22");
}

TEST(RegexMatcher, PositionsAreByteOffsetsAfterDoubleByteText) {
  RegexMatcher matcher;
  ASSERT_TRUE(matcher.Execute("[0-9]+", "倒计时12分34"));
  ASSERT_EQ(matcher.GetMatchCount(), 2);
  int position = 0;
  EXPECT_EQ(matcher.GetMatch(1, &position), "12");
  EXPECT_EQ(position, 6);  // FirstIndex is 3
  EXPECT_EQ(matcher.GetMatch(2, &position), "34");
  EXPECT_EQ(position, 10);
}

TEST(RegexMatcher, FindsThePageCharsetAsASubMatch) {
  const char* pattern = "<meta.+?charset=[^\\w]?([-\\w]+)";
  struct Case {
    std::string page;
    std::string charset;
  } cases[] = {
      {R"(<html><meta http-equiv="Content-Type" content="text/html; charset=gb2312"><title>x)", "gb2312"},
      {R"(<title>倒计时</title><META charset="UTF-8">)", "UTF-8"},
  };
  for (const auto& c : cases) {
    RegexMatcher matcher;
    ASSERT_TRUE(matcher.Execute(pattern, c.page));
    ASSERT_EQ(matcher.GetMatchCount(), 1);
    EXPECT_EQ(matcher.GetSubMatchCount(), 1);
    int position = -1;
    EXPECT_EQ(matcher.GetSubMatch(1, 1, &position), c.charset);
    EXPECT_EQ(position, static_cast<int>(c.page.find(c.charset))) << c.page;
  }
}

TEST(RegexMatcher, SubMatchesThatTookNoPartAreEmpty) {
  RegexMatcher matcher;
  ASSERT_TRUE(matcher.Execute("(a)|(b)", "xb"));
  EXPECT_EQ(matcher.GetSubMatchCount(), 2);
  int position = -1;
  EXPECT_EQ(matcher.GetSubMatch(1, 1, &position), "");
  EXPECT_EQ(position, 1);
  EXPECT_EQ(matcher.GetSubMatch(1, 2, &position), "b");
  EXPECT_EQ(position, 1);
}

TEST(RegexMatcher, QuoteMarkerOnlyWhenAsked) {
  const std::string subject = "标题=\"倒计时\" 标记=#引号";
  RegexMatcher matcher;
  ASSERT_TRUE(matcher.Execute("#引号([^#引号]+)#引号", subject, false, true, true, true));
  EXPECT_EQ(matcher.GetPattern(), "\"([^\"]+)\"");
  ASSERT_EQ(matcher.GetMatchCount(), 1);
  int position = -1;
  EXPECT_EQ(matcher.GetSubMatch(1, 1, &position), "倒计时");
  EXPECT_EQ(position, static_cast<int>(subject.find("倒计时")));

  ASSERT_TRUE(matcher.Execute("#引号", subject));
  ASSERT_EQ(matcher.GetMatchCount(), 1);
  EXPECT_EQ(matcher.GetMatch(1, &position), "#引号");
  EXPECT_EQ(position, static_cast<int>(subject.find("#引号")));
}

TEST(RegexMatcher, AMovedMatcherKeepsItsLastRun) {
  RegexMatcher first;
  ASSERT_TRUE(first.Execute("[0-9]", "a1b22"));
  RegexMatcher second(std::move(first));
  EXPECT_EQ(second.GetMatchCount(), 3);
  RegexMatcher third;
  third = std::move(second);
  EXPECT_EQ(third.GetMatch(3), "2");
}

// Whether COM is still initialised on the calling thread (and leaves it as it was).
bool ComStillInitialised() {
  const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (SUCCEEDED(result)) CoUninitialize();
  return result != S_OK;
}

TEST(RegexMatcher, BalancesOnlyItsOwnComInitialisation) {
  bool afterPlain = true;
  bool afterMoves = true;
  bool multiThreadedKept = false;
  std::thread([&] {
    { RegexMatcher matcher; matcher.Execute("a", "a"); }
    afterPlain = ComStillInitialised();
    {
      RegexMatcher a;
      a.Execute("a", "a");
      RegexMatcher b(std::move(a));
      RegexMatcher c;
      c = std::move(b);
    }
    afterMoves = ComStillInitialised();
  }).join();
  std::thread([&] {
    // The matcher's own initialisation fails on a multi-threaded thread; it must not
    // undo the thread's.
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    { RegexMatcher matcher; }
    const HRESULT again = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    multiThreadedKept = again == S_FALSE;
    if (SUCCEEDED(again)) CoUninitialize();
    CoUninitialize();
  }).join();
  EXPECT_FALSE(afterPlain);
  EXPECT_FALSE(afterMoves);
  EXPECT_TRUE(multiThreadedKept);
}

}  // namespace
