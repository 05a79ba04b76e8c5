// How long the settings document takes to load a megabyte-sized file of each hard shape,
// against the bare work of any line reader (cutting the same bytes into lines and copying
// them) measured in the same run. Prints the times and their ratio; run by hand, not a test.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ui/core/ini_document.h"
#include "ui/core/large_ini_samples.h"

namespace {

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

template <class Work>
double BestOf(int runs, Work work) {
  double best = 1e30;
  for (int run = 0; run < runs; ++run) {
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    work();
    QueryPerformanceCounter(&end);
    best = std::min(best, Seconds(start, end));
  }
  return best;
}

// The lines of the text copied out one by one: the least a line-based parser does.
size_t CutIntoLines(const std::string& text) {
  size_t total = 0;
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    total += line.size();
    start = end + 2;
  }
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 3;
  std::printf("%-28s %10s %10s %8s\n", "1 MB file", "load ms", "lines ms", "ratio");
  for (const test::LargeIniSample& sample : test::LargeIniSamples()) {
    const IniDocument::Bytes bytes(sample.text.begin(), sample.text.end());
    size_t sink = 0;
    const double load = BestOf(runs, [&] {
      IniDocument document;
      document.LoadBytes(bytes);
      sink += document.GetSectionNames();
    });
    const double lines = BestOf(runs, [&] { sink += CutIntoLines(sample.text); });
    std::printf("%-28s %10.1f %10.1f %8.1f\n", sample.name, load * 1000, lines * 1000, load / lines);
    volatile size_t kept = sink;  // so that neither measured work is left out
    (void)kept;
  }
  return 0;
}
