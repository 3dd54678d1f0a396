/*
 * Holds a simulation's run settings and keeps related values in step. The coupled setters derive
 * the channel count from the maximum energy and the channel width, or the width from the count.
 * The base-name helpers turn a given name into the stored base name, and back into the text that a
 * parameter file holds. setParameters and copyParameters assign a whole set of values and then
 * make the base name's parent folders, through a process-wide function pointer that tests can swap
 * with exchangeFolderMaker.
 */
#include "options/SimulationParameters.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

#include "DebugLog.h"
#include "Platform.h"
#include "options/OptionsHelpers.h"

namespace {

// Used whenever a given or stored base name is empty. It has no dot and no folder, so it is stored
// unchanged.
const char* const kDefaultBaseFilename = "Quillon";

// The default FolderMaker. The error_code overload of create_directories reports failure through
// `error` instead of throwing, so createFoldersFromBaseFilename can simply log it.
void createDirectories(const std::filesystem::path& folder, std::error_code& error) {
    std::filesystem::create_directories(folder, error);
}

// Shared by every instance. Being atomic, exchangeFolderMaker and a concurrent
// createFoldersFromBaseFilename always see a whole pointer.
std::atomic<SimulationParameters::FolderMaker> folderMaker{createDirectories};

// ceil(energy x 1000 / width) as a channel count, or false when that is not a positive finite number.
bool channelsFor(double energy_keV, double width_eV, std::int32_t& channels) {
    // Example: 20 keV with 3 eV gives ceil(6666.67) = 6667, and 20 keV with 5 eV gives exactly
    // 4000.
    const double exact = std::ceil(energy_keV * 1000.0 / width_eV);
    // The negated comparison also catches NaN, which fails every comparison. A zero width gives
    // infinity, and a negative width or energy gives a value below 1. All of these return false
    // and leave `channels` untouched.
    if (!(exact >= 1.0) || !std::isfinite(exact)) return false;
    const double maximum = static_cast<double>(std::numeric_limits<std::int32_t>::max());
    // Clamped before the cast, because converting a double beyond the int32 range is undefined.
    // Example: 1e10 keV at 1 eV gives 1e13, which is stored as 2147483647.
    channels = static_cast<std::int32_t>(std::min(exact, maximum));
    return true;
}

// Channels := ceil(maximum energy x 1000 / width); kept, with an error record, when that is no count.
void updateChannelsFromEnergyRange(SimulationParameters& p, const char* where) {
    // `where` names the public setter in the record. The new width or energy is already stored by
    // then, so the kept count can disagree with it.
    if (!channelsFor(p.maximumEnergy_keV, p.energyChannelWidth_eV, p.numberChannels)) {
        LOG_ERROR(where) << "No channel count for the maximum energy " << p.maximumEnergy_keV
                         << " keV and the channel width " << p.energyChannelWidth_eV
                         << " eV, channels kept: " << p.numberChannels;
    }
}

// A name as storeBaseFilename stores it: backslashes as "/", the extension of the last component
// dropped. A '.' is never the second byte of a letter in any code page.
std::string withoutExtension(const std::string& name) {
    const std::string slashed = platform::withForwardSlashes(name);
    const std::string last = platform::fileNameOfName(slashed);
    // "." and ".." name folders, not files with an extension, so "a/.." is not cut down to "a/.".
    if (last == "." || last == "..") return slashed;
    // Example: "out\run.v1" becomes "out/run.v1", whose last component is "run.v1" (dot at 3,
    // length 6). Three characters go, and "out/run" remains.
    const std::string::size_type dot = last.rfind('.');
    if (dot == std::string::npos) return slashed;
    // Only the extension goes: the folders keep the "/" they were given, on every platform.
    return slashed.substr(0, slashed.size() - (last.size() - dot));
}

// The text of "BaseFileName" for the stored name `baseFilename` (see getBaseFilenameText). The reader
// trims the blanks around a value: those at the start stay behind the "./" (nameAsValueText), those at
// the end before the "." ("run " of "run .").
std::string baseFilenameTextOf(const std::string& baseFilename) {
    std::string text = nameAsValueText(baseFilename);
    // For "run.v1" the text is "run.v1.". Reading it back, withoutExtension removes only that last
    // ".", which gives "run.v1" again.
    if (withoutExtension(baseFilename) != baseFilename || endsInKeyValueSpace(baseFilename)) text += '.';
    return text;
}

}  // namespace

// Fields are assigned directly, not through the coupled setters, so the defaults stay as listed.
// For a bare name like the default, the parent folder is empty and no folder is made.
SimulationParameters::SimulationParameters() {
    baseFilename.clear();
    optionsFilename.clear();
    setBaseFilename(kDefaultBaseFilename);
    numberElectrons = 1000;
    numberPhotons = 10000;
    numberEnergyWindows = 64;
    numberLayersX = 128;
    numberLayersY = 128;
    numberLayersZ = 128;
    spectraInterpolationType = 2;
    generalizedWalk = false;
    useLiveTime = false;
    liveTimeMax = 1e-14;
    beamShotNoise = false;
    simulatedNumberPhotons = false;
    numberChannels = 1024;
    maximumEnergy_keV = 20.0;
    energyChannelWidth_eV = 5.0;
    elasticCrossSectionScalingFactor = 1.0;
    energyLossScalingFactor = 1.0;
    randomNumberSeed = 0;
    createFoldersFromBaseFilename();
}

