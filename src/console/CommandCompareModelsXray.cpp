// The X-ray and beam tables of the model comparison, and the subshell and line names of their files.
#include <boost/lexical_cast.hpp>
#include <cmath>
#include <stdexcept>

#include "PhysicalConstants.h"
#include "console/CommandCompareModels.h"
#include "console/CompareModelsTableFile.h"
#include "geometry/Microscope.h"
#include "geometry/stcPoint.h"
#include "models/xray/FluorescenceYield.h"
#include "models/xray/IonizationEnergyElements.h"
#include "models/xray/MacChantler2005.h"
#include "models/xray/MacHeinrich.h"
#include "models/xray/MassAbsorptionCoefficient.h"
#include "models/xray/XRayCSBremsstrahlungModel.h"
#include "models/xray/XRayCSCharacteristicModel.h"
#include "models/xray/XrayLine.h"

namespace {

// Each label is handed to the table file, which logs it in front of the file name when the file is
// created.
const char* const kLabelMac = "XrayMassAbsorptionCoefficient output file is: ";
const char* const kLabelFluorescence = "XrayFluorescenceYield output file is: ";
const char* const kLabelLineEnergy = "XrayLineEnergy output file is: ";
const char* const kLabelRelativeIntensity = "XrayRelativeIntensity output file is: ";
const char* const kLabelSubshellEnergy = "XraySubshellEnergy output file is: ";
const char* const kLabelBremsstrahlung = "XrayCrossSectionBremstrahlung output file is: ";
const char* const kLabelCharacteristic = "XrayCrossSectionCharacteristic output file is: ";
const char* const kLabelBeam = "BeamElectronDistribution output file is: ";

// This command converts its own angles at full precision, not with the rounded factor parameter files use.
constexpr double kExactRadiansPerDegree = PI / 180.0;

// These overloads build file-name parts through boost::lexical_cast, while the table cells go
// through the table file's own "%g" formatting.
std::string text(double value) {
    return boost::lexical_cast<std::string>(value);
}
std::string text(std::uint32_t value) {
    return boost::lexical_cast<std::string>(value);
}

// Valid indices are 0 to 8, one for each entry of the name and position tables below, so the table
// reads that follow never go out of bounds.
void checkSubshell(int subshell) {
    if (subshell < 0 || subshell > 8) throw std::invalid_argument("Unknow subshell.");
}

}  // namespace

std::string getSubshellName(int subshell) {
    static const char* const names[] = {"K1", "L1", "L2", "L3", "M1", "M2", "M3", "M4", "M5"};
    checkSubshell(subshell);
    return names[subshell];
}

// The shell is 0 for K1, 1 for L1 to L3 and 2 for M1 to M5; for example, subshell 5 is above 3, so
// it gives shell 2.
int getSubshellShell(int subshell) {
    checkSubshell(subshell);
    return subshell == 0 ? 0 : subshell <= 3 ? 1 : 2;
}

// This is the position inside the shell for each subshell index; for example, index 5 (M2) gives
// position 1, since M1 is position 0.
int getSubshellIndexInShell(int subshell) {
    static const int positions[] = {0, 0, 1, 2, 0, 1, 2, 3, 4};
    checkSubshell(subshell);
    return positions[subshell];
}

// This check is done inline rather than with checkSubshell, so that a bad line index throws with
// its own message.
std::string getXrayLineName(int line) {
    static const char* const names[] = {"Ka1", "Ka2", "Kb1", "Kb2", "La", "Lb1", "Lb2", "Lg", "Ma"};
    if (line < 0 || line > 8) throw std::invalid_argument("No string for this line.");
    return names[line];
}

// Writes one file per atomic number. Each row is one X-ray energy, with the mass absorption
// coefficient from each model in the column order of the header row.
void CommandCompareModels::computeXrayMassAbsorptionCoefficient() {
    // The grid has 1000 energies, and its top is the last entry of the electron energies, so that
    // list must not be empty here.
    const std::vector<double> energies = createLogXrayEnergyGrid(electronEnergies_keV_.back(), 1000);
    MacChantler2005 chantler;
    for (const std::uint32_t Z : atomicNumbers_) {
        CompareModelsTableFile file(kLabelMac, fileName("_XrayMassAbsorptionCoefficient_Z" + text(Z)));
        // The first file that cannot be opened or written ends this table family; files for the
        // atomic numbers after it are not written.
        if (!noteFile(file.isOpen())) return;
        file.cell("X-ray Energy (keV)").cell("Henke").cell("Heinrich (1966) data");
        file.cell("Heinrich (1987) parameterization").cell("Chantler (2005)").endRow();
        for (const double x : energies) {
            file.cell(x).cell(MacHenke_cm2_g(x, Z)).cell(MacHeinrichData_cm2_g(x, Z));
            file.cell(MacHeinrichParameters_cm2_g(x, Z))
                .cell(chantler.computeMac_cm2_g(x, static_cast<int>(Z)));
            file.endRow();
        }
        if (!noteFile(file.close())) return;
    }
}

