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
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UrlHost(c.address), c.host) << c.address;
    EXPECT_EQ(UrlHost(c.address, false, true), c.hostWithPort) << c.address;
    EXPECT_EQ(UrlPort(c.address), c.port) << c.address;
    EXPECT_EQ(UrlPath(c.address), c.path) << c.address;
  }
}

TEST(UrlParts, DomainsAndLabelsFromTheRight) {
  EXPECT_EQ(UrlHost("http://a.b.example.com/x", true), "example.com");
  EXPECT_EQ(UrlHost("http://a.b.example.com/x", false, false, 0, true), "example.com");
  EXPECT_EQ(UrlHost("http://a.b.example.com/x", true, false, 0, true), "com");
  EXPECT_EQ(UrlHost("http://a.b.example.com/x", false, false, 1, true), "b.example.com");
  EXPECT_EQ(UrlHost("https://example.com:81/x", false, true, 0, true), "example.com:81");
  EXPECT_EQ(UrlHost("http://localhost/", false, false, 3, true), "localhost");
}

}  // namespace
