#pragma once

#include <string>
#include <string_view>

// The parts of a web address as every client connects to it: one reading of where an address
// goes, which the clients, the relay's aim and the origin rule share, so that the host the
// credentials are kept for is the host a request is sent to.

// A host and port: "host", "host:port", "[v6]" or "[v6]:port". The host in lower case, an IPv6
// literal in its brackets; empty when the text is none (an unclosed or foreign literal, a "@",
// a bracket in a name). The port as written after the host's ":", else the default one, also
// for an empty port ("host:"); 0 when it is not a port number of 1-65535, or there is no host.
struct HostAndPort {
  std::string host;
  bool portWritten = false;  // a ":" follows the host
  std::string portText;      // what follows it, as written
  int port = 0;
};
HostAndPort ReadHostAndPort(std::string_view text, int defaultPort);

// An address's scheme and authority (RFC 3986, sections 3.1 and 3.2):
// [scheme "://"] [user part "@"] host [":" port], the authority ending at the path, query or
// fragment. An address without a scheme (no "name://" at its start) is an authority after a
// leading "//", else from its start ("example.com:81"), and counts as http. The user part is
// all before the authority's last "@"; the rest is read as ReadHostAndPort reads it, with 443
// the default port for https and 80 otherwise.
struct UrlAuthority : HostAndPort {
  std::string scheme;         // lower case; empty when the address names none
  bool hasUserPart = false;   // the authority holds a "@"
  std::string userPart;       // before it, as written: nobody is sent it
};
UrlAuthority ReadUrlAuthority(std::string_view address);

// The host of the address as read above. With domainOnly only the last two labels of a name
// stay; with keepPort a ":port" as written stays. With labelsFromRight (a cut of the text that
// no client connects by) the host is cut after its second-to-last "." (its last with
// domainOnly), one "." further left for each extra label, every "http://" and "https://"
// removed first; a host with too few dots stays whole.
std::string UrlHost(std::string_view address, bool domainOnly = false, bool keepPort = false, int extraLabels = 0,
                    bool labelsFromRight = false);
// The port as read above: the written one, else 443 for https and 80 otherwise; 0 when the
// text after ":" is not a port number.
int UrlPort(std::string_view address);
// Path, query and fragment from the first "/" (or "?" or "#") after the authority; "/" when
// the address has none, and a query without a path gets "/" before it.
std::string UrlPath(std::string_view address);
