#!/usr/bin/env python3
"""Runs quillon_console on damaged copies of the bundled example set.

Every case is the example set (with a small electron count) where one file was damaged in one way:
truncated, NUL bytes, a line deleted or doubled, a value replaced by NaN, an infinity, a huge,
tiny or negative number, a very long line, or binary garbage. Case i of seed s is always the same
set, so a case that once failed is replayed with `--replay s:i`; the fixed regression inputs
(fuzz_regressions.txt beside this script) run before the generated cases.

A case fails when the program dies on a signal, a sanitizer reports, the time bound is reached,
a refusal is not exactly one line on standard error naming the damaged file or key, or the
program exits 0 although its debug log holds an error record (--allow counts such outcomes without
failing). A time-out is no failure when the damage only asked for more electrons, photons, voxels
or energy windows.

Two error records go with a run that is sound by design, and do not count: the results-selection
file named by the simulation file that is missing or holds no Version line (every result is then
selected), and a detector crystal of another element than silicon or germanium (the microscope
file's crystal is used as given).
"""
import argparse
import concurrent.futures
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

EXAMPLE = "bulk_cu_20kev"
EXTENSIONS = ("sim", "sam", "mdl", "mic", "par", "rp")
KINDS = ("truncate", "nul", "delete-line", "duplicate-line", "nan", "infinity", "huge", "tiny",
         "negative", "long-line", "garbage")
SANITIZER_MARKS = (b"ERROR: AddressSanitizer", b"ERROR: LeakSanitizer", b"runtime error:",
                   b"UndefinedBehaviorSanitizer", b"AddressSanitizer:")
# The keys whose larger values ask for a longer run, with the values of the fuzzed set: the
# electrons and photons, and the voxel grid and energy windows that every step and the
# post-processing walk (a grid of 128 x 65536 x 128 takes about 20 s under the sanitizers).
WORK_KEYS = {"ElectronNbr": 20, "PhotonNbr": 100, "FilmNbrX": 128, "FilmNbrY": 128, "FilmNbrZ": 128,
             "WindowNbr": 64}
FAILURES = ("crash", "sanitizer", "time-out", "unclear-refusal", "silent")
OUTCOMES = ("ran", "refused", "long-run") + FAILURES


def read_example(folder, electrons, photons):
    """The example set with fewer electrons and photons, so that an undamaged run takes a second."""
    files = {}
    for ext in EXTENSIONS:
        with open(os.path.join(folder, EXAMPLE + "." + ext), "rb") as f:
            files[ext] = f.read()
    counts = {b"ElectronNbr=": electrons, b"PhotonNbr=": photons}
    files["par"] = b"\n".join(next((key + b"%d" % n for key, n in counts.items() if l.startswith(key)), l)
                              for l in files["par"].split(b"\n"))
    return files


def value_lines(lines):
    """Indices of the key=value lines (the ones a reader interprets)."""
    return [i for i, l in enumerate(lines) if b"=" in l and not l.startswith(b"*")]


def replace_value(rng, text, values):
    """One key=value line gets one of `values` (for a line of several numbers, one of them)."""
    lines = text.split(b"\n")
    candidates = value_lines(lines)
    if not candidates:
        return text + b"\n" + rng.choice(values) + b"\n", None, None
    i = rng.choice(candidates)
    key, _, value = lines[i].partition(b"=")
    fields = value.split()
    new = rng.choice(values)
    if len(fields) > 1:
        fields[rng.randrange(len(fields))] = new
        value = b" ".join(fields)
    else:
        value = new
    lines[i] = key + b"=" + value
    return b"\n".join(lines), key.decode("latin-1").strip(), new.decode()


