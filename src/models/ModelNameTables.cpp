/*
 * Defines the null-ended display-name tables and a bounded look-up into them. The look-up walks a
 * table only up to its null entry, so a choice past the last name yields null instead of reading
 * beyond the array.
 */
#include "models/ModelNameTables.h"

const char* const atomMeanIonizationPotentialModelNames[] = {"Joy & Luo", nullptr};
const char* const atomScreeningModelNames[] = {"Henoc & Maurice", nullptr};
const char* const atomCrossSectionModelNames[] = {"Mott & Browning", "Veltan & Morvel", nullptr};
const char* const atomCollisionModelNames[] = {"Rutherford", "Browning", "Veltan", nullptr};
const char* const atomElectronRangeModelNames[] = {"Kanaya & Okayama", nullptr};
const char* const regionEnergyLossModelNames[] = {
    "Bethe & Joy & Luo", "Bethe", "Bethe Relativistic", "Joy & Luo & Veltan", "Joy & Luo & Monsel", nullptr};
const char* const xrayCharacteristicModelNames[] = {"Casnati (1982)", "Bote (2009)", nullptr};
const char* const xrayBremsstrahlungModelNames[] = {"Bethe & Heitler", "Kirkpatrick & Wiedman", "Ding",
                                                    nullptr};
const char* const massAbsorptionCoefficientModelNames[] = {
    "Henke", "Heinrich Data (1966)", "Heinrich Parameters (1987)", "Chantler (2005)", nullptr};

const char* findModelName(const char* const* table, int model) {
    if (model < 0) return nullptr;
    // The walk finds the table's length as it goes: model 3 in the three-name collision table
    // reaches the null at index 3, so null is returned.
    for (int i = 0; table[i] != nullptr; ++i)
        if (i == model) return table[i];
    return nullptr;
}
