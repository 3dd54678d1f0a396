/*
 * Writes a run's X-ray spectra as text: information files on the run and on each region, and
 * comma-separated files with a header line and one row per channel holding the channel centre
 * energy and one or more spectrum values. Every spectra file goes through writeChannelRows, which
 * takes the row count from one spectrum and reads any other column as 0 past its end. File names
 * come from baseFilename_ and a ResultFile kind, with the region index added for region files.
 * Each writer reports finishOutputFile's result, or false when opening fails; writeFiles runs them
 * all in a fixed order and ignores what they return.
 */
#include "results/XraySpectraResults.h"

#include <fstream>
#include <vector>

#include "PhysicalConstants.h"
#include "geometry/Microscope.h"
#include "geometry/Region.h"
#include "geometry/SpectrumText.h"
#include "geometry/XRayDetector.h"
#include "options/OutputFile.h"
#include "options/ResultFileNames.h"
#include "options/SimulationParameters.h"
#include "options/Version.h"
#include "results/Specimen.h"

namespace {

// Detector thicknesses are held in centimetres: 0.0008 cm times 10000 prints as 8 um, and a
// crystal radius of 0.3 cm times 10 prints as 3 mm.
constexpr double kMicrometresPerCentimetre = 10000.0;
constexpr double kMillimetresPerCentimetre = 10.0;
constexpr const char* kAnnouncement = "XrayResults output file is: ";

// Every file here opens through this helper, so all of them pass the same announcement text and
// the writeFiles name to openOutputFile, even when a single writer is called on its own.
bool openSpectraFile(OutputFile& file, const std::string& name) {
    return openOutputFile(file, name, kAnnouncement, "XraySpectraResults::writeFiles");
}

// A spectrum shorter than the first one reads as 0 beyond its end rather than past its storage.
double valueAt(const stcVec<>& spectrum, int k) {
    return k < spectrum.length() ? spectrum[k] : 0.0;
}

// One row per channel of n: the channel centre energy, then each spectrum's value.
void writeChannelRows(std::ostream& out, double maximumEnergy_keV, int n,
                      const std::vector<const stcVec<>*>& spectra) {
    for (int k = 0; k < n; ++k) {
        // The centre is found from k, n and the maximum energy, so the spacing of the rows depends
        // on how many channels the spectrum has.
        out << channelCentre_keV(k, n, maximumEnergy_keV);
        for (const stcVec<>* s : spectra) out << ", " << valueAt(*s, k);
        out << '\n';
    }
}

// A file with a one-line header and channel rows of total, lines and bremsstrahlung.
bool writeThreeSpectraFile(const std::string& name, const char* header, double maximumEnergy_keV,
                           const stcVec<>& total, const stcVec<>& lines, const stcVec<>& bremsstrahlung) {
    OutputFile file;
    if (!openSpectraFile(file, name)) return false;
    file << header << '\n';
    // Rows follow the total's length: a lines or bremsstrahlung spectrum shorter than it pads with
    // 0, and a longer one is cut at that length.
    writeChannelRows(file, maximumEnergy_keV, total.length(), {&total, &lines, &bremsstrahlung});
    return finishOutputFile(file);
}

// The two headers differ only in Spectra and Spectrum; specimen files use this one, region files
// the next.
constexpr const char* kSpecimenHeader = "Energy (keV), Spectra Total, Spectra Lines, Spectra Bremsstrahlung";
constexpr const char* kRegionHeader = "Energy (keV), Spectrum Total, Spectrum Lines, Spectrum Bremsstrahlung";

}  // namespace

