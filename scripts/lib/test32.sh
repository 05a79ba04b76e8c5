#!/usr/bin/env bash
# The 32-bit phase of the test command: the shipped program (build/i686/src/MarloCountdown.exe)
# run on this machine. One line says which road runs:
#  - native, where the kernel runs 32-bit code: Debian's wine32 runs a 32-bit build of the tests
#    that exercise what differs at 32 bits (window procedures, timers, threads, exceptions that
#    meet system frames, layout arithmetic) and the shipped program's whole-program tests;
#  - emulated, where it refuses: Wine's 32-bit half and qemu-i386, unpacked from Debian's packages
#    into the build folder (scripts/lib/i386-root.sh), start 32-bit programs from the 64-bit
#    tests, and run the callback boundaries' exception test and the update's signature check of
#    the 32-bit build, each executable whole in one process.
# On both roads the 64-bit program road (tests/app/startup/program_road_test.cpp) drives the
# shipped program through every library it loads at first need and compares each step's picture
# with the 64-bit program's; its update runs through a 32-bit build of the update probe. Both
# roads' 32-bit tests are built on every machine, so that a 32-bit compile error fails anywhere.
# Whether this machine starts a 32-bit program is asked of Wine's own 32-bit cmd.exe; only where
# it cannot (or Wine's 32-bit half or the emulator cannot be had, or the emulator runs no 32-bit
# program) one line says that the run is left out, and the phase passes. Every failure of our own
# making fails it: the prefix we make, the library we preload into the emulated loader, and every
# test. MARLO_32BIT_ROAD=emulated (or native) takes that road whatever the kernel runs; a forced
# road that this machine cannot run fails with a line that says why. Needs the 32-bit program and
# the 64-bit test build; each part prints its time.
set -uo pipefail
PROJECT_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$PROJECT_ROOT"
source scripts/lib/deps.sh

case ${MARLO_32BIT_ROAD:-} in
  native | emulated) road=$MARLO_32BIT_ROAD ;;
  "") if kernel_runs_32bit; then road=native; else road=emulated; fi ;;
  *) echo "MARLO_32BIT_ROAD is native, emulated or unset, not \"$MARLO_32BIT_ROAD\"" >&2; exit 1 ;;
esac
# The emulated road has a display, prefix and server of its own: its prefix is set up through the
# emulated loader.
[ "$road" = emulated ] && export WINE_SESSION=i686-emulated MARLO_32BIT_EMULATED=1
source scripts/lib/wine.sh
source scripts/lib/i386-root.sh

# The chosen executables of the native road's 32-bit build: exceptions in every kind of system
# callback; threads, waits, the message loop and the terminate report; the library's window
# procedure, control timers, the method thunk's floating-point control word and element
# geometry; form placement and layout; the shipped program's start and its use from outside
# (they name it through MARLO_PROGRAM_UNDER_TEST).
readonly TEST32_SET="callback_boundaries_tests;shell_tests;ui_core_tests;ui_forms_tests;startup_tests;program_use_tests"
readonly TEST32_BUILD=$BUILD_ROOT/i686-tests
readonly SHIPPED_PROGRAM=$BUILD_ROOT/i686/src/MarloCountdown.exe
readonly TESTS64=$BUILD_ROOT/x86_64/tests
readonly KEEPER=$BUILD_ROOT/x86_64/tests/support/wine_keeper.exe

# part <title> <command...>: one part of the phase, with its time.
part() {
  local title=$1 started=$SECONDS status
  shift
  "$@"
  status=$?
  echo "-- $title: $((SECONDS - started)) s"
  return $status
}

failed() {
  echo "== 32-bit run failed: $1"
  exit 1
}

# cannot_run <why>: this machine cannot run the road. A forced road fails: it was asked for.
cannot_run() {
  [ -n "${MARLO_32BIT_ROAD:-}" ] && failed "$1, and MARLO_32BIT_ROAD=$MARLO_32BIT_ROAD asks for the $road road"
  echo "== 32-bit run left out: $1"
  exit 0
}

build_test32() {
  if [ ! -f "$TEST32_BUILD/build.ninja" ]; then
    # The shipped build's toolchain and build type, so that the tests see the product's code.
    cmake -S "$PROJECT_ROOT" -B "$TEST32_BUILD" -G Ninja --log-level=WARNING \
      -DCMAKE_TOOLCHAIN_FILE="$PROJECT_ROOT/cmake/toolchains/i686-w64-mingw32.cmake" \
      -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_CROSSCOMPILING_EMULATOR="$PROJECT_ROOT/scripts/lib/wine-exec32" \
      -DPROJECT_TEST_SET="$TEST32_SET" >/dev/null || return 1
  fi
  cmake --build "$TEST32_BUILD" --target "$@"
}

# Wine's own loader of the road: the 32-bit one natively, the emulated road's copy of wine64
# (whose "wine" beside it runs the 32-bit loader under the emulator).
run_exe() {
  if [ "$road" = native ]; then
    scripts/lib/wine-exec "$@"
  else
    WINE_EXEC_LOADER=$EMULATED_WINE/wine64 scripts/lib/wine-exec "$@"
  fi
}

[ -f "$SHIPPED_PROGRAM" ] || { echo "$SHIPPED_PROGRAM is not built" >&2; exit 1; }
[ -f "$TESTS64/app/startup/program_road_tests.exe" ] || { echo "the 64-bit test build is not built" >&2; exit 1; }

