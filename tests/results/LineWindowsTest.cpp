/*
 * Tests LineWindows, which compute builds from a detector and an array of regions. It makes one
 * record per distinct element and one window per X-ray line spanning three resolution sigmas in
 * 0.005 keV bins. It also builds one absorption table per region at those bin energies.
 * countGenerated fills a piece's step bins with path length times cross-section and adds them to
 * the totals. countEmitted then attenuates the step bins along the photon path. A new compute call
 * discards everything counted before.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "geometry/EnergyTerms.h"
#include "geometry/LineSegment.h"
#include "geometry/Region.h"
#include "geometry/XRayDetector.h"
#include "geometry/stcVec.h"
#include "models/xray/XRayCSBremsstrahlungModel.h"
#include "models/xray/XrayLine.h"
#include "results/LineWindows.h"

namespace {

// Regions built from (Z, mass fraction) lists; an empty list is a region without atoms.
class Specimen3 {
  public:
    // Each Region is owned by regions_ while pointers_ keeps the raw array that compute takes.
    // update runs and is checked only for compositions with atoms.
    explicit Specimen3(const std::vector<std::vector<std::pair<int, double>>>& compositions) {
        for (const auto& composition : compositions) {
            auto region = std::make_unique<Region>();
            for (const auto& [Z, w] : composition) region->addElement(Z, w);
            if (!composition.empty()) {
                EXPECT_TRUE(region->update());
            }
            pointers_.push_back(region.get());
            regions_.push_back(std::move(region));
        }
    }
    // The pointers remain valid as long as this object lives, because each points at a Region held
    // by a unique_ptr in regions_.
    Region* const* regions() const { return pointers_.data(); }
    int count() const { return static_cast<int>(pointers_.size()); }
    Region& region(int i) { return *regions_[i]; }

  private:
    std::vector<std::unique_ptr<Region>> regions_;
    std::vector<Region*> pointers_;
};

// Adds every entry of a bin array; an empty array gives 0.
double sum(const stcVec<>& v) {
    double s = 0.0;
    for (double x : v) s += x;
    return s;
}

// An electron energy with its EnergyTerms and one fixed direction (sin 0.6, cos 0.8). countPiece
// and regionCrossSection share it, so both evaluate the same cross-section.
struct Piece {
    double E1_keV;
    EnergyTerms terms;
    double sinTheta = 0.6, cosTheta = 0.8;
    explicit Piece(double E) : E1_keV(E) { terms.setEnergy(E); }
};

// Counts one piece as a step does, generation first and emission second. The emission tests show
// that countEmitted works on the step bins that countGenerated has just filled.
void countPiece(LineWindows& windows, const Region& region, const Piece& piece, double x_A,
                const stcVec<LineSegment>& photonPath) {
    const XRayCSBremsstrahlungModel model;
    windows.countGenerated(region, piece.E1_keV, x_A, model, piece.terms, piece.sinTheta, piece.cosTheta);
    windows.countEmitted(piece.E1_keV, photonPath);
}

// The cross-section sum of the region at one photon energy, as the window counts it.
double regionCrossSection(const Region& region, const Piece& piece, double photonEnergy_keV) {
    // Recomputes a bin's expected value independently: over every atom of the region, number
    // density times the bremsstrahlung cross-section at the photon energy.
    const XRayCSBremsstrahlungModel model;
    double s = 0.0;
    for (int a = 0; a < region.getNumberOfAtoms(); ++a) {
        const Atom& atom = region.getAtom(a);
        s += atom.getNumberDensity_1_A3() *
             model.computeCrossSection(piece.E1_keV, photonEnergy_keV, atom.getAtomicNumber(),
                                       piece.terms.betaGamma, piece.terms.tPlusOne, piece.terms.beta,
                                       piece.sinTheta, piece.cosTheta);
    }
    return s;
}

stcVec<LineSegment> photonPath(const std::vector<LineSegment>& segments) {
    stcVec<LineSegment> path;
    // create is skipped for an empty list, so an empty path stays default-constructed like the
    // empty paths passed directly.
    if (!segments.empty()) path.create(static_cast<int>(segments.size()), segments.data());
    return path;
}

// One stretch of the photon path through a region, given as entry and exit distances in angstroms.
LineSegment segment(int region, double entry_A, double exit_A) {
    LineSegment s;
    s.regionIndex = region;
    s.entryDistance = entry_A;
    s.exitDistance = exit_A;
    return s;
}

}  // namespace

TEST(LineWindows, StartsEmptyWithTheDefaultBinSizes) {
    const LineWindows windows;
    // Before compute the lowest limit is DBL_MAX and the highest 0, so any window found can only
    // lower the first and raise the second.
    EXPECT_EQ(windows.getLowestWindowEnergy_keV(), DBL_MAX);
    EXPECT_EQ(windows.getHighestWindowEnergy_keV(), 0.0);
    EXPECT_EQ(windows.getBackgroundBinSize_keV(), 0.005);
    EXPECT_EQ(windows.getSpectraWindowSize_keV(), 40.0);
    EXPECT_EQ(windows.getElementCount(), 0);
    EXPECT_EQ(windows.getElementWindowCount(), 0);
}

TEST(LineWindows, WindowsSpanThreeSigmasAroundEachLineTheElementHas) {
    const XRayDetector detector;
    Specimen3 specimen({{{29, 0.6}, {79, 0.4}}});
    LineWindows windows;
    windows.compute(detector, specimen.regions(), specimen.count());
    ASSERT_EQ(windows.getElementCount(), 2);
    ASSERT_EQ(windows.getElementWindowCount(), 2);

    double lowest = DBL_MAX, highest = 0.0;
    for (int i = 0; i < 2; ++i) {
        const unsigned Z = i == 0 ? 29 : 79;
        const LineWindows::ElementWindow& record = windows.getElementWindow(i);
        for (int line = 0; line < kNumberOfXrayLines; ++line) {
            SCOPED_TRACE(testing::Message() << "Z " << Z << " line " << line);
            const double E = getXrayLineEnergy_keV(Z, toXrayLine(line));
            EXPECT_EQ(record.lineEnergy_keV[line], E);
            // A line the element does not have reports energy 0 and gets an empty window.
            if (E == 0.0) {
                EXPECT_EQ(record.start_keV[line], 0.0);
                EXPECT_EQ(record.getBinCount(line), 0);
                continue;
            }
            const double d = 3.0 * detector.computeResolutionSigma(E);
            EXPECT_DOUBLE_EQ(record.start_keV[line], E - d);
            EXPECT_DOUBLE_EQ(record.end_keV[line], E + d);
            // Worked example: for a half-width d with 2d = 0.1234 keV, the window has ceil(0.1234
            // / 0.005) = ceil(24.68) = 25 bins.
            const int bins = static_cast<int>(std::ceil(2.0 * d / 0.005));
            EXPECT_EQ(record.getBinCount(line), bins);
            // All four bin arrays of a line share the window's length and start at zero.
            for (const stcVec<>* v :
                 {record.stepGenerated, record.stepEmitted, record.generatedTotal, record.emittedTotal}) {
                EXPECT_EQ(v[line].length(), bins);
                EXPECT_EQ(sum(v[line]), 0.0);
            }
            lowest = std::min(lowest, record.start_keV[line]);
            highest = std::max(highest, record.end_keV[line]);
        }
    }
    EXPECT_EQ(windows.getLowestWindowEnergy_keV(), lowest);
    EXPECT_EQ(windows.getHighestWindowEnergy_keV(), highest);
}

TEST(LineWindows, AnElementWithoutLinesHasNoBinsAndMovesNoLimit) {
    // Every line energy of this element is 0, so the bin counts below are zero and neither limit
    // moves.
    Specimen3 specimen({{{1, 1.0}}});
    LineWindows windows;
    windows.compute(XRayDetector(), specimen.regions(), specimen.count());
    ASSERT_EQ(windows.getElementCount(), 1);
    for (int line = 0; line < kNumberOfXrayLines; ++line)
        EXPECT_EQ(windows.getElementWindow(0).getBinCount(line), 0);
    EXPECT_EQ(windows.getLowestWindowEnergy_keV(), DBL_MAX);
    EXPECT_EQ(windows.getHighestWindowEnergy_keV(), 0.0);
    countPiece(windows, specimen.region(0), Piece(10.0), 5.0, stcVec<LineSegment>());  // nothing to count
}

TEST(LineWindows, RegionsWithTheSameElementShareOneRecordInRegionOrder) {
    // Atoms sit in ascending Z inside a region: Al before Cu, Al before Au.
    Specimen3 specimen({{{29, 0.5}, {13, 0.5}}, {}, {{79, 0.7}, {13, 0.3}}});
    LineWindows windows;
    windows.compute(XRayDetector(), specimen.regions(), specimen.count());
    // Three distinct elements across the two regions with atoms; the atomless region 1 adds none.
    ASSERT_EQ(windows.getElementCount(), 3);
    const struct {
        const char* symbol;
        std::vector<int> regions;
    } expected[] = {{"Al", {0, 2}}, {"Cu", {0}}, {"Au", {2}}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].symbol);
        const LineWindows::ElementAtoms& element = windows.getElementAtoms(i);
        ASSERT_EQ(element.getCount(), static_cast<int>(expected[i].regions.size()));
        for (int a = 0; a < element.getCount(); ++a) {
            const int r = expected[i].regions[a];
            EXPECT_EQ(element.regionIndices[a], r);
            EXPECT_EQ(element.atoms[a]->getAtomData().getSymbol(), expected[i].symbol);
            const Region& region = specimen.region(r);
            bool inRegion = false;
            for (int k = 0; k < region.getNumberOfAtoms(); ++k)
                inRegion |= &region.getAtom(k) == element.atoms[a];
            EXPECT_TRUE(inRegion);
        }
    }
    // Element record 0 is aluminium's, so its Ka1 energy comes from Z = 13.
    EXPECT_EQ(windows.getElementWindow(0).lineEnergy_keV[kLineKa1], getXrayLineEnergy_keV(13, kLineKa1));
}

TEST(LineWindows, ASpecimenWithoutAtomsEmptiesTheElementList) {
    LineWindows windows;
    {
        Specimen3 before({{{29, 1.0}}});
        windows.compute(XRayDetector(), before.regions(), before.count());
        ASSERT_EQ(windows.getElementCount(), 1);
    }
    // The regions above are gone; nothing may still point at their atoms.
    Specimen3 empty({{}, {}});
    windows.compute(XRayDetector(), empty.regions(), empty.count());
    EXPECT_EQ(windows.getElementCount(), 0);
    EXPECT_EQ(windows.getElementWindowCount(), 0);
    EXPECT_EQ(windows.getLowestWindowEnergy_keV(), DBL_MAX);
    EXPECT_EQ(windows.getHighestWindowEnergy_keV(), 0.0);
    // The table count follows the region count given to compute, and an atomless region gets an
    // empty table. A count of 0 leaves no tables at all.
    ASSERT_EQ(windows.getAbsorptionTableCount(), 2);
    EXPECT_EQ(windows.getAbsorptionTable(0).length(), 0);
    windows.compute(XRayDetector(), empty.regions(), 0);
    EXPECT_EQ(windows.getAbsorptionTableCount(), 0);
}

TEST(LineWindows, AbsorptionTablesHoldEachRegionsCoefficientsAtTheBinEnergies) {
    Specimen3 specimen({{{29, 1.0}}, {}, {{6, 0.5}, {8, 0.5}}});
    LineWindows windows;
    windows.compute(XRayDetector(), specimen.regions(), specimen.count());
    ASSERT_EQ(windows.getAbsorptionTableCount(), 3);
    EXPECT_EQ(windows.getAbsorptionTable(1).length(), 0);
    for (int r : {0, 2}) {
        // Each region's table holds one entry per element record, including elements the region
        // lacks.
        ASSERT_EQ(windows.getAbsorptionTable(r).length(), windows.getElementCount());
        for (int k = 0; k < windows.getElementCount(); ++k) {
            const LineWindows::ElementWindow& record = windows.getElementWindow(k);
            const int bins = record.getBinCount(kLineKa1);
            if (bins == 0) continue;
            stcVec<> energies(bins), expected;
            // Bin m sits at start + m x 0.005 keV, the same energies the windows use.
            for (int m = 0; m < bins; ++m) energies[m] = record.start_keV[kLineKa1] + m * 0.005;
            // The expected values come from the region's own absorption computation at those
            // energies.
            specimen.region(r).computeAbsorptionCoefficients(energies, expected);
            const stcVec<>& table = windows.getAbsorptionTable(r)[k].line[kLineKa1];
            ASSERT_EQ(table.length(), bins);
            for (int m = 0; m < bins; m += bins - 1) EXPECT_EQ(table[m], expected[m]);
            EXPECT_GT(table[0], 0.0);
        }
    }
}

TEST(LineWindows, APieceCountsOnlyBinsBelowItsEnergy) {
    Specimen3 specimen({{{29, 1.0}}});
    LineWindows windows;
    windows.compute(XRayDetector(), specimen.regions(), specimen.count());
    const Region& copper = specimen.region(0);
    const LineWindows::ElementWindow& record = windows.getElementWindow(0);
    const double start = record.start_keV[kLineKa1];
    const int bins = record.getBinCount(kLineKa1);
    // More than ten bins leave room for the partial cases below.
    ASSERT_GT(bins, 10);
    const double x_A = 20.0;

    struct Case {
        const char* name;
        double E1_keV;
        int countedBins;  // bins 0 .. countedBins - 1 hold continuum
    };
    // Worked numbers: start + 0.0125 keV lies above bins 0, 1 and 2 (start, +0.005, +0.010) but
    // below bin 3 (+0.015), so 3 bins count.
    const Case cases[] = {
        {"BelowTheWindow", start - 0.001, 0},
        {"InsideBetweenBins", start + 2.5 * 0.005, 3},
        // A photon cannot carry the whole energy of the electron: the bin at E1 stays empty.
        {"OnABin", 2 * 0.005 + start, 2},
        {"AboveTheWindow", 30.0, bins},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case counts into a copy, so no case adds into another's totals.
        LineWindows fresh = windows;
        const Piece piece(c.E1_keV);
        countPiece(fresh, copper, piece, x_A, stcVec<LineSegment>());
        const LineWindows::ElementWindow& counted = fresh.getElementWindow(0);
        for (int k = 0; k < bins; ++k) {
            SCOPED_TRACE(k);
            const double Eb = k * 0.005 + start;
            // A counted bin holds the path length x_A times the region's cross-section sum at the
            // bin energy.
            const double expected = k < c.countedBins ? x_A * regionCrossSection(copper, piece, Eb) : 0.0;
            EXPECT_DOUBLE_EQ(counted.stepGenerated[kLineKa1][k], expected);
            EXPECT_DOUBLE_EQ(counted.generatedTotal[kLineKa1][k], expected);
            // No photon path: nothing absorbs.
            EXPECT_DOUBLE_EQ(counted.emittedTotal[kLineKa1][k], expected);
            if (k < c.countedBins) {
                EXPECT_GT(expected, 0.0);
            }
        }
    }
}

TEST(LineWindows, AWindowClampedAtZeroSkipsItsFirstBin) {
    // A detector so coarse that every window reaches below 0 keV.
    XRayDetector detector;
    // With 5000 eV of noise, three sigmas exceed the Ka1 energy of aluminium, so the window start
    // is clamped to 0.
    detector.noise_eV = 5000.0;
    Specimen3 specimen({{{13, 1.0}}});
    LineWindows windows;
    windows.compute(detector, specimen.regions(), specimen.count());
    const LineWindows::ElementWindow& record = windows.getElementWindow(0);
    const double E = getXrayLineEnergy_keV(13, kLineKa1);
    const double d = 3.0 * detector.computeResolutionSigma(E);
    ASSERT_LT(E - d, 0.0);
    EXPECT_EQ(record.start_keV[kLineKa1], 0.0);
    // A clamped window covers 0 to E + d, so it has ceil((E + d) / 0.005) bins.
    EXPECT_EQ(record.getBinCount(kLineKa1), static_cast<int>(std::ceil((E + d) / 0.005)));
    // Windows clamped at 0 leave the lowest energy alone: here every window is.
    EXPECT_EQ(windows.getLowestWindowEnergy_keV(), DBL_MAX);

    // With a non-zero start elsewhere the counting runs; the clamped window's 0 keV bin stays empty.
    Specimen3 mixed({{{13, 0.5}, {29, 0.5}}});
    XRayDetector fine;
    // With 1300 eV of noise, aluminium's Ka1 window stays clamped while a lowest limit below 8 keV
    // exists, so the 8 keV piece is counted.
    fine.noise_eV = 1300.0;
    windows.compute(fine, mixed.regions(), mixed.count());
    const LineWindows::ElementWindow& aluminium = windows.getElementWindow(0);
    ASSERT_EQ(aluminium.start_keV[kLineKa1], 0.0);
    ASSERT_LT(windows.getLowestWindowEnergy_keV(), 8.0);
    countPiece(windows, mixed.region(0), Piece(8.0), 10.0, stcVec<LineSegment>());
    // Bin 0 of the clamped window sits at 0 keV and stays empty, while bin 1 receives continuum.
    EXPECT_EQ(aluminium.stepGenerated[kLineKa1][0], 0.0);
    EXPECT_EQ(aluminium.generatedTotal[kLineKa1][0], 0.0);
    EXPECT_GT(aluminium.generatedTotal[kLineKa1][1], 0.0);
    // No bin, including the one at 0 keV, may become infinite or NaN.
    for (double v : aluminium.generatedTotal[kLineKa1]) EXPECT_TRUE(std::isfinite(v));
}

TEST(LineWindows, EmittedBinsAreAttenuatedAlongThePhotonPathAndTotalsGrow) {
    // Region 0 copper, region 1 without atoms, region 2 carbon.
    Specimen3 specimen({{{29, 1.0}}, {}, {{6, 1.0}}});
    LineWindows windows;
    windows.compute(XRayDetector(), specimen.regions(), specimen.count());
    // Elements in order of appearance: Cu, then C.
    ASSERT_EQ(windows.getElementAtoms(0).atoms[0]->getAtomicNumber(), 29.0);
    const Region& copper = specimen.region(0);
    const stcVec<LineSegment> path =
        photonPath({segment(0, 0.0, 100.0), segment(1, 100.0, 5000.0), segment(2, 5000.0, 5300.0)});
    const Piece piece(15.0);
    countPiece(windows, copper, piece, 10.0, path);
    const LineWindows::ElementWindow& record = windows.getElementWindow(0);
    const int bins = record.getBinCount(kLineKa1);
    // Samples every seventh bin of copper's Ka1 window.
    for (int k = 0; k < bins; k += 7) {
        SCOPED_TRACE(k);
        // Element 0 is copper, so entry [0] of the tables for regions 0 and 2 holds each region's
        // coefficient at copper's Ka1 bins.
        const double muCopper = windows.getAbsorptionTable(0)[0].line[kLineKa1][k];
        const double muCarbon = windows.getAbsorptionTable(2)[0].line[kLineKa1][k];
        ASSERT_GT(muCopper, 0.0);
        ASSERT_GT(muCarbon, 0.0);
        const double generated = record.stepGenerated[kLineKa1][k];
        ASSERT_GT(generated, 0.0);
        // Exponential attenuation over the lengths in each region, exp(-(100 mu_Cu + 300 mu_C)).
        // The tolerance scales with the generated value.
        const double expected = generated * std::exp(-(100.0 * muCopper + 300.0 * muCarbon));
        EXPECT_NEAR(record.stepEmitted[kLineKa1][k], expected, 1e-12 * generated);
        EXPECT_LT(record.stepEmitted[kLineKa1][k], generated);
        // After one piece the emitted total equals that piece's emitted step bins.
        EXPECT_DOUBLE_EQ(record.emittedTotal[kLineKa1][k], record.stepEmitted[kLineKa1][k]);
    }

    // A second, identical piece doubles the totals; its step bins are the piece's own.
    const double firstGenerated = record.generatedTotal[kLineKa1][3];
    const double firstEmitted = record.emittedTotal[kLineKa1][3];
    countPiece(windows, copper, piece, 10.0, path);
    EXPECT_DOUBLE_EQ(record.generatedTotal[kLineKa1][3], 2.0 * firstGenerated);
    EXPECT_DOUBLE_EQ(record.emittedTotal[kLineKa1][3], 2.0 * firstEmitted);
    // Step bins are overwritten per piece rather than accumulated.
    EXPECT_DOUBLE_EQ(record.stepGenerated[kLineKa1][3], firstGenerated);

    // A path through the atomless region only leaves the continuum as generated.
    countPiece(windows, copper, piece, 10.0, photonPath({segment(1, 0.0, 1e6)}));
    // The atomless region adds no absorption, so emitted equals generated exactly.
    EXPECT_EQ(record.stepEmitted[kLineKa1][3], record.stepGenerated[kLineKa1][3]);

    // Recomputing the windows empties the totals.
    windows.compute(XRayDetector(), specimen.regions(), specimen.count());
    // The recomputed windows start with every total at zero.
    EXPECT_EQ(sum(windows.getElementWindow(0).generatedTotal[kLineKa1]), 0.0);
}

TEST(LineWindows, NothingIsCountedInARegionWithoutAtomsOrBelowTheLowestWindow) {
    Specimen3 specimen({{{29, 1.0}}, {}});
    LineWindows windows;
    windows.compute(XRayDetector(), specimen.regions(), specimen.count());
    // Region 1 has no atoms, so this piece generates nothing.
    countPiece(windows, specimen.region(1), Piece(20.0), 10.0, stcVec<LineSegment>());
    // 0.99 times the lowest window energy puts the piece below every window start.
    countPiece(windows, specimen.region(0), Piece(windows.getLowestWindowEnergy_keV() * 0.99), 10.0,
               stcVec<LineSegment>());
    for (int line = 0; line < kNumberOfXrayLines; ++line) {
        EXPECT_EQ(sum(windows.getElementWindow(0).generatedTotal[line]), 0.0);
        EXPECT_EQ(sum(windows.getElementWindow(0).emittedTotal[line]), 0.0);
    }
}