void XraySpectraResults::writeFiles(std::uint32_t numberOfElectrons, int regionCount,
                                    const Microscope& microscope, const XRayDetector& detector,
                                    const SimulationParameters& parameters, const Specimen& specimen,
                                    Region* const* regions) const {
    // The beam energy is the channel axis maximum of the specimen, region and atom files; only the
    // simulated specimen file takes its maximum from the parameters.
    const double E0 = microscope.incidentEnergy_keV;
    // Results are not checked: a file that fails leaves the ones after it to be tried.
    writeSpectraSpecimenInfoFile(numberOfElectrons, regionCount, microscope, detector, parameters);
    writeSpectraSpecimenDataFile(specimen, E0);
    writeSpectraSpecimenEmittedDetectedDataFile(specimen, E0);
    writeSimulatedSpectraSpecimenDataFile(specimen, parameters);
    // Null entries are passed on; each region writer returns at once for them, and every region
    // keeps its list position as its file number.
    for (int i = 0; i < regionCount; ++i) {
        const Region* region = regions[i];
        writeSpectraRegionInfoFile(region, i);
        writeSpectraRegionDataFile(region, i, E0);
        writeSpectraAtomDataFile(region, i, E0);
    }
}

bool XraySpectraResults::writeSpectraSpecimenInfoFile(std::uint32_t numberOfElectrons, int regionCount,
                                                      const Microscope& microscope,
                                                      const XRayDetector& detector,
                                                      const SimulationParameters& parameters) const {
    const std::string name = resultFileName(baseFilename_, ResultFile::kSpectraSpecimenInfo);
    OutputFile file;
    if (!openSpectraFile(file, name)) return false;
    currentProgramVersion.write(file);
    file << "Number of simulated electron trajectories = " << numberOfElectrons << '\n';
    file << "Number of regions in the specimen = " << regionCount << '\n';
    file << "\nElectron incident energy = " << microscope.incidentEnergy_keV << '\n';
    file << "Beam Current (A) = " << microscope.beamCurrent_A << '\n';
    file << "Acquisition Time (s) = " << microscope.acquisitionTime_s << '\n';
    file << "The negative Z axis is the e Beam axis" << '\n';
    file << "A positive tilt angle gives a negative projection on X Axis" << '\n';
    file << "The Y axis is the rotation axis" << '\n';
    // Angles are held in radians and printed in degrees.
    file << "Tilt angle (deg) = " << microscope.beamAngles.first * kDegreesPerRadian << '\n';
    file << "Angle between X-Ray detector axis and specimen normal (deg) = "
         << detector.angles.first * kDegreesPerRadian << '\n';
    file << "Angle between X-Ray detector  and x axis on the X-Y plane (deg) = "
         << detector.angles.second * kDegreesPerRadian << '\n';
    file << "Take Off Angle at Normal Incidence (deg) = " << detector.takeOffAngle_rad * kDegreesPerRadian
         << '\n';
    file << "Thickness of Be window (um) = " << detector.beWindow_cm * kMicrometresPerCentimetre << '\n';
    file << "Thickness of Al window (um) = " << detector.alWindow_cm * kMicrometresPerCentimetre << '\n';
    file << "Thickness of Ti window (um) = " << detector.tiWindow_cm * kMicrometresPerCentimetre << '\n';
    file << "Thickness of Oil (um) = " << detector.oil_cm * kMicrometresPerCentimetre << '\n';
    file << "Thickness of Moxtek (um) = " << detector.moxtekWindow_cm * kMicrometresPerCentimetre << '\n';
    file << "Thickness of H2O (um) = " << detector.h2o_cm * kMicrometresPerCentimetre << '\n';
    file << "Thickness of air path (um) = " << detector.airPath_cm * kMicrometresPerCentimetre << '\n';
    file << "Radius of detector crystal (mm) = " << detector.crystalRadius_cm * kMillimetresPerCentimetre
         << '\n';
    // The crystal distance is printed in centimetres as held, unlike the other lengths.
    file << "Distance e-beam to x-ray detector (cm) = " << detector.crystalDistance_cm << '\n';
    file << "Number of windows in continuum computation = " << parameters.numberEnergyWindows << '\n';
    file << "Number of layers in phi-rho-z = " << parameters.numberLayersZ << '\n';
    return finishOutputFile(file);
}

