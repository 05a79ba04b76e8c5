// How long the searches and merges that once grew quadratically take at 16 KB and 1 MB of
// input made to be their worst, against a linear scan of the same input (folding its
// letters). Prints a table of times and their ratio (the goal is at most 10); run by hand,
// not a test.

#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/shell/program_constants.h"
#include "app/shell/settings_file.h"
#include "app/shell/text.h"
#include "net/http_text.h"
#include "net/json_document.h"
#include "net/url_parts.h"

namespace {

double Milliseconds(const std::function<void()>& work) {
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  double best = 1e30;
  for (int run = 0; run < 3; ++run) {
    QueryPerformanceCounter(&start);
    work();
    QueryPerformanceCounter(&end);
    best = std::min(best, 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart));
  }
  return best;
}

volatile std::size_t g_sink;

struct Case {
  const char* name;
  // The input of the size, and the routine on it.
  std::function<std::string(std::size_t)> input;
  std::function<void(const std::string&)> run;
};

std::string SettingsPath() {
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  return FromWide(folder) + "search_benchmark" + std::to_string(GetCurrentProcessId()) + ".ini";
}

std::string JsonObject(std::size_t size) {
  std::string object = "{";
  for (std::size_t i = 0; object.size() < size; ++i) object += (i ? ",\"m" : "\"m") + std::to_string(i) + "\":1";
  return object + "}";
}

}  // namespace

int main() {
  SettingsFilePath = SettingsPath();
  const std::vector<Case> cases = {
      {"ReadSetting", [](std::size_t n) {
         const std::string value(n, 'v');
         WriteSetting("key", value);
         return value;
       },
       [](const std::string&) { g_sink = ReadSetting("key").size(); }},
      {"TextRightOf", [](std::size_t n) { return std::string(n, 'a'); },
       [](const std::string& text) { g_sink = TextRightOf(text, std::string(text.size() / 2, 'a') + "b").size(); }},
      {"TextLeftOf", [](std::size_t n) { return std::string(n, 'a'); },
       [](const std::string& text) { g_sink = TextLeftOf(text, std::string(1024, 'a') + "b", -1).size(); }},
      {"UrlHost", [](std::size_t n) {
         std::string text;
         while (text.size() < n) text += "https://";
         return text;
       },
       [](const std::string& text) { g_sink = UrlHost(text, false, false, 0, true).size(); }},
      {"ContainsNoCase", [](std::size_t n) { return std::string(n, 'a'); },
       [](const std::string& text) { g_sink = ContainsNoCase(text, std::string(text.size() / 2, 'A') + "b"); }},
      {"JsonDocument::Parse", JsonObject,
       [](const std::string& object) {
         JsonDocument document;
         g_sink = document.Parse(object);
       }},
      {"JsonDocument::SetMember", JsonObject,
       [](const std::string& object) {
         JsonDocument document;
         document.Parse(object);
         g_sink = document.SetMember("", object, true);
       }},
  };
  std::printf("%-24s %10s %12s %12s %8s\n", "routine", "size", "routine ms", "scan ms", "ratio");
  for (const Case& c : cases) {
    for (std::size_t size : {std::size_t{16} << 10, std::size_t{1} << 20}) {
      const std::string input = c.input(size);
      const double routine = Milliseconds([&] { c.run(input); });
      const double scan = Milliseconds([&] { g_sink = LowerAscii(input).size(); });
      std::printf("%-24s %10zu %12.3f %12.3f %8.1f\n", c.name, input.size(), routine, scan, routine / scan);
    }
  }
  DeleteFileW(ToWide(SettingsFilePath).c_str());
  return 0;
}
