#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <utility>

#include "DebugLog.h"
#include "SameSettingsTable.h"
#include "TestFiles.h"
#include "options/SimulationParameters.h"
#include "options/SimulationParametersOptions.h"

TEST(SimulationParameters, Defaults) {
    LogCapture log;
    const SimulationParameters p;
    EXPECT_EQ(p.numberElectrons, 1000u);
    EXPECT_EQ(p.numberPhotons, 10000u);
    EXPECT_EQ(p.numberEnergyWindows, 64);
    EXPECT_EQ(p.numberLayersX, 128);
    EXPECT_EQ(p.numberLayersY, 128);
    EXPECT_EQ(p.numberLayersZ, 128);
    EXPECT_EQ(p.spectraInterpolationType, 2);
    EXPECT_FALSE(p.generalizedWalk);
    EXPECT_FALSE(p.useLiveTime);
    EXPECT_EQ(p.liveTimeMax, 1e-14);
    EXPECT_EQ(p.getBaseFilename(), "Quillon");
    EXPECT_EQ(p.optionsFilename, "Quillon_Options.txt");
    EXPECT_FALSE(p.isBeamShotNoise());
    EXPECT_FALSE(p.isSimulatedNumberPhotons());
    EXPECT_EQ(p.getNumberChannels(), 1024);
    EXPECT_EQ(p.getMaximumEnergy_keV(), 20.0);
    EXPECT_EQ(p.getEnergyChannelWidth_eV(), 5.0);
    EXPECT_EQ(p.getElasticCrossSectionScalingFactor(), 1.0);
    EXPECT_EQ(p.getEnergyLossScalingFactor(), 1.0);
    EXPECT_EQ(p.getRandomNumberSeed(), 0);

    const char* const records[] = {"Filepath is empty: 0\n",    "Filepath is absolute: 0\n",
                                   "Filepath is relative: 1\n", "baseFilename: Quillon\n",
                                   "filepath: \"Quillon\"\n",   "path: \n"};
    for (const char* record : records) EXPECT_TRUE(log.contains(record)) << record << "\n" << log.text();
    EXPECT_FALSE(log.contains("[s_5]")) << log.text();
}

TEST(SimulationParameters, ChannelArithmetic) {
    struct Case {
        const char* name;
        double maximumEnergy_keV, width_eV;  // applied in this order: energy (plain), then the setter
        bool setWidth;                       // setEnergyChannelWidth_eV, else setMaximumEnergy_keV
        int expectedChannels;
    } const cases[] = {
        {"width 10 eV at 20 keV", 20.0, 10.0, true, 2000},
        {"width 3 eV at 20 keV rounds up", 20.0, 3.0, true, 6667},
        {"30 keV at 10 eV", 30.0, 10.0, false, 3000},
        {"20 keV at 7 eV", 20.0, 7.0, false, 2858},
        {"tiny width clamps to the integer range", 20.0, 1e-300, true, 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimulationParameters p;
        if (c.setWidth) {
            p.maximumEnergy_keV = c.maximumEnergy_keV;
            p.setEnergyChannelWidth_eV(c.width_eV);
        } else {
            p.energyChannelWidth_eV = c.width_eV;
            p.setMaximumEnergy_keV(c.maximumEnergy_keV);
        }
        EXPECT_EQ(p.getNumberChannels(), c.expectedChannels);
        EXPECT_EQ(p.getEnergyChannelWidth_eV(), c.width_eV);
        EXPECT_EQ(p.getMaximumEnergy_keV(), c.maximumEnergy_keV);
    }

    SimulationParameters p;
    p.setNumberChannels(1024);
    EXPECT_EQ(p.getEnergyChannelWidth_eV(), 5.0);  // the plain setter does not recompute
    p.computeEnergyChannelWidth();
    EXPECT_EQ(p.getEnergyChannelWidth_eV(), 20000.0 / 1024.0);
}

// A width leaves the spectrum up to the beam energy at least one whole channel and at most 65536;
// set-up and both settings dialogs ask this one test.
TEST(SimulationParameters, ChannelWidthsThatABeamEnergyTakes) {
    struct Case {
        double energy_keV;
        double width_eV;
        bool accepted;
    } const cases[] = {
        // 65536 channels exactly, and one channel the width of the spectrum.
        {20, 0.30517578125, true},
        {20, 20000, true},
        // 80000 channels; 65573.8, rounded up 65574; 65530.8.
        {40, 0.5, false},
        {40, 0.61, false},
        {40, 0.6104, true},
        {10, 0.5, true},
        {20, 0.3, false},
        {20, 20000.001, false},
        {20, 1e300, false},
        {20, 0, false},
        {20, -5, false},
        {20, std::nan(""), false},
        {20, HUGE_VAL, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.energy_keV) + " keV, " + std::to_string(c.width_eV) + " eV");
        EXPECT_EQ(SimulationParameters::isChannelWidthAcceptable(c.energy_keV, c.width_eV), c.accepted);
    }
    EXPECT_EQ(SimulationParameters::channelWidthRange_eV(20).text(), "[0.30517578125, 20000]");
}