// Writes one file per subshell index, with one row per atomic number giving the stored
// fluorescence yield for that subshell.
void CommandCompareModels::computeXrayFluorescenceYield() {
    for (const int s : getSubshellList()) {
        CompareModelsTableFile file(kLabelFluorescence,
                                    fileName("_XrayFluorescenceYield_" + getSubshellName(s)));
        if (!noteFile(file.isOpen())) return;
        file.cell("Atomic Number").cell("quillon data").endRow();
        for (const std::uint32_t Z : atomicNumbers_) {
            file.cell(Z).cell(getFluorescenceYield(static_cast<int>(Z), s)).endRow();
        }
        if (!noteFile(file.close())) return;
    }
}

// Each index is used both as the line name for the file and, through toXrayLine, as the line to
// look up; getXrayLineName throws for any index outside 0 to 8.
void CommandCompareModels::computeXrayLineEnergy() {
    for (const int l : getSubshellList()) {
        CompareModelsTableFile file(kLabelLineEnergy, fileName("_XrayLineEnergy_" + getXrayLineName(l)));
        if (!noteFile(file.isOpen())) return;
        file.cell("Atomic Number").cell("quillon data").endRow();
        for (const std::uint32_t Z : atomicNumbers_)
            file.cell(Z).cell(getXrayLineEnergy_keV(Z, toXrayLine(l))).endRow();
        if (!noteFile(file.close())) return;
    }
}

// Uses the same index-to-line mapping as the line energy tables, but writes the relative weight of
// each line for each atomic number.
void CommandCompareModels::computeXrayRelativeIntensity() {
    for (const int l : getSubshellList()) {
        CompareModelsTableFile file(kLabelRelativeIntensity,
                                    fileName("_XrayRelativeIntensity_" + getXrayLineName(l)));
        if (!noteFile(file.isOpen())) return;
        file.cell("Atomic Number").cell("quillon data").endRow();
        for (const std::uint32_t Z : atomicNumbers_)
            file.cell(Z).cell(getXrayLineWeight(Z, toXrayLine(l))).endRow();
        if (!noteFile(file.close())) return;
    }
}

// The two columns look up the same subshell in two ways: "old" splits the index into a shell and a
// position inside that shell, while the other column passes the subshell index directly.
void CommandCompareModels::computeXraySubshellEnergy() {
    for (const int s : getSubshellList()) {
        CompareModelsTableFile file(kLabelSubshellEnergy,
                                    fileName("_XraySubshellEnergy_" + getSubshellName(s)));
        if (!noteFile(file.isOpen())) return;
        file.cell("Atomic Number").cell("quillon data old").cell("quillon data").endRow();
        for (const std::uint32_t Z : atomicNumbers_) {
            const int z = static_cast<int>(Z);
            // For example, s = 7 (M4) is asked for as shell 2, position 3.
            file.cell(Z).cell(
                getShellIonizationEnergy_keV(z, getSubshellShell(s), getSubshellIndexInShell(s)));
            file.cell(getIonizationEnergy_keV(z, s)).endRow();
        }
        if (!noteFile(file.close())) return;
    }
}

// Writes one file per pair of atomic number and electron energy. Each row is one photon energy and
// emission angle, followed by the cross section from each of the three bremsstrahlung models.
void CommandCompareModels::computeXrayCrossSectionBremstrahlung() {
    const std::vector<double> angles = createThetaGrid();
    XRayCSBremsstrahlungModel model;
    for (const std::uint32_t Z : atomicNumbers_) {
        for (const double E : electronEnergies_keV_) {
            CompareModelsTableFile file(kLabelBremsstrahlung, fileName("_XrayCrossSectionBremstrahlung_Z" +
                                                                       text(Z) + "_E" + text(E) + "keV"));
            if (!noteFile(file.isOpen())) return;
            file.cell("X-ray energy (keV)").cell("Theta (rad)").cell("ModifiedBetheHeitler (A2/srkeV)");
            file.cell("KirkpatrickWiedman (A2/srkeV)").cell("Ding (A2/srkeV)").endRow();
            // These are kinetic energy in rest-energy units, the Lorentz factor, gamma times beta,
            // and beta. For example, when E equals the rest energy, tau = 1, gamma = 2, gammaBeta
            // = sqrt(3), about 1.732, and beta is about 0.866.
            const double tau = E / kElectronRestEnergy_keV;
            const double gamma = 1.0 + tau;
            const double gammaBeta = std::sqrt(tau * (tau + 2.0));
            const double beta = gammaBeta / gamma;
            // There are 20 photon energies up to E, each paired with every angle of the theta
            // grid, so a file has 20 times the grid size in rows.
            for (const double k : createLogXrayEnergyGrid(E, 20)) {
                for (const double theta : angles) {
                    const double sinTheta = std::sin(theta);
                    const double cosTheta = std::cos(theta);
                    file.cell(k).cell(theta);
                    // One model object is switched before each call, so the three cells of a row
                    // come from models 0, 1 and 2 in that order, matching the header.
                    for (XRAYMODEL_CSBREMSSTRAHLUNG m = 0; m <= 2; ++m) {
                        model.setModel(m);
                        file.cell(
                            model.computeCrossSection(E, k, Z, gammaBeta, gamma, beta, sinTheta, cosTheta));
                    }
                    file.endRow();
                }
            }
            if (!noteFile(file.close())) return;
        }
    }
}

