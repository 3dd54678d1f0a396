#!/usr/bin/python3
"""Writes src/models/xray/Heinrich1966Table.cpp, the coefficient table of Heinrich's 1966 mass
absorption coefficients (MAC = C lambda^n per absorption interval), Z = 3..85, and
src/models/xray/HeinrichStandInTable.cpp, the stand-in intervals of that scheme and of Heinrich's
1987 parameterisation wherever they have no interval of their own (the last part below).

Source: K. F. J. Heinrich, "X-ray absorption uncertainty", in The Electron Microprobe, McKinley,
Heinrich and Wittry (eds.), Wiley, New York, 1966, p. 296: only some rows of the published table
are public (tools/heinrich1966/heinrich1966.csv, "MISSING" marks the rest). Every missing cell is
taken from the stand-in tools/heinrich1966/heinrich1966_substitute.csv: edge wavelengths from the
edge-energy table, coefficients fitted to modern attenuation data (its README gives the method and
how far it lands from Heinrich's own values). Rows holding stand-in cells are marked so in the
output.

Heinrich's 1966 scheme has no interval below the K edge for the absorbers lighter than Mg, so a
line below their edge (C Ka in carbon, N Ka in oxygen) would take the law beyond the edge, some 30
times too large. For Z = 3..11 this generator adds that interval with the same recipe as the
stand-in: lambdaK from the K edge of Elam-Ravel-Sieber (xraydb.xray_edges, the source of the
edge-energy table; lambda = 12.39842 / E, 4 significant figures); CK and nKL from a least-squares
line in log MAC against log lambda over 40 log-spaced wavelengths from 1.02 lambdaK to
min(3 lambdaK, 124 A), n rounded to 2 decimals and C refitted with it (4 significant figures). The
MAC fitted is the Elam-Ravel-Sieber total (xraydb.mu_elam), whose table starts at 100 eV (124 A);
for Li and Be, whose interval lies below 100 eV, it is Chantler's FFAST total (xraydb.mu_chantler).

Nor has it the L intervals of Mg to Ge: none for Z < 29, no L2 for Z < 30 and no L3 for Z < 33, so
a line below their L edges (C Ka in iron, O Ka in copper, C Ka in potassium) would take the law of
the interval above, 5 to 30 times too large. For Z = 12..32 this generator adds the missing
intervals, fitted to the
Chantler table of this repository (data/chantler2005/FFastMAC.csv, log-log interpolated as the
engine reads it) with the stand-in's recipe: edges from tools/atomic_data/edge_energies_eV.csv
(lambda = 12.39842 / E, 4 significant figures); CL1 and CL2 with the element's nKL, C the geometric
mean of MAC / lambda^n over 40 log-spaced wavelengths inside the interval, 2 % from each edge or the
middle half of an interval narrower than that (4 significant figures); below L3, where the modern
curve is far flatter than the scheme's fixed exponent 2.6 (n = 1.52 for Ca, 1.95 for Ge), CL3 and
its own exponent nL3 by the least-squares fit above, from 1.02 times the L3-edge wavelength to the
longer of 3 times it and 70 A (so that it covers the K-alpha lines of B to F, which lie there), but
not past 1 / 1.02 of the M1-edge wavelength (Mg to Cl have none). Every other row keeps nL3 = 2.6
where it has an L3 interval.

Stand-in intervals (HeinrichStandInTable.cpp). Where either scheme has no interval of its own, the
engine takes the law of a stand-in interval, MAC = C x^n with x the scheme's own wavelength
(12.3779 / E for the 1966 scheme, 12397 / e for the 1987 one), fitted to the Chantler table of this
repository as the engine reads it; everywhere else the schemes give what they gave. The places:
- below the edges a scheme lacks: for the 1966 scheme every edge of Elam, Ravel and Sieber
  (xraydb.xray_edges) below the longest-wavelength edge of the row (tungsten: below L3, where its
  own function has one law), for the 1987 scheme every edge below N1 (where it has only a ramp to 10
  eV), each edge from EDGE_FLOOR_EV up; the interval below the lowest of them is open and fitted
  from its edge down to the lower of 1 / 1.5 of its energy and FIT_FLOOR_EV (not below 1.02 times
  the next edge);
- between the M4 and M5 edges of the 1966 rows Z = 63..85 (but tungsten), where the scheme has no
  constants;
- above the K edge of the 1966 rows Z = 40..85 (but tungsten), which lack it, their K interval's
  law serving every shorter wavelength;
- from the energy where scattering makes up SCATTERING_SHARE of Chantler's attenuation
  (xraydb.mu_chantler, total against photoabsorption): the schemes' laws describe photoabsorption,
  and beyond it, light absorbers attenuate mostly by scattering (lithium from 5 keV, carbon from
  12 keV, copper from 70 keV); for the 1987 scheme from FIRST_K_STAND_IN_1987 (antimony) up, from
  the K edge of the edge table instead: there its own K interval is 1.3 to 3.5 times low (Ba at 39
  keV 0.28 of the table, La at 41 keV 0.45, U at 127 keV 0.71);
- where the 1987 scheme's own value is not above 0 (its cut-off factor 1 - exp((b - e) / a) is
  negative below e = b; Zr from its M5 edge to 187 eV, B K-alpha in Zr among them, and the N
  intervals of Kr to Ag; the light elements below about 20 to 80 eV), found on NEGATIVE_SCAN_STEPS
  energies per decade from the bottom of the table (1.01 eV) to the K edge, outside the intervals
  above: from the edge where the scheme's interval starts (0 when the band reaches the bottom of
  the table), to where the scheme's value comes back within PIECE_TOLERANCE of the table (at the
  latest the next edge), split at the edges of the edge table inside the band. The scheme's value
  is computed here as the engine computes it, with the engine's atomic weights
  (src/models/Element.cpp) and edges (tools/atomic_data/edge_energies_eV.csv).
Each interval's law is the least-squares line in ln MAC against ln x over 40 log-spaced wavelengths
2 % inside its bounds (its middle half when narrower), n rounded to 2 decimals and C refitted (4
significant figures); an interval narrower than NARROW_INTERVAL takes the scheme's M exponent 2.6.
An interval whose law departs from the table by more than PIECE_TOLERANCE at a sample is split at
its geometric middle, and so on, down to pieces narrower than NARROWEST_SPLIT and not below
SPLIT_FLOOR_EV. The pieces above the top of the table keep the law of the last one.

Needs: Python 3 with the Debian package python3-xraydb (and its numpy), and
data/chantler2005/FFastMAC.csv (written first by tools/generate_data.py).
"""
import bisect
import csv
import math
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCES = os.path.join(HERE, "heinrich1966")

