#include "simulation/SolidSimulation.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iomanip>
#include <sstream>
#include <string>
#include <utility>

#include "DebugLog.h"
#include "PhysicalConstants.h"
#include "Platform.h"
#include "TextFormat.h"
#include "ValueRange.h"
#include "geometry/MicroscopeParameters.h"
#include "models/Element.h"
#include "models/Ran3.h"
#include "models/xray/MassAbsorptionCoefficient.h"
#include "options/OutputFile.h"
#include "options/ProgramVersion.h"
#include "options/ResultFileNames.h"
#include "results/OptionsSummaryFile.h"
#include "results/SpecimenParameters.h"
#include "simulation/ReachableVoxels.h"

namespace {

// Copies the model choices of `chosen` into an atom's or a region's block. The per-element constants
// of the block stay: they belong to its own element or composition.
void applyModelChoices(AtomModels& block, const AtomModels& chosen) {
    block.getMeanIonizationPotentialModel().getModelChoice().setModel(
        chosen.getMeanIonizationPotentialModel().getModel());
    block.getCrossSectionModel().getModelChoice().setModel(chosen.getCrossSectionModel().getModel());
    block.getCrossSectionModel().getScreeningModel().getModelChoice().setModel(
        chosen.getCrossSectionModel().getScreeningModel().getModel());
    block.getCollisionModel().getModelChoice().setModel(chosen.getCollisionModel().getModel());
    block.getCollisionModel().getScreeningModel().getModelChoice().setModel(
        chosen.getCollisionModel().getScreeningModel().getModel());
    block.getElectronRangeModel().getModelChoice().setModel(chosen.getElectronRangeModel().getModel());
    block.getEnergyLossModel().getModelChoice().setModel(chosen.getEnergyLossModel().getModel());
}

// A model whose data file is missing on this computer. The file is named as the user's system names
// it, in quotes since the program's folder may hold blanks, its separators as they are (a library's
// quoting would double every backslash of a Windows name).
SolidSimulation::SetupProblem missingDataFile(const char* modelKey, int model,
                                              const std::filesystem::path& file) {
    std::ostringstream text;
    text << modelKey << "=" << model << " has no data, missing data file \""
         << escapeControlBytes(platform::nameFromPath(file)) << '"';
    return {text.str(), SolidSimulation::kModelFile, true};
}

}  // namespace

SolidSimulation::SolidSimulation()
    : specimen(1),
      resultsParameters(Version(1, 7, 1)),
      randomNumberGenerator(&RandomNumberGenerator::getInstance()),
      simulationOptions(Version(1, 7, 1)) {
    // The subtractive generator starts a new sequence at its next draw.
    ran3Seed = -1;
}

SolidSimulation::~SolidSimulation() = default;

bool SolidSimulation::isCompleted() const {
    return getSimulatedElectronCount() >= simulationParameters.numberElectrons;
}

SolidSimulation::SetupProblem SolidSimulation::findSetupProblem() const {
    return findProblem(true);
}

SolidSimulation::SetupProblem SolidSimulation::findSetProblem() const {
    return findProblem(false);
}

