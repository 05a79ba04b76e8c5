#include <gtest/gtest.h>

#include "net/url_parts.h"

namespace {

TEST(UrlParts, HostPortAndPathOfAddresses) {
  const struct {
    const char* address;
    const char* host;
    const char* hostWithPort;
    int port;
    const char* path;
  } cases[] = {
      {"HTTPS://WWW.Example.COM:8443/a/B?x=1", "www.example.com", "www.example.com:8443", 8443, "/a/B?x=1"},
      {"https://example.com", "example.com", "example.com", 443, "/"},
      {"example.com", "example.com", "example.com", 80, "/"},
      {"example.com:81", "example.com", "example.com:81", 81, "/"},
      {"http://example.com/a?b=1", "example.com", "example.com", 80, "/a?b=1"},
      {"http://example.com?b=1", "example.com", "example.com", 80, "/?b=1"},
      {"http://127.0.0.1:8080/", "127.0.0.1", "127.0.0.1:8080", 8080, "/"},
      {"http://example.com:99999/", "example.com", "example.com:99999", 0, "/"},
      {"http://example.com:8x/", "example.com", "example.com:8x", 0, "/"},
      {"http://example.com:0/", "example.com", "example.com:0", 0, "/"},
      {"http://example.com:/a", "example.com", "example.com:", 80, "/a"},
      {"http://a:b:80/", "a", "a:b:80", 0, "/"},
      {"//example.com:81/a", "example.com", "example.com:81", 81, "/a"},
      {"example.com/a?back=http://other.example/b", "example.com", "example.com", 80, "/a?back=http://other.example/b"},
      // A user part is no host, however much it looks like one: the host is after the last "@".
      {"https://good.example:443@evil.example:443/x", "evil.example", "evil.example:443", 443, "/x"},
      {"http://user:secret@Example.com/a", "example.com", "example.com", 80, "/a"},
      {"http://user@example.com:81", "example.com", "example.com:81", 81, "/"},
      {"http://a@b@c.example:82/", "c.example", "c.example:82", 82, "/"},
      {"http://h?x@evil.example/", "h", "h", 80, "/?x@evil.example/"},
      {"http://user@/a", "", "", 0, "/a"},
      // An IPv6 literal is one host, its colons and all.
      {"http://[::1]:8080/", "[::1]", "[::1]:8080", 8080, "/"},
      {"http://[::2]:8080/", "[::2]", "[::2]:8080", 8080, "/"},
      {"HTTPS://[2001:DB8::A]/p?q", "[2001:db8::a]", "[2001:db8::a]", 443, "/p?q"},
      {"http://[::ffff:127.0.0.1]:81/", "[::ffff:127.0.0.1]", "[::ffff:127.0.0.1]:81", 81, "/"},
      {"http://u:p@[::1]:82/x", "[::1]", "[::1]:82", 82, "/x"},
      {"http://[::1]:/", "[::1]", "[::1]:", 80, "/"},
      // What is no literal is no host.
      {"http://[::1/x", "", "", 0, "/x"},
      {"http://[::1]x/", "", "", 0, "/"},
      {"http://[v1.a]/", "", "", 0, "/"},
      {"http://[fe80::1%25eth0]/", "", "", 0, "/"},
      {"http://[example.com]/", "", "", 0, "/"},
      {"http://a]b/", "", "", 0, "/"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UrlHost(c.address), c.host) << c.address;
    EXPECT_EQ(UrlHost(c.address, false, true), c.hostWithPort) << c.address;
    EXPECT_EQ(UrlPort(c.address), c.port) << c.address;
    EXPECT_EQ(UrlPath(c.address), c.path) << c.address;
  }
}

// The scheme and the user part beside the host: the user part is whatever stands before the
// authority's last "@", and nothing else of the address.
TEST(UrlParts, SchemeAndUserPart) {
  const struct {
    const char* address;
    const char* scheme;
    bool hasUserPart;
    const char* userPart;
  } cases[] = {
      {"HTTPS://u:p@h/", "https", true, "u:p"},
      {"http://good.example:443@evil.example/", "http", true, "good.example:443"},
      {"http://a@b@c/", "http", true, "a@b"},
      {"http://@h/", "http", true, ""},
      {"http://h/a@b", "http", false, ""},
      {"http://h?a@b", "http", false, ""},
      {"http://h#a@b", "http", false, ""},
      {"u@h:81", "", true, "u"},
      {"1http://h/", "", false, ""},
  };
  for (const auto& c : cases) {
    const UrlAuthority authority = ReadUrlAuthority(c.address);
    EXPECT_EQ(authority.scheme, c.scheme) << c.address;
    EXPECT_EQ(authority.hasUserPart, c.hasUserPart) << c.address;
    EXPECT_EQ(authority.userPart, c.userPart) << c.address;
  }
}

TEST(UrlParts, DomainsAndLabelsFromTheRight) {
  EXPECT_EQ(UrlHost("http://a.b.example.com/x", true), "example.com");
  EXPECT_EQ(UrlHost("http://user@a.b.example.com:81/x", true, true), "example.com:81");
  EXPECT_EQ(UrlHost("http://[2001:db8::1]/x", true), "[2001:db8::1]");
  EXPECT_EQ(UrlHost("http://a.b.example.com/x", false, false, 0, true), "example.com");
  EXPECT_EQ(UrlHost("http://a.b.example.com/x", true, false, 0, true), "com");
  EXPECT_EQ(UrlHost("http://a.b.example.com/x", false, false, 1, true), "b.example.com");
  EXPECT_EQ(UrlHost("https://example.com:81/x", false, true, 0, true), "example.com:81");
  EXPECT_EQ(UrlHost("http://localhost/", false, false, 3, true), "localhost");
}

}  // namespace
