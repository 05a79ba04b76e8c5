// The update's download behind the user's proxy as the system gives it: the static entry with
// its bypass list and a proxy script, set in this Wine prefix's user settings for each test
// and put back after it. They run in the update tests' session, one test at a time, so that no
// other test's download reads the setting meanwhile.

#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/files.h"
#include "app/shell/text.h"
#include "net/address_policy.h"
#include "net/local_http_server.h"
#include "net/update_download.h"
#include "net/user_proxy.h"

namespace {

using test::HttpExchange;
using test::HttpReply;
using test::LocalHttpServer;

// The user's connection settings as the system's Internet options write them: a binary value
// whose flags say which of the three texts apply.
constexpr wchar_t kConnections[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections";
constexpr wchar_t kSettingsValue[] = L"DefaultConnectionSettings";
constexpr DWORD kDirect = 1, kStaticProxy = 2, kScript = 4;

class UserProxySetting {
 public:
  UserProxySetting() {
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kConnections, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key_,
                        nullptr) != ERROR_SUCCESS)
      key_ = nullptr;
    DWORD type = 0, size = 0;
    if (key_ && RegQueryValueExW(key_, kSettingsValue, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
      saved_.emplace(size);
      if (RegQueryValueExW(key_, kSettingsValue, nullptr, &type, saved_->data(), &size) != ERROR_SUCCESS) saved_.reset();
    }
  }
  ~UserProxySetting() {
    if (!key_) return;
    if (saved_) RegSetValueExW(key_, kSettingsValue, 0, REG_BINARY, saved_->data(), static_cast<DWORD>(saved_->size()));
    else RegDeleteValueW(key_, kSettingsValue);
    RegCloseKey(key_);
  }
  UserProxySetting(const UserProxySetting&) = delete;
  UserProxySetting& operator=(const UserProxySetting&) = delete;

  bool Set(DWORD flags, const std::string& proxy, const std::string& bypass, const std::string& script) {
    std::vector<BYTE> value;
    const auto number = [&value](DWORD n) {
      for (int i = 0; i < 4; ++i) value.push_back(static_cast<BYTE>(n >> (8 * i)));
    };
    const auto text = [&](const std::string& t) {
      number(static_cast<DWORD>(t.size()));
      value.insert(value.end(), t.begin(), t.end());
    };
    number(0x46);  // the Internet options' own form
    number(++version_);
    number(flags);
    text(proxy);
    text(bypass);
    text(script);
    value.resize(value.size() + 32, 0);  // discovery's state, none
    return key_ && RegSetValueExW(key_, kSettingsValue, 0, REG_BINARY, value.data(),
                                  static_cast<DWORD>(value.size())) == ERROR_SUCCESS;
  }

 private:
  HKEY key_ = nullptr;
  std::optional<std::vector<BYTE>> saved_;
  DWORD version_ = 0;
};

// A server that names itself in what it sends, and notes what it was asked.
struct NamedServer {
  explicit NamedServer(std::string name)
      : server([name](const HttpExchange& request) { return HttpReply::Text(name + " " + request.target); }) {}
  std::size_t Asked() const { return server.Exchanges().size(); }
  LocalHttpServer server;
};

class UserProxySettingTest : public testing::Test {
 protected:
  void SetUp() override {
    AllowLoopbackHttpForTesting(true);
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    path_ = FromWide(folder) + "proxy_setting_" + std::to_string(GetCurrentProcessId()) + ".tmp";
  }
  void TearDown() override {
    DeleteFileW(ToWide(path_).c_str());
    AllowLoopbackHttpForTesting(false);
  }
  // Who brought the file: the first word of what arrived, empty when nothing did.
  std::string FetchedBy(const std::string& url) {
    if (DownloadFile(url, path_, nullptr) != 0) return {};
    const std::optional<ByteSet> bytes = ReadWholeFile(path_);
    const std::string text = bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    return text.substr(0, text.find(' '));
  }
  std::string path_;
};

std::string HostPort(const LocalHttpServer& server) { return "127.0.0.1:" + std::to_string(server.Port()); }

TEST_F(UserProxySettingTest, TheStaticProxyCarriesTheDownloadUnlessTheBypassListNamesTheHost) {
  NamedServer origin("origin"), proxy("proxy");
  const std::string url = origin.server.Url("/f.exe");
  const struct {
    const char* name;
    DWORD flags;
    std::string proxies;
    const char* bypass;
    const char* fetchedBy;
  } cases[] = {
      {"no proxy", kDirect, HostPort(proxy.server), "", "origin"},
      {"a proxy for every scheme", kDirect | kStaticProxy, HostPort(proxy.server), "", "proxy"},
      {"the scheme's own entry", kDirect | kStaticProxy, "https=127.0.0.1:9;http=" + HostPort(proxy.server), "", "proxy"},
      {"an entry for another scheme only", kDirect | kStaticProxy, "https=" + HostPort(proxy.server), "", "origin"},
      {"bypassed by name", kDirect | kStaticProxy, HostPort(proxy.server), "127.0.0.1", "origin"},
      {"bypassed by a wildcard", kDirect | kStaticProxy, HostPort(proxy.server), "10.*;127.0.*", "origin"},
      {"another host bypassed", kDirect | kStaticProxy, HostPort(proxy.server), "10.*;<local>", "proxy"},
  };
  UserProxySetting setting;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(setting.Set(c.flags, c.proxies, c.bypass, ""));
    const std::size_t originBefore = origin.Asked(), proxyBefore = proxy.Asked();
    EXPECT_EQ(FetchedBy(url), c.fetchedBy);
    const bool viaProxy = std::string(c.fetchedBy) == "proxy";
    EXPECT_EQ(proxy.Asked() - proxyBefore, viaProxy ? 1u : 0u);
    EXPECT_EQ(origin.Asked() - originBefore, viaProxy ? 0u : 1u);
  }
  // The request names the server it is for.
  ASSERT_GT(proxy.Asked(), 0u);
  EXPECT_EQ(proxy.server.Exchanges()[0].Header("Host"), HostPort(origin.server));
}