TEST(SimulationParameters, MeaninglessChannelSettingsKeepTheOldCount) {
    struct Case {
        const char* name;
        double width_eV;
    } const cases[] = {{"zero width", 0.0}, {"negative width", -5.0}, {"nan width", std::nan("")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimulationParameters p;
        LogCapture log;
        p.setEnergyChannelWidth_eV(c.width_eV);
        EXPECT_EQ(p.getNumberChannels(), 1024);
        EXPECT_TRUE(log.contains("[s_5]")) << log.text();
    }
    SimulationParameters p;
    p.setMaximumEnergy_keV(0.0);
    EXPECT_EQ(p.getNumberChannels(), 1024);
    p.setNumberChannels(0);
    LogCapture log;
    p.computeEnergyChannelWidth();
    EXPECT_EQ(p.getEnergyChannelWidth_eV(), 5.0);
    EXPECT_TRUE(log.contains("The number of channels is not positive: 0")) << log.text();
}

TEST(SimulationParameters, BaseFilename) {
    struct Case {
        const char* name;
        std::string expected;
    } const cases[] = {
        {"", "Quillon"},
        {"results\\run1", "results/run1"},
        {"results/run1.txt", "results/run1"},
        {"results\\sub\\run.txt", "results/sub/run"},
        {"results/run_1.5keV", "results/run_1"},
        {"run.a.b", "run.a"},
        {"results/run1", "results/run1"},
        {"results.d/run1", "results.d/run1"},
        {"results/..", "results/.."},
        {"results/.", "results/."},
        // A "./" before a blank is how a parameter file writes a name that begins with one; no other
        // "./" goes.
        {"./ lead\\r3", " lead/r3"},
        {".\\ lead\\r3.txt", " lead/r3"},
        {"./\tr10", "\tr10"},
        {"./run", "./run"},
        {"././ lead/r3", "././ lead/r3"},
        {"lead/./ r3", "lead/./ r3"},
        // Bytes beyond ASCII as they are: UTF-8, Latin-1, and code page 932's "表示" (95 5C 8E A6),
        // whose 5C is a backslash on Linux as any other.
        {"\xe8\xa1\xa8\xe7\xa4\xba\\run", "\xe8\xa1\xa8\xe7\xa4\xba/run"},
        {"caf\xc3\xa9\\r\xc3\xa9sultats.v2", "caf\xc3\xa9/r\xc3\xa9sultats"},
        {"caf\xe9\\run.txt", "caf\xe9/run"},
        {"\x95\x5c\x8e\xa6\\run", "\x95/\x8e\xa6/run"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimulationParameters p;
        p.setBaseFilename(c.name);
        EXPECT_EQ(p.getBaseFilename(), c.expected);
        EXPECT_EQ(p.optionsFilename, c.expected + "_Options.txt");
    }

    SimulationParameters p;
    p.storeBaseFilename("a\\b.c");
    EXPECT_EQ(p.getBaseFilename(), "a/b");
    EXPECT_EQ(p.optionsFilename, "Quillon_Options.txt");  // storing alone leaves the options name

    // The text a parameter file holds for a stored name gives it back when it is stored again,
    // whatever blanks the reader trims off its ends; a name without a dot in its last component, and
    // neither beginning nor ending in a blank, is written as it is.
    const struct {
        const char* stored;
        const char* text;
    } texts[] = {
        {"Quillon", "Quillon"},
        {"results/run1", "results/run1"},
        {"results.d/run1", "results.d/run1"},
        {"run.v1", "run.v1."},
        {"results/run_1.5keV", "results/run_1.5keV."},
        {"run.", "run.."},
        {"results/.hidden", "results/.hidden."},
        {"results/..", "results/.."},
        {"results/.", "results/."},
        {" lead/r3", "./ lead/r3"},
        {"  lead/r3", "./  lead/r3"},
        {" r10", "./ r10"},
        {"\tr10", "./\tr10"},
        {"\v\fr10", "./\v\fr10"},
        {"lead/ r10", "lead/ r10"},
        {" lead/r3 ", "./ lead/r3 ."},
        {" r10\t", "./ r10\t."},
        {" r10.v1", "./ r10.v1."},
        {" ", "./ ."},
        {"./run", "./run"},
        {"././ lead/r3", "././ lead/r3"},
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(t.stored);
        SimulationParameters stored;
        stored.baseFilename = t.stored;
        EXPECT_EQ(stored.getBaseFilenameText(), t.text);
        SimulationParameters back;
        back.storeBaseFilename(stored.getBaseFilenameText());
        EXPECT_EQ(back.getBaseFilename(), t.stored);
    }

    // A stored name that ends in no name of its own would name results by their suffixes alone.
    for (const char* name : {"run", "results/run1", "/tmp/run", "results/.hidden"})
        EXPECT_TRUE(SimulationParameters::endsInFileName(name)) << name;
    for (const char* name : {"", "out/", "/", "results/..", "results/.", ".", ".."})
        EXPECT_FALSE(SimulationParameters::endsInFileName(name)) << name;
}

TEST(SimulationParameters, CopyParametersCopiesEveryValueAndCreatesTheFolders) {
    TestFolder folder;
    SimulationParameters source;
    source.baseFilename = (folder.path() / "sub" / "deeper" / "run.a.b").string();  // as stored, dots and all
    source.numberElectrons = 5;
    source.numberPhotons = 6;
    source.numberEnergyWindows = 7;
    source.numberLayersX = 8;
    source.numberLayersY = 9;
    source.numberLayersZ = 10;
    source.spectraInterpolationType = 4;
    source.generalizedWalk = true;
    source.useLiveTime = true;
    source.liveTimeMax = 2.5;
    source.beamShotNoise = true;
    source.simulatedNumberPhotons = true;
    source.numberChannels = 333;  // deliberately not matching energy and width
    source.maximumEnergy_keV = 15.0;
    source.energyChannelWidth_eV = 7.0;
    source.elasticCrossSectionScalingFactor = 0.5;
    source.energyLossScalingFactor = 1.5;
    source.randomNumberSeed = -3;

    SimulationParameters copy;
    copy.copyParameters(source);
    // A stored name lost its extension when it was stored: the copy keeps every dot.
    EXPECT_EQ(copy.getBaseFilename(), source.getBaseFilename());
    EXPECT_EQ(copy.optionsFilename, copy.getBaseFilename() + "_Options.txt");
    EXPECT_EQ(copy.numberElectrons, 5u);
    EXPECT_EQ(copy.numberPhotons, 6u);
    EXPECT_EQ(copy.numberEnergyWindows, 7);
    EXPECT_EQ(copy.numberLayersX, 8);
    EXPECT_EQ(copy.numberLayersY, 9);
    EXPECT_EQ(copy.numberLayersZ, 10);
    EXPECT_EQ(copy.spectraInterpolationType, 4);
    EXPECT_TRUE(copy.generalizedWalk);
    EXPECT_TRUE(copy.useLiveTime);
    EXPECT_EQ(copy.liveTimeMax, 2.5);
    EXPECT_TRUE(copy.isBeamShotNoise());
    EXPECT_TRUE(copy.isSimulatedNumberPhotons());
    EXPECT_EQ(copy.getNumberChannels(), 333);
    EXPECT_EQ(copy.getMaximumEnergy_keV(), 15.0);
    EXPECT_EQ(copy.getEnergyChannelWidth_eV(), 7.0);
    EXPECT_EQ(copy.getElasticCrossSectionScalingFactor(), 0.5);
    EXPECT_EQ(copy.getEnergyLossScalingFactor(), 1.5);
    EXPECT_EQ(copy.getRandomNumberSeed(), -3);
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "sub" / "deeper"));
}

