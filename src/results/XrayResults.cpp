/*
 * Scales each atom's X-ray line tallies by the electron count and writes them as one CSV table.
 * normalize passes every atom of each non-null region to that atom's own results. writeFiles only
 * forwards to writeFileIntensities. That method names the file from the base file name, writes the
 * header, then one row for each line an atom holds. Each row pairs the per-electron, per-steradian
 * values with the photon counts the detector would record.
 */
#include "results/XrayResults.h"

#include <fstream>

#include "geometry/Microscope.h"
#include "geometry/Region.h"
#include "geometry/XRayDetector.h"
#include "models/xray/XrayLine.h"
#include "options/OutputFile.h"
#include "options/ResultFileNames.h"

namespace {

// Each row below writes its values in this same order. Every header name and every row value is
// followed by ", ", so each line ends with a trailing separator.
const char* const kIntensityColumns[] = {"Index Region",
                                         "Index Atom",
                                         "Atomic number",
                                         "Line",
                                         "Line energy (keV)",
                                         "Intensity Generated (photons/e/sr)",
                                         "Intensity Generated Detected (photons)",
                                         "Intensity Emitted (photons/e/sr)",
                                         "Intensity Emitted Detected (photons)",
                                         "Detector efficiency"};

}  // namespace

void XrayResults::normalize(Region* const* regions, int regionCount, std::uint32_t numberOfElectrons) const {
    for (int i = 0; i < regionCount; ++i) {
        if (regions[i] == nullptr) continue;
        Region& region = *regions[i];
        for (int j = 0; j < region.getNumberOfAtoms(); ++j)
            region.getAtom(j).getXrayResults().normalize(numberOfElectrons);
    }
}

void XrayResults::writeFiles(Region* const* regions, int regionCount, const Microscope& microscope,
                             const XRayDetector& detector) const {
    writeFileIntensities(regions, regionCount, microscope, detector);
}

bool XrayResults::writeFileIntensities(Region* const* regions, int regionCount, const Microscope& microscope,
                                       const XRayDetector& detector) const {
    const std::string filename = resultFileName(baseFilename_, ResultFile::kXrayIntensities);
    OutputFile file;
    // When the file cannot be opened, nothing is written and the caller gets false.
    if (!openOutputFile(file, filename, "XrayResults output file is: ", "XrayResults::writeFileIntensities"))
        return false;
    for (const char* column : kIntensityColumns) file << column << ", ";
    file << '\n';

    // Per-electron, per-steradian values times this give the counts of the acquisition.
    const double K = microscope.computeNumberOfElectrons() * detector.computeSolidAngle();
    for (int i = 0; i < regionCount; ++i) {
        if (regions[i] == nullptr) continue;
        const Region& region = *regions[i];
        for (int j = 0; j < region.getNumberOfAtoms(); ++j) {
            const Atom& atom = region.getAtom(j);
            const AtomXrayResults& xray = atom.getXrayResults();
            const double Z = atom.getAtomicNumber();
            for (int line = 0; line < kNumberOfXrayLines; ++line) {
                // Only lines the atom holds give a row, so an atom with no lines adds nothing to
                // the file.
                if (!xray.hasLine(line)) continue;
                // Z is kept as a double for the row, then converted back to an unsigned atomic
                // number for the energy table lookup.
                const double E = getXrayLineEnergy_keV(static_cast<unsigned>(Z), toXrayLine(line));
                const double efficiency = detector.computeEfficiency(E);
                const double G = xray.getGeneratedIntensity(line);
                const double Em = xray.getEmittedIntensity(line);
                file << i << ", " << j << ", " << Z << ", " << xrayLineLabels[line] << ", " << E << ", " << G
                     << ", " << G * K * efficiency << ", " << Em << ", " << Em * K * efficiency << ", "
                     << efficiency << ", " << '\n';
            }
        }
    }
    // The result of finishing the file is returned, so a failed write also gives false.
    return finishOutputFile(file);
}
