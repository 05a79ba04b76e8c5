#!/usr/bin/env bash
# The 32-bit phase of the test command. Where the kernel runs 32-bit code, Wine's 32-bit loader
# runs the whole-program tests against the shipped program (build/i686/src/MarloCountdown.exe)
# and a 32-bit build of the library's tests that exercise what differs at 32 bits: window
# procedures, timers, threads, exceptions that meet system frames, and layout arithmetic.
# Elsewhere one line says that the run is left out, and the phase passes.
# Needs the 32-bit program built; starts the project's display and Wine when they are not up.
set -uo pipefail
PROJECT_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$PROJECT_ROOT"
source scripts/lib/deps.sh
source scripts/lib/wine.sh

# The chosen executables: exceptions in every kind of system callback; threads, waits, the
# message loop and the terminate report; the library's window procedure, control timers, the
# method thunk's floating-point control word and element geometry; form placement and
# layout; the shipped program's start and its use from outside (they name it through
# MARLO_PROGRAM_UNDER_TEST).
readonly TEST32_SET="callback_boundaries_tests;shell_tests;ui_core_tests;ui_forms_tests;startup_tests;program_use_tests"
readonly TEST32_BUILD=$BUILD_ROOT/i686-tests
readonly SHIPPED_PROGRAM=$BUILD_ROOT/i686/src/MarloCountdown.exe

if ! kernel_runs_32bit; then
  echo "== 32-bit run left out: this machine's kernel refuses 32-bit code (the 32-bit program is built, not run)"
  exit 0
fi
[ -x "$WINE32_LOADER" ] || deps_install_wine32 || { echo "wine32:i386 could not be installed" >&2; exit 1; }
[ -f "$SHIPPED_PROGRAM" ] || { echo "$SHIPPED_PROGRAM is not built" >&2; exit 1; }

echo "== Building the 32-bit tests"
started=$SECONDS
if [ ! -f "$TEST32_BUILD/build.ninja" ]; then
  # The shipped build's toolchain and build type, so that the tests see the product's code.
  cmake -S "$PROJECT_ROOT" -B "$TEST32_BUILD" -G Ninja --log-level=WARNING \
    -DCMAKE_TOOLCHAIN_FILE="$PROJECT_ROOT/cmake/toolchains/i686-w64-mingw32.cmake" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$PROJECT_ROOT/scripts/lib/wine-exec32" \
    -DPROJECT_TEST_SET="$TEST32_SET" >/dev/null || exit 1
fi
# shellcheck disable=SC2046
cmake --build "$TEST32_BUILD" --target $(echo "$TEST32_SET" | tr ';' ' ') || exit 1
echo "built in $((SECONDS - started)) s"

wine_ready "$BUILD_ROOT/x86_64/tests/support/wine_keeper.exe" || exit 1
# The kernel may run 32-bit code and Wine still start no 32-bit program (a prefix without its
# 32-bit half, a loader that cannot map): then the run is left out as well.
if ! scripts/lib/wine-exec32 "$TEST32_BUILD/tests/app/settings/callback_boundaries_tests.exe" --gtest_list_tests \
     >/dev/null 2>&1; then
  echo "== 32-bit run left out: Wine's 32-bit loader starts no 32-bit program here"
  exit 0
fi

echo "== Running the 32-bit tests (the program under test: $SHIPPED_PROGRAM)"
started=$SECONDS
MARLO_PROGRAM_UNDER_TEST=$(winepath_of "$SHIPPED_PROGRAM")
export MARLO_PROGRAM_UNDER_TEST
ctest --test-dir "$TEST32_BUILD" --output-on-failure --timeout 300 -j "$(( ($(nproc) + 1) / 2 ))" 2>&1 \
  | grep -v -E '^(Internal ctest changing into directory|Test project )'
status=${PIPESTATUS[0]}
echo "ran in $((SECONDS - started)) s"
exit "$status"
