#!/usr/bin/env python3
"""The check of names: fails, naming file and line, where a source of src/ or Quillon/ handles a file
name by itself instead of through the name pair of Platform.h (platform::pathFromName, nameFromPath).

  check_names.py --root SOURCE --build BUILD --clang-query PATH --cmake PATH [--jobs N]
      Checks SOURCE's src/ and Quillon/ but src/Platform*.cpp, the pair's home. Every translation unit
      of BUILD/compile_commands.json there, with the headers that it includes, by the clang-query
      matchers of tests/check_names.query, which see what the compiler sees: a std::filesystem::path
      made from, joined with or assigned narrow text (named, implicit or through a namespace alias,
      wherever a std::string is handed for a path), the library's narrow text of a path, a path
      streamed by the library, and a byte search, replace or test for '\\' or '/'. Of each command only
      what decides the parse goes to clang: the defines, include folders and language standard. The
      graphical program's folders, which only the Windows tree compiles (src/framework, src/dialogs,
      Quillon/), the headers that no unit includes and the lines that only Windows compiles (#ifdef
      _WIN32) by the text rules of tests/check_names.cmake. A source that the matchers cannot see
      fails the check, naming it: one that clang cannot parse, and one outside those folders that the
      database lacks.

  check_names.py --self-test --root FIXTURE --clang-query PATH --cmake PATH
      The same on FIXTURE (tests/name_check/), with a compile database of every .cpp outside the
      graphical program's folders and the flags of a GCC build, some of which clang rejects: the
      findings must be exactly the lines that end in "// expect". Then a source that clang cannot
      parse, and one that the database lacks, must each fail the check.
"""
import argparse
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
QUERY = os.path.join(HERE, "check_names.query")
TEXT_RULES = os.path.join(HERE, "check_names.cmake")

WHY = {
    "made": "a path made from text by the library (a std::string, a char pointer, a string_view or wide "
            "text handed where a path is taken): use platform::pathFromName",
    "joined": "a path joined with or assigned narrow text (/=, +=, =, append, concat, assign, compare): "
              "join platform::pathFromName(name)",
    "text": "the library's narrow text of a path: use platform::nameFromPath",
    "streamed": "a path streamed by the library's text: stream platform::nameFromPath(path)",
    "search": "a name searched, split or replaced by its bytes for '\\' or '/': use platform::fileNameOfName, "
              "folderOfName or withForwardSlashes",
    "tested": "a name's byte tested for '\\' or '/': use platform::fileNameOfName or folderOfName",
}

# Exemptions: file, a piece of the line, and why it is no user's name.
EXEMPTIONS = [
    ("src/DebugLog.cpp", "sourceFile.find_last_of('\\\\')",
     "__FILE__ is a source file's name as the compiler wrote it, not a user's"),
]

# The folders of the graphical program, which only the Windows tree compiles: the text rules read them.
# Every other source is in the native tree's compile database.
WINDOWS_FOLDERS = ("src/framework/", "src/dialogs/", "Quillon/")
# A GCC build's flags that clang does not take, or takes otherwise: the fixture's compile commands hold
# them so that the self-test sees them dropped.
GCC_FLAGS = ["-O3", "-march=native", "-ffp-contract=off", "-fno-trapping-math", "-fconcepts-diagnostics-depth=2",
             "-Wall", "-Wextra", "-fsanitize=address,undefined", "-fno-sanitize-recover=undefined"]


class CheckError(Exception):
    pass


def checked(rel):
    """Whether the check looks at a file (relative to the root, '/'-separated)."""
    return (re.match(r"^(src|Quillon)/.*\.(h|cpp)$", rel) is not None
            and re.match(r"^src/Platform[A-Za-z]*\.cpp$", rel) is None)


def source_files(root):
    found = []
    for top in ("src", "Quillon"):
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in names:
                rel = os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")
                if checked(rel):
                    found.append(rel)
    return sorted(found)


