/*
 * Tests the per-atom X-ray tallies. They are set up from an element's ionization energies at a
 * beam energy, and they keep only the subshells and lines that are present. Absent or out-of-range
 * indices raise exact error messages. The tallies are filled by a fixed per-step call sequence,
 * then normalized, denormalized, cleared and copied. The helpers build the tallies the same way
 * each time and run one step with known vacancy counts, so each expected intensity can be worked
 * out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../models/xray/ExpectInvalidArgument.h"
#include "geometry/AtomXrayResults.h"
#include "models/xray/FluorescenceYield.h"
#include "models/xray/IonizationEnergyElements.h"
#include "models/xray/XrayLine.h"

namespace {

// Line factors are fluorescence yield times line weight divided by this value, as the copper test
// checks.
constexpr double kFourPi = 12.566370614359172;

// The tallies of an element as an atom sets them up for a run at E0.
AtomXrayResults setUp(int Z, double E0) {
    AtomXrayResults r;
    // The energies of subshell indices 0, 3 and 8 are passed; a subshell whose energy exceeds E0
    // is left absent, as the copper-at-5-keV and gold-at-10-keV cases show.
    r.initializeSubshells(E0, getIonizationEnergy_keV(Z, 0), getIonizationEnergy_keV(Z, 3),
                          getIonizationEnergy_keV(Z, 8));
    // Line factors need the subshells first: a line is kept only if its subshell is present and
    // the element has an energy for it.
    r.initializeLineFactors(E0, Z);
    return r;
}

std::vector<int> items(const XrayLineSet& s) {
    return std::vector<int>(s.begin(), s.end());
}
std::vector<int> items(const XraySubshellSet& s) {
    return std::vector<int>(s.begin(), s.end());
}

// One step of the transport's sequence with the given primary vacancies per present subshell.
void step(AtomXrayResults& r, double vacancies, XrayLineValues& factors) {
    // The step vacancies are zeroed first so that only this step's vacancies reach the totals in
    // accumulateVacancies.
    r.resetStepVacancies();
    // Scaling by s + 1 gives each present subshell a distinct count, e.g. vacancies 2 gives
    // subshell 0 two and subshell 3 eight, so a wrong subshell-to-line mapping shows in the
    // expected values.
    for (int s : r.getSubshells()) r.setPrimaryVacancies(s, vacancies * (s + 1));
    r.computeVacancies();
    r.computeGeneratedIntensities();
    // The factors map is passed by reference because emitted intensities add a 0 entry for each
    // present line missing from it.
    r.computeEmittedIntensities(factors);
    r.accumulateVacancies();
}

}  // namespace

TEST(XrayIndexTable, SetKeepsAscendingOrderAndRefusesOutOfRange) {
    XraySubshellSet s;
    // insert returns true for the duplicate 3 as well, so its result reports an accepted index,
    // not a new one.
    for (int i : {8, 0, 3, 3}) EXPECT_TRUE(s.insert(i));
    EXPECT_FALSE(s.insert(25));
    EXPECT_FALSE(s.insert(-1));
    EXPECT_EQ(items(s), (std::vector<int>{0, 3, 8}));
    EXPECT_TRUE(s.contains(3));
    EXPECT_FALSE(s.contains(4));
    EXPECT_FALSE(s.contains(99));
    s.clear();
    EXPECT_TRUE(s.empty());
    EXPECT_FALSE(s.contains(0));

    // The line map refuses 9 while the subshell set accepts 8, so the two tables have their own
    // ranges.
    XrayLineValues m;
    EXPECT_FALSE(m.contains(2));
    // Unlike get, the subscript operator inserts the key, which is why contains turns true on the
    // next line.
    EXPECT_EQ(m[2], 0.0);  // the subscript creates a 0 entry
    EXPECT_TRUE(m.contains(2));
    EXPECT_FALSE(m.set(9, 1.0));
    EXPECT_FALSE(m.contains(9));
    // get on a refused or absent key returns 0 without inserting it.
    EXPECT_EQ(m.get(9), 0.0);
}

TEST(AtomXrayResults, CopperAt20keVHoldsKAndLButNoM) {
    const AtomXrayResults r = setUp(29, 20.0);
    EXPECT_TRUE(r.hasShell(0));
    EXPECT_TRUE(r.hasShell(1));
    EXPECT_FALSE(r.hasShell(2));  // copper has no M5 ionisation energy
    // Subshell 8 is absent for copper, so only 0 and 3 remain.
    EXPECT_EQ(items(r.getSubshells()), (std::vector<int>{0, 3}));
    // Kb2, Lb2, Lg have no energy for copper; Ma has none either.
    EXPECT_EQ(items(r.getLines()), (std::vector<int>{0, 1, 2, 4, 5}));
    EXPECT_DOUBLE_EQ(r.getLineFactors().get(0),
                     getFluorescenceYield(29, 0) * getXrayLineWeight(29, kLineKa1) / kFourPi);
    EXPECT_DOUBLE_EQ(r.getLineFactors().get(4),
                     getFluorescenceYield(29, 3) * getXrayLineWeight(29, kLineLa) / kFourPi);
    for (int line : r.getLines()) {
        EXPECT_EQ(r.getGeneratedIntensity(line), 0.0);
        EXPECT_EQ(r.getEmittedIntensity(line), 0.0);
        EXPECT_DOUBLE_EQ(AtomXrayResults::computeLineFactor(29, line, line < 4 ? 0 : 1),
                         r.getLineFactors().get(line));
    }
    // Totals exist for present subshells from set-up, with zero values before any step.
    EXPECT_EQ(r.getTotalVacancies().get(0), 0.0);
    EXPECT_TRUE(r.getTotalPrimaryVacancies().contains(3));
}

TEST(AtomXrayResults, BelowTheKEdgeTheKShellIsAbsentAndTheFourMessagesAreExact) {
    AtomXrayResults r = setUp(29, 5.0);  // copper K edge 8.98 keV
    EXPECT_FALSE(r.hasShell(0));
    EXPECT_FALSE(r.hasSubshell(0));
    EXPECT_EQ(items(r.getLines()), (std::vector<int>{4, 5}));
    r.resetStepVacancies();
    // Each of the four messages is compared exactly; indices outside the range (-1, 9, 25) raise
    // the same message as absent ones.
    expectInvalidArgument([&] { r.setPrimaryVacancies(0, 1.0); }, "No primary vacancies for this subshell.");
    expectInvalidArgument([&] { r.getGeneratedIntensity(0); }, "No intensity for this line.");
    expectInvalidArgument([&] { r.getEmittedIntensity(0); }, "No vacancies for this line.");
    // Subshell 1 is none of 0, 3 or 8, so it has no line list.
    expectInvalidArgument([&] { r.getLinesOfSubshell(1); }, "No Lines for this subshell.");
    expectInvalidArgument([&] { r.getGeneratedIntensity(-1); }, "No intensity for this line.");
    expectInvalidArgument([&] { r.getEmittedIntensity(9); }, "No vacancies for this line.");
    expectInvalidArgument([&] { r.setPrimaryVacancies(25, 1.0); }, "No primary vacancies for this subshell.");

    // L3 above E0: gold at 10 keV holds M5 only.
    AtomXrayResults gold = setUp(79, 10.0);
    // Gold's L3 energy is above 10 keV, so only subshell 8 remains and subshell 3 must be refused.
    EXPECT_EQ(items(gold.getSubshells()), (std::vector<int>{8}));
    gold.resetStepVacancies();
    expectInvalidArgument([&] { gold.setPrimaryVacancies(3, 1.0); },
                          "No primary vacancies for this subshell.");

    // Nothing changed by the failed calls.
    XrayLineValues factors;
    step(r, 2.0, factors);
    EXPECT_DOUBLE_EQ(r.getGeneratedIntensity(4), 2.0 * 4 * r.getLineFactors().get(4));
}

TEST(AtomXrayResults, LineWithoutEnergyGetsNoFactorEvenWithItsSubshellPresent) {
    const AtomXrayResults sodium = setUp(11, 20.0);
    EXPECT_TRUE(sodium.hasSubshell(0));
    EXPECT_EQ(items(sodium.getLines()), (std::vector<int>{0, 1}));
    EXPECT_FALSE(sodium.getLineFactors().contains(2));
    EXPECT_FALSE(sodium.getTotalGeneratedIntensities().contains(2));
}

TEST(AtomXrayResults, StepSequenceAccumulatesAndNormalizes) {
    AtomXrayResults r = setUp(29, 20.0);
    XrayLineValues factors;
    factors.set(0, 0.5);
    factors.set(4, 0.25);  // the other present lines are missing and must emit 0
    step(r, 1.0, factors);
    step(r, 3.0, factors);
    for (int line : {1, 2, 5}) {
        EXPECT_TRUE(factors.contains(line)) << line;
        EXPECT_EQ(factors.get(line), 0.0) << line;
    }
    const double kVac = 1.0 + 3.0, lVac = (1.0 + 3.0) * 4;  // subshell s gets vacancies x (s + 1)
    EXPECT_DOUBLE_EQ(r.getTotalPrimaryVacancies().get(0), kVac);
    EXPECT_DOUBLE_EQ(r.getTotalVacancies().get(3), lVac);
    // Step vacancies hold only the last step: 3 x 4 = 12, while the total holds 16.
    EXPECT_DOUBLE_EQ(r.getStepVacancies().get(3), 3.0 * 4);
    const double fKa1 = r.getLineFactors().get(0), fLa = r.getLineFactors().get(4);
    EXPECT_DOUBLE_EQ(r.getGeneratedIntensity(0), kVac * fKa1);
    EXPECT_DOUBLE_EQ(r.getEmittedIntensity(0), 0.5 * kVac * fKa1);
    EXPECT_DOUBLE_EQ(r.getGeneratedIntensity(4), lVac * fLa);
    EXPECT_DOUBLE_EQ(r.getEmittedIntensity(4), 0.25 * lVac * fLa);
    EXPECT_EQ(r.getEmittedIntensity(1), 0.0);
    // A line generates intensity whatever the emission factor; only its emitted value is zero.
    EXPECT_GT(r.getGeneratedIntensity(1), 0.0);

    const AtomXrayResults before = r;
    // normalize divides the running totals by the count and leaves line factors and step values as
    // they were.
    r.normalize(4);
    for (int line : r.getLines()) {
        EXPECT_DOUBLE_EQ(r.getGeneratedIntensity(line), before.getGeneratedIntensity(line) / 4) << line;
        EXPECT_DOUBLE_EQ(r.getEmittedIntensity(line), before.getEmittedIntensity(line) / 4) << line;
        EXPECT_EQ(r.getLineFactors().get(line), before.getLineFactors().get(line));
        EXPECT_EQ(r.getStepGeneratedIntensities().get(line), before.getStepGeneratedIntensities().get(line));
    }
    for (int s : r.getSubshells()) {
        EXPECT_DOUBLE_EQ(r.getTotalPrimaryVacancies().get(s), before.getTotalPrimaryVacancies().get(s) / 4);
        EXPECT_DOUBLE_EQ(r.getTotalVacancies().get(s), before.getTotalVacancies().get(s) / 4);
        EXPECT_EQ(r.getStepVacancies().get(s), before.getStepVacancies().get(s));
    }

    // No electron: nothing divided, nothing infinite.
    const AtomXrayResults normalized = r;
    r.normalize(0);
    for (int line : r.getLines()) {
        EXPECT_TRUE(std::isfinite(r.getGeneratedIntensity(line)));
        EXPECT_EQ(r.getGeneratedIntensity(line), normalized.getGeneratedIntensity(line));
    }

    // A continued run takes the raw totals back before adding to them.
    r.denormalize(4);
    for (int line : r.getLines()) {
        EXPECT_DOUBLE_EQ(r.getGeneratedIntensity(line), before.getGeneratedIntensity(line)) << line;
        EXPECT_DOUBLE_EQ(r.getEmittedIntensity(line), before.getEmittedIntensity(line)) << line;
    }
    for (int s : r.getSubshells())
        EXPECT_DOUBLE_EQ(r.getTotalVacancies().get(s), before.getTotalVacancies().get(s));
    // A zero count leaves the totals as they are in this direction too.
    r.denormalize(0);
    for (int line : r.getLines())
        EXPECT_DOUBLE_EQ(r.getGeneratedIntensity(line), before.getGeneratedIntensity(line));
}

TEST(AtomXrayResults, ResetStepVacanciesZeroesEveryPresentSubshell) {
    // At 100 keV all three subshells of gold are present.
    AtomXrayResults r = setUp(79, 100.0);
    XrayLineValues factors;
    step(r, 2.0, factors);
    r.resetStepVacancies();
    EXPECT_EQ(r.getStepPrimaryVacancies().size(), 3);
    for (int s : {0, 3, 8}) {
        EXPECT_TRUE(r.getStepPrimaryVacancies().contains(s));
        EXPECT_EQ(r.getStepPrimaryVacancies().get(s), 0.0);
        EXPECT_EQ(r.getStepVacancies().get(s), 0.0);
    }
    // The reset touches only step values; totals from the earlier step remain.
    EXPECT_GT(r.getTotalVacancies().get(8), 0.0);
}

TEST(AtomXrayResults, AddLineTwiceKeepsTheSecondFactorAndRestartsTheTotals) {
    AtomXrayResults r = setUp(29, 20.0);
    XrayLineValues factors;
    factors.set(0, 1.0);
    step(r, 1.0, factors);
    ASSERT_GT(r.getGeneratedIntensity(0), 0.0);
    // Adding an existing line replaces its factor and restarts its generated and emitted totals at
    // zero.
    r.addLine(0, 0.125);
    EXPECT_EQ(r.getLineFactors().get(0), 0.125);
    EXPECT_EQ(r.getGeneratedIntensity(0), 0.0);
    EXPECT_EQ(r.getEmittedIntensity(0), 0.0);
    r.addLine(12, 1.0);  // outside the line numbering: ignored
    EXPECT_FALSE(r.hasLine(12));
    // The ignored index adds nothing, so copper keeps its five lines.
    EXPECT_EQ(r.getLines().size(), 5);
}

TEST(AtomXrayResults, ClearKeepsSubshellLinesAndResultVectors) {
    AtomXrayResults r = setUp(29, 20.0);
    r.getGeneratedIntensities().create(9);
    r.getGeneratedIntensities()[2] = 7.0;
    // clear empties the present subshells, lines and factors, but keeps the fixed subshell-to-line
    // table and any result vector already created, with its values.
    r.clear();
    EXPECT_TRUE(r.getLines().empty());
    EXPECT_TRUE(r.getSubshells().empty());
    EXPECT_FALSE(r.hasShell(0));
    EXPECT_EQ(r.getLineFactors().size(), 0);
    EXPECT_EQ(items(r.getLinesOfSubshell(0)), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(items(r.getLinesOfSubshell(3)), (std::vector<int>{4, 5, 6, 7}));
    EXPECT_EQ(items(r.getLinesOfSubshell(8)), (std::vector<int>{8}));
    ASSERT_EQ(r.getGeneratedIntensities().length(), 9);
    EXPECT_EQ(r.getGeneratedIntensities()[2], 7.0);
}

TEST(AtomXrayResults, CopiesTakeTheTablesAndResultValuesOnlyIntoSizedVectors) {
    AtomXrayResults source = setUp(29, 20.0);
    XrayLineValues factors;
    step(source, 1.5, factors);
    source.getEmittedDetectedIntensities().create(9);
    source.getEmittedDetectedIntensities()[4] = 3.0;

    // Copy construction takes the tables and tallies, but the unsized detected vector stays at
    // length 0.
    const AtomXrayResults fresh(source);
    EXPECT_EQ(fresh.getLines(), source.getLines());
    EXPECT_EQ(fresh.getSubshells(), source.getSubshells());
    EXPECT_EQ(fresh.getGeneratedIntensity(4), source.getGeneratedIntensity(4));
    EXPECT_EQ(fresh.getEmittedDetectedIntensities().length(), 0);

    AtomXrayResults sized;
    sized.getEmittedDetectedIntensities().create(9);
    // Assignment into a target whose vector already has length 9 carries the values across.
    sized = source;
    EXPECT_EQ(sized.getEmittedDetectedIntensities()[4], 3.0);
    EXPECT_EQ(sized.getTotalVacancies().get(0), source.getTotalVacancies().get(0));
}
