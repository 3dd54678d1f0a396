#pragma once
// The microscope file (".mic"): the electron beam (energy, current, acquisition time, spot, position,
// tilt, Gaussian spread) and the detectors (X-ray crystal with its geometry and defects, take-off and
// azimuth angles, angular ranges of the bright-field, dark-field and high-angle annular dark-field
// electron detectors). Angles marked in degrees in the file are held in radians.
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "geometry/Microscope.h"
#include "options/Options.h"

class MicroscopeParameters : public Options {
  public:
    explicit MicroscopeParameters(const Version& version);

    // The microscope that the readers fill and the writers write; not owned.
    void setMicroscope(Microscope* microscope) { microscope_ = microscope; }

    // Reads into a default Microscope, re-initialises its detector from the values read and assigns it
    // to the target. A value that does not convert or lies outside the range that Microscope and
    // XRayDetector give for it (a tilt also with a vanishing cosine), and an electron detector whose
    // low angle lies above its high one, fail the read with the target unchanged; so does a crystal
    // other than silicon or germanium, which the detector model does not compute.
    void readWithFileVersion(const std::filesystem::path& path) override;
    // Old format: 23 keys (no acquisition time); any line that does not scan fails the whole read, and
    // so does a crystal other than silicon or germanium.
    void readBeforeFileVersion(const std::filesystem::path& path) override;
    void writeWithFileVersion(const std::filesystem::path& path) override;
    void writeBeforeFileVersion(const std::filesystem::path& path) override;

    // The test of the reader for a microscope that may also come from a dialog: the first value
    // outside its range ("BeamCurrent must be in (0, 0.001], not 1e+308"), a crystal the detector
    // model does not compute, or an electron detector's low angle above its high one; empty when
    // every value is acceptable. The beam energy is tested against Microscope::kIncidentEnergyRange_keV
    // alone.
    static std::string findUnacceptableValue(const Microscope& microscope);

    static std::vector<std::string> createHeaderLines();
    static void writeHeader(std::ostream& out);
    static void writeOldHeader(std::ostream& out);
    bool readOldFile(const std::filesystem::path& path);
    bool writeOldFile(const std::filesystem::path& path);

  private:
    Microscope* microscope_ = nullptr;
};
