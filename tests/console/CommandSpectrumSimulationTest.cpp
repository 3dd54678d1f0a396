// Runs the bundled example through quillon_console as a user would, on copies in a private folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "ConsoleProgram.h"
#include "ExampleSet.h"
#include "RefusedInputs.h"
#include "TestFiles.h"
#include "simulation/RunResultFiles.h"
#include "simulation/SolidSimulation.h"

namespace {
const std::string kFullBar =
    "\n0%   10   20   30   40   50   60   70   80   90   100%\n"
    "|----|----|----|----|----|----|----|----|----|----|\n" +
    std::string(51, '*') + "\n";

std::size_t countMarks(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '*'));
}

// The first value of `text` that is not a finite number ("inf", "-nan", ...), or "".
std::string firstNonFiniteValue(const std::string& text) {
    std::string token;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : ' ';
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.') {
            token += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            continue;
        }
        const std::string bare =
            token.empty() || (token[0] != '-' && token[0] != '+') ? token : token.substr(1);
        if (bare == "inf" || bare == "infinity" || bare == "nan" || bare.rfind("nan(", 0) == 0) return token;
        token.clear();
    }
    return "";
}
}  // namespace

TEST(CommandSpectrumSimulationTest, TwoHundredElectronsWriteTheResultFiles) {
    ConsoleProgram program;
    copyExample(program.folder(), "200");
    const ConsoleRun run = program.run({std::string(kExample) + ".sim"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_NE(
        run.out.find("|----|----|----|----|----|----|----|----|----|----|\n" + std::string(51, '*') + "\n"),
        std::string::npos)
        << run.out;
    // Every result file of a run on one copper region, simulated spectra included (the example's
    // results selection asks for them).
    for (const char* suffix : kOneRegionRunResultFiles)
        EXPECT_TRUE(std::filesystem::exists(program.folder() / (std::string(kExample) + suffix))) << suffix;
    // The spectra are filled: one row per 5 eV channel up to 20 keV under each header.
    for (const char* suffix : {"_SpectraSpecimen.csv", "_SimulatedSpectraSpecimen.csv"}) {
        const std::string text = readTextFile(program.folder() / (std::string(kExample) + suffix));
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4001) << suffix;
    }
}

TEST(CommandSpectrumSimulationTest, MissingFilesFailWithOneLineAndNoResults) {
    struct Case {
        const char* name;
        const char* removed;  // relative to the program folder
    };
    for (const Case& c :
         {Case{"simulation file", "bulk_cu_20kev.sim"}, Case{"parameter file", "bulk_cu_20kev.par"},
          Case{"specimen file", "bulk_cu_20kev.sam"}, Case{"physical-model file", "bulk_cu_20kev.mdl"},
          Case{"microscope file", "bulk_cu_20kev.mic"}}) {
        SCOPED_TRACE(c.name);
        ConsoleProgram program;
        copyExample(program.folder(), "10");
        std::filesystem::remove(program.folder() / c.removed);
        const ConsoleRun run = program.run({std::string(kExample) + ".sim"});
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(countMarks(run.out), 0u);
        EXPECT_EQ(resultFiles(program.folder()), std::vector<std::string>{});
    }
}

// Without a results-selection file every result is selected.
TEST(CommandSpectrumSimulationTest, MissingResultsSelectionSelectsEveryResult) {
    ConsoleProgram program;
    copyExample(program.folder(), "1");
    std::filesystem::remove(program.folder() / (std::string(kExample) + ".rp"));
    const ConsoleRun run = program.run({std::string(kExample) + ".sim"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    for (const char* suffix : kOneRegionRunResultFiles)
        EXPECT_TRUE(std::filesystem::exists(program.folder() / (std::string(kExample) + suffix))) << suffix;
}

// A results selection saved with carriage returns alone, or with CR LF, selects as one with line feeds:
// the simulated spectrum it turns off is not written.
TEST(CommandSpectrumSimulationTest, ResultsSelectionReadsWithEveryLineEnd) {
    for (const char* end : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(::testing::PrintToString(std::string(end)));
        ConsoleProgram program;
        copyExample(program.folder(), "1");
        const std::string e = end;
        writeTextFile(program.folder() / (std::string(kExample) + ".rp"),
                      "*****" + e + "Version=1.7.1" + e + "ComputeXrayCharacteristic=1" + e +
                          "ComputeXrayBremsstrahlung=1" + e + "ComputeXrayPhirhoz=1" + e +
                          "ComputeXraySimulatedSpectrum=0" + e);
        const ConsoleRun run = program.run({std::string(kExample) + ".sim"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(
            std::filesystem::exists(program.folder() / (std::string(kExample) + "_ElectronResults.dat")));
        EXPECT_FALSE(std::filesystem::exists(program.folder() /
                                             (std::string(kExample) + "_SimulatedSpectraRegion_0.csv")));
    }
}

TEST(CommandSpectrumSimulationTest, ProgressBarEndsWith51MarksForOneAndHundredElectrons) {
    for (const char* electrons : {"1", "100"}) {
        SCOPED_TRACE(electrons);
        ConsoleProgram program;
        copyExample(program.folder(), electrons);
        const ConsoleRun run = program.run({std::string(kExample) + ".sim"});
        EXPECT_EQ(run.status, 0) << run.err;
        // The bar is all a run writes to standard output before the CPU-time line.
        EXPECT_EQ(run.out.substr(0, kFullBar.size()), kFullBar);
        EXPECT_EQ(run.out.find('\n', kFullBar.size()), run.out.size() - 1) << run.out;
    }
}

// A data file that the chosen models read is missing: the run must stop before it writes results
// computed with zero coefficients or cross sections. Data of models not chosen may be absent.
TEST(CommandSpectrumSimulationTest, MissingDataFileFailsOnlyWhenAChosenModelReadsIt) {
    struct Case {
        const char* removed;          // relative to data/
        const char* macModel;         // 0 Henke, 2 Heinrich's parameters (no file), 3 Chantler
        const char* ionizationModel;  // 0 Casnati (no file), 1 Bote
        bool needed;
    };
    for (const Case& c : {Case{"chantler2005/FFastMAC.csv", "3", "1", true},
                          Case{"bote2009/bote2009_Parameters.csv", "3", "1", true},
                          Case{"MACHenke/cu_eV.mhb", "0", "1", true}, Case{"MACHenke", "3", "1", false},
                          Case{"chantler2005", "0", "0", false}, Case{"bote2009", "2", "0", false}}) {
        SCOPED_TRACE(c.removed);
        ConsoleProgram program;
        copyExample(program.folder(), "1");
        const std::filesystem::path model = program.folder() / (std::string(kExample) + ".mdl");
        setKey(model, "XRayMassAbsorptionCoefficientModel", c.macModel);
        setKey(model, "XRayCSCharacteristicModel", c.ionizationModel);
        program.removeDataFile(c.removed);

        const ConsoleRun run = program.run({std::string(kExample) + ".sim"});
        if (!c.needed) {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.out.substr(0, kFullBar.size()), kFullBar);
            EXPECT_FALSE(resultFiles(program.folder()).empty());
            continue;
        }
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(countMarks(run.out), 0u);
        EXPECT_EQ(resultFiles(program.folder()), std::vector<std::string>{});
        EXPECT_NE(program.debugLog().find(std::string("missing data file \"") +
                                          (program.folder() / "data" / c.removed).string()),
                  std::string::npos)
            << program.debugLog();
    }
}

// A simulation file given with an absolute path is used where it is; the results still go to the
// working folder, the program's own.
TEST(CommandSpectrumSimulationTest, AbsoluteSimulationFilePathIsUsedAsGiven) {
    ConsoleProgram program;
    TestFolder examples;
    copyExample(examples.path(), "1");
    const ConsoleRun run = program.run({(examples / (std::string(kExample) + ".sim")).string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, kFullBar.size()), kFullBar);
    EXPECT_FALSE(resultFiles(program.folder()).empty());
    EXPECT_TRUE(resultFiles(examples.path()).empty());
}

// Started by a bare name that does not exist in the working folder, the program cannot tell its own
// folder: it stays in the working folder and takes the simulation file, the data and the results
// from there.
TEST(CommandSpectrumSimulationTest, StartedByNameRunsInTheWorkingFolder) {
    ConsoleProgram program;
    copyExample(program.elsewhere(), "1");
    std::filesystem::create_directory_symlink(program.folder() / "data", program.elsewhere() / "data");
    const ConsoleRun run = program.runByName({std::string(kExample) + ".sim"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, kFullBar.size()), kFullBar);
    EXPECT_FALSE(resultFiles(program.elsewhere()).empty());
    EXPECT_TRUE(resultFiles(program.folder()).empty());
    EXPECT_NE(program.debugLog().find("Program path is: \n"), std::string::npos) << program.debugLog();
}

// Every model choice on the example writes finite numbers only: a negative mass absorption
// coefficient once made Heinrich's 1987 model write -inf into the spectra and still succeed.
TEST(CommandSpectrumSimulationTest, EveryModelChoiceWritesFiniteResults) {
    struct Case {
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"XRayMassAbsorptionCoefficientModel", "0"},
        {"XRayMassAbsorptionCoefficientModel", "1"},
        {"XRayMassAbsorptionCoefficientModel", "2"},
        {"XRayMassAbsorptionCoefficientModel", "3"},
        {"AtomCollisionModel", "0"},
        {"AtomCollisionModel", "2"},
        {"AtomCrossSectionModel", "1"},
        {"XRayCSCharacteristicModel", "0"},
        {"XRayCSBremsstrahlungModel", "0"},
        {"XRayCSBremsstrahlungModel", "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        ConsoleProgram program;
        copyExample(program.folder(), "20");
        setKey(program.folder() / (std::string(kExample) + ".mdl"), c.key, c.value);
        const ConsoleRun run = program.run({std::string(kExample) + ".sim"});
        EXPECT_EQ(run.status, 0) << run.err;
        const std::vector<std::string> files = resultFiles(program.folder());
        EXPECT_GE(files.size(), 15u);
        for (const std::string& name : files) {
            EXPECT_EQ(firstNonFiniteValue(readTextFile(program.folder() / name)), "") << name;
        }
    }
}

// Above 30 keV every absorption source but Henke's has data: the example runs to a clean end with
// Heinrich's two schemes and Chantler's table at 40 and 100 keV, its backscattering coefficient in
// copper's range.
TEST(CommandSpectrumSimulationTest, BeamEnergiesAboveThirtyKeVRunWithTheSourcesThatCoverThem) {
    struct Case {
        const char* mac;
        const char* energy;
    };
    for (const Case& c : {Case{"1", "40"}, Case{"1", "100"}, Case{"2", "40"}, Case{"2", "100"},
                          Case{"3", "40"}, Case{"3", "100"}}) {
        SCOPED_TRACE(std::string("model ") + c.mac + " at " + c.energy + " keV");
        ConsoleProgram program;
        copyExample(program.folder(), "100");
        setKey(program.folder() / (std::string(kExample) + ".mdl"), "XRayMassAbsorptionCoefficientModel",
               c.mac);
        setKey(program.folder() / (std::string(kExample) + ".mic"), "BeamEnergy", c.energy);
        const ConsoleRun run = program.run({std::string(kExample) + ".sim"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        const std::vector<std::string> files = resultFiles(program.folder());
        EXPECT_GE(files.size(), 15u);
        for (const std::string& name : files)
            EXPECT_EQ(firstNonFiniteValue(readTextFile(program.folder() / name)), "") << name;
        const std::string electrons =
            readTextFile(program.folder() / (std::string(kExample) + "_ElectronResults.dat"));
        const std::size_t at = electrons.find("Backscattering coefficient        = ");
        ASSERT_NE(at, std::string::npos) << electrons;
        const double eta = std::stod(electrons.substr(at + 36));
        EXPECT_GT(eta, 0.15);
        EXPECT_LT(eta, 0.45);
    }
}

// Names of the files under the default base name, which a run on defaults would have written.
std::vector<std::string> defaultResultFiles(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("Quillon_", 0) == 0) names.push_back(name);
    }
    return names;
}

// Heinrich's 1987 parameterisation has no sound coefficients above the K edges of Np to Cm, which
// Chantler's table lacks: a specimen of neptunium is refused above its K edge, one of uranium runs.
TEST(CommandSpectrumSimulationTest, Heinrich1987RefusesOnlyTheSpecimenOfAnElementWithoutStandIns) {
    const std::string sam = std::string(kExample) + ".sam";
    ConsoleProgram program;
    copyExample(program.folder(), "10");
    setKey(program.folder() / (std::string(kExample) + ".mdl"), "XRayMassAbsorptionCoefficientModel", "2");
    setKey(program.folder() / (std::string(kExample) + ".mic"), "BeamEnergy", "150");
    setKey(program.folder() / sam, "AtomicNumber", "93");
    const ConsoleRun refused = program.run({std::string(kExample) + ".sim"});
    EXPECT_NE(refused.status, 0);
    EXPECT_NE(
        refused.err.find("region 0: AtomicNumber=93 (Np) takes beams only up to 118.66 keV with "
                         "XRayMassAbsorptionCoefficientModel=2, not BeamEnergy=150: above its K edge "
                         "Heinrich's 1987 absorption parameterisation has no sound coefficients for it"),
        std::string::npos)
        << refused.err;
    EXPECT_TRUE(resultFiles(program.folder()).empty());
    setKey(program.folder() / sam, "AtomicNumber", "92");
    const ConsoleRun run = program.run({std::string(kExample) + ".sim"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
}

// A named file that exists but cannot be used, or settings that no run can go with, end the command
// before any electron: one line on standard error naming the file and the value, no result file, a
// failure status.
TEST(CommandSpectrumSimulationTest, UnreadableFilesFailWithOneLineNamingFileAndValue) {
    const std::string sam = std::string(kExample) + ".sam";
    const std::string par = std::string(kExample) + ".par";
    const std::string mic = std::string(kExample) + ".mic";
    const std::string mdl = std::string(kExample) + ".mdl";
    const std::string sim = std::string(kExample) + ".sim";
    struct Case {
        const char* name;
        std::string file;  // relative to the program folder
        std::string key;   // set to value; an empty key replaces the whole file by value
        std::string value;
        std::string error;  // expected in the line after "quillon_console: "
        // A second key set beforehand, when the case needs two settings.
        std::string otherFile = "";
        std::string otherKey = "";
        std::string otherValue = "";
    };
    const std::string secondCubeRegion =
        "Version=1.7.1\nNumberRegions=2\nNumberElements=1\nAtomicNumber=29\nWeightFraction=1\n"
        "UserDefinedMassDensity=0\nRegionType=BOX\nRegionParameters=-1e10 1e10 -1e10 1e10 0 2e10\n"
        "NumberElements=1\nAtomicNumber=13\nWeightFraction=1\nUserDefinedMassDensity=0\nRegionType=Cube\n"
        "RegionParameters=0 0 100 10\n";
    // The line of a file that was read but holds a bad value.
    const auto unreadable = [](const std::string& kind, const std::string& file, const std::string& why) {
        return "cannot read the " + kind + " file " + file + ": " + why;
    };
    const auto badPar = [&](const std::string& why) { return unreadable("simulation-parameter", par, why); };
    const auto badMic = [&](const std::string& why) { return unreadable("microscope", mic, why); };
    const auto badSam = [&](const std::string& why) { return unreadable("specimen", sam, why); };
    const auto badSim = [&](const std::string& why) { return unreadable("simulation", sim, why); };
    const auto badMdl = [&](const std::string& why) { return unreadable("physical-model", mdl, why); };
    // The line of a run refused at set-up, after the files that hold the settings.
    const auto refused = [](const std::string& files, const std::string& why) {
        return "the run could not be set up: " + files + ": " + why;
    };
    const std::string greek109 = repeatedText("\xce\xb1", 109);  // alpha
    const Case cases[] = {
        {"no electron", par, "ElectronNbr", "0", badPar("ElectronNbr=0 is not from 1 to 4294967295")},
        {"no window", par, "WindowNbr", "0", badPar("WindowNbr=0 is not from 1 to 100000")},
        {"elastic factor 0", par, "ElasticCrossSectionScalingFactor", "0",
         badPar("ElasticCrossSectionScalingFactor=0 must be in [0.001, 1000]")},
        {"elastic factor 1e-300", par, "ElasticCrossSectionScalingFactor", "1e-300",
         badPar("ElasticCrossSectionScalingFactor=1e-300 must be in [0.001, 1000]")},
        {"elastic factor nan", par, "ElasticCrossSectionScalingFactor", "nan",
         badPar("ElasticCrossSectionScalingFactor=nan must be in [0.001, 1000]")},
        {"energy-loss factor -1", par, "EnergyLossScalingFactor", "-1",
         badPar("EnergyLossScalingFactor=-1 must be in [0.001, 1000]")},
        {"energy-loss factor 1e300", par, "EnergyLossScalingFactor", "1e300",
         badPar("EnergyLossScalingFactor=1e300 must be in [0.001, 1000]")},
        {"electron count too large", par, "ElectronNbr", "5000000000",
         badPar("ElectronNbr=5000000000 is above 4294967295")},
        // A count that is no whole number is told its own range.
        {"electron count not whole", par, "ElectronNbr", "1.5",
         badPar("ElectronNbr=1.5 is not a whole number from 1 to 4294967295")},
        {"negative electron count", par, "ElectronNbr", "-1", badPar("ElectronNbr=-1 is below 1")},
        {"region count not whole", sam, "NumberRegions", "x",
         badSam("NumberRegions=x is not a whole number from 1 to 256")},
        {"region count above 256", sam, "NumberRegions", "257",
         badSam("NumberRegions=257 is not from 1 to 256")},
        {"atomic number not whole", sam, "AtomicNumber", "29.5",
         badSam("AtomicNumber=29.5 is not a whole number from 1 to 96")},
        {"negative photon flag", par, "SimulatedNumberPhotons", "-1",
         badPar("SimulatedNumberPhotons=-1 is below 0")},
        {"empty base file name", par, "BaseFileName", "", badPar("BaseFileName= is empty")},
        // 109 Greek letters, 218 bytes: their longest result name is 266 bytes long. The name, not
        // the working folder, is blamed.
        {"base name too long for its result names", par, "BaseFileName", greek109,
         refused(par, "BaseFileName is too long: the result file name " + greek109 +
                          "_SpectraAtomPerElectronLines_1_srkeV_Region0.csv would be 266 bytes long, 11 more "
                          "than the 255 the file system takes")},
        {"model index -1", mdl, "AtomCollisionModel", "-1", badMdl("AtomCollisionModel=-1 is below 0")},
        {"absorption model index -1", mdl, "XRayMassAbsorptionCoefficientModel", "-1",
         badMdl("XRayMassAbsorptionCoefficientModel=-1 is below 0")},
        {"beam energy not a number", mic, "BeamEnergy", "abc", badMic("BeamEnergy=abc is not a number")},
        {"negative beam energy", mic, "BeamEnergy", "-5", badMic("BeamEnergy=-5 must be in [0.001, 1000]")},
        {"beam energy of 5,000 characters", mic, "BeamEnergy", std::string(5000, '1'),
         badMic("BeamEnergy=" + std::string(60, '1') +
                "... (a value of 5,000 characters) must be in [0.001, 1000]")},
        {"beam energy above the Henke table", mic, "BeamEnergy", "40",
         refused(mdl + " and " + mic,
                 "BeamEnergy=40 is above 30 keV, the top of the Henke absorption table "
                 "(XRayMassAbsorptionCoefficientModel=0); choose model 3 for higher energies"),
         mdl, "XRayMassAbsorptionCoefficientModel", "0"},
        {"beam tilted into the surface", mic, "BeamTilt", "90",
         badMic("BeamTilt=90 must be in [-180, 180] and at least 0.0001 from +-90")},
        {"negative beam diameter", mic, "BeamDiameter", "-1",
         badMic("BeamDiameter=-1 must be in [0, 1e+08]")},
        {"negative acquisition time", mic, "AcquisitionTime", "-1",
         badMic("AcquisitionTime=-1 must be in [1e-06, 1000000]")},
        {"negative beam current", mic, "BeamCurrent", "-1e-9",
         badMic("BeamCurrent=-1e-9 must be in (0, 0.001]")},
        {"beam current of infinite counts", mic, "BeamCurrent", "1e308",
         badMic("BeamCurrent=1e308 must be in (0, 0.001]")},
        {"dead layer 0", mic, "DetectorDeadLayer", "0", badMic("DetectorDeadLayer=0 must be in (0, 1e+08]")},
        {"take-off angle 1e-320", mic, "DetectorTOA", "1e-320",
         badMic("DetectorTOA=1e-320 must be in [0.001, 90]")},
        {"detector pitch 1e308", mic, "DetectorPitch", "1e308",
         badMic("DetectorPitch=1e308 must be in [0, 360]")},
        {"bright-field angle not a number", mic, "DetectorBFLow", "nan",
         badMic("DetectorBFLow=nan must be in [0, 6.283185307179586]")},
        {"negative dark-field angle", mic, "DetectorDFHigh", "-0.1",
         badMic("DetectorDFHigh=-0.1 must be in [0, 6.283185307179586]")},
        {"HAADF low above high", mic, "DetectorHAADFLow", "0.5",
         badMic("DetectorHAADFLow=0.5 is above DetectorHAADFHigh=0.3")},
        {"user density below the floor", sam, "UserDefinedMassDensity", "9.99e-288",
         badSam("UserDefinedMassDensity=9.99e-288 is neither 0 (the computed density) nor a density in "
                "[1e-287, 100] g/cm3")},
        {"weight fraction 0", sam, "WeightFraction", "0",
         badSam("WeightFraction=0 is not a mass fraction in (0, 1]")},
        {"weight fraction 2", sam, "WeightFraction", "2",
         badSam("WeightFraction=2 is not a mass fraction in (0, 1]")},
        {"no element", sam, "AtomicNumber", "97",
         badSam("AtomicNumber=97 is not an atomic number from 1 to 96")},
        {"crystal of no element", mic, "DetectorCrystalAtom", "Xx",
         badMic("DetectorCrystalAtom=Xx names no element")},
        // Set-up refusals name the files that hold the settings.
        {"element beyond the absorption data", sam, "AtomicNumber", "93",
         refused(sam + " and " + mdl,
                 "region 0: AtomicNumber=93 is beyond the absorption data of "
                 "XRayMassAbsorptionCoefficientModel=3 (elements 1 to 92)")},
        {"channels of two files", par, "EnergyChannelWidth", "0.1",
         refused(
             mic + " and " + par,
             "BeamEnergy * 1000 / EnergyChannelWidth, the channel count, must be in [1, 65536], not 200000 "
             "(BeamEnergy=20, EnergyChannelWidth=0.1)")},
        {"second region a cube", sam, "", secondCubeRegion,
         badSam("RegionType=Cube is not SPHERE, BOX or CYLINDER")},
        {"simulation file naming the specimen only", sim, "", "Version=1.7.1\nspecimen=" + sam + "\n",
         badSim("it names no physical-model file (model=)")},
        {"simulation file without parameters", sim, "",
         "Version=1.7.1\nspecimen=" + sam + "\nmodel=" + kExample + ".mdl\nmicroscope=" + mic +
             "\nresults=" + kExample + ".rp\n",
         badSim("it names no simulation-parameter file (parameters=)")},
        {"missing microscope file", sim, "microscope", "absent.mic",
         unreadable("microscope", "absent.mic", "no such file")},
        // Names that are no settings file of their kind, and files whose structure is broken.
        {"results selection a folder", sim, "results", "data",
         unreadable("results-selection", "data", "it is a folder, not a file")},
        {"specimen a device", sim, "specimen", "/dev/zero",
         unreadable("specimen", "/dev/zero", "it is not a regular file (a device, pipe or socket)")},
        {"simulation file naming itself", sim, "parameters", sim,
         badSim("it names itself as its simulation-parameter file (parameters=)")},
        {"physical model of another kind", sim, "model", mic,
         unreadable("physical-model", mic, "it holds no physical-model settings")},
        {"a line beyond the bound", sim, "map", std::string(9000, 'm'),
         badSim("line 6 is longer than 8192 characters")},
        {"region blocks lost", sam, "NumberRegions", "6",
         badSam("NumberRegions=6 but the file has 1 region block")},
        {"element count 0 with one pair", sam, "NumberElements", "0",
         badSam("region 0: NumberElements=0 but its block has 1 AtomicNumber and WeightFraction pair")},
        {"a fraction that makes no material", sam, "WeightFraction", "4.9e-324",
         badSam("region 0: its mass fractions sum to 4.94066e-324, which makes no material")},
        {"version that is no version", mic, "Version", "abc",
         badMic("Version=abc is not a version (three whole numbers joined by dots, as 1.7.1)")},
        // The name up to the NUL byte was opened, and the run went on.
        {"NUL byte inside a file name", sim, "microscope", mic + '\0' + "x",
         badSim("line 4 holds a NUL byte: microscope=" + mic + "\\x00x")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConsoleProgram program;
        copyExample(program.folder(), "10");
        if (!c.otherKey.empty()) setKey(program.folder() / c.otherFile, c.otherKey, c.otherValue);
        if (c.key.empty())
            writeTextFile(program.folder() / c.file, c.value);
        else
            setKey(program.folder() / c.file, c.key, c.value);
        const ConsoleRun run = program.run({sim});
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(run.err, "quillon_console: " + c.error + "\n");
        EXPECT_EQ(countMarks(run.out), 0u);
        EXPECT_EQ(resultFiles(program.folder()), std::vector<std::string>{});
        EXPECT_EQ(defaultResultFiles(program.folder()), std::vector<std::string>{});
    }
}

// The inputs that ran silently or were refused only at Run in the graphical program: one line each,
// the graphical program's read says the same (RunControlTest).
TEST(CommandSpectrumSimulationTest, LastSilentInputsAreRefusedWithOneLine) {
    for (const RefusedInput& input : refusedInputs()) {
        SCOPED_TRACE(input.name);
        ConsoleProgram program;
        copyExample(program.folder(), "10");
        const std::filesystem::path file = program.folder() / (std::string(kExample) + "." + input.extension);
        if (input.key.empty())
            writeTextFile(file, input.value);
        else
            setKey(file, input.key, input.value);
        const ConsoleRun run = program.run({std::string(kExample) + ".sim"});
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(run.err,
                  "quillon_console: " + refusalLine(input, kExample, "the run could not be set up: ") + "\n");
        EXPECT_EQ(countMarks(run.out), 0u);
        EXPECT_EQ(resultFiles(program.folder()), std::vector<std::string>{});
        EXPECT_EQ(defaultResultFiles(program.folder()), std::vector<std::string>{});
        EXPECT_FALSE(std::filesystem::exists(program.folder() / "out"));
    }
}

// A region of no extent beside regions with extent, as a stored set switches a coating off with a
// film thickness of 0, reads, passes the set rule that the graphical program's Read Simulation asks,
// and runs to its end with every result file of the set as it came. A specimen whose regions with
// elements all have none along one axis (in one plane through the origin) leaves the run's grid no
// extent: the set rule refuses it, and the console before its first electron.
TEST(CommandSpectrumSimulationTest, AFlatRegionBesideOthersRunsAFlatSpecimenIsRefused) {
    const std::string film = "au100nm_on_si_15kev";
    const std::string wide = "-10000000000.000000 10000000000.000000 ";
    const std::string filmBox = "RegionParameters=" + wide + wide + "0.000000 1000.000000\n";
    const std::string bulkBox = "RegionParameters=" + wide + wide + "0.000000 20000000000.000000\n";
    const std::string flatAlongZ = "RegionParameters=" + wide + wide + "0.000000 0.000000\n";
    struct Case {
        const char* name;
        std::string example;
        std::vector<std::pair<std::string, std::string>> edits;  // text of the .sam replaced
        std::string cause;  // the set rule's; empty: the run ends with every result file
    } const cases[] = {
        {"gold film of thickness 0", film, {{filmBox, flatAlongZ}}, ""},
        {"gold film of no width along X",
         film,
         {{filmBox, "RegionParameters=0.000000 0.000000 " + wide + "0.000000 1000.000000\n"}},
         ""},
        {"gold film and silicon of thickness 0",
         film,
         {{filmBox, flatAlongZ}, {bulkBox, flatAlongZ}},
         "region 0: its volume has no extent along Z (RegionParameters), nor has that of any other region "
         "with elements"},
        {"bulk copper of thickness 0",
         kExample,
         {{bulkBox, flatAlongZ}},
         "region 0: its volume has no extent along Z (RegionParameters)"},
        {"bulk copper of thickness 0 below the surface",
         kExample,
         {{bulkBox, "RegionParameters=" + wide + wide + "5000.000000 5000.000000\n"}},
         "region 0: its volume has no extent along Z (RegionParameters)"},
        {"gold film of thickness 0 on silicon of no width along X",
         film,
         {{filmBox, flatAlongZ},
          {bulkBox, "RegionParameters=0.000000 0.000000 " + wide + "0.000000 20000000000.000000\n"}},
         "region 0: its volume has no extent along X (RegionParameters), nor has that of any other region "
         "with elements"},
    };
    // Every result file that the film example as it came writes.
    ConsoleProgram intact;
    copyExample(intact.folder(), "20", film);
    ASSERT_EQ(intact.run({film + ".sim"}).status, 0);
    std::vector<std::string> filmResults = resultFiles(intact.folder(), film);
    std::sort(filmResults.begin(), filmResults.end());
    ASSERT_GT(filmResults.size(), std::size(kOneRegionRunResultFiles));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConsoleProgram program;
        copyExample(program.folder(), "20", c.example);
        const std::filesystem::path sam = program.folder() / (c.example + ".sam");
        std::string text = readTextFile(sam);
        for (const auto& [from, to] : c.edits) {
            const std::size_t at = text.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            text.replace(at, from.size(), to);
        }
        writeTextFile(sam, text);

        SolidSimulation read;
        const FileStatus status = read.readSimulationFile((program.folder() / (c.example + ".sim")).string());
        EXPECT_TRUE(status.ok()) << status.message();
        EXPECT_EQ(read.findSetProblem().cause, c.cause);

        const ConsoleRun run = program.run({c.example + ".sim"});
        std::vector<std::string> written = resultFiles(program.folder(), c.example);
        std::sort(written.begin(), written.end());
        if (c.cause.empty()) {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.err, "");
            EXPECT_EQ(written, filmResults);
            continue;
        }
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(run.err,
                  "quillon_console: the run could not be set up: " + c.example + ".sam: " + c.cause + "\n");
        EXPECT_EQ(countMarks(run.out), 0u);
        EXPECT_EQ(written, std::vector<std::string>{});
    }
}

// A file in a folder of its own is named in the refusal as the simulation file names it.
TEST(CommandSpectrumSimulationTest, RefusalNamesTheFileAsTheSimulationFileNamesIt) {
    ConsoleProgram program;
    copyExample(program.folder(), "10");
    const std::string mic = std::string(kExample) + ".mic";
    std::filesystem::create_directory(program.folder() / "beams");
    std::filesystem::rename(program.folder() / mic, program.folder() / "beams" / mic);
    setKey(program.folder() / "beams" / mic, "BeamCurrent", "-1");
    setKey(program.folder() / (std::string(kExample) + ".sim"), "microscope", "beams/" + mic);
    const ConsoleRun run = program.run({std::string(kExample) + ".sim"});
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.err, "quillon_console: cannot read the microscope file beams/" + mic +
                           ": BeamCurrent=-1 must be in (0, 0.001]\n");
    EXPECT_EQ(resultFiles(program.folder()), std::vector<std::string>{});
}

// A result file that cannot be written ends the run with one line naming it and the cause, before
// the first electron where set-up sees it (a folder under its name), and nothing is left beside the
// folder: no other result file, no temporary.
TEST(CommandSpectrumSimulationTest, ResultFilesThatCannotBeWrittenFailWithOneLine) {
    ConsoleProgram program;
    copyExample(program.folder(), "2");
    std::filesystem::create_directory(program.folder() / "bulk_cu_20kev_ElectronResults.dat");
    const ConsoleRun run = program.run({std::string(kExample) + ".sim"});
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.err,
              "quillon_console: the run could not be set up: cannot write the result file "
              "bulk_cu_20kev_ElectronResults.dat: is a folder\n");
    EXPECT_EQ(countMarks(run.out), 0u);
    EXPECT_EQ(resultFiles(program.folder()), std::vector<std::string>{"bulk_cu_20kev_ElectronResults.dat"});
    EXPECT_EQ(leftoverFiles(program.folder()), std::vector<std::string>{});
}

// The base name loses the extension of the name the user gave, once: two runs named run.v1.out and
// run.v2.out keep their results apart, and a name without a second dot names them as it always did.
TEST(CommandSpectrumSimulationTest, BaseFileNameLosesOneExtensionOnly) {
    ConsoleProgram program;
    copyExample(program.folder(), "2");
    const std::filesystem::path par = program.folder() / (std::string(kExample) + ".par");
    for (const char* name : {"out/run.v1.out", "out/run.v2.out", "out/plain.txt"}) {
        SCOPED_TRACE(name);
        setKey(par, "BaseFileName", name);
        const ConsoleRun run = program.run({std::string(kExample) + ".sim"});
        EXPECT_EQ(run.status, 0) << run.err;
    }
    std::vector<std::string> bases;
    for (const auto& entry : std::filesystem::directory_iterator(program.folder() / "out")) {
        const std::string file = entry.path().filename().string();
        const std::string suffix = "_ElectronResults.dat";
        if (file.size() > suffix.size() &&
            file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0)
            bases.push_back(file.substr(0, file.size() - suffix.size()));
    }
    std::sort(bases.begin(), bases.end());
    EXPECT_EQ(bases, (std::vector<std::string>{"plain", "run.v1", "run.v2"}));
}

// A base name that begins or ends in blanks, which the parameter file's reader trims off a value, is
// written by Write Simulation so that the console reads it back as itself: the results land under the
// name as typed (its folder, or its file's own name, led by one or two spaces or a tab), and nothing
// under the trimmed name.
TEST(CommandSpectrumSimulationTest, ABaseNameLedOrEndedByBlanksNamesTheResultsAsTyped) {
    ConsoleProgram program;
    copyExample(program.folder(), "2");
    for (const std::string name : {" lead/r3", "  lead/r3", " r10", "  r10", "\tr10", " lead/r3 ", " r10 "}) {
        SCOPED_TRACE("\"" + name + "\"");
        SolidSimulation set;
        ASSERT_TRUE(
            set.readSimulationFile((program.folder() / (std::string(kExample) + ".sim")).string()).ok());
        set.simulationParameters.setBaseFilename(name);
        ASSERT_TRUE(set.writeSimulationFile((program.folder() / "named.sim").string()).ok());
        const ConsoleRun run = program.run({"named.sim"});
        EXPECT_EQ(run.status, 0) << run.err;
        for (const char* suffix : kOneRegionRunResultFiles)
            EXPECT_TRUE(std::filesystem::is_regular_file(program.folder() / (name + suffix))) << suffix;
    }
    for (const char* trimmed : {"lead", "r10_ElectronResults.dat", "r10_Options.txt"})
        EXPECT_FALSE(std::filesystem::exists(program.folder() / trimmed)) << trimmed;
    EXPECT_EQ(leftoverFiles(program.folder()), std::vector<std::string>{});
}

// A set saved under a name that begins with blanks (Write Simulation names its files after it) runs
// from the console as written: it reads its own files, not those of the trimmed name.
TEST(CommandSpectrumSimulationTest, ASetNamedWithLeadingBlanksRunsFromItsOwnFiles) {
    ConsoleProgram program;
    copyExample(program.folder(), "2");
    const struct {
        const char* set;
        const char* base;
    } cases[] = {{" set.sim", "led1"}, {"  set.sim", "led2"}, {"\tset.sim", "led3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.set + "\"");
        SolidSimulation set;
        ASSERT_TRUE(
            set.readSimulationFile((program.folder() / (std::string(kExample) + ".sim")).string()).ok());
        set.simulationParameters.setBaseFilename(c.base);
        ASSERT_TRUE(set.writeSimulationFile((program.folder() / c.set).string()).ok());
        const ConsoleRun run = program.run({c.set});
        EXPECT_EQ(run.status, 0) << run.err;
        for (const char* suffix : kOneRegionRunResultFiles)
            EXPECT_TRUE(std::filesystem::is_regular_file(program.folder() / (c.base + std::string(suffix))))
                << suffix;
    }
    EXPECT_EQ(leftoverFiles(program.folder()), std::vector<std::string>{});
}

// A base name whose folder cannot be made is refused at set-up: a run of a million electrons ends
// at once instead of failing after its last electron. A folder under a plain file cannot be made
// by anyone, root included (a folder without write rights would not stop root, who runs CI).
TEST(CommandSpectrumSimulationTest, UncreatableResultFolderIsRefusedBeforeTheFirstElectron) {
    ConsoleProgram program;
    copyExample(program.folder(), "1000000");
    setKey(program.folder() / (std::string(kExample) + ".par"), "BaseFileName", "blocker/sub/run");
    writeTextFile(program.folder() / "blocker", "not a folder\n");
    const auto start = std::chrono::steady_clock::now();
    const ConsoleRun run = program.run({std::string(kExample) + ".sim"});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(
        run.err,
        "quillon_console: the run could not be set up: bulk_cu_20kev.par: cannot write the result files in "
        "the folder blocker/sub: Not a directory\n");
    EXPECT_EQ(countMarks(run.out), 0u) << run.out;
    // About 0.2 s on an optimised build; the bound leaves room for the sanitizers and a loaded
    // machine, and is still far below what a million electrons take (about 15 minutes).
    EXPECT_LT(seconds, 20.0);
    EXPECT_EQ(readTextFile(program.folder() / "blocker"), "not a folder\n");
    EXPECT_EQ(leftoverFiles(program.folder()), std::vector<std::string>{});
}

// A file name holds control bytes on Linux: the refusal line and the debug log quote it with each of
// them escaped, as they quote a value (LastSilentInputsAreRefusedWithOneLine).
TEST(CommandSpectrumSimulationTest, ControlBytesOfFileNamesNeverReachTheTerminalOrTheLog) {
    const std::string controls = "\r\x1b]0;x\x07\b\x7f";
    const std::string shown = "\\x0d\\x1b]0;x\\x07\\x08\\x7f";
    ConsoleProgram program;
    copyExample(program.folder(), "10");
    writeTextFile(program.folder() / ("run" + controls + ".sim"), "Version=abc\n");
    writeTextFile(program.folder() / "names.sim",
                  readTextFile(program.folder() / (std::string(kExample) + ".sim")));
    // A line of the simulation file ends at its CR: the name it gives holds the others.
    setKey(program.folder() / "names.sim", "microscope", "absent" + controls.substr(1) + ".mic");
    struct Case {
        std::string argument;
        std::string error;
    } const cases[] = {
        {"run" + controls + ".sim",
         "cannot read the simulation file run" + shown +
             ".sim: Version=abc is not a version (three whole numbers joined by dots, as 1.7.1)"},
        {"names.sim", "cannot read the microscope file absent" + shown.substr(4) + ".mic: no such file"},
        {"absent" + controls + ".sim",
         "simulation file not found: " + (program.folder() / ("absent" + shown + ".sim")).string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        const ConsoleRun run = program.run({c.argument});
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(run.err, "quillon_console: " + c.error + "\n");
    }
    // The names hold no tab: the only tabs in the log are the start-up banner's own.
    const std::string log = program.debugLog();
    for (const char c : log) {
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_FALSE((byte < 0x20 && c != '\n' && c != '\t') || byte == 0x7f)
            << "byte " << int(byte) << " in the log";
    }
    EXPECT_NE(log.find("run" + shown + ".sim"), std::string::npos);
}

namespace {

// A file the system cannot look into or open, and what the refusal ends with.
struct UnreadableName {
    const char* name;
    std::string argument;  // the simulation file given to the console
    std::string line;      // standard error
};

// The example set with files that its user may not read, a folder that its user may not search,
// loops and chains of links, a name too long, each named by a simulation file of its own.
void makeUnreadableNames(const std::filesystem::path& folder) {
    const std::string stem = kExample;
    const auto variant = [&](const std::string& sim, const std::string& key, const std::string& value) {
        std::filesystem::copy_file(folder / (stem + ".sim"), folder / sim);
        setKey(folder / sim, key, value);
    };
    std::filesystem::create_directory(folder / "locked");
    for (const char* extension : {".sam", ".rp", ".sim"})
        std::filesystem::copy_file(folder / (stem + extension), folder / "locked" / (stem + extension));
    for (const char* extension : {".par", ".rp", ".sim"})
        std::filesystem::copy_file(folder / (stem + extension),
                                   folder / (std::string("mode000") + extension));
    variant("par000.sim", "parameters", "mode000.par");
    variant("rp000.sim", "results", "mode000.rp");
    variant("lockedsam.sim", "specimen", "locked/" + stem + ".sam");
    variant("lockedrp.sim", "results", "locked/" + stem + ".rp");
    std::filesystem::create_symlink("loop2.sam", folder / "loop1.sam");
    std::filesystem::create_symlink("loop1.sam", folder / "loop2.sam");
    variant("loopsam.sim", "specimen", "loop1.sam");
    std::filesystem::create_symlink("loop2.rp", folder / "loop1.rp");
    std::filesystem::create_symlink("loop1.rp", folder / "loop2.rp");
    variant("looprp.sim", "results", "loop1.rp");
    std::filesystem::create_symlink("loop2.sim", folder / "loop1.sim");
    std::filesystem::create_symlink("loop1.sim", folder / "loop2.sim");
    std::string chain = stem + ".sam";
    for (int i = 1; i <= 45; ++i) {
        std::filesystem::create_symlink(chain, folder / ("chain" + std::to_string(i) + ".sam"));
        chain = "chain" + std::to_string(i) + ".sam";
    }
    variant("chainsam.sim", "specimen", chain);
    variant("longrp.sim", "results", std::string(300, 'n') + ".rp");
    variant("missingrp.sim", "results", "missing.rp");
    for (const char* extension : {".par", ".rp", ".sim"})
        std::filesystem::permissions(folder / (std::string("mode000") + extension),
                                     std::filesystem::perms::none);
    // Readable, not searchable: its names are listed, but nothing in it is reached.
    std::filesystem::permissions(folder / "locked",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

std::string cannotRead(const std::string& kind, const std::string& file, const std::string& cause) {
    return "quillon_console: cannot read the " + kind + " file " + file + ": " + cause + "\n";
}

// How to start the console as a user to whom file permissions apply: as it is, unless the tests run
// as root, whom permissions do not stop; then as nobody, through setpriv. False when root has no
// setpriv.
bool unprivilegedStart(std::string& prefix) {
    prefix.clear();
    if (geteuid() != 0) return true;
    if (std::system("command -v setpriv > /dev/null 2>&1") != 0) return false;
    prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups";
    return true;
}

void expectRefusals(const ConsoleProgram& program, const std::vector<UnreadableName>& cases,
                    const std::string& prefix = "") {
    for (const UnreadableName& c : cases) {
        SCOPED_TRACE(c.name);
        const ConsoleRun run = program.run({c.argument}, prefix);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.line);
        EXPECT_EQ(countMarks(run.out), 0u);
        EXPECT_EQ(resultFiles(program.folder()), std::vector<std::string>{});
    }
}

}  // namespace

// A file that its user may not read, or one behind a folder that its user may not search, is refused
// with the system's cause, not as a file cut short or missing; a results selection so hidden selects
// nothing. Where the tests run as root, whom permissions do not stop, the console runs as nobody.
TEST(CommandSpectrumSimulationTest, FilesTheUserMayNotReadAreRefusedWithTheCause) {
    std::string prefix;
    if (!unprivilegedStart(prefix)) GTEST_SKIP() << "running as root without setpriv: no user to refuse";
    ConsoleProgram program;
    copyExample(program.folder(), "1");
    makeUnreadableNames(program.folder());
    std::filesystem::permissions(program.folder(), std::filesystem::perms::all);
    const std::string denied = "Permission denied";
    expectRefusals(
        program,
        {{"parameter file of mode 000", "par000.sim",
          cannotRead("simulation-parameter", "mode000.par", denied)},
         {"results selection of mode 000", "rp000.sim",
          cannotRead("results-selection", "mode000.rp", denied)},
         {"simulation file of mode 000", "mode000.sim", cannotRead("simulation", "mode000.sim", denied)},
         {"specimen in a folder not searchable", "lockedsam.sim",
          cannotRead("specimen", "locked/bulk_cu_20kev.sam", denied)},
         {"results selection in a folder not searchable", "lockedrp.sim",
          cannotRead("results-selection", "locked/bulk_cu_20kev.rp", denied)},
         {"simulation file in a folder not searchable", "locked/bulk_cu_20kev.sim",
          cannotRead("simulation", "locked/bulk_cu_20kev.sim", denied)}},
        prefix);
    std::filesystem::permissions(program.folder() / "locked", std::filesystem::perms::owner_all);
}

// A loop of links, a chain of links longer than the system follows and a name too long are refused
// with the system's cause, not as missing files; a results selection among them selects nothing. A
// pipe where the run's lock goes is refused as what it is, and left there. A results selection that
// is truly missing still selects every result.
TEST(CommandSpectrumSimulationTest, NamesTheSystemCannotFollowAreRefusedWithTheCause) {
    ConsoleProgram program;
    copyExample(program.folder(), "1");
    makeUnreadableNames(program.folder());
    const std::filesystem::path lock = program.folder() / (std::string(kExample) + ".lock");
    ASSERT_EQ(mkfifo(lock.c_str(), 0600), 0);
    const std::string loop = "Too many levels of symbolic links";
    expectRefusals(
        program,
        {{"specimen in a loop of links", "loopsam.sim", cannotRead("specimen", "loop1.sam", loop)},
         {"specimen at the end of 45 links", "chainsam.sim", cannotRead("specimen", "chain45.sam", loop)},
         {"results selection in a loop of links", "looprp.sim",
          cannotRead("results-selection", "loop1.rp", loop)},
         {"simulation file in a loop of links", "loop1.sim", cannotRead("simulation", "loop1.sim", loop)},
         {"results selection of a name too long", "longrp.sim",
          cannotRead("results-selection", std::string(300, 'n') + ".rp", "File name too long")},
         {"a pipe where the lock goes", std::string(kExample) + ".sim",
          "quillon_console: cannot take the lock bulk_cu_20kev.lock of the base name bulk_cu_20kev: it is "
          "not a "
          "regular file (a device, pipe or socket)\n"}});
    EXPECT_TRUE(std::filesystem::is_fifo(lock));

    std::filesystem::remove(lock);
    const ConsoleRun run = program.run({"missingrp.sim"});
    EXPECT_EQ(run.status, 0) << run.err;
    for (const char* suffix : kOneRegionRunResultFiles)
        EXPECT_TRUE(std::filesystem::exists(program.folder() / (std::string(kExample) + suffix))) << suffix;
    std::filesystem::permissions(program.folder() / "locked", std::filesystem::perms::owner_all);
}

// An earlier result file that the run may not replace (another user's, in a sticky folder such as
// /tmp, where only a file's owner may rename it) refuses the run at set-up, before its first
// electron, naming the file: the earlier results stay byte for byte. The earlier results are root's
// and the console runs as nobody, so the test needs root.
TEST(CommandSpectrumSimulationTest, AResultFileTheRunMayNotReplaceRefusesItBeforeItsFirstElectron) {
    std::string prefix;
    if (geteuid() != 0 || !unprivilegedStart(prefix))
        GTEST_SKIP() << "needs root, with setpriv, to make results another user's";
    ConsoleProgram program;
    copyExample(program.folder(), "1");
    const ConsoleRun first = program.run({std::string(kExample) + ".sim"});
    ASSERT_EQ(first.status, 0) << first.err;
    std::filesystem::permissions(program.folder(),
                                 std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
    std::filesystem::permissions(
        program.folder() / "quillon_console_debuglog.txt",
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
            std::filesystem::perms::group_read | std::filesystem::perms::group_write |
            std::filesystem::perms::others_read | std::filesystem::perms::others_write);
    std::vector<std::string> earlier;
    for (const std::string& name : resultFiles(program.folder()))
        earlier.push_back(name + "\n" + readTextFile(program.folder() / name));
    std::sort(earlier.begin(), earlier.end());

    const ConsoleRun run = program.run({std::string(kExample) + ".sim"}, prefix);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "quillon_console: the run could not be set up: cannot replace the result file " +
                           std::string(kExample) + "_ProgramVersion.dat: Operation not permitted\n");
    EXPECT_EQ(countMarks(run.out), 0u);
    std::vector<std::string> after;
    for (const std::string& name : resultFiles(program.folder()))
        after.push_back(name + "\n" + readTextFile(program.folder() / name));
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, earlier);
    EXPECT_EQ(leftoverFiles(program.folder()), std::vector<std::string>{});
}