bool XraySpectraResults::writeSpectraSpecimenDataFile(const Specimen& specimen,
                                                      double incidentEnergy_keV) const {
    // The broadened specimen spectra: the Detected forms of Specimen, in the order total, lines,
    // bremsstrahlung.
    return writeThreeSpectraFile(resultFileName(baseFilename_, ResultFile::kSpectraSpecimen), kSpecimenHeader,
                                 incidentEnergy_keV, specimen.getSpectrum(Specimen::kTotalDetected),
                                 specimen.getSpectrum(Specimen::kLinesDetected),
                                 specimen.getSpectrum(Specimen::kContinuumDetected));
}

bool XraySpectraResults::writeSpectraSpecimenEmittedDetectedDataFile(const Specimen& specimen,
                                                                     double incidentEnergy_keV) const {
    // The unbroadened detected counts, under the same header as the broadened file.
    return writeThreeSpectraFile(resultFileName(baseFilename_, ResultFile::kSpectraSpecimenEmittedDetected),
                                 kSpecimenHeader, incidentEnergy_keV,
                                 specimen.getSpectrum(Specimen::kTotalEmittedDetected),
                                 specimen.getSpectrum(Specimen::kLinesEmittedDetected),
                                 specimen.getSpectrum(Specimen::kContinuumEmittedDetected));
}

bool XraySpectraResults::writeSimulatedSpectraSpecimenDataFile(const Specimen& specimen,
                                                               const SimulationParameters& parameters) const {
    const std::string name = resultFileName(baseFilename_, ResultFile::kSimulatedSpectraSpecimen);
    OutputFile file;
    if (!openSpectraFile(file, name)) return false;
    file << "Energy (keV), Spectra Total" << '\n';
    // The total summed by computeTotalSpectrum; its length sets the row count, with a single value
    // column.
    const stcVec<>& simulated = specimen.getSimulatedSpectra().getTotalSpectrum();
    writeChannelRows(file, parameters.getMaximumEnergy_keV(), simulated.length(), {&simulated});
    return finishOutputFile(file);
}

bool XraySpectraResults::writeSpectraRegionInfoFile(const Region* region, int regionIndex) const {
    // A null entry counts as success, so writeFiles needs no check of its own.
    if (region == nullptr) return true;
    const std::string name = resultFileName(baseFilename_, ResultFile::kSpectraRegionInfo, regionIndex);
    OutputFile file;
    if (!openSpectraFile(file, name)) return false;
    currentProgramVersion.write(file);
    // Regions are numbered here by the same index that names the file.
    file << "Region " << regionIndex << " number of elements = " << region->getNumberOfAtoms() << '\n';
    for (int j = 0; j < region->getNumberOfAtoms(); ++j) {
        const Atom& atom = region->getAtom(j);
        file << "   Weight fraction of " << atom.getAtomData().getName() << " = " << atom.getMassFraction()
             << '\n';
    }
    // The third voxel step is printed as the phi-rho-z layer thickness.
    file << "Thickness of layers in phi-rho-z (A) = " << region->getVoxelSteps_A()[2] << '\n';
    return finishOutputFile(file);
}

