/*
 * Tests the element table lookup by atomic number: the names, symbols, weights, densities and
 * subshell ionization energies it returns, the defaults outside the table, and that copy and
 * assignment carry all of them.
 */
#include <gtest/gtest.h>

#include "geometry/AtomData.h"

TEST(AtomData, OutsideTheTableGivesTheDefaults) {
    // Zero, a negative number and 97 all fall outside the table.
    for (int Z : {0, 97, -3}) {
        const AtomData data(Z);
        EXPECT_EQ(data.getName(), "Undefined") << Z;
        EXPECT_EQ(data.getSymbol(), "*");
        EXPECT_EQ(data.getAtomicNumber(), 0.0);
        EXPECT_EQ(data.getAtomicWeight_g_mol(), 0.0);
        EXPECT_EQ(data.getMassDensity_g_cm3(), 0.0);
        for (int s = 0; s < kNumberOfSubshells; ++s) EXPECT_EQ(data.getIonizationEnergy_keV(s), 0.0);
    }
}

TEST(AtomData, CopperAndItsSubshellSlots) {
    AtomData data(29);
    EXPECT_EQ(data.getName(), "Copper");
    EXPECT_EQ(data.getSymbol(), "Cu");
    EXPECT_EQ(data.getAtomicNumber(), 29.0);
    EXPECT_DOUBLE_EQ(data.getAtomicWeight_g_mol(), 63.55);
    EXPECT_DOUBLE_EQ(data.getMassDensity_g_cm3(), 8.96);
    // Copper fills only some subshell slots: slots 0 and 3 hold energies, slots 1 and 8 read as
    // zero.
    EXPECT_DOUBLE_EQ(data.getIonizationEnergy_keV(0), 8.98);
    EXPECT_DOUBLE_EQ(data.getIonizationEnergy_keV(3), 0.933);
    EXPECT_EQ(data.getIonizationEnergy_keV(1), 0.0);
    EXPECT_EQ(data.getIonizationEnergy_keV(8), 0.0);

    // Gold has M5 in slot 8.
    const AtomData gold(79);
    EXPECT_DOUBLE_EQ(gold.getIonizationEnergy_keV(8), 2.22);
    EXPECT_EQ(gold.getIonizationEnergy_keV(7), 0.0);

    // A failed change leaves the earlier element's data in place.
    EXPECT_FALSE(data.setAtomicNumber(97));  // refused: the copper data stay
    EXPECT_EQ(data.getSymbol(), "Cu");

    const AtomData copy(data);
    EXPECT_EQ(copy.getName(), "Copper");
    EXPECT_DOUBLE_EQ(copy.getIonizationEnergy_keV(0), 8.98);
    AtomData assigned(13);
    assigned = gold;
    EXPECT_EQ(assigned.getSymbol(), "Au");
}