// The script a proxy script server hands out: DIRECT for one path, the proxy for the rest.
std::string ProxyScript(const LocalHttpServer& proxy) {
  return "function FindProxyForURL(url, host) {\n"
         "  if (shExpMatch(url, \"*/direct/*\")) return \"DIRECT\";\n"
         "  return \"PROXY " + HostPort(proxy) + "; DIRECT\";\n"
         "}\n";
}

TEST_F(UserProxySettingTest, AProxyScriptDecidesForEachAddressAndOverTheStaticEntry) {
  NamedServer origin("origin"), proxy("proxy"), staticProxy("static");
  LocalHttpServer scripts([&](const HttpExchange& request) {
    if (request.target != "/proxy.pac") {
      HttpReply missing = HttpReply::Text("");
      missing.status = 404;
      missing.reason = "Not Found";
      return missing;
    }
    return HttpReply::Text(ProxyScript(proxy.server), "application/x-ns-proxy-autoconfig");
  });
  UserProxySetting setting;
  ASSERT_TRUE(setting.Set(kDirect | kStaticProxy | kScript, HostPort(staticProxy.server), "", scripts.Url("/proxy.pac")));
  EXPECT_EQ(FetchedBy(origin.server.Url("/via/f.exe")), "proxy") << "the script names the proxy";
  EXPECT_EQ(FetchedBy(origin.server.Url("/direct/f.exe")), "origin") << "the script says DIRECT";
  EXPECT_EQ(staticProxy.Asked(), 0u) << "the script's answer is the one taken";
  ASSERT_EQ(proxy.Asked(), 1u);
  EXPECT_EQ(proxy.server.Exchanges()[0].Header("Host"), HostPort(origin.server));
  EXPECT_GE(scripts.Exchanges().size(), 1u) << "the script was fetched from its server";

  // A script that cannot be fetched: the static entry, as the system's browsers fall back.
  ASSERT_TRUE(setting.Set(kDirect | kStaticProxy | kScript, HostPort(staticProxy.server), "", scripts.Url("/gone.pac")));
  EXPECT_EQ(FetchedBy(origin.server.Url("/via/f.exe")), "static");
  ASSERT_TRUE(setting.Set(kDirect | kScript, "", "", scripts.Url("/gone.pac")));
  EXPECT_EQ(FetchedBy(origin.server.Url("/via/f.exe")), "origin");
}

}  // namespace
