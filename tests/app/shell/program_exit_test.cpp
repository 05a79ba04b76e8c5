#include <gtest/gtest.h>

#include "support/child_process.h"

namespace {

TEST(ProgramExit, ShutdownRunsOnceFromDeepInsideAHandlerAndTheFirstCodeWins) {
  test::ChildProcess probe;
  ASSERT_TRUE(probe.Start(test::SiblingExePath(L"exit_probe.exe")));
  ASSERT_TRUE(probe.Wait(20000));
  EXPECT_EQ(probe.ExitCode(), 7u);
  EXPECT_EQ(probe.Output(), "shutdown\r\n");
}

TEST(ProgramExit, PlainExitRunsTheShutdownAndEndsWithItsCode) {
  test::ChildProcess probe;
  ASSERT_TRUE(probe.Start(test::SiblingExePath(L"exit_probe.exe"), L"plain"));
  ASSERT_TRUE(probe.Wait(20000));
  EXPECT_EQ(probe.ExitCode(), 0u);
  EXPECT_EQ(probe.Output(), "shutdown\r\n");
}

// A worker inside a device may not be cut off by the process's end: the end signals it and
// waits for it before the shut-down, and lets go of one that does not end within its limit.
TEST(ProgramExit, StopsTheWorkersBeforeTheShutdownAndLetsGoOfOneThatStaysPastItsLimit) {
  test::ChildProcess probe;
  ASSERT_TRUE(probe.Start(test::SiblingExePath(L"exit_probe.exe"), L"workers"));
  ASSERT_TRUE(probe.Wait(20000));
  EXPECT_EQ(probe.ExitCode(), 0u);
  EXPECT_EQ(probe.Output(), "the worker stopped\r\nshutdown, a later worker refused\r\n");
}

TEST(Program, EndsWithCodeZeroAfterAnOrderlyExit) {
  test::ChildProcess program;
  ASSERT_TRUE(program.Start(test::ProgramExePath()));
  ASSERT_TRUE(program.PostQuit());
  ASSERT_TRUE(program.Wait(20000));
  EXPECT_EQ(program.ExitCode(), 0u);
}

}  // namespace