# The columns of the sources; the table adds nL3, the exponent below the L3 edge, after CL3.
COLUMNS = ["C0", "n0", "lambdaK", "CK", "nKL", "lambdaL1", "CL1", "lambdaL2", "CL2", "lambdaL3", "CL3",
           "lambdaM1", "CM1", "lambdaM2", "CM2", "lambdaM3", "CM3", "lambdaM4", "lambdaM5", "CM5"]
TABLE_COLUMNS = COLUMNS[:COLUMNS.index("CL3") + 1] + ["nL3"] + COLUMNS[COLUMNS.index("CL3") + 1:]

PROLOGUE = """// Generated by tools/make_heinrich1966.py; do not edit.
// Source: K. F. J. Heinrich, "X-ray absorption uncertainty", The Electron Microprobe, Wiley (1966),
// p. 296, for the cells that are public; every other cell is the stand-in of
// tools/heinrich1966/heinrich1966_substitute.csv (edges from the edge-energy table, coefficients
// fitted to modern attenuation data), marked "stand-in" per row. The interval below the K edge of
// Z = 3..11 (lambdaK, CK, nKL) and the L intervals of Z = 12..32 that it lacks (L1 below Z = 29, L2
// below 30, L3 below 33, with the L3 exponent nL3), absent from the 1966 scheme, are fitted by the
// generator to the Chantler table. A cell outside the element's range of absorption intervals is 0.
// The scheme's other missing intervals are in HeinrichStandInTable.cpp.
// clang-format off
#include "models/xray/Heinrich1966Table.h"

const Heinrich1966Row heinrich1966Table[heinrich1966LastZ - heinrich1966FirstZ + 1] = {
    // Z: C0, n0, lambdaK, CK, nKL, lambdaL1, CL1, lambdaL2, CL2, lambdaL3, CL3, nL3,
    //    lambdaM1, CM1, lambdaM2, CM2, lambdaM3, CM3, lambdaM4, lambdaM5, CM5
"""


BELOW_K_ELEMENTS = range(3, 12)
BELOW_L_ELEMENTS = range(12, 33)
LIGHT_LINES_LONGEST_A = 70.0  # 177 eV: the L3 fit reaches B K-alpha (67 A)
L3_EXPONENT = "2.6"  # the 1966 scheme's fixed exponent below the L3 edge
ELAM_LONGEST_WAVELENGTH_A = 124.0  # 100 eV, the start of the Elam table
HC_KEV_A = 12.39842


