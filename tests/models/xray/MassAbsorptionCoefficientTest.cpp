#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "DebugLog.h"
#include "models/Element.h"
#include "models/xray/EdgeEnergy.h"
#include "models/xray/MacChantler2005.h"
#include "models/xray/MacHeinrich.h"
#include "models/xray/MassAbsorptionCoefficient.h"
#include "models/xray/XrayLine.h"
#include "models/xray/XraySubshell.h"

namespace {

// Restores the process-wide model number however the test ends.
struct MacModelGuard {
    MACSOURCE saved = getMacModel();
    ~MacModelGuard() { setMacModel(saved); }
};

TEST(MassAbsorptionCoefficient, DispatchFollowsTheProcessWideModel) {
    MacModelGuard guard;
    EXPECT_EQ(getMacModel(), kMacSourceChantler2005);
    const double chantler = getMacChantler2005().computeMac_cm2_g(8.047, 29);
    EXPECT_GT(chantler, 0.0);
    EXPECT_EQ(Mac_cm2_g(8.047, 29.0), chantler);

    setMacModel(kMacSourceHenke);
    EXPECT_EQ(Mac_cm2_g(8.047, 29.0), MacHenke_cm2_g(8.047, 29.0));
    setMacModel(kMacSourceHeinrichData);
    EXPECT_EQ(Mac_cm2_g(8.047, 29.0), MacHeinrichData_cm2_g(8.047, 29.0));
    setMacModel(kMacSourceHeinrichParameters);
    EXPECT_EQ(Mac_cm2_g(8.047, 29.0), MacHeinrichParameters_cm2_g(8.047, 29.0));
    for (MACSOURCE other : {4, -1}) {
        setMacModel(other);
        EXPECT_EQ(getMacModel(), other);
        EXPECT_EQ(Mac_cm2_g(8.047, 29.0), 0.0);
    }
    EXPECT_EQ(getMacChantler2005().getDataFilepath(),
              std::filesystem::current_path() / "data" / "chantler2005" / "FFastMAC.csv");
}

TEST(MassAbsorptionCoefficient, HenkeFirstLookUpFromSeveralThreads) {
    std::vector<double> values(4, 0.0);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < values.size(); ++i) {
        threads.emplace_back([&values, i] { values[i] = MacHenke_cm2_g(8.047, 29.0); });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_NEAR(values[0], 50.0, 1.5);
    for (double value : values) EXPECT_EQ(value, values[0]);
}

TEST(MassAbsorptionCoefficient, HenkeOutsideItsElements) {
    LogCapture log;
    EXPECT_EQ(MacHenke_cm2_g(8.0, 0.0), 0.0);
    EXPECT_EQ(MacHenke_cm2_g(8.0, 93.0), 0.0);
    EXPECT_EQ(MacHenke_cm2_g(8.0, std::nan("")), 0.0);
    EXPECT_TRUE(log.contains("No data for atomic number 93\n"));
    EXPECT_GT(MacHenke_cm2_g(8.0, 92.0), 0.0);
    EXPECT_GT(MacHenke_cm2_g(8.0, 1.0), 0.0);
}

TEST(MassAbsorptionCoefficient, DataAvailability) {
    std::filesystem::path missing = "x";
    for (MACSOURCE model :
         {kMacSourceHenke, kMacSourceHeinrichData, kMacSourceHeinrichParameters, kMacSourceChantler2005}) {
        SCOPED_TRACE(model);
        EXPECT_TRUE(isMacDataAvailable(model, &missing));
        EXPECT_TRUE(missing.empty());
    }
    EXPECT_FALSE(isMacDataAvailable(4, &missing));
    EXPECT_TRUE(missing.empty());
}

// The elements a run takes with each source: every source's last element and the first beyond it,
// the beam energy against the K edges of Np to Cm in Heinrich's 1987 parameterisation (above which it
// has no sound coefficients), and the first offending element in region and list order.
TEST(MassAbsorptionCoefficient, ElementsBeyondTheAbsorptionData) {
    using Regions = std::vector<std::vector<double>>;
    const auto none = MacElementProblem::kNone;
    const auto beyond = MacElementProblem::kBeyondData;
    const auto above = MacElementProblem::kBeamAboveData;
    const struct {
        const char* name;
        MACSOURCE model;
        double energy_keV;
        Regions regions;
        MacElementProblem::Kind kind;
        int region, atom;
        double z;
    } cases[] = {
        {"HenkeUranium", kMacSourceHenke, 20.0, {{29, 92}}, none, -1, -1, 0},
        {"HenkeNeptunium", kMacSourceHenke, 20.0, {{29, 93}}, beyond, 0, 1, 93},
        {"Heinrich1966Astatine", kMacSourceHeinrichData, 200.0, {{85}}, none, -1, -1, 0},
        {"Heinrich1966Radon", kMacSourceHeinrichData, 20.0, {{29}, {86}}, beyond, 1, 0, 86},
        {"ChantlerUranium", kMacSourceChantler2005, 500.0, {{92}}, none, -1, -1, 0},
        {"ChantlerNeptunium", kMacSourceChantler2005, 20.0, {{29, 93}}, beyond, 0, 1, 93},
        {"Heinrich1987CuriumBelowItsEdge", kMacSourceHeinrichParameters, 128.08, {{96}}, none, -1, -1, 0},
        {"Heinrich1987CuriumAboveItsEdge", kMacSourceHeinrichParameters, 128.09, {{96}}, above, 0, 0, 96},
        {"Heinrich1987NeptuniumEdge", kMacSourceHeinrichParameters, 118.66, {{29, 93}}, none, -1, -1, 0},
        {"Heinrich1987AboveNeptunium", kMacSourceHeinrichParameters, 118.67, {{29, 93}}, above, 0, 1, 93},
        // Uranium has stand-ins above its K edge.
        {"Heinrich1987UraniumAtAnyEnergy", kMacSourceHeinrichParameters, 1000.0, {{92}}, none, -1, -1, 0},
        // Region 0 without elements; the first element in order, whichever its kind.
        {"FirstInOrder", kMacSourceHeinrichParameters, 125.0, {{}, {29, 94}, {93}}, above, 1, 1, 94},
        {"FirstInOrderChantler", kMacSourceChantler2005, 20.0, {{29}, {29}, {96, 93}}, beyond, 2, 0, 96},
        {"NoElements", kMacSourceChantler2005, 20.0, {{}, {}}, none, -1, -1, 0},
        // A number that names no source is refused apart.
        {"NoSource", 7, 20.0, {{29}}, none, -1, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MacElementProblem problem = findElementBeyondMacData(c.model, c.energy_keV, c.regions);
        EXPECT_EQ(problem.kind, c.kind);
        EXPECT_EQ(problem.found(), c.kind != none);
        EXPECT_EQ(problem.region, c.region);
        EXPECT_EQ(problem.atom, c.atom);
        EXPECT_EQ(problem.atomicNumber, c.z);
    }
}

// The absorber and emitter pairs of Heinrich's fixed values: Chantler and Henke agree with each
// other and with Heinrich's 1987 parameterisation within 15 %. Cu L-alpha in copper lies just below
// the Cu L3 edge, where the tables differ by about 40 %.
TEST(MassAbsorptionCoefficient, SourcesAgreeOnHeinrichsPairs) {
    struct Pair {
        int absorber, emitter;
        XrayLine line;
    };
    const Pair pairs[] = {
        {13, 13, kLineKa1}, {13, 28, kLineKa1}, {13, 28, kLineLa}, {28, 13, kLineKa1}, {28, 28, kLineKa1},
        {28, 28, kLineLa},  {29, 29, kLineKa1}, {29, 29, kLineLa}, {29, 47, kLineLa},  {29, 79, kLineLa},
        {29, 79, kLineMa},  {47, 29, kLineKa1}, {47, 29, kLineLa}, {47, 47, kLineLa},  {47, 79, kLineLa},
        {47, 79, kLineMa},  {79, 29, kLineKa1}, {79, 29, kLineLa}, {79, 47, kLineLa},  {79, 79, kLineLa},
        {79, 79, kLineMa},
    };
    for (const Pair& p : pairs) {
        const double energy = getXrayLineEnergy_keV(p.emitter, p.line);
        SCOPED_TRACE(getElementSymbol(p.emitter) + " line " + std::to_string(p.line) + " in " +
                     getElementSymbol(p.absorber));
        const double chantler = getMacChantler2005().computeMac_cm2_g(energy, p.absorber);
        const double henke = MacHenke_cm2_g(energy, p.absorber);
        const double heinrich = MacHeinrichParameters_cm2_g(energy, p.absorber);
        const bool copperL = p.emitter == 29 && p.line == kLineLa;
        const double bound = copperL && p.absorber == 29 ? 0.5 : 0.15;
        // Cu L-alpha in gold: Henke's f2 gives 6160 cm2/g, Chantler 5040 (Heinrich 5835 between them).
        EXPECT_NEAR(henke / chantler, 1.0, copperL && p.absorber == 79 ? 0.25 : bound);
        EXPECT_NEAR(chantler / heinrich, 1.0, bound);
        EXPECT_NEAR(henke / heinrich, 1.0, bound);
        EXPECT_GT(MacHeinrichData_cm2_g(energy, p.absorber), 0.0);
    }
    const double cuKa = getXrayLineEnergy_keV(29, kLineKa1);
    EXPECT_NEAR(getMacChantler2005().computeMac_cm2_g(cuKa, 29), 50.0, 1.5);
    EXPECT_NEAR(MacHenke_cm2_g(cuKa, 29.0), 50.0, 1.5);
    EXPECT_EQ(MacHeinrichData_cm2_g(cuKa, 29.0), 52.4);
}

// Every source, over its elements and from 10 eV to 100 keV: an absorption factor exp(-mu x) needs
// a coefficient that is finite and not negative.
TEST(MassAbsorptionCoefficient, FiniteAndNotNegativeOverTheGrid) {
    struct Source {
        const char* name;
        double (*mac)(double, double);
        int lastZ;
    };
    const Source sources[] = {
        {"Henke", MacHenke_cm2_g, 92},
        {"Heinrich 1966", MacHeinrichData_cm2_g, 92},
        {"Heinrich 1987", MacHeinrichParameters_cm2_g, 96},
        {"Chantler",
         [](double e, double z) { return getMacChantler2005().computeMac_cm2_g(e, static_cast<int>(z)); },
         92},
    };
    const int points = 400;  // 10 eV to 100 keV, log-spaced
    for (const Source& source : sources) {
        int bad = 0;
        for (int z = 1; z <= source.lastZ; ++z) {
            for (int i = 0; i < points; ++i) {
                const double e = 0.010 * std::pow(10.0, 4.0 * i / (points - 1));
                const double mac = source.mac(e, z);
                if (!(std::isfinite(mac) && mac >= 0.0) && bad++ < 5) {
                    ADD_FAILURE() << source.name << ": Z " << z << " at " << e << " keV gives " << mac;
                }
            }
        }
        EXPECT_EQ(bad, 0) << source.name;
    }
}

// Heinrich 1987 for heavy absorbers: with Heinrich's own K-interval forms Sn joins Chantler's table
// (the light-element polynomials gave -3e31 cm2/g), and curium, with the K edge of the ionisation
// table, follows americium (whose edge table also stops after L1) instead of the K law.
TEST(MassAbsorptionCoefficient, Heinrich1987HeavyAbsorbersFollowTheTables) {
    EXPECT_NEAR(MacHeinrichParameters_cm2_g(29.5, 50) / getMacChantler2005().computeMac_cm2_g(29.5, 50), 1.0,
                0.2);
    EXPECT_NEAR(MacHeinrichParameters_cm2_g(10.0, 96) / MacHeinrichParameters_cm2_g(10.0, 95), 1.0, 0.3);
}

TEST(MassAbsorptionCoefficient, OneWarningPerSourceAndElementForABadValue) {
    LogCapture log;
    EXPECT_EQ(acceptedMac_cm2_g(-5.0, kMacSourceHeinrichParameters, 95.0), 0.0);
    EXPECT_EQ(acceptedMac_cm2_g(std::nan(""), kMacSourceHeinrichParameters, 95.0), 0.0);
    EXPECT_EQ(acceptedMac_cm2_g(HUGE_VAL, kMacSourceHenke, 95.0), 0.0);
    EXPECT_EQ(acceptedMac_cm2_g(12.5, kMacSourceHenke, 95.0), 12.5);
    const std::string text = log.text();
    const std::string record = "gives -5 cm2/g for atomic number 95";
    EXPECT_NE(text.find("MAC model 2 " + record), std::string::npos) << text;
    EXPECT_EQ(text.find("MAC model 2 gives nan"), std::string::npos) << text;  // already warned for (2, Am)
    EXPECT_NE(text.find("MAC model 0 gives inf cm2/g for atomic number 95"), std::string::npos) << text;
}

// Below the K edge of the light absorbers Heinrich's 1966 scheme had the law beyond the edge; the
// stand-in interval brings the two lines that matter in light-element analysis within 15 % of
// Chantler's table.
TEST(MassAbsorptionCoefficient, Heinrich1966BelowTheKEdgeOfLightAbsorbers) {
    struct Case {
        int emitter, absorber;
    };
    for (const Case c : {Case{6, 6}, Case{7, 8}}) {
        const double energy = getXrayLineEnergy_keV(c.emitter, kLineKa1);
        SCOPED_TRACE(getElementSymbol(c.emitter) + " K-alpha in " + getElementSymbol(c.absorber));
        const double chantler = getMacChantler2005().computeMac_cm2_g(energy, c.absorber);
        EXPECT_NEAR(MacHeinrichData_cm2_g(energy, c.absorber) / chantler, 1.0, 0.15) << chantler;
    }
}

// From Ca to Ge the 1966 scheme lacks the intervals below the L edges (all of them below Cu, L2 and
// L3 below Zn, L3 below As), and the law above the edges gave the light-element lines 5 to 20 times
// Chantler's value: carbon in steel emitted almost no C K-alpha.
TEST(MassAbsorptionCoefficient, Heinrich1966BelowTheLEdgesOfCaToGe) {
    struct Case {
        int emitter, absorber;
    };
    for (const Case c : {Case{6, 26}, Case{8, 26}, Case{6, 20}, Case{7, 22}, Case{8, 29}}) {
        const double energy = getXrayLineEnergy_keV(c.emitter, kLineKa1);
        SCOPED_TRACE(getElementSymbol(c.emitter) + " K-alpha in " + getElementSymbol(c.absorber));
        const double chantler = getMacChantler2005().computeMac_cm2_g(energy, c.absorber);
        EXPECT_NEAR(MacHeinrichData_cm2_g(energy, c.absorber) / chantler, 1.0, 0.15) << chantler;
    }
    // Every K-alpha line from B to F below the L3 edge of an absorber in that range.
    int checked = 0;
    for (int absorber = 20; absorber <= 32; ++absorber) {
        for (int emitter = 5; emitter <= 9; ++emitter) {
            const double energy = getXrayLineEnergy_keV(emitter, kLineKa1);
            if (1000.0 * energy >= getEdgeEnergy<kSubshellL3>(absorber)) continue;
            SCOPED_TRACE(getElementSymbol(emitter) + " K-alpha in " + getElementSymbol(absorber));
            const double chantler = getMacChantler2005().computeMac_cm2_g(energy, absorber);
            EXPECT_NEAR(MacHeinrichData_cm2_g(energy, absorber) / chantler, 1.0, 0.2) << chantler;
            ++checked;
        }
    }
    EXPECT_GT(checked, 40);
}

}  // namespace
