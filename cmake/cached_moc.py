#!/usr/bin/env python3
"""Runs moc for AUTOMOC, handing back its earlier output when nothing it reads changed.

    cached_moc.py <source root> <build root> <moc> <moc's arguments...>

A fresh clone ran moc once for every header with Q_OBJECT, a second of CPU
each: moc reads the whole tree of Qt and standard headers behind the header,
and looks for each of them in every source folder on the include path first.
The compiler cache does not cover moc, so this keeps moc's output in a cache
of its own and hands it back when every input is the same, as ccache's direct
mode does for the compiler:

- the key: moc itself (path, size, time), the arguments with this clone's
  folders replaced by placeholders, the header's text, where the output lies
  relative to the header (the output includes it by that path), and the
  names of the files in each include folder of the source tree, so that a
  new header that would be found before an old one is never missed;
- under that key, the files moc read the last times (its dependency file):
  files of the clone by their text, the system's (Qt, the standard library)
  by size and times, as a package update changes them;
- moc's outputs (the C++, the JSON for the QML type registrar, the
  dependency file), with this clone's folders taken out.

Anything else (moc asked for its help or version, no dependency file asked
for, a failure) runs moc as it stands. Set CCACHE_DISABLE (as a cold build
does) or QUILLO_MOC_CACHE=off to run moc every time; QUILLO_MOC_CACHE=<folder>
chooses the cache's folder.
"""
import hashlib
import json
import os
import random
import subprocess
import sys
import time

FORMAT = b"quillo-moc-1\0"
SOURCE_MARK = "@quillo-source@"
BUILD_MARK = "@quillo-build@"
KEEP_DAYS = 30
# Different dependency sets under one key (other versions of the headers a
# header includes); the oldest go first.
ENTRIES_PER_KEY = 8


def cache_folder():
    if os.environ.get("CCACHE_DISABLE", "").lower() not in ("", "0", "false", "no"):
        return None
    chosen = os.environ.get("QUILLO_MOC_CACHE", "")
    if chosen.lower() == "off":
        return None
    if chosen:
        return chosen
    base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return os.path.join(base, "quillo", "moc")


class Clone:
    """This clone's two folders, and the text that names them neutrally."""

    def __init__(self, source, build):
        self.source = os.path.realpath(source)
        self.build = os.path.realpath(build)
        # The longer folder first: the build folder usually lies in the sources.
        self.pairs = sorted([(self.build, BUILD_MARK), (self.source, SOURCE_MARK)],
                            key=lambda pair: -len(pair[0]))

    def neutral(self, text):
        for folder, mark in self.pairs:
            text = text.replace(folder, mark)
        return text

    def local(self, text):
        for folder, mark in self.pairs:
            text = text.replace(mark, folder)
        return text

    def owns(self, path):
        return any(path == folder or path.startswith(folder + os.sep)
                   for folder, _ in self.pairs)


def file_digest(path, clone):
    with open(path, "rb") as source:
        data = source.read()
    try:
        data = clone.neutral(data.decode("utf-8")).encode("utf-8")
    except UnicodeDecodeError:
        pass
    return hashlib.sha256(data).hexdigest()


def fingerprint(path, clone):
    """How a file moc read is recognised: a file of the clone by its text, a
    system file by its size and times."""
    if clone.owns(os.path.realpath(path)):
        return "text " + file_digest(path, clone)
    info = os.stat(path)
    return f"stat {info.st_size} {info.st_mtime_ns} {info.st_ctime_ns}"


def parse_arguments(arguments):
    """moc's output, dependency file, JSON flag and input, or None when the
    call is not one to cache."""
    output = dependency_file = None
    json_output = False
    inputs = []
    at = 0
    while at < len(arguments):
        argument = arguments[at]
        if argument == "-o" and at + 1 < len(arguments):
            output = arguments[at + 1]
            at += 2
            continue
        if argument == "--output-dep-file":
            dependency_file = True
        elif argument.startswith("--dep-file-path") or argument.startswith("--dep-file-rule-name"):
            return None
        elif argument == "--output-json":
            json_output = True
        elif argument in ("--include", "-f", "-b", "--include-path", "-p"):
            at += 2
            continue
        elif argument.startswith("@"):
            return None
        elif not argument.startswith("-"):
            inputs.append(argument)
        at += 1
    if not output or not dependency_file or len(inputs) != 1:
        return None
    return output, json_output, inputs[0]


def include_folders(arguments):
    return [argument[2:] for argument in arguments if argument.startswith("-I")]


