/*
 * Checks the options summary. The model block is compared with a golden copy, and chosen model
 * indices must print their model names. The written file must be the model, simulation and
 * microscope blocks joined by single empty lines. A file that cannot be opened must be logged and
 * return false.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "DebugLog.h"
#include "GoldenFile.h"
#include "TestFiles.h"
#include "results/OptionsSummaryFile.h"

TEST(OptionsSummaryFile, DefaultModelBlockMatchesTheGoldenCopy) {
    const PhysicalModel model;
    std::ostringstream out;
    writeModelParameters(out, model);
    expectMatchesGolden(out.str(), "OptionsModelParameters.txt");
}

TEST(OptionsSummaryFile, ModelLinesFollowTheChoices) {
    PhysicalModel model;
    AtomModels& atom = model.getAtomModels();
    // Every setModel index must be accepted. The names searched for below are the ones printed for
    // these indices.
    ASSERT_TRUE(atom.getCrossSectionModel().getModelChoice().setModel(1));
    ASSERT_TRUE(atom.getCollisionModel().getModelChoice().setModel(2));
    ASSERT_TRUE(model.getRegionModels().getEnergyLossModel().getModelChoice().setModel(4));
    ASSERT_TRUE(model.getXRayCSCharacteristicModel().setModel(0));
    ASSERT_TRUE(model.getXRayCSBremsstrahlungModel().setModel(2));
    std::ostringstream out;
    writeModelParameters(out, model);
    const std::string text = out.str();
    for (const char* line : {"\nAtom Cross Section: Veltan & Morvel\n", "\nAtom Collision: Veltan\n",
                             "\nRegion Energy Loss: Joy & Luo & Monsel\n",
                             "\nXRay Characteristic Cross Section: Casnati (1982)\n",
                             "\nXRay Bremsstrahlung Cross Section: Ding\n"}) {
        // Each name is searched with its surrounding newlines, so it must fill a whole line.
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
}

TEST(OptionsSummaryFile, BlocksInOrderWithOneEmptyLineBetweenThem) {
    TestFolder folder;
    const std::string base = (folder / "run").string();
    PhysicalModel model;
    SimulationParameters parameters;
    Microscope microscope;
    microscope.update();
    {
        LogCapture log;
        ASSERT_TRUE(writeOptionsSummaryFile(base, model, parameters, microscope));
        // The log text is matched exactly as written, spelling included.
        EXPECT_TRUE(log.contains("Ouptions file is: " + base + "_Options.txt"));
    }
    // The expected text is built with the same writers, so the comparison fixes only the block
    // order and the single newline between blocks.
    std::ostringstream expected;
    writeModelParameters(expected, model);
    expected << '\n';
    parameters.writeSummary(expected);
    expected << '\n';
    microscope.writeParameters(expected);
    const std::string text = readTextFile(base + "_Options.txt");
    EXPECT_EQ(text, expected.str());
    EXPECT_EQ(text.rfind("Model Parameters:\n", 0), 0u);
    // Line ends must be bare newlines on every platform, since the file is read back as text.
    EXPECT_EQ(text.find("\r"), std::string::npos);
    // No triple newline means each gap between blocks is exactly one empty line.
    EXPECT_EQ(text.find("\n\n\n"), std::string::npos);
    EXPECT_NE(text.find("\n\nSimulation Parameters:\n"), std::string::npos);
    EXPECT_NE(text.find("\n\nBeam Parameters:\n"), std::string::npos);
    EXPECT_NE(text.find("\n\nDetector Parameters:\n"), std::string::npos);
    EXPECT_EQ(text.find("Version"), std::string::npos);
}

TEST(OptionsSummaryFile, UnopenableFileIsLoggedAndReported) {
    TestFolder folder;
    // The subfolder named missing is not created here, so opening the file fails.
    const std::string base = (folder / "missing" / "run").string();
    LogCapture log;
    EXPECT_FALSE(writeOptionsSummaryFile(base, PhysicalModel(), SimulationParameters(), Microscope()));
    EXPECT_TRUE(log.contains("Error while opening output file: " + base + "_Options.txt"));
}
