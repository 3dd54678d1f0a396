#!/usr/bin/env python3
"""Runs quillon_console on damaged copies of the bundled example sets.

Every case is one of the example sets (with a small electron count) damaged one to three times: a
file truncated, NUL bytes, a line deleted or doubled, a value replaced by NaN, an infinity, a huge,
tiny or negative number, a very long line, binary garbage; the specimen's region and element counts
set against their blocks, a block or an element pair repeated or deleted; a name of the simulation
file pointed at a folder, a device, a pipe, the simulation file itself or a file of another kind; the
line ends changed to CR LF or CR alone, a byte-order mark, non-ASCII bytes, a key given twice; and values
of the kinds that once ran silently: detector crystals of any element, channel widths up to 1e300 eV,
interpolation kinds, version lines of other spellings, results-selection files that are empty, cut or
of another kind, base names ending in a separator, a NUL byte inside a line. Case i
of seed s is always the same set, so a case that once failed is replayed with `--replay s:i`; the
fixed regression inputs (fuzz_regressions.txt beside this script) run before the generated cases.

A case fails when the program dies on a signal, a sanitizer reports, the time bound is reached, a
refusal is not exactly one line on standard error naming the damaged file or key (or holds a control
byte or broken UTF-8 that the program's quoting escapes), or a run is silent:
it exits 0 although its debug log holds an error record, a result file holds nan or inf, or a value
of its files lies outside the ranges the readers document (RANGES). --allow counts such outcomes
without failing. A time-out is no failure when the damage only asked for more electrons, photons,
voxels or energy windows.

One error record goes with a run that is sound by design, and does not count: the results-selection
file named by the simulation file that is missing (every result is then selected).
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

EXAMPLES = ("bulk_cu_20kev", "au100nm_on_si_15kev")
EXTENSIONS = ("sim", "sam", "mdl", "mic", "par", "rp")
KINDS = ("truncate", "nul", "delete-line", "duplicate-line", "nan", "infinity", "huge", "tiny",
         "negative", "long-line", "garbage", "structure", "name", "line-ends", "byte-order-mark",
         "non-ascii", "key-twice", "crystal", "channel-width", "interpolation", "version-spelling",
         "selection-file", "base-name", "nul-in-line")
# The kinds that damage one file kind only.
KIND_FILES = {"structure": "sam", "name": "sim", "crystal": "mic", "channel-width": "par",
              "interpolation": "par", "selection-file": "rp", "base-name": "par"}
# The values of one key that a kind sets, sound ones among them.
KEY_VALUES = {
    "crystal": (b"DetectorCrystalAtom", (b"1", b"2", b"13", b"33", b"92", b"C", b"H", b"U", b"Si", b"Ge", b"14",
                                         b"32", b"Silicon", b"Germanium")),
    "channel-width": (b"EnergyChannelWidth", (b"1e300", b"1e200", b"1e6", b"30000", b"20000", b"20001", b"15001",
                                              b"14999", b"0.3", b"0.31", b"0.22", b"0.23", b"5", b"1e-3")),
    "interpolation": (b"SpectraInterpolation", (b"-1", b"0", b"1", b"2", b"3", b"4", b"5", b"6", b"1000",
                                                b"2147483647", b"-2147483648")),
    "version-spelling": (b"Version", (b"1x7y1", b"1,7,1", b"1.7,1", b"1.8e308", b"1-7-1", b"1.7.1", b"1.4.3",
                                      b"1 .7.1", b"1..7", b"1.7.1.", b"1.1.1", b"0x1.7.1")),
    # Never "/": a base name that the program failed to refuse would fill the root folder.
    "base-name": (b"BaseFileName", (b"out/", b"out\\", b"run/", b".", b"..", b"out/.", b"out/..", b"out/.x",
                                    b".txt", b"out/run", b"out\\run.txt")),
}
# The results-selection switches: a file without a version line is a selection of the old format
# (every result selected) only when it holds nothing else.
SWITCH_KEYS = (b"ComputeXrayCharacteristic", b"ComputeXrayBremsstrahlung", b"ComputeXrayPhirhoz",
               b"ComputeXraySimulatedSpectrum")
# The detector crystals the model computes, as a file may name them.
CRYSTALS = (b"Si", b"Ge", b"14", b"32", b"Silicon", b"Germanium")
SANITIZER_MARKS = (b"ERROR: AddressSanitizer", b"ERROR: LeakSanitizer", b"runtime error:",
                   b"UndefinedBehaviorSanitizer", b"AddressSanitizer:")
# The keys whose larger values ask for a longer run, with the values of the fuzzed set: the
# electrons and photons, and the voxel grid and energy windows that every step and the
# post-processing walk (a grid of 128 x 65536 x 128 takes about 20 s under the sanitizers).
WORK_KEYS = {"ElectronNbr": 20, "PhotonNbr": 100, "FilmNbrX": 128, "FilmNbrY": 128, "FilmNbrZ": 128,
             "WindowNbr": 64}
FAILURES = ("crash", "sanitizer", "time-out", "unclear-refusal", "silent")
OUTCOMES = ("ran", "refused", "long-run") + FAILURES
# What the simulation file's names are set to: a folder and a pipe that every case folder holds, the
# folder itself, devices; the simulation file itself and files of another kind are added per example.
BAD_NAMES = ("sub", ".", "pipe", "/dev/zero", "/dev/null", "/dev/urandom", "")
NAME_KEYS = {"specimen": "sam", "model": "mdl", "microscope": "mic", "parameters": "par", "results": "rp",
             "map": None}


class Range:
    """A documented range of a key: low and high, each open or closed; `also` lists single values
    accepted outside it (a user density of 0 takes the computed one)."""

    def __init__(self, low, high, low_open=False, high_open=False, also=()):
        self.low, self.high, self.low_open, self.high_open, self.also = low, high, low_open, high_open, also

    def holds(self, value):
        if value in self.also:
            return True
        above = value > self.low if self.low_open else value >= self.low
        below = value < self.high if self.high_open else value <= self.high
        return above and below


INF = float("inf")
INT_MAX = 2147483647
ANGLE = Range(0, 6.283185307179586)  # an electron detector's angles, in radians
# The ranges that the readers document, per file kind and key (the engine's ranges beside their
# fields): a run that ends with status 0 while a value of its files lies outside one is silent. Keys
# of the specimen are checked at every occurrence (one per region or element); the others at their
# last, which is the one a reader keeps.
RANGES = {
    "mic": {
        "BeamEnergy": Range(1e-3, 1000),
        "BeamCurrent": Range(0, 1e-3, low_open=True),
        "AcquisitionTime": Range(1e-6, 1e6),
        "BeamDiameter": Range(0, 1e8),
        "BeamPosX": Range(-1e10, 1e10),
        "BeamPosY": Range(-1e10, 1e10),
        "BeamTilt": Range(-180, 180),
        "BeamStandardDeviation": Range(0, 1e8),
        "DetectorCrystalThickness": Range(0, 10),
        "DetectorCrystalRadius": Range(0, 100, low_open=True),
        "DetectorCrystalDistance": Range(0, 1000),
        "DetectorDeadLayer": Range(0, 1e8, low_open=True),
        "DetectorDiffusionLenght": Range(0, 1e8),
        "DetectorSurfaceQuality": Range(0, 1e6),
        "DetectorNoise": Range(0, 1e4),
        "DetectorTOA": Range(1e-3, 90),
        "DetectorPitch": Range(0, 360),
        "DetectorBFLow": ANGLE,
        "DetectorBFHigh": ANGLE,
        "DetectorDFLow": ANGLE,
        "DetectorDFHigh": ANGLE,
        "DetectorHAADFLow": ANGLE,
        "DetectorHAADFHigh": ANGLE,
    },
    "par": {
        "ElectronNbr": Range(1, 4294967295),
        "BeamShotNoise": Range(0, INT_MAX),  # a flag is set by any number but 0
        "SimulatedNumberPhotons": Range(0, INT_MAX),
        "PhotonNbr": Range(0, 4294967295),
        "WindowNbr": Range(1, 100000),
        "FilmNbrX": Range(1, 100000),
        "FilmNbrY": Range(1, 100000),
        "FilmNbrZ": Range(1, 100000),
        "EnergyChannelWidth": Range(0, INF, low_open=True, high_open=True),  # and CHANNELS below
        "SpectraInterpolation": Range(0, 5),
        "ElasticCrossSectionScalingFactor": Range(1e-3, 1e3),
        "EnergyLossScalingFactor": Range(1e-3, 1e3),
    },
    # A model index above its family's range is dropped by design (a model of a later version).
    "mdl": {key: Range(0, INT_MAX) for key in (
        "AtomMeanIonizationPotentialModel", "AtomEnergyLossModel", "AtomScreeningModel", "AtomCrossSectionModel",
        "AtomCrossSectionScreeningModel", "AtomCollisionModel", "AtomCollisionScreeningModel",
        "AtomElectronRangeModel", "XRayCSCharacteristicModel", "XRayCSBremsstrahlungModel",
        "RegionEnergyLossModel", "XRayMassAbsorptionCoefficientModel", "RandomNumberGeneratorModel")},
    "sam": {
        "NumberRegions": Range(1, 256),
        "AtomicNumber": Range(1, 96),
        "WeightFraction": Range(0, 1, low_open=True),
        "UserDefinedMassDensity": Range(1e-287, 100, also=(0,)),
    },
}
# Text keys that may not be empty.
NON_EMPTY = {"par": ("BaseFileName",)}
# The channels of the spectrum, BeamEnergy x 1000 / EnergyChannelWidth, from 1 to 65536.
CHANNELS = Range(1, 65536)
# Pairs of keys of one file whose first may not lie above the second.
ORDERED = {"mic": (("DetectorBFLow", "DetectorBFHigh"), ("DetectorDFLow", "DetectorDFHigh"),
                   ("DetectorHAADFLow", "DetectorHAADFHigh"))}
EVERY_OCCURRENCE = ("sam",)


# The keys of each file kind of each example, filled by main(): a file holding none is of another kind.
EXAMPLE_KEYS = {}


def keys_of(files):
    return {ext: {key_of(l) for l in file_lines(text) if b"=" in l and not l.startswith(b"*")} - {b"Version"}
            for ext, text in files.items()}


def read_example(folder, example, electrons, photons):
    """The example set with fewer electrons and photons, so that an undamaged run takes a second."""
    files = {}
    for ext in EXTENSIONS:
        with open(os.path.join(folder, example + "." + ext), "rb") as f:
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


NUMBER_VALUES = {
    "nan": (b"nan", b"NaN", b"-nan", b"nan(0x1)", b"NAN"),
    "infinity": (b"inf", b"-inf", b"infinity", b"1e999", b"-1e999"),
    "huge": (b"4294967295", b"4294967296", b"2147483648", b"1e300", b"1e308", b"1e5", b"99999999999999999999",
             b"1e18", b"65536", b"1e9"),
    "tiny": (b"0", b"1e-300", b"4.9e-324", b"1e-9", b"0.01", b"-0"),
    "negative": (b"-1", b"-5", b"-2147483648", b"-4294967295", b"-1e300", b"-0.5"),
}


def region_blocks(lines):
    """The specimen's region blocks: (first, last) line indices, from NumberElements to
    RegionParameters."""
    blocks, start = [], None
    for i, l in enumerate(lines):
        key = l.partition(b"=")[0].strip()
        if key == b"NumberElements":
            start = i
        elif key == b"RegionParameters" and start is not None:
            blocks.append((start, i))
            start = None
    return blocks


def set_count(lines, index, change):
    """Changes the count of the line `index` ("Key=N") by `change`; returns the key and the value."""
    key, _, value = lines[index].partition(b"=")
    try:
        number = int(value.strip()) + change
    except ValueError:
        number = change
    lines[index] = key + b"=%d" % number
    return key.decode("latin-1").strip(), str(number)


def damage_structure(rng, text):
    """Counts set against their blocks, blocks and element pairs repeated or deleted; with some of the
    repeats the count follows, which leaves a sound file."""
    lines = text.split(b"\n")
    blocks = region_blocks(lines)
    counts = [i for i, l in enumerate(lines) if l.startswith(b"NumberRegions=")]
    elements = [i for i, l in enumerate(lines) if l.startswith(b"NumberElements=")]
    action = rng.choice(("region-count", "element-count", "repeat-block", "delete-block", "repeat-pair"))
    key, value = None, None
    if action == "region-count" and counts:
        key, value = set_count(lines, counts[0], rng.choice((1, 2, 5, -1, -len(blocks))))
    elif action == "element-count" and elements:
        key, value = set_count(lines, rng.choice(elements), rng.choice((1, -1, 100, -1000)))
    elif action in ("repeat-block", "delete-block") and blocks:
        first, last = rng.choice(blocks)
        if action == "repeat-block":
            lines[last + 1:last + 1] = lines[first:last + 1]
        else:
            del lines[first:last + 1]
        if counts and rng.random() < 0.5:
            key, value = set_count(lines, counts[0], 1 if action == "repeat-block" else -1)
    elif blocks:
        first, last = rng.choice(blocks)
        pairs = [i for i in range(first, last) if lines[i].startswith(b"AtomicNumber=")]
        if pairs:
            i = rng.choice(pairs)
            lines[i + 2:i + 2] = lines[i:i + 2]
            if rng.random() < 0.5:
                key, value = set_count(lines, first, 1)
    return b"\n".join(lines), key, value


def damage_name(rng, text, example):
    """One name of the simulation file pointed at something that is no settings file of its kind."""
    key = rng.choice(sorted(NAME_KEYS))
    others = [example + "." + ext for ext in EXTENSIONS if ext != NAME_KEYS[key]]
    name = rng.choice(BAD_NAMES + tuple(others))
    lines = [l for l in text.split(b"\n") if l.partition(b"=")[0].strip() != key.encode()]
    lines.insert(rng.randrange(1, len(lines) + 1), key.encode() + b"=" + name.encode())
    return b"\n".join(lines), key, name


def set_value(text, key, value):
    """Every line of `key` gets `value` (a line of it added when there is none)."""
    lines = text.split(b"\n")
    found = False
    for i, l in enumerate(lines):
        if b"=" in l and key_of(l) == key:
            lines[i], found = key + b"=" + value, True
    if not found:
        lines.insert(1 if lines and key == b"Version" else len(lines), key + b"=" + value)
    return b"\n".join(lines)


def selection_file(rng, text):
    """A results-selection file that is empty, cut before its Version line, of the old format or a text
    of another kind."""
    header = text[:text.find(b"Version")] if b"Version" in text else text
    choices = (b"", header, header[:rng.randrange(len(header) + 1)],
               header + b"Vers", b"Name:\tquillon_console\nUmask:\t0022\nState:\tR (running)\nPid:\t4242\n",
               b"MemTotal:       16318436 kB\nMemFree:         1210496 kB\n",
               header + b"ComputeXrayPhirhoz=0\nComputeXraySimulatedSpectrum=1\n",
               b"ComputeXrayCharacteristic=1\n", header + b"ComputeXrayPhirhoz=0\nElectronNbr=10\n",
               header + b"Version=1.7.1\n", header + b"Version=1.3.0\n")
    return rng.choice(choices)


def mutate(rng, text, kind, example):
    """Returns the damaged text, the key it touched and the key's new value (None, None for damage
    that is not to one value)."""
    lines = text.split(b"\n")
    if kind in KEY_VALUES:
        key, values = KEY_VALUES[kind]
        value = rng.choice(values)
        return set_value(text, key, value), key.decode(), value.decode()
    if kind == "selection-file":
        return selection_file(rng, text), None, None
    if kind == "nul-in-line":
        candidates = [i for i, l in enumerate(lines) if l.strip(BLANKS)]
        if not candidates:
            return text + b"\0", None, None
        i = rng.choice(candidates)
        at = rng.randrange(1, len(lines[i]) + 1)
        lines[i] = lines[i][:at] + b"\0" + lines[i][at:]
        return b"\n".join(lines), None, None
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
    if kind in NUMBER_VALUES:
        return replace_value(rng, text, NUMBER_VALUES[kind])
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
    if kind == "structure":
        return damage_structure(rng, text)
    if kind == "name":
        return damage_name(rng, text, example)
    if kind == "line-ends":
        ends = rng.choice(((b"\r\n",), (b"\r",), (b"\n", b"\r\n", b"\r")))
        return b"".join(l + rng.choice(ends) for l in lines[:-1]) + lines[-1], None, None
    if kind == "byte-order-mark":
        return b"\xef\xbb\xbf" + text, None, None
    if kind == "non-ascii":
        i = rng.randrange(len(lines))
        at = rng.randrange(len(lines[i]) + 1)
        lines[i] = lines[i][:at] + rng.choice((b"\xc3\xa9", b"\xe9", b"\xff", b"\x80", b"\xe2\x80\x94")) + lines[i][at:]
        return b"\n".join(lines), None, None
    if kind == "key-twice":
        candidates = value_lines(lines)
        if not candidates:
            return text, None, None
        i = rng.choice(candidates)
        key, _, value = lines[i].partition(b"=")
        pool = [value.strip()] + [v for values in NUMBER_VALUES.values() for v in values]
        new = rng.choice(pool)
        later = rng.random() < 0.7
        lines.insert(rng.randrange(i + 1, len(lines) + 1) if later else rng.randrange(i + 1), key + b"=" + new)
        if not later:
            return b"\n".join(lines), None, None
        return b"\n".join(lines), key.decode("latin-1").strip(), new.decode("latin-1")
    raise ValueError(kind)


def new_case(name, example, bases):
    return {"name": name, "example": example, "damage": [], "files": dict(bases[example])}


def damage(case, ext, kind, key, value):
    case["damage"].append({"ext": ext, "kind": kind, "key": key, "value": value})


def generated_case(seed, index, bases):
    rng = random.Random("%d:%d" % (seed, index))
    case = new_case("%d:%d" % (seed, index), rng.choice(EXAMPLES), bases)
    for _ in range(rng.choice((1, 1, 2, 3))):
        kind = rng.choice(KINDS)
        ext = KIND_FILES.get(kind) or rng.choice(EXTENSIONS)
        case["files"][ext], key, value = mutate(rng, case["files"][ext], kind, case["example"])
        damage(case, ext, kind, key, value)
    return case


def regression_case(line, bases):
    """A line of fuzz_regressions.txt: "case SEED:INDEX", or "[EXAMPLE] EXT ACTION ARGUMENT", several
    of those joined by ";" damaging the same set."""
    words = line.split()
    if words[0] == "case":
        seed, index = words[1].split(":")
        return generated_case(int(seed), int(index), bases)
    example = words.pop(0) if words[0] in EXAMPLES else EXAMPLES[0]
    case = new_case(line, example, bases)
    for recipe in " ".join(words).split(";"):
        apply_recipe(case, recipe.split())
    return case


def apply_recipe(case, words):
    ext, action, argument = words[0], words[1], " ".join(words[2:])
    text = case["files"][ext]
    key, value = None, None
    if action == "set":
        key, _, value = argument.partition("=")
        prefix = key.encode() + b"="
        text = b"\n".join(prefix + value.encode() if l.startswith(prefix) else l for l in text.split(b"\n"))
    elif action == "long-line":
        text = text + b"\n" + b"x" * int(argument)
    elif action == "cut":
        text = text[:int(argument)]
    elif action == "bytes":
        at, data = argument.split()
        data = bytes.fromhex(data)
        text = text[:int(at)] + data + text[int(at) + len(data):]
    elif action == "line-ends":
        text = text.replace(b"\n", {"cr": b"\r", "crlf": b"\r\n"}[argument])
    else:
        raise ValueError(" ".join(words))
    case["files"][ext] = text
    damage(case, ext, action, key, value)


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

    def result_files(self):
        """The files a run wrote: everything in the folder but the program, its data, the inputs and
        the logs."""
        for name in os.listdir(self.folder):
            path = os.path.join(self.folder, name)
            if name in ("quillon_console", "data", "case", "stderr.txt", "quillon_console_debuglog.txt"):
                continue
            if os.path.isfile(path):
                yield path

    def run(self, case, timeout):
        self.clean()
        inputs = os.path.join(self.folder, "case")
        os.makedirs(os.path.join(inputs, "sub"))
        os.mkfifo(os.path.join(inputs, "pipe"))
        case["inputs"] = inputs
        for ext, text in case["files"].items():
            with open(os.path.join(inputs, case["example"] + "." + ext), "wb") as f:
                f.write(text)
        environment = dict(os.environ)
        environment["ASAN_OPTIONS"] = "detect_leaks=1:exitcode=86:allocator_may_return_null=0"
        environment["UBSAN_OPTIONS"] = "print_stacktrace=1:halt_on_error=1:exitcode=87"
        stderr_path = os.path.join(self.folder, "stderr.txt")
        started = time.monotonic()
        with open(stderr_path, "wb") as stderr:
            process = subprocess.Popen([self.program, os.path.join(inputs, case["example"] + ".sim")],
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
        written = non_finite_result(self.result_files()) if status == 0 else None
        return classify(case, status, err, log, written), status, err, seconds


# What the readers trim around keys and values.
BLANKS = b" \t\r\n\v\f"
LINE_END = re.compile(rb"\r\n|\r|\n")
NON_FINITE = re.compile(rb"(?<![A-Za-z0-9_])[-+]?(?:nan|inf)(?![A-Za-z_])", re.IGNORECASE)


def file_lines(text):
    """The lines of a file as the readers split them: at LF, CR LF or CR alone, a byte-order mark
    dropped."""
    if text.startswith(b"\xef\xbb\xbf"):
        text = text[3:]
    return LINE_END.split(text)


def value_of(line):
    """The value of a key=value line as the readers take it: between the first and a second "="."""
    return line.split(b"=")[1].strip(BLANKS) if b"=" in line else b""


def key_of(line):
    return line.partition(b"=")[0].strip(BLANKS)


def last_value(text, key):
    """The value of the last line of `key`, which is the one a reader keeps (None without one)."""
    value = None
    for line in file_lines(text):
        if b"=" in line and key_of(line) == key:
            value = value_of(line)
    return value


def named_files(case):
    """The files that the simulation file names, by kind: their text, when it is one of the case's."""
    sim = case["files"]["sim"]
    named = {}
    for key, kind in NAME_KEYS.items():
        name = last_value(sim, key.encode())
        for ext in EXTENSIONS:
            if kind and name == (case["example"] + "." + ext).encode():
                named[kind] = case["files"][ext]
    return named


