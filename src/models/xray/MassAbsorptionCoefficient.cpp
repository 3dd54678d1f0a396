/*
 * Gives the mass absorption coefficient (cm2/g) of element Z at a photon energy from whichever of
 * four sources the process-wide model number selects, and tells callers whether that source has
 * its data, the heaviest element and highest energy it covers, and which element of a specimen
 * falls outside it. The Henke tables are read once into a shared cache, and the Chantler table is
 * one shared object. Coefficients that come back negative or not finite are replaced by 0, with a
 * warning logged once per source and element. Set-up code is expected to check isMacDataAvailable
 * and findElementBeyondMacData before a run.
 */
#include "models/xray/MassAbsorptionCoefficient.h"

#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>

#include "DebugLog.h"
#include "models/xray/Heinrich1966Table.h"
#include "models/xray/MacChantler2005.h"
#include "models/xray/MacHeinrich.h"
#include "models/xray/stcElementMac.h"

namespace {

// Relaxed ordering only makes reads and writes of the number itself untorn, so a change takes
// effect for the calls that load it afterwards.
std::atomic<MACSOURCE> macModel{kMacSourceChantler2005};

struct HenkeCache {
    // Indexed directly by Z, so Z = 26 reads entries[26].
    std::array<stcElementMac, stcElementMac::kLastAtomicNumber + 1> entries;  // entry 0 stays empty
    std::once_flag loaded;
    std::filesystem::path folder;  // where the files were looked for
};

// Reads all 92 files on first use, whichever element was asked for; an element whose file was
// missing stays without points for the rest of the process.
const HenkeCache& henkeCache() {
    static HenkeCache cache;
    // call_once makes concurrent first callers wait for one load. The folder is fixed at that
    // moment, so a later change of working folder never triggers a re-read.
    std::call_once(cache.loaded, [] {
        cache.folder = std::filesystem::current_path();
        for (int z = stcElementMac::kFirstAtomicNumber; z <= stcElementMac::kLastAtomicNumber; ++z) {
            cache.entries[z].bReadFile(z, true, cache.folder);
        }
    });
    return cache;
}

// A NaN fails both comparisons and is refused. A fractional Z such as 5.7 passes and is truncated
// to 5 where it is used.
bool isHenkeAtomicNumber(double atomicNumber) {
    return atomicNumber >= stcElementMac::kFirstAtomicNumber &&
           atomicNumber <= stcElementMac::kLastAtomicNumber;
}

// One flag per source and element: has the replacement of a bad coefficient been logged?
constexpr int kWarnedSources = 4;
constexpr int kWarnedElements = 128;  // slot 0 also takes a Z outside 1..127
// Flat index source * 128 + element, for example model 3 with Z = 26 gives 3 * 128 + 26 = 410.
std::array<std::atomic<bool>, kWarnedSources * kWarnedElements> warnedBadMac{};

}  // namespace

double acceptedMac_cm2_g(double mac_cm2_g, MACSOURCE model, double atomicNumber) {
    if (mac_cm2_g >= 0.0 && std::isfinite(mac_cm2_g)) return mac_cm2_g;
    // Model numbers outside 0..3 share source 0's flags.
    const int source = model >= 0 && model < kWarnedSources ? model : 0;
    const int element =
        atomicNumber >= 1.0 && atomicNumber < kWarnedElements ? static_cast<int>(atomicNumber) : 0;
    // exchange returns the previous value, so only the first caller to set a flag logs, even
    // across threads.
    if (!warnedBadMac[source * kWarnedElements + element].exchange(true, std::memory_order_relaxed)) {
        LOG_WARNING("acceptedMac_cm2_g")
            << "MAC model " << model << " gives " << mac_cm2_g << " cm2/g for atomic number " << atomicNumber
            << "; 0 is used where it is not finite and >= 0";
    }
    return 0.0;
}

MacChantler2005& getMacChantler2005() {
    static MacChantler2005 table;
    return table;
}

double Mac_cm2_g(double energy_keV, double atomicNumber) {
    // Any number that names no source falls to the default branch and gives 0.
    switch (macModel.load(std::memory_order_relaxed)) {
        case kMacSourceHenke:
            return MacHenke_cm2_g(energy_keV, atomicNumber);
        case kMacSourceHeinrichData:
            return MacHeinrichData_cm2_g(energy_keV, atomicNumber);
        case kMacSourceHeinrichParameters:
            return MacHeinrichParameters_cm2_g(energy_keV, atomicNumber);
        case kMacSourceChantler2005:
            // A NaN or huge Z must not reach the integer conversion.
            return getMacChantler2005().computeMac_cm2_g(
                energy_keV, atomicNumber > 0.0 && atomicNumber < 1000.0 ? static_cast<int>(atomicNumber) : 0);
        default:
            return 0.0;
    }
}

