#pragma once
// Mass absorption coefficients (cm2/g) of an element Z for photons of energy E (keV), from the
// source that the process-wide model number selects. Z is a double holding an integer.
#include <cstdint>
#include <filesystem>
#include <vector>

// The source of mass absorption coefficients: 0 the Henke tables, 1 Heinrich's 1966 coefficients,
// 2 Heinrich's 1987 parameterisation, 3 the Chantler (2005) table. Any other number gives 0.
using MACSOURCE = std::int32_t;
inline constexpr MACSOURCE kMacSourceHenke = 0;
inline constexpr MACSOURCE kMacSourceHeinrichData = 1;
inline constexpr MACSOURCE kMacSourceHeinrichParameters = 2;
inline constexpr MACSOURCE kMacSourceChantler2005 = 3;

class MacChantler2005;

double Mac_cm2_g(double energy_keV, double atomicNumber);

// Sets the process-wide model number (any value is taken) and points the process-wide Chantler
// table at the current working folder.
void setMacModel(MACSOURCE model);
MACSOURCE getMacModel();

// Henke tables, Z = 1..92; the first call reads the files of all 92 elements below the current
// working folder, once for the whole process.
double MacHenke_cm2_g(double energy_keV, double atomicNumber);

// What every source returns for `mac_cm2_g`, its formula's or table's value for element Z: the value
// itself when finite and >= 0, else 0 with one warning record per source and element (a negative or
// infinite coefficient would turn every absorption factor into -inf or NaN).
double acceptedMac_cm2_g(double mac_cm2_g, MACSOURCE model, double atomicNumber);

// The process-wide Chantler table that model 3 reads.
MacChantler2005& getMacChantler2005();

// Whether source `model` can give coefficients: its data files are read if not yet read. False for
// a number that names no source, and when a file is missing, unreadable or without data; then
// `missingFile` (when given) receives the file's path (empty for a number that names no source).
// A run must not start on a source without its data: every MAC would silently be 0.
bool isMacDataAvailable(MACSOURCE model, std::filesystem::path* missingFile = nullptr);

// The heaviest absorber that source `model` has coefficients for (0 for a number that names no
// source): the Henke and Chantler tables end at uranium, Heinrich's 1966 table at astatine, his 1987
// parameterisation covers Z = 1..96.
int getLastMacAtomicNumber(MACSOURCE model);

// The highest photon energy (keV) that source `model` has sound coefficients for: the top of the
// Henke and Chantler tables; infinity for Heinrich's two schemes, whose stand-in intervals reach
// every energy; 0 for a number that names no source.
double getHighestMacEnergy_keV(MACSOURCE model);
// The same for absorber Z alone: lower only for the elements that Heinrich's 1987 parameterisation
// has no stand-ins for above their K edge (Np to Cm, beyond Chantler's table).
double getHighestMacEnergy_keV(MACSOURCE model, double atomicNumber);
// The name of the data that end there, for messages ("the Henke absorption table"); empty for a
// source without an end.
const char* getMacDataName(MACSOURCE model);

// An element of a specimen that a run with absorption source `model` cannot take: one beyond the
// source's data (getLastMacAtomicNumber), which would absorb nothing, so that every photon it should
// stop reached the detector; or one whose sound coefficients end below the beam energy
// (getHighestMacEnergy_keV of the element).
struct MacElementProblem {
    enum Kind { kNone, kBeyondData, kBeamAboveData };
    Kind kind = kNone;
    int region = -1;  // the region that holds the element, and the element's place in its list
    int atom = -1;
    double atomicNumber = 0.0;
    bool found() const { return kind != kNone; }
};
// The rule that set-up applies, and the settings dialogs before it: the first such element of a
// specimen whose regions hold `regionAtomicNumbers` (region by region, element by element), for a
// beam of `beamEnergy_keV`; none for a number that names no source, which is refused apart.
MacElementProblem findElementBeyondMacData(MACSOURCE model, double beamEnergy_keV,
                                           const std::vector<std::vector<double>>& regionAtomicNumbers);
