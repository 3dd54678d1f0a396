#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "DebugLog.h"
#include "models/Element.h"
#include "models/xray/MacChantler2005.h"
#include "models/xray/MacHeinrich.h"
#include "models/xray/MassAbsorptionCoefficient.h"
#include "models/xray/XrayLine.h"

namespace {

std::string logText() {
    std::ifstream log(getLogFilename(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
}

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
    EXPECT_EQ(MacHenke_cm2_g(8.0, 0.0), 0.0);
    EXPECT_EQ(MacHenke_cm2_g(8.0, 93.0), 0.0);
    EXPECT_EQ(MacHenke_cm2_g(8.0, std::nan("")), 0.0);
    EXPECT_NE(logText().find("No data for atomic number 93\n"), std::string::npos);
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

}  // namespace
