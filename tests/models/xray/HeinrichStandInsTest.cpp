#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/Microscope.h"
#include "models/Element.h"
#include "models/xray/EdgeEnergy.h"
#include "models/xray/Heinrich1966Table.h"
#include "models/xray/HeinrichStandIns.h"
#include "models/xray/MacChantler2005.h"
#include "models/xray/MacHeinrich.h"
#include "models/xray/MassAbsorptionCoefficient.h"
#include "models/xray/XrayLine.h"

namespace {

double chantler(double energy_keV, int z) {
    return getMacChantler2005().computeMac_cm2_g(energy_keV, z);
}

double heinrich(MACSOURCE model, double energy_keV, int z) {
    return model == kMacSourceHeinrichData ? MacHeinrichData_cm2_g(energy_keV, z)
                                           : MacHeinrichParameters_cm2_g(energy_keV, z);
}

// The look-up finds an element's rows by bisection and takes the first interval that holds the
// energy: the rows must be sorted by element, and an element's intervals must not overlap.
TEST(HeinrichStandIns, RowsAreSortedAndAnElementsIntervalsDisjoint) {
    struct Table {
        const HeinrichStandIn* rows;
        int count;
    };
    for (const Table& t : {Table{heinrich1966StandIns, heinrich1966StandInCount},
                           Table{heinrich1987StandIns, heinrich1987StandInCount}}) {
        ASSERT_GT(t.count, 0);
        for (int i = 0; i < t.count; ++i) {
            const HeinrichStandIn& row = t.rows[i];
            SCOPED_TRACE("row " + std::to_string(i) + ", Z " + std::to_string(row.atomicNumber));
            EXPECT_LT(row.lower, row.upper);
            EXPECT_GT(row.C, 0.0);
            EXPECT_TRUE(std::isfinite(row.C) && std::isfinite(row.n));
            if (i == 0) continue;
            const HeinrichStandIn& before = t.rows[i - 1];
            EXPECT_LE(before.atomicNumber, row.atomicNumber);
            // Within an element, the generator writes the intervals from the highest bound down.
            if (before.atomicNumber == row.atomicNumber) {
                EXPECT_LE(row.upper, before.lower);
            }
        }
        const HeinrichStandInRows none = findHeinrichStandIns(t.rows, t.count, 200);
        EXPECT_EQ(none.begin, none.end);
    }
}

// Where the schemes had no interval of their own, the law of the interval above an edge served
// below it, or an interval ended and the next law served far beyond its data: the light-element
// lines in potassium, chlorine, the heavy metals and their oxides, and the hard photons of a high-
// voltage beam in lead. The stand-in intervals bring them within a few percent of Chantler's table.
TEST(HeinrichStandIns, LinesAndEnergiesWhereTheSchemesHadNoIntervalFollowTheTable) {
    struct Case {
        const char* what;
        MACSOURCE model;
        int absorber;
        double energy_keV;  // or the K-alpha line of `emitter`
        int emitter;
        double low, high;  // the band of the ratio to Chantler's table
    };
    constexpr MACSOURCE k1966 = kMacSourceHeinrichData;
    constexpr MACSOURCE k1987 = kMacSourceHeinrichParameters;
    const Case cases[] = {
        // Was (model / Chantler): 17.8, 27.5, 49.3, 19.7, 25.3, 12.8, 2.1, 0.24.
        {"C Ka in K, below its L edges", k1966, 19, 0.0, 6, 0.9, 1.15},
        {"B Ka in Cl, below its L edges", k1966, 17, 0.0, 5, 0.9, 1.15},
        {"C Ka in W, below its N3 edge", k1966, 74, 0.0, 6, 0.9, 1.1},
        {"C Ka in Ru, between its M4 and M5 edges", k1966, 44, 0.0, 6, 0.9, 1.1},
        {"N Ka in Sn, below its M edges", k1966, 50, 0.0, 7, 0.9, 1.1},
        {"O Ka in Ba, below its M5 edge", k1966, 56, 0.0, 8, 0.9, 1.1},
        {"O Ka in Sn, below its M3 edge", k1966, 50, 0.0, 8, 0.9, 1.1},
        {"150 keV in Pb, above its K edge", k1966, 82, 150.0, 0, 0.9, 1.1},
        // Above the K edges of Sb to U the 1987 scheme's own K interval was 1.3 to 3.5 times low: was
        // 0.88 here, and for Ba at 40 and 100 keV 0.28 and 0.35, for Au at 100 keV 0.80. Below them,
        // and for the lighter elements, the scheme's own values or the scattering stand-ins.
        {"150 keV in Pb, above its K edge", k1987, 82, 150.0, 0, 0.9, 1.1},
        {"40 keV in Cu", k1987, 29, 40.0, 0, 0.9, 1.1},
        {"100 keV in Cu", k1987, 29, 100.0, 0, 0.9, 1.1},
        {"500 keV in Cu", k1987, 29, 500.0, 0, 0.9, 1.1},
        {"40 keV in Fe", k1987, 26, 40.0, 0, 0.9, 1.1},
        {"100 keV in Fe", k1987, 26, 100.0, 0, 0.9, 1.1},
        {"500 keV in Fe", k1987, 26, 500.0, 0, 0.9, 1.1},
        {"40 keV in Ba", k1987, 56, 40.0, 0, 0.9, 1.1},
        {"100 keV in Ba", k1987, 56, 100.0, 0, 0.9, 1.1},
        {"500 keV in Ba", k1987, 56, 500.0, 0, 0.9, 1.1},
        {"40 keV in Au", k1987, 79, 40.0, 0, 0.9, 1.1},
        {"100 keV in Au", k1987, 79, 100.0, 0, 0.9, 1.1},
        {"500 keV in Au", k1987, 79, 500.0, 0, 0.9, 1.1},
        // Where the 1987 formula goes negative (0 was used): B K-alpha in Zr, just above its M4 edge;
        // the N intervals of Zr and Ag; Mo just above its M5 edge.
        {"B Ka in Zr, below the cut-off of its M4 interval", k1987, 40, 0.0, 5, 0.9, 1.2},
        {"Zr in its N interval", k1987, 40, 0.06, 0, 0.9, 1.1},
        {"Ag in its N interval", k1987, 47, 0.0975, 0, 0.9, 1.1},
        {"Mo just above its M5 edge", k1987, 42, 0.2285, 0, 0.9, 1.1},
        // Was 0 (no constants between the M4 and M5 edges).
        {"2.25 keV in Au, between its M4 and M5 edges", k1966, 79, 2.25, 0, 0.9, 1.1},
        // Below N1, where the 1987 scheme had only a ramp to 10 eV: was 19.2, 40.4, 1.56.
        {"Pb below N1, the first window of a 20 keV run", k1987, 82, 0.15625, 0, 0.9, 1.1},
        {"U below N1 at C K-alpha", k1987, 92, 0.0, 6, 0.9, 1.1},
        {"Au below N1", k1987, 79, 0.5, 0, 0.9, 1.1},
        // Where scattering takes over the attenuation: was 0.19 and 0.067, 0.025 and 0.014.
        {"20 keV in Li", k1966, 3, 20.0, 0, 0.9, 1.1},
        {"20 keV in Li", k1987, 3, 20.0, 0, 0.9, 1.1},
        {"100 keV in C", k1966, 6, 100.0, 0, 0.9, 1.1},
        {"100 keV in C", k1987, 6, 100.0, 0, 0.9, 1.1},
    };
    for (const Case& c : cases) {
        const double energy = c.emitter > 0 ? getXrayLineEnergy_keV(c.emitter, kLineKa1) : c.energy_keV;
        SCOPED_TRACE(std::string(c.what) + ", model " + std::to_string(c.model));
        const double ratio = heinrich(c.model, energy, c.absorber) / chantler(energy, c.absorber);
        EXPECT_GE(ratio, c.low);
        EXPECT_LE(ratio, c.high);
    }
}

// The edges (keV) of Chantler's table, entry Z - 1 for element Z: the energies at which its
// coefficient rises.
std::vector<std::vector<double>> chantlerEdges_keV() {
    constexpr int kElements = MacChantler2005::kLastAtomicNumber;
    std::vector<std::vector<double>> edges(kElements);
    std::vector<double> lastEnergy(kElements, 0.0), lastMac(kElements, 0.0);
    std::ifstream file(std::filesystem::path("data") / "chantler2005" / "FFastMAC.csv");
    std::string line;
    while (std::getline(file, line)) {
        std::vector<std::string> fields;
        std::stringstream text(line);
        for (std::string field; std::getline(text, field, ',');) fields.push_back(field);
        if (fields.size() != 2u * kElements) continue;
        for (int k = 0; k < kElements; ++k) {
            const double energy = std::stod(fields[2 * k]), mac = std::stod(fields[2 * k + 1]);
            if (energy > lastEnergy[k] && mac > lastMac[k] && lastMac[k] > 0.0)
                edges[k].push_back(energy / 1000.0);
            lastEnergy[k] = energy;
            lastMac[k] = mac;
        }
    }
    return edges;
}

// The edges (keV) of a scheme for element z: those of the edge-energy table, which its stand-in
// intervals share (and the 1987 scheme reads), and for the 1966 scheme those of its own table. Where
// a stand-in law is split, between edges, no point is left out.
std::vector<double> schemeEdges_keV(MACSOURCE model, int z) {
    std::vector<double> edges;
    for (int subshell = 0; subshell < 10; ++subshell) edges.push_back(getEdgeEnergy(subshell, z) / 1000.0);
    if (model == kMacSourceHeinrichData) {
        const Heinrich1966Row& r = heinrich1966Table[z - heinrich1966FirstZ];
        for (double lambda : {r.lambdaK, r.lambdaL1, r.lambdaL2, r.lambdaL3, r.lambdaM1, r.lambdaM2,
                              r.lambdaM3, r.lambdaM4, r.lambdaM5}) {
            if (lambda > 0.0) edges.push_back(12.3779 / lambda);
        }
        if (z == 74) edges.insert(edges.end(), {69.508, 12.09, 11.535, 10.198});  // its own intervals
    }
    return edges;
}

// Heinrich's two schemes against Chantler's table for every absorber of the scheme up to uranium,
// at 200 log-spaced energies from 0.1 keV to 1 MeV: every point more than 3 % from an edge of either
// table lies within a factor 2 of the table, and so does every point of the bands, next to edges,
// where the 1987 formula went negative. Left out are a few stretches of the schemes' own intervals,
// which stay as the schemes give them: next to the edge that ends them, a law fitted over a long
// interval (or, for the 1987 N interval of Cd and In, its own cut-off factor) departs from the table
// by more than 2.
TEST(HeinrichStandIns, BothSchemesWithinAFactorTwoOfTheTableOverTheGrid) {
    struct OwnStretch {
        MACSOURCE model;
        int firstZ, lastZ;
        double low_keV, high_keV;
        double lowest, highest;  // the band of the ratio there
    };
    const OwnStretch own[] = {
        {kMacSourceHeinrichData, 4, 4, 0.111, 0.13, 1.9, 2.3},           // Be just above its K edge: 2.2
        {kMacSourceHeinrichData, 13, 13, 0.118, 0.16, 1.9, 2.9},         // Al's K interval down to L1: 2.8
        {kMacSourceHeinrichData, 33, 34, 0.2, 0.26, 1.9, 2.35},          // As, Se L3 near M1: 2.3
        {kMacSourceHeinrichData, 63, 63, 0.36, 0.39, 1.9, 2.2},          // Eu M5 interval near N1: 2.1
        {kMacSourceHeinrichParameters, 48, 49, 0.11, 0.155, 0.25, 0.5},  // N interval's cut-off: 0.26
        {kMacSourceHeinrichParameters, 52, 52, 0.18, 0.28, 1.9, 2.25},   // Te N interval: 2.2
    };
    // Where the published 1987 formula is negative (keV), from 0.1 keV up: its M4 and M5 intervals
    // below the energy b of their cut-off factor, within 3 % of their edges.
    struct NegativeBand {
        int z;
        double low_keV, high_keV;
    };
    const NegativeBand negative[] = {
        {36, 0.0938, 0.10715}, {37, 0.112, 0.12469},  {38, 0.1342, 0.14685}, {39, 0.1558, 0.16668},
        {40, 0.1788, 0.1874},  {41, 0.2023, 0.20775}, {42, 0.2279, 0.22943},
    };
    for (const NegativeBand& b : negative) {
        for (int i = 0; i <= 20; ++i) {
            const double e = b.low_keV * std::pow(b.high_keV / b.low_keV, i / 20.0);
            const double ratio = MacHeinrichParameters_cm2_g(e, b.z) / chantler(e, b.z);
            EXPECT_TRUE(ratio >= 0.5 && ratio <= 2.0)
                << getElementSymbol(b.z) << " at " << e << " keV: " << ratio << " of Chantler's";
        }
    }

    const std::vector<std::vector<double>> tableEdges = chantlerEdges_keV();
    ASSERT_FALSE(tableEdges[28].empty());
    for (MACSOURCE model : {kMacSourceHeinrichData, kMacSourceHeinrichParameters}) {
        const double top_keV = Microscope::getMaximumIncidentEnergy_keV(model);
        ASSERT_EQ(top_keV, Microscope::kIncidentEnergyRange_keV.maximum);
        const int lastZ = std::min(getLastMacAtomicNumber(model), MacChantler2005::kLastAtomicNumber);
        int checked = 0, outside = 0;
        for (int z = 3; z <= lastZ; ++z) {
            std::vector<double> edges = tableEdges[z - 1];
            const std::vector<double> scheme = schemeEdges_keV(model, z);
            edges.insert(edges.end(), scheme.begin(), scheme.end());
            for (int i = 0; i < 200; ++i) {
                const double e = 0.1 * std::pow(1e4, i / 199.0);
                if (e > top_keV) break;
                const bool nearAnEdge = std::any_of(edges.begin(), edges.end(), [e](double edge) {
                    return std::fabs(e / edge - 1.0) <= 0.03;
                });
                if (nearAnEdge) continue;
                ++checked;
                const double ratio = heinrich(model, e, z) / chantler(e, z);
                double lowest = 0.5, highest = 2.0;
                for (const OwnStretch& s : own) {
                    if (s.model == model && z >= s.firstZ && z <= s.lastZ && e >= s.low_keV &&
                        e <= s.high_keV) {
                        lowest = std::min(lowest, s.lowest);
                        highest = std::max(highest, s.highest);
                    }
                }
                if (!(ratio >= lowest && ratio <= highest) && outside++ < 10) {
                    ADD_FAILURE() << "model " << model << ", " << getElementSymbol(z) << " at " << e
                                  << " keV: " << ratio << " of Chantler's " << chantler(e, z);
                }
            }
        }
        EXPECT_EQ(outside, 0) << "model " << model;
        EXPECT_GT(checked, 15000);
    }
}

}  // namespace
