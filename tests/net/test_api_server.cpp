#include "net/test_api_server.h"

#include "app/shell/hash.h"
#include "app/shell/text.h"
#include "net/payload_coding.h"

namespace test {
namespace {

std::string MemberOf(const std::string& query, const std::string& name) {
  for (std::size_t start = 0; start <= query.size();) {
    std::size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    const std::string item = query.substr(start, end - start);
    if (item.compare(0, name.size() + 1, name + "=") == 0) return item.substr(name.size() + 1);
    start = end + 1;
  }
  return {};
}

}  // namespace

TestApiServer::TestApiServer(TestApiConfig config)
    : config_(std::move(config)), server_([this](const HttpExchange& exchange) {
        HttpReply reply = Answer(exchange);
        std::lock_guard<std::mutex> lock(mutex_);
        if (change_) change_(reply);
        return reply;
      }) {}

void TestApiServer::SetReplyChange(std::function<void(HttpReply&)> change) {
  std::lock_guard<std::mutex> lock(mutex_);
  change_ = std::move(change);
}

ServerApiSettings TestApiServer::Settings() const {
  ServerApiSettings settings;
  settings.baseUrl = server_.Url();
  settings.appId = "10022";
  settings.apiKey = kTestApiKey;
  settings.apiSecret = kTestApiSecret;
  settings.timePageUrl = server_.Url("/time");
  settings.signRequests = true;
  return settings;
}

void TestApiServer::ServeFile(std::string path, HttpReply reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  files_.emplace_back(std::move(path), std::move(reply));
}

std::vector<TestApiServer::Notice> TestApiServer::Notices() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return notices_;
}

std::vector<std::string> TestApiServer::VersionQueries() const {
  std::vector<std::string> targets;
  for (const HttpExchange& exchange : server_.Exchanges())
    if (exchange.target.rfind("/api.php?act=ini&", 0) == 0) targets.push_back(exchange.target);
  return targets;
}

HttpReply TestApiServer::Answer(const HttpExchange& exchange) {
  if (exchange.target == "/time") {
    HttpReply reply = HttpReply::Text("");
    reply.sendDate = false;
    if (config_.timePageHasDate)
      reply.headers.emplace_back("Date", config_.timePageDate.empty() ? HttpDateNow() : config_.timePageDate);
    return reply;
  }
  if (exchange.target == "/api.php?act=notice&app=10022" && exchange.method == "POST") return AnswerNotice(exchange);
  if (exchange.target.rfind("/api.php?act=ini&app=10022&", 0) == 0) {
    if (config_.versionReply) return HttpReply::Text(AnsiToUtf8(*config_.versionReply), "application/json");
    return HttpReply::Text(AnsiToUtf8("{\"code\":200,\"msg\":{\"app_bb\":\"" + config_.latestVersion +
                                      "\",\"app_nurl\":\"" + server_.Url(config_.downloadPath) +
                                      "\",\"app_nshow\":\"新版本\"}}"),
                           "application/json");
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [path, reply] : files_)
      if (exchange.target == path) return reply;
  }
  HttpReply missing = HttpReply::Text("not here");
  missing.status = 404;
  missing.reason = "Not Found";
  return missing;
}

HttpReply TestApiServer::AnswerNotice(const HttpExchange& exchange) {
  Notice notice;
  notice.body = exchange.body;
  const std::string data = MemberOf(exchange.body, "data"), sign = MemberOf(exchange.body, "sign");
  const std::optional<ByteSet> coded = HexToBytes(data);
  if (coded) {
    const ByteSet plain = Rc4Crypt(std::string_view(reinterpret_cast<const char*>(coded->data()), coded->size()),
                                   kTestApiSecret);
    notice.parameters.assign(plain.begin(), plain.end());
  }
  const std::string signMember = "&sign=" + sign;
  if (!sign.empty() && notice.parameters.size() > signMember.size() &&
      notice.parameters.compare(notice.parameters.size() - signMember.size(), signMember.size(), signMember) == 0) {
    const std::string signedPart = notice.parameters.substr(0, notice.parameters.size() - signMember.size());
    notice.signatureValid = Md5Hex(signedPart + "&" + kTestApiKey) == sign;
  }
  notice.timestamp = MemberOf(notice.parameters, "t");
  {
    std::lock_guard<std::mutex> lock(mutex_);
    notices_.push_back(notice);
  }
  const int code = notice.signatureValid || !config_.signatureRequired ? config_.noticeCode : 403;
  const std::string codeText = config_.codeAsText ? "\"" + std::to_string(code) + "\"" : std::to_string(code);
  const std::string message = EncryptPayload(config_.noticeMessage, kTestApiSecret);
  return HttpReply::Text(AnsiToUtf8("{\"code\":" + codeText + ",\"msg\":\"" + message + "\"}"), "application/json");
}

}  // namespace test
