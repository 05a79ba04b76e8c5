#!/usr/bin/env python3
"""check-imports passes the program as built and fails on each fault planted in a copy of it.

    check_imports_test.py PROGRAM.exe REFERENCE_DLL_FOLDER
"""
import importlib.machinery
import importlib.util
import struct
import subprocess
import sys
import tempfile
from pathlib import Path

CHECK = Path(__file__).resolve().parents[2] / "scripts" / "check-imports"


def load_checker():
    loader = importlib.machinery.SourceFileLoader("check_imports", str(CHECK))
    module = importlib.util.module_from_spec(importlib.util.spec_from_loader("check_imports", loader))
    loader.exec_module(module)
    return module


checker = load_checker()


def delayed_slot(program, name):
    """The file offset of a delayed function's address slot."""
    for at in program.delay_descriptors():
        attributes, _, _, address_table, name_table = struct.unpack_from("<IIIII", program.data, at)
        base = 0 if attributes & 1 else program.image_base
        for slot, entry, _ in program.thunk_entries(name_table - base):
            if entry == name:
                return program.offset(address_table - base + slot)
    raise LookupError(name)


def imported_name(program, dll, name):
    """The file offset of an imported name's text."""
    for at in program.delay_descriptors():
        if program.text_at(struct.unpack_from("<I", program.data, at + 4)[0]).lower() == dll:
            table = struct.unpack_from("<I", program.data, at + 16)[0]
            for _, entry, _ in program.thunk_entries(table):
                if entry == name:
                    return program.data.index(name.encode() + b"\0", program.offset(table))
    raise LookupError(name)


def zero_slot(data, program):
    at = delayed_slot(program, "InitCommonControlsEx")
    data[at:at + (8 if program.wide else 4)] = bytes(8 if program.wide else 4)


def slot_into_data(data, program):
    at = delayed_slot(program, "mciSendStringW")
    data_section = next(section for section in program.sections if section[0] == ".data")
    value = program.image_base + data_section[1]
    data[at:at + (8 if program.wide else 4)] = value.to_bytes(8 if program.wide else 4, "little")


def rename(new):
    def plant(data, program):
        at = imported_name(program, "comctl32.dll", "InitCommonControlsEx")
        data[at:at + len(new)] = new.encode()
    return plant


# name, what is planted in the copy, the fault line expected (None: the program as built passes)
CASES = [
    ("the program as built", None, None),
    ("a delay-load slot left at 0", zero_slot, "delay-load slot of comctl32.dll InitCommonControlsEx is 0"),
    ("a slot that points into data", slot_into_data, "outside the program's code"),
    ("a name the DLL does not export", rename("InitCommonControlsEy"), "InitCommonControlsEy: not exported"),
    ("a decorated name", rename("InitCommonControls@4"), "InitCommonControls@4: a decorated name"),
]


def main(program_path, references):
    failures = 0
    program = checker.PeFile(program_path)
    with tempfile.TemporaryDirectory() as folder:
        for name, plant, expected in CASES:
            data = bytearray(program.data)
            if plant:
                plant(data, program)
            copy = Path(folder, "program.exe")
            copy.write_bytes(data)
            result = subprocess.run([str(CHECK), str(copy), references], capture_output=True, text=True)
            passed = result.returncode == 0 if expected is None else result.returncode == 1 and expected in result.stdout
            print(f"{'ok  ' if passed else 'FAIL'} {name}")
            if not passed:
                failures += 1
                print(result.stdout + result.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:3]))
