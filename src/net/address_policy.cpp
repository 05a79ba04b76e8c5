#include "net/address_policy.h"

#include <atomic>

#include "app/shell/text.h"

namespace {

std::atomic<bool> g_loopbackAllowed{false};

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && LowerAscii(text.substr(0, prefix.size())) == prefix;
}

// http://127.0.0.1 followed by a port, a path or nothing; never a host that only begins
// with those digits (127.0.0.1.example.com) or carries a user name.
bool IsLoopbackHttp(std::string_view address) {
  constexpr std::string_view kPrefix = "http://127.0.0.1";
  if (!StartsWithNoCase(address, kPrefix)) return false;
  const std::string_view rest = address.substr(kPrefix.size());
  return rest.empty() || rest[0] == ':' || rest[0] == '/';
}

}  // namespace

bool IsHttpsAddress(std::string_view address) {
  constexpr std::string_view kPrefix = "https://";
  return StartsWithNoCase(address, kPrefix) && address.size() > kPrefix.size();
}

bool IsPermittedAddress(std::string_view address) {
  if (address.find_first_of(std::string_view("\0\r\n \t", 5)) != std::string_view::npos) return false;
  if (IsHttpsAddress(address)) return true;
  return g_loopbackAllowed.load() && IsLoopbackHttp(address);
}

void AllowLoopbackHttpForTesting(bool allow) { g_loopbackAllowed = allow; }
