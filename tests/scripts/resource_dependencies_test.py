#!/usr/bin/env python3
"""Every resource script the build compiles depends, in the build's own rules, on every file it
names: the scripts and headers it includes and the files its resources embed, followed through
what it includes. windres writes no dependency file, so a name the rules lack is a change that
rebuilds nothing (a version header changed, the version resource still the old one).

Usage: resource_dependencies_test.py BUILD_NINJA RESOURCE_FOLDER
"""
import re
import sys
from pathlib import Path


def build_edges(ninja):
    """(rule, explicit inputs, implicit inputs) of each build statement."""
    text = Path(ninja).read_text(encoding="utf-8").replace("$\n", "")
    for line in text.splitlines():
        if not line.startswith("build "):
            continue
        # Paths escape ":" and " " with "$"; keep them whole while splitting.
        tokens = re.findall(r"(?:\$.|[^\s$])+", line[len("build "):])
        colon = next(i for i, t in enumerate(tokens) if t.endswith(":") and not t.endswith("$:"))
        rest = tokens[colon + 1:]
        if not rest:
            continue
        rule, inputs = rest[0], rest[1:]
        explicit, implicit, part = [], [], "explicit"
        for token in inputs:
            if token in ("|", "||", "|@"):
                part = {"|": "implicit", "||": "order", "|@": "validation"}[token]
            elif part == "explicit":
                explicit.append(token)
            elif part == "implicit":
                implicit.append(token)
        yield rule, explicit, implicit


def named_files(script, resource_folder):
    """The files a script names, resolved beside the naming file or in the resource folder."""
    found, pending = [], [Path(script)]
    while pending:
        current = pending.pop(0)
        for name in re.findall(r'"([^"]+)"', current.read_text(encoding="utf-8", errors="replace")):
            for base in (current.parent, Path(resource_folder)):
                path = (base / name).resolve()
                if path.is_file():
                    if path not in found:
                        found.append(path)
                        if path.suffix in (".rc", ".h"):
                            pending.append(path)
                    break
    return found


def main(ninja, resource_folder):
    build_folder = Path(ninja).parent
    failures, scripts = [], 0
    for rule, explicit, implicit in build_edges(ninja):
        if not rule.startswith("RC_COMPILER"):
            continue
        depends = {(build_folder / p.replace("$", "")).resolve() for p in implicit}
        for script in explicit:
            scripts += 1
            for path in named_files(script, resource_folder):
                if path not in depends:
                    failures.append(f"{script} names {path}, which does not rebuild it")
    if scripts == 0:
        failures.append("no resource script is compiled: the rules were not read")
    if not any(Path(e).name == "program.rc" for r, ex, _ in build_edges(ninja) if r.startswith("RC_COMPILER") for e in ex):
        failures.append("program.rc is not among the compiled scripts")
    for failure in failures:
        print(failure)
    print(f"{scripts} resource scripts checked, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
