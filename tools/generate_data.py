#!/usr/bin/python3
"""Regenerates every generated data file of the repository, or checks that the committed ones are
what the generators produce.

    tools/generate_data.py           write data/ and the generated tables under src/
    tools/generate_data.py --check   generate into a scratch folder and compare byte for byte;
                                     exit 1 on a difference, 77 when a generator could not run

Needs: Python 3 (Debian's /usr/bin/python3) with the Debian packages python3-periodictable and
python3-xraydb; the Bote and Heinrich generators read their sources from tools/bote2009/ and
tools/heinrich1966/. A generator whose package is missing is skipped with a message.
"""
import filecmp
import importlib
import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, ".."))
sys.path.insert(0, HERE)

# generator module, the package it needs (or None), the files it writes relative to the root
GENERATORS = [
    ("make_mac_henke", "periodictable", ["data/MACHenke"]),
    ("make_chantler2005", "xraydb", ["data/chantler2005/FFastMAC.csv"]),
    ("make_bote2009", None, ["data/bote2009/bote2009_Parameters.csv"]),
    ("make_heinrich1966", "xraydb",
     ["src/models/xray/Heinrich1966Table.cpp", "src/models/xray/HeinrichStandInTable.cpp"]),
]


def run(name, package, root):
    if package is not None:
        try:
            importlib.import_module(package)
        except ImportError:
            print("skipped %s: Python package %s is missing" % (name, package))
            return False
    if name == "make_heinrich1966":
        os.makedirs(os.path.join(root, "src", "models", "xray"), exist_ok=True)
    importlib.import_module(name).generate(root)
    return True


def differences(scratch, path):
    mine, theirs = os.path.join(ROOT, path), os.path.join(scratch, path)
    if os.path.isdir(theirs):
        found = []
        names = set(os.listdir(theirs)) | set(os.listdir(mine) if os.path.isdir(mine) else [])
        for name in sorted(names):
            found += differences(scratch, os.path.join(path, name))
        return found
    if not os.path.exists(mine) or not os.path.exists(theirs):
        return [path]
    return [] if filecmp.cmp(mine, theirs, shallow=False) else [path]


def main():
    if "--check" not in sys.argv[1:]:
        for name, package, _ in GENERATORS:
            run(name, package, ROOT)
        return 0
    scratch = tempfile.mkdtemp(prefix="quillon-data-")
    try:
        ran, bad = 0, []
        for name, package, outputs in GENERATORS:
            if not run(name, package, scratch):
                continue
            ran += 1
            for path in outputs:
                bad += differences(scratch, path)
        for path in bad:
            print("differs from its generator: " + path)
        if bad:
            return 1
        if ran < len(GENERATORS):
            # Not every file could be checked: the test counts as skipped, not passed.
            return 77
        print("%d of %d generators reproduce the committed files" % (ran, len(GENERATORS)))
        return 0
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
