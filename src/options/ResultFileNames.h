#pragma once
// The names of a run's result files: the base name, then a suffix of the file's kind, with the
// region's index in the files of one region. The writers take their names from here, and set-up's
// check of the files that a run will replace lists them from here.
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

// Every file that a run writes: `regionHasElements` has one entry per region of the specimen.
std::vector<std::string> runResultFileNames(const std::string& base,
                                            const std::vector<bool>& regionHasElements,
                                            bool simulatedSpectra);
