#pragma once
// The characteristic X-ray intensities of a run: turns every atom's line tallies into per-electron
// values and writes them, with the counts the detector would record, to base + "_XrayIntensities.csv",
// one row per line of every atom of every region. The tallies themselves live in each atom's
// AtomXrayResults.
#include <cstdint>
#include <string>

class Microscope;
class Region;
class XRayDetector;

class XrayResults {
  public:
    XrayResults() = default;
    XrayResults(const XrayResults&) = default;
    XrayResults& operator=(const XrayResults&) = default;
    virtual ~XrayResults() = default;

    void setBaseFilename(const std::string& baseFilename) { baseFilename_ = baseFilename; }
    const std::string& getBaseFilename() const { return baseFilename_; }

    // Divides the line and vacancy totals of every atom of regions 0 .. regionCount - 1 by the number
    // of electrons, in place. A null region slot is skipped.
    void normalize(Region* const* regions, int regionCount, std::uint32_t numberOfElectrons) const;

    // The X-ray intensities file; the run's only X-ray results file.
    void writeFiles(Region* const* regions, int regionCount, const Microscope& microscope,
                    const XRayDetector& detector) const;
    // Returns false, after an error record, when the file cannot be opened or written.
    bool writeFileIntensities(Region* const* regions, int regionCount, const Microscope& microscope,
                              const XRayDetector& detector) const;

  private:
    std::string baseFilename_;
};