// One pass over the rules in the order the user meets them. The set rule passes over what this
// computer lacks and asks the rules after it: a data file that is missing here says nothing of the
// settings, and a set refused elsewhere must not be written here.
SolidSimulation::SetupProblem SolidSimulation::findProblem(bool withThisComputer) const {
    const SimulationParameters& p = simulationParameters;
    const auto problem = [](unsigned files, const char* cause, double value) {
        std::ostringstream text;
        text << cause << ", not " << shortestNumberText(value);
        return SetupProblem{text.str(), files};
    };
    const auto positive = [](double value) { return value > 0.0 && std::isfinite(value); };
    // The dialogs edit the counts as well: the reader's ranges hold for every run.
    if (!SimulationParameters::kElectronCountRange.contains(p.numberElectrons)) {
        return problem(kParametersFile,
                       ("ElectronNbr " + SimulationParameters::kElectronCountRange.requirement()).c_str(),
                       p.numberElectrons);
    }
    if (!SimulationParameters::kPhotonCountRange.contains(p.numberPhotons)) {
        return problem(kParametersFile,
                       ("PhotonNbr " + SimulationParameters::kPhotonCountRange.requirement()).c_str(),
                       p.numberPhotons);
    }
    if (p.numberEnergyWindows < 1)
        return problem(kParametersFile, "WindowNbr must be at least 1", p.numberEnergyWindows);
    if (p.numberLayersX < 1) return problem(kParametersFile, "FilmNbrX must be at least 1", p.numberLayersX);
    if (p.numberLayersY < 1) return problem(kParametersFile, "FilmNbrY must be at least 1", p.numberLayersY);
    if (p.numberLayersZ < 1) return problem(kParametersFile, "FilmNbrZ must be at least 1", p.numberLayersZ);
    const double E0 = microscope.incidentEnergy_keV;
    // The dialogs edit the microscope as well: the reader's ranges hold for every run.
    const std::string microscopeProblem = MicroscopeParameters::findUnacceptableValue(microscope);
    if (!microscopeProblem.empty()) return {microscopeProblem, kMicroscopeFile};
    const XRayDetector& detector = microscope.detector;
    if (!XRayDetector::seesTheSurface(XRayDetector::computeEffectiveTakeOffAngle_rad(
            detector.takeOffAngle_rad, microscope.beamAngles.first, detector.angles.second))) {
        std::ostringstream text;
        text << "DetectorTOA=" << detector.takeOffAngle_rad * kDegreesPerRadian
             << " with BeamTilt=" << microscope.beamAngles.first * kDegreesPerRadian
             << " and DetectorPitch=" << detector.angles.second * kDegreesPerRadian
             << " puts the detector in the plane of the specimen surface";
        return {text.str(), kMicroscopeFile};
    }
    const MACSOURCE mac = physicalModel.getXRayMassAbsorptionCoefficientModel();
    const std::string aboveAbsorptionData = Microscope::findEnergyAboveAbsorptionData(E0, mac);
    if (!aboveAbsorptionData.empty()) {
        // Chantler's table where it reaches, else Heinrich's 1966 coefficients, which reach every energy.
        const MACSOURCE other = E0 <= Microscope::getMaximumIncidentEnergy_keV(kMacSourceChantler2005)
                                    ? kMacSourceChantler2005
                                    : kMacSourceHeinrichData;
        std::ostringstream text;
        text << "BeamEnergy=" << shortestNumberText(E0) << " " << aboveAbsorptionData
             << " (XRayMassAbsorptionCoefficientModel=" << mac << "); choose model " << other
             << " for higher energies";
        return {text.str(), kMicroscopeFile | kModelFile};
    }
    if (!positive(p.energyChannelWidth_eV))
        return problem(kParametersFile, "EnergyChannelWidth must be above 0 eV", p.energyChannelWidth_eV);
    const double exactChannels = SimulationParameters::countChannels(E0, p.energyChannelWidth_eV);
    const double channels = std::ceil(exactChannels);
    if (!SimulationParameters::isChannelWidthAcceptable(E0, p.energyChannelWidth_eV)) {
        // Rounded up, as the spectra count them; below one, the part of a channel there would be.
        std::ostringstream text;
        text << "BeamEnergy * 1000 / EnergyChannelWidth, the channel count, must be in "
             << SimulationParameters::kChannelCountRange.text() << ", not "
             << (exactChannels < 1.0 ? exactChannels : channels) << " (BeamEnergy=" << shortestNumberText(E0)
             << ", EnergyChannelWidth=" << shortestNumberText(p.energyChannelWidth_eV) << ")";
        return {text.str(), kMicroscopeFile | kParametersFile};
    }
    if (!SimulationParameters::kSpectraInterpolationRange.contains(p.spectraInterpolationType)) {
        const std::string requirement = SimulationParameters::kSpectraInterpolationRange.requirement();
        return problem(kParametersFile, ("SpectraInterpolation " + requirement).c_str(),
                       p.spectraInterpolationType);
    }
    if (!SimulationParameters::endsInFileName(p.getBaseFilename())) {
        return {"BaseFileName " + std::string(SimulationParameters::kFileNameRequirement) + ", not " +
                    escapeControlBytes(p.getBaseFilename()),
                kParametersFile};
    }
    const std::string scalingRequirement = SimulationParameters::kScalingFactorRange.requirement();
    if (!SimulationParameters::kScalingFactorRange.contains(p.getElasticCrossSectionScalingFactor())) {
        return problem(kParametersFile, ("ElasticCrossSectionScalingFactor " + scalingRequirement).c_str(),
                       p.getElasticCrossSectionScalingFactor());
    }
    if (!SimulationParameters::kScalingFactorRange.contains(p.getEnergyLossScalingFactor())) {
        return problem(kParametersFile, ("EnergyLossScalingFactor " + scalingRequirement).c_str(),
                       p.getEnergyLossScalingFactor());
    }

    int regionsWithElements = 0;
    for (int i = 0; i < specimen.getNumberOfRegions(); ++i) {
        const Region& region = specimen.getRegion(i);
        // setupSimulation makes the direction unit, as the specimen file's reader does.
        if (const stcCylinder* cylinder = region.getVolume().getCylinder()) {
            stcPoint direction = cylinder->direction;
            if (!SpecimenParameters::normaliseCylinderDirection(direction)) {
                std::ostringstream text;
                text << "region " << i << ": the cylinder direction (" << shortestNumberText(direction.x)
                     << ", " << shortestNumberText(direction.y) << ", " << shortestNumberText(direction.z)
                     << ") has no length";
                return {text.str(), kSpecimenFile};
            }
        }
        // The specimen file's own rule: a run takes no volume that a save could not give back.
        const SpecimenParameters::ExtentProblem extents =
            SpecimenParameters::findExtentProblem(region.getVolume());
        if (extents.found()) {
            return {
                "region " + std::to_string(i) + ": RegionParameters are not valid extents: " + extents.reason,
                kSpecimenFile};
        }
        if (region.getNumberOfAtoms() == 0) continue;
        ++regionsWithElements;
        if (region.getUseUserDensity() &&
            !Region::kUserDensityRange_g_cm3.contains(region.getUserDensity_g_cm3())) {
            std::ostringstream text;
            text << "region " << i << ": UserDefinedMassDensity "
                 << Region::kUserDensityRange_g_cm3.requirement() << " g/cm3, not "
                 << shortestNumberText(region.getUserDensity_g_cm3());
            return {text.str(), kSpecimenFile};
        }
        // The specimen file's own rule: what a run takes, a save gives back.
        const SpecimenParameters::CompositionProblem composition =
            SpecimenParameters::findCompositionProblem(region);
        if (composition.found()) return {composition.describe(region, i), kSpecimenFile};
        const double sum = region.computeTotalMassFraction();
        if (sum > Region::kRoundedMassFractionSum) {
            LOG_INFO("SolidSimulation::findSetupProblem")
                << "region " << i << ": weight fractions sum to " << sum << ", used as given";
        }
    }
    if (!SpecimenParameters::hasElements(specimen))
        return {SpecimenParameters::kNoElementsProblem, kSpecimenFile};
    // A flat film beside a substrate runs, its elements unmet; a specimen that is flat as a whole
    // leaves the voxel grid nothing to span.
    if (const auto flat = SpecimenParameters::findFlatAxis(specimen))
        return {SpecimenParameters::describeFlatSpecimen(*flat), kSpecimenFile};

    std::filesystem::path missing;
    if (!isMacDataAvailable(mac, &missing)) {
        // A model without a table is the settings' fault; a table's file missing, this computer's.
        // The element rule below needs only the table's extent, which is known without its file.
        if (missing.empty()) {
            std::ostringstream text;
            text << "XRayMassAbsorptionCoefficientModel=" << mac << " has no data";
            return {text.str(), kModelFile};
        }
        if (withThisComputer) return missingDataFile("XRayMassAbsorptionCoefficientModel", mac, missing);
    }
    // The settings dialogs ask the same rule before OK.
    const MacElementProblem element = findElementBeyondMacData(mac, E0, specimen.getAtomicNumbersByRegion());
    if (element.found()) {
        const double Z = element.atomicNumber;
        std::ostringstream text;
        text << "region " << element.region << ": AtomicNumber=" << Z;
        if (element.kind == MacElementProblem::kBeyondData) {
            text << " is beyond the absorption data of XRayMassAbsorptionCoefficientModel=" << mac
                 << " (elements 1 to " << getLastMacAtomicNumber(mac) << ")";
            return {text.str(), kSpecimenFile | kModelFile};
        }
        text << " (" << getElementSymbol(static_cast<int>(Z)) << ") takes beams only up to "
             << shortestNumberText(getHighestMacEnergy_keV(mac, Z))
             << " keV with XRayMassAbsorptionCoefficientModel=" << mac
             << ", not BeamEnergy=" << shortestNumberText(E0) << ": above its K edge " << getMacDataName(mac)
             << " has no sound coefficients for it";
        return {text.str(), kMicroscopeFile | kSpecimenFile | kModelFile};
    }
    if (!withThisComputer) return {};
    const XRayCSCharacteristicModel& ionization = physicalModel.getXRayCSCharacteristicModel();
    if (!ionization.isDataLoaded()) {
        return missingDataFile("XRayCSCharacteristicModel", ionization.getModel(),
                               XRayCSCharacteristicModel::getBoteDataFilepath());
    }
    // Before set-up makes the result folder and its probe, whose refusal could name only the folder
    // and the system's cause: the name too long, and by how much.
    const SetupProblem tooLong = findResultNameLengthProblem();
    if (!tooLong.cause.empty()) return tooLong;

    const double tally_bytes = estimateTallyMemory();
    const double needed_bytes = tally_bytes + estimateArrayMemory();
    const std::uint64_t available_bytes = platform::availablePhysicalMemory();
    LOG_INFO("SolidSimulation::findSetupProblem")
        << "Memory the run needs at most: " << std::lround(needed_bytes / 1048576.0)
        << " MiB, available: " << available_bytes / 1048576 << " MiB";
    if (available_bytes > 0 && !(needed_bytes <= static_cast<double>(available_bytes))) {
        // The voxel tallies grow with the electrons, the grid and the regions; say which of them
        // the user would have to reduce.
        const auto size = [](double bytes) {
            std::ostringstream text;
            text << std::fixed;
            if (bytes >= 1e9)
                text << std::setprecision(bytes >= 1e11 ? 0 : 1) << bytes / 1e9 << " GB";
            else
                text << std::setprecision(0) << bytes / 1e6 << " MB";
            return text.str();
        };
        const int regions = regionsWithElements;
        const int elements = specimen.countRegionElements();
        std::ostringstream text;
        text << "ElectronNbr=" << p.numberElectrons << " on a grid of FilmNbrX=" << p.numberLayersX
             << " x FilmNbrY=" << p.numberLayersY << " x FilmNbrZ=" << p.numberLayersZ
             << " voxels, WindowNbr=" << p.numberEnergyWindows << ", " << regions
             << (regions == 1 ? " region" : " regions") << " with " << elements
             << (elements == 1 ? " element" : " elements") << " and " << channels
             << " spectrum channels need about " << size(needed_bytes) << " of memory (the voxel tallies "
             << size(tally_bytes) << "), only " << size(static_cast<double>(available_bytes))
             << " are available";
        return {text.str(), kParametersFile | kSpecimenFile, true};
    }
    return {};
}

