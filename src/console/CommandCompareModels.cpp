/*
 * Writes CSV tables that set each physics model beside a direct evaluation of its formula or
 * beside another variant, over fixed lists of atomic numbers, energies and random numbers. The
 * constructor creates the folder of the base path. execute then fills the parameter lists and runs
 * the compute methods in a fixed order. The table methods here name their files from the base
 * path. A file that fails to open or close sets failed_ and ends that method early, but the later
 * methods still run, and execute reports failure only after all have been tried.
 */
#include "console/CommandCompareModels.h"

#include <boost/lexical_cast.hpp>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "DebugLog.h"
#include "PhysicalConstants.h"
#include "Pi.h"
#include "Platform.h"
#include "console/CompareModelsTableFile.h"
#include "geometry/Atom.h"
#include "models/AtomCollisionModel.h"
#include "models/AtomCrossSectionModel.h"
#include "models/AtomElectronRangeModel.h"
#include "models/AtomScreeningModel.h"
#include "models/Element.h"
#include "models/RegionEnergyLossModel.h"

namespace {

const char* const kLabelCrossSection = "ElectronCrossSection output file is: ";
const char* const kLabelScreening = "ElectronCrossSectionScreening output file is: ";
const char* const kLabelAngle = "ElectronCrossSectionAngle output file is: ";
const char* const kLabelRange = "ElectronRange output file is: ";
const char* const kLabelIonizationPotential = "MeanIonizationPotential output file is: ";
const char* const kLabelEnergyLoss = "RegionEnergyLoss output file is: ";

// Path over which the energy-loss table evaluates each model; the values are given per angstrom.
constexpr double kEnergyLossPath_A = 10.0;

// Browning et al. (1994) total elastic cross section, evaluated term by term; the model object
// evaluates the same expression from powers of Z it keeps.
double browningCrossSection_A2(double Z, double energy_keV) {
    // For Z = 6 at 1 keV: 6^1.7 ≈ 21.03, so 0.631 / (1 + 0.105 + 0.0252) ≈ 0.558 Å².
    const double sqrtE = std::sqrt(energy_keV);
    return 3.0e-2 * std::pow(Z, 1.7) /
           (energy_keV + 5.0e-3 * std::pow(Z, 1.7) * sqrtE + 7.0e-4 * std::pow(Z, 2.0) / sqrtE);
}

// Kanaya & Okayama (1972) range in angstrom, every factor evaluated for each energy.
double kanayaOkayamaRange_A(double Z, double A_g_mol, double density_g_cm3, double energy_keV) {
    // For Z = 13, A = 26.98 g/mol, density 2.70 g/cm³ and 10 keV: 276 × 26.98 × 46.77 / (9.80 ×
    // 2.70) ≈ 13,200 Å.
    return 276.0 * A_g_mol * std::pow(energy_keV, 1.67) / (std::pow(Z, 0.89) * density_g_cm3);
}

}  // namespace

CommandCompareModels::CommandCompareModels(const std::string& basePath, const std::string& programFolder)
    : basePath_(basePath), programFolder_(programFolder) {
    // The folder is made at construction, but a failure only shows when execute runs, which then
    // returns false before writing anything.
    folderReady_ = createFolder();
}

bool CommandCompareModels::createFolder() {
    // Only the parent is created: the last part of the base path is a file-name prefix, not a
    // folder. A base path with no folder part needs nothing.
    const std::filesystem::path folder = platform::pathFromName(basePath_).parent_path();
    if (folder.empty()) return true;
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) return true;
    LOG_INFO("CommandCompareModels::createFolder") << "Create basepath : " << folder;
    std::filesystem::create_directories(folder, error);
    if (error) {
        LOG_ERROR("CommandCompareModels::createFolder")
            << "Cannot create the folder " << folder << ": " << error.message();
        return false;
    }
    return true;
}

