// How long the searches and merges that once grew quadratically take at 16 KB and 1 MB of
// input made to be their worst, against a linear scan of the same input (folding its
// letters; for the setting, one read of it through the platform with room enough). Prints
// a table of times and their ratio (the goal is at most 10); run by hand, not a test.

#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/program_constants.h"
#include "app/shell/settings_file.h"
#include "app/shell/text.h"
#include "net/http_text.h"
#include "net/json_document.h"
#include "net/url_parts.h"

namespace {

double Now() {
  LARGE_INTEGER frequency, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&now);
  return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The least time of one run of the work over a few rounds, each of enough runs to last
// about 20 ms, so that a short run is not lost in the clock's grain or one preemption.
double Milliseconds(const std::function<void()>& work) {
  double start = Now();
  work();
  const double once = Now() - start;
  const int runs = once >= 20 ? 1 : static_cast<int>(20 / std::max(once, 0.001)) + 1;
  double best = once;
  for (int round = 0; round < 5; ++round) {
    start = Now();
    for (int run = 0; run < runs; ++run) work();
    best = std::min(best, (Now() - start) / runs);
  }
  return best;
}

volatile std::size_t g_sink;

struct Case {
  const char* name;
  // The input of the size, and the routine on it.
  std::function<std::string(std::size_t)> input;
  std::function<void(const std::string&)> run;
  // The linear work it is held against; folding the input's letters when none.
  std::function<void(const std::string&)> linear = nullptr;
};

void FoldLetters(const std::string& input) { g_sink = LowerAscii(input).size(); }

// The setting read once through the platform, with room for the whole value.
void ReadSettingOnce(const std::string& value) {
  std::vector<char> buffer(value.size() + 2);
  g_sink = GetPrivateProfileStringA("key", "zhi", "", buffer.data(), static_cast<DWORD>(buffer.size()),
                                    SettingsFilePath.c_str());
}

// The document a merge goes into, parsed before it is timed.
JsonDocument g_mergeTarget;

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
         // Written as the file's own text: Wine writes a value this long as an empty one.
         const std::string value(n, 'v'), file = "[key]\r\nzhi=" + value + "\r\n";
         HANDLE handle = CreateFileW(ToWide(SettingsFilePath).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
         DWORD written = 0;
         WriteFile(handle, file.data(), static_cast<DWORD>(file.size()), &written, nullptr);
         CloseHandle(handle);
         return value;
       },
       [](const std::string&) { g_sink = ReadSetting("key").size(); }, ReadSettingOnce},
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
      {"JsonDocument::SetMember",
       [](std::size_t n) {
         const std::string object = JsonObject(n);
         g_mergeTarget.Parse(object);
         return object;
       },
       // Merging an object into one of the same members: each is looked up and replaced.
       [](const std::string& object) { g_sink = g_mergeTarget.SetMember("", object, true); }},
  };
  std::printf("%-24s %10s %12s %12s %8s\n", "routine", "size", "routine ms", "linear ms", "ratio");
  for (const Case& c : cases) {
    for (std::size_t size : {std::size_t{16} << 10, std::size_t{1} << 20}) {
      const std::string input = c.input(size);
      const double routine = Milliseconds([&] { c.run(input); });
      const double scan = Milliseconds([&] { (c.linear ? c.linear : FoldLetters)(input); });
      std::printf("%-24s %10zu %12.3f %12.3f %8.1f\n", c.name, input.size(), routine, scan, routine / scan);
      if (std::string_view(c.name) == "ReadSetting" && ReadSetting("key") != input)
        std::printf("  (the setting read back %zu bytes)\n", ReadSetting("key").size());
    }
  }
  DeleteFileW(ToWide(SettingsFilePath).c_str());
  return 0;
}
