#pragma once

#include <string>
#include <string_view>

// The parts of a web address as the WinINet client connects to it.

// The host of the address in lower case, up to its path, query or fragment. An address
// without a scheme counts as http. With
// domainOnly only the last two labels stay; with keepPort a ":port" stays. With
// labelsFromRight the host is cut after its second-to-last "." (its last with domainOnly),
// one "." further left for each extra label; a host with too few dots stays whole.
std::string UrlHost(std::string_view address, bool domainOnly = false, bool keepPort = false, int extraLabels = 0,
                    bool labelsFromRight = false);
// The port after the host's last ":", else 443 for an address beginning with "https" (any
// case) and 80 otherwise; 0 when the text after ":" is not a port number.
int UrlPort(std::string_view address);
// Path, query and fragment from the first "/" (or "?" or "#") after the host; "/" when the
// address has none, and a query without a path gets "/" before it.
std::string UrlPath(std::string_view address);