bool CommandCompareModels::execute() {
    LOG_INFO("CommandCompareModels::execute") << "Simulation input file is: " << basePath_;
    LOG_INFO("CommandCompareModels::execute") << "Program path is: " << programFolder_;
    if (!folderReady_) {
        std::cerr << "quillon_console: cannot create the folder of the comparison tables\n";
        return false;
    }
    // Must come before the compute methods, which read the lists it sets.
    initializeParameterLists();

    computeElectronCrossSection();
    computeElectronCrossSectionScreening();
    computeElectronCrossSectionAngle();
    computeElectronRange();
    computeMeanIonizationPotential();
    computeRegionEnergyLoss();
    computeXrayMassAbsorptionCoefficient();
    computeXrayFluorescenceYield();
    computeXrayLineEnergy();
    computeXrayRelativeIntensity();
    computeXraySubshellEnergy();
    computeXrayCrossSectionBremstrahlung();
    computeXrayCrossSectionCharacteristic();
    computeBeamElectronDistribution();

    if (failed_) {
        std::cerr << "quillon_console: some comparison tables could not be written (see the debug log)\n";
        return false;
    }
    return true;
}

void CommandCompareModels::initializeParameterLists() {
    atomicNumbers_ = {6, 13, 29, 40, 47, 60, 79, 92};
    electronEnergies_keV_ = {1.0, 5.0, 10.0, 20.0, 30.0, 40.0, 50.0, 100.0, 200.0, 300.0, 400.0, 500.0};
    beamDiameters_A_ = {-1.0, 0.0, 1.0, 10.0, 100.0, 1000.0};
    beamTilts_deg_ = {0.0, 45.0, 89.0, 90.0, 135.0, 180.0, -45.0, -89.0, -90.0, -135.0, -180.0};
    beamRotations_deg_ = {0.0,   45.0,  90.0,   135.0,  180.0,  225.0,  270.0,  315.0,  360.0, 405.0,
                          -45.0, -90.0, -135.0, -180.0, -225.0, -270.0, -315.0, -360.0, -405.0};
    beamPositions_A_ = {0.0, 5.0, 10.0, 50.0, -5.0, -10.0, -50.0};
    beamSampleCount_ = 1000000;
    beamDiameter_A_ = 10.0;

    // Only a whole decimal text replaces the default of 1000000: strtoull must consume at least
    // one character and stop exactly at the terminator, so "12x" or an empty value are ignored.
    if (const char* text = std::getenv(kBeamSampleCountVariable)) {
        char* end = nullptr;
        const unsigned long long count = std::strtoull(text, &end, 10);
        if (end != text && *end == '\0') {
            beamSampleCount_ = count;
            LOG_WARNING("CommandCompareModels::initializeParameterLists")
                << "Number of beam samples set by " << kBeamSampleCountVariable << ": " << beamSampleCount_;
        }
    }
}

// The default base path and suffix "_MeanIonizationPotential" give
// Results/CompareModelsData/CompareModels_MeanIonizationPotential.csv.
std::string CommandCompareModels::fileName(const std::string& suffix) const {
    return basePath_ + suffix + ".csv";
}

// Returns its argument, so callers can record and test a result in one expression. It only ever
// sets failed_, never clears it.
bool CommandCompareModels::noteFile(bool written) {
    if (!written) failed_ = true;
    return written;
}

// Finer steps toward 1: 0.009 below 0.9, 0.0016 up to 0.98, then 0.0004.
std::vector<double> CommandCompareModels::createRandomNumberGrid() {
    std::vector<double> grid;
    for (double r = 0.0; r < 0.9; r += 0.009) grid.push_back(r);
    for (double r = 0.9; r < 0.98; r += 0.0016) grid.push_back(r);
    // The bound 1.0004 lets the summed steps, which land near 1.0 only within rounding, still add
    // a point at about 1.
    for (double r = 0.98; r < 1.0004; r += 0.0004) grid.push_back(r);
    return grid;
}

// Steps the base-10 exponent by 0.1 from -3. The 0.1 margin on the bound keeps a point at about
// energy_keV despite rounding in the summed steps, and rounding may add one more just above it.
std::vector<double> CommandCompareModels::createLogEnergyGrid(double energy_keV) {
    std::vector<double> grid;
    const double last = std::log10(energy_keV) + 0.1;
    for (double b = -3.0; b < last; b += 0.1) grid.push_back(std::pow(10.0, b));
    return grid;
}

// For a maximum of 10 keV and count 4 the step is exactly 1, so the grid is 0.001, 0.01, 0.1 and 1
// keV; the strict bound leaves the maximum out.
std::vector<double> CommandCompareModels::createLogXrayEnergyGrid(double maximumEnergy_keV, int count) {
    std::vector<double> grid;
    const double last = std::log10(maximumEnergy_keV);
    const double step = (last + 3.0) / count;
    for (double b = -3.0; b < last; b += step) grid.push_back(std::pow(10.0, b));
    return grid;
}