void setMacModel(MACSOURCE model) {
    macModel.store(model, std::memory_order_relaxed);
    // The Chantler path is reset whichever model is chosen, so changing the working folder and
    // calling this again re-points it.
    getMacChantler2005().setDataFilepath();
}

MACSOURCE getMacModel() {
    return macModel.load(std::memory_order_relaxed);
}

double MacHenke_cm2_g(double energy_keV, double atomicNumber) {
    if (!isHenkeAtomicNumber(atomicNumber)) {
        LOG_ERROR("MacHenke_cm2_g") << "No data for atomic number " << atomicNumber;
        return 0.0;
    }
    return acceptedMac_cm2_g(
        henkeCache().entries[static_cast<int>(atomicNumber)].getMac_cm2_g(energy_keV * 1000.0),
        kMacSourceHenke, atomicNumber);
}

bool isMacDataAvailable(MACSOURCE model, std::filesystem::path* missingFile) {
    // Cleared first, so a true result or an unknown model leaves the path empty.
    if (missingFile) missingFile->clear();
    switch (model) {
        case kMacSourceHenke: {
            const HenkeCache& cache = henkeCache();
            for (int z = stcElementMac::kFirstAtomicNumber; z <= stcElementMac::kLastAtomicNumber; ++z) {
                // Stops at the lowest Z without points and reports only that file.
                if (!cache.entries[z].hasPoints()) {
                    if (missingFile) *missingFile = stcElementMac::getFilePath(cache.folder, z, true);
                    return false;
                }
            }
            return true;
        }
        case kMacSourceHeinrichData:
        case kMacSourceHeinrichParameters:
            return true;
        case kMacSourceChantler2005: {
            MacChantler2005& table = getMacChantler2005();
            if (table.isDataLoaded()) return true;
            if (missingFile) *missingFile = table.getDataFilepath();
            return false;
        }
        default:
            return false;
    }
}

int getLastMacAtomicNumber(MACSOURCE model) {
    switch (model) {
        case kMacSourceHenke:
            return stcElementMac::kLastAtomicNumber;
        case kMacSourceHeinrichData:
            return heinrich1966LastZ;
        case kMacSourceHeinrichParameters:
            return 96;
        case kMacSourceChantler2005:
            return MacChantler2005::kLastAtomicNumber;
        default:
            return 0;
    }
}

double getHighestMacEnergy_keV(MACSOURCE model) {
    switch (model) {
        case kMacSourceHenke:
            return stcElementMac::kHighestEnergy_keV;
        case kMacSourceHeinrichData:
        case kMacSourceHeinrichParameters:
            return std::numeric_limits<double>::infinity();
        case kMacSourceChantler2005:
            return MacChantler2005::kHighestEnergy_keV;
        default:
            return 0.0;
    }
}

double getHighestMacEnergy_keV(MACSOURCE model, double atomicNumber) {
    const double top = getHighestMacEnergy_keV(model);
    // Only Heinrich's 1987 scheme narrows the limit per element; its overall top is infinity, so
    // the element's own limit wins.
    if (model != kMacSourceHeinrichParameters) return top;
    const double own = getHeinrich1987HighestEnergy_keV(atomicNumber);
    return own < top ? own : top;
}

const char* getMacDataName(MACSOURCE model) {
    switch (model) {
        case kMacSourceHenke:
            return "the Henke absorption table";
        case kMacSourceHeinrichParameters:
            return "Heinrich's 1987 absorption parameterisation";
        case kMacSourceChantler2005:
            return "the Chantler absorption table";
        default:
            return "";
    }
}

MacElementProblem findElementBeyondMacData(MACSOURCE model, double beamEnergy_keV,
                                           const std::vector<std::vector<double>>& regionAtomicNumbers) {
    MacElementProblem problem;
    const int last = getLastMacAtomicNumber(model);
    if (last == 0) return problem;
    for (std::size_t r = 0; r < regionAtomicNumbers.size(); ++r) {
        const std::vector<double>& elements = regionAtomicNumbers[r];
        for (std::size_t a = 0; a < elements.size(); ++a) {
            const double z = elements[a];
            // The Z check comes first, so with last = 92 an element of Z = 94 is reported as
            // kBeyondData even when the beam also exceeds its energy range.
            if (z > last)
                problem.kind = MacElementProblem::kBeyondData;
            else if (beamEnergy_keV > getHighestMacEnergy_keV(model, z))
                problem.kind = MacElementProblem::kBeamAboveData;
            else
                continue;
            // Only the first offending element, scanning regions in order, is reported.
            problem.region = static_cast<int>(r);
            problem.atom = static_cast<int>(a);
            problem.atomicNumber = z;
            return problem;
        }
    }
    return problem;
}