def number_of(value):
    """The number a reader takes from a value text, or None for one no reader converts."""
    try:
        text = value.decode("ascii")
        return None if "_" in text else float(text)
    except (UnicodeDecodeError, ValueError):
        return None


def ends_in_file_name(name):
    """Whether a base name, stored as the program stores it (backslashes as "/", the extension of its
    last part dropped), ends in a name of its own."""
    name = name.replace(b"\\", b"/")
    last = name.rpartition(b"/")[2]
    if last not in (b".", b"..") and b"." in last:
        last = last[:last.rfind(b".")]
    return last not in (b"", b".", b"..")


def out_of_range(case):
    """The first "KEY=VALUE" of the files a run read that lies outside the documented ranges, or None."""
    named = named_files(case)
    energy = number_of(last_value(named.get("mic", b""), b"BeamEnergy") or b"")
    width = number_of(last_value(named.get("par", b""), b"EnergyChannelWidth") or b"")
    if energy and width and not CHANNELS.holds(energy * 1000 / width):
        return "BeamEnergy=%s with EnergyChannelWidth=%s" % (energy, width)
    crystal = last_value(named.get("mic", b""), b"DetectorCrystalAtom")
    if crystal is not None and crystal not in CRYSTALS:
        return "DetectorCrystalAtom=%s" % crystal.decode("latin-1")
    base = last_value(named.get("par", b""), b"BaseFileName")
    if base and not ends_in_file_name(base):
        return "BaseFileName=%s" % base.decode("latin-1")
    for kind, text in named.items():
        for key in NON_EMPTY.get(kind, ()):
            if last_value(text, key.encode()) == b"":
                return "%s=" % key
        for low, high in ORDERED.get(kind, ()):
            values = [number_of(last_value(text, key.encode()) or b"") for key in (low, high)]
            if None not in values and values[0] > values[1]:
                return "%s=%s above %s=%s" % (low, values[0], high, values[1])
        for key, documented in RANGES.get(kind, {}).items():
            values = [value_of(l) for l in file_lines(text) if b"=" in l and key_of(l) == key.encode()]
            if kind not in EVERY_OCCURRENCE:
                values = values[-1:]
            for value in values:
                number = number_of(value)  # a value no reader converts: the run is refused
                if number is not None and not documented.holds(number):
                    return "%s=%s" % (key, value.decode("ascii"))
    return None


