#pragma once
// The files a completed run on a specimen of one region writes after its base name, when its results
// selection asks for the simulated spectra: the run files in writing order, the spectra files and the
// simulated-spectrum files of the region.
inline constexpr const char* kOneRegionRunResultFiles[] = {
    "_ProgramVersion.dat",
    "_Options.txt",
    "_XrayDetectorEfficiency.csv",
    "_ElectronResults.dat",
    "_XrayIntensities.csv",
    "_SpectraSpecimenInfo.dat",
    "_SpectraSpecimen.csv",
    "_SpectraSpecimenEmittedDetected.csv",
    "_SimulatedSpectraSpecimen.csv",
    "_SpectraRegionInfo_0.dat",
    "_SpectraDetectedRegion_0.csv",
    "_SpectraEmittedDetectedRegion_0.csv",
    "_SpectraPerElectron_1_srkeV_Region_0.csv",
    "_SpectraAtomPerElectronLines_1_srkeV_Region0.csv",
    "_SpectraAtomDetectedLines_Region0.csv",
    "_SpectraAtomEmittedDetectedLines_Region0.csv",
    "_SimulatedSpectraRegionInfo_0.dat",
    "_SimulatedSpectraRegion_0.csv",
};