bool SolidSimulation::setupSimulation() {
    setUp_ = false;
    const SetupProblem problem = findSetupProblem();
    setupFailure_ = problem.cause;
    setupFailureFiles_ = problem.files;
    if (!setupFailure_.empty()) {
        LOG_ERROR("SolidSimulation::setupSimulation") << "Run refused: " << setupFailure_;
        return false;
    }
    // The cylinder code measures along a unit axis; a specimen set up by a program or a dialog holds
    // the direction as a read specimen file would.
    for (int i = 0; i < specimen.getNumberOfRegions(); ++i) {
        if (stcCylinder* cylinder = specimen.getRegion(i).getVolume().getCylinder())
            SpecimenParameters::normaliseCylinderDirection(cylinder->direction);
    }
    // A folder that cannot take the result files is known now, not after hours of electrons.
    if (writeResultsEnabled) {
        // The probe is the file system's final word on the names, whose length findSetupProblem has
        // seen is one the system takes.
        const std::vector<std::string> names = resultFileNames();
        const FileStatus folder =
            prepareResultFolder(simulationParameters.getBaseFilename(), longestResultFileName(names));
        if (!folder.ok()) {
            setupFailure_ = folder.message();
            setupFailureFiles_ = kParametersFile;
            LOG_ERROR("SolidSimulation::setupSimulation") << "Run refused: " << setupFailure_;
            return false;
        }
        // A result file that another program holds open would refuse its replacement only after the
        // last electron: the user is told now, and can close it.
        const FileStatus replaceable = checkReplaceable(names);
        if (!replaceable.ok()) {
            setupFailure_ = replaceable.message();
            setupFailureFiles_ = 0;
            LOG_ERROR("SolidSimulation::setupSimulation") << "Run refused: " << setupFailure_;
            return false;
        }
    }

    setupModels();
    microscope.update();
    // The photons travel along the detector direction as the microscope computes it; the run keeps
    // the vector with its z negated, as the options summary prints it.
    photonDirection_ = microscope.detector.direction;
    microscope.detector.direction.z = -microscope.detector.direction.z;
    computeEnergyWindows();

    const SimulationParameters& p = simulationParameters;
    const double E0 = microscope.incidentEnergy_keV;
    specimen.setupResultMaps(p.numberEnergyWindows, p.numberLayersX, p.numberLayersY, p.numberLayersZ, E0);
    specimen.computeAbsorptionCoefficients(windowCentres);
    specimen.setupLineMatrices();
    // Every tally of the run starts from zero, also those that the region and atom set-up keeps.
    specimen.setAbsorbedEnergy_keV(0.0);
    for (int i = 0; i < specimen.getNumberOfRegions(); ++i) {
        Region& region = specimen.getRegion(i);
        region.updateIncidentCrossSections(E0);
        region.addDepositedEnergy_keV(-region.getDepositedEnergy_keV());
        for (int a = 0; a < region.getNumberOfAtoms(); ++a) {
            Atom& atom = region.getAtom(a);
            atom.addDepositedEnergy_keV(-atom.getDepositedEnergy_keV());
        }
    }

    buildRegionTree();
    setCurrentRegion(0);
    const std::int32_t start = specimen.findRegion(microscope.beamPosition);
    if (start >= 0 && start != currentRegionIndex) setCurrentRegion(start);

    if (!specimen.setupVoxelSpaces(p.numberLayersX, p.numberLayersY, p.numberLayersZ,
                                   microscope.beamPosition)) {
        // Logged by the specimen. The grid spans the electron range within the regions' reach from the
        // axes' planes, which findSetupProblem has seen is some: only a range of nothing leaves it none.
        std::ostringstream text;
        text << "the regions with elements and BeamEnergy=" << shortestNumberText(E0)
             << " give the voxel grid no extent";
        setupFailure_ = text.str();
        setupFailureFiles_ = kSpecimenFile | kMicroscopeFile;
        return false;
    }
    regionSharesEnergyGrid_.assign(specimen.getNumberOfRegions(), 0);
    for (int i = 0; i < specimen.getNumberOfRegions(); ++i)
        regionSharesEnergyGrid_[i] =
            specimen.getRegion(i).getVoxelSpace().hasSameGrid(specimen.getEnergyVoxelSpace());
    electron.reset();
    electron.electronNumber = 0;
    if (snrEnabled && lineWindowsStale) {
        lineWindows.compute(microscope.detector, specimen);
        lineWindowsStale = false;
    }

    const std::string base = p.getBaseFilename();
    internalDumpResults.setup(base);
    generalizedWalk.setup(p.generalizedWalk);
    simulationParameters.setMaximumEnergy_keV(E0);

    electronResults.setup(base);
    electronExitResults.setup(base, E0, microscope.beamAngles, kKeptTrajectories);
    xrayResults.setBaseFilename(base);
    for (XrayPhirhoResultsBase* holder : std::initializer_list<XrayPhirhoResultsBase*>{
             &xrayPhirhozGeneratedResults, &xrayPhirhozEmittedResults, &xrayPhirhoXYGeneratedResults,
             &xrayPhirhoXYEmittedResults, &xrayPhirhoXZGeneratedResults, &xrayPhirhoXZEmittedResults,
             &xrayPhirhoYZGeneratedResults, &xrayPhirhoYZEmittedResults})
        holder->setBaseFilename(base);
    xraySpectraResults.setBaseFilename(base);
    if (resultsParameters.isComputeXraySimulatedSpectrum())
        specimen.getSimulatedSpectra().setBaseFilename(base);
    // The new tallies are raw: nothing to undo before a continuation.
    thinFilm_.clear();
    thinFilmApplied_ = false;
    atomTotalsDivisor_ = 0;
    electronTrajectoriesResults.setup(base, kKeptTrajectories, microscope.beamAngles);

    // Per-step buffers, sized once for the largest region.
    int maximumAtoms = 0;
    for (int i = 0; i < specimen.getNumberOfRegions(); ++i)
        maximumAtoms = std::max(maximumAtoms, static_cast<int>(specimen.getRegion(i).getNumberOfAtoms()));
    atomPieceTerms_.assign(std::max(maximumAtoms, 1), AtomPieceTerms());
    stepContinuumCrossSections_A2_.create(p.numberEnergyWindows * std::max(maximumAtoms, 1));
    stepContinuumExponents_.create(p.numberEnergyWindows);
    stepContinuumFactors_.create(p.numberEnergyWindows);
    piece_ = PieceTerms();
    piece_.absorbingRegions.create(std::max(photonSegments.capacity(), 1));
    piece_.absorbingLengths_A.create(std::max(photonSegments.capacity(), 1));
    stcPoint lower, upper;
    specimenBottom_A_ = specimen.getRegion(0).getVolume().getBoundingBox(lower, upper) ? upper.z : 0.0;

    setUp_ = true;
    return true;
}

