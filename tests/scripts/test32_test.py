#!/usr/bin/env python3
"""The 32-bit phase leaves its run out only where this machine cannot run the road, and fails on a
forced road that the machine cannot run and on every fault of our own making; the library it
preloads into the emulated loader, where the emulator needs it, is told from one that does not
work, and where the emulator does not need it, nothing is preloaded.

    test32_test.py [BUILD_ROOT]

The phase's roads run scripts/lib/test32.sh in a tree of its own, beside stand-ins for the
libraries it sources, Wine and the build tools, each acting as the case's machine. The preloaded
library's check runs for real where BUILD_ROOT holds the unpacked i386 root and emulator (the
emulated road unpacks them); elsewhere it is skipped (exit 77).
"""
import os
import subprocess
import sys
import tempfile
from pathlib import Path

PROJECT = Path(__file__).resolve().parents[2]
SKIPPED = 77

# The machine of a case, in STUB_* variables: KERNEL runs|refuses 32-bit code; WINE32 installed|
# installable|absent; ROOT and EMULATOR unpacked|not; EMULATION runs|none (whether qemu runs a
# 32-bit program); SHIM works|broken; PREFIX ok|fails; WINE32_STARTS yes|no (Wine's own 32-bit
# program, apart from the kernel and the emulator).
DEPS = r"""
kernel_runs_32bit() { [ "$STUB_KERNEL" = runs ]; }
deps_install_wine32() { [ "$STUB_KERNEL" = runs ] && [ "$STUB_WINE32" = installable ] && touch "$WINE32_LOADER"; }
"""
WINE = r"""
BUILD_ROOT=$STUB_DIR/build
WINE32_LOADER=$STUB_DIR/wine32
[ "$STUB_WINE32" = installed ] && touch "$WINE32_LOADER" && chmod +x "$WINE32_LOADER"
wine_ready() { echo wine_ready >>"$STUB_DIR/log"; [ "$STUB_PREFIX" = ok ]; }
display_running() { return 0; }
wine_stop_all() { :; }
winepath_of() { echo "Z:$1"; }
"""
I386_ROOT = r"""
EMULATED_WINE=$STUB_DIR/emulated
i386_root_ready() { [ "$STUB_ROOT" = unpacked ]; }
qemu_i386_ready() { [ "$STUB_EMULATOR" = unpacked ]; }
i386_emulation_ready() { return 0; }
i386_map_shim_check() {
  [ "$STUB_EMULATION" = runs ] || return 2
  [ "$STUB_SHIM" = works ] || return 1
}
i386_prefix_ready() { echo i386_prefix_ready >>"$STUB_DIR/log"; [ "$STUB_PREFIX" = ok ]; }
"""
# Wine: its own 32-bit program answers where the road runs one; a test executable passes.
WINE_EXEC = r"""#!/usr/bin/env bash
if [[ "$1" == *cmd.exe ]]; then
  if [ "$MARLO_32BIT_EMULATED" = 1 ]; then
    [ "$STUB_EMULATION" = runs ] && [ "$STUB_SHIM" = works ] || exit 1
  else
    [ "$STUB_KERNEL" = runs ] || exit 1
  fi
  [ "$STUB_WINE32_STARTS" = yes ] || exit 1
  printf 'x86 AMD64\r\n'
  exit 0
fi
echo "ran $1" >>"$STUB_DIR/log"
echo '[ RUN      ] Stub.Test'
"""
TOOL = "#!/bin/sh\nexit 0\n"

MACHINE = dict(STUB_KERNEL="runs", STUB_WINE32="installed", STUB_ROOT="unpacked", STUB_EMULATOR="unpacked",
               STUB_EMULATION="runs", STUB_SHIM="works", STUB_PREFIX="ok", STUB_WINE32_STARTS="yes")
REFUSING = dict(MACHINE, STUB_KERNEL="refuses", STUB_WINE32="absent")