VERSION = re.compile(rb"(\d+)\.(\d+)\.(\d+)")
LONGEST_LINE = 8192


def version_of(text):
    """The version a file gives: None without a version line, False for a value that is no version,
    else the three numbers."""
    version = None
    for line in file_lines(text):
        if key_of(line) != b"Version" or b"=" not in line or not value_of(line):
            continue
        found = VERSION.fullmatch(value_of(line))
        if not found or max(int(n) for n in found.groups()) > 4294967295:
            return False
        version = tuple(int(n) for n in found.groups())
    return version


def specimen_problem(text):
    """Why a current-format specimen file's counts do not match its blocks, or None."""
    lines = [l for l in file_lines(text) if l.strip(BLANKS)]
    starts = [i for i, l in enumerate(lines) if key_of(l) == b"NumberRegions"]
    if not starts:
        return None
    lines = lines[starts[-1]:]
    blocks = [i for i, l in enumerate(lines) if key_of(l) == b"NumberElements"]
    try:
        if int(value_of(lines[0])) > len(blocks):
            return "NumberRegions above its blocks"
    except ValueError:
        return None
    for first, last in zip(blocks, blocks[1:] + [len(lines)]):
        pairs, pending = 0, False
        for l in lines[first + 1:last]:
            pending = pending or key_of(l) == b"AtomicNumber"
            pairs += pending and key_of(l) == b"WeightFraction"
        try:
            if int(value_of(lines[first])) != pairs:
                return "NumberElements against its pairs"
        except ValueError:
            return None
    return None