void SolidSimulation::setupModels() {
    setMacModel(physicalModel.getXRayMassAbsorptionCoefficientModel());
    randomNumberGenerator->setModel(physicalModel.getRandomNumberGeneratorModel());
    randomNumberGenerator->setSeed(static_cast<std::uint32_t>(simulationParameters.getRandomNumberSeed()));

    const AtomModels& chosen = physicalModel.getAtomModels();
    const std::int32_t energyLossChoice = physicalModel.getRegionModels().getEnergyLossModel().getModel();
    for (int i = 0; i < specimen.getNumberOfRegions(); ++i) {
        Region& region = specimen.getRegion(i);
        if (region.getNumberOfAtoms() == 0) continue;
        applyModelChoices(region.getModels().getAtomModels(), chosen);
        RegionEnergyLossModel& loss = region.getModels().getEnergyLossModel();
        loss.getModelChoice().setModel(energyLossChoice);
        loss.setScalingFactor(simulationParameters.getEnergyLossScalingFactor());
        for (int a = 0; a < region.getNumberOfAtoms(); ++a) {
            AtomModels& block = region.getAtom(a).getModels();
            applyModelChoices(block, chosen);
            block.getCrossSectionModel().setScalingFactor(
                simulationParameters.getElasticCrossSectionScalingFactor());
        }
    }
}

