#include <gtest/gtest.h>

#include "net/http_text.h"

namespace {

TEST(HttpVerb, MapsTheEightMethodsAndAnythingElseToGet) {
  const char* const expected[] = {"GET", "POST", "HEAD", "PUT", "OPTIONS", "DELETE", "TRACE", "CONNECT"};
  for (int method = 0; method < 8; ++method) EXPECT_STREQ(HttpVerb(static_cast<HttpMethod>(method)), expected[method]);
  EXPECT_STREQ(HttpVerb(static_cast<HttpMethod>(9)), "GET");
  EXPECT_STREQ(HttpVerb(static_cast<HttpMethod>(-1)), "GET");
}

TEST(NormaliseHeaderNames, RaisesFirstLettersAndDropsLinesWithoutAColon) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"content-TYPE: text/html", "Content-TYPE: text/html"},
      {"user-agent: X\r\naccept-language:zh\r\n", "User-Agent: X\r\nAccept-Language:zh"},
      {"no colon here\r\n\r\nhost: a:b", "Host: a:b"},
      {"x-a-b: 1", "X-A-B: 1"},
      {"", ""},
      {"-x: 1", "-X: 1"},
      {"中文: 值", "中文: 值"},
  };
  for (const auto& c : cases) EXPECT_EQ(NormaliseHeaderNames(c.in), c.out) << c.in;
}

TEST(GetHeaderValue, TakesTheFirstLineOfExactlyThatName) {
  const std::string headers = "Connection: keep-alive\r\nX-Connection: close\r\nConnection: close";
  EXPECT_EQ(GetHeaderValue(headers, "Connection"), "keep-alive");
  EXPECT_EQ(GetHeaderValue(headers, "connection"), "");
  EXPECT_EQ(GetHeaderValue(headers, "X-Connection"), "close");
  EXPECT_EQ(HeaderName(" Accept : */* "), "Accept");
  EXPECT_EQ(HeaderValue(" Accept : */* "), "*/*");
  EXPECT_EQ(HeaderName("no colon"), "");
}

TEST(ReceivedCookies, TakesEachSetCookieValueUpToItsAttributes) {
  const std::string headers =
      "HTTP/1.1 200 OK\r\nSet-Cookie: a=1; path=/\r\nContent-Type: text/html\r\nset-cookie: b=2\r\n"
      "Set-Cookie: \r\nLocation: http://x/y\r\nSet-Cookie: =nameless\r\nSet-Cookie: flag\r\n"
      "Set-Cookie: cr=1\rX-Injected: 1\r\n";
  // Without a name, an "=" or with a control character, a cookie is none.
  EXPECT_EQ(ReceivedCookies(headers), "a=1; b=2");
  EXPECT_EQ(RedirectTarget(headers), "http://x/y");
  EXPECT_EQ(StatusFromHeaders(headers), "200 OK");
  EXPECT_EQ(StatusFromHeaders("garbage"), "");
}

TEST(MergeCookies, KeepsNewCookiesFirstThenOldOnesNotSetAgainWithoutDeletedOrRepeats) {
  const struct {
    std::string_view oldList;
    std::string_view newList;
    std::string_view merged;
  } cases[] = {
      {"a=0; c=3", "a=1; b=2", "a=1; b=2; c=3"},
      {"a=0; c=3", "a=deleted; b=2", "b=2; c=3"},
      {"c=3;", "b=2; b=2", "b=2; c=3"},
      {"", "b=2", "b=2"},
      {"a=0", "", "a=0"},
      {"", "", ""},
      // A later cookie of a name replaces the earlier, at the earlier's place.
      {"", "foo=bar; foo=qux", "foo=qux"},
      {"foo=1; x=2; foo=3", "y=4", "y=4; foo=3; x=2"},
      {"foo=old", "a=1; foo=bar; foo=qux", "a=1; foo=qux"},
      // Nameless cookies and control characters are dropped.
      {"=x; b=2", "=y;  = z; a=1", "a=1; b=2"},
      {"c=3", "a=1\rX; b=2\n; d=\x7f", "c=3"},
      // Without an "=", an item is no cookie.
      {"flag", "a=1; other", "a=1"},
      {std::string_view("k=v\0w; c=3", 10), "", "c=3"},
      {"a=0;  b=1 ", " c=2", "c=2; a=0; b=1"},
  };
  for (const auto& c : cases) {
    const std::string merged = MergeCookies(c.oldList, c.newList);
    EXPECT_EQ(merged, c.merged) << c.oldList << " | " << c.newList;
    // Merging the merged list again, either way, changes nothing.
    EXPECT_EQ(MergeCookies(merged, ""), merged);
    EXPECT_EQ(MergeCookies("", merged), merged);
    EXPECT_EQ(MergeCookies(merged, merged), merged);
  }
  EXPECT_EQ(CookieName(" sid = 1 "), "sid");
  EXPECT_EQ(CookieName("flag"), "flag");
  EXPECT_TRUE(CookieListHasName({"a=1", " b=2"}, "b"));
  EXPECT_FALSE(CookieListHasName({"ab=1"}, "a"));
}

