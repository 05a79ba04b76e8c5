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

TEST(Program, EndsWithCodeZeroAfterAnOrderlyExit) {
  test::ChildProcess program;
  ASSERT_TRUE(program.Start(test::ProgramExePath()));
  ASSERT_TRUE(program.PostQuit());
  ASSERT_TRUE(program.Wait(20000));
  EXPECT_EQ(program.ExitCode(), 0u);
}

}  // namespace
