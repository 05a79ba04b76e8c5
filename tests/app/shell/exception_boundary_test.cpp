#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/shell/exception_boundary.h"
#include "app/shell/standard_library_throws.h"
#include "support/child_process.h"
#include "support/debug_output_capture.h"

namespace {

TEST(CallGuarded, AnswersTheBodysResultAndRunsNoFallbackWhenNothingIsThrown) {
  test::DebugOutputCapture output;
  int fallbackRuns = 0;
  EXPECT_EQ(CallGuarded("Quiet", [&] { return ++fallbackRuns; }, [] { return 42; }), 42);
  EXPECT_EQ(fallbackRuns, 0);
  EXPECT_EQ(output.Text(), "");
}

TEST(CallGuarded, AnEscapingExceptionIsReportedUnderTheRoutinesNameAndTheFallbackAnswers) {
  test::DebugOutputCapture output;
  EXPECT_EQ(CallGuarded("PaintProcedure", 7, []() -> int { throw std::runtime_error("bad skin"); }), 7);
  EXPECT_EQ(output.Text(), "PaintProcedure: exception escaped: bad skin\n");

  output.Clear();
  int fallbackRuns = 0;
  EXPECT_EQ(CallGuarded("EnumProcedure", [&] { return ++fallbackRuns * 10; }, []() -> int { throw 5; }), 10);
  EXPECT_EQ(fallbackRuns, 1) << "a callable fallback runs only on failure";
  EXPECT_EQ(output.Text(), "EnumProcedure: exception escaped: not a std::exception\n");

  output.Clear();
  RunGuarded("ThreadEntry", [] { throw std::logic_error(std::string(1000, 'x')); });
  const std::string text = output.Text();
  EXPECT_EQ(text.rfind("ThreadEntry: exception escaped: xxx", 0), 0u);
  EXPECT_LT(text.size(), 1000u) << "a long text is cut short";
  EXPECT_EQ(text.back(), '\n');
}

// The containers' and strings' own failures reach the boundary as std::exception with the
// library's text, which is what the report shows.
TEST(RunGuarded, ReportsTheStandardLibrarysOwnFailuresWithTheirText) {
  struct Case {
    void (*fail)();
    const char* report;
  };
  for (const Case& c : {
           Case{[] { (void)std::string("abc").substr(4); },
                "Library: exception escaped: basic_string::substr: __pos (which is 4) > this->size() (which is 3)\n"},
           Case{[] { (void)std::vector<int>(2).at(2); },
                "Library: exception escaped: vector::_M_range_check: __n (which is 2) >= this->size() (which is 2)\n"},
           Case{[] { std::string().reserve(std::string().max_size() + 1); },
                "Library: exception escaped: basic_string::"},
           Case{[] { std::function<void()>()(); }, "Library: exception escaped: bad_function_call"},
           Case{[] { ThrowSystemFailure(-5); }, "Library: exception escaped: system error -5\n"},
           Case{[] { ThrowSystemFailure(10035); }, "Library: exception escaped: system error 10035\n"},
       }) {
    SCOPED_TRACE(c.report);
    test::DebugOutputCapture output;
    RunGuarded("Library", c.fail);
    EXPECT_EQ(output.Text().rfind(c.report, 0), 0u) << output.Text();
  }
}

TEST(Terminate, ReportsTheExceptionThatReachedItAndAborts) {
  struct Case {
    const wchar_t* arguments;
    const char* report;
  };
  for (const Case& c : {Case{L"", "std::terminate: exception escaped: the countdown lost its window\r\n"},
                        Case{L"plain", "std::terminate: called without an exception\r\n"}}) {
    SCOPED_TRACE(c.report);
    test::ChildProcess probe;
    ASSERT_TRUE(probe.Start(test::SiblingExePath(L"terminate_probe.exe"), c.arguments));
    ASSERT_TRUE(probe.Wait(20000));
    EXPECT_EQ(probe.ExitCode(), 3u) << "the exit code of abort";
    EXPECT_EQ(probe.Output().rfind(c.report, 0), 0u) << probe.Output();
  }
}

}  // namespace