def old_selection_problem(text):
    """Why a results-selection file without a version line is no selection of the old format, or None:
    it holds no setting line, or a line that is not a switch (the switches themselves are not read)."""
    settings = [l.strip(BLANKS) for l in file_lines(text)]
    settings = [l for l in settings if l and not l.startswith(b"*")]
    if not settings:
        return "a results selection without a setting"
    for line in settings:
        if b"=" not in line or line.partition(b"=")[0] not in SWITCH_KEYS:
            return "a results selection of the old format with the line %s" % line[:60].decode("latin-1")
    return None


def set_problem(case, keys):
    """Why no run may go on the case's set, by the structure of its files, or None: a name that is no
    settings file of its kind, a version line that is no version, a line beyond the bound, a file
    that holds none of its kind's keys, specimen counts that differ from their blocks. `keys` holds
    the keys of each kind, as the undamaged example has them."""
    files, example = case["files"], case["example"]
    sim = files["sim"]
    read = {"sim": sim}
    sim_version = version_of(sim)
    for key, kind in NAME_KEYS.items():
        name = last_value(sim, key.encode())
        if name is None or (name == b"" and key in ("map", "results")):
            continue
        if key == "results" and (not sim_version or sim_version <= (1, 1, 1)):
            continue  # a simulation file of the old format names no results selection
        if name in (b"", b"sub", b".", b"pipe") or name.startswith(b"/dev/"):
            return "%s=%s" % (key, name.decode("latin-1"))
        own = (example + "." + kind).encode() if kind else None
        if kind and name != own and name in [(example + "." + ext).encode() for ext in EXTENSIONS]:
            return "%s=%s names a file of another kind" % (key, name.decode("latin-1"))
        if own and name == own:
            read[kind] = files[kind]
    for kind, text in read.items():
        if any(len(l) > LONGEST_LINE for l in file_lines(text)):
            return "a line of the %s file beyond the bound" % kind
        if b"\0" in text:
            return "a NUL byte in the %s file" % kind
        version = version_of(text)
        if version is False:
            return "a version line of the %s file that is no version" % kind
        if kind == "rp" and (version is None or version <= (1, 1, 1)):
            problem = old_selection_problem(text)
            if problem:
                return problem
        if version is None or version <= (1, 1, 1):
            continue
        if kind != "rp" or version >= (1, 4, 0):
            if not any(b"=" in l and key_of(l) in keys[kind] for l in file_lines(text)):
                return "the %s file holds none of its keys" % kind
        if kind == "sam" and specimen_problem(text):
            return specimen_problem(text)
    return None


