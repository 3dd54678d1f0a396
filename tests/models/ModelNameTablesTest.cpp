/*
 * Checks that findModelName returns a name for each accepted choice of a model family, and null
 * for -1 and for one past the last choice. Each family row gives its table, its choice count and
 * the name its last choice must have.
 */
#include <gtest/gtest.h>

#include <string>

#include "models/ModelNameTables.h"

TEST(ModelNameTables, EveryAcceptedChoiceHasItsNameAndNothingLiesBeyond) {
    struct Family {
        const char* const* table;
        int choices;  // the family's choices are 0 .. choices - 1
        const char* last;
    };
    const Family families[] = {
        {atomMeanIonizationPotentialModelNames, 1, "Joy & Luo"},
        {atomScreeningModelNames, 1, "Henoc & Maurice"},
        {atomCrossSectionModelNames, 2, "Veltan & Morvel"},
        {atomCollisionModelNames, 3, "Veltan"},
        {atomElectronRangeModelNames, 1, "Kanaya & Okayama"},
        {regionEnergyLossModelNames, 5, "Joy & Luo & Monsel"},
        {xrayCharacteristicModelNames, 2, "Bote (2009)"},
        {xrayBremsstrahlungModelNames, 3, "Ding"},
        {massAbsorptionCoefficientModelNames, 4, "Chantler (2005)"},
    };
    for (const Family& f : families) {
        SCOPED_TRACE(f.last);
        for (int i = 0; i < f.choices; ++i) EXPECT_NE(findModelName(f.table, i), nullptr);
        // The last name pins the table order, so an inserted or shifted entry shows up here.
        EXPECT_EQ(std::string(findModelName(f.table, f.choices - 1)), f.last);
        EXPECT_EQ(findModelName(f.table, f.choices), nullptr);
        EXPECT_EQ(findModelName(f.table, -1), nullptr);
    }
}
