#include "net/server_api.h"

#include <charconv>

#include "app/shell/hash.h"
#include "app/shell/product_settings.h"
#include "app/shell/program_constants.h"
#include "net/address_policy.h"
#include "net/http_request.h"
#include "net/http_text.h"
#include "net/json_document.h"
#include "net/network_clock.h"
#include "net/payload_coding.h"

namespace {

// A whole number written out in full, as the code comes as a text or as a number.
int WholeNumberOf(const std::string& text) {
  int value = 0;
  const char* first = text.data() + (!text.empty() && text[0] == '+' ? 1 : 0);
  const auto result = std::from_chars(first, text.data() + text.size(), value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size() && !text.empty() ? value : 0;
}

}  // namespace

ServerApiSettings ServerApiSettings::FromProgram() {
  ServerApiSettings settings;
  settings.baseUrl = ServerBaseUrl;
  settings.appId = AppId;
  settings.apiKey = ApiKey;
  settings.apiSecret = ApiSecret;
  settings.timePageUrl = PRODUCT_TIME_PAGE_URL;
  settings.signRequests = SignRequests == 1;
  return settings;
}

ServerApiRequest BuildServerApiRequest(const ServerApiSettings& settings, std::string_view parameters,
                                       std::string_view path, std::string_view timestamp) {
  ServerApiRequest request;
  request.address = settings.baseUrl + std::string(path) + settings.appId;
  std::string query(parameters);
  query += query.empty() ? "t=" : "&t=";
  query += timestamp;
  if (settings.signRequests) {
    request.signature = Md5Hex(query + "&" + settings.apiKey);
    query += "&sign=" + request.signature;
  }
  request.parameterText = query;
  request.body = settings.apiSecret.empty()
                     ? query
                     : "data=" + EncryptPayload(query, settings.apiSecret) + "&sign=" + request.signature;
  return request;
}

ServerApiReply ReadServerApiReply(std::string_view body, std::string_view apiSecret) {
  ServerApiReply reply;
  JsonDocument document;
  if (!document.Parse(Utf8ToAnsi(body)) || document.GetType("") != JsonValueType::Object) return reply;
  reply.code = WholeNumberOf(document.GetText("code"));
  reply.message = document.GetText("msg");
  if (!apiSecret.empty()) reply.message = DecryptPayload(reply.message, apiSecret);
  return reply;
}

ServerApiReply CallServerApi(const ServerApiSettings& settings, std::string_view parameters, std::string_view path) {
  const ServerApiRequest probe = BuildServerApiRequest(settings, parameters, path, "0000000000");
  if (!IsPermittedAddress(probe.address)) return {};
  const std::optional<double> networkTime = GetNetworkTime(settings.timePageUrl, settings.callLimitSeconds);
  const std::string timestamp = UnixTimestampText(networkTime, true);
  const ServerApiRequest request = BuildServerApiRequest(settings, parameters, path, timestamp);
  HttpRequestOptions options;
  options.method = kHttpPost;
  options.bodyText = request.body;
  options.limitSeconds = settings.callLimitSeconds;
  const HttpResponse response = HttpRequest(request.address, options);
  return ReadServerApiReply(std::string(response.body.begin(), response.body.end()), settings.apiSecret);
}
