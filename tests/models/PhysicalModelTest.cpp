/*
 * Tests PhysicalModel: the default choices and ranges it builds, the log record its constructor
 * writes, and which offers its setters refuse. It also checks how copyAtomModels, assignment and
 * copyXrayModels move selections and the characteristic model's parameter tables between models.
 * Construction reads the tables from a data folder relative to the working folder, so
 * ScopedWorkingFolder points it at an empty or prepared test folder to control what loads.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "DebugLog.h"
#include "TestFiles.h"
#include "models/PhysicalModel.h"

namespace {

// Makes `folder` the working folder for the lifetime of the object; the Bote file is found below it.
class ScopedWorkingFolder {
  public:
    // The previous folder is saved before switching so the destructor can restore it. Copying is
    // deleted because each copy would switch back again.
    explicit ScopedWorkingFolder(const std::filesystem::path& folder)
        : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    // Runs even when an ASSERT ends the test early, so later tests find the data folder again.
    ~ScopedWorkingFolder() { std::filesystem::current_path(previous_); }
    ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
    ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

  private:
    std::filesystem::path previous_;
};

// Overlapping hits are counted too, since each search restarts one character past the last hit.
int countOccurrences(const std::string& text, const std::string& piece) {
    int count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
    return count;
}

}  // namespace

// The log must hold exactly one absorption-source record after construction, naming the
// constructor and index 3, so construction may not write it twice.
TEST(PhysicalModel, DefaultsAndTheOneConstructionRecord) {
    LogCapture log;
    const PhysicalModel model;
    EXPECT_EQ(model.getXRayCSCharacteristicModel().getChoice(), ModelChoice(1, 0, 1));
    EXPECT_EQ(model.getXRayCSBremsstrahlungModel().getChoice(), ModelChoice(1, 0, 2));
    EXPECT_EQ(model.getSampleEnergyLossModel(), ModelChoice(0, 0, 0));
    EXPECT_EQ(model.getRegionModels().getEnergyLossModel().getModelChoice(), ModelChoice(0, 0, 4));
    const AtomModels& atom = model.getAtomModels();
    EXPECT_EQ(atom.getCollisionModel().getModelChoice(), ModelChoice(1, 0, 2));
    EXPECT_EQ(atom.getCrossSectionModel().getModelChoice(), ModelChoice(0, 0, 1));
    EXPECT_EQ(atom.getMeanIonizationPotentialModel().getModel(), 0);
    EXPECT_EQ(atom.getCrossSectionModel().getScreeningModel().getModel(), 0);
    EXPECT_EQ(atom.getCollisionModel().getScreeningModel().getModel(), 0);
    EXPECT_EQ(atom.getElectronRangeModel().getModel(), 0);
    EXPECT_EQ(atom.getEnergyLossModel().getModel(), 0);
    EXPECT_EQ(model.getXRayMassAbsorptionCoefficientModel(), 3);
    EXPECT_EQ(model.getRandomNumberGeneratorModel(), 3);
    // The Bote parameters were read from the data folder below the working folder.
    EXPECT_FALSE(model.getXRayCSCharacteristicModel().getBote2009().empty());

    EXPECT_EQ(countOccurrences(log.text(), "MAC Model Index: "), 1) << log.text();
    EXPECT_TRUE(log.contains("PhysicalModel::PhysicalModel")) << log.text();
    EXPECT_TRUE(log.contains("MAC Model Index: 3\n")) << log.text();
}

// Each ranged choice refuses one past its maximum and -1 and keeps its default. The sample
// energy-loss choice refuses 1, since its range is 0..0.
TEST(PhysicalModel, OffersOutsideTheRangesAreIgnored) {
    PhysicalModel model;
    EXPECT_FALSE(model.getXRayCSBremsstrahlungModel().setModel(3));
    EXPECT_FALSE(model.getXRayCSCharacteristicModel().setModel(2));
    EXPECT_FALSE(model.getRegionModels().getEnergyLossModel().getModelChoice().setModel(5));
    EXPECT_FALSE(model.getSampleEnergyLossModel().setModel(1));
    EXPECT_FALSE(model.getXRayCSBremsstrahlungModel().setModel(-1));
    EXPECT_FALSE(model.getXRayCSCharacteristicModel().setModel(-1));
    EXPECT_FALSE(model.getRegionModels().getEnergyLossModel().getModelChoice().setModel(-1));
    EXPECT_FALSE(model.getAtomModels().getCollisionModel().getModelChoice().setModel(-1));
    EXPECT_EQ(model.getXRayCSBremsstrahlungModel().getModel(), 1);
    EXPECT_EQ(model.getXRayCSCharacteristicModel().getModel(), 1);
    EXPECT_EQ(model.getRegionModels().getEnergyLossModel().getModel(), 0);
    EXPECT_EQ(model.getAtomModels().getCollisionModel().getModel(), 1);

    // The coefficient and generator models have no range.
    LogCapture log;
    // Any integer is stored, negatives included. The absorption-source setter logs one record with
    // its own name and the new index, and setting the generator adds no such record.
    model.setXRayMassAbsorptionCoefficientModel(7);
    model.setRandomNumberGeneratorModel(-5);
    EXPECT_EQ(model.getXRayMassAbsorptionCoefficientModel(), 7);
    EXPECT_EQ(model.getRandomNumberGeneratorModel(), -5);
    EXPECT_TRUE(log.contains("PhysicalModel::setXRayMassAbsorptionCoefficientModel")) << log.text();
    EXPECT_TRUE(log.contains("MAC Model Index: 7\n")) << log.text();
    EXPECT_EQ(countOccurrences(log.text(), "MAC Model Index: "), 1) << log.text();
}

// Copies the atom choices and the cross-section scaling factor, but the destination's region
// choice stays at 4. The static overload works on bare AtomModels and likewise leaves the other
// model's region choice at 0.
TEST(PhysicalModel, CopyAtomModelsLeavesTheRegionEnergyLossChoice) {
    PhysicalModel source;
    source.getAtomModels().getCollisionModel().getModelChoice().setModel(2);
    source.getAtomModels().getCrossSectionModel().getModelChoice().setModel(1);
    source.getAtomModels().getCrossSectionModel().setScalingFactor(1.3);
    source.getRegionModels().getEnergyLossModel().getModelChoice().setModel(3);
    PhysicalModel destination;
    destination.getRegionModels().getEnergyLossModel().getModelChoice().setModel(4);

    destination.copyAtomModels(source);
    EXPECT_EQ(destination.getAtomModels().getCollisionModel().getModel(), 2);
    EXPECT_EQ(destination.getAtomModels().getCrossSectionModel().getModel(), 1);
    EXPECT_EQ(destination.getAtomModels().getCrossSectionModel().getScalingFactor(), 1.3);
    EXPECT_EQ(destination.getRegionModels().getEnergyLossModel().getModel(), 4);

    PhysicalModel other;
    PhysicalModel::copyAtomModels(other.getAtomModels(), source.getAtomModels());
    EXPECT_EQ(other.getAtomModels().getCollisionModel().getModel(), 2);
    EXPECT_EQ(other.getRegionModels().getEnergyLossModel().getModel(), 0);
}

// The target is built where no data exists and starts with empty tables. After assignment, its
// table size matches the source's, so assignment carries the tables along with the selections, the
// region scaling factor and both unranged integers.
TEST(PhysicalModel, AssignmentCopiesEverySelectionAndTheTables) {
    PhysicalModel source;
    source.getXRayCSCharacteristicModel().setModel(0);
    source.getXRayCSBremsstrahlungModel().setModel(2);
    source.getRegionModels().getEnergyLossModel().getModelChoice().setModel(2);
    source.getRegionModels().getEnergyLossModel().setScalingFactor(0.7);
    source.getAtomModels().getCollisionModel().getModelChoice().setModel(0);
    source.setXRayMassAbsorptionCoefficientModel(1);
    source.setRandomNumberGeneratorModel(1);

    const TestFolder folder;
    const ScopedWorkingFolder inside(folder.path());  // no data folder: the target's tables stay empty
    PhysicalModel target;
    ASSERT_TRUE(target.getXRayCSCharacteristicModel().getBote2009().empty());
    target = source;
    EXPECT_EQ(target.getXRayCSCharacteristicModel().getModel(), 0);
    EXPECT_EQ(target.getXRayCSCharacteristicModel().getBote2009().size(),
              source.getXRayCSCharacteristicModel().getBote2009().size());
    EXPECT_EQ(target.getXRayCSBremsstrahlungModel().getModel(), 2);
    EXPECT_EQ(target.getRegionModels().getEnergyLossModel().getModel(), 2);
    EXPECT_EQ(target.getRegionModels().getEnergyLossModel().getScalingFactor(), 0.7);
    EXPECT_EQ(target.getAtomModels().getCollisionModel().getModel(), 0);
    EXPECT_EQ(target.getXRayMassAbsorptionCoefficientModel(), 1);
    EXPECT_EQ(target.getRandomNumberGeneratorModel(), 1);
}

// Without the data file, the failed open is logged, yet the destination still gets the source's
// tables and characteristic choice, while bremsstrahlung stays at 1.
TEST(PhysicalModel, CopyXrayModelsWithoutTheFileKeepsTheSourceTables) {
    PhysicalModel source;  // read from the data folder of the sources
    ASSERT_FALSE(source.getXRayCSCharacteristicModel().getBote2009().empty());
    source.getXRayCSCharacteristicModel().setModel(0);
    source.getXRayCSBremsstrahlungModel().setModel(2);

    const TestFolder folder;
    const ScopedWorkingFolder inside(folder.path());
    PhysicalModel destination;
    LogCapture log;
    destination.copyXrayModels(source);
    EXPECT_TRUE(log.contains("Cannot open file for reading: ")) << log.text();

    const XRayCSCharacteristicModel& copied = destination.getXRayCSCharacteristicModel();
    EXPECT_EQ(copied.getChoice(), ModelChoice(0, 0, 1));
    EXPECT_EQ(copied.getBote2009().size(), source.getXRayCSCharacteristicModel().getBote2009().size());
    // The entry for 29, 0 must match by value and be above zero, so rows were copied, not only the
    // size.
    EXPECT_EQ(copied.getBote2009().getParameters(29, 0).ionizationEnergy_eV,
              source.getXRayCSCharacteristicModel().getBote2009().getParameters(29, 0).ionizationEnergy_eV);
    EXPECT_GT(copied.getBote2009().getParameters(29, 0).ionizationEnergy_eV, 0.0);
    // Only the characteristic selection travels.
    EXPECT_EQ(destination.getXRayCSBremsstrahlungModel().getModel(), 1);
}

// After copying the source's rows, copyXrayModels rereads the file over them. Entry 29 takes
// 9000.5 from the file, 79 keeps the source's value, and the size still equals the source's. So
// the file row replaced a copied row rather than adding one.
TEST(PhysicalModel, CopyXrayModelsRereadsTheFileOverTheCopiedRows) {
    PhysicalModel source;
    const IonizationCrossSectionBote2009& sourceTables = source.getXRayCSCharacteristicModel().getBote2009();
    ASSERT_GT(sourceTables.getParameters(79, 0).ionizationEnergy_eV, 0.0);

    const TestFolder folder;
    // The file must sit at this path below the working folder. The third field of its one row is
    // the ionization energy checked below.
    std::filesystem::create_directories(folder / "data/bote2009");
    writeTextFile(folder / "data/bote2009/bote2009_Parameters.csv",
                  "29, K, 9000.5, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 0.1, 0.2, 1, 2, 3, 4, 5\n");
    // The switch comes after the file is written, so construction and the copy both see it, while
    // the source tables were loaded from the usual data folder before.
    const ScopedWorkingFolder inside(folder.path());
    PhysicalModel destination;
    destination.copyXrayModels(source);
    const IonizationCrossSectionBote2009& copied = destination.getXRayCSCharacteristicModel().getBote2009();
    EXPECT_EQ(copied.getParameters(29, 0).ionizationEnergy_eV, 9000.5);
    EXPECT_EQ(copied.getParameters(79, 0).ionizationEnergy_eV,
              sourceTables.getParameters(79, 0).ionizationEnergy_eV);
    EXPECT_EQ(copied.size(), sourceTables.size());
}