# name, the machine, MARLO_32BIT_ROAD, exit status, the phase's "==" line that must be printed
CASES = [
    ("the native road where the kernel runs 32-bit code", MACHINE, "", 0, "== 32-bit run: native"),
    ("the emulated road where it refuses", REFUSING, "", 0, "== 32-bit run: emulated"),
    ("native forced on a kernel that refuses, wine32 not installed", REFUSING, "native", 1,
     "== 32-bit run failed: this kernel refuses 32-bit code"),
    ("native forced on a kernel that refuses, wine32 installed", dict(REFUSING, STUB_WINE32="installed"), "native", 1,
     "== 32-bit run failed: this kernel refuses 32-bit code"),
    ("wine32 that cannot be installed", dict(MACHINE, STUB_WINE32="absent"), "", 0,
     "== 32-bit run left out: wine32:i386 could not be installed"),
    ("Wine's 32-bit half that cannot be unpacked", dict(REFUSING, STUB_ROOT="not"), "", 0,
     "== 32-bit run left out: Wine's 32-bit half could not be unpacked"),
    ("the emulator, forced, that cannot be unpacked", dict(MACHINE, STUB_EMULATOR="not"), "emulated", 1,
     "== 32-bit run failed: the user-mode emulator could not be unpacked"),
    ("an emulator that runs no 32-bit program", dict(REFUSING, STUB_EMULATION="none"), "", 0,
     "== 32-bit run left out: the user-mode emulator runs no 32-bit program here"),
    ("Wine's own 32-bit program that does not start", dict(MACHINE, STUB_WINE32_STARTS="no"), "", 0,
     "== 32-bit run left out: Wine starts no 32-bit program here"),
    ("Wine's own 32-bit program that does not start on a forced road", dict(MACHINE, STUB_WINE32_STARTS="no"),
     "native", 1, "== 32-bit run failed: Wine starts no 32-bit program here"),
    ("a preloaded library that does not work", dict(REFUSING, STUB_SHIM="broken"), "", 1,
     "== 32-bit run failed: the library preloaded into the emulated loader"),
    ("a native prefix that could not be made", dict(MACHINE, STUB_PREFIX="fails"), "", 1,
     "== 32-bit run failed: the prefix could not be prepared"),
    ("an emulated prefix that could not be made", dict(REFUSING, STUB_PREFIX="fails"), "", 1,
     "== 32-bit run failed: the prefix could not be prepared"),
]


def make_tree(root):
    lib = root / "scripts" / "lib"
    lib.mkdir(parents=True)
    (lib / "test32.sh").symlink_to(PROJECT / "scripts" / "lib" / "test32.sh")
    for name, text in (("deps.sh", DEPS), ("wine.sh", WINE), ("i386-root.sh", I386_ROOT)):
        (lib / name).write_text(text)
    tools = root / "tools"
    tools.mkdir()
    for path, text in ((lib / "wine-exec", WINE_EXEC), (tools / "cmake", TOOL), (tools / "ctest", TOOL)):
        path.write_text(text)
        path.chmod(0o755)
    build = root / "build"
    for built in ("i686/src/MarloCountdown.exe", "x86_64/tests/app/startup/program_road_tests.exe",
                  "i686-tests/build.ninja"):
        (build / built).parent.mkdir(parents=True, exist_ok=True)
        (build / built).touch()


def roads():
    failures = 0
    for name, machine, road, status, line in CASES:
        with tempfile.TemporaryDirectory() as folder:
            root = Path(folder)
            make_tree(root)
            environment = {key: value for key, value in os.environ.items()
                           if not key.startswith(("MARLO_", "WINE", "STUB_"))}
            environment.update(machine, STUB_DIR=folder, PATH=f"{root / 'tools'}:{os.environ['PATH']}")
            if road:
                environment["MARLO_32BIT_ROAD"] = road
            result = subprocess.run(["bash", str(root / "scripts" / "lib" / "test32.sh")], capture_output=True,
                                    text=True, env=environment, timeout=60)
            lines = [text for text in result.stdout.splitlines() if text.startswith("== ")]
            ran = Path(folder, "log").read_text() if Path(folder, "log").exists() else ""
            # A run that passes has run the program road.
            passed = result.returncode == status and any(text.startswith(line) for text in lines) and \
                (status != 0 or "left out" in line or "program_road_tests" in ran)
            print(f"{'ok  ' if passed else 'FAIL'} {name}")
            if not passed:
                failures += 1
                print(f"  exit {result.returncode}, expected {status} and \"{line}\"\n{result.stdout}{result.stderr}")
    return failures