TEST(SimulationParameters, FolderThatCannotBeCreatedIsLoggedOnly) {
    TestFolder folder;
    writeTextFile(folder / "blocker", "a file where a folder should be");
    SimulationParameters p;
    p.setBaseFilename((folder.path() / "blocker" / "run").string());
    LogCapture log;
    p.createFoldersFromBaseFilename();
    EXPECT_TRUE(
        log.contains("Cannot create folders from base filename: " + (folder.path() / "blocker").string()))
        << log.text();
    EXPECT_TRUE(log.contains("Exception info: ")) << log.text();
    EXPECT_TRUE(log.contains("Filepath is absolute: 1\n")) << log.text();
    EXPECT_EQ(p.getBaseFilename(), (folder.path() / "blocker" / "run").string());
}

TEST(SimulationParameters, WriteSummary) {
    SimulationParameters p;
    p.generalizedWalk = true;
    std::ostringstream out;
    out << std::boolalpha;  // flags stay numbers whatever the stream's setting
    p.writeSummary(out);
    EXPECT_EQ(out.str(),
              "Simulation Parameters:\n"
              "   Total simulated electrons      = 1000\n"
              "   Total simulated photons in EDS = 10000\n"
              "   Number of energy windows       = 64\n"
              "   Number of layers in PhiRoX     = 128\n"
              "   Number of layers in PhiRoY     = 128\n"
              "   Number of layers in PhiRoZ     = 128\n"
              "   Number of channels in spectras = 1024\n"
              "   Spectras interpolation type    = 2\n"
              "   EDS spectras maximum energy    = 20\n"
              "   Generalized Walk               = 1\n"
              "   Use Live Time                  = 0\n"
              "   Live Time Max                  = 1e-14\n");
}

