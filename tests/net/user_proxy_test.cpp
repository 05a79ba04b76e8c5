#include <gtest/gtest.h>

#include "net/user_proxy.h"

namespace {

TEST(UserProxyForHost, TakesTheSchemesEntryOrTheCommonOneUnlessTheHostIsBypassed) {
  struct Case {
    const char *proxies, *bypass, *host;
    bool secure;
    const char* expected;
  } cases[] = {
      {"", "", "example.com", true, ""},
      {"proxy:8080", "", "example.com", true, "proxy:8080"},
      {"http=web:80;https=tls:443", "", "example.com", true, "tls:443"},
      {"http=web:80;https=tls:443", "", "example.com", false, "web:80"},
      {"ftp=f:21 proxy:3128", "", "example.com", true, "proxy:3128"},
      {"https=http://tls:443/", "", "example.com", true, "tls:443"},
      {"ftp=f:21", "", "example.com", true, ""},
      {"proxy:8080", "<local>", "intranet", true, ""},
      {"proxy:8080", "<local>", "example.com", true, "proxy:8080"},
      {"proxy:8080", "*.Example.com;10.*", "dl.example.COM", true, ""},
      {"proxy:8080", "*.example.com", "example.org", true, "proxy:8080"},
      // Automatic configuration's answer: the first of its proxies.
      {"first:8080;second:8080", "", "example.com", true, "first:8080"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProxyForHost(c.proxies, c.bypass, c.host, c.secure), c.expected)
        << c.proxies << " / " << c.bypass << " / " << c.host;
  }
}

}  // namespace