def cache_key(clone, moc, arguments, output, source):
    key = hashlib.sha256(FORMAT)

    def add(text):
        key.update(text.encode("utf-8") + b"\0")

    info = os.stat(moc)
    add(f"{os.path.realpath(moc)} {info.st_size} {info.st_mtime_ns}")
    for argument in arguments:
        add(clone.neutral(argument))
    add(file_digest(source, clone))
    add(os.path.relpath(os.path.realpath(source), os.path.dirname(os.path.realpath(output))))
    # moc takes the first file of a name along the include path: a new file
    # in one of our folders may hide one it found before. The build folder's
    # own include folders (moc's outputs for sources) change while the build
    # runs and hold nothing moc looks for by name.
    folders = [os.path.dirname(os.path.realpath(source))] + include_folders(arguments)
    for folder in folders:
        real = os.path.realpath(folder)
        if not clone.owns(real) or real == clone.build or real.startswith(clone.build + os.sep):
            continue
        try:
            names = sorted(os.listdir(real))
        except OSError:
            names = []
        add(clone.neutral(real) + ":" + "/".join(names))
    return key.hexdigest()


def read_dependencies(path):
    """The files a make-style dependency file names after its target."""
    with open(path, encoding="utf-8") as source:
        text = source.read().replace("\\\n", " ")
    _, separator, rest = text.partition(": ")
    if not separator:
        raise ValueError(f"{path}: no dependency rule")
    words = []
    current = ""
    at = 0
    while at < len(rest):
        char = rest[at]
        if char == "\\" and at + 1 < len(rest) and rest[at + 1] == " ":
            current += " "
            at += 2
            continue
        if char.isspace():
            if current:
                words.append(current)
            current = ""
        else:
            current += char
        at += 1
    if current:
        words.append(current)
    return words


def output_files(output, json_output):
    files = {"": output, ".d": output + ".d"}
    if json_output:
        files[".json"] = output + ".json"
    return files


def write_atomically(path, data):
    temporary = f"{path}.{os.getpid()}.part"
    with open(temporary, "wb") as target:
        target.write(data)
    os.replace(temporary, path)


def load_json(path):
    try:
        with open(path, encoding="utf-8") as source:
            return json.load(source)
    except (OSError, ValueError):
        return None


def matches(entry, clone):
    for neutral_path, expected in entry["dependencies"]:
        try:
            if fingerprint(clone.local(neutral_path), clone) != expected:
                return False
        except OSError:
            return False
    return True


def hand_back(folder, manifest, clone, files):
    for entry in load_json(manifest) or []:
        try:
            if not matches(entry, clone):
                continue
            stored = os.path.join(folder, entry["result"] + ".json")
            texts = load_json(stored)
            if texts is None or set(texts) != set(files):
                continue
            for suffix, path in files.items():
                write_atomically(path, clone.local(texts[suffix]).encode("utf-8"))
            os.utime(stored)
            os.utime(manifest)
            return True
        except (OSError, KeyError, TypeError, ValueError):
            continue
    return False


def keep(folder, manifest, clone, files):
    texts = {}
    for suffix, path in files.items():
        with open(path, encoding="utf-8") as source:
            text = source.read()
        # A mark in moc's own text would be turned into a folder on the way back.
        if SOURCE_MARK in text or BUILD_MARK in text:
            return
        texts[suffix] = clone.neutral(text)
    dependencies = []
    for path in read_dependencies(files[".d"]):
        dependencies.append([clone.neutral(os.path.abspath(path)), fingerprint(path, clone)])
    data = json.dumps(texts, sort_keys=True).encode("utf-8")
    result = hashlib.sha256(data).hexdigest()
    os.makedirs(folder, exist_ok=True)
    write_atomically(os.path.join(folder, result + ".json"), data)
    entries = [entry for entry in load_json(manifest) or []
               if entry.get("dependencies") != dependencies]
    entries.append({"dependencies": dependencies, "result": result})
    write_atomically(manifest, json.dumps(entries[-ENTRIES_PER_KEY:]).encode("utf-8"))
    if random.random() < 0.01:
        prune(folder)


def prune(folder):
    limit = time.time() - KEEP_DAYS * 86400
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        try:
            if os.stat(path).st_mtime < limit:
                os.remove(path)
        except OSError:
            pass


def main():
    source_root, build_root, moc, *arguments = sys.argv[1:]
    parsed = parse_arguments(arguments)
    folder = cache_folder()
    if parsed is None or folder is None:
        return subprocess.run([moc, *arguments]).returncode
    output, json_output, source = parsed
    clone = Clone(source_root, build_root)
    files = output_files(output, json_output)
    try:
        manifest = os.path.join(folder, cache_key(clone, moc, arguments, output, source)
                                + ".manifest")
    except OSError:
        return subprocess.run([moc, *arguments]).returncode
    if hand_back(folder, manifest, clone, files):
        return 0
    status = subprocess.run([moc, *arguments]).returncode
    if status != 0:
        return status
    try:
        keep(folder, manifest, clone, files)
    except (OSError, ValueError, UnicodeDecodeError) as error:
        print(f"cached_moc: not kept: {error}", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
