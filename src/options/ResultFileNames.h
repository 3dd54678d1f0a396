#pragma once
// The names of a run's result files: the base name, then a suffix of the file's kind, with the
// region's index in the files of one region. The writers take their names from here, and set-up's
// check of the files that a run will replace lists them from here, as does the rule of how long
// they may be, which set-up and the Simulation Settings' OK ask.
#include <string>
#include <vector>

enum class ResultFile {
    // One per run.
    kProgramVersion,
    kOptions,
    kDetectorEfficiency,
    kElectronResults,
    kXrayIntensities,
    kSpectraSpecimenInfo,
    kSpectraSpecimen,
    kSpectraSpecimenEmittedDetected,
    kSimulatedSpectraSpecimen,
    // One per region.
    kSpectraRegionInfo,
    kSpectraDetectedRegion,
    kSpectraEmittedDetectedRegion,
    kSpectraPerElectronRegion,
    kSpectraAtomPerElectronLines,
    kSpectraAtomDetectedLines,
    kSpectraAtomEmittedDetectedLines,
    // One per region with elements, when the results selection asks for the simulated spectrum.
    kSimulatedSpectraRegionInfo,
    kSimulatedSpectraCharacteristicRegion,
    kSimulatedSpectraRegion,
};

// "<base>_SpectraSpecimen.csv"; "<base>_SpectraDetectedRegion_<region>.csv" for a file of a region.
std::string resultFileName(const std::string& base, ResultFile file, int region = 0);

// What a run's result names follow besides the base name: one entry per region of the specimen,
// whether it has elements, and whether the results selection asks for the simulated spectra.
struct ResultFileLayout {
    std::vector<bool> regionHasElements;
    bool simulatedSpectra = false;
};

// Every file that a run writes.
std::vector<std::string> runResultFileNames(const std::string& base, const ResultFileLayout& layout);

// The longest of `names` (the first of that length): the name that set-up's probe is as long as.
const std::string& longestResultFileName(const std::vector<std::string>& names);

// Why the result files `names` of the base name `base` (a run's, runResultFileNames) could not stand
// where they would: a folder of the base name or the longest result name longer than the file system
// takes, or the whole of that result name longer than the system's calls take, as
// platform::measureName counts them, in the words "the result file name run_X.csv would be 262 bytes
// long, 7 more than the 255 the file system takes"; empty when every name fits. Set-up refuses such a
// run before it makes any folder, and the Simulation Settings' OK such a base name; the probe that
// set-up then makes in the result folder stays the file system's final word.
std::string findResultNameProblem(const std::string& base, const std::vector<std::string>& names);