void SolidSimulation::computeEnergyWindows() {
    const std::int32_t n = simulationParameters.numberEnergyWindows;
    energyWindowWidth = microscope.incidentEnergy_keV / n;
    cutoffEnergy = energyWindowWidth * 0.5;
    windowCentres.create(n);
    for (std::int32_t i = 0; i < n; ++i) windowCentres[i] = i * energyWindowWidth + energyWindowWidth / 2.0;
}

void SolidSimulation::buildRegionTree() {
    const int n = specimen.getNumberOfRegions();
    regionTree.allocate(n);
    for (int i = 0; i < n; ++i) {
        Region& region = specimen.getRegion(i);
        regionTree.setVolume(i, &region.getVolume(), region.getNumberOfAtoms() == 0);
    }
    regionTree.buildRegionTree();
    regionTree.allocateSegments(electronSegments);
    regionTree.allocateSegments(photonSegments);
}

void SolidSimulation::setCurrentRegion(std::int32_t index) {
    currentRegionIndex = index;
    currentRegion = &specimen.getRegion(index);
}

SolidSimulation::TallyReach SolidSimulation::findTallyReach() const {
    const SimulationParameters& p = simulationParameters;
    const double X = p.numberLayersX, Y = p.numberLayersY, Z = p.numberLayersZ;
    double R = 0.0, A = 0.0;
    for (int i = 0; i < specimen.getNumberOfRegions(); ++i) {
        const double atoms = specimen.getRegion(i).getNumberOfAtoms();
        if (atoms > 0.0) R += 1.0;
        A += atoms;
    }
    // Without a grid that set-up would lay, every region is charged the whole of it.
    TallyReach reach{{X, Y, Z}, R * X * Y * Z, A * X * Y * Z};
    const double E0 = microscope.incidentEnergy_keV;
    stcPoint extent;
    if (X < 1.0 || Y < 1.0 || Z < 1.0 || !specimen.computeGridExtent_A(E0, extent)) return reach;
    stcVoxelSpace grid;
    grid.setDimensions(p.numberLayersX, p.numberLayersY, p.numberLayersZ);
    grid.setVoxelSize(
        stcVoxelSpace::computeVoxelSize(extent, p.numberLayersX, p.numberLayersY, p.numberLayersZ));
    grid.setOrigin(microscope.beamPosition);
    // The spot's diameter holds 90 % of the electrons, a radius as wide all but one in 10,000.
    const VoxelIndexBox box = findReachableVoxels(specimen, grid, E0, microscope.spotDiameter_A);
    for (int a = 0; a < 3; ++a) reach.axes[a] = box.span(a);

    // A region deposits only in the voxels that its volume overlaps.
    reach.regionVoxels = reach.atomVoxels = 0.0;
    for (int i = 0; i < specimen.getNumberOfRegions(); ++i) {
        const Region& region = specimen.getRegion(i);
        if (region.getNumberOfAtoms() == 0) continue;
        stcPoint lower, upper;
        if (!region.getVolume().getBoundingBox(lower, upper)) continue;
        const double low[3] = {lower.x, lower.y, lower.z}, high[3] = {upper.x, upper.y, upper.z};
        double voxels = 1.0;
        for (int a = 0; a < 3; ++a) {
            const std::int32_t first = std::max(grid.computeIndex(a, low[a]), box.lower[a]);
            const std::int32_t last = std::min(grid.computeIndex(a, high[a]), box.upper[a] - 1);
            voxels *= std::max(last - first + 1, 0);
        }
        reach.regionVoxels += voxels;
        reach.atomVoxels += voxels * region.getNumberOfAtoms();
    }
    return reach;
}

