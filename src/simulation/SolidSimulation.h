#pragma once
// One Monte Carlo run: the microscope, the specimen, the model selection, the electron in flight,
// the run settings and every tally of the run, with the operations both front ends call in a fixed
// order: read the parameter files, set up, simulate one electron at a time, write the result files.
//
// Lengths in angstrom, energies in keV, angles in radians; z grows into the specimen.
//
// The transport's per-step work (free path, segment walk, energy loss, photon path, ionisations,
// continuum and voxel deposits) allocates nothing: every buffer is sized at set-up and the region's
// atoms, absorption coefficients and line matrices are read through pointers and arrays.
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/Electron.h"
#include "geometry/LineSegment.h"
#include "geometry/Microscope.h"
#include "geometry/Region.h"
#include "geometry/RegionTree.h"
#include "geometry/stcVec.h"
#include "models/PhysicalModel.h"
#include "models/RandomNumberGenerator.h"
#include "options/FileStatus.h"
#include "options/ResultFileNames.h"
#include "options/ResultsParameters.h"
#include "options/SimulationOptions.h"
#include "options/SimulationParameters.h"
#include "results/ElectronExitResults.h"
#include "results/ElectronResults.h"
#include "results/ElectronTrajectoriesResults.h"
#include "results/ElectronTrajectoryResults.h"
#include "results/InternalDumpResults.h"
#include "results/LineWindows.h"
#include "results/Specimen.h"
#include "results/TrajectoryPointBuffer.h"
#include "results/XrayPhirhoResults.h"
#include "results/XrayResults.h"
#include "results/XraySpectraResults.h"
#include "simulation/GeneralizedWalk.h"

class SolidSimulation {
  public:
    // How many trajectories the run keeps whole, and how many exit records.
    static constexpr std::uint64_t kKeptTrajectories = 200;

    SolidSimulation();
    SolidSimulation(const SolidSimulation&) = delete;
    SolidSimulation& operator=(const SolidSimulation&) = delete;
    virtual ~SolidSimulation();

    // Prepares a run. Refuses (false, an error record naming the cause, nothing changed that a
    // result file would show) when a setting would divide by zero or size nothing, when the beam
    // energy is above its maximum or the channel count outside its range, when no region has
    // elements, when a data file of the selected models is missing, or when the voxel tallies and
    // spectra would not fit in the available memory. A refused run simulates nothing and writes no
    // file.
    bool setupSimulation();
    bool isSetUp() const { return setUp_; }
    // Why the last set-up refused the run, for the user ("EnergyLossScalingFactor must be above 0,
    // not -1"); empty after a set-up that succeeded.
    const std::string& getSetupFailure() const { return setupFailure_; }
    // The parameter files whose settings the refusal is about (SetupFile bits, 0 after a set-up that
    // succeeded), so that a front end can name them beside the cause.
    enum SetupFile : unsigned {
        kSpecimenFile = 1u,
        kModelFile = 2u,
        kMicroscopeFile = 4u,
        kParametersFile = 8u
    };
    unsigned getSetupFailureFiles() const { return setupFailureFiles_; }
    // The refusal for the user: the files it is about, as the simulation file names them, then the
    // cause ("a.sam and a.mdl: region 0: ..."); the cause alone when it is about no file. A file the
    // simulation file has not named is called by its kind ("the specimen settings").
    std::string describeSetupFailure() const;
    // The first setting that makes a run impossible (an empty cause when there is none), found
    // without setting anything up: a front end can refuse at once what a run would refuse.
    struct SetupProblem {
        std::string cause;
        unsigned files = 0;  // SetupFile bits
        // The cause lies with this computer, not with the settings alone: a data file of the chosen
        // models is missing, or the run needs more memory than there is.
        bool ofThisComputer = false;
    };
    SetupProblem findSetupProblem() const;
    // The first setting that makes the set of parameter files one that no run takes, on any computer:
    // every rule of findSetupProblem, with the causes that lie with this computer (a missing data
    // file, too little memory) passed over rather than ending the search, since such a set may run
    // elsewhere, or here once the user has changed it. A whole set is read and written only when it
    // has none.
    SetupProblem findSetProblem() const;
    // A base name that makes a result name longer than the system takes where the results would stand
    // (findResultNameProblem), as findSetupProblem refuses it, before set-up makes any folder; none
    // while the run writes no result files. It lies with this computer (its file systems), so the set
    // rule passes over it. A front end that takes the base name's lock before set-up, which makes the
    // folders, asks it first.
    SetupProblem findResultNameLengthProblem() const;
    // A problem as describeSetupFailure tells the last set-up's refusal.
    std::string describeSetupProblem(const SetupProblem& problem) const;
    // The same, with the files named as `names` names them (by their kinds where it names none).
    static std::string describeSetupProblem(const SetupProblem& problem, const SimulationOptions& names);