def significant(x, digits):
    return float("%.*g" % (digits, x))


def log_samples(mac, low, high, count=40, hc=HC_KEV_A):
    """ln lambda and ln MAC at count log-spaced wavelengths (A) from low to high; mac takes eV, and
    a wavelength is the photon energy hc / lambda (keV A)."""
    xs, ys = [], []
    for i in range(count):
        wavelength = math.exp(math.log(low) + (math.log(high) - math.log(low)) * i / (count - 1))
        xs.append(math.log(wavelength))
        ys.append(math.log(mac(hc * 1000.0 / wavelength)))
    return xs, ys


def coefficient_for(xs, ys, exponent):
    """C of MAC = C lambda^n for a given n: the geometric mean of MAC / lambda^n (4 significant figures)."""
    return significant(math.exp(sum(y - exponent * x for x, y in zip(xs, ys)) / len(xs)), 4)


def power_law(mac, low, high, hc=HC_KEV_A):
    """C and n of the least-squares line in ln MAC against ln lambda, n to 2 decimals, C refitted."""
    xs, ys = log_samples(mac, low, high, hc=hc)
    count = len(xs)
    mean_x, mean_y = sum(xs) / count, sum(ys) / count
    slope = sum((x - mean_x) * (y - mean_y) for x, y in zip(xs, ys)) / sum((x - mean_x) ** 2 for x in xs)
    exponent = round(slope, 2)
    return coefficient_for(xs, ys, exponent), exponent


def below_k_interval(z):
    """lambdaK, CK and nKL of the interval below the K edge, fitted as described above."""
    import xraydb

    lambda_k = significant(HC_KEV_A / (xraydb.xray_edges(z)["K"].energy / 1000.0), 4)
    low = 1.02 * lambda_k
    high = min(3.0 * lambda_k, ELAM_LONGEST_WAVELENGTH_A)
    if high > 1.2 * low:
        def mac(e):
            return float(xraydb.mu_elam(z, e, kind="total"))
    else:
        high = 3.0 * lambda_k

        def mac(e):
            return float(xraydb.mu_chantler(z, e))
    coefficient, exponent = power_law(mac, low, high)
    return lambda_k, coefficient, exponent


def read_chantler(root):
    """Chantler's table of this repository: for each Z, its energies (eV) and MACs (cm2/g)."""
    table = {z: ([], []) for z in range(1, 93)}
    with open(os.path.join(root, "data", "chantler2005", "FFastMAC.csv")) as f:
        for line in f:
            fields = line.strip().split(",")
            if len(fields) != 184:
                continue
            for k in range(92):
                table[k + 1][0].append(float(fields[2 * k]))
                table[k + 1][1].append(float(fields[2 * k + 1]))
    return table


def chantler_mac(points, energy_ev):
    """The engine's look-up: log-log between the neighbouring points, the end values beyond them."""
    energies, macs = points
    if energy_ev <= energies[0]:
        return macs[0]
    if energy_ev >= energies[-1]:
        return macs[-1]
    i = bisect.bisect_right(energies, energy_ev) - 1
    t = (math.log(energy_ev) - math.log(energies[i])) / (math.log(energies[i + 1]) - math.log(energies[i]))
    return math.exp(math.log(macs[i]) + t * (math.log(macs[i + 1]) - math.log(macs[i])))


def read_edges():
    with open(os.path.join(HERE, "atomic_data", "edge_energies_eV.csv"), newline="") as f:
        return {int(r["Z"]): {k: float(v) for k, v in r.items() if k != "Z"} for r in csv.DictReader(f)}


def below_l_intervals(z, row, edges, chantler):
    """The L intervals that the row's texts lack, as {column: value}, fitted as described above."""
    def mac(e):
        return chantler_mac(chantler[z], e)

    # Below Ar the edge table has no M1 edge (0): nothing then bounds the L3 fit from below.
    wavelength = {s: significant(HC_KEV_A / (edges[z][s] / 1000.0), 4) if edges[z][s] > 0.0 else math.inf
                  for s in ("L1", "L2", "L3", "M1")}
    n_kl = float(row["nKL"])
    cells = {}
    for shell, below in (("L1", "L2"), ("L2", "L3")):
        if row["lambda" + shell] != "":
            continue
        short, long = wavelength[shell], wavelength[below]
        margin = min(1.02, (long / short) ** 0.25)
        xs, ys = log_samples(mac, short * margin, long / margin)
        cells["lambda" + shell] = wavelength[shell]
        cells["C" + shell] = coefficient_for(xs, ys, n_kl)
    if row["lambdaL3"] == "":
        low = 1.02 * wavelength["L3"]
        high = min(max(3.0 * wavelength["L3"], LIGHT_LINES_LONGEST_A), wavelength["M1"] / 1.02)
        cells["lambdaL3"] = wavelength["L3"]
        cells["CL3"], cells["nL3"] = power_law(mac, low, high)
    return cells