def preprocessor_arguments(entry):
    """What of a compile command decides what the compiler sees: the defines, include folders, forced
    includes and the language standard. The rest (optimisation, code generation, warnings, output) is
    dropped, so that no flag of GCC's that clang rejects, or takes otherwise, stops or changes the parse."""
    words = list(entry["arguments"]) if "arguments" in entry else shlex.split(entry["command"])
    folder = entry.get("directory", ".")
    with_path = ("-I", "-isystem", "-iquote", "-idirafter", "-include")
    kept = []
    i = 1
    while i < len(words):
        word = words[i]
        flag = next((f for f in with_path + ("-D", "-U") if word.startswith(f)), None)
        if flag:
            value = word[len(flag):]
            if not value and i + 1 < len(words):
                i += 1
                value = words[i]
            if flag in with_path:
                value = os.path.normpath(os.path.join(folder, value))
            kept += [flag, value]
        elif re.match(r"^--?std=", word):
            kept.append("-std=" + word.split("=", 1)[1])
        i += 1
    return kept


def run_clang_query(clang_query, source, arguments):
    """The matches in one translation unit: a list of (binding, file, line, column) lists, one per match.
    Raises CheckError where clang reports an error: a unit it cannot parse is no unit checked."""
    command = [clang_query, "-f", QUERY, source, "--"] + arguments + ["-w"]
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          errors="replace")
    output = done.stdout
    errors = [line for line in output.splitlines()
              if re.match(r"^(.+?:\d+:\d+: )?(fatal )?error: ", line) or line.startswith("Error while processing")]
    if done.returncode != 0 or errors:
        shown = "\n    ".join(errors[:8] or output.splitlines()[-8:])
        raise CheckError("clang-query could not parse %s (exit %d):\n    %s" % (source, done.returncode, shown))
    matches = []
    for block in re.split(r"^Match #\d+:$", output, flags=re.M)[1:]:
        binds = re.findall(r'^(.+?):(\d+):(\d+): note: "(\w+)" binds here$', block, re.M)
        if binds:
            matches.append([(name, path, int(line), int(column)) for path, line, column, name in binds])
    return matches


def source_lines(path):
    """A source's lines as the compiler numbers them (bytes.splitlines breaks at '\n' and '\r' only)."""
    with open(path, "rb") as f:
        return f.read().splitlines()


def literal_holds_separator(path, line, column):
    """Whether the narrow string literal that starts at line:column holds '\\' or '/'. A wide literal is
    the system's wide text, which the pair makes."""
    # The compiler counts columns in bytes.
    text = source_lines(path)[line - 1][column - 1:].decode("utf-8", errors="replace")
    found = re.match(r'^(u8|L|u|U)?(R)?"', text)
    if not found or found.group(1) in ("L", "u", "U"):
        return False
    body = text[found.end():]
    if found.group(2):
        delimiter = body.split("(", 1)[0]
        body = body[len(delimiter) + 1:].split(")" + delimiter + '"', 1)[0]
        return "\\" in body or "/" in body
    content = re.match(r'^((?:[^"\\]|\\.)*)"', body)
    content = content.group(1) if content else body
    return "\\\\" in content or "/" in content


def exempt(rel, code):
    return any(rel == file and piece in code for file, piece, _ in EXEMPTIONS)


def source_line(root, rel, line):
    lines = source_lines(os.path.join(root, rel))
    return lines[line - 1].decode("utf-8", errors="replace") if 0 < line <= len(lines) else ""


def ast_findings(root, units, clang_query, jobs):
    """Findings {(file, line): why} of the matchers over the units [(source, arguments)]."""
    findings = {}
    failures = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        futures = {pool.submit(run_clang_query, clang_query, source, arguments): source
                   for source, arguments in units}
        for future in concurrent.futures.as_completed(futures):
            try:
                matches = future.result()
            except CheckError as error:
                failures.append(str(error))
                continue
            for binds in matches:
                literal = [b for b in binds if b[0] == "literal"]
                if literal and not literal_holds_separator(*literal[0][1:3], literal[0][3]):
                    continue
                for name, path, line, _ in binds:
                    if name == "literal":
                        continue
                    rel = os.path.relpath(os.path.realpath(path), os.path.realpath(root)).replace(os.sep, "/")
                    if not checked(rel) or exempt(rel, source_line(root, rel, line)):
                        continue
                    findings.setdefault((rel, line), WHY[name])
    if failures:
        raise CheckError("\n".join(sorted(failures)))
    return findings