    // One trajectory; true once the simulated-electron count has reached ElectronNbr (at once, and
    // without simulating, when the run is not set up).
    bool simulateElectron();
    bool isCompleted() const;
    std::uint32_t getSimulatedElectronCount() const { return electron.electronNumber; }

    // The result files of the run, in their fixed order; nothing when writing is disabled or the run
    // was refused. Every file is attempted; the first that could not be opened or written completely
    // makes the result a failure that names it.
    FileStatus writeResults();
    // The names of the files that the run writes (writeResults and the simulated spectra's files),
    // as its writers name them.
    std::vector<std::string> resultFileNames() const;
    // What those names follow besides the base name (the specimen's regions, the results selection):
    // a settings dialog tells a base name that set-up would refuse by it.
    ResultFileLayout resultFileLayout() const;

    // Post-processing after the last electron: the electron and line totals per electron; the X-ray
    // tallies in phi-rho-z form with the line and continuum intensities and spectra (and the
    // simulated spectra when the results selection asks for them); the value ranges of every tally.
    // computeXrayResults returns whether the simulated-spectrum files it writes were all written;
    // without `simulatedSpectra` (a scan whose maps need none) they are neither computed nor written.
    void normalizeResults();
    FileStatus computeXrayResults(bool simulatedSpectra = true);
    void computeVoxelRanges();
    // The simulated detector spectra of the regions; their files unless noFiles, with the first
    // file that could not be written as a failure.
    FileStatus computeSimulatedSpectra(std::int32_t channels, bool noFiles);
    // Before a stopped run is continued: the X-ray tallies and the atoms' line totals back to the raw
    // counts of the electrons so far. Nothing when they already hold raw counts.
    void denormalizeThinFilmXrayIntensities();

    // The steps of computeXrayResults, each usable alone after the run's normalisation.
    void computeThinFilmXrayIntensities();
    void computeSpectra();
    void computeLineIntensities(Atom* atom);
    void computeAtomSpectra(Region* region, Atom* atom, std::int32_t channels);
    void computeRegionSpectra(Region* region, std::int32_t channels);
    void sumRegionSpectra(Region* region, std::int32_t channels);
    void sumSpecimenSpectra(std::int32_t channels);
    // Window values to channel values by the run's interpolation kind; out gets the run's channel
    // count, zero where the kind writes nothing (every channel for an unknown kind).
    void interpolateSpectrum(const stcVec<>& windowEnergies, const stcVec<>& windowValues,
                             const stcVec<>& targetEnergies, stcVec<>& out) const;

    // Predicted bytes of the energy-deposition tally and of the region and atom X-ray tallies; a
    // negative voxel count asks for the most voxels that the run's electrons can fill.
    double computeMemoryLoadEnergy(std::int32_t voxelCount) const;
    double computeMemoryLoad3D(std::int32_t voxelCount) const;
    // Bytes of every array a run allocates, at most: the voxel tallies as above, the window and
    // channel arrays, and the data tables and fixed buffers of a run. Set-up refuses a run that
    // would not fit in the available memory.
    double estimateRunMemory() const;

    // Parameter files. Each read logs its failure and returns it as one line for the user that names
    // the file and the first bad key or value; it keeps its target as it was where the file could not
    // be applied (the specimen is cleared first). A results-selection file that is missing or of the
    // old format selects every result and counts as read. The line names the file by `shownName`
    // (as a simulation file names it) or, without one, by the name of the path.
    FileStatus readSpecimenParameters(const std::string& path, const std::string& shownName = std::string());
    FileStatus readModelsParameters(const std::string& path, const std::string& shownName = std::string());
    FileStatus readMicroscopeParameters(const std::string& path,
                                        const std::string& shownName = std::string());
    FileStatus readSimulationParametersOptions(const std::string& path,
                                               const std::string& shownName = std::string());
    FileStatus readResultsParameters(const std::string& path, const std::string& shownName = std::string());
    void writeSpecimenParameters(const std::string& path);
    void writeModelsParameters(const std::string& path);
    void writeMicroscopeParameters(const std::string& path);
    void writeSimulationParametersOptions(const std::string& path);
    void writeResultsParameters(const std::string& path);
    // The simulation file and the five files it names, read from its folder; every file is read
    // even after a failure, and the first failure is returned (a simulation file that names no
    // specimen, physical-model, microscope or simulation-parameter file is one). A failure names the
    // simulation file `shownName`, as the user gave it, when one is given (its folder may be the
    // cause), else by its file name.
    FileStatus readSimulationFile(const std::string& path, const std::string& shownName = std::string());
    // The simulation file and, beside it, the five files named after its stem (no map file). A set
    // that findSetProblem refuses is not written at all, and the failure names the settings and the
    // cause; otherwise the first file that could not be written is the failure.
    FileStatus writeSimulationFile(const std::string& path);

