/*
 * Maps each result-file kind to its name through a table of suffixes, extensions and scopes
 * indexed by the kind's number, which a compile-time check keeps in step with the enumeration.
 * resultFileName builds one name. runResultFileNames walks the table to list every file a run
 * writes for a given layout. findResultNameProblem then measures the base name's folders and the
 * longest of those names with platform::measureName, and words the first excess it finds.
 */
#include "options/ResultFileNames.h"

#include <algorithm>
#include <optional>

#include "Platform.h"
#include "TextFormat.h"

namespace {

// kRun files carry no region index; kRegion files exist for every region; kSimulatedRegion files
// exist only for regions with elements, and only when the simulated spectra are asked for.
enum class Scope { kRun, kRegion, kSimulatedRegion };

struct Entry {
    ResultFile file;
    const char* suffix;  // the region's index follows it in a file of a region
    const char* extension;
    Scope scope;
};

// In the order of the enumeration.
constexpr Entry kEntries[] = {
    {ResultFile::kProgramVersion, "_ProgramVersion", ".dat", Scope::kRun},
    {ResultFile::kOptions, "_Options", ".txt", Scope::kRun},
    {ResultFile::kDetectorEfficiency, "_XrayDetectorEfficiency", ".csv", Scope::kRun},
    {ResultFile::kElectronResults, "_ElectronResults", ".dat", Scope::kRun},
    {ResultFile::kXrayIntensities, "_XrayIntensities", ".csv", Scope::kRun},
    {ResultFile::kSpectraSpecimenInfo, "_SpectraSpecimenInfo", ".dat", Scope::kRun},
    {ResultFile::kSpectraSpecimen, "_SpectraSpecimen", ".csv", Scope::kRun},
    {ResultFile::kSpectraSpecimenEmittedDetected, "_SpectraSpecimenEmittedDetected", ".csv", Scope::kRun},
    {ResultFile::kSimulatedSpectraSpecimen, "_SimulatedSpectraSpecimen", ".csv", Scope::kRun},
    {ResultFile::kSpectraRegionInfo, "_SpectraRegionInfo_", ".dat", Scope::kRegion},
    {ResultFile::kSpectraDetectedRegion, "_SpectraDetectedRegion_", ".csv", Scope::kRegion},
    {ResultFile::kSpectraEmittedDetectedRegion, "_SpectraEmittedDetectedRegion_", ".csv", Scope::kRegion},
    {ResultFile::kSpectraPerElectronRegion, "_SpectraPerElectron_1_srkeV_Region_", ".csv", Scope::kRegion},
    {ResultFile::kSpectraAtomPerElectronLines, "_SpectraAtomPerElectronLines_1_srkeV_Region", ".csv",
     Scope::kRegion},
    {ResultFile::kSpectraAtomDetectedLines, "_SpectraAtomDetectedLines_Region", ".csv", Scope::kRegion},
    {ResultFile::kSpectraAtomEmittedDetectedLines, "_SpectraAtomEmittedDetectedLines_Region", ".csv",
     Scope::kRegion},
    {ResultFile::kSimulatedSpectraRegionInfo, "_SimulatedSpectraRegionInfo_", ".dat",
     Scope::kSimulatedRegion},
    {ResultFile::kSimulatedSpectraCharacteristicRegion, "_SimulatedSpectraCharacteristicRegion_", ".csv",
     Scope::kSimulatedRegion},
    {ResultFile::kSimulatedSpectraRegion, "_SimulatedSpectraRegion_", ".csv", Scope::kSimulatedRegion},
};

// Fails the build when an entry stands at a position other than its kind's number, since
// resultFileName indexes the table by that number.
constexpr bool isInEnumerationOrder() {
    for (int i = 0; i < static_cast<int>(sizeof(kEntries) / sizeof(kEntries[0])); ++i)
        if (static_cast<int>(kEntries[i].file) != i) return false;
    return true;
}
static_assert(isInEnumerationOrder(), "resultFileName finds a kind's entry by its number");

// The index follows the suffix directly, e.g. base "run", kSpectraRegionInfo, region 2 gives
// "run_SpectraRegionInfo_2.dat"; suffixes ending in "Region" give "...Region2.csv"; run-wide kinds
// ignore region.
std::string nameOf(const std::string& base, const Entry& entry, int region) {
    return base + entry.suffix + (entry.scope == Scope::kRun ? std::string() : std::to_string(region)) +
           entry.extension;
}

}  // namespace