// Steps of π/200 from 0. Rounding in the sum decides whether a last value just below π is
// included.
std::vector<double> CommandCompareModels::createThetaGrid() {
    std::vector<double> grid;
    for (double theta = 0.0; theta < PI; theta += PI / 200.0) grid.push_back(theta);
    return grid;
}

std::vector<int> CommandCompareModels::getSubshellList() {
    return {0, 1, 2, 3, 4, 5, 6, 7, 8};
}

void CommandCompareModels::computeElectronCrossSection() {
    for (const std::uint32_t Z : atomicNumbers_) {
        CompareModelsTableFile file(kLabelCrossSection, fileName("_ElectronCrossSection_Total_Z" +
                                                                 boost::lexical_cast<std::string>(Z)));
        if (!noteFile(file.isOpen())) return;
        file.cell("Electron Energy (keV)").cell("MottBrowning (A2)").cell("MottBrowningOptimized (A2)");
        file.cell("MottVeltanMorvel (A2)").endRow();

        AtomCrossSectionModel model;
        // The model column is filled with choice 0 and a scaling factor of 1, beside
        // browningCrossSection_A2's term-by-term evaluation of the same expression.
        model.getModelChoice().setModel(0);
        model.setScalingFactor(1.0);
        model.setAtomicNumber(Z);
        for (const double E : electronEnergies_keV_) {
            file.cell(E).cell(browningCrossSection_A2(Z, E)).cell(model.computeTotalCrossSection_A2(E));
            file.cell(AtomCrossSectionModel::computeScreenedRutherford_A2(Z, E)).endRow();
        }
        if (!noteFile(file.close())) return;
    }
}

void CommandCompareModels::computeElectronCrossSectionScreening() {
    for (const std::uint32_t Z : atomicNumbers_) {
        CompareModelsTableFile file(kLabelScreening, fileName("_ElectronCrossSection_Screening_Z" +
                                                              boost::lexical_cast<std::string>(Z)));
        if (!noteFile(file.isOpen())) return;
        file.cell("Electron Energy (keV)").cell("HenocMaurice").cell("HenocMauriceOptimized").endRow();
        for (const double E : electronEnergies_keV_) {
            file.cell(E).cell(computeScreeningParameter(Z, E)).cell(computeScreeningParameter(Z, E)).endRow();
        }
        if (!noteFile(file.close())) return;
    }
}

void CommandCompareModels::computeElectronCrossSectionAngle() {
    const std::vector<double> randomNumbers = createRandomNumberGrid();
    // Henoc & Maurice screening, 30 keV threshold, the process-wide generator.
    const AtomCollisionModel model;
    for (const std::uint32_t Z : atomicNumbers_) {
        for (const double E : electronEnergies_keV_) {
            // One file per atomic number and energy, 8 × 12 = 96 in all, named like
            // _ElectronCrossSection_Angle_Z6_E1keV.csv, since lexical_cast writes 1.0 as "1".
            CompareModelsTableFile file(
                kLabelAngle, fileName("_ElectronCrossSection_Angle_Z" + boost::lexical_cast<std::string>(Z) +
                                      "_E" + boost::lexical_cast<std::string>(E) + "keV"));
            if (!noteFile(file.isOpen())) return;
            file.cell("Random Number")
                .cell("Rutherford (rad)")
                .cell("Browning (rad)")
                .cell("Veltan (rad)")
                .endRow();
            for (const double R : randomNumbers) {
                // The Rutherford angle comes from a static function. The Browning and Veltan
                // angles use the one const model, so every row shares its settings.
                file.cell(R).cell(AtomCollisionModel::computePolarAngleRutherford_rad(Z, E, R));
                file.cell(model.computePolarAngleBrowning_rad(Z, E, R));
                file.cell(model.computePolarAngleVeltan_rad(Z, E, R)).endRow();
            }
            if (!noteFile(file.close())) return;
        }
    }
}