    // The direction in which the photons of the run travel to the detector: from the specimen toward
    // the detector, (sin a cos p, sin a sin p, -cos a). Valid after set-up.
    const stcPoint& getPhotonDirection() const { return photonDirection_; }

    Microscope microscope;
    Specimen specimen;
    PhysicalModel physicalModel;
    Electron electron;  // its electron number is the run's simulated-electron count
    SimulationParameters simulationParameters;
    std::int32_t currentRegionIndex = 0;
    Region* currentRegion = nullptr;  // the specimen's region at currentRegionIndex; not owned
    bool voxelMidpointMode = false;
    stcVec<> windowCentres;    // keV
    stcVec<> channelEnergies;  // keV
    RegionTree regionTree;
    stcVec<LineSegment> electronSegments;
    stcVec<LineSegment> photonSegments;
    bool snrEnabled = false;  // count the continuum in the line windows on every piece of path
    bool lineWindowsStale = true;
    LineWindows lineWindows;
    bool writeResultsEnabled = true;
    ResultsParameters resultsParameters;
    TrajectoryPointBuffer trajectoryPointBuffer;
    bool trajectoryEndedAboveSurface = false;
    bool trajectoryRecordingSkipped = true;
    ElectronResults electronResults;
    double energyWindowWidth = 0.0;   // keV
    double cutoffEnergy = 0.0;        // keV: an electron below it stops
    double minimumEnergyLoss = 1e-6;  // keV: a smaller last loss stops the electron
    InternalDumpResults internalDumpResults;
    ElectronExitResults electronExitResults;
    XrayResults xrayResults;
    XrayPhirhozGeneratedResults xrayPhirhozGeneratedResults;
    XrayPhirhozEmittedResults xrayPhirhozEmittedResults;
    XrayPhirhoXYGeneratedResults xrayPhirhoXYGeneratedResults;
    XrayPhirhoXYEmittedResults xrayPhirhoXYEmittedResults;
    XrayPhirhoXZGeneratedResults xrayPhirhoXZGeneratedResults;
    XrayPhirhoXZEmittedResults xrayPhirhoXZEmittedResults;
    XrayPhirhoYZGeneratedResults xrayPhirhoYZGeneratedResults;
    XrayPhirhoYZEmittedResults xrayPhirhoYZEmittedResults;
    XraySpectraResults xraySpectraResults;
    ElectronTrajectoriesResults electronTrajectoriesResults;
    ElectronTrajectoryResults currentTrajectory;
    RandomNumberGenerator* randomNumberGenerator;  // process-wide, not owned
    SimulationOptions simulationOptions;
    GeneralizedWalk generalizedWalk;

  private:
    // findSetupProblem, or with `withThisComputer` false findSetProblem.
    SetupProblem findProblem(bool withThisComputer) const;
    // The unit tests reach single pieces of the transport through it.
    friend class SolidSimulationTestAccess;

    // Set-up.
    // What a run holds whatever its size: the absorption and cross-section tables the models load,
    // the kept trajectories and exit records, the trajectory point buffer (5 MB at most, measured
    // on a one-electron run in a fresh process with each absorption model).
    static constexpr double kFixedRunMemory_bytes = 8.0 * 1024.0 * 1024.0;
    // Where the run's tallies can take entries, from the geometry before the first electron: the
    // voxel counts along X, Y and Z of the box of the grid that its electrons reach, and the voxels
    // of that box that the regions with elements overlap, summed and weighted by element count.
    struct TallyReach {
        double axes[3];
        double regionVoxels;
        double atomVoxels;
    };
    TallyReach findTallyReach() const;
    // Occupied voxels of one tally whose electrons reach a box of the grid with these voxel counts.
    double estimateOccupiedVoxels(const double axes[3]) const;
    // computeMemoryLoadEnergy for a voxel count; computeMemoryLoad3D with the reach that a negative
    // count asks for.
    double energyTallyBytes(double voxels) const;
    double xrayTallyBytes(std::int32_t voxelCount, const TallyReach& reach) const;
    // estimateRunMemory in its two parts: the voxel tallies at most, and everything else.
    double estimateTallyMemory() const;
    double estimateArrayMemory() const;
    double computeMemoryLoadSpectra(double channels) const;
    void setupModels();
    void computeEnergyWindows();
    void buildRegionTree();
    void setCurrentRegion(std::int32_t index);