// Occupied voxels of one grid over the run. One trajectory enters no more than half as many voxels
// as the grid has along its three axes (measured on single electrons in C, Al, Cu and Au at 5 to
// 30 keV: 0.46 at most on grids of 16 to 128 per axis, 0.5 on a grid of 8). Later electrons mostly
// revisit the voxels of the first ones: with x the electrons' count along the axes N (X + Y + Z) over
// the grid's voxels, the occupied share stayed below 0.12 x^0.6 up to x = 4 (runs with up to 3000
// electrons, and Cu at 512^3 with up to 30,000), and then grows ever more slowly, as the electrons
// fill the pear they reach: 0.49 at most at x = 30 to 1200 (H, Be, C, Al, Si, Cu and Au from 5 to
// 200 keV, grids of 16 to 64). 0.15 x^0.6, then 0.3 x^0.13 beyond x = 4.4, keeps a margin of a
// quarter over both without charging the whole grid to the many electrons that a fine grid needs.
double SolidSimulation::estimateOccupiedVoxels(const double axes[3]) const {
    const double grid = axes[0] * axes[1] * axes[2];
    if (!(grid > 0.0)) return 0.0;
    const double crossings = double(simulationParameters.numberElectrons) * (axes[0] + axes[1] + axes[2]);
    const double x = crossings / grid;
    return std::min({grid, 0.5 * crossings, 0.15 * grid * std::pow(x, 0.6), 0.3 * grid * std::pow(x, 0.13)});
}

