#include <gtest/gtest.h>

#include "net/redirects.h"

namespace {

// The examples of RFC 3986 (sections 5.4.1 and 5.4.2) against their base, resolved as they
// are, and each as a redirect's Location: the address the next hop asks for. A redirect goes
// nowhere that is not http(s) with a host ("g:h", and the strict reading of "http:g"), nor
// without a Location (""), and never sends a fragment.
TEST(Redirects, ResolveTheStandardsExamples) {
  constexpr char kBase[] = "http://a/b/c/d;p?q";
  const struct {
    const char* reference;
    const char* resolved;
    const char* redirected;
  } cases[] = {
      // Normal examples.
      {"g:h", "g:h", ""},
      {"g", "http://a/b/c/g", "http://a/b/c/g"},
      {"./g", "http://a/b/c/g", "http://a/b/c/g"},
      {"g/", "http://a/b/c/g/", "http://a/b/c/g/"},
      {"/g", "http://a/g", "http://a/g"},
      {"//g", "http://g", "http://g"},
      {"?y", "http://a/b/c/d;p?y", "http://a/b/c/d;p?y"},
      {"g?y", "http://a/b/c/g?y", "http://a/b/c/g?y"},
      {"#s", "http://a/b/c/d;p?q#s", "http://a/b/c/d;p?q"},
      {"g#s", "http://a/b/c/g#s", "http://a/b/c/g"},
      {"g?y#s", "http://a/b/c/g?y#s", "http://a/b/c/g?y"},
      {";x", "http://a/b/c/;x", "http://a/b/c/;x"},
      {"g;x", "http://a/b/c/g;x", "http://a/b/c/g;x"},
      {"g;x?y#s", "http://a/b/c/g;x?y#s", "http://a/b/c/g;x?y"},
      {"", "http://a/b/c/d;p?q", ""},
      {".", "http://a/b/c/", "http://a/b/c/"},
      {"./", "http://a/b/c/", "http://a/b/c/"},
      {"..", "http://a/b/", "http://a/b/"},
      {"../", "http://a/b/", "http://a/b/"},
      {"../g", "http://a/b/g", "http://a/b/g"},
      {"../..", "http://a/", "http://a/"},
      {"../../", "http://a/", "http://a/"},
      {"../../g", "http://a/g", "http://a/g"},
      // Abnormal examples.
      {"../../../g", "http://a/g", "http://a/g"},
      {"../../../../g", "http://a/g", "http://a/g"},
      {"/./g", "http://a/g", "http://a/g"},
      {"/../g", "http://a/g", "http://a/g"},
      {"g.", "http://a/b/c/g.", "http://a/b/c/g."},
      {".g", "http://a/b/c/.g", "http://a/b/c/.g"},
      {"g..", "http://a/b/c/g..", "http://a/b/c/g.."},
      {"..g", "http://a/b/c/..g", "http://a/b/c/..g"},
      {"./../g", "http://a/b/g", "http://a/b/g"},
      {"./g/.", "http://a/b/c/g/", "http://a/b/c/g/"},
      {"g/./h", "http://a/b/c/g/h", "http://a/b/c/g/h"},
      {"g/../h", "http://a/b/c/h", "http://a/b/c/h"},
      {"g;x=1/./y", "http://a/b/c/g;x=1/y", "http://a/b/c/g;x=1/y"},
      {"g;x=1/../y", "http://a/b/c/y", "http://a/b/c/y"},
      {"g?y/./x", "http://a/b/c/g?y/./x", "http://a/b/c/g?y/./x"},
      {"g?y/../x", "http://a/b/c/g?y/../x", "http://a/b/c/g?y/../x"},
      {"g#s/./x", "http://a/b/c/g#s/./x", "http://a/b/c/g"},
      {"g#s/../x", "http://a/b/c/g#s/../x", "http://a/b/c/g"},
      {"http:g", "http:g", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ResolveAddress(kBase, c.reference), c.resolved) << '"' << c.reference << '"';
    EXPECT_EQ(RedirectedAddress(kBase, c.reference), c.redirected) << '"' << c.reference << '"';
  }
}

// What a server's Location meets beyond the standard's base: blanks around it, a base without a
// path, absolute and scheme-relative ones with dot segments, a query that holds an address, the
// scheme in any case; no address from a base without scheme and host, nor to another scheme.
TEST(Redirects, ALocationLeadsWhereTheServerMeant) {
  const struct {
    const char* from;
    const char* location;
    const char* redirected;
  } cases[] = {
      {"http://h:81/files/a/b", "  ../c \t", "http://h:81/files/c"},
      {"http://h:81/files/q", "?v=2", "http://h:81/files/q?v=2"},
      {"https://h/files/q?old=1#top", "#part", "https://h/files/q?old=1"},
      {"http://h", "g", "http://h/g"},
      {"http://h?x=1", "g", "http://h/g"},
      {"https://h/a/b", "//other:8443/x/./y/../z?q", "https://other:8443/x/z?q"},
      {"http://h/a/b", "HTTPS://Other/x/../../y", "HTTPS://Other/y"},
      {"http://h/a/b", "next?back=http://h/a/b", "http://h/a/next?back=http://h/a/b"},
      {"http://h/a/b", "ftp://h/x", ""},
      {"http://h/a/b", "javascript:alert(1)", ""},
      {"http://h/a/b", "http:///x", ""},
      {"http://h/a/b", "//:80/x", ""},
      {"h/a/b", "c", ""},
      {"/a/b", "c", ""},
      // A user part is sent to nobody: the hop goes to the host after it.
      {"https://h/a", "https://good.example:443@evil.example:443/x", "https://evil.example:443/x"},
      {"http://h/a", "//user:secret@Other:81/x?y#z", "http://Other:81/x?y"},
      {"http://u:p@h:81/a/b", "c", "http://h:81/a/c"},
      {"http://h/a", "http://a@b@c/x", "http://c/x"},
      {"http://h/a", "http://user@/x", ""},
      // An IPv6 literal, whole; a broken one is no host.
      {"http://[::1]:8080/a/b", "../c", "http://[::1]:8080/c"},
      {"http://h/a", "http://[::2]:8080/x", "http://[::2]:8080/x"},
      {"http://[::1]/a", "//[2001:db8::1]:81", "http://[2001:db8::1]:81"},
      {"http://h/a", "http://[::1/x", ""},
      {"http://h/a", "http://[::1]x/", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RedirectedAddress(c.from, c.location), c.redirected) << c.from << " with Location \"" << c.location << '"';
  // The resolution itself keeps a user part, as the standard does.
  EXPECT_EQ(ResolveAddress("http://u:p@h:81/a/b", "c"), "http://u:p@h:81/a/c");
  EXPECT_EQ(ResolveAddress("https://h/a", "//good.example@evil.example/x"), "https://good.example@evil.example/x");
}

// A hop is the first hop's origin only with its scheme, host and port, each read as the
// clients read them: a user part is no host, an IPv6 literal is one; the caller's
// Authorization and Cookie lines leave with none of the others.
TEST(Redirects, OriginsAndTheCallersCredentials) {
  const struct {
    const char* one;
    const char* other;
    bool same;
  } origins[] = {
      {"http://Host/a", "http://host:80/b?c", true},
      {"HTTPS://host:443/a", "https://HOST/", true},
      {"http://host/a", "https://host/a", false},
      {"http://host/a", "http://host:81/a", false},
      {"http://localhost:81/a", "http://127.0.0.1:81/a", false},
      {"https://host:443/a", "https://host.example:443/a", false},
      {"https://good.example:443@evil.example:443/x", "https://good.example/", false},
      {"https://good.example:443@evil.example:443/x", "https://evil.example/", true},
      {"http://user:secret@host/a", "http://host/b", true},
      {"http://host@other/a", "http://host/a", false},
      {"http://[::1]:8080/", "http://[::2]:8080/", false},
      {"http://[::1]:8080/a", "HTTP://[::1]:8080/b", true},
      {"http://[::1]/", "http://[::1]:80/", true},
      {"http://[2001:DB8::1]/", "http://[2001:db8::1]/", true},
      {"http://[::1]:8080/", "http://[::1]:8081/", false},
      {"http://[::1/", "http://[::1/", false},
      {"http://h:99999/", "http://h:99999/", false},
  };
  for (const auto& c : origins) {
    EXPECT_EQ(SameOrigin(c.one, c.other), c.same) << c.one << " and " << c.other;
    EXPECT_EQ(SameOrigin(c.other, c.one), c.same) << c.other << " and " << c.one;
  }

  EXPECT_EQ(WithoutCallerCredentials("Accept: */*\r\nAuthorization: Basic dTpw\r\nX-A: 1\r\ncookie: a=1\r\n"),
            "Accept: */*\r\nX-A: 1\r\n");
  EXPECT_EQ(WithoutCallerCredentials("AUTHORIZATION:Bearer t\r\nProxy-Authorization: Basic eDp5\r\nCookie : b=2"),
            "Proxy-Authorization: Basic eDp5");
  EXPECT_EQ(WithoutCallerCredentials("Cookie: a=1\r\nAuthorization: Basic dTpw\r\n"), "");
  EXPECT_EQ(WithoutCallerCredentials("X-Cookie: 1\r\nX-Authorization: 2"), "X-Cookie: 1\r\nX-Authorization: 2");
}

}  // namespace