def mutate(rng, text, kind):
    """Returns the damaged text, the key it touched and the key's new value (None, None for damage
    that is not to one value)."""
    lines = text.split(b"\n")
    if kind == "truncate":
        return text[:rng.randrange(len(text) + 1)], None, None
    if kind == "nul":
        at = rng.randrange(len(text) + 1)
        count = rng.choice((1, 1, 3, 64, 100000))
        if rng.random() < 0.5:
            return text[:at] + b"\0" * count + text[at + count:], None, None
        return text[:at] + b"\0" * count + text[at:], None, None
    if kind == "delete-line":
        if lines:
            del lines[rng.randrange(len(lines))]
        return b"\n".join(lines), None, None
    if kind == "duplicate-line":
        i = rng.randrange(len(lines))
        lines.insert(rng.randrange(len(lines) + 1), lines[i])
        return b"\n".join(lines), None, None
    if kind == "nan":
        return replace_value(rng, text, (b"nan", b"NaN", b"-nan", b"nan(0x1)", b"NAN"))
    if kind == "infinity":
        return replace_value(rng, text, (b"inf", b"-inf", b"infinity", b"1e999", b"-1e999"))
    if kind == "huge":
        return replace_value(rng, text, (b"4294967295", b"4294967296", b"2147483648", b"1e300", b"1e308",
                                         b"1e5", b"99999999999999999999", b"1e18", b"65536", b"1e9"))
    if kind == "tiny":
        return replace_value(rng, text, (b"0", b"1e-300", b"4.9e-324", b"1e-9", b"0.01", b"-0"))
    if kind == "negative":
        return replace_value(rng, text, (b"-1", b"-5", b"-2147483648", b"-4294967295", b"-1e300", b"-0.5"))
    if kind == "long-line":
        length = rng.choice((1000, 100000, 2000000))
        filler = rng.choice((b"x", b"1", b" ", b"="))
        i = rng.randrange(len(lines) + 1)
        if i < len(lines) and rng.random() < 0.5:
            lines[i] = lines[i] + filler * length
        else:
            lines.insert(i, filler * length)
        return b"\n".join(lines), None, None
    if kind == "garbage":
        garbage = bytes(rng.randrange(256) for _ in range(rng.choice((1, 8, 64, 4096))))
        at = rng.randrange(len(text) + 1)
        if rng.random() < 0.5:
            return text[:at] + garbage + text[at + len(garbage):], None, None
        return text[:at] + garbage + text[at:], None, None
    raise ValueError(kind)


def generated_case(seed, index, base):
    rng = random.Random("%d:%d" % (seed, index))
    ext = rng.choice(EXTENSIONS)
    kind = rng.choice(KINDS)
    files = dict(base)
    files[ext], key, value = mutate(rng, base[ext], kind)
    return {"name": "%d:%d" % (seed, index), "ext": ext, "kind": kind, "key": key, "value": value,
            "files": files}


def regression_case(line, base):
    """A line of fuzz_regressions.txt: "EXT set KEY=VALUE", "EXT long-line LENGTH" or "case SEED:INDEX"."""
    words = line.split(None, 2)
    if words[0] == "case":
        seed, index = words[1].split(":")
        return generated_case(int(seed), int(index), base)
    ext, action, argument = words
    files = dict(base)
    lines = files[ext].split(b"\n")
    if action == "set":
        key, _, value = argument.partition("=")
        prefix = key.encode() + b"="
        lines = [prefix + value.encode() if l.startswith(prefix) else l for l in lines]
        kind = "set"
    elif action == "long-line":
        lines.append(b"x" * int(argument))
        key, value, kind = None, None, "long-line"
    else:
        raise ValueError(line)
    files[ext] = b"\n".join(lines)
    return {"name": line, "ext": ext, "kind": kind, "key": key, "value": value, "files": files}