// Each value the simulation-parameter file holds counts, to the last bit, and so do the run's other
// choices; what the settings derive does not. Settings that differ in any one of them are not the same,
// whichever is asked. A key that the file gains fails this test until its change is listed.
TEST(SimulationParameters, SameSettingsSeesEachSettingChangedAlone) {
    using Change = SettingsChange<SimulationParameters>;
    // In the file's order; each change alters the key's own line of the file and no other.
    const Change fileChanges[] = {
        {"BaseFileName", [](SimulationParameters& p) { p.setBaseFilename("results/other"); }},
        {"ElectronNbr", [](SimulationParameters& p) { p.numberElectrons = p.numberElectrons + 1u; }},
        {"BeamShotNoise", [](SimulationParameters& p) { p.setBeamShotNoise(!p.isBeamShotNoise()); }},
        {"PhotonNbr", [](SimulationParameters& p) { p.numberPhotons += 1u; }},
        {"SimulatedNumberPhotons",
         [](SimulationParameters& p) { p.setSimulatedNumberPhotons(!p.isSimulatedNumberPhotons()); }},
        {"WindowNbr", [](SimulationParameters& p) { p.numberEnergyWindows += 1; }},
        {"FilmNbrX", [](SimulationParameters& p) { p.numberLayersX += 1; }},
        {"FilmNbrY", [](SimulationParameters& p) { p.numberLayersY += 1; }},
        {"FilmNbrZ", [](SimulationParameters& p) { p.numberLayersZ += 1; }},
        {"EnergyChannelWidth",
         [](SimulationParameters& p) {
             p.energyChannelWidth_eV = std::nextafter(p.energyChannelWidth_eV, HUGE_VAL);
         }},
        {"SpectraInterpolation", [](SimulationParameters& p) { p.spectraInterpolationType = 3; }},
        {"ElasticCrossSectionScalingFactor",
         [](SimulationParameters& p) {
             p.setElasticCrossSectionScalingFactor(
                 std::nextafter(p.getElasticCrossSectionScalingFactor(), HUGE_VAL));
         }},
        {"EnergyLossScalingFactor",
         [](SimulationParameters& p) {
             p.setEnergyLossScalingFactor(std::nextafter(p.getEnergyLossScalingFactor(), HUGE_VAL));
         }},
        {"RandomNumberSeed",
         [](SimulationParameters& p) { p.setRandomNumberSeed(p.getRandomNumberSeed() + 1); }},
    };
    const Change otherChanges[] = {
        {"generalized walk", [](SimulationParameters& p) { p.generalizedWalk = !p.generalizedWalk; }},
        {"live time", [](SimulationParameters& p) { p.useLiveTime = !p.useLiveTime; }},
        {"live time maximum",
         [](SimulationParameters& p) { p.liveTimeMax = std::nextafter(p.liveTimeMax, HUGE_VAL); }},
    };
    SimulationParameters reference;
    EXPECT_TRUE(reference.hasSameSettings(SimulationParameters(reference)));
    // What the settings derive, and the spectrum's top, which set-up takes from the beam.
    SimulationParameters derived(reference);
    derived.optionsFilename = "elsewhere_Options.txt";
    derived.numberChannels += 1;
    derived.maximumEnergy_keV = 30.0;
    EXPECT_TRUE(reference.hasSameSettings(derived));

    const auto same = [](const SimulationParameters& a, const SimulationParameters& b) {
        return a.hasSameSettings(b);
    };
    expectEachFileValueSeen(reference, fileChanges, same, [](SimulationParameters& p) {
        return writtenFileText(p, &SimulationParametersOptions::setSimulationParameters);
    });
    expectEachChangeSeen(reference, otherChanges, same);
}