def non_finite_result(paths):
    """The first result file holding nan or inf, with the value, or None."""
    for path in paths:
        with open(path, "rb") as f:
            found = NON_FINITE.search(f.read(1 << 26))
        if found:
            return "%s holds %s" % (os.path.basename(path), found.group(0).decode("latin-1"))
    return None


def results_name(sim):
    """The results-selection file name that a simulation file gives (the last "results" line)."""
    return last_value(sim, b"results") or b""


def names_its_file(case, line):
    names = []
    for d in case["damage"]:
        names.append(case["example"] + "." + d["ext"])
        if d["key"]:
            names.append(d["key"])
    if any(d["ext"] == "sim" for d in case["damage"]):
        # A damaged simulation file may name a file that does not exist: the line names that one.
        # (Its start only: standard error is read up to 64 kB.)
        for l in file_lines(case["files"]["sim"]):
            value = value_of(l)[:200].decode("latin-1")
            names += [value, os.path.basename(value)]
    text = line.decode("latin-1")
    return any(name and (name in text or escaped(name) in text) for name in names)


def escaped(text):
    """The text (bytes, or a str of bytes decoded as latin-1) as messages and the log quote it: each
    control byte, DEL, both bytes of a C1 control (U+0080 to U+009F) and every byte outside well-formed
    UTF-8 as \\xHH; other UTF-8 as it is."""
    if isinstance(text, str):
        return escaped(text.encode("latin-1")).decode("latin-1")
    shown = []
    i = 0
    while i < len(text):
        if text[i] < 0x80:
            shown.append(b"\\x%02x" % text[i] if text[i] < 0x20 or text[i] == 0x7f else text[i:i + 1])
            i += 1
            continue
        # Python's decoder refuses overlong forms, surrogates and code points above U+10FFFF.
        length = next((n for n in (2, 3, 4) if decodes_to_one_character(text[i:i + n])), 0)
        if length == 0 or 0x80 <= ord(text[i:i + length].decode("utf-8")) <= 0x9f:
            length = max(length, 1)
            shown += [b"\\x%02x" % c for c in text[i:i + length]]
        else:
            shown.append(text[i:i + length])
        i += length
    return b"".join(shown)


