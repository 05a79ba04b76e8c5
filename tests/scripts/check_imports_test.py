#!/usr/bin/env python3
"""check-imports passes the program as built and fails on each fault planted in a copy of it.

    check_imports_test.py PROGRAM.exe REFERENCE_DLL_FOLDER [PROGRAM.exe REFERENCE_DLL_FOLDER ...]

Each program of its width (the 32-bit product and the 64-bit build's program).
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


def descriptor_of(program, dll):
    """The file offset of a DLL's delay-load descriptor."""
    for at in program.delay_descriptors():
        if program.text_at(struct.unpack_from("<I", program.data, at + 4)[0]).lower() == dll:
            return at
    raise LookupError(dll)


def slot_value(program, name):
    at = delayed_slot(program, name)
    return program.data[at:at + (8 if program.wide else 4)]


def set_slot(data, program, name, value):
    at = delayed_slot(program, name)
    data[at:at + len(value)] = value


def another_functions_stub(data, program):
    """The ringtone's function given the common controls' loading stub: its first call would run
    InitCommonControlsEx."""
    set_slot(data, program, "mciSendStringW", slot_value(program, "InitCommonControlsEx"))


def slots_swapped(data, program):
    """Two slots of one DLL swapped: each stub passes its own DLL's descriptor, but loads the other's slot."""
    first, second = slot_value(program, "ChooseColorA"), slot_value(program, "GetOpenFileNameA")
    set_slot(data, program, "ChooseColorA", second)
    set_slot(data, program, "GetOpenFileNameA", first)


def slot_at_entry_point(data, program):
    """A slot that holds the program's entry point: code, but no loading stub."""
    value = program.image_base + program.entry
    set_slot(data, program, "ChooseColorA", value.to_bytes(8 if program.wide else 4, "little"))


def stub_to_another_thunk(data, program):
    """The ringtone function's own stub, its jump moved to comctl32's thunk: it loads its own slot,
    but the helper loads comctl32.dll for it."""
    def stub_of(name):
        return int.from_bytes(slot_value(program, name), "little") - program.image_base
    stub, other = stub_of("mciSendStringW"), stub_of("InitCommonControlsEx")
    _, other_thunk = program.delay_stub(other)
    jump_end = stub + checker.STUBS[program.wide][1]
    data[program.offset(jump_end - 4):program.offset(jump_end)] = struct.pack("<i", other_thunk - jump_end)


def thunk_calling_entry_point(data, program):
    """The ringtone DLL's thunk made to call the entry point in place of the delay helper."""
    operand, operand_end = descriptor_operand(program, "winmm.dll")
    call_end = operand_end + 5  # the call's displacement follows the descriptor operand and the call's opcode
    data[program.offset(call_end - 4):program.offset(call_end)] = struct.pack("<i", program.entry - call_end)


def import_by_ordinal(references):
    """A plain import of kernel32 made an import by the ordinal under which the DLL exports its name."""
    def plant(data, program):
        exported = checker.PeFile(Path(references, "kernel32.dll")).exports()[0]
        header = struct.unpack_from("<I", program.data, 0x3C)[0]
        directories = header + 24 + (112 if program.wide else 96)
        rva = struct.unpack_from("<I", program.data, directories + 8)[0]
        size = 8 if program.wide else 4
        while True:
            original, _, _, name_rva, first = struct.unpack_from("<IIIII", program.data, program.offset(rva))
            if program.text_at(name_rva).lower() == "kernel32.dll":
                break
            rva += 20
        _, name, _ = program.thunk_entries(original)[0]
        value = (1 << (size * 8 - 1)) | exported[name]
        for table in (original, first):
            at = program.offset(table)
            data[at:at + size] = value.to_bytes(size, "little")
    return plant


def zero_slot(data, program):
    at = delayed_slot(program, "InitCommonControlsEx")
    data[at:at + (8 if program.wide else 4)] = bytes(8 if program.wide else 4)


def slot_into_data(data, program):
    at = delayed_slot(program, "mciSendStringW")
    data_section = next(section for section in program.sections if section[0] == ".data")
    value = program.image_base + data_section[1]
    data[at:at + (8 if program.wide else 4)] = value.to_bytes(8 if program.wide else 4, "little")


def every_slot_zero_and_stamped(data, program):
    """Every delay-load slot at 0, and each descriptor's time stamp set: no longer a descriptor as
    GNU ld writes one, so a scan that skips it finds nothing wrong with the slots."""
    for at in program.delay_descriptors():
        attributes, _, _, address_table, name_table = struct.unpack_from("<IIIII", program.data, at)
        size = 8 if program.wide else 4
        for slot, _, _ in program.thunk_entries(name_table):
            offset = program.offset(address_table + slot)
            data[offset:offset + size] = bytes(size)
        data[at + 28:at + 32] = (1).to_bytes(4, "little")