    // Trajectory.
    void initializeElectron();
    void computeStep(bool first);
    bool isStepLeavingRegion(double length, const stcPoint& end);
    void runCollisionLoop();
    void doElasticCollision();
    void classifyExit();
    void finishTrajectory();
    void finishTrajectoryRecording();
    void recordEvent(std::int32_t type);

    // One piece of path.
    // What the X-ray computations of a piece read besides its region and length: the energy terms at
    // the piece's start (E1), the angle between the electron's direction and the detector, and the
    // photon path toward the detector (the region index and length of each of its segments through a
    // region with atoms). The transport fills piece_ for every piece; the post-processing builds one
    // for its isolated film and leaves the electron alone.
    struct PieceTerms {
        EnergyTerms energy;
        double sinAngleToDetector = 0.0;
        double cosAngleToDetector = 0.0;
        std::int32_t photonSegmentCount = 0;  // segments of any kind
        std::int32_t absorbingCount = 0;      // of them, through regions with atoms
        stcVec<std::int32_t> absorbingRegions;
        stcVec<> absorbingLengths_A;
    };
    // Per atom of the current region, for the piece in hand: the ionisation cross sections of the K,
    // L3 and M5 subshells at E1 (square angstrom, 0 where the atom lacks the subshell), and per line
    // the absorption exponent on the photon path and its factor exp(-exponent). Computed once, read
    // by the line intensities and the emitted lines.
    struct AtomPieceTerms {
        double shellCrossSections_A2[Atom::kShellGroupsUsed] = {};
        double lineExponents[kNumberOfXrayLines] = {};
        double lineFactors[kNumberOfXrayLines] = {};
    };
    void depositEnergyAndXrays(double x, const LineSegment* segment);
    void chooseDepositingAtom(Region& region, double E1, double dE);
    void computePhotonPath(std::int32_t regionIndex, double x, const LineSegment* segment);
    void computeLineAbsorptionExponents(const Atom& atom, const PieceTerms& piece, double* exponents) const;
    void computeIonizations(Region& region, double E1, double x);
    void computeCharacteristicGeneration(Region& region, double E1, double x);
    void computeEmittedLines(Region& region);
    void computeContinuumGeneration(Region& region, std::int32_t first, std::int32_t last, double E1,
                                    double x, const PieceTerms& piece);
    void countLineWindows(const Region& region, double E1, double x);
    void countLineWindowsEmitted(double E1);
    void depositEnergyInVoxels(double x);
    void depositXraysInRegionVoxels(Region& region, double x, double E1, std::int32_t D);
    bool canWalkVoxelsOnce(const Region& region, double x) const;
    void walkVoxels(double x, Region* region, double E1, std::int32_t D);
    void recordExitSinks(const stcPoint& point, double E);

    // Post-processing.
    // What the thin-film step divided one region's tallies by: the continuum per window and, per
    // atom, the three shell-group values (0 where the atom lacks the group).
    struct ThinFilmDivisors {
        stcVec<> continuum;
        std::vector<double> groups;
    };
    void computeThinFilmCrossSections(Region& region, double E0);
    void restoreRawXrayTallies();
    // Divides the region's X-ray tallies by the divisors, or multiplies them back.
    static void scaleXrayTallies(Region& region, const ThinFilmDivisors& divisors, bool divide);

    void writeOptionsFile();
    void writeSpectraFiles();
    // writeSimulationFile, which turns what this throws into a failure.
    FileStatus writeSimulationSet(const std::string& path);

    bool setUp_ = false;
    std::string setupFailure_;
    unsigned setupFailureFiles_ = 0;
    stcPoint photonDirection_;
    double specimenBottom_A_ = 0.0;  // largest z of the specimen volume
    // The piece of path in hand, and its terms per atom of the current region (sized at set-up for
    // the region with the most atoms).
    PieceTerms piece_;
    std::vector<AtomPieceTerms> atomPieceTerms_;
    // Per region, set at set-up: whether its X-ray grid is the energy grid to the last bit.
    std::vector<unsigned char> regionSharesEnergyGrid_;
    // Per atom of the current region and window: the continuum cross section of the piece.
    stcVec<> stepContinuumCrossSections_A2_;
    stcVec<> stepContinuumExponents_;  // per window, of the photon path's absorption
    stcVec<> stepContinuumFactors_;    // per window, e^-exponent
    // Per region, the divisors of the last thin-film step while the tallies are in phi-rho-z form.
    std::vector<ThinFilmDivisors> thinFilm_;
    bool thinFilmApplied_ = false;
    // The electrons the atoms' line totals were divided by; 0 while they hold raw counts.
    std::uint32_t atomTotalsDivisor_ = 0;
};
