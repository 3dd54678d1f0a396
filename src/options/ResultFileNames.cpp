#include "options/ResultFileNames.h"

namespace {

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

constexpr bool isInEnumerationOrder() {
    for (int i = 0; i < static_cast<int>(sizeof(kEntries) / sizeof(kEntries[0])); ++i)
        if (static_cast<int>(kEntries[i].file) != i) return false;
    return true;
}
static_assert(isInEnumerationOrder(), "resultFileName finds a kind's entry by its number");

std::string nameOf(const std::string& base, const Entry& entry, int region) {
    return base + entry.suffix + (entry.scope == Scope::kRun ? std::string() : std::to_string(region)) +
           entry.extension;
}

}  // namespace

std::string resultFileName(const std::string& base, ResultFile file, int region) {
    return nameOf(base, kEntries[static_cast<int>(file)], region);
}

std::vector<std::string> runResultFileNames(const std::string& base,
                                            const std::vector<bool>& regionHasElements,
                                            bool simulatedSpectra) {
    std::vector<std::string> names;
    const int regions = static_cast<int>(regionHasElements.size());
    for (const Entry& entry : kEntries) {
        if (entry.scope == Scope::kRun) {
            names.push_back(nameOf(base, entry, 0));
            continue;
        }
        for (int region = 0; region < regions; ++region) {
            const bool written =
                entry.scope == Scope::kRegion || (simulatedSpectra && regionHasElements[region]);
            if (written) names.push_back(nameOf(base, entry, region));
        }
    }
    return names;
}
