#pragma once

#include <windows.h>
#include <winhttp.h>

#include <cstdint>
#include <string>
#include <string_view>

// The proxy the user's system names for a web address, as the system's own programs find it:
// automatic configuration first (discovery, then the configured script), then the static
// entry with its bypass list, else a direct connection.

// The proxy ("host:port") for the address; empty for a direct connection. Discovery and the
// script's fetch are the system's own work: waitMs bounds each of their waits where the
// system honours a time-out, and a failure of either falls back to the static entry, as the
// system's browsers do. The caller may hold a WinHttpUse around it.
std::string UserProxyFor(std::string_view address, uint32_t waitMs);

// The proxy ("host:port") a static setting names for a host: the list's entry for the
// scheme ("https=host:port;http=host:port") or its first entry for every scheme
// ("host:port"); none when the host matches the bypass list ("<local>" for names without a
// dot, '*' wildcards). Automatic configuration's answers ("host:port;host:port") read the same.
std::string ProxyForHost(std::string_view proxyList, std::string_view bypassList, std::string_view host, bool secure);

// For a request its proxy answered with 407: sets the logged-on user's credentials for the
// proxy when one of the schemes it offers lets the system answer for that user (Negotiate or
// NTLM, the proxy's first choice first), so that the request may go again. False otherwise:
// Basic and Digest want a name and a password the program does not have. Needs a WinHttpUse.
bool AnswerProxyWithLogon(HINTERNET request);