EDGE_FLOOR_EV = 30.0  # the lowest edge that bounds a stand-in interval
FIT_FLOOR_EV = 20.0  # the open interval below the lowest edge is fitted down to this energy
NARROW_INTERVAL = 1.1  # an interval narrower than this ratio of its edges takes M_EXPONENT
M_EXPONENT = 2.6  # the 1966 scheme's exponent of its M intervals
SCATTERING_SHARE = 0.2  # beyond this share of scattering in the attenuation the schemes' laws end
PIECE_TOLERANCE = 0.1  # a stand-in law stays this close to the table, else its interval is split
NARROWEST_SPLIT = 1.2  # an interval narrower than this ratio of its bounds is not split
SPLIT_FLOOR_EV = 100.0  # nor is one that lies wholly below this energy
CHANTLER_TOP_KEV = 966.26674  # every element of the Chantler table reaches this energy
HC_1966_KEV_A = 12.3779  # the engine's conversions of energy to wavelength for the two schemes
HC_1987_KEV_A = 12.397
HEAVIEST_1987 = 92  # the Chantler table ends at uranium
FIRST_K_STAND_IN_1987 = 51  # from antimony up, the 1987 K interval is 1.3 to 3.5 times low
CHANTLER_BOTTOM_EV = 1.01  # the lowest energy of the Chantler table
NEGATIVE_SCAN_STEPS = 5000  # energies per decade on which the 1987 scheme's sign is scanned


def elam_edges(z):
    """The element's absorption edges (eV) of Elam, Ravel and Sieber, highest first, each energy once."""
    import xraydb

    return sorted({level.energy for level in xraydb.xray_edges(z).values() if level.energy > 0.0}, reverse=True)


def elam_edge(z, subshell):
    import xraydb

    return xraydb.xray_edges(z)[subshell].energy


def scattering_onset_kev(z):
    """The lowest energy from 1 keV up at which scattering makes up SCATTERING_SHARE of Chantler's
    attenuation (xraydb.mu_chantler, total against photoabsorption, on 2000 log-spaced energies), to 3
    significant figures; None when it never does below the top of the table."""
    import numpy
    import xraydb

    energies = 1000.0 * numpy.exp(numpy.linspace(0.0, math.log(CHANTLER_TOP_KEV), 2000))
    share = 1.0 - xraydb.mu_chantler(z, energies, photo=True) / xraydb.mu_chantler(z, energies)
    reached = numpy.nonzero(share >= SCATTERING_SHARE)[0]
    return significant(energies[reached[0]] / 1000.0, 3) if len(reached) else None


def interval_fit(mac, hc, short, long):
    """C and n between two edges (wavelengths in A): the least-squares law inside the interval, 2 %
    from each edge or over its middle half; an interval narrower than NARROW_INTERVAL takes the
    M-interval exponent, its C the geometric mean."""
    margin = min(1.02, (long / short) ** 0.25)
    if long / short < NARROW_INTERVAL:
        xs, ys = log_samples(mac, short * margin, long / margin, hc=hc)
        return coefficient_for(xs, ys, float(M_EXPONENT)), float(M_EXPONENT)
    return power_law(mac, short * margin, long / margin, hc=hc)


def pieces(mac, hc, low_ev, high_ev):
    """Power laws from low_ev to high_ev (eV), as [(lowest eV, highest eV, C, n)], highest first: the
    interval's law (interval_fit) while it stays within PIECE_TOLERANCE of the table at its samples,
    else the laws of its two halves (split at the geometric middle), each so in turn, down to pieces
    narrower than NARROWEST_SPLIT. Pieces wholly below SPLIT_FLOOR_EV are not split: there the table
    has the sharp structure of the outer shells, which a power law cannot follow anyway."""
    short, long = hc * 1000.0 / high_ev, hc * 1000.0 / low_ev
    coefficient, exponent = interval_fit(mac, hc, short, long)
    if long / short >= NARROWEST_SPLIT and high_ev > SPLIT_FLOOR_EV:
        margin = min(1.02, (long / short) ** 0.25)
        xs, ys = log_samples(mac, short * margin, long / margin, hc=hc)
        worst = max(abs(math.log(coefficient) + exponent * x - y) for x, y in zip(xs, ys))
        if worst > math.log(1.0 + PIECE_TOLERANCE):
            middle = math.sqrt(low_ev * high_ev)
            return pieces(mac, hc, middle, high_ev) + pieces(mac, hc, low_ev, middle)
    return [(low_ev, high_ev, coefficient, exponent)]


