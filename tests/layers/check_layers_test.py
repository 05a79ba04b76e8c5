#!/usr/bin/env python3
"""The layer check passes a tree whose includes point down and fails each kind of wrong one."""
import subprocess
import sys
import tempfile
from pathlib import Path

CHECK = Path(__file__).resolve().parents[2] / "scripts" / "check-layers"

# name, files of a small src/ tree, whether the check must pass
CASES = [
    ("includes that point down", {
        "app/shell/text.h": "",
        "ui/drawing/canvas.h": '#include "app/shell/text.h"\n',
        "ui/core/element.cpp": '#include "ui/drawing/canvas.h"\n#include "ui/core/element.h"\n#include <windows.h>\n',
        "app/startup/entry.cpp": '#include "ui/core/element.h"\n#include "resource_ids.h"\n',
    }, True),
    ("the drawing kit includes the core", {
        "ui/drawing/canvas.cpp": '#include "ui/core/component_registry.h"\n',
    }, False),
    ("the shell includes the start-up road", {
        "app/shell/exit.cpp": '  #  include "app/startup/global_objects.h"\n',
    }, False),
    ("a control includes the forms that host it", {
        "ui/controls/control.cpp": '#include "ui/forms/skin_form.h"\n',
    }, False),
    ("a form includes the controls it hosts", {
        "ui/forms/caption.cpp": '#include "ui/controls/button_bar.h"\n#include "ui/textbox/text_box.h"\n',
    }, True),
    ("two modules of one rank", {
        "app/countdown/window.cpp": '#include "net/update.h"\n',
    }, False),
    ("a folder that is no module", {
        "ui/gadgets/gadget.cpp": '#include "app/shell/text.h"\n',
    }, False),
]


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for name, text in files.items():
            path = Path(root, "src", name)
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text, encoding="utf-8")
        return subprocess.run([sys.executable, str(CHECK), root], capture_output=True, text=True)


def main():
    failures = 0
    for name, files, should_pass in CASES:
        result = run(files)
        passed = result.returncode == 0
        if passed != should_pass:
            failures += 1
            print(f"FAIL {name}: exit {result.returncode}\n{result.stdout}{result.stderr}")
        else:
            print(f"ok   {name}")
    # The project's own tree keeps the order.
    own = subprocess.run([sys.executable, str(CHECK)], capture_output=True, text=True)
    if own.returncode != 0:
        failures += 1
        print(f"FAIL the project's own sources:\n{own.stderr}")
    else:
        print("ok   the project's own sources")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
