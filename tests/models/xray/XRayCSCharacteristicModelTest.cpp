/*
 * Tests XRayCSCharacteristicModel's choice between two K, L and M ionisation cross sections.
 * Choice 1, the default, delegates to the Bote 2009 object with the energy converted to eV, and
 * choice 0 evaluates the Casnati 1982 formula with the ionisation energy taken from the element
 * table. An initial choice outside 0 to 1 leaves the model at -1 with no data loaded and every
 * cross section 0.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "models/xray/IonizationEnergyElements.h"
#include "models/xray/XRayCSCharacteristicModel.h"
#include "models/xray/XraySubshell.h"

namespace {

TEST(XRayCSCharacteristicModel, StartsWithBoteAndItsParameters) {
    XRayCSCharacteristicModel model;
    EXPECT_EQ(model.getModel(), 1);
    EXPECT_EQ(model.getChoice().getMinimum(), 0);
    EXPECT_EQ(model.getChoice().getMaximum(), 1);
    EXPECT_TRUE(model.isDataLoaded());
    // The model takes keV and the Bote object takes eV, so 20 keV is passed on as 20000.0.
    EXPECT_EQ(model.computeCrossSection(20.0, 29, kSubshellK),
              model.getBote2009().computeCrossSection(20000.0, 29, kSubshellK, 0));
    EXPECT_NEAR(model.computeCrossSection(20.0, 29, kSubshellK) / 3.92576e-06, 1.0, 1e-4);

    EXPECT_EQ(XRayCSCharacteristicModel(0).getModel(), 0);
    // Both an initial choice above the range and one below it give the same empty model.
    for (int initial : {2, -1}) {
        XRayCSCharacteristicModel none(initial);
        EXPECT_EQ(none.getModel(), -1);
        EXPECT_FALSE(none.isDataLoaded());
        EXPECT_EQ(none.computeCrossSection(20.0, 29, kSubshellK), 0.0);
    }
    // A refused setModel keeps the earlier choice.
    EXPECT_FALSE(model.setModel(2));
    EXPECT_EQ(model.getModel(), 1);
}

TEST(XRayCSCharacteristicModel, CasnatiGoldenValues) {
    // The formula evaluated independently in double precision.
    struct Case {
        double E, Ec;
        int n;
        double value;
    };
    const Case cases[] = {
        {20.0, 8.98, 1, 0.08551258400208267},
        {5.0, 0.933, 4, 12.443428115237806},
        {10.0, 2.22, 9, 3.6059227214685143},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_NEAR(XRayCSCharacteristicModel::computeCasnati1982(c.E, c.Ec, c.n) / c.value, 1.0, 1e-12);
    }
}

// At exactly the ionisation energy the cross section is 0, and just above it it must stay under 1
// % of the 20 keV value.
TEST(XRayCSCharacteristicModel, CasnatiThresholdAndSubshells) {
    XRayCSCharacteristicModel model(0);
    const double ecK = getIonizationEnergy_keV(29, kSubshellK);
    ASSERT_GT(ecK, 0.0);
    EXPECT_EQ(model.computeCrossSection(ecK, 29, kSubshellK), 0.0);
    const double justAbove = model.computeCrossSection(ecK * 1.001, 29, kSubshellK);
    EXPECT_GT(justAbove, 0.0);
    EXPECT_LT(justAbove, 0.01 * model.computeCrossSection(20.0, 29, kSubshellK));
    // For Cu K at 20 keV the model is the bare Casnati value with n = 1 times a fixed factor.
    EXPECT_NEAR(model.computeCrossSection(20.0, 29, kSubshellK),
                XRayCSCharacteristicModel::computeCasnati1982(20.0, ecK, 1) * 5.183744296104354e-5, 1e-20);
    EXPECT_GT(model.computeCrossSection(20.0, 79, kSubshellM5), 0.0);
    EXPECT_GT(model.computeCrossSection(20.0, 29, kSubshellL3), 0.0);
    // No Casnati subshell, or no ionisation energy: 0, never NaN.
    EXPECT_EQ(model.computeCrossSection(20.0, 29, kSubshellL1), 0.0);
    EXPECT_EQ(model.computeCrossSection(20.0, 29, kSubshellM5), 0.0);  // Cu has no M5 energy
    // A non-positive edge energy or n = 0 returns 0 instead of dividing or taking a log into NaN.
    EXPECT_EQ(XRayCSCharacteristicModel::computeCasnati1982(20.0, 0.0, 1), 0.0);
    EXPECT_EQ(XRayCSCharacteristicModel::computeCasnati1982(20.0, -1.0, 1), 0.0);
    EXPECT_EQ(XRayCSCharacteristicModel::computeCasnati1982(20.0, 8.98, 0), 0.0);
}

}  // namespace