def below_edges(mac, hc, top_ev, missing_ev, next_ev):
    """The intervals below an edge at top_ev through the missing edges (eV, highest first, each at
    least EDGE_FLOOR_EV), in pieces, as (lowest eV, highest eV, C, n); the last one is open below
    (lowest 0), its laws fitted from its edge down to the lower of 1 / 1.5 of its energy and
    FIT_FLOOR_EV, but not below 1.02 times next_ev, the next edge below (or None)."""
    intervals = []
    bounds = [top_ev] + missing_ev
    for high, low in zip(bounds, bounds[1:]):
        intervals += pieces(mac, hc, low, high)
    floor = min(bounds[-1] / 1.5, FIT_FLOOR_EV)
    if next_ev is not None:
        floor = max(floor, 1.02 * next_ev)
    below = pieces(mac, hc, floor, bounds[-1])
    below[-1] = (0.0,) + below[-1][1:]
    return intervals + below


def high_energy_pieces(mac, hc, start_kev):
    """Pieces from start_kev up, as (lowest eV, highest eV, C, n), fitted to the top of the Chantler
    table, the last one open above."""
    found = pieces(mac, hc, 1000.0 * start_kev, 1000.0 * CHANTLER_TOP_KEV)
    found[0] = found[0][:1] + (math.inf,) + found[0][2:]
    return found


def last_1966_edge(z, row):
    """The subshell of the longest-wavelength edge that the 1966 row has (tungsten: L3)."""
    if z == 74:
        return "L3"
    for subshell in ("M5", "M3", "M2", "M1", "L3", "L2", "L1", "K"):
        if row["lambda" + subshell] != "":
            return subshell
    raise SystemExit("Z=%d has no edge" % z)


def stand_ins_1966(z, row, chantler):
    """The 1966 stand-in intervals of element z as (shortest A, longest A, C, n), longest first."""
    def mac(e):
        return chantler_mac(chantler[z], e)

    hc = HC_1966_KEV_A
    intervals = []
    last = elam_edge(z, last_1966_edge(z, row))
    below = [e for e in elam_edges(z) if e < last]
    missing = [e for e in below if e >= EDGE_FLOOR_EV]
    if missing:
        next_ev = below[len(missing)] if len(below) > len(missing) else None
        found = below_edges(mac, hc, missing[0], missing[1:], next_ev)
        for low, high, coefficient, exponent in found:
            longest = math.inf if low == 0.0 else hc * 1000.0 / low
            intervals.append((hc * 1000.0 / high, longest, coefficient, exponent))
        if hc * 1000.0 / missing[0] <= float(row["lambda" + last_1966_edge(z, row)] or "0"):
            raise SystemExit("Z=%d: a missing edge lies above the row's last edge" % z)
    if 63 <= z <= 85 and z != 74:
        short, long = float(row["lambdaM4"]), float(row["lambdaM5"])
        coefficient, exponent = interval_fit(mac, hc, short, long)
        intervals.append((short, long, coefficient, exponent))
    start = elam_edge(z, "K") / 1000.0 if row["lambdaK"] == "" and z != 74 else scattering_onset_kev(z)
    if start is not None:
        for low, high, coefficient, exponent in high_energy_pieces(mac, hc, start):
            shortest = 0.0 if high == math.inf else hc * 1000.0 / high
            intervals.append((shortest, hc * 1000.0 / low, coefficient, exponent))
    return sorted(intervals, key=lambda i: -i[1])


def read_atomic_weights():
    """The engine's atomic weights (g/mol), by Z, from the element table of src/models/Element.cpp."""
    with open(os.path.join(HERE, "..", "src", "models", "Element.cpp")) as f:
        text = f.read()
    block = text[text.index("kElementProperties[kNumberOfElements] = {"):]
    block = block[:block.index("};")]
    rows = re.findall(r"\{\s*([-+0-9.eE]+)\s*,\s*([-+0-9.eE]+)\s*\}", block)
    return {z: float(weight) for z, (_, weight) in enumerate(rows, start=1)}