TEST(DistinctItems, KeepsFirstOccurrencesOfItemsOrCharacters) {
  EXPECT_EQ(DistinctItems("a; b; a; c; b", "; "), "a; b; c");
  EXPECT_EQ(DistinctItems("abca中中", ",", false), "a,b,c,中");
  const std::vector<std::string> characters = SplitCharacters("a\r\n中\x81");
  EXPECT_EQ(characters, (std::vector<std::string>{"a", "\r\n", "中", "\x81"}));
  EXPECT_EQ(FindTextInList({"x", "y"}, "y"), 2);
  EXPECT_EQ(FindTextInList({"x", "y"}, "Y"), -1);
}

TEST(TextRightOf, TakesTheTextAfterTheLastOrFromAPositionTheFirstOccurrence) {
  EXPECT_EQ(TextRightOf("a/b/c", "/"), "c");
  EXPECT_EQ(TextRightOf("a/b/c", "/", 2), "b/c");
  EXPECT_EQ(TextRightOf("a/b/c", "/", -3), "c");
  EXPECT_EQ(TextRightOf("aXbxc", "x", 0, true), "c");
  EXPECT_EQ(TextRightOf("abc", "/"), "");
  // A marker never matches from the trail byte of a double-byte character ("丂" is 81 40).
  EXPECT_EQ(TextRightOf("丂x", "@"), "");
}

TEST(Base64Encode, PadsToWholeGroups) {
  EXPECT_EQ(Base64Encode("abc"), "YWJj");
  EXPECT_EQ(Base64Encode("ab"), "YWI=");
  EXPECT_EQ(Base64Encode("a"), "YQ==");
  EXPECT_EQ(Base64Encode(""), "");
  EXPECT_EQ(Base64Encode(std::string("\xFF\xFE\x00", 3)), "//4A");
}

TEST(EncodeUri, WritesCharactersOutsideTheUriSetAsUtf8Escapes) {
  EXPECT_EQ(EncodeUri("https://例子.cn/下载/新 版.exe?a=1&b=%#x"),
            "https://%E4%BE%8B%E5%AD%90.cn/%E4%B8%8B%E8%BD%BD/%E6%96%B0%20%E7%89%88.exe?a=1&b=%25#x");
  EXPECT_EQ(EncodeUri("A-z_0.9!~*'();/?:@&=+$,"), "A-z_0.9!~*'();/?:@&=+$,");
  EXPECT_EQ(EncodeUri(""), "");
}

TEST(Utf8ToAnsi, ConvertsToProgramTextAndSkipsAByteOrderMark) {
  EXPECT_EQ(Utf8ToAnsi("\xEF\xBB\xBF\xE6\x96\xB0"), "新");
  EXPECT_EQ(Utf8ToAnsi(""), "");
  EXPECT_EQ(TrimBlanks(" \t a b \t"), "a b");
  EXPECT_EQ(SplitText("a; b;", "; "), (std::vector<std::string>{"a", "b;"}));
  EXPECT_TRUE(SplitText("", ";").empty());
}

}  // namespace