def preloaded_library(build_root):
    """The real check of the preloaded library. Where the emulator maps MAP_FIXED_NOREPLACE
    elsewhere: the library as built passes; one that maps where the emulator likes, and one the
    emulated loader cannot load, fail (status 1, not 2). Where it keeps the kernel's meaning
    itself, the emulated loader preloads nothing."""
    if not (Path(build_root, "qemu-user/usr/bin/qemu-i386-static").exists() and
            Path(build_root, "i386-root/.project-root").exists()):
        print(f"skipped: no emulator and i386 root unpacked in {build_root}")
        return None
    environment = dict(os.environ, BUILD_ROOT=str(build_root))
    needs = subprocess.run(["bash", "-c", r"""
            set -u
            source scripts/lib/wine.sh
            source scripts/lib/i386-root.sh
            i386_emulation_ready >&2 || exit 10
            i386_emulator_needs_shim >/dev/null 2>&1 && echo needs || echo keeps
            grep -c LD_PRELOAD "$EMULATED_WINE/wine"
        """], cwd=PROJECT, capture_output=True, text=True, env=environment, timeout=120)
    seen = needs.stdout.split()
    if needs.returncode not in (0, 1) or len(seen) != 2:
        print(f"FAIL preloaded library: the emulator was not asked (exit {needs.returncode})\n"
              f"{needs.stdout}{needs.stderr}")
        return 1
    if seen[0] == "keeps":
        passed = seen[1] == "0"
        print(f"{'ok  ' if passed else 'FAIL'} preloaded library: none, the emulator keeps MAP_FIXED_NOREPLACE itself")
        return 0 if passed else 1
    if seen[1] != "1":
        print("FAIL preloaded library: the emulator needs it, and the emulated loader does not preload it")
        return 1
    source = (PROJECT / "scripts" / "lib" / "qemu-map-noreplace.c").read_text()
    hint = source.replace("(void*)result != address", "0")
    assert hint != source, "the library's address test was not found"
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        Path(folder, "hint.c").write_text(hint)
        script = r"""
            set -u
            source scripts/lib/wine.sh
            source scripts/lib/i386-root.sh
            i386_emulation_ready >&2 || exit 10
            libc=$I386_ROOT/lib/i386-linux-gnu/libc.so.6
            flags="-O2 -fPIC -shared -nostdlib -fno-stack-protector"
            gcc -m32 $flags -o "$1/hint.so" "$1/hint.c" "$libc" && gcc $flags -o "$1/wide.so" -x c /dev/null || exit 11
            for shim in "$QEMU_MAP_SHIM" "$1/hint.so" "$1/wide.so"; do
              i386_map_shim_check "$shim" 2>/dev/null
              echo $?
            done
        """
        result = subprocess.run(["bash", "-c", script, "check", folder], cwd=PROJECT, capture_output=True,
                                text=True, env=environment, timeout=120)
    seen = result.stdout.split()
    for name, expected, got in zip(("the library as built", "a library that leaves the address a hint",
                                    "a 64-bit library, which the 32-bit loader leaves out"), ("0", "1", "1"), seen):
        passed = got == expected
        print(f"{'ok  ' if passed else 'FAIL'} preloaded library: {name}")
        failures += not passed
    if result.returncode != 0 or len(seen) != 3:
        failures += 1
        print(f"FAIL preloaded library: the check did not run (exit {result.returncode})\n"
              f"{result.stdout}{result.stderr}")
    return failures


def main(arguments):
    failures = roads()
    library = preloaded_library(arguments[0]) if arguments else None
    failures += library or 0
    if failures:
        return 1
    return SKIPPED if arguments and library is None else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
