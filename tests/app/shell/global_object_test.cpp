#include "app/shell/global_object.h"

#include <gtest/gtest.h>

#include <string>

#include "support/child_process.h"

namespace {

struct Outcome {
  DWORD exitCode = 0;
  std::string output;
};

Outcome RunProbe(const wchar_t* how) {
  test::ChildProcess probe;
  EXPECT_TRUE(probe.Start(test::SiblingExePath(L"global_object_probe.exe"), how));
  EXPECT_TRUE(probe.Wait(20000));
  return {probe.ExitCode(), probe.Output()};
}

TEST(GlobalObject, AUseOutsideItsLifetimeStopsTheProcessNamingTheObject) {
  struct Case {
    const wchar_t* how;
    const char* message;
  } cases[] = {
      {L"before", "fatal: {anonymous}::ProbeSettings used before its creation\n"},
      {L"after", "fatal: {anonymous}::ProbeSettings used after its destruction\n"},
      {L"named", "fatal: Greeting used before its creation\n"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = RunProbe(c.how);
    EXPECT_EQ(outcome.exitCode, kExitGlobalObjectMisuse) << c.message;
    EXPECT_EQ(outcome.output, c.message) << "nothing after the use runs";
  }
}

TEST(GlobalObject, AUseWithinItsLifetimeRunsNormally) {
  const Outcome outcome = RunProbe(L"");
  EXPECT_EQ(outcome.exitCode, 0u);
  EXPECT_EQ(outcome.output, "5 hello\r\n");
}

}  // namespace