double SolidSimulation::computeMemoryLoadEnergy(std::int32_t voxelCount) const {
    return voxelCount >= 0 ? energyTallyBytes(voxelCount)
                           : energyTallyBytes(estimateOccupiedVoxels(findTallyReach().axes));
}

double SolidSimulation::energyTallyBytes(double voxels) const {
    const double X = simulationParameters.numberLayersX, Y = simulationParameters.numberLayersY;
    return X * Y * 24.0 + 704.0 + 8.0 * voxels;
}

// A region's entry holds up to 2 W floats behind a 64-byte header (its stored window count, padded
// so that the values start on a cache line), plus its Z index and pointer in the cell; an atom's
// entry 14 floats. Every tally also holds its grid's cells.
double SolidSimulation::computeMemoryLoad3D(std::int32_t voxelCount) const {
    return xrayTallyBytes(voxelCount, voxelCount < 0 ? findTallyReach() : TallyReach{});
}

double SolidSimulation::xrayTallyBytes(std::int32_t voxelCount, const TallyReach& reach) const {
    const SimulationParameters& p = simulationParameters;
    const double X = p.numberLayersX, Y = p.numberLayersY;
    const double B = X * Y * 24.0 + 1048.0;
    double R = 0.0, A = 0.0, mostAtoms = 0.0;
    for (int i = 0; i < specimen.getNumberOfRegions(); ++i) {
        const double atoms = specimen.getRegion(i).getNumberOfAtoms();
        if (atoms > 0.0) R += 1.0;
        A += atoms;
        mostAtoms = std::max(mostAtoms, atoms);
    }
    double regionVoxels = R * voxelCount, atomVoxels = A * voxelCount;
    if (voxelCount < 0) {
        // The regions fill the voxels they overlap about as the grid fills: in stacks of 16, 64 and
        // 255 films of 2 nm on Si at 15 keV with 10^3 to 10^5 electrons, a film's share of its layer
        // was 0.45 to 3.2 times the grid's share (of the part the electrons reach), which the
        // grid's bound exceeded 1.8 to 24 times. A trajectory also shares its new voxels among the
        // regions it crosses: together they take no more than the grid's count along its three axes
        // per electron (measured in stacks of 255 films on Si, 10 to 100 films in a voxel: 0.6 of it
        // at most). Every atom of a region has an entry wherever the region deposits.
        const double v = estimateOccupiedVoxels(reach.axes);
        const double reached = reach.axes[0] * reach.axes[1] * reach.axes[2];
        const double share = reached > 0.0 ? v / reached : 0.0;
        const double crossings = double(p.numberElectrons) * (X + Y + p.numberLayersZ);
        regionVoxels = std::min(share * reach.regionVoxels, std::max(v, crossings));
        atomVoxels = std::min(share * reach.atomVoxels, mostAtoms * regionVoxels);
    }
    const double W = p.numberEnergyWindows;
    return (W * 8.0 + 120.0) * regionVoxels + B * R + 128.0 * atomVoxels + B * A;
}

// Every array of a channel count the post-processing holds at once: the region spectra and the
// simulated-spectrum work arrays of each region, three line spectra per atom, the specimen's sums
// and the channel energies, with room to spare for the copies made while writing.
double SolidSimulation::computeMemoryLoadSpectra(double channels) const {
    const double regions = specimen.getNumberOfRegions();
    const double elements = specimen.countRegionElements();
    return 8.0 * channels * (32.0 * regions + 4.0 * elements + 16.0);
}