def decodes_to_one_character(chunk):
    try:
        return len(chunk.decode("utf-8")) == 1
    except UnicodeDecodeError:
        return False


def holds_raw_control(line):
    """Whether a line written by the program holds a byte that the quoting would have escaped."""
    return escaped(line) != line


def error_messages(log):
    """The messages of the error records of a debug log."""
    return [line.split(b"], ", 3)[-1] for line in log.split(b"\n") if b"[s_5]" in line]


def is_documented_fallback(message, results_paths):
    """An error record that a sound run may leave (see the module's description)."""
    text = message.rstrip(b"\"/")
    return any(text.endswith(b": " + q) or text.endswith(b': "' + q)
               for p in results_paths for q in (p, escaped(p)))


def asks_for_more_work(case):
    """True when the damage raised a count of WORK_KEYS: a long run is then what was asked."""
    for d in case["damage"]:
        if d["key"] not in WORK_KEYS or d["value"] is None:
            continue
        try:
            if float(d["value"]) > WORK_KEYS[d["key"]]:
                return True
        except ValueError:
            continue
    return False


def classify(case, status, err, log, written=None):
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
        case["why"] = (written or out_of_range(case) or set_problem(case, EXAMPLE_KEYS[case["example"]]) or
                       (failures[0].decode("latin-1")[:200] if failures else None))
        return "silent" if case["why"] else "ran"
    lines = [l for l in err.split(b"\n") if l.strip()]
    if len(lines) != 1 or not names_its_file(case, lines[0]) or holds_raw_control(lines[0]):
        return "unclear-refusal"
    return "refused"


