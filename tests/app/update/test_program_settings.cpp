// The settings the whole-program update tests choose for the program they start, read from its
// environment once (see test_program_settings.h.in).
#include <windows.h>

#include <string>
#include <vector>

namespace {

std::string Environment(const char* name) {
  std::vector<char> value(4096);
  const DWORD length = GetEnvironmentVariableA(name, value.data(), static_cast<DWORD>(value.size()));
  return length < value.size() ? std::string(value.data(), length) : std::string();
}

}  // namespace

const char* TestProgramServerBaseUrl() {
  static const std::string value = Environment("MARLO_TEST_SERVER_BASE_URL");
  return value.c_str();
}

const char* TestProgramTimePageUrl() {
  static const std::string value = Environment("MARLO_TEST_TIME_PAGE_URL");
  return value.c_str();
}

const char* TestProgramSignerPin() {
  static const std::string value = Environment("MARLO_TEST_UPDATE_SIGNER_SHA256");
  return value.c_str();
}
