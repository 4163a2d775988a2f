#!/usr/bin/env python3
"""Runs qmlcachegen and makes its C++ the same on every run.

    stable_qmlcachegen.py <qmlcachegen> <its arguments...>

Qt 6.4's qmlcachegen declares the local variables of each compiled binding in
an order that follows pointer values, so the same QML gives different C++ from
one run or clone to the next. Every batch that compiles such a file then
misses the compiler cache, in a fresh clone and after every re-generation.
The declarations stand together at the top of each function, have no
initialisers (or copy the function's own arguments) and are all of value or
pointer types, so sorting each such group changes nothing but the text;
nothing else is touched.

A fresh clone also ran qmlcachegen once per QML file, a few seconds each,
though nothing changed since the last build on the machine. Its C++ is kept
in a cache of its own next to the compiler's and handed back when every
input it may read is the same: the QML file, the resource lists, every QML,
JavaScript, qmldir and type file of the build's modules, the arguments with
this clone's folders taken out, and the qmlcachegen and Qt libraries used.
Set CCACHE_DISABLE (as a cold build does) or QUILLO_QMLCACHEGEN_CACHE=off to
run qmlcachegen every time.
"""
import hashlib
import os
import random
import re
import subprocess
import sys
import time

DECLARATION = re.compile(r"^(?:const )?[A-Za-z_][\w:<>, ]*[ *]r\d+_\d+;\n$")
KEYWORDS = ("return ", "delete ", "throw ", "goto ", "case ")
FUNCTION_START = "Q_UNUSED(argumentsPtr)\n"


# A function's arguments are copied into variables of the same kind, in
# among the declarations; each reads only its own argument.
ARGUMENT = re.compile(
    r"^(?:const )?[A-Za-z_][\w:<>, ]*[ *]r\d+_\d+ = \*static_cast<[\w:<>, *]+>"
    r"\(argumentsPtr\[\d+\]\);\n$")


def is_declaration(line):
    if line.startswith(KEYWORDS):
        return False
    return DECLARATION.match(line) is not None or ARGUMENT.match(line) is not None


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


SOURCE_ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MODULE_FILES = (".qml", ".js", ".mjs", ".qmltypes")
KEEP_DAYS = 30


def cache_folder():
    if os.environ.get("CCACHE_DISABLE", "").lower() not in ("", "0", "false", "no"):
        return None
    chosen = os.environ.get("QUILLO_QMLCACHEGEN_CACHE", "")
    if chosen.lower() == "off":
        return None
    if chosen:
        return chosen
    base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return os.path.join(base, "quillo", "qmlcachegen")


def build_root():
    folder = os.getcwd()
    while True:
        if os.path.isfile(os.path.join(folder, "CMakeCache.txt")):
            return folder
        parent = os.path.dirname(folder)
        if parent == folder:
            return None
        folder = parent


class Key:
    """The hash of everything qmlcachegen may read, this clone's folders
    replaced by placeholders so that another clone of the same files
    gives the same key."""

    def __init__(self, build):
        # The longer folder first: the build folder may lie in the sources.
        self.roots = sorted(
            [(build.encode(), b"<build>"), (SOURCE_ROOT.encode(), b"<source>")],
            key=lambda pair: -len(pair[0]))
        self.hash = hashlib.sha256(b"quillo-qmlcachegen-2\0")

    def neutral(self, data):
        for root, placeholder in self.roots:
            data = data.replace(root, placeholder)
        return data

    def text(self, value):
        self.hash.update(self.neutral(value.encode()) + b"\0")

    def file(self, path):
        with open(path, "rb") as source:
            self.hash.update(self.neutral(source.read()) + b"\0")

    def stat(self, path):
        info = os.stat(path)
        self.text(f"{os.path.realpath(path)} {info.st_size} {info.st_mtime_ns}")


def tool_identity(key, qmlcachegen, build):
    """qmlcachegen and the Qt libraries it loads, so that an update of Qt
    misses the cache. Their list is looked up once per build folder."""
    info = os.stat(qmlcachegen)
    mark = f"{os.path.realpath(qmlcachegen)} {info.st_size} {info.st_mtime_ns}"
    memo = os.path.join(build, ".qmlcachegen-tool")
    try:
        with open(memo, encoding="utf-8") as source:
            lines = source.read().splitlines()
        if lines and lines[0] == mark:
            key.text("\n".join(lines))
            return
    except OSError:
        pass
    lines = [mark]
    try:
        listed = subprocess.run(["ldd", qmlcachegen], capture_output=True, text=True).stdout
    except OSError:
        listed = ""
    for line in sorted(listed.splitlines()):
        if "libQt6" in line and "=> " in line:
            library = line.split("=> ", 1)[1].split(" (", 1)[0]
            found = os.stat(library)
            lines.append(f"{os.path.realpath(library)} {found.st_size} {found.st_mtime_ns}")
    key.text("\n".join(lines))
    try:
        write_atomically(memo, "\n".join(lines).encode())
    except OSError:
        pass


