#pragma once

#include <string>
#include <string_view>

// The maker's server API: signed, timestamped POST requests with an RC4-coded payload and
// JSON replies with a result code and a message.
//
// The request to path P with parameters "a=1&b=2" at Unix time T carries
//   Q = "a=1&b=2&t=T"   (without parameters: "t=T")
//   S = MD5 of Q + "&" + key, 32 lower-case hexadecimal digits
//   body = "data=" + HEX(RC4(Q + "&sign=" + S, secret)) + "&sign=" + S
// to base + P + application id. The key and the secret never leave the program: the key
// only enters the digest and the secret only keys the cipher.

struct ServerApiSettings {
  std::string baseUrl;      // https scheme, host and optional port, no trailing slash
  std::string appId;        // appended to every path
  std::string apiKey;       // 32 lower-case hexadecimal digits
  std::string apiSecret;    // 32 letters and digits; empty sends the parameters in clear
  std::string timePageUrl;  // the https page whose Date header dates the requests
  bool signRequests = true;
  int callLimitSeconds = 0;  // each request's whole limit; 0 or less: the clients' own

  // The program's own settings (its constants and the build's time page).
  static ServerApiSettings FromProgram();
};

struct ServerApiRequest {
  std::string address;
  std::string parameterText;  // Q with the signature member when signed
  std::string signature;      // S; empty when unsigned
  std::string body;
};

struct ServerApiReply {
  int code = 0;          // the reply's "code"; 0 when it has none that reads as a whole number
  std::string message;   // its "msg", decoded; empty when it is not hexadecimal while a secret is set
};

// The request for a timestamp text (10 digits).
ServerApiRequest BuildServerApiRequest(const ServerApiSettings& settings, std::string_view parameters,
                                       std::string_view path, std::string_view timestamp);

// The code and message of a reply body (UTF-8 JSON); code 0 and no message for anything
// that is not a JSON object.
ServerApiReply ReadServerApiReply(std::string_view body, std::string_view apiSecret);

// One call: the time from the time page (the system clock when the page gives none), the
// signed POST, the reply read. Code 0 when the base is not an https address or the server
// cannot be reached. Blocks for up to the HTTP time-outs; run it on a worker thread.
ServerApiReply CallServerApi(const ServerApiSettings& settings, std::string_view parameters, std::string_view path);