std::string SolidSimulation::describeSetupFailure() const {
    return describeSetupProblem({setupFailure_, setupFailureFiles_});
}

std::string SolidSimulation::describeSetupProblem(const SetupProblem& problem) const {
    return describeSetupProblem(problem, simulationOptions);
}

std::string SolidSimulation::describeSetupProblem(const SetupProblem& problem,
                                                  const SimulationOptions& names) {
    const struct {
        unsigned bit;
        const std::string& name;
        const char* kind;
    } files[] = {{kSpecimenFile, names.getSpecimenFilename(), "specimen"},
                 {kModelFile, names.getModelFilename(), "physical-model"},
                 {kMicroscopeFile, names.getMicroscopeFilename(), "microscope"},
                 {kParametersFile, names.getParametersFilename(), "simulation-parameter"}};
    std::string named;
    for (const auto& file : files) {
        if ((problem.files & file.bit) == 0) continue;
        named += named.empty() ? "" : " and ";
        named +=
            file.name.empty() ? "the " + std::string(file.kind) + " settings" : escapeControlBytes(file.name);
    }
    return named.empty() ? problem.cause : named + ": " + problem.cause;
}

double SolidSimulation::estimateRunMemory() const {
    return estimateTallyMemory() + estimateArrayMemory();
}

// The search for the voxels that the electrons reach takes some tens of milliseconds on a large
// specimen: one search serves both tallies.
double SolidSimulation::estimateTallyMemory() const {
    const TallyReach reach = findTallyReach();
    return energyTallyBytes(estimateOccupiedVoxels(reach.axes)) + xrayTallyBytes(-1, reach);
}

double SolidSimulation::estimateArrayMemory() const {
    const SimulationParameters& p = simulationParameters;
    const double channels = std::ceil(microscope.incidentEnergy_keV * 1000.0 / p.energyChannelWidth_eV);
    // Per energy window: the region's continuum, absorption and spectrum arrays, the line matrices
    // of the atoms and the per-step buffers (one window array per atom of the largest region).
    double largestRegion = 0.0;
    for (int i = 0; i < specimen.getNumberOfRegions(); ++i)
        largestRegion = std::max(largestRegion, double(specimen.getRegion(i).getNumberOfAtoms()));
    const double windows =
        8.0 * p.numberEnergyWindows *
        (16.0 * specimen.getNumberOfRegions() + 16.0 * specimen.countRegionElements() + largestRegion + 16.0);
    return windows + computeMemoryLoadSpectra(channels) + kFixedRunMemory_bytes;
}

FileStatus SolidSimulation::writeResults() {
    if (!writeResultsEnabled || !setUp_) return FileStatus::success();
    OutputFailureRecorder failures;
    const std::string base = simulationParameters.getBaseFilename();
    programVersionInfo.writeFile(base);
    writeOptionsFile();
    microscope.writeXrayDetectorEfficiency(base);
    electronResults.writeFile(simulationParameters.numberElectrons);
    xrayResults.writeFiles(specimen.getRegions(), specimen.getNumberOfRegions(), microscope,
                           microscope.detector);
    writeSpectraFiles();
    return failures.status();
}

SolidSimulation::SetupProblem SolidSimulation::findResultNameLengthProblem() const {
    if (!writeResultsEnabled) return {};
    const std::string& base = simulationParameters.getBaseFilename();
    const std::string tooLong = findResultNameProblem(base, resultFileNames());
    if (tooLong.empty()) return {};
    return {"BaseFileName is too long: " + tooLong, kParametersFile, true};
}

std::vector<std::string> SolidSimulation::resultFileNames() const {
    return runResultFileNames(simulationParameters.getBaseFilename(), resultFileLayout());
}

ResultFileLayout SolidSimulation::resultFileLayout() const {
    ResultFileLayout layout;
    for (int i = 0; i < specimen.getNumberOfRegions(); ++i)
        layout.regionHasElements.push_back(specimen.getRegion(i).getNumberOfAtoms() > 0);
    layout.simulatedSpectra = resultsParameters.isComputeXraySimulatedSpectrum();
    return layout;
}

void SolidSimulation::writeOptionsFile() {
    writeOptionsSummaryFile(simulationParameters.getBaseFilename(), physicalModel, simulationParameters,
                            microscope);
}

void SolidSimulation::writeSpectraFiles() {
    xraySpectraResults.writeFiles(simulationParameters.numberElectrons, specimen.getNumberOfRegions(),
                                  microscope, microscope.detector, simulationParameters, specimen,
                                  specimen.getRegions());
}