// The width is stored even when no channel count follows from it.
void SimulationParameters::setEnergyChannelWidth_eV(double width_eV) {
    energyChannelWidth_eV = width_eV;
    updateChannelsFromEnergyRange(*this, "SimulationParameters::setEnergyChannelWidth_eV");
}

void SimulationParameters::setMaximumEnergy_keV(double energy_keV) {
    maximumEnergy_keV = energy_keV;
    updateChannelsFromEnergyRange(*this, "SimulationParameters::setMaximumEnergy_keV");
}

void SimulationParameters::computeEnergyChannelWidth() {
    // Guards the division: 0 channels would give an infinite width, and a negative count a
    // negative width.
    if (numberChannels <= 0) {
        LOG_ERROR("SimulationParameters::computeEnergyChannelWidth")
            << "The number of channels is not positive: " << numberChannels
            << ", channel width kept: " << energyChannelWidth_eV;
        return;
    }
    // Example: 20 keV over 1024 channels gives 20000 / 1024 = 19.53125 eV.
    energyChannelWidth_eV = maximumEnergy_keV * 1000.0 / numberChannels;
}

ValueRange SimulationParameters::channelWidthRange_eV(double beamEnergy_keV) {
    // Width is inverse to count, so the largest count gives the smallest width. At 20 keV the
    // range runs from 20000 / 65536 ≈ 0.305 eV to 20000 eV.
    return closedRange(beamEnergy_keV * 1000.0 / kChannelCountRange.maximum,
                       beamEnergy_keV * 1000.0 / kChannelCountRange.minimum);
}

bool SimulationParameters::endsInFileName(const std::string& baseFilename) {
    const std::string last = platform::fileNameOfName(baseFilename);
    return !last.empty() && last != "." && last != "..";
}

void SimulationParameters::setBaseFilename(const std::string& name) {
    // The options file name is derived from the name as stored, after its extension is dropped, so
    // "run.txt" gives "run_Options.txt".
    storeBaseFilename(name.empty() ? std::string(kDefaultBaseFilename) : name);
    updateOptionsFilename();
}

bool SimulationParameters::isWritableAsText(const std::string& baseFilename) {
    // Tests the text that would be written, with its "./" or trailing ".", not the bare name.
    return whyNotWritableAsValue(baseFilenameTextOf(baseFilename)) == nullptr;
}

void SimulationParameters::storeBaseFilename(const std::string& name) {
    baseFilename = nameFromValueText(withoutExtension(name));
}

std::string SimulationParameters::getBaseFilenameText() const {
    return baseFilenameTextOf(baseFilename);
}

void SimulationParameters::updateOptionsFilename() {
    // setBaseFilename and setParameters call this after changing baseFilename. storeBaseFilename
    // alone does not.
    optionsFilename = baseFilename + "_Options.txt";
}

void SimulationParameters::createFoldersFromBaseFilename() {
    const char* const where = "SimulationParameters::createFoldersFromBaseFilename";
    const std::filesystem::path filepath = platform::pathFromName(baseFilename);
    LOG_INFO(where) << "Filepath is empty: " << filepath.empty();
    LOG_INFO(where) << "Filepath is absolute: " << filepath.is_absolute();
    LOG_INFO(where) << "Filepath is relative: " << !filepath.is_absolute();
    // Example: "results/run" gives the folder "results", while a bare "run" gives an empty folder
    // and returns early.
    const std::filesystem::path folder = filepath.parent_path();
    LOG_INFO(where) << "baseFilename: " << baseFilename;
    LOG_INFO(where) << "filepath: " << filepath;
    LOG_INFO(where) << "path: " << platform::nameFromPath(folder);
    if (folder.empty()) return;

    std::error_code error;
    // The maker is loaded at each call, so one exchanged by a test applies to the next creation. A
    // failure is only logged, and the method returns normally.
    folderMaker.load()(folder, error);
    if (error) {
        LOG_ERROR(where) << "Cannot create folders from base filename: " << platform::nameFromPath(folder);
        LOG_ERROR(where) << "Exception info: " << error.message();
    }
}

SimulationParameters::FolderMaker SimulationParameters::exchangeFolderMaker(FolderMaker maker) {
    return folderMaker.exchange(maker);
}