def heinrich1987(z, e, edge, weight):
    """The 1987 scheme's own value (cm2/g) at e (eV) for element z, as the engine computes it before
    it turns a negative value into 0; edge holds the element's row of the edge table (eV)."""
    a_weight = weight
    z2, z3, z4, z5 = z * z, z ** 3, z ** 4, z ** 5
    ek, el1, el2, el3 = edge["K"], edge["L1"], edge["L2"], edge["L3"]
    em1, em2, em3, em4, em5, en1 = edge["M1"], edge["M2"], edge["M3"], edge["M4"], edge["M5"], edge["N1"]

    def law(c, n, a, b):
        return c * z4 / a_weight * (12397.0 / e) ** n * (1.0 - math.exp((b - e) / a))

    def inside(lower, upper):
        return lower <= e < upper

    if e >= ek:
        if z > 5.5:
            a = ((-0.015 * z + 3.52) * z + 47.0) * z if z >= 50 else 47.0 * z + 6.52 * z2 - 0.152624 * z3
            c = (1e-6 * (200.0 + 100.0 * z - z2) if z >= 57
                 else 0.005253 + 0.00133257 * z - 7.5937e-5 * z2 + 1.69357e-6 * z3 - 1.3975e-8 * z4)
            return law(c, 3.112 - 0.0121 * z, a, 0.0)
        return law(-2.87536e-4 + 0.001808599 * z, 3.34745 + 0.02652873 * z - 0.01273815 * z2,
                   24.4545 + 155.6055 * z - 14.15422 * z2, -103.0 + 18.2 * z)
    n = 2.7575 + 0.001889 * z - 4.982e-5 * z2
    a = 17.8096 * z + 0.067429 * z2 + 0.01253775 * z3 - 1.16286e-4 * z4
    c_l = -9.24e-5 + 1.41478e-4 * z - 5.24999e-6 * z2 + 9.85296e-8 * z3 - 9.07306e-10 * z4 + 3.19254e-12 * z5
    if inside(el1, ek):
        return law(c_l, n, a, 0.0)
    if inside(el2, el1):
        return law(c_l * 0.858, n, a, 0.0)
    if inside(el3, el2):
        return law(c_l * (0.8933 - 0.00829 * z + 6.38e-5 * z2), n, a, 0.0)
    if inside(em1, el3):
        n = 0.5385 + 0.084597 * z - 0.00108246 * z2 + 4.4509e-6 * z3
        b = (5.654 * z - 0.536839169 * z2 + 0.018972278 * z3 - 0.0001683474 * z4 if z <= 60.5
             else -1232.4022 * z + 51.114164 * z2 - 0.699473097 * z3 + 0.0031779619 * z4)
        c = (0.0030039 - 0.000173663566 * z + 4.0424792e-6 * z2 - 4.0585911e-8 * z3 + 1.497763e-10 * z4 if z > 29.5
             else 0.01889757 - 0.0018517159 * z + 6.9602789e-5 * z2 - 1.1641145e-6 * z3 + 7.2773258e-9 * z4)
        a = 10.2575657 * z - 0.822863477 * z2 + 0.0263199611 * z3 - 0.00018641019 * z4
        return law(c, n, a, b)
    n = 3.0 - 0.004 * z
    a = 4.62 * z - 0.04 * z2
    b = (2.51 - 0.052 * z + 3.78e-4 * z2) * em4
    c_m = ((7.7708e-5 - 7.83544e-6 * z + 2.209365e-7 * z2 - 1.29086e-9 * z3) *
           (1.406 + 0.0162 * z - 6.561e-4 * z2 + 4.865e-6 * z3))
    if inside(em2, em1):
        return law(c_m * (0.584 + 0.01955 * z - 1.285e-4 * z2), n, a, b)
    if inside(em3, em2):
        return law(c_m * (1.082 + 0.001366 * z), n, a, b)
    if inside(em4, em3):
        return law(c_m * 0.95, n, a, b)
    if inside(em5, em4):
        return law(c_m * (1.6442 - 0.048 * z + 4.0664e-4 * z2), n, a, b)
    c_n = (0.00431656 - 1.4653e-4 * z + 1.707073e-6 * z2 - 6.69827e-9 * z3) * 1.08
    if inside(en1, em5):
        return law(c_n, 0.3736 + 0.02401 * z, 19.64 * z - 0.61239 * z2 + 0.00539309 * z3, -113.0 + 4.5 * z)
    if e < en1:
        return (e - 10.0) / (en1 - 10.0) * (12397.0 / e) ** (0.3736 + 0.02401 * z) * c_n * 1.02 * z4 / a_weight
    return 0.0