std::string resultFileName(const std::string& base, ResultFile file, int region) {
    return nameOf(base, kEntries[static_cast<int>(file)], region);
}

std::vector<std::string> runResultFileNames(const std::string& base, const ResultFileLayout& layout) {
    std::vector<std::string> names;
    // Names are listed kind by kind, each kind's regions in order. With two regions, only the
    // second holding elements, and simulated spectra asked for, each kRegion kind gives _0 and _1
    // and each kSimulatedRegion kind only _1; with no regions only the nine run-wide names remain.
    const int regions = static_cast<int>(layout.regionHasElements.size());
    for (const Entry& entry : kEntries) {
        if (entry.scope == Scope::kRun) {
            names.push_back(nameOf(base, entry, 0));
            continue;
        }
        for (int region = 0; region < regions; ++region) {
            const bool written = entry.scope == Scope::kRegion ||
                                 (layout.simulatedSpectra && layout.regionHasElements[region]);
            if (written) names.push_back(nameOf(base, entry, region));
        }
    }
    return names;
}

const std::string& longestResultFileName(const std::vector<std::string>& names) {
    // A static empty string keeps the returned reference valid when there are no names.
    static const std::string none;
    if (names.empty()) return none;
    // With a strict less-than, max_element keeps the first of the names of greatest length;
    // lengths are counted in bytes.
    return *std::max_element(names.begin(), names.end(),
                             [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
}

namespace {

std::string tooLong(const std::string& what, const std::string& name, std::size_t length, std::size_t limit,
                    const char* unit, const char* taker) {
    // Each caller passes length above limit, so the unsigned difference stays positive: 262 and
    // 255 give "7 more than the 255".
    return what + " " + escapeControlBytes(name) + " would be " + std::to_string(length) + " " + unit +
           " long, " + std::to_string(length - limit) + " more than the " + std::to_string(limit) + " " +
           taker + " takes";
}

}  // namespace

std::string findResultNameProblem(const std::string& base, const std::vector<std::string>& names) {
    const std::string& longest = longestResultFileName(names);
    // No names means nothing to measure, answered as if everything fits.
    if (longest.empty()) return std::string();
    // The base name's folders, the outermost first, as set-up makes them: a folder too long is the
    // user's to shorten, however short the result names in it.
    std::vector<std::string> folders;
    // Climbs from the base name's folder outward and stops at an empty name or where folderOfName
    // returns its input unchanged, so the loop cannot cycle.
    for (std::string folder = platform::folderOfName(base); !folder.empty();) {
        folders.push_back(folder);
        const std::string outer = platform::folderOfName(folder);
        if (outer == folder) break;
        folder = outer;
    }
    // Outermost first, so the folder named is the first that set-up would fail to make; a folder
    // that cannot be measured is passed over.
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
        const std::optional<platform::NameLength> length = platform::measureName(*folder);
        if (length && length->lastPart > length->lastPartLimit)
            return tooLong("the folder name", platform::fileNameOfName(*folder), length->lastPart,
                           length->lastPartLimit, "bytes", "the file system");
    }
    const std::optional<platform::NameLength> length = platform::measureName(longest);
    // A name that cannot be measured is taken as fitting; set-up's probe in the result folder
    // still tests it.
    if (!length) return std::string();
    // The last part is checked before the whole path, so a name that is too long on both counts is
    // reported by its file name; the whole path's unit is the one measureName gives.
    if (length->lastPart > length->lastPartLimit)
        return tooLong("the result file name", platform::fileNameOfName(longest), length->lastPart,
                       length->lastPartLimit, "bytes", "the file system");
    if (length->wholeLength > length->wholeLimit)
        return tooLong("the path of the result file", length->whole, length->wholeLength, length->wholeLimit,
                       length->wholeUnit, "the system");
    return std::string();
}
