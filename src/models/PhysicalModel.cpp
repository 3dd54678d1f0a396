/*
 * Builds the default selection and logs its mass-absorption source, copies the X-ray or per-atom
 * parts between two models, and logs each new absorption source. The X-ray copy reads the Bote
 * data again after copying.
 */
#include "models/PhysicalModel.h"

#include "DebugLog.h"

PhysicalModel::PhysicalModel() {
    LOG_INFO("PhysicalModel::PhysicalModel") << "MAC Model Index: " << macModel_;
}

void PhysicalModel::copyXrayModels(const PhysicalModel& other) {
    characteristic_ = other.characteristic_;
    characteristic_.readBoteData();
}

void PhysicalModel::copyAtomModels(AtomModels& destination, const AtomModels& source) {
    destination = source;
}

void PhysicalModel::copyAtomModels(const PhysicalModel& other) {
    copyAtomModels(regionModels_.getAtomModels(), other.regionModels_.getAtomModels());
}

void PhysicalModel::setXRayMassAbsorptionCoefficientModel(MACSOURCE model) {
    macModel_ = model;
    LOG_INFO("PhysicalModel::setXRayMassAbsorptionCoefficientModel") << "MAC Model Index: " << macModel_;
}