def negative_bands(z, edge, weight, mac, covered):
    """The bands (lowest eV, highest eV) where the 1987 scheme's own value is not above 0, outside the
    intervals `covered` already holds, scanned on NEGATIVE_SCAN_STEPS log-spaced energies per decade
    from the bottom of the Chantler table to the K edge. A band starts at the edge of the scheme's
    interval (0 when the scan's first energy lies in it) and ends where the scheme's value comes back
    within PIECE_TOLERANCE of the table (rounded up to 4 significant figures), at the latest at the
    next edge of the table above: just above the energy where its cut-off factor 1 - exp((b - e) / a)
    crosses 0, the scheme's value starts from 0 too."""
    edges_ev = sorted(v for v in edge.values() if v > 0.0)

    def free(e):
        return not any(low <= e < high for low, high, _, _ in covered)

    steps = int(round(NEGATIVE_SCAN_STEPS * math.log10(edge["K"] / CHANTLER_BOTTOM_EV)))
    grid = [CHANTLER_BOTTOM_EV * (edge["K"] / CHANTLER_BOTTOM_EV) ** (i / steps) for i in range(steps)]
    bands, i = [], 0
    while i < len(grid):
        if not (free(grid[i]) and heinrich1987(z, grid[i], edge, weight) <= 0.0):
            i += 1
            continue
        start = i
        while i < len(grid) and free(grid[i]) and heinrich1987(z, grid[i], edge, weight) <= 0.0:
            i += 1
        low = 0.0 if start == 0 else max(v for v in edges_ev if v <= grid[start])
        ceiling = min([v for v in edges_ev if v > grid[i - 1]] + [edge["K"]])
        while (i < len(grid) and grid[i] < ceiling and free(grid[i]) and
               heinrich1987(z, grid[i], edge, weight) < mac(grid[i]) / (1.0 + PIECE_TOLERANCE)):
            i += 1
        high = ceiling if i == len(grid) or grid[i] >= ceiling else min(ceiling, round_up(grid[i], 4))
        if not all(free(e) for e in (low, high * 0.999999)):
            raise SystemExit("Z=%d: the band %g-%g eV where the 1987 scheme is negative meets a stand-in"
                             % (z, low, high))
        bands.append((low, high))
    return bands


def round_up(x, digits):
    scale = 10.0 ** (math.floor(math.log10(x)) - digits + 1)
    return math.ceil(x / scale - 1e-9) * scale


def band_pieces(mac, hc, low, high, edge):
    """A negative band's laws, split at the edges of the table inside it; a band open below (it
    reaches down to the bottom of the table) is fitted from there."""
    inner = sorted({v for v in edge.values() if max(low, CHANTLER_BOTTOM_EV) < v < high}, reverse=True)
    bounds = [high] + inner
    intervals = []
    for top, bottom in zip(bounds, bounds[1:]):
        intervals += pieces(mac, hc, bottom, top)
    below = pieces(mac, hc, max(low, CHANTLER_BOTTOM_EV), bounds[-1])
    if low == 0.0:
        below[-1] = (0.0,) + below[-1][1:]
    return intervals + below


def stand_ins_1987(z, edges, weights, chantler):
    """The 1987 stand-in intervals of element z as (lowest eV, highest eV, C, n), highest first."""
    def mac(e):
        return chantler_mac(chantler[z], e)

    hc = HC_1987_KEV_A
    intervals = []
    n1 = edges[z]["N1"]
    if n1 >= EDGE_FLOOR_EV:
        below = [e for e in elam_edges(z) if e < n1]
        missing = [e for e in below if e >= EDGE_FLOOR_EV]
        next_ev = below[len(missing)] if len(below) > len(missing) else None
        intervals += below_edges(mac, hc, n1, missing, next_ev)
    if z >= FIRST_K_STAND_IN_1987:
        intervals += high_energy_pieces(mac, hc, edges[z]["K"] / 1000.0)
    else:
        start = scattering_onset_kev(z)
        if start is not None:
            intervals += high_energy_pieces(mac, hc, start)
    for low, high in negative_bands(z, edges[z], weights[z], mac, intervals):
        intervals += band_pieces(mac, hc, low, high, edges[z])
    return sorted(intervals, key=lambda i: -i[1])


def bound(value):
    return "kStandInOpenEnd" if value == math.inf else literal(repr(significant(value, 7)))