class Worker:
    """A private folder with a link to the program and the data beside it: the program writes its
    results and debug log into its own folder."""

    def __init__(self, root, index, console):
        self.folder = os.path.join(root, "w%d" % index)
        os.makedirs(self.folder)
        self.program = os.path.join(self.folder, "quillon_console")
        try:
            os.link(console, self.program)
        except OSError:
            shutil.copy2(console, self.program)
        os.symlink(os.path.join(os.path.dirname(os.path.abspath(console)), "data"),
                   os.path.join(self.folder, "data"))

    def clean(self):
        for name in os.listdir(self.folder):
            if name in ("quillon_console", "data"):
                continue
            path = os.path.join(self.folder, name)
            if os.path.isdir(path) and not os.path.islink(path):
                shutil.rmtree(path, ignore_errors=True)
            else:
                os.remove(path)

    def run(self, case, timeout):
        self.clean()
        inputs = os.path.join(self.folder, "case")
        os.makedirs(inputs)
        case["inputs"] = inputs
        for ext, text in case["files"].items():
            with open(os.path.join(inputs, EXAMPLE + "." + ext), "wb") as f:
                f.write(text)
        environment = dict(os.environ)
        environment["ASAN_OPTIONS"] = "detect_leaks=1:exitcode=86:allocator_may_return_null=0"
        environment["UBSAN_OPTIONS"] = "print_stacktrace=1:halt_on_error=1:exitcode=87"
        stderr_path = os.path.join(self.folder, "stderr.txt")
        started = time.monotonic()
        with open(stderr_path, "wb") as stderr:
            process = subprocess.Popen([self.program, os.path.join(inputs, EXAMPLE + ".sim")],
                                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                       stderr=stderr, cwd=self.folder, env=environment,
                                       start_new_session=True)
            try:
                status = process.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
                status = None
        seconds = time.monotonic() - started
        with open(stderr_path, "rb") as f:
            err = f.read(1 << 16)
        log = b""
        log_path = os.path.join(self.folder, "quillon_console_debuglog.txt")
        if os.path.exists(log_path):
            with open(log_path, "rb") as f:
                log = f.read(1 << 24)
        return classify(case, status, err, log), status, err, seconds


# What the readers trim around keys and values.
BLANKS = b" \t\r\n\v\f"


def value_of(line):
    """The value of a key=value line as the readers take it: between the first and a second "="."""
    return line.split(b"=")[1].strip(BLANKS) if b"=" in line else b""


def results_name(sim):
    """The results-selection file name that a simulation file gives (the last "results" line)."""
    name = b""
    for line in sim.split(b"\n"):
        if line.partition(b"=")[0].strip(BLANKS) == b"results":
            name = value_of(line)
    return name


def names_its_file(case, line):
    names = [EXAMPLE + "." + case["ext"]]
    if case["key"]:
        names.append(case["key"])
    if case["ext"] == "sim":
        # A damaged simulation file may name a file that does not exist: the line names that one.
        # (Its start only: standard error is read up to 64 kB.)
        names += [value_of(l)[:200].decode("latin-1") for l in case["files"]["sim"].split(b"\n")]
    text = line.decode("latin-1")
    return any(name and name in text for name in names)


def error_messages(log):
    """The messages of the error records of a debug log."""
    return [line.split(b"], ", 3)[-1] for line in log.split(b"\n") if b"[s_5]" in line]


def is_documented_fallback(message, results_paths):
    """An error record that a sound run may leave (see the module's description)."""
    if re.match(rb"Invalid crystal: [1-9]", message):
        return True
    text = message.rstrip(b"\"/")
    return any(text.endswith(b": " + p) or text.endswith(b': "' + p) for p in results_paths)


def asks_for_more_work(case):
    """True when the damage only raised a count of WORK_KEYS: a long run is then what was asked."""
    if case["key"] not in WORK_KEYS or case["value"] is None:
        return False
    try:
        asked = float(case["value"])
    except ValueError:
        return False
    return asked > WORK_KEYS[case["key"]]


def classify(case, status, err, log):
    if status is None:
        return "long-run" if asks_for_more_work(case) else "time-out"
    if any(mark in err for mark in SANITIZER_MARKS) or status in (86, 87):
        return "sanitizer"
    if status < 0:
        return "crash"
    if status == 0:
        # The results file resolves in the folder of the simulation file, which it is when unnamed.
        inputs = case["inputs"].encode()
        results = {inputs, os.path.join(inputs, results_name(case["files"]["sim"])).rstrip(b"/")}
        failures = [m for m in error_messages(log) if not is_documented_fallback(m, results)]
        return "silent" if failures else "ran"
    lines = [l for l in err.split(b"\n") if l.strip()]
    if len(lines) != 1 or not names_its_file(case, lines[0]):
        return "unclear-refusal"
    return "refused"


