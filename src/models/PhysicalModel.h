#pragma once
// Every physical-model selection of one simulation. The run holds one by value and fills it from
// the physical-model file; settings dialogs edit a copy and assign it back.
#include "models/ModelChoice.h"
#include "models/RandomNumberGenerator.h"
#include "models/RegionModels.h"
#include "models/xray/MassAbsorptionCoefficient.h"
#include "models/xray/XRayCSBremsstrahlungModel.h"
#include "models/xray/XRayCSCharacteristicModel.h"

class PhysicalModel {
  public:
    // Default choices; reads the Bote ionisation parameters below the working folder.
    PhysicalModel();
    PhysicalModel(const PhysicalModel&) = default;
    // Copies every selection and the ionisation parameter tables, without reading the file again.
    PhysicalModel& operator=(const PhysicalModel&) = default;
    virtual ~PhysicalModel() = default;

    // Takes the characteristic choice (model and range) and the ionisation parameter tables of
    // `other`, then reads the Bote file again over them, so an edited copy picks up the current
    // file. Nothing else is copied.
    void copyXrayModels(const PhysicalModel& other);

    // Copies a per-atom block, every choice, range and constant. The region energy-loss model that
    // follows the block in RegionModels is a separate selection and is not copied.
    static void copyAtomModels(AtomModels& destination, const AtomModels& source);
    // The same between the region blocks of two models.
    void copyAtomModels(const PhysicalModel& other);

    XRayCSCharacteristicModel& getXRayCSCharacteristicModel() { return characteristic_; }
    const XRayCSCharacteristicModel& getXRayCSCharacteristicModel() const { return characteristic_; }
    XRayCSBremsstrahlungModel& getXRayCSBremsstrahlungModel() { return bremsstrahlung_; }
    const XRayCSBremsstrahlungModel& getXRayCSBremsstrahlungModel() const { return bremsstrahlung_; }

    // Older name of the region energy-loss selection, kept for files written before it; nothing
    // computes with it.
    ModelChoice& getSampleEnergyLossModel() { return sampleEnergyLoss_; }
    const ModelChoice& getSampleEnergyLossModel() const { return sampleEnergyLoss_; }

    RegionModels& getRegionModels() { return regionModels_; }
    const RegionModels& getRegionModels() const { return regionModels_; }
    AtomModels& getAtomModels() { return regionModels_.getAtomModels(); }
    const AtomModels& getAtomModels() const { return regionModels_.getAtomModels(); }

    // Stored as given, without a range; the process-wide model the coefficients follow is set
    // apart, when the settings are confirmed.
    MACSOURCE getXRayMassAbsorptionCoefficientModel() const { return macModel_; }
    void setXRayMassAbsorptionCoefficientModel(MACSOURCE model);

    // Stored as given; the run set-up hands it to the generator.
    RANDOM_NUMBER_Model getRandomNumberGeneratorModel() const { return randomNumberGeneratorModel_; }
    void setRandomNumberGeneratorModel(RANDOM_NUMBER_Model model) { randomNumberGeneratorModel_ = model; }

  private:
    XRayCSCharacteristicModel characteristic_{1};
    XRayCSBremsstrahlungModel bremsstrahlung_;
    ModelChoice sampleEnergyLoss_{0, 0, 0};
    RegionModels regionModels_;
    MACSOURCE macModel_ = kMacSourceChantler2005;
    RANDOM_NUMBER_Model randomNumberGeneratorModel_ = kRandomNumberModelMersenneTwister;
};