STAND_IN_PROLOGUE = """// Generated by tools/make_heinrich1966.py; do not edit.
// Stand-in intervals of Heinrich's two schemes, fitted to the Chantler table of this repository
// (data/chantler2005/FFastMAC.csv) where a scheme has no interval of its own: below the absorption
// edges it lacks (edges of Elam, Ravel and Sieber from 30 eV up), between the M4 and M5 edges of the
// 1966 table, above the K edge that the 1966 table lacks from Z = 40, and from the energy where
// scattering makes up a fifth of the attenuation (the schemes' laws describe photoabsorption). Where
// the 1987 scheme has no sound value of its own: above the K edge of Sb to U (its K interval is 1.3
// to 3.5 times low there), and where its value is not above 0 (Zr from the M5 edge to 187 eV, the N
// intervals of Kr to Ag, the light elements below 20 to 80 eV), up to where it comes back within
// 10 % of the table. An interval is split where one power law would stray more than 10 % from the
// table. The generator's docstring gives the recipe.
// clang-format off
#include "models/xray/HeinrichStandIns.h"

"""


def write_stand_ins(root, rows, edges, chantler):
    weights = read_atomic_weights()
    lines = [STAND_IN_PROLOGUE]
    lines.append("// 1966: C * lambda^n for shortest < lambda <= longest, lambda = 12.3779 / E (A).\n")
    lines.append("const HeinrichStandIn heinrich1966StandIns[] = {\n")
    lines.append("    // Z, shortest, longest, C, n\n")
    count = 0
    for z in range(3, 86):
        for short, long, coefficient, exponent in stand_ins_1966(z, rows[z], chantler):
            lines.append("    {%d, %s, %s, %s, %s},\n" % (z, bound(short), bound(long), literal(repr(coefficient)),
                                                          literal(repr(exponent))))
            count += 1
    lines.append("};\nconst int heinrich1966StandInCount = %d;\n\n" % count)
    lines.append("// 1987: C * (12397 / e)^n for lowest <= e < highest, e in eV.\n")
    lines.append("const HeinrichStandIn heinrich1987StandIns[] = {\n")
    lines.append("    // Z, lowest, highest, C, n\n")
    count = 0
    for z in range(3, HEAVIEST_1987 + 1):
        for low, high, coefficient, exponent in stand_ins_1987(z, edges, weights, chantler):
            lines.append("    {%d, %s, %s, %s, %s},\n" % (z, bound(low), bound(high), literal(repr(coefficient)),
                                                          literal(repr(exponent))))
            count += 1
    lines.append("};\nconst int heinrich1987StandInCount = %d;\n" % count)
    path = os.path.join(root, "src", "models", "xray", "HeinrichStandInTable.cpp")
    with open(path, "w", newline="\n") as f:
        f.write("".join(lines))


def read_rows(path):
    with open(path, newline="") as f:
        return {int(r["Z"]): r for r in csv.DictReader(f)}


def literal(text):
    if text == "":
        return "0.0"
    value = float(text)
    out = repr(value)
    return out if ("." in out or "e" in out) else out + ".0"


def generate(root, atomic=SOURCES):
    published = read_rows(os.path.join(atomic, "heinrich1966.csv"))
    standin = read_rows(os.path.join(atomic, "heinrich1966_substitute.csv"))
    edges, chantler = read_edges(), read_chantler(root)
    lines = [PROLOGUE]
    rows = {}
    for z in range(3, 86):
        texts, substituted = {}, False
        for c in COLUMNS:
            text = published[z][c]
            if text == "MISSING":
                text, substituted = standin[z][c], True
                if text in ("", "MISSING"):
                    raise SystemExit("stand-in lacks Z=%d %s" % (z, c))
            texts[c] = text
        texts["nL3"] = L3_EXPONENT if texts["CL3"] != "" else ""
        if z in BELOW_K_ELEMENTS:
            lambda_k, coefficient, exponent = below_k_interval(z)
            texts.update(lambdaK=repr(lambda_k), CK=repr(coefficient), nKL=repr(exponent))
            substituted = True
        if z in BELOW_L_ELEMENTS:
            fitted = below_l_intervals(z, texts, edges, chantler)
            texts.update({column: repr(value) for column, value in fitted.items()})
            substituted = substituted or bool(fitted)
        rows[z] = texts
        cells = [literal(texts[c]) for c in TABLE_COLUMNS]
        note = "stand-in" if substituted else "published"
        lines.append("    {%s}, // %d %s\n" % (", ".join(cells), z, note))
    lines.append("};\n")
    path = os.path.join(root, "src", "models", "xray", "Heinrich1966Table.cpp")
    with open(path, "w", newline="\n") as f:
        f.write("".join(lines))
    write_stand_ins(root, rows, edges, chantler)


if __name__ == "__main__":
    generate(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