bool XraySpectraResults::writeSpectraRegionDataFile(const Region* region, int regionIndex,
                                                    double incidentEnergy_keV) const {
    if (region == nullptr) return true;
    const Region& r = *region;
    // Each file is attempted after a failed one too: a file that only kept its new text beside its
    // name (another program holds the earlier one) leaves the others to be written, so that every
    // result file but those told is of this run.
    bool written = writeThreeSpectraFile(
        resultFileName(baseFilename_, ResultFile::kSpectraDetectedRegion, regionIndex), kRegionHeader,
        incidentEnergy_keV, r.getSpectrum(Region::kBroadenedTotal), r.getSpectrum(Region::kBroadenedLines),
        r.getSpectrum(Region::kBroadenedContinuum));
    // &= evaluates the call in every case, where && would skip the later files once one had
    // failed.
    written &= writeThreeSpectraFile(
        resultFileName(baseFilename_, ResultFile::kSpectraEmittedDetectedRegion, regionIndex), kRegionHeader,
        incidentEnergy_keV, r.getSpectrum(Region::kDetectedTotal), r.getSpectrum(Region::kDetectedLines),
        r.getSpectrum(Region::kDetectedContinuum));
    // The per-electron file pairs the emitted total and lines with the channelled emitted
    // continuum.
    written &= writeThreeSpectraFile(
        resultFileName(baseFilename_, ResultFile::kSpectraPerElectronRegion, regionIndex), kRegionHeader,
        incidentEnergy_keV, r.getSpectrum(Region::kEmittedTotal), r.getSpectrum(Region::kEmittedLines),
        r.getSpectrum(Region::kEmittedContinuumChannels));
    // True only when all three files were written.
    return written;
}

namespace {

// One atom spectra file: a column per atom of the region, the rows counted by the region's
// spectrum of the same form.
bool writeAtomSpectraFile(const std::string& name, const Region& region, double maximumEnergy_keV,
                          const stcVec<>& regionSpectrum, const stcVec<>& (*atomSpectrum)(const Atom&)) {
    OutputFile file;
    if (!openSpectraFile(file, name)) return false;
    file << "Energy (keV)";
    // Column heads are element symbols, while the information file names the elements in full.
    for (int j = 0; j < region.getNumberOfAtoms(); ++j)
        file << ", " << region.getAtom(j).getAtomData().getSymbol();
    file << '\n';
    std::vector<const stcVec<>*> columns;
    // The selector picks which of each atom's spectra fills the column; the pointers point into
    // the atoms' results, so the region must outlive this call.
    for (int j = 0; j < region.getNumberOfAtoms(); ++j) columns.push_back(&atomSpectrum(region.getAtom(j)));
    // Rows follow the region spectrum's length, so an atom spectrum shorter than it pads with 0.
    writeChannelRows(file, maximumEnergy_keV, regionSpectrum.length(), columns);
    return finishOutputFile(file);
}

// The three selectors share the pointer type the writer takes, so one writer serves all three atom
// files.
const stcVec<>& perElectronLines(const Atom& atom) {
    return atom.getXrayResults().getEmittedLineSpectrum();
}
const stcVec<>& broadenedLines(const Atom& atom) {
    return atom.getXrayResults().getDetectedBroadenedLineSpectrum();
}
const stcVec<>& detectedLines(const Atom& atom) {
    return atom.getXrayResults().getDetectedLineSpectrum();
}

}  // namespace

bool XraySpectraResults::writeSpectraAtomDataFile(const Region* region, int regionIndex,
                                                  double incidentEnergy_keV) const {
    if (region == nullptr) return true;
    const Region& r = *region;
    // Each file is attempted after a failed one too, as the region's spectra files are.
    bool written = writeAtomSpectraFile(
        resultFileName(baseFilename_, ResultFile::kSpectraAtomPerElectronLines, regionIndex), r,
        incidentEnergy_keV, r.getSpectrum(Region::kEmittedTotal), perElectronLines);
    written &= writeAtomSpectraFile(
        resultFileName(baseFilename_, ResultFile::kSpectraAtomDetectedLines, regionIndex), r,
        incidentEnergy_keV, r.getSpectrum(Region::kBroadenedTotal), broadenedLines);
    written &= writeAtomSpectraFile(
        resultFileName(baseFilename_, ResultFile::kSpectraAtomEmittedDetectedLines, regionIndex), r,
        incidentEnergy_keV, r.getSpectrum(Region::kDetectedTotal), detectedLines);
    return written;
}
