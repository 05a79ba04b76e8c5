#!/usr/bin/env python3
"""wine-exec starts again only a process that ended at once with a failure and no output, and fails a run
that crashed or a test program's run that ended without gtest's summary line, whatever its status."""
import os
import subprocess
import sys
import tempfile
from pathlib import Path

WINE_EXEC = Path(__file__).resolve().parents[2] / "scripts" / "lib" / "wine-exec"

# A loader in place of Wine's: each start takes the next step of the plan and counts itself.
STUB = r"""#!/usr/bin/env bash
count=$(( $(cat "$STUB_DIR/count" 2>/dev/null || echo 0) + 1 ))
echo "$count" >"$STUB_DIR/count"
IFS=, read -ra plan <<<"$STUB_PLAN"
step=${plan[$((count - 1))]}
case "$step" in
  silent:*) exit "${step#silent:}" ;;
  printed:*) echo out; echo err >&2; exit "${step#printed:}" ;;
  quiet) exit 0 ;;
  ok) echo ok; exit 0 ;;
  crashed) echo "wine: Unhandled page fault on read access to 0000000001100000 at address 000000007BC2, starting debugger..." >&2; exit 0 ;;
  emulator-crashed) echo "qemu: uncaught target signal 11 (Segmentation fault) - core dumped" >&2; exit 0 ;;
  gtest-cut) echo "[==========] Running 8 tests from 1 test suite."; echo "[ RUN      ] Download.Hostile"; exit 0 ;;
  gtest-whole) echo "[==========] Running 1 test from 1 test suite."
    echo "[==========] 1 test from 1 test suite ran. (5 ms total)"; echo "[  PASSED  ] 1 test."; exit 0 ;;
  listed) echo "Download."; echo "  Hostile"; exit 0 ;;
esac
"""

# name, plan of the starts, exit status, starts, standard output, whether a note was written, the arguments
CASES = [
    ("a failed start is started again", "silent:1,ok", 0, 2, "ok\n", True, ["program.exe"]),
    ("three failed starts fail the run", "silent:5,silent:5,silent:5,ok", 5, 3, "", True, ["program.exe"]),
    ("a failure with output is the test's own", "printed:1,ok", 1, 1, "out\n", False, ["program.exe"]),
    ("a success without output stands", "quiet,ok", 0, 1, "", False, ["program.exe"]),
    ("a crash that ended with 0 fails", "crashed", 1, 1, "", True, ["program.exe"]),
    ("a crash of the emulated loader fails", "emulator-crashed", 1, 1, "", True, ["program.exe"]),
    ("a test cut short fails", "gtest-cut", 1, 1, None, True, ["net_tests.exe", "--gtest_filter=Download.*"]),
    ("a test program cut short without options fails", "gtest-cut", 1, 1, None, True, ["net_tests.exe"]),
    ("a whole test run stands", "gtest-whole", 0, 1, None, False, ["net_tests.exe", "--gtest_filter=A.B"]),
    ("a test listing has no summary", "listed", 0, 1, "Download.\n  Hostile\n", False,
     ["net_tests.exe", "--gtest_list_tests"]),
    ("a program that is no test needs none", "ok", 0, 1, "ok\n", False, ["parser_fuzz.exe", "--seconds", "20"]),
]


def run(plan, arguments):
    with tempfile.TemporaryDirectory() as folder:
        stub = Path(folder, "loader")
        stub.write_text(STUB)
        stub.chmod(0o755)
        environment = dict(os.environ, WINE_EXEC_LOADER=str(stub), STUB_DIR=folder, STUB_PLAN=plan)
        result = subprocess.run([str(WINE_EXEC), *arguments], capture_output=True, text=True, env=environment)
        return result, int(Path(folder, "count").read_text())


def main():
    failures = 0
    for name, plan, status, starts, stdout, noted, arguments in CASES:
        result, counted = run(plan, arguments)
        if stdout is None:
            stdout = result.stdout  # the test program's output, passed on as it came
        seen = (result.returncode, counted, result.stdout, "wine-exec:" in result.stderr)
        if seen != (status, starts, stdout, noted):
            failures += 1
            print(f"FAIL {name}: status, starts, output, note {seen}, expected {(status, starts, stdout, noted)}\n"
                  f"{result.stderr}")
        else:
            print(f"ok   {name}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