void SimulationParameters::copyParameters(const SimulationParameters& other) {
    // Goes through setParameters, so the options file name is rebuilt and the folders are made.
    // The base name is passed as stored and is not trimmed again.
    setParameters(other.baseFilename, other.numberElectrons, other.numberPhotons, other.numberEnergyWindows,
                  other.numberLayersX, other.numberLayersY, other.numberLayersZ,
                  other.spectraInterpolationType, other.generalizedWalk, other.useLiveTime, other.liveTimeMax,
                  other.beamShotNoise, other.simulatedNumberPhotons, other.numberChannels,
                  other.maximumEnergy_keV, other.energyChannelWidth_eV,
                  other.elasticCrossSectionScalingFactor, other.energyLossScalingFactor,
                  other.randomNumberSeed);
}

bool SimulationParameters::hasSameSettings(const SimulationParameters& other) const {
    // Doubles are compared with ==, so a NaN value never counts as the same.
    return baseFilename == other.baseFilename && numberElectrons.load() == other.numberElectrons.load() &&
           numberPhotons == other.numberPhotons && numberEnergyWindows == other.numberEnergyWindows &&
           numberLayersX == other.numberLayersX && numberLayersY == other.numberLayersY &&
           numberLayersZ == other.numberLayersZ &&
           spectraInterpolationType == other.spectraInterpolationType &&
           generalizedWalk == other.generalizedWalk && useLiveTime == other.useLiveTime &&
           liveTimeMax == other.liveTimeMax && beamShotNoise == other.beamShotNoise &&
           simulatedNumberPhotons == other.simulatedNumberPhotons &&
           energyChannelWidth_eV == other.energyChannelWidth_eV &&
           elasticCrossSectionScalingFactor == other.elasticCrossSectionScalingFactor &&
           energyLossScalingFactor == other.energyLossScalingFactor &&
           randomNumberSeed == other.randomNumberSeed;
}

void SimulationParameters::setParameters(const std::string& baseFilename_, std::uint32_t numberElectrons_,
                                         std::uint32_t numberPhotons_, std::int32_t numberEnergyWindows_,
                                         std::int32_t numberLayersX_, std::int32_t numberLayersY_,
                                         std::int32_t numberLayersZ_, std::int32_t spectraInterpolationType_,
                                         bool generalizedWalk_, bool useLiveTime_, double liveTimeMax_,
                                         bool beamShotNoise_, bool simulatedNumberPhotons_,
                                         std::int32_t numberChannels_, double maximumEnergy_keV_,
                                         double energyChannelWidth_eV_,
                                         double elasticCrossSectionScalingFactor_,
                                         double energyLossScalingFactor_, std::int32_t randomNumberSeed_) {
    // Stored already: its extension went when it was stored, and a second trim would take "run.v1"
    // to "run", the results of another run's name.
    baseFilename = baseFilename_.empty() ? std::string(kDefaultBaseFilename) : baseFilename_;
    // Must follow the base-name assignment, because it derives from it.
    updateOptionsFilename();
    numberElectrons = numberElectrons_;
    numberPhotons = numberPhotons_;
    numberEnergyWindows = numberEnergyWindows_;
    numberLayersX = numberLayersX_;
    numberLayersY = numberLayersY_;
    numberLayersZ = numberLayersZ_;
    spectraInterpolationType = spectraInterpolationType_;
    generalizedWalk = generalizedWalk_;
    useLiveTime = useLiveTime_;
    liveTimeMax = liveTimeMax_;
    beamShotNoise = beamShotNoise_;
    simulatedNumberPhotons = simulatedNumberPhotons_;
    // Channels, maximum energy and width are assigned as given, and none is recomputed from
    // another, so a disagreeing trio is kept as it is.
    numberChannels = numberChannels_;
    maximumEnergy_keV = maximumEnergy_keV_;
    energyChannelWidth_eV = energyChannelWidth_eV_;
    elasticCrossSectionScalingFactor = elasticCrossSectionScalingFactor_;
    energyLossScalingFactor = energyLossScalingFactor_;
    randomNumberSeed = randomNumberSeed_;
    createFoldersFromBaseFilename();
}

std::ostream& SimulationParameters::writeSummary(std::ostream& out) const {
    // Booleans print as 1 or 0. The width, scaling factors, seed and the two flags do not appear
    // in this block.
    out << "Simulation Parameters:" << std::endl;
    out << "   Total simulated electrons      = " << numberElectrons << std::endl;
    out << "   Total simulated photons in EDS = " << numberPhotons << std::endl;
    out << "   Number of energy windows       = " << numberEnergyWindows << std::endl;
    out << "   Number of layers in PhiRoX     = " << numberLayersX << std::endl;
    out << "   Number of layers in PhiRoY     = " << numberLayersY << std::endl;
    out << "   Number of layers in PhiRoZ     = " << numberLayersZ << std::endl;
    out << "   Number of channels in spectras = " << numberChannels << std::endl;
    out << "   Spectras interpolation type    = " << spectraInterpolationType << std::endl;
    out << "   EDS spectras maximum energy    = " << maximumEnergy_keV << std::endl;
    out << "   Generalized Walk               = " << (generalizedWalk ? 1 : 0) << std::endl;
    out << "   Use Live Time                  = " << (useLiveTime ? 1 : 0) << std::endl;
    out << "   Live Time Max                  = " << liveTimeMax << std::endl;
    return out;
}
