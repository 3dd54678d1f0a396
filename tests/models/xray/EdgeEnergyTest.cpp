/*
 * Checks both forms of getEdgeEnergy, run-time getEdgeEnergy(subshell, Z) and the template on the
 * subshell, against reference rows in eV, then checks the input rules. A fractional Z is
 * truncated, while a Z outside 1..95, NaN, infinities and out-of-range subshell indices all give
 * 0.
 */
#include <gtest/gtest.h>

#include <limits>

#include "models/xray/EdgeEnergy.h"

namespace {

TEST(EdgeEnergy, ReferenceRows) {
    // Columns: H, C, Si, Cu, Au; rows K to N1.
    const double elements[] = {1.0, 6.0, 14.0, 29.0, 79.0};
    const double edges_eV[kNumberOfEdgeSubshells][5] = {
        {13.6, 284.2, 1839.0, 8979.0, 80725.0},  // K
        {0, 0, 149.7, 1096.7, 14353.0},          // L1
        {0, 0, 99.8, 952.3, 13734.0},            // L2
        {0, 0, 99.2, 932.7, 11919.0},            // L3
        {0, 0, 0, 122.5, 3425.0},                // M1
        {0, 0, 0, 77.3, 3148.0},                 // M2
        {0, 0, 0, 75.1, 2743.0},                 // M3
        {0, 0, 0, 0, 2291.0},                    // M4
        {0, 0, 0, 0, 2206.0},                    // M5
        {0, 0, 0, 0, 762.1},                     // N1
    };
    // Zeros in the reference rows mark subshells the element lacks; the look-up returns 0 there
    // rather than failing.
    for (int subshell = 0; subshell < kNumberOfEdgeSubshells; ++subshell) {
        for (int e = 0; e < 5; ++e) {
            EXPECT_EQ(getEdgeEnergy(subshell, elements[e]), edges_eV[subshell][e])
                << "subshell " << subshell << ", Z " << elements[e];
        }
    }
    EXPECT_EQ(getEdgeEnergy<kSubshellK>(79.0), 80725.0);
    EXPECT_EQ(getEdgeEnergy<kSubshellL3>(29.0), 932.7);
    EXPECT_EQ(getEdgeEnergy<kSubshellN1>(29.0), 0.0);
    EXPECT_EQ(getEdgeEnergy<kSubshellL1>(7.0), 37.3);
}

TEST(EdgeEnergy, AtomicNumberIsTruncatedAndChecked) {
    // 29.7 truncates to 29, giving copper's K edge, and 95.99 still counts as element 95.
    EXPECT_EQ(getEdgeEnergy<kSubshellK>(29.7), 8979.0);
    EXPECT_EQ(getEdgeEnergy<kSubshellK>(95.0), getEdgeEnergy<kSubshellK>(95.99));
    EXPECT_GT(getEdgeEnergy<kSubshellK>(95.0), 0.0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // 0.99 truncates to the invalid 0; 1e300, the infinities and NaN have no int value and must
    // all be rejected as well.
    for (double z : {96.0, 0.0, 0.99, 97.0, -1.0, 1e300, -infinity, infinity, nan}) {
        SCOPED_TRACE(z);
        EXPECT_EQ(getEdgeEnergy<kSubshellK>(z), 0.0);
    }
    EXPECT_EQ(getEdgeEnergy(-1, 29.0), 0.0);
    // Subshell indices are valid only in 0..kNumberOfEdgeSubshells-1.
    EXPECT_EQ(getEdgeEnergy(kNumberOfEdgeSubshells, 79.0), 0.0);
}

}  // namespace