def windows_only_lines(lines):
    """The line numbers of a source that only Windows compiles: the branches of #if/#ifdef/#ifndef on
    _WIN32, _WIN64 or MinGW's and MSVC's own macros that hold there and not on Linux."""
    windows = r"\b(_WIN32|_WIN64|_MSC_VER|__MINGW32__|__MINGW64__)\b"
    stack = []  # per open #if: [this branch is Windows-only, a later #else is]
    found = set()
    for n, line in enumerate(lines, 1):
        directive = re.match(rb"^\s*#\s*(if|ifdef|ifndef|elif|else|endif)\b(.*)$", line)
        if directive:
            kind, condition = (part.decode("ascii", errors="replace") for part in directive.groups())
            on_windows = re.search(windows, condition) is not None
            negated = on_windows and (kind == "ifndef" or "!" in condition)
            if kind in ("if", "ifdef", "ifndef"):
                stack.append([on_windows and not negated, negated])
            elif kind == "elif" and stack:
                stack[-1] = [on_windows and not negated, False]
            elif kind == "else" and stack:
                stack[-1] = [stack[-1][1], False]
            elif kind == "endif" and stack:
                stack.pop()
            continue
        if any(frame[0] for frame in stack):
            found.add(n)
    return found


def text_findings(root, cmake, covered):
    """Findings {(file, line): why} of the text rules where the matchers do not look: the files not
    covered, and the Windows-only lines of those covered."""
    with tempfile.TemporaryDirectory(prefix="check_names_") as folder:
        out = os.path.join(folder, "findings.txt")
        done = subprocess.run([cmake, "-DROOT=" + root, "-DOUT=" + out, "-P", TEXT_RULES],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if done.returncode != 0 or not os.path.exists(out):
            raise CheckError("the text rules (%s) failed:\n%s" % (TEXT_RULES, done.stdout))
        with open(out, encoding="utf-8", errors="replace") as f:
            report = f.read()
    windows = {}
    findings = {}
    for rel, line, why in re.findall(r"^(\S+?):(\d+): (.*)$", report, re.M):
        line = int(line)
        if rel in covered:
            if rel not in windows:
                windows[rel] = windows_only_lines(source_lines(os.path.join(root, rel)))
            if line not in windows[rel]:
                continue
        findings.setdefault((rel, line), why)
    return findings


def compile_database(root, build):
    path = os.path.join(build, "compile_commands.json")
    if not os.path.exists(path):
        raise CheckError("no compile database %s: configure the build with CMAKE_EXPORT_COMPILE_COMMANDS" % path)
    with open(path) as f:
        return json.load(f)


def fixture_database(root):
    """A compile database of the fixture as the native tree's would be: every .cpp but those of the
    graphical program's folders, with a GCC build's flags."""
    entries = []
    for rel in source_files(root):
        if rel.endswith(".cpp") and not rel.startswith(WINDOWS_FOLDERS):
            command = ["/usr/bin/c++", "-DBOOST_ALL_NO_LIB", "-I", "src"] + GCC_FLAGS + \
                      ["-std=c++17", "-o", rel + ".o", "-c", rel]
            entries.append({"directory": root, "command": shlex.join(command), "file": rel})
    return entries


def included_headers(root, units):
    """The headers of the tree that the units include, directly or through other headers: those that
    the matchers see. An include is looked for beside the file that names it, then in the unit's
    include folders, as the compiler looks for it."""
    found = set()
    for source, arguments in units:
        folders = [arguments[i + 1] for i in range(len(arguments) - 1) if arguments[i] in ("-I", "-iquote")]
        pending = [source]
        seen = set()
        while pending:
            path = pending.pop()
            if path in seen:
                continue
            seen.add(path)
            with open(path, encoding="utf-8", errors="replace") as f:
                names = re.findall(r'^\s*#\s*include\s*"([^"]+)"', f.read(), re.M)
            for name in names:
                for folder in [os.path.dirname(path)] + folders:
                    candidate = os.path.normpath(os.path.join(folder, name))
                    if os.path.isfile(candidate):
                        pending.append(candidate)
                        break
        for path in seen:
            rel = os.path.relpath(path, root).replace(os.sep, "/")
            if rel.endswith(".h") and checked(rel):
                found.add(rel)
    return found


def check(root, database, clang_query, cmake, jobs):
    """All findings {(file, line): why} of the tree."""
    root = os.path.abspath(root)
    units = []
    for entry in database:
        source = os.path.normpath(os.path.join(entry.get("directory", "."), entry["file"]))
        rel = os.path.relpath(source, root).replace(os.sep, "/")
        if checked(rel) and rel.endswith(".cpp"):
            units.append((source, preprocessor_arguments(entry)))
    compiled = {os.path.relpath(source, root).replace(os.sep, "/") for source, _ in units}
    # A source that the native tree should compile but its database lacks would be checked by nothing.
    missing = sorted(rel for rel in source_files(root)
                     if rel.endswith(".cpp") and not rel.startswith(WINDOWS_FOLDERS) and rel not in compiled)
    if missing:
        raise CheckError("not in the compile database (configure the build again): " + ", ".join(missing))
    covered = compiled | included_headers(root, units)
    # The text rules take a process of their own beside the matchers' units.
    with concurrent.futures.ThreadPoolExecutor(max_workers=1) as beside:
        text = beside.submit(text_findings, root, cmake, covered)
        findings = ast_findings(root, units, clang_query, jobs)
        for place, why in text.result().items():
            findings.setdefault(place, why)
    return findings


def report(root, findings):
    lines = []
    for (rel, line), why in sorted(findings.items()):
        lines.append("%s:%d: %s\n    %s" % (rel, line, why, source_line(root, rel, line).strip()))
    return "\n".join(lines)


def self_test(root, clang_query, cmake, jobs):
    root = os.path.abspath(root)
    findings = check(root, fixture_database(root), clang_query, cmake, jobs)
    expected = set()
    for rel in source_files(root):
        for n, line in enumerate(source_lines(os.path.join(root, rel)), 1):
            if line.endswith(b"// expect"):
                expected.add((rel, n))
    missed = sorted(expected - set(findings))
    extra = sorted(set(findings) - expected)
    if missed or extra:
        print("Not found:\n  " + "\n  ".join("%s:%d" % m for m in missed))
        print("Found, not expected:\n  " + "\n  ".join("%s:%d" % e for e in extra))
        print("Findings:\n" + report(root, findings))
        return 1
    # A source that the matchers cannot see is never a source without findings: one that clang cannot
    # parse, and one that the compile database lacks, fail the check, naming the file.
    unseen = (("Unparsed.cpp", '#include "Missing.h"\nint unparsed() { return missing(); }\n', True),
              ("Unlisted.cpp", "int unlisted() { return 0; }\n", False))
    for name, text, listed in unseen:
        with tempfile.TemporaryDirectory(prefix="check_names_") as folder:
            os.makedirs(os.path.join(folder, "src"))
            with open(os.path.join(folder, "src", name), "w") as f:
                f.write(text)
            try:
                check(folder, fixture_database(folder) if listed else [], clang_query, cmake, jobs)
            except CheckError as error:
                if name not in str(error):
                    print("The check failed without naming %s:\n%s" % (name, error))
                    return 1
            else:
                print("The check passed %s, which the matchers never saw" % name)
                return 1
    print("The check of names found the %d lines expected, and failed on a source that it could not see"
          % len(expected))
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--root", required=True)
    parser.add_argument("--build")
    parser.add_argument("--clang-query", required=True)
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--jobs", type=int, default=min(8, os.cpu_count() or 1))
    parser.add_argument("--self-test", action="store_true")
    options = parser.parse_args()
    try:
        if options.self_test:
            return self_test(options.root, options.clang_query, options.cmake, options.jobs)
        root = os.path.abspath(options.root)
        findings = check(root, compile_database(root, options.build), options.clang_query, options.cmake,
                         options.jobs)
    except CheckError as error:
        print("The check of names could not run:\n%s" % error)
        return 1
    if findings:
        print("Names handled outside platform's name pair:\n" + report(root, findings))
        return 1
    print("No name handled outside platform's name pair")
    return 0


if __name__ == "__main__":
    sys.exit(main())