def no_plain_imports(data, program):
    """The import directory emptied: the program reads as one that imports nothing."""
    header = struct.unpack_from("<I", program.data, 0x3C)[0]
    directories = header + 24 + (112 if program.wide else 96)
    data[directories + 8:directories + 16] = bytes(8)


def descriptor_at_section_end(data, program):
    """A descriptor moved into a section's last 32 bytes (the padding of its file data), its
    thunk passing it there: its own section's, or, where the program fills that one to its end,
    the first other section's that ends in 32 bytes of padding."""
    at = descriptor_of(program, "comctl32.dll")
    own = next(s for s in program.sections if s[3] <= at < s[3] + s[4])
    padded = [s for s in [own] + program.sections if s[4] >= 32 and not any(program.data[s[3] + s[4] - 32:s[3] + s[4]])]
    assert padded, "no section ends in 32 bytes of padding"
    section = padded[0]
    end = section[3] + section[4] - 32
    data[end:end + 32] = program.data[at:at + 32]
    data[at:at + 32] = bytes(32)
    operand, operand_end = descriptor_operand(program, "comctl32.dll")
    moved = program.rva_of(end)
    value = moved - operand_end if program.wide else moved + program.image_base
    data[operand:operand + 4] = struct.pack("<i" if program.wide else "<I", value)


def descriptor_operand(program, dll):
    """The file offset and size of the operand by which a DLL's thunk passes its descriptor."""
    slot = next(entry[3] for entry in program.delay_imports() if entry[0].lower() == dll)
    _, thunk = program.delay_stub(slot - program.image_base)
    pattern, size = checker.THUNKS[program.wide]
    end = pattern.fullmatch(program.data, program.offset(thunk), program.offset(thunk) + size).end(1)
    return end - 4, thunk + end - program.offset(thunk)


def dll_renamed(new):
    """The DLL name of comctl32's descriptor changed in place (as long as the old one)."""
    def plant(data, program):
        at = program.offset(struct.unpack_from("<I", program.data, descriptor_of(program, "comctl32.dll") + 4)[0])
        data[at:at + len(new)] = new.encode()
    return plant


def rename(new):
    def plant(data, program):
        at = imported_name(program, "comctl32.dll", "InitCommonControlsEx")
        data[at:at + len(new)] = new.encode()
    return plant


def cases(references):
    """(name, what is planted in the copy, the fault line expected (None: the program as built
    passes)) for a program whose system DLLs are in the folder references."""
    return [
        ("the program as built", None, None),
        ("a delay-load slot left at 0", zero_slot, "delay-load slot of comctl32.dll InitCommonControlsEx is 0"),
        ("a slot that points into data", slot_into_data, "outside the program's code"),
        ("a name the DLL does not export", rename("InitCommonControlsEy"), "InitCommonControlsEy: not exported"),
        ("a decorated name", rename("InitCommonControls@4"), "InitCommonControls@4: a decorated name"),
        ("every slot at 0, each descriptor time-stamped", every_slot_zero_and_stamped,
         "comctl32.dll InitCommonControlsEx: listed for delay loading, but not among the delayed imports"),
        ("a delayed function that no list names", rename("InitCommonControls\0"),
         "comctl32.dll InitCommonControls: delayed, but in no delay-load list"),
        ("no plain imports", no_plain_imports, "no plain imports found"),
        ("a descriptor in a section's last 32 bytes", descriptor_at_section_end, None),
        ("a DLL name that does not end in .dll", dll_renamed("comctl32.drv"), "comctl32.drv: no such DLL"),
        ("a slot that holds another function's stub", another_functions_stub,
         "slot of winmm.dll mciSendStringW holds the loading stub of comctl32.dll InitCommonControlsEx"),
        ("two slots swapped", slots_swapped,
         "slot of comdlg32.dll ChooseColorA holds the loading stub of comdlg32.dll GetOpenFileNameA"),
        ("a slot that holds the entry point", slot_at_entry_point,
         "which is no loading stub: its first call runs that code"),
        ("a stub that jumps to another DLL's thunk", stub_to_another_thunk,
         "stub of winmm.dll mciSendStringW passes the descriptor of comctl32.dll"),
        ("a thunk that calls another function than the delay helper", thunk_calling_entry_point,
         "not the one delay helper"),
        ("a plain import by ordinal of a named function", import_by_ordinal(references),
         "imported by ordinal, but the DLL exports it as"),
    ]


def main(arguments):
    if len(arguments) < 2 or len(arguments) % 2:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    failures = 0
    for program_path, references in zip(arguments[0::2], arguments[1::2]):
        failures += check_program(program_path, references)
    return 1 if failures else 0


def check_program(program_path, references):
    failures = 0
    program = checker.PeFile(program_path)
    with tempfile.TemporaryDirectory() as folder:
        for name, plant, expected in cases(references):
            name = f"{program.bits()}-bit: {name}"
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
    return failures


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
