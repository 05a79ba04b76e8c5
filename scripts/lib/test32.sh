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
# with the 64-bit program's; its update runs through a 32-bit build of the update probe. Where
# neither road can start a 32-bit program, one line says that the run is left out, and the phase
# passes. Needs the 32-bit program and the 64-bit test build; each part prints its time.
set -uo pipefail
PROJECT_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$PROJECT_ROOT"
source scripts/lib/deps.sh

if kernel_runs_32bit; then road=native; else road=emulated; fi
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

left_out() {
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
  [ -x "$WINE32_LOADER" ] || deps_install_wine32 || left_out "wine32:i386 could not be installed"
else
  part "Unpacking Wine's 32-bit half" i386_root_ready || left_out "Wine's 32-bit half could not be unpacked"
  part "Unpacking the emulator" eval 'qemu_i386_ready && i386_emulation_ready' ||
    left_out "the user-mode emulator could not be unpacked"
fi

if [ "$road" = native ]; then
  # shellcheck disable=SC2046
  part "Building the 32-bit tests" build_test32 $(echo "$TEST32_SET" | tr ';' ' ') update_probe || exit 1
else
  part "Building the 32-bit tests" build_test32 callback_boundaries_tests net_tests update_probe || exit 1
fi

started_display=0
display_running || started_display=1
stop_session() { [ "$started_display" = 1 ] && wine_stop_all; }
trap stop_session EXIT
if [ "$road" = native ]; then
  part "Preparing the prefix" wine_ready "$KEEPER" || exit 1
else
  part "Preparing the prefix" i386_prefix_ready "$KEEPER" || exit 1
fi
# Wine may start no 32-bit program all the same (a prefix without its 32-bit half, a loader
# that cannot map): then the run is left out as well.
run_exe "$TEST32_BUILD/tests/app/settings/callback_boundaries_tests.exe" --gtest_list_tests >/dev/null 2>&1 ||
  left_out "Wine starts no 32-bit program here"
if [ "$road" = native ]; then
  echo "== 32-bit run: native (this kernel runs 32-bit code; Debian's wine32)"
else
  echo "== 32-bit run: emulated (this kernel refuses 32-bit code; qemu-i386 runs Wine's 32-bit loader)"
fi

MARLO_PROGRAM_UNDER_TEST=$(winepath_of "$SHIPPED_PROGRAM")
MARLO_UPDATE_PROBE_UNDER_TEST=$(winepath_of "$TEST32_BUILD/tests/net/update_probe.exe")
export MARLO_PROGRAM_UNDER_TEST MARLO_UPDATE_PROBE_UNDER_TEST
echo "   the program under test: $SHIPPED_PROGRAM"
status=0
if [ "$road" = native ]; then
  ctest_32() {
    ctest --test-dir "$TEST32_BUILD" --output-on-failure --timeout 300 -j "$(( ($(nproc) + 1) / 2 ))" 2>&1 \
      | grep -v -E '^(Internal ctest changing into directory|Test project )'
    return "${PIPESTATUS[0]}"
  }
  part "The 32-bit tests" ctest_32 || status=1
else
  part "The 32-bit callback boundaries" run_exe "$TEST32_BUILD/tests/app/settings/callback_boundaries_tests.exe" ||
    status=1
  # The update's signature check and version read (crypt32, wintrust) in 32-bit code; its
  # download is left out below.
  part "The 32-bit update check" run_exe "$TEST32_BUILD/tests/net/net_tests.exe" \
    '--gtest_filter=SelfUpdate.EachKind*:SelfUpdate.OnlyThe*:SelfUpdate.TheGoodFile*:ExecutableVersion.*:FinishSelfUpdate.*' ||
    status=1
  part "The program's start" run_exe "$TESTS64/app/startup/startup_tests.exe" || status=1
  part "The program used from outside" run_exe "$TESTS64/app/startup/program_use_tests.exe" || status=1
fi
part "The program road" run_exe "$TESTS64/app/startup/program_road_tests.exe" || status=1
exit "$status"
