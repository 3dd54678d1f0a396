#pragma once
// Run settings of one simulation: electrons, photons, energy windows, layers, spectrum channels,
// scaling factors, seed and the base file name under which every output file of the run is written.
//
// The channel count, channel width and maximum energy agree only after a coupled setter has run; the
// defaults (1024 channels, 5 eV, 20 keV) do not.
#include <cstdint>
#include <filesystem>
#include <limits>
#include <ostream>
#include <string>
#include <system_error>

#include "RelaxedAtomic.h"
#include "ValueRange.h"

struct SimulationParameters {
    // "ElectronNbr": a run is at least one electron (0 would still simulate one and have every tally
    // divided by 0); the file holds an unsigned 32-bit count, and a run's counters, progress and
    // normalisation take the largest.
    static constexpr ValueRange kElectronCountRange =
        closedRange(1, std::numeric_limits<std::uint32_t>::max());
    // "PhotonNbr": the photons of the simulated EDS spectrum, shared among the regions by their
    // detected intensities. 0 simulates none: the spectrum of no counts, at no cost.
    static constexpr ValueRange kPhotonCountRange = closedRange(0, std::numeric_limits<std::uint32_t>::max());
    // "ElasticCrossSectionScalingFactor" divides the free path and "EnergyLossScalingFactor" scales
    // every loss. A factor a thousand times off either way no longer describes the material: at
    // 1e-300 an electron crosses the specimen without a collision, at 1e300 its steps vanish.
    static constexpr ValueRange kScalingFactorRange = closedRange(1e-3, 1e3);
    // "WindowNbr", "FilmNbrX/Y/Z": windows and layers size the result maps, whose memory grows with
    // their product.
    static constexpr ValueRange kWindowAndLayerCountRange = closedRange(1, 100000);
    // "SpectraInterpolation": the kinds of spectrum interpolation, 0 "Copy" to 5 "Spline Point". Any
    // other number would leave the spectra as they were, without a word.
    static constexpr ValueRange kSpectraInterpolationRange = closedRange(0, 5);
    // The channels of a spectrum from 0 to the beam energy, beam energy x 1000 / "EnergyChannelWidth":
    // at most 65536, the length of every spectrum of every region and atom, and at least one whole
    // channel (a wider one is centred beyond the beam energy, where the spectra are extrapolated into
    // infinities). Set-up and the dialogs test a width with isChannelWidthAcceptable.
    static constexpr ValueRange kChannelCountRange = closedRange(1, 65536);

    SimulationParameters();
    SimulationParameters(const SimulationParameters&) = default;
    SimulationParameters& operator=(const SimulationParameters&) = default;
    virtual ~SimulationParameters() = default;

    // "ElectronNbr". The graphical program lowers it to stop a run while its worker reads it after
    // every electron, so every access is one whole load or store.
    RelaxedAtomic<std::uint32_t> numberElectrons;
    std::uint32_t numberPhotons;            // "PhotonNbr"
    std::int32_t numberEnergyWindows;       // "WindowNbr"
    std::int32_t numberLayersX;             // "FilmNbrX"
    std::int32_t numberLayersY;             // "FilmNbrY"
    std::int32_t numberLayersZ;             // "FilmNbrZ"
    std::int32_t spectraInterpolationType;  // "SpectraInterpolation", 2 = "Linear Double"
    bool generalizedWalk;
    bool useLiveTime;
    double liveTimeMax;
    std::string baseFilename;     // "BaseFileName", a path without extension
    std::string optionsFilename;  // base file name + "_Options.txt"
    bool beamShotNoise;           // "BeamShotNoise"
    bool simulatedNumberPhotons;  // "SimulatedNumberPhotons"
    std::int32_t numberChannels;
    double maximumEnergy_keV;
    double energyChannelWidth_eV;             // "EnergyChannelWidth"
    double elasticCrossSectionScalingFactor;  // "ElasticCrossSectionScalingFactor"
    double energyLossScalingFactor;           // "EnergyLossScalingFactor"
    std::int32_t randomNumberSeed;            // "RandomNumberSeed"; 0 asks for a seed from thread and clock

    std::string getBaseFilename() const { return baseFilename; }
    std::int32_t getNumberChannels() const { return numberChannels; }
    double getMaximumEnergy_keV() const { return maximumEnergy_keV; }
    double getEnergyChannelWidth_eV() const { return energyChannelWidth_eV; }
    double getElasticCrossSectionScalingFactor() const { return elasticCrossSectionScalingFactor; }
    double getEnergyLossScalingFactor() const { return energyLossScalingFactor; }
    std::int32_t getRandomNumberSeed() const { return randomNumberSeed; }
    bool isBeamShotNoise() const { return beamShotNoise; }
    bool isSimulatedNumberPhotons() const { return simulatedNumberPhotons; }

    // Store their argument only; setNumberChannels does not recompute the width.
    void setNumberChannels(std::int32_t channels) { numberChannels = channels; }
    void setElasticCrossSectionScalingFactor(double factor) { elasticCrossSectionScalingFactor = factor; }
    void setEnergyLossScalingFactor(double factor) { energyLossScalingFactor = factor; }
    void setRandomNumberSeed(std::int32_t seed) { randomNumberSeed = seed; }
    void setBeamShotNoise(bool flag) { beamShotNoise = flag; }
    void setSimulatedNumberPhotons(bool flag) { simulatedNumberPhotons = flag; }