if [ "$road" = native ]; then
  # Wine's 32-bit loader may be installed all the same (a machine moved, a kernel set to refuse).
  kernel_runs_32bit || cannot_run "this kernel refuses 32-bit code"
  [ -x "$WINE32_LOADER" ] || deps_install_wine32 || cannot_run "wine32:i386 could not be installed"
else
  part "Unpacking Wine's 32-bit half" i386_root_ready || cannot_run "Wine's 32-bit half could not be unpacked"
  part "Unpacking the emulator" qemu_i386_ready || cannot_run "the user-mode emulator could not be unpacked"
  # Its compiler is one of the command's dependencies: a library that does not build is a fault.
  part "Preparing the emulated loader" i386_emulation_ready || failed "the emulated loader could not be prepared"
  # Before the prefix, which the emulated loader sets up: a library that does not work would leave
  # the prefix without its 32-bit half, and Wine's own 32-bit program unstarted.
  part "Checking the preloaded library" i386_map_shim_check
  case $? in
    0) ;;
    2) cannot_run "the user-mode emulator runs no 32-bit program here" ;;
    *) failed "the library preloaded into the emulated loader (scripts/lib/qemu-map-noreplace.c) does not work" ;;
  esac
fi

# Every test executable and benchmark is built for 32 bits on both roads, whichever of them this
# road runs: the 32-bit compiler refuses what the 64-bit one lets through.
part "Building the 32-bit tests" build_test32 all || failed "the 32-bit tests did not build"

started_display=0
display_running || started_display=1
stop_session() { [ "$started_display" = 1 ] && wine_stop_all; }
trap stop_session EXIT
if [ "$road" = native ]; then
  part "Preparing the prefix" wine_ready "$KEEPER" || failed "the prefix could not be prepared"
else
  part "Preparing the prefix" i386_prefix_ready "$KEEPER" || failed "the prefix could not be prepared"
fi
# Wine may start no 32-bit program all the same (a prefix without its 32-bit half, a loader
# that cannot map): a program of Wine's own, not ours, tells, so that no fault of our code can
# leave the run out. A 32-bit process sees the machine's width in PROCESSOR_ARCHITEW6432.
machine_starts_32bit() {
  local answer
  answer=$(run_exe 'C:\windows\syswow64\cmd.exe' /c 'echo %PROCESSOR_ARCHITECTURE% %PROCESSOR_ARCHITEW6432%' 2>/dev/null |
    tr -d '\r')
  [ "$answer" = "x86 AMD64" ]
}
part "Starting Wine's own 32-bit program" machine_starts_32bit || cannot_run "Wine starts no 32-bit program here"
if [ -n "${MARLO_32BIT_ROAD:-}" ]; then
  echo "== 32-bit run: $road (MARLO_32BIT_ROAD)"
elif [ "$road" = native ]; then
  echo "== 32-bit run: native (this kernel runs 32-bit code; Debian's wine32)"
else
  echo "== 32-bit run: emulated (this kernel refuses 32-bit code; qemu-i386 runs Wine's 32-bit loader)"
fi

# The tests start these, and check that what they started is 32-bit.
MARLO_PROGRAM_UNDER_TEST=$(winepath_of "$SHIPPED_PROGRAM")
MARLO_UPDATE_PROBE_UNDER_TEST=$(winepath_of "$TEST32_BUILD/tests/net/update_probe.exe")
MARLO_PROGRAM_WIDTH=32
export MARLO_PROGRAM_UNDER_TEST MARLO_UPDATE_PROBE_UNDER_TEST MARLO_PROGRAM_WIDTH
echo "   the program under test: $SHIPPED_PROGRAM"
# run_selected <exe> --gtest_filter=...: a filter that selects no test (the tests renamed) fails.
run_selected() {
  local output status
  output=$(run_exe "$@")
  status=$?
  printf '%s\n' "$output"
  if ! grep -q '^\[ RUN      \]' <<<"$output"; then
    echo "$1: $2 selects no test" >&2
    return 1
  fi
  return $status
}

status=0
if [ "$road" = native ]; then
  ctest_32() {
    ctest --test-dir "$TEST32_BUILD" --output-on-failure --no-tests=error --timeout 300 -j "$(( ($(nproc) + 1) / 2 ))" 2>&1 \
      | grep -v -E '^(Internal ctest changing into directory|Test project )'
    return "${PIPESTATUS[0]}"
  }
  part "The 32-bit tests" ctest_32 || status=1
else
  part "The 32-bit callback boundaries" run_exe "$TEST32_BUILD/tests/app/settings/callback_boundaries_tests.exe" ||
    status=1
  # The update's signature check and version read (crypt32, wintrust) in 32-bit code; its
  # download is left out below.
  part "The 32-bit update check" run_selected "$TEST32_BUILD/tests/net/net_tests.exe" \
    '--gtest_filter=SelfUpdate.EachKind*:SelfUpdate.OnlyThe*:SelfUpdate.TheGoodFile*:ExecutableVersion.*:FinishSelfUpdate.*' ||
    status=1
  part "The program's start" run_exe "$TESTS64/app/startup/startup_tests.exe" || status=1
  part "The program used from outside" run_exe "$TESTS64/app/startup/program_use_tests.exe" || status=1
fi
part "The program road" run_exe "$TESTS64/app/startup/program_road_tests.exe" || status=1
exit "$status"
