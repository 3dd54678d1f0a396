/*
 * Checks the element ionization-energy table, both through its free functions and through its
 * singleton. It compares reference K, L3 and M5 values in keV, and expects 0 where a subshell has
 * no value or the atomic number or index lies outside the table. It also checks the lookup by
 * shell and position.
 */
#include <gtest/gtest.h>

#include "models/xray/IonizationEnergyElements.h"

namespace {

TEST(IonizationEnergy, ReferenceRows) {
    struct Row {
        int z;
        double k, l3, m5;
    };
    const Row rows[] = {
        {1, 0.014, 0, 0},        {6, 0.283, 0, 0},           {14, 1.838, 0.098, 0},
        {29, 8.98, 0.933, 0},    {79, 80.713, 11.919, 2.22}, {92, 115.591, 17.163, 3.545},
        {96, 128.088, 18.99, 0},
    };
    const IonizationEnergyElements& energies = IonizationEnergyElements::getInstance();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.z);
        EXPECT_EQ(getIonizationEnergy_keV(r.z, kSubshellK), r.k);
        EXPECT_EQ(getIonizationEnergy_keV(r.z, kSubshellL3), r.l3);
        EXPECT_EQ(getIonizationEnergy_keV(r.z, kSubshellM5), r.m5);
        EXPECT_EQ(energies.getIonizationEnergy(r.z, kSubshellK), r.k);
        EXPECT_EQ(energies.getIonizationEnergy(r.z, kSubshellM5), r.m5);
    }
    EXPECT_EQ(getIonizationEnergy_keV(85, kSubshellM5), 0.0);
    // Each listed index gives 0 for copper, and -1 and 25 are among them.
    for (int subshell : {-1, 1, 2, 4, 7, 9, 15, 24, 25}) {
        EXPECT_EQ(getIonizationEnergy_keV(29, subshell), 0.0) << subshell;
    }
    EXPECT_EQ(getIonizationEnergy_keV(0, kSubshellK), 0.0);
    EXPECT_EQ(getIonizationEnergy_keV(97, kSubshellK), 0.0);
}

TEST(IonizationEnergy, ByShellAndPosition) {
    struct Case {
        int z, shell, position;
        double expected_keV;
    };
    // A position past the end of its shell gives -1, while a position inside the shell without a
    // value gives 0. Shell 1 ends at position 2, shell 2 at 4, shell 3 at 6 and shell 4 at 8.
    // Shell 0 gives the K value whatever the position.
    const Case cases[] = {
        {29, 1, 2, 0.933}, {29, 1, 0, 0.0},  {29, 1, 1, 0.0},  {29, 1, 3, -1.0},  {29, 1, -1, -1.0},
        {79, 2, 4, 2.22},  {79, 2, 3, 0.0},  {79, 2, 5, -1.0}, {79, 3, 6, 0.0},   {79, 3, 7, -1.0},
        {79, 4, 8, 0.0},   {79, 4, 9, -1.0}, {79, 5, 0, -1.0}, {79, -1, 0, -1.0}, {29, 0, 7, 8.98},
        {29, 0, -3, 8.98}, {29, 0, 0, 8.98},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getShellIonizationEnergy_keV(c.z, c.shell, c.position), c.expected_keV)
            << "Z " << c.z << ", shell " << c.shell << ", position " << c.position;
    }
}

}  // namespace
