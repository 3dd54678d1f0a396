/*
 * Turns a run's electron counts and totals into per-electron figures and writes them as a text
 * report that starts with the program's version line. setup assigns a default-built object, which
 * clears any earlier run, and then sets the base name. normalize must run after the counts are
 * final and before writeFile, because writeFile prints the coefficients and means that normalize
 * stored. Angle totals and means are kept in radians and converted to degrees only when written.
 */
#include "results/ElectronResults.h"

#include <fstream>
#include <locale>

#include "DebugLog.h"
#include "PhysicalConstants.h"
#include "options/OutputFile.h"
#include "options/Version.h"

namespace {

// The file has always carried this ten-decimal factor rather than 180 / pi to full precision.

}  // namespace

void ElectronResults::setup(const std::string& name) {
    *this = ElectronResults();
    baseFilename = name;
}

// Example: with 1000 electrons, 250 of them backscattered, backscatteringCoefficient is 0.25. With
// 4000 collisions, meanCollisionsPerElectron is 4, and the path length is split over 5000 pieces.
void ElectronResults::normalize(std::uint32_t electronNbr, double beamEnergy_keV, double absorbedEnergy_keV) {
    const double n = electronNbr;
    // The atomic count is loaded once, so every collision-based mean below uses the same value.
    const double collisions = collisionCount.load();
    // Without electrons there is nothing to average; 0 keeps infinities and NaN out of the file.
    const auto perElectron = [n](double total) { return n > 0.0 ? total / n : 0.0; };
    internalCoefficient = perElectron(internalCount);
    backscatteringCoefficient = perElectron(backscatteredCount.load());
    transmittedCoefficient = perElectron(transmittedCount);
    skirtedCoefficient = perElectron(skirtedCount);
    meanCollisionsPerElectron = perElectron(collisions);
    // Each electron's path has one more piece than it has collisions.
    const double pieces = collisions + n;
    meanDistanceBetweenCollisions_A = pieces > 0.0 ? totalPathLength_A / pieces : 0.0;
    // Mean angles are averaged per collision, not per electron, and are 0 when no collision was
    // counted.
    if (collisions != 0.0) {
        meanPolarAngle_rad = totalPolarAngle_rad / collisions;
        meanAzimuthalAngle_rad = totalAzimuthalAngle_rad / collisions;
    } else {
        meanPolarAngle_rad = 0.0;
        meanAzimuthalAngle_rad = 0.0;
    }
    // Example: 1000 electrons at 20 keV bring 20000 keV in total, so 5000 keV absorbed gives a
    // ratio of 0.25. Zero electrons or a zero beam energy give 0.
    const double beamEnergy = n * beamEnergy_keV;
    absorbedEnergyRatio = beamEnergy != 0.0 ? absorbedEnergy_keV / beamEnergy : 0.0;
}

// Returns false if the file cannot be opened; otherwise returns the result of finishing the file.
bool ElectronResults::writeFile(std::uint32_t electronNbr) const {
    const std::string filename = getFilename();
    OutputFile file;
    if (!openOutputFile(file, filename, "ElectronResults output file is: ", "ElectronResults::writeFile"))
        return false;
    // The classic locale keeps decimal points and unseparated digits whatever the global locale
    // is.
    file.imbue(std::locale::classic());
    currentProgramVersion.write(file);
    file << "Electrons Parameters and Results:" << '\n';
    file << "   Total simulated electrons         = " << electronNbr << '\n';
    file << "   Number of internal electrons      = " << internalCount << '\n';
    file << "   Number of backscattered electrons = " << backscatteredCount.load() << '\n';
    file << "   Number of transmitted electrons   = " << transmittedCount << '\n';
    file << "   Number of skirted electrons       = " << skirtedCount << '\n';
    file << "   Number of electron collisions     = " << collisionCount.load() << '\n';
    file << "   Internal coefficient              = " << internalCoefficient << '\n';
    file << "   Backscattering coefficient        = " << backscatteringCoefficient << '\n';
    file << "   Transmitted coefficient           = " << transmittedCoefficient << '\n';
    file << "   Skirted coefficient               = " << skirtedCoefficient << '\n';
    file << "   Total electron path length (A)    = " << totalPathLength_A << '\n';
    file << "   Maximum reached position Z (A)    = " << maximumPositionZ_A.load() << '\n';
    file << "   Mean number of collisions per electron  = " << meanCollisionsPerElectron << '\n';
    file << "   Mean distance between collisions (A)    = " << meanDistanceBetweenCollisions_A << '\n';
    file << "   Total polar angle of collision  (deg)    = " << totalPolarAngle_rad * kDegreesPerRadian
         << '\n';
    file << "   Total azimuthal angle of collision (deg) = " << totalAzimuthalAngle_rad * kDegreesPerRadian
         << '\n';
    file << "   Mean polar angle of collision  (deg)    = " << meanPolarAngle_rad * kDegreesPerRadian << '\n';
    file << "   Mean azimuthal angle of collision (deg) = " << meanAzimuthalAngle_rad * kDegreesPerRadian
         << '\n';
    file << "   Absorbed energy ratio per electron      = " << absorbedEnergyRatio << '\n';
    return finishOutputFile(file);
}