void CommandCompareModels::computeXrayCrossSectionCharacteristic() {
    XRayCSCharacteristicModel model;
    for (const int s : getSubshellList()) {
        for (const std::uint32_t Z : atomicNumbers_) {
            const double ionizationEnergy_keV = getIonizationEnergy_keV(static_cast<int>(Z), s);
            // Pairs whose ionization energy is zero, negative or NaN get no file, since the
            // negated comparison also rejects NaN. This also keeps the overvoltage from dividing
            // by zero.
            if (!(ionizationEnergy_keV > 0.0)) continue;
            CompareModelsTableFile file(kLabelCharacteristic, fileName("_XrayCrossSectionCharacteristic_Z" +
                                                                       text(Z) + "_" + getSubshellName(s)));
            if (!noteFile(file.isOpen())) return;
            file.cell("Electron Energy (keV)")
                .cell("Overvoltage")
                .cell("Casnati 1982 (A2)")
                .cell("Bote 2006 (A2)");
            file.endRow();
            for (const double E : electronEnergies_keV_) {
                // The overvoltage is the electron energy over the ionization energy; for example,
                // 10 keV over 2 keV gives 5.
                file.cell(E).cell(E / ionizationEnergy_keV);
                // The model is set before each call, so the third column always comes from model 0
                // and the fourth from model 1.
                model.setModel(0);
                file.cell(model.computeCrossSection(E, static_cast<int>(Z), s));
                model.setModel(1);
                file.cell(model.computeCrossSection(E, static_cast<int>(Z), s)).endRow();
            }
            if (!noteFile(file.close())) return;
        }
    }
}

// Writes sampled beam entry points for six groups of files: diameters with a straight beam, tilts
// at rotation 0 and 45, rotations at tilt 0 and 45, and beam positions. The same microscope is
// reused for every file.
void CommandCompareModels::computeBeamElectronDistribution() {
    Microscope microscope;
    microscope.setDefaultBeam();

    // Stores the row's angles in the beam first: the update keeps the beam's angles when both
    // angles it is given are zero.
    const auto sampleFile = [&](double diameter_A, double tilt_deg, double rotation_deg, double position_A,
                                const std::string& namePart) {
        // The beam position puts the same offset on x and y, so p moves the beam along the
        // diagonal.
        microscope.spotDiameter_A = diameter_A;
        microscope.beamPosition = stcPoint{position_A, position_A, 0.0};
        microscope.beamAngles.first = tilt_deg * kExactRadiansPerDegree;
        microscope.beamAngles.second = rotation_deg * kExactRadiansPerDegree;
        microscope.updateBeamDirection(microscope.beamAngles);
        // This runs only after every setting of the row has been stored on the microscope.
        microscope.updateGaussianLimits();

        CompareModelsTableFile file(kLabelBeam, fileName("_BeamElectronDistribution" + namePart));
        if (!noteFile(file.isOpen())) return false;
        file.cell("X (A)").cell("Y (A)").cell("Z (A)").endRow();
        // The bound is inclusive, so beamSampleCount_ + 1 rows follow the header row.
        for (std::uint64_t i = 0; i <= beamSampleCount_; ++i) {
            stcPoint point{0.0, 0.0, 0.0};
            // The point is reset to the origin before each sample.
            microscope.sampleBeamEntryPoint(point);
            file.cell(point.x).cell(point.y).cell(point.z).endRow();
        }
        // The result of close is returned, so that a write failure stops the loops below as well.
        return noteFile(file.close());
    };
    // For example, tilt 10 and rotation 45 give the name part "_T10deg_P45deg".
    const auto anglesPart = [](double tilt_deg, double rotation_deg) {
        return "_T" + text(tilt_deg) + "deg" + "_P" + text(rotation_deg) + "deg";
    };

    // A false result from any file stops every remaining group.
    for (const double d : beamDiameters_A_) {
        if (!sampleFile(d, 0.0, 0.0, 0.0, "_db" + text(d) + "A")) return;
    }
    for (const double t : beamTilts_deg_) {
        if (!sampleFile(beamDiameter_A_, t, 0.0, 0.0, anglesPart(t, 0.0))) return;
    }
    for (const double t : beamTilts_deg_) {
        if (!sampleFile(beamDiameter_A_, t, 45.0, 0.0, anglesPart(t, 45.0))) return;
    }
    for (const double r : beamRotations_deg_) {
        if (!sampleFile(beamDiameter_A_, 0.0, r, 0.0, anglesPart(0.0, r))) return;
    }
    for (const double r : beamRotations_deg_) {
        if (!sampleFile(beamDiameter_A_, 45.0, r, 0.0, anglesPart(45.0, r))) return;
    }
    for (const double p : beamPositions_A_) {
        // Position files are named "_P" followed by the position and "A", which tells them apart
        // from the "deg" suffix of the angle files.
        if (!sampleFile(beamDiameter_A_, 0.0, 0.0, p, "_P" + text(p) + "A")) return;
    }
}
