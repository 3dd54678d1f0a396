#pragma once
// The X-ray spectra files of a run: an information file on the run and the specimen, one per
// region, and CSV files with one row per energy channel for the specimen, each region and the atoms
// of each region. The spectra are computed by the post-processing of the run into the specimen, its
// regions and their atoms; this class only writes them.
//
// Three spectrum forms are written: per electron (per steradian and keV, unbroadened), detected (the
// counts of the acquisition, unbroadened: the "EmittedDetected" files) and broadened (detected,
// spread by the detector's resolution: the "_SpectraSpecimen" and "Detected" files).
#include <cstdint>
#include <string>

class Microscope;
class Region;
class SimulationParameters;
class Specimen;
class XRayDetector;

class XraySpectraResults {
  public:
    XraySpectraResults() = default;
    XraySpectraResults(const XraySpectraResults&) = default;
    XraySpectraResults& operator=(const XraySpectraResults&) = default;
    virtual ~XraySpectraResults() = default;

    void setBaseFilename(const std::string& baseFilename) { baseFilename_ = baseFilename; }
    const std::string& getBaseFilename() const { return baseFilename_; }

    // Every file, in order: specimen information, specimen spectra (broadened, then detected), the
    // simulated specimen spectrum, then per region index its information file, its three spectra
    // files and its three atom files. A file that cannot be opened is logged and skipped; within a
    // region's spectra chain or atom chain it also ends that chain.
    void writeFiles(std::uint32_t numberOfElectrons, int regionCount, const Microscope& microscope,
                    const XRayDetector& detector, const SimulationParameters& parameters,
                    const Specimen& specimen, Region* const* regions) const;

    // Each returns false when its file (or, for a chain, one of its files) could not be written.
    bool writeSpectraSpecimenInfoFile(std::uint32_t numberOfElectrons, int regionCount,
                                      const Microscope& microscope, const XRayDetector& detector,
                                      const SimulationParameters& parameters) const;
    bool writeSpectraSpecimenDataFile(const Specimen& specimen, double incidentEnergy_keV) const;
    bool writeSpectraSpecimenEmittedDetectedDataFile(const Specimen& specimen,
                                                     double incidentEnergy_keV) const;
    // The channel energies span 0 to the spectrum maximum of the parameters, not the beam energy.
    bool writeSimulatedSpectraSpecimenDataFile(const Specimen& specimen,
                                               const SimulationParameters& parameters) const;
    // The region writers write nothing for a null region and report success.
    bool writeSpectraRegionInfoFile(const Region* region, int regionIndex) const;
    bool writeSpectraRegionDataFile(const Region* region, int regionIndex, double incidentEnergy_keV) const;
    bool writeSpectraAtomDataFile(const Region* region, int regionIndex, double incidentEnergy_keV) const;

  private:
    std::string baseFilename_;
};