    // Channels := ceil(maximum energy x 1000 / width). A width or energy that gives no positive, finite
    // count keeps the channel count (error record); a count beyond the integer range is clamped.
    void setEnergyChannelWidth_eV(double width_eV);
    // Channels := ceil(energy x 1000 / width), with the same safeguards.
    void setMaximumEnergy_keV(double energy_keV);
    // Width := maximum energy x 1000 / channels; with 0 or fewer channels the width is kept (error
    // record).
    void computeEnergyChannelWidth();

    // Beam energy x 1000 / width: the channels of the spectrum, before rounding up.
    static double countChannels(double beamEnergy_keV, double width_eV) {
        return beamEnergy_keV * 1000.0 / width_eV;
    }
    // Whether a spectrum up to `beamEnergy_keV` in channels of `width_eV` has a channel count in
    // kChannelCountRange (rounded up, it is then at most the maximum).
    static bool isChannelWidthAcceptable(double beamEnergy_keV, double width_eV) {
        return kChannelCountRange.contains(countChannels(beamEnergy_keV, width_eV));
    }
    // The widths that are, for the user: from beam energy x 1000 / 65536 to beam energy x 1000 eV.
    static ValueRange channelWidthRange_eV(double beamEnergy_keV);

    // An empty name becomes "Quillon"; stores it and derives the options file name. Creates no folder.
    void setBaseFilename(const std::string& name);
    // Whether a stored base file name ends in a name of its own: the result files are named by it and
    // their suffixes, so "out/" or "/" would put "_Options.txt" and the rest into a folder (the root
    // folder, even) with no name before them.
    static bool endsInFileName(const std::string& baseFilename);
    // What endsInFileName asks, in the words that set-up and Simulation Settings give the user.
    static constexpr const char* kFileNameRequirement = "must end in a file name (as results/run)";
    // Whether a parameter file can hold the base name as itself (whyNotWritableAsValue, of its text):
    // no line break, NUL byte or "=" (kUnwritableNameCause, the words of the writers and Simulation
    // Settings). The writers write no other name, and Simulation Settings takes none.
    static bool isWritableAsText(const std::string& baseFilename);
    // Backslashes become "/"; an extension of the last component (from its last ".") is dropped and the
    // parent folder and stem are joined by the platform's separator. A dot in the last component is
    // therefore always taken as the start of an extension. A "./" before a blank goes too
    // (nameFromValueText): it is how a parameter file writes a name that begins with one (" lead/r3"
    // as "./ lead/r3"), and both name the same files. For a name the user gave: it loses its extension
    // once, here; the stored name is copied whole from then on.
    void storeBaseFilename(const std::string& name);
    // The text of "BaseFileName" that storeBaseFilename gives back as the stored name, whatever blanks
    // the reader trims off the ends of a value: the name itself; behind a "./" of its own when it
    // begins with a blank (a space, a tab ...: "./ lead/r3" for " lead/r3"); and with a "." of its
    // own to drop when its last component holds a "." or it ends in a blank ("run.v1." for "run.v1",
    // "run ." for "run "). So a written and read parameter file names the results as before.
    std::string getBaseFilenameText() const;
    void updateOptionsFilename();
    // Creates the missing folders of the base file name's parent folder; a failure is logged only.
    void createFoldersFromBaseFilename();
    // What creates them: std::filesystem::create_directories. A test that reads garbled base names
    // hands in one that makes nothing outside its own folder; the one replaced is returned, to be
    // handed back.
    using FolderMaker = void (*)(const std::filesystem::path& folder, std::error_code& error);
    static FolderMaker exchangeFolderMaker(FolderMaker maker);

    // Every value of `other` (the base name as stored, channels and width as they are), then the
    // folders.
    void copyParameters(const SimulationParameters& other);
    // Whether the other settings are the same, to the last bit: every value the simulation-parameter
    // file holds and the run's other choices (generalized walk, live time); what they derive (the
    // options file name, the channel count) and the spectrum's maximum energy, which set-up takes from
    // the beam, are not compared.
    bool hasSameSettings(const SimulationParameters& other) const;
    // `baseFilename` is a stored base name (an empty one becomes "Quillon"): it keeps every ".".
    void setParameters(const std::string& baseFilename, std::uint32_t numberElectrons,
                       std::uint32_t numberPhotons, std::int32_t numberEnergyWindows,
                       std::int32_t numberLayersX, std::int32_t numberLayersY, std::int32_t numberLayersZ,
                       std::int32_t spectraInterpolationType, bool generalizedWalk, bool useLiveTime,
                       double liveTimeMax, bool beamShotNoise, bool simulatedNumberPhotons,
                       std::int32_t numberChannels, double maximumEnergy_keV, double energyChannelWidth_eV,
                       double elasticCrossSectionScalingFactor, double energyLossScalingFactor,
                       std::int32_t randomNumberSeed);

    // The "Simulation Parameters:" block of the options summary file.
    std::ostream& writeSummary(std::ostream& out) const;
};
