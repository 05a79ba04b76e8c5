#!/usr/bin/env python3
"""wine-exec starts again only a process that ended at once with a failure and no output."""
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
esac
"""

# name, plan of the starts, exit status, starts, standard output, whether a note was written
CASES = [
    ("a failed start is started again", "silent:1,ok", 0, 2, "ok\n", True),
    ("three failed starts fail the run", "silent:5,silent:5,silent:5,ok", 5, 3, "", True),
    ("a failure with output is the test's own", "printed:1,ok", 1, 1, "out\n", False),
    ("a success without output stands", "quiet,ok", 0, 1, "", False),
]


def run(plan):
    with tempfile.TemporaryDirectory() as folder:
        stub = Path(folder, "loader")
        stub.write_text(STUB)
        stub.chmod(0o755)
        environment = dict(os.environ, WINE_EXEC_LOADER=str(stub), STUB_DIR=folder, STUB_PLAN=plan)
        result = subprocess.run([str(WINE_EXEC), "program.exe"], capture_output=True, text=True, env=environment)
        return result, int(Path(folder, "count").read_text())


def main():
    failures = 0
    for name, plan, status, starts, stdout, noted in CASES:
        result, counted = run(plan)
        seen = (result.returncode, counted, result.stdout, "starting it again" in result.stderr)
        if seen != (status, starts, stdout, noted):
            failures += 1
            print(f"FAIL {name}: status, starts, output, note {seen}, expected {(status, starts, stdout, noted)}\n"
                  f"{result.stderr}")
        else:
            print(f"ok   {name}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
