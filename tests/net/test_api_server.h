#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "net/local_http_server.h"
#include "net/server_api.h"

namespace test {

// The test key and secret of the server API.
inline constexpr char kTestApiKey[] = "0123456789abcdef0123456789abcdef";
inline constexpr char kTestApiSecret[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";

// How the played server answers.
struct TestApiConfig {
  bool signatureRequired = true;
  int noticeCode = 200;                // what a well-signed notice call answers
  bool codeAsText = false;             // "code":"200" instead of "code":200
  std::string noticeMessage = "公告";  // sent RC4-coded as hex
  std::optional<std::string> versionReply{};  // the version query's body, program text sent as UTF-8;
                                              // without one, made of the next two fields
  std::string latestVersion = "2.02";
  std::string downloadPath = "/files/new.exe";
  bool timePageHasDate = true;
  std::string timePageDate{};          // the Date header of the time page; empty: now
};

// The maker's server as the tests play it, on a local server: it checks each notice call's
// signature, decrypts its payload with the test key and secret and answers it; answers the
// version query; serves a time page (HEAD /time) with or without a Date header; and serves
// files by path.
class TestApiServer {
 public:
  struct Notice {
    std::string body;       // as received
    std::string parameters;  // decrypted, signature member included
    std::string timestamp;   // the t member
    bool signatureValid = false;
  };

  explicit TestApiServer(TestApiConfig config = {});

  // Settings that point the client at this server, with the test key and secret.
  ServerApiSettings Settings() const;
  std::string Url(std::string_view path = "") const { return server_.Url(path); }
  void ServeFile(std::string path, HttpReply reply);
  // Changes every reply from now on as the routine says; an empty routine changes none.
  void SetReplyChange(std::function<void(HttpReply&)> change);

  std::vector<Notice> Notices() const;
  std::vector<HttpExchange> Exchanges() const { return server_.Exchanges(); }
  // The targets of the version queries, in their order.
  std::vector<std::string> VersionQueries() const;

 private:
  HttpReply Answer(const HttpExchange& exchange);
  HttpReply AnswerNotice(const HttpExchange& exchange);

  TestApiConfig config_;
  mutable std::mutex mutex_;
  std::vector<Notice> notices_;
  std::vector<std::pair<std::string, HttpReply>> files_;
  std::function<void(HttpReply&)> change_;  // guarded by mutex_
  LocalHttpServer server_;
};

}  // namespace test