def describe(case):
    """The example and its damage, as a failure line shows them."""
    return case["example"] + ": " + ", ".join(
        "%s %s%s" % (d["ext"], d["kind"], " " + d["key"] if d["key"] else "") for d in case["damage"])


def print_table(results, out):
    """Outcomes per file and kind of damage; a case damaged in several ways counts in each of their
    rows, once in a row."""
    outcomes = OUTCOMES
    rows = {}
    for case, outcome in results:
        keys = {("all", "all")}
        for d in case["damage"]:
            keys |= {(d["ext"], d["kind"]), (d["ext"], "all"), ("all", d["kind"])}
        for key in keys:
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

    bases = {example: read_example(args.examples, example, args.electrons, args.photons) for example in EXAMPLES}
    EXAMPLE_KEYS.update({example: keys_of(files) for example, files in bases.items()})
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
            case = regression_case(recipe, bases)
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
                    print("%s %-15s case %s (%s) status %s %.1f s: %s"
                          % (mark, outcome, case["name"], describe(case), status, seconds,
                             case.get("why") or first), flush=True)

    if args.table:
        print_table(results, sys.stdout)
    counts = {o: sum(1 for _, r in results if r == o) for o in OUTCOMES}
    print("console fuzz: %d cases: " % len(results) + ", ".join("%d %s" % (n, o) for o, n in counts.items()))
    print("slowest case: %s, %.1f s" % (slowest[1], slowest[0]))
    print("%d passed, %d failed" % (len(results) - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