def module_files(build):
    found = []
    for folder, subfolders, files in os.walk(os.path.join(build, "qml")):
        subfolders.sort()
        for name in sorted(files):
            if name == "qmldir" or name.endswith(MODULE_FILES):
                found.append(os.path.join(folder, name))
    return found


def listed_sources(listing):
    # A resource list names the QML files of the module by absolute path.
    with open(listing, encoding="utf-8") as source:
        return [path for path in re.findall(r">([^<]+)</file>", source.read())
                if path.endswith(MODULE_FILES) and os.path.isfile(path)]


def contents_digest(key, build, paths):
    """Adds the text of many files to the key. Their hash is kept in the build
    folder by their sizes and times, so the next run of this build that sees
    the same files reads none of them."""
    signature = hashlib.sha256()
    for path in paths:
        info = os.stat(path)
        signature.update(f"{path} {info.st_size} {info.st_mtime_ns}\n".encode())
    memo = os.path.join(build, ".qmlcachegen-digests", signature.hexdigest())
    try:
        with open(memo, encoding="ascii") as source:
            key.text(source.read())
        return
    except OSError:
        pass
    digest = Key(build)
    for path in paths:
        digest.text(path)
        digest.file(path)
    value = digest.hash.hexdigest()
    key.text(value)
    try:
        os.makedirs(os.path.dirname(memo), exist_ok=True)
        write_atomically(memo, value.encode())
    except OSError:
        pass


def cache_key(build, arguments, output):
    key = Key(build)
    tool_identity(key, arguments[0], build)
    many = module_files(build)
    for argument in arguments[1:]:
        key.text(argument)
        if argument == output:
            continue
        path = argument[1:] if argument.startswith("@") else argument
        if os.path.isfile(path):
            key.file(path)
            if path.endswith((".qrc", ".rsp")):
                many.extend(listed_sources(path))
    contents_digest(key, build, many)
    return key.hash.hexdigest()


def stable_key(build, arguments, output):
    try:
        return cache_key(build, arguments, output)
    except OSError:
        return None


def write_atomically(path, data):
    temporary = f"{path}.{os.getpid()}.part"
    with open(temporary, "wb") as target:
        target.write(data)
    os.replace(temporary, path)


def prune(folder):
    limit = time.time() - KEEP_DAYS * 86400
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        try:
            if os.stat(path).st_mtime < limit:
                os.remove(path)
        except OSError:
            pass


def compile_once(arguments, output):
    finished = subprocess.run(arguments)
    if finished.returncode == 0 and output.endswith(".cpp") and os.path.isfile(output):
        stabilise(output)
    return finished.returncode


def main():
    arguments = sys.argv[1:]
    output = None
    if "-o" in arguments[1:-1]:
        output = arguments[arguments.index("-o", 1) + 1]
    folder = cache_folder()
    build = build_root()
    if not output or not output.endswith(".cpp") or not folder or not build:
        return compile_once(arguments, output or "")
    # Other rules of the same build copy QML files into the module's folder
    # while this one runs, and a copy replaces its target, so a file met
    # while the key is made can be gone a moment later. Without a key the
    # output is made, not looked up; the build itself must not fail for it.
    key = stable_key(build, arguments, output)
    if key is None:
        return compile_once(arguments, output)
    stored = os.path.join(folder, key + ".cpp")
    try:
        with open(stored, "rb") as source:
            data = source.read()
        write_atomically(output, data)
        os.utime(stored)
        return 0
    except OSError:
        pass
    status = compile_once(arguments, output)
    if status != 0:
        return status
    with open(output, "rb") as source:
        data = source.read()
    # Kept only when no input changed while qmlcachegen read them, and only
    # text that names no folder of this clone can serve another one.
    if stable_key(build, arguments, output) != key:
        return 0
    if Key(build).neutral(data) == data:
        try:
            os.makedirs(folder, exist_ok=True)
            write_atomically(stored, data)
            if random.random() < 0.02:
                prune(folder)
        except OSError:
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