void CommandCompareModels::computeElectronRange() {
    for (const std::uint32_t Z : atomicNumbers_) {
        CompareModelsTableFile file(kLabelRange,
                                    fileName("_ElectronRange_Z" + boost::lexical_cast<std::string>(Z)));
        if (!noteFile(file.isOpen())) return;
        file.cell("Electron Energy (keV)")
            .cell("KanayaOkayama (A)")
            .cell("KanayaOkayamaOptimized (A)")
            .endRow();
        // The direct formula and the model get the same A and density, so any difference between
        // the two columns comes from the evaluation alone.
        const double A = getAtomicWeight_g_mol(static_cast<int>(Z));
        const double density = getMassDensity_g_cm3(static_cast<int>(Z));
        AtomElectronRangeModel model;
        model.initialize(Z, A, density);
        for (const double E : electronEnergies_keV_) {
            file.cell(E).cell(kanayaOkayamaRange_A(Z, A, density, E)).cell(model.computeRange_A(E)).endRow();
        }
        if (!noteFile(file.close())) return;
    }
}

void CommandCompareModels::computeMeanIonizationPotential() {
    CompareModelsTableFile file(kLabelIonizationPotential, fileName("_MeanIonizationPotential"));
    if (!noteFile(file.isOpen())) return;
    file.cell("Atomic Number").cell("JoyLuo").cell("JoyLuoOptimized").endRow();
    AtomMeanIonizationPotentialModel model;
    for (const std::uint32_t Z : atomicNumbers_) {
        file.cell(Z)
            .cell(model.computeMeanIonizationPotential(Z))
            .cell(model.computeMeanIonizationPotential(Z));
        file.endRow();
    }
    noteFile(file.close());
}

void CommandCompareModels::computeRegionEnergyLoss() {
    for (const std::uint32_t Z : atomicNumbers_) {
        const double A = getAtomicWeight_g_mol(static_cast<int>(Z));
        const double density = getMassDensity_g_cm3(static_cast<int>(Z));
        // The pure element as a one-atom region.
        Atom element(static_cast<int>(Z));
        element.setMassFraction(1.0);
        // Atoms per Å³. Density times Avogadro over A gives atoms per cm³, and 1 cm³ is 1e24 Å³.
        // For 2.0 g/cm³ and A = 12.011: 2.0 × 6.022e23 / 12.011 / 1e24 ≈ 0.100.
        element.setNumberDensity_1_A3(density * kAvogadro / A / 1.0e24);
        element.setMolesPerGram(1.0 / A);
        element.setStoppingWeight(Z / A);
        const StoppingAtom atom = element.getStoppingAtom();
        const StoppingAtomList atoms(&atom, 1);

        RegionEnergyLossModel model;
        model.setMassDensity(density);
        model.setScalingFactor(1.0);
        // Each column is the energy change the dispatcher forms for one model, per angstrom.
        const auto lossPerA = [&](int choice, double e, double beta) {
            model.getModelChoice().setModel(choice);
            return model.computeEnergyLoss_keV(kEnergyLossPath_A, e, beta, atoms) / kEnergyLossPath_A;
        };

        for (const double E : electronEnergies_keV_) {
            CompareModelsTableFile file(kLabelEnergyLoss,
                                        fileName("_RegionEnergyLoss_Z" + boost::lexical_cast<std::string>(Z) +
                                                 "_E" + boost::lexical_cast<std::string>(E) + "keV"));
            // A failed open returns from the whole method, so the remaining energies and atomic
            // numbers get no file.
            if (!noteFile(file.isOpen())) return;
            file.cell("Energy (keV)").cell("BetheJoyLuo (keV/A)").cell("BetheJoyLuoOptimized (keV/A)");
            file.cell("Bethe (keV/A)").cell("BetheRelativistic (keV/A)").cell("BetheJoyLuokVeltan (keV/A)");
            file.cell("BetheJoyLuoMonsel (keV/A)").endRow();
            for (const double e : createLogEnergyGrid(E)) {
                // Speed from kinetic energy. At e = 100 keV, γ ≈ 1 + 100/511 ≈ 1.196 and β ≈
                // 0.548.
                const double gamma = 1.0 + e / kElectronRestEnergy_keV;
                const double beta = std::sqrt(1.0 - 1.0 / (gamma * gamma));
                file.cell(e).cell(lossPerA(0, e, beta));
                file.cell(model.computeBetheJoyLuo(kEnergyLossPath_A, e, beta, atoms) / kEnergyLossPath_A);
                for (int choice = 1; choice <= 4; ++choice) file.cell(lossPerA(choice, e, beta));
                file.endRow();
            }
            if (!noteFile(file.close())) return;
        }
    }
}
