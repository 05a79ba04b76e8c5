// Ends through std::terminate, with an exception that left a noexcept function or with none,
// and prints what the exception boundary reports.
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>

#include "app/shell/exception_boundary.h"

namespace {

void Print(const char* line) {
  std::fputs(line, stdout);
  std::fflush(stdout);  // abort flushes nothing
}

void Fail() { throw std::runtime_error("the countdown lost its window"); }

void CannotFail() noexcept { Fail(); }

}  // namespace

int main(int argc, char** argv) {
  SetDebugOutputForTesting(&Print);
  if (argc > 1 && std::strcmp(argv[1], "plain") == 0) std::terminate();
  CannotFail();
  std::puts("not terminated");
  return 0;
}