def print_table(results, out):
    outcomes = OUTCOMES
    rows = {}
    for case, outcome in results:
        for key in ((case["ext"], case["kind"]), (case["ext"], "all"), ("all", case["kind"]), ("all", "all")):
            rows.setdefault(key, dict.fromkeys(outcomes, 0))[outcome] += 1
    out.write("%-4s %-15s" % ("file", "mutation") + "".join("%16s" % o for o in outcomes) + "\n")
    for ext in EXTENSIONS + ("all",):
        for kind in sorted({k for e, k in rows if e == ext and k != "all"}) + ["all"]:
            if (ext, kind) in rows:
                counts = rows[(ext, kind)]
                out.write("%-4s %-15s" % (ext, kind) + "".join("%16d" % counts[o] for o in outcomes) + "\n")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(os.path.dirname(here))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--console", required=True, help="quillon_console (with data/ beside it)")
    parser.add_argument("--examples", default=os.path.join(root, "examples"))
    parser.add_argument("--regressions", default=os.path.join(here, "fuzz_regressions.txt"))
    parser.add_argument("--cases", type=int, default=300, help="generated cases")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--electrons", type=int, default=20)
    parser.add_argument("--photons", type=int, default=100, help="photons of the simulated spectrum")
    parser.add_argument("--timeout", type=float, default=20.0, help="seconds per case")
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("--replay", action="append", default=[], help="only this case (SEED:INDEX)")
    parser.add_argument("--table", action="store_true", help="print the outcomes per file and mutation")
    parser.add_argument("--allow", default="", metavar="OUTCOME,...",
                        help="outcomes to count without failing (such as silent,unclear-refusal)")
    args = parser.parse_args()

    base = read_example(args.examples, args.electrons, args.photons)
    # Cases are made when they run: a few thousand sets with lines of megabytes would not fit in memory.
    if args.replay:
        recipes = ["case " + r for r in args.replay]
    else:
        with open(args.regressions) as f:
            recipes = [l.strip() for l in f if l.strip() and not l.startswith("#")]
        recipes += ["case %d:%d" % (args.seed, i) for i in range(args.cases)]

    allowed = set(filter(None, args.allow.split(",")))
    if allowed - set(FAILURES):
        parser.error("unknown outcome in --allow: " + ", ".join(sorted(allowed - set(FAILURES))))
    failing = set(FAILURES) - allowed
    results = []
    failures = 0
    slowest = (0.0, "")
    with tempfile.TemporaryDirectory(prefix="quillon_fuzz_") as scratch:
        workers = [Worker(scratch, i, args.console) for i in range(args.jobs)]
        free = list(workers)

        def run(recipe):
            case = regression_case(recipe, base)
            worker = free.pop()
            try:
                return (case,) + worker.run(case, args.timeout)
            finally:
                free.append(worker)
                case["files"] = None

        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            for case, outcome, status, err, seconds in pool.map(run, recipes):
                results.append((case, outcome))
                if outcome != "long-run":
                    slowest = max(slowest, (seconds, case["name"]))
                if outcome in FAILURES:
                    mark = "FAIL" if outcome in failing else "note"
                    failures += outcome in failing
                    first = err.strip().split(b"\n")[-1][:300].decode("latin-1") if err.strip() else ""
                    print("%s %-15s case %s (%s %s%s) status %s %.1f s: %s"
                          % (mark, outcome, case["name"], case["ext"], case["kind"],
                             " " + case["key"] if case["key"] else "", status, seconds, first), flush=True)

    if args.table:
        print_table(results, sys.stdout)
    counts = {o: sum(1 for _, r in results if r == o) for o in OUTCOMES}
    print("console fuzz: %d cases: " % len(results) + ", ".join("%d %s" % (n, o) for o, n in counts.items()))
    print("slowest case: %s, %.1f s" % (slowest[1], slowest[0]))
    print("%d passed, %d failed" % (len(results) - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
