#!/usr/bin/env python3
"""Runs qmlcachegen and makes its C++ the same on every run.

    stable_qmlcachegen.py <qmlcachegen> <its arguments...>

Qt 6.4's qmlcachegen declares the local variables of each compiled binding in
an order that follows pointer values, so the same QML gives different C++ from
one run or clone to the next. Every batch that compiles such a file then
misses the compiler cache, in a fresh clone and after every re-generation.
The declarations stand together at the top of each function, have no
initialisers and are all of value or pointer types, so sorting each such
group changes nothing but the text; nothing else is touched.
"""
import os
import re
import subprocess
import sys

DECLARATION = re.compile(r"^(?:const )?[A-Za-z_][\w:<>, ]*[ *]r\d+_\d+;\n$")
KEYWORDS = ("return ", "delete ", "throw ", "goto ", "case ")
FUNCTION_START = "Q_UNUSED(argumentsPtr)\n"


def is_declaration(line):
    return DECLARATION.match(line) is not None and not line.startswith(KEYWORDS)


def stabilise(path):
    with open(path, encoding="utf-8") as source:
        lines = source.readlines()
    out = []
    at = 0
    while at < len(lines):
        out.append(lines[at])
        at += 1
        if lines[at - 1] != FUNCTION_START:
            continue
        end = at
        while end < len(lines) and is_declaration(lines[end]):
            end += 1
        out.extend(sorted(lines[at:end]))
        at = end
    if out != lines:
        with open(path + ".stable", "w", encoding="utf-8") as target:
            target.writelines(out)
        os.replace(path + ".stable", path)


def main():
    arguments = sys.argv[1:]
    finished = subprocess.run(arguments)
    if finished.returncode != 0:
        return finished.returncode
    if "-o" in arguments[1:-1]:
        output = arguments[arguments.index("-o", 1) + 1]
        if output.endswith(".cpp") and os.path.isfile(output):
            stabilise(output)
    return 0


if __name__ == "__main__":
    sys.exit(main())
