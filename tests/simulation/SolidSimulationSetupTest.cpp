// Set-up of a run: the refusals of settings that would divide by zero or size nothing, the energy
// windows, the photon direction toward the detector, the electron count, and no file from a refused
// or silent run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <limits>
#include <memory>
#include <ostream>

#include "NeptuniumInCopper.h"
#include "Platform.h"
#include "SimulationCountEdges.h"
#include "TestFiles.h"
#include "models/xray/MacChantler2005.h"
#include "models/xray/MassAbsorptionCoefficient.h"
#include "options/SimulationParametersOptions.h"
#include "simulation/BulkSimulation.h"
#include "simulation/SolidSimulationTestAccess.h"

namespace {

constexpr double kDegree = 0.017453292519943295;

struct RefusalCase {
    const char* name;
    std::function<void(SolidSimulation&)> spoil;
    const char* reason;  // the start of the cause that set-up gives
    unsigned files;      // the parameter files it is about
};

class SetupRefusal : public ::testing::TestWithParam<RefusalCase> {
  protected:
    // A run of five electrons into the test's folder, spoiled by the case.
    std::unique_ptr<SolidSimulation> makeSpoiledRun() {
        RunSettings s;
        s.electrons = 5;
        s.baseFilename = (folder / "refused").string();
        auto simulation = makeSimulation(s);
        GetParam().spoil(*simulation);
        return simulation;
    }

    TestFolder folder;
};

// Failure reports name the case instead of dumping its bytes.
void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

TEST_P(SetupRefusal, RefusesAndWritesNothing) {
    auto simulation = makeSpoiledRun();
    EXPECT_FALSE(simulation->setupSimulation());
    EXPECT_FALSE(simulation->isSetUp());
    EXPECT_EQ(simulation->getSetupFailure().rfind(GetParam().reason, 0), 0u) << simulation->getSetupFailure();
    EXPECT_EQ(simulation->getSetupFailureFiles(), GetParam().files);
    EXPECT_TRUE(simulation->simulateElectron());  // nothing to simulate
    EXPECT_EQ(simulation->electronResults.collisionCount, 0u);
    EXPECT_TRUE(simulation->writeResults().ok());
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

// File > Read Simulation and Write Simulation ask the set rule: what set-up refuses in the settings
// they refuse at once, in set-up's words; only what lies with this computer (its memory, a data file
// missing here) is left to the run.
TEST_P(SetupRefusal, TheSetRuleRefusesItTooUnlessItLiesWithThisComputer) {
    auto simulation = makeSpoiledRun();
    const SolidSimulation::SetupProblem set = simulation->findSetProblem();
    const bool ofThisComputer = simulation->findSetupProblem().ofThisComputer;
    ASSERT_FALSE(simulation->setupSimulation());
    EXPECT_EQ(set.cause, ofThisComputer ? "" : simulation->getSetupFailure());
    EXPECT_EQ(set.files, ofThisComputer ? 0u : simulation->getSetupFailureFiles());
}

constexpr unsigned S = SolidSimulation::kSpecimenFile, D = SolidSimulation::kModelFile,
                   M = SolidSimulation::kMicroscopeFile, P = SolidSimulation::kParametersFile;

std::function<void(SolidSimulation&)> beam(MACSOURCE mac, double energy_keV) {
    return [=](SolidSimulation& s) {
        s.physicalModel.setXRayMassAbsorptionCoefficientModel(mac);
        s.microscope.incidentEnergy_keV = energy_keV;
    };
}

// Copper and an element of atomic number z, half and half, with Heinrich's 1987 parameterisation.
std::function<void(SolidSimulation&)> heinrich1987With(int z, double energy_keV) {
    return [=](SolidSimulation& s) {
        beam(kMacSourceHeinrichParameters, energy_keV)(s);
        s.specimen.getRegion(0).getAtom(0).setMassFraction(0.5);
        s.specimen.getRegion(0).addElement(z, 0.5);
        s.specimen.getRegion(0).update();
    };
}

// Region `index` (made, of nickel, when the specimen lacks it) as a box whose minimum and maximum
// along `axis` are both `at`.
std::function<void(SolidSimulation&)> flatBox(int index, double stcPoint::*axis, double at) {
    return [=](SolidSimulation& s) {
        if (index >= s.specimen.getNumberOfRegions()) {
            s.specimen.addRegions(index + 1 - s.specimen.getNumberOfRegions());
            s.specimen.getRegion(index).addElement(28, 1.0);
            s.specimen.getRegion(index).update();
        }
        stcBox* box = s.specimen.getRegion(index).getVolume().getBox();
        box->min.*axis = box->max.*axis = at;
    };
}

const RefusalCase kRefusalCases[] = {
    {"NoElectron", [](SolidSimulation& s) { s.simulationParameters.numberElectrons = 0; },
     "ElectronNbr must be in [1, 4294967295], not 0", P},
    {"NoWindow", [](SolidSimulation& s) { s.simulationParameters.numberEnergyWindows = 0; },
     "WindowNbr must be at least 1, not 0", P},
    {"NoLayerX", [](SolidSimulation& s) { s.simulationParameters.numberLayersX = 0; }, "FilmNbrX must be", P},
    {"NoLayerY", [](SolidSimulation& s) { s.simulationParameters.numberLayersY = -1; },
     "FilmNbrY must be at least 1, not -1", P},
    {"NoLayerZ", [](SolidSimulation& s) { s.simulationParameters.numberLayersZ = 0; }, "FilmNbrZ must be", P},
    {"ZeroBeamEnergy", [](SolidSimulation& s) { s.microscope.incidentEnergy_keV = 0.0; },
     "BeamEnergy must be in [0.001, 1000], not 0", M},
    {"ZeroChannelWidth", [](SolidSimulation& s) { s.simulationParameters.energyChannelWidth_eV = 0.0; },
     "EnergyChannelWidth must be above 0 eV, not 0", P},
    {"BeamEnergyAboveTheHenkeTable",
     [](SolidSimulation& s) {
         s.physicalModel.setXRayMassAbsorptionCoefficientModel(kMacSourceHenke);
         s.microscope.incidentEnergy_keV = 30.001;
     },
     "BeamEnergy=30.001 is above 30 keV, the top of the Henke absorption table "
     "(XRayMassAbsorptionCoefficientModel=0); choose model 3 for higher energies",
     M | D},
    {"BeamEnergyAboveTheChantlerTable",
     [](SolidSimulation& s) {
         s.physicalModel.setXRayMassAbsorptionCoefficientModel(kMacSourceChantler2005);
         s.microscope.incidentEnergy_keV = 970.0;
         s.simulationParameters.energyChannelWidth_eV = 50.0;
     },
     "BeamEnergy=970 is above 966.26674 keV, the top of the Chantler absorption table "
     "(XRayMassAbsorptionCoefficientModel=3); choose model 1 for higher energies",
     M | D},
    // Above its K edge Heinrich's 1987 scheme is far too low for the heavy elements, and Chantler's
    // table, which stands in for it up to uranium, ends there.
    {"NeptuniumAboveItsKEdgeWithHeinrichs1987Parameterisation", heinrich1987With(93, 118.67),
     "region 0: AtomicNumber=93 (Np) takes beams only up to 118.66 keV with "
     "XRayMassAbsorptionCoefficientModel=2, not BeamEnergy=118.67: above its K edge Heinrich's 1987 "
     "absorption parameterisation has no sound coefficients for it",
     M | S | D},
    // The energy as the file gives it, however close to the top.
    {"BeamEnergyJustAboveTheChantlerTable",
     [](SolidSimulation& s) {
         s.physicalModel.setXRayMassAbsorptionCoefficientModel(kMacSourceChantler2005);
         s.microscope.incidentEnergy_keV = 966.2668;
         s.simulationParameters.energyChannelWidth_eV = 50.0;
     },
     "BeamEnergy=966.2668 is above 966.26674 keV", M | D},
    {"BeamEnergyOfAnUnsignedMinusOne",
     [](SolidSimulation& s) { s.microscope.incidentEnergy_keV = 4294967295.0; },
     "BeamEnergy must be in [0.001, 1000], not 4294967295", M},
    {"HugeBeamEnergy", [](SolidSimulation& s) { s.microscope.incidentEnergy_keV = 1e300; },
     "BeamEnergy must be in [0.001, 1000]", M},
    {"TinyChannelWidth", [](SolidSimulation& s) { s.simulationParameters.energyChannelWidth_eV = 1e-300; },
     "BeamEnergy * 1000 / EnergyChannelWidth, the channel count, must be in [1, 65536]", M | P},
    {"OneChannelTooMany",
     [](SolidSimulation& s) {
         s.microscope.incidentEnergy_keV = 20.0;
         s.simulationParameters.energyChannelWidth_eV = 20000.0 / 65536.0 * (1.0 - 1e-9);
     },
     "BeamEnergy * 1000 / EnergyChannelWidth, the channel count, must be in [1, 65536], not 65537 "
     "(BeamEnergy=20, EnergyChannelWidth=0.3051757809448242)",
     M | P},
    // A channel wider than the spectrum is centred beyond the beam energy, where the spectra are
    // extrapolated into infinities.
    {"LessThanOneChannel",
     [](SolidSimulation& s) {
         s.microscope.incidentEnergy_keV = 20.0;
         s.simulationParameters.energyChannelWidth_eV = 1e300;
     },
     "BeamEnergy * 1000 / EnergyChannelWidth, the channel count, must be in [1, 65536], not 2e-296 "
     "(BeamEnergy=20, EnergyChannelWidth=1e+300)",
     M | P},
    {"NoSuchInterpolation", [](SolidSimulation& s) { s.simulationParameters.spectraInterpolationType = 6; },
     "SpectraInterpolation must be in [0, 5], not 6", P},
    {"BaseNameWithoutAName", [](SolidSimulation& s) { s.simulationParameters.setBaseFilename("out/"); },
     "BaseFileName must end in a file name (as results/run), not out/", P},
    // Refused by the name and by how much, before any folder is made.
    {"BaseNameOfAFolderTooLong",
     [](SolidSimulation& s) {
         SimulationParameters& p = s.simulationParameters;
         p.setBaseFilename(platform::folderOfName(p.getBaseFilename()) + "/" + std::string(256, 'f') +
                           "/run");
     },
     "BaseFileName is too long: the folder name fffff", P},
    {"BaseNameTooLongForItsResultNames",
     [](SolidSimulation& s) {
         SimulationParameters& p = s.simulationParameters;
         p.setBaseFilename(p.getBaseFilename() + std::string(255 - 48 - 7 + 1, 'n'));
     },
     "BaseFileName is too long: the result file name refusednnnnn", P},
    {"CrystalOfCarbon",
     [](SolidSimulation& s) {
         XRayDetector& d = s.microscope.detector;
         d.setCrystal(6.0, d.crystalRadius_cm, d.crystalThickness_cm, d.crystalDistance_cm);
     },
     "DetectorCrystalAtom must be Si or Ge, the crystals the detector model computes, not 6", M},
    {"ZeroElasticScaling",
     [](SolidSimulation& s) { s.simulationParameters.setElasticCrossSectionScalingFactor(0.0); },
     "ElasticCrossSectionScalingFactor must be in [0.001, 1000], not 0", P},
    {"NanElasticScaling",
     [](SolidSimulation& s) { s.simulationParameters.setElasticCrossSectionScalingFactor(std::nan("")); },
     "ElasticCrossSectionScalingFactor must be in [0.001, 1000]", P},
    {"NegativeEnergyLossScaling",
     [](SolidSimulation& s) { s.simulationParameters.setEnergyLossScalingFactor(-1.0); },
     "EnergyLossScalingFactor must be in [0.001, 1000], not -1", P},
    {"ZeroWeightFractions",
     [](SolidSimulation& s) {
         for (int r = 0; r < s.specimen.getNumberOfRegions(); ++r) {
             Region& region = s.specimen.getRegion(r);
             for (int a = 0; a < region.getNumberOfAtoms(); ++a) region.getAtom(a).setMassFraction(0.0);
         }
     },
     "region 0: the WeightFraction of element 29 must be in (0, 1], not 0", S},
    {"FractionAboveOne", [](SolidSimulation& s) { s.specimen.getRegion(0).getAtom(0).setMassFraction(1.5); },
     "region 0: the WeightFraction of element 29 must be in (0, 1], not 1.5", S},
    // Each fraction is within (0, 1], their sum is not.
    {"FractionsAboveAWhole", [](SolidSimulation& s) { s.specimen.getRegion(0).addElement(30, 0.5); },
     "region 0: weight fractions sum to 1.5, more than 1.01", S},
    {"NoElements", [](SolidSimulation& s) { s.specimen.clearRegions(); },
     "no region of the specimen has elements", S},
    {"NeptuniumBeyondTheHenkeTable",
     [](SolidSimulation& s) {
         s.physicalModel.setXRayMassAbsorptionCoefficientModel(kMacSourceHenke);
         s.specimen.getRegion(0).getAtom(0).setMassFraction(0.5);
         s.specimen.getRegion(0).addElement(93, 0.5);
     },
     "region 0: AtomicNumber=93 is beyond the absorption data of XRayMassAbsorptionCoefficientModel=0 "
     "(elements 1 to 92)",
     S | D},
    {"RadonBeyondHeinrichs1966Table",
     [](SolidSimulation& s) {
         s.physicalModel.setXRayMassAbsorptionCoefficientModel(kMacSourceHeinrichData);
         s.specimen.getRegion(0).getAtom(0).setMassFraction(0.5);
         s.specimen.getRegion(0).addElement(86, 0.5);
     },
     "region 0: AtomicNumber=86 is beyond the absorption data of XRayMassAbsorptionCoefficientModel=1",
     S | D},
    {"UnknownMacSource", [](SolidSimulation& s) { s.physicalModel.setXRayMassAbsorptionCoefficientModel(7); },
     "XRayMassAbsorptionCoefficientModel=7 has no data", D},
    // A tilt toward the detector as large as its take-off angle leaves it no view of the surface.
    {"DetectorInTheSurfacePlane",
     [](SolidSimulation& s) {
         s.microscope.detector.takeOffAngle_rad = 40.0 * kDegree;
         s.microscope.detector.angles.second = 0.0;
         s.microscope.beamAngles.first = 40.0 * kDegree;
     },
     "DetectorTOA=40 with BeamTilt=40 and DetectorPitch=0 puts the detector in the plane of the specimen "
     "surface",
     M},
    // The refusal names what the size grows with: the electrons, the grid and the regions.
    {"TooManyVoxels",
     [](SolidSimulation& s) {
         s.simulationParameters.numberLayersX = s.simulationParameters.numberLayersY = 100000;
         s.simulationParameters.numberLayersZ = 100000;
     },
     "ElectronNbr=5 on a grid of FilmNbrX=100000 x FilmNbrY=100000 x FilmNbrZ=100000 voxels, WindowNbr=64, "
     "1 region with 1 element and 4000 spectrum channels need about ",
     P | S},
    {"TooManyElectronsForTheirGrid",
     [](SolidSimulation& s) {
         s.simulationParameters.numberElectrons = 4000000000u;
         s.simulationParameters.numberLayersX = s.simulationParameters.numberLayersY = 2048;
         s.simulationParameters.numberLayersZ = 2048;
         s.specimen.getRegion(0).getAtom(0).setMassFraction(0.5);
         s.specimen.getRegion(0).addElement(30, 0.5);
     },
     "ElectronNbr=4000000000 on a grid of FilmNbrX=2048 x FilmNbrY=2048 x FilmNbrZ=2048 voxels, "
     "WindowNbr=64, "
     "1 region with 2 elements and 4000 spectrum channels need about ",
     P | S},
    {"CylinderOfNoDirection",
     [](SolidSimulation& s) {
         qelVolume& volume = s.specimen.getRegion(0).getVolume();
         volume.setVolumeType(qelVolumeConvex::kCylinder);
         volume.getCylinder()->direction = {0.0, 0.0, 0.0};
     },
     "region 0: the cylinder direction (0, 0, 0) has no length", S},
    // A kind picked in the specimen dialog starts at its default size: a sphere of radius 0, a
    // cylinder of length -1 (no end along its axis). The specimen file could hold neither.
    {"SphereOfRadiusZero",
     [](SolidSimulation& s) { s.specimen.getRegion(0).getVolume().setVolumeType(qelVolumeConvex::kSphere); },
     "region 0: RegionParameters are not valid extents: the radius is not above 0", S},
    {"CylinderOfDefaultLength",
     [](SolidSimulation& s) {
         s.specimen.getRegion(0).getVolume().setVolumeType(qelVolumeConvex::kCylinder);
     },
     "region 0: RegionParameters are not valid extents: the length is not above 0", S},
    // A box of no width the file holds, but the voxel grid cannot.
    {"FlatBox",
     [](SolidSimulation& s) {
         qelVolume& volume = s.specimen.getRegion(0).getVolume();
         volume.setVolumeType(qelVolumeConvex::kBox);
         volume.getBox()->max.x = volume.getBox()->min.x;
     },
     "region 0: its volume has no extent along X", S},
    {"FlatBoxAlongY", flatBox(0, &stcPoint::y, 0.0), "region 0: its volume has no extent along Y", S},
    {"FlatBoxAlongZ", flatBox(0, &stcPoint::z, 0.0), "region 0: its volume has no extent along Z", S},
    {"FlatBoxBelowTheSurface", flatBox(0, &stcPoint::z, 5000.0), "region 0: its volume has no extent along Z",
     S},
    // A film of no thickness on a specimen of none: no volume for an electron to meet an atom in.
    {"FlatFilmOnAFlatSpecimen",
     [](SolidSimulation& s) {
         flatBox(0, &stcPoint::z, 0.0)(s);
         flatBox(1, &stcPoint::z, 0.0)(s);
     },
     "region 0: its volume has no extent along Z (RegionParameters), nor has that of any other region with "
     "elements",
     S},
};
INSTANTIATE_TEST_SUITE_P(Settings, SetupRefusal, ::testing::ValuesIn(kRefusalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The limits of the beam energy (by absorption source), the user density, the scaling factors and
// the mass-fraction sum: on each side of a bound, set-up refuses or the run goes through.
struct LimitCase {
    const char* name;
    std::function<void(SolidSimulation&)> set;
    const char* refusal;  // the start of set-up's cause; null: the run is set up and simulated
};

void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << c.name;
}

class SetupLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(SetupLimit, RefusesOnlyBeyondTheBound) {
    TestFolder folder;
    RunSettings s;
    s.electrons = 3;
    s.voxels = 8;
    s.baseFilename = (folder / "limit").string();
    auto simulation = makeSimulation(s);
    GetParam().set(*simulation);
    const bool setUp = simulation->setupSimulation();
    if (GetParam().refusal != nullptr) {
        EXPECT_FALSE(setUp);
        EXPECT_EQ(simulation->getSetupFailure().rfind(GetParam().refusal, 0), 0u)
            << simulation->getSetupFailure();
        return;
    }
    ASSERT_TRUE(setUp) << simulation->getSetupFailure();
    while (!simulation->simulateElectron()) {
    }
    simulation->normalizeResults();
    simulation->computeXrayResults();
    EXPECT_TRUE(std::isfinite(simulation->electronResults.backscatteringCoefficient));
    EXPECT_TRUE(std::isfinite(simulation->electronResults.absorbedEnergyRatio));
    EXPECT_TRUE(std::isfinite(simulation->specimen.getAbsorbedEnergy_keV()));
    EXPECT_TRUE(std::isfinite(simulation->electronResults.totalPathLength_A));
    EXPECT_GT(simulation->electronResults.collisionCount, 0u);
}

// With an extent, the region is a box that wide on either side of the beam and that deep: at the
// lowest densities the electrons cross a box of the default size without a collision.
std::function<void(SolidSimulation&)> userDensity(double density_g_cm3, double extent_A = 0.0) {
    return [=](SolidSimulation& s) {
        Region& region = s.specimen.getRegion(0);
        region.setUseUserDensity(true);
        region.setUserDensity_g_cm3(density_g_cm3);
        region.update();
        if (extent_A > 0.0) {
            region.getVolume().getBox()->min = {-extent_A, -extent_A, 0.0};
            region.getVolume().getBox()->max = {extent_A, extent_A, extent_A};
        }
    };
}

std::function<void(SolidSimulation&)> scaling(double elastic, double energyLoss) {
    return [=](SolidSimulation& s) {
        s.simulationParameters.setElasticCrossSectionScalingFactor(elastic);
        s.simulationParameters.setEnergyLossScalingFactor(energyLoss);
    };
}

// Copper, then zinc with the rest of the sum.
std::function<void(SolidSimulation&)> fractions(double copper, double zinc) {
    return [=](SolidSimulation& s) {
        Region& region = s.specimen.getRegion(0);
        region.getAtom(0).setMassFraction(copper);
        region.addElement(30, zinc);
        region.update();
    };
}

// Region 0 as a cylinder down from the surface, 10 um long and wide, along a direction that set-up
// makes unit: a volume that has extent, whatever the direction's length.
std::function<void(SolidSimulation&)> cylinderAlong(stcPoint direction) {
    return [=](SolidSimulation& s) {
        qelVolume& volume = s.specimen.getRegion(0).getVolume();
        volume.setVolumeType(qelVolumeConvex::kCylinder);
        stcCylinder* cylinder = volume.getCylinder();
        cylinder->origin = {0.0, 0.0, 0.0};
        cylinder->direction = direction;
        cylinder->length = 1e5;
        cylinder->radius = 1e5;
    };
}

const char* const kHenkeTop =
    "BeamEnergy=30.1 is above 30 keV, the top of the Henke absorption table "
    "(XRayMassAbsorptionCoefficientModel=0)";
const char* const kNeptuniumTop = "region 0: AtomicNumber=93 (Np) takes beams only up to 118.66 keV";
const char* const kDensityRange = "region 0: UserDefinedMassDensity must be in [1e-287, 100] g/cm3, not ";

const LimitCase kLimitCases[] = {
    {"Henke29_9", beam(kMacSourceHenke, 29.9), nullptr},
    {"Henke30", beam(kMacSourceHenke, 30.0), nullptr},
    {"Henke30_1", beam(kMacSourceHenke, 30.1), kHenkeTop},
    {"Henke40", beam(kMacSourceHenke, 40.0), "BeamEnergy=40 is above 30 keV"},
    {"Henke100", beam(kMacSourceHenke, 100.0), "BeamEnergy=100 is above 30 keV"},
    {"Heinrich1966_29_9", beam(kMacSourceHeinrichData, 29.9), nullptr},
    {"Heinrich1966_30", beam(kMacSourceHeinrichData, 30.0), nullptr},
    {"Heinrich1966_30_1", beam(kMacSourceHeinrichData, 30.1), nullptr},
    {"Heinrich1966_40", beam(kMacSourceHeinrichData, 40.0), nullptr},
    {"Heinrich1966_100", beam(kMacSourceHeinrichData, 100.0), nullptr},
    {"Heinrich1966_1000", beam(kMacSourceHeinrichData, 1000.0), "BeamEnergy * 1000 / EnergyChannelWidth"},
    {"Heinrich1966_1000_1", beam(kMacSourceHeinrichData, 1000.1), "BeamEnergy must be in [0.001, 1000], not"},
    {"Heinrich1987_29_9", beam(kMacSourceHeinrichParameters, 29.9), nullptr},
    {"Heinrich1987_30", beam(kMacSourceHeinrichParameters, 30.0), nullptr},
    {"Heinrich1987_30_1", beam(kMacSourceHeinrichParameters, 30.1), nullptr},
    {"Heinrich1987_35_98", beam(kMacSourceHeinrichParameters, 35.98), nullptr},
    {"Heinrich1987_36", beam(kMacSourceHeinrichParameters, 36.0), nullptr},
    {"Heinrich1987_100", beam(kMacSourceHeinrichParameters, 100.0), nullptr},
    {"Heinrich1987_1000", beam(kMacSourceHeinrichParameters, 1000.0),
     "BeamEnergy * 1000 / EnergyChannelWidth"},
    // Only an element without stand-ins above its K edge lowers the top, and only for its specimen.
    {"Heinrich1987Uranium200", heinrich1987With(92, 200.0), nullptr},
    {"Heinrich1987Neptunium118_66", heinrich1987With(93, 118.66), nullptr},
    {"Heinrich1987Neptunium118_67", heinrich1987With(93, 118.67), kNeptuniumTop},
    {"Heinrich1987Curium", heinrich1987With(96, 128.1),
     "region 0: AtomicNumber=96 (Cm) takes beams only up to 128.08 keV"},
    {"Heinrich1987_1000_1", beam(kMacSourceHeinrichParameters, 1000.1),
     "BeamEnergy must be in [0.001, 1000], not"},
    {"Chantler29_9", beam(kMacSourceChantler2005, 29.9), nullptr},
    {"Chantler30", beam(kMacSourceChantler2005, 30.0), nullptr},
    {"Chantler30_1", beam(kMacSourceChantler2005, 30.1), nullptr},
    {"Chantler40", beam(kMacSourceChantler2005, 40.0), nullptr},
    {"Chantler100", beam(kMacSourceChantler2005, 100.0), nullptr},
    {"DensityZero", userDensity(0.0), kDensityRange},
    {"DensityNegative", userDensity(-1.0), kDensityRange},
    {"DensityNan", userDensity(std::nan("")), kDensityRange},
    {"DensityBelowTheFloor", userDensity(9.99e-288, 8e307),
     "region 0: UserDefinedMassDensity must be in [1e-287, 100] g/cm3, not 9.99e-288"},
    {"DensityAtTheFloor", userDensity(1e-287, 8e307), nullptr},
    {"DensityOfAirAt1Pa", userDensity(1.2e-8, 8e307), nullptr},
    {"DensityAboveTheTop", userDensity(100.5), kDensityRange},
    {"DensityAtTheTop", userDensity(100.0), nullptr},
    {"ScalingTooSmall", scaling(1e-4, 1.0),
     "ElasticCrossSectionScalingFactor must be in [0.001, 1000], not 0.0001"},
    {"ScalingAtTheFloor", scaling(1e-3, 1e-3), nullptr},
    {"ScalingAtTheTop", scaling(1e3, 1e3), nullptr},
    {"ScalingTooLarge", scaling(1.0, 1e4), "EnergyLossScalingFactor must be in [0.001, 1000], not 10000"},
    {"ScalingVanishing", scaling(1e-300, 1.0), "ElasticCrossSectionScalingFactor must be in [0.001, 1000]"},
    {"FractionsRoundedAbove1", fractions(0.5001, 0.5), nullptr},
    {"FractionsSumTo1_01", fractions(0.51, 0.5), nullptr},
    {"FractionsSumTo1_02", fractions(0.52, 0.5), "region 0: weight fractions sum to 1.02, more than 1.01"},
    {"FractionsSumTo1_5", fractions(0.75, 0.75), "region 0: weight fractions sum to 1.5, more than 1.01"},
    // A film of no thickness beside a specimen of some, as a stored set switches a coating off: the
    // grid has the specimen's extent, and the film's elements meet no electron.
    {"FlatFilmAtTheSurface", flatBox(1, &stcPoint::z, 0.0), nullptr},
    {"FlatFilmInsideTheSpecimen", flatBox(1, &stcPoint::z, 1000.0), nullptr},
    {"FilmFlatAlongX", flatBox(1, &stcPoint::x, 0.0), nullptr},
    {"CylinderAlongAHugeDirection", cylinderAlong({0.0, 0.0, 1e300}), nullptr},
    {"CylinderAlongATinyDirection", cylinderAlong({0.0, 0.0, 1e-300}), nullptr},
};
INSTANTIATE_TEST_SUITE_P(Settings, SetupLimit, ::testing::ValuesIn(kLimitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// At the density floor, the longest path that set-up allows (the heaviest element of Heinrich's 1966
// data at the top beam energy, Bethe's loss scaled by a thousandth, in a region the electrons never
// leave) keeps a run of the most electrons a file can ask for finite; ten times lower would not.
TEST(SolidSimulationSetup, TheDensityFloorKeepsTheLongestRunFinite) {
    TestFolder folder;
    RunSettings s;
    s.atomicNumber = 85;
    s.energy_keV = 1000.0;
    s.electrons = 2;
    s.voxels = 8;
    s.baseFilename = (folder / "floor").string();
    auto simulation = makeSimulation(s);
    SolidSimulation& run = *simulation;
    run.physicalModel.setXRayMassAbsorptionCoefficientModel(kMacSourceHeinrichData);
    run.physicalModel.getRegionModels().getEnergyLossModel().getModelChoice().setModel(1);
    run.simulationParameters.energyChannelWidth_eV = 50.0;
    scaling(1e-3, 1e-3)(run);
    userDensity(Region::kUserDensityRange_g_cm3.minimum, 8e307)(run);
    run.specimen.getRegion(0).getVolume().getBox()->min.z = -8e307;
    ASSERT_TRUE(run.setupSimulation()) << run.getSetupFailure();
    while (!run.simulateElectron()) {
    }
    const double path_A = run.electronResults.totalPathLength_A / s.electrons;
    const double mostElectrons = std::numeric_limits<std::uint32_t>::max();
    EXPECT_TRUE(std::isfinite(path_A * mostElectrons)) << path_A;
    EXPECT_FALSE(std::isfinite(path_A * mostElectrons * 10.0)) << path_A;
}

// Fractions a little above a whole run as given, with a note in the debug log; a sum of 1 does not
// note anything.
TEST(SolidSimulationSetup, FractionsAboveAWholeAreNotedInTheLog) {
    for (const double zinc : {0.5001, 0.5}) {
        SCOPED_TRACE(zinc);
        TestFolder folder;
        RunSettings s;
        s.baseFilename = (folder / "brass").string();
        auto simulation = makeSimulation(s);
        fractions(0.5, zinc)(*simulation);
        LogCapture log;
        ASSERT_TRUE(simulation->setupSimulation()) << simulation->getSetupFailure();
        EXPECT_EQ(log.contains("region 0: weight fractions sum to 1.0001, used as given"), zinc > 0.5)
            << log.text();
    }
}

// The refusal told to the user names the files that hold the settings as the simulation file names
// them, and a file it has not named by its kind (settings made in the program's dialogs).
TEST(SolidSimulationSetup, DescribedRefusalNamesTheFilesOfTheSettings) {
    TestFolder folder;
    RunSettings s;
    s.baseFilename = (folder / "described").string();
    auto simulation = makeSimulation(s);
    const double width_eV = simulation->simulationParameters.energyChannelWidth_eV;
    simulation->simulationParameters.energyChannelWidth_eV = 1e-300;
    ASSERT_FALSE(simulation->setupSimulation());
    const std::string cause = simulation->getSetupFailure();
    EXPECT_EQ(simulation->describeSetupFailure(),
              "the microscope settings and the simulation-parameter settings: " + cause);
    simulation->simulationOptions.setMicroscopeFilename("beam.mic");
    simulation->simulationOptions.setParametersFilename("run.par");
    simulation->simulationOptions.setSpecimenFilename("unused.sam");
    EXPECT_EQ(simulation->describeSetupFailure(), "beam.mic and run.par: " + cause);

    simulation->simulationParameters.energyChannelWidth_eV = width_eV;
    ASSERT_TRUE(simulation->setupSimulation());
    EXPECT_EQ(simulation->describeSetupFailure(), "");
}

// A front end that refuses at read what a run would refuse leaves out what depends on this computer:
// the user may still lower the settings, or bring the data file.
// What a simulation-parameter file may hold is what set-up runs: the same edges accepted and refused
// (the Simulation Settings dialog takes the same table, qelSimulationDlgTest).
TEST(SolidSimulationSetup, ElectronAndPhotonCountsTakeTheReadersRange) {
    TestFolder folder;
    for (const CountEdge& edge : kCountEdges) {
        const std::string line = std::string(edge.key) + "=" + edge.text;
        SCOPED_TRACE(line);
        for (const char* version : {"Version=1.7.1\n", ""}) {  // the current format and the old one
            writeTextFile(folder / "run.par", version + line + "\n");
            SimulationParameters read;
            SimulationParametersOptions file(Version(1, 7, 1));
            file.setSimulationParameters(&read);
            file.read(folder / "run.par");
            EXPECT_EQ(file.isFileOk(), edge.accepted) << version << file.getFailureReason();
        }

        // Set-up sees only what the unsigned 32-bit field holds.
        const long long value = std::stoll(edge.text);
        if (value < 0 || value > std::numeric_limits<std::uint32_t>::max()) continue;
        RunSettings settings;
        auto simulation = makeSimulation(settings);
        SimulationParameters& p = simulation->simulationParameters;
        if (std::string(edge.key) == "ElectronNbr")
            p.numberElectrons = static_cast<std::uint32_t>(value);
        else
            p.numberPhotons = static_cast<std::uint32_t>(value);
        const std::string cause = simulation->findSetupProblem().cause;
        EXPECT_EQ(cause.empty(), edge.accepted) << cause;
    }
}

// A run of the most electrons a file can ask for counts to the last without wrapping around and
// normalises by it.
TEST(SolidSimulationSetup, TheLargestElectronCountEndsTheRunAtItsLastElectron) {
    TestFolder folder;
    RunSettings s;
    s.voxels = 8;
    s.baseFilename = (folder / "largest").string();
    auto simulation = makeSimulation(s);
    const std::uint32_t largest = std::numeric_limits<std::uint32_t>::max();
    simulation->simulationParameters.numberElectrons = largest;
    ASSERT_TRUE(simulation->setupSimulation()) << simulation->getSetupFailure();
    simulation->electron.electronNumber = largest - 2;
    EXPECT_FALSE(simulation->simulateElectron());
    EXPECT_TRUE(simulation->simulateElectron());
    EXPECT_EQ(simulation->getSimulatedElectronCount(), largest);
    EXPECT_TRUE(simulation->isCompleted());
    simulation->normalizeResults();
    EXPECT_TRUE(std::isfinite(simulation->electronResults.backscatteringCoefficient));
    EXPECT_GE(simulation->electronResults.backscatteringCoefficient, 0.0);
    EXPECT_LT(simulation->electronResults.backscatteringCoefficient, 1e-8);
}

TEST(SolidSimulationSetup, ProblemsOfThisComputerAreToldApart) {
    struct Case {
        const char* name;
        std::function<void(SolidSimulation&)> spoil;
        bool ofThisComputer;
    } const cases[] = {
        {"too little memory",
         [](SolidSimulation& s) {
             SimulationParameters& p = s.simulationParameters;
             p.numberLayersX = p.numberLayersY = p.numberLayersZ = 100000;
             p.numberElectrons = 4000000000u;
         },
         true},
        {"an absorption model without a table",
         [](SolidSimulation& s) { s.physicalModel.setXRayMassAbsorptionCoefficientModel(7); }, false},
        {"a channel width", [](SolidSimulation& s) { s.simulationParameters.energyChannelWidth_eV = 1e300; },
         false},
        // The file systems of this computer take it or not.
        {"a base name too long for its result names",
         [](SolidSimulation& s) { s.simulationParameters.setBaseFilename(std::string(300, 'n')); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunSettings s;
        auto simulation = makeSimulation(s);
        c.spoil(*simulation);
        const SolidSimulation::SetupProblem problem = simulation->findSetupProblem();
        EXPECT_FALSE(problem.cause.empty());
        EXPECT_EQ(problem.ofThisComputer, c.ofThisComputer) << problem.cause;
    }
}

namespace {

// With the Chantler table pointed at a file that does not exist: the set rule's and the run's
// causes for bulk copper and for copper with neptunium, which lies beyond the table. Returns what
// differs from what they should be, one line each. The table's folder holds a backslash, which a
// Windows name holds as its separator: the cause names it as it is.
std::string askTheRulesWithoutTheChantlerTable() {
    TestFolder folder;
    const std::filesystem::path missing = folder / "data\\chantler" / "FFastMAC.csv";
    getMacChantler2005().setDataFilepath(missing);
    const std::string missingTable =
        "XRayMassAbsorptionCoefficientModel=3 has no data, missing data file \"" +
        platform::nameFromPath(missing) + "\"";
    const struct {
        const char* name;
        bool neptunium;
        const char* setCause;
    } cases[] = {
        {"bulk copper", false, ""},
        {"copper with neptunium", true,
         "region 0: AtomicNumber=93 is beyond the absorption data of XRayMassAbsorptionCoefficientModel=3 "
         "(elements 1 to 92)"},
    };
    std::string differences;
    for (const auto& c : cases) {
        RunSettings s;
        auto simulation = makeSimulation(s);
        simulation->physicalModel.setXRayMassAbsorptionCoefficientModel(kMacSourceChantler2005);
        holdNeptunium(simulation->specimen.getRegion(0), c.neptunium);
        const SolidSimulation::SetupProblem set = simulation->findSetProblem();
        if (set.cause != c.setCause || set.ofThisComputer)
            differences += std::string(c.name) + ": the set rule gives \"" + set.cause + "\"\n";
        const SolidSimulation::SetupProblem run = simulation->findSetupProblem();
        if (run.cause != missingTable || !run.ofThisComputer || run.files != SolidSimulation::kModelFile)
            differences += std::string(c.name) + ": the run's rule gives \"" + run.cause + "\"\n";
    }
    return differences;
}

}  // namespace

// A data file missing on this computer says nothing of the settings: the set rule passes over it and
// asks every rule after it, so that a set refused everywhere else (neptunium beyond the Chantler
// table) is refused here too, and one that runs where the table is (bulk copper) is taken. A run
// here still names the missing table. The process-wide table, once read, stays read: the rules are
// asked in a process of the test program's own that has never read it.
TEST(SolidSimulationSetup, TheSetRuleAsksEveryRuleWhenTheAbsorptionTableIsMissing) {
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::string differences = askTheRulesWithoutTheChantlerTable();
            std::cerr << differences;
            std::exit(differences.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

// The largest beam energy and channel count are still runs.
TEST(SolidSimulationSetup, AcceptsTheHighestBeamEnergyAndChannelCount) {
    TestFolder folder;
    RunSettings s;
    s.energy_keV = 30.0;
    s.baseFilename = (folder / "highest").string();
    auto simulation = makeSimulation(s);
    simulation->simulationParameters.energyChannelWidth_eV = 30000.0 / 65536.0;
    ASSERT_TRUE(simulation->setupSimulation());
    EXPECT_EQ(simulation->simulationParameters.getNumberChannels(), 65536);
}

// Heinrich's 1987 parameterisation covers the elements beyond uranium.
TEST(SolidSimulationSetup, CuriumRunsWithTheAbsorptionDataThatCoverIt) {
    TestFolder folder;
    RunSettings s;
    s.atomicNumber = 96;
    s.baseFilename = (folder / "curium").string();
    auto simulation = makeSimulation(s);
    simulation->physicalModel.setXRayMassAbsorptionCoefficientModel(kMacSourceHeinrichParameters);
    EXPECT_TRUE(simulation->setupSimulation());
    simulation->physicalModel.setXRayMassAbsorptionCoefficientModel(kMacSourceChantler2005);
    EXPECT_FALSE(simulation->setupSimulation());
}

TEST(SolidSimulationSetup, SimulatesExactlyTheRequestedElectrons) {
    TestFolder folder;
    for (std::uint32_t n : {1u, 7u}) {
        RunSettings s;
        s.electrons = n;
        s.baseFilename = (folder / "counted").string();
        auto simulation = makeSimulation(s);
        ASSERT_TRUE(simulation->setupSimulation());
        EXPECT_EQ(simulation->getSimulatedElectronCount(), 0u);
        std::uint32_t calls = 0;
        while (!simulation->simulateElectron()) ++calls;
        EXPECT_EQ(calls + 1, n);
        EXPECT_EQ(simulation->getSimulatedElectronCount(), n);
        const ElectronResults& r = simulation->electronResults;
        EXPECT_EQ(r.internalCount + r.backscatteredCount + r.transmittedCount + r.skirtedCount, n);
    }
}

// A film of 500 angstrom as a cylinder along z: a direction of length 2 would double its thickness in
// the cylinder code, which measures along a unit axis; set-up holds it as the specimen file's reader
// does, so the run is the one of the unit direction.
TEST(SolidSimulationSetup, ACylinderDirectionIsRunAsItsUnitVector) {
    TestFolder folder;
    const auto run = [&folder](const stcPoint& direction) {
        RunSettings s;
        s.electrons = 40;
        s.voxels = 4;
        s.baseFilename = (folder / "film").string();
        auto simulation = makeSimulation(s);
        qelVolume& volume = simulation->specimen.getRegion(0).getVolume();
        volume.setVolumeType(qelVolumeConvex::kCylinder);
        *volume.getCylinder() = stcCylinder({0.0, 0.0, 0.0}, direction, 500.0, 1e8);
        EXPECT_TRUE(runAll(*simulation));
        const stcCylinder& held = *simulation->specimen.getRegion(0).getVolume().getCylinder();
        EXPECT_EQ(held.direction.x, 0.0);
        EXPECT_EQ(held.direction.y, 0.0);
        EXPECT_EQ(held.direction.z, 1.0);
        return simulation;
    };
    const auto unit = run({0.0, 0.0, 1.0});
    const auto doubled = run({0.0, 0.0, 2.0});
    const ElectronResults& a = unit->electronResults;
    const ElectronResults& b = doubled->electronResults;
    ASSERT_GT(a.transmittedCount, 0u);  // the thickness shows in what the run gives
    EXPECT_EQ(b.transmittedCount, a.transmittedCount);
    EXPECT_EQ(b.backscatteredCount, a.backscatteredCount);
    EXPECT_EQ(b.collisionCount, a.collisionCount);
    EXPECT_EQ(doubled->specimen.getAbsorbedEnergy_keV(), unit->specimen.getAbsorbedEnergy_keV());
}

TEST(SolidSimulationSetup, OneWindowIsCentredAtHalfTheBeamEnergy) {
    TestFolder folder;
    RunSettings s;
    s.windows = 1;
    s.baseFilename = (folder / "window").string();
    s.energy_keV = 10.0;
    auto simulation = makeSimulation(s);
    ASSERT_TRUE(simulation->setupSimulation());
    ASSERT_EQ(simulation->windowCentres.length(), 1);
    EXPECT_DOUBLE_EQ(simulation->windowCentres[0], 5.0);
    EXPECT_DOUBLE_EQ(simulation->cutoffEnergy, 5.0);
    EXPECT_DOUBLE_EQ(simulation->energyWindowWidth, 10.0);
}

// The stored detector vector has its z negated at every set-up; the photons still travel from the
// specimen up toward the detector, and a second set-up changes neither.
TEST(SolidSimulationSetup, PhotonDirectionPointsAtTheDetector) {
    TestFolder folder;
    RunSettings s;
    s.baseFilename = (folder / "photons").string();
    auto simulation = makeSimulation(s);
    for (int setup = 0; setup < 2; ++setup) {
        ASSERT_TRUE(simulation->setupSimulation());
        const stcPoint& d = simulation->microscope.detector.direction;
        const stcPoint& u = simulation->getPhotonDirection();
        EXPECT_GT(d.z, 0.0);
        EXPECT_LT(u.z, 0.0);
        EXPECT_DOUBLE_EQ(u.x, d.x);
        EXPECT_DOUBLE_EQ(u.y, d.y);
        EXPECT_DOUBLE_EQ(u.z, -d.z);
        EXPECT_NEAR(std::sqrt(squaredLength(u)), 1.0, 1e-12);
    }
}

// The angle between the incident electron and the photon direction is 90 degrees plus the take-off
// angle (40 degrees by default), with or without a tilt of the beam.
struct AngleCase {
    const char* name;
    double tilt_deg, rotation_deg, detectorAzimuth_deg;
};
class IncidentAngleToDetector : public ::testing::TestWithParam<AngleCase> {};

// Failure reports name the case instead of dumping its bytes.
void PrintTo(const AngleCase& c, std::ostream* os) {
    *os << c.name;
}

TEST_P(IncidentAngleToDetector, Is130Degrees) {
    TestFolder folder;
    RunSettings s;
    s.baseFilename = (folder / "angle").string();
    auto simulation = makeSimulation(s);
    AnglePair beam;
    beam.first = GetParam().tilt_deg * kDegree;
    beam.second = GetParam().rotation_deg * kDegree;
    simulation->microscope.beamAngles = beam;
    simulation->microscope.detector.angles.second = GetParam().detectorAzimuth_deg * kDegree;
    ASSERT_TRUE(simulation->setupSimulation());
    SolidSimulationTestAccess::initializeElectron(*simulation);
    EXPECT_NEAR(simulation->electron.getAngleToDetector_rad() / kDegree, 130.0, 1e-9);
}

const AngleCase kAngleCases[] = {{"NormalIncidence", 0, 0, 90}, {"Tilt10TowardDetector", 10, 0, 0}};
INSTANTIATE_TEST_SUITE_P(Beam, IncidentAngleToDetector, ::testing::ValuesIn(kAngleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The voxels that the energy tally's estimate charges: its bytes less its grid's cells, 8 a voxel.
double estimatedVoxels(const SolidSimulation& run) {
    const SimulationParameters& p = run.simulationParameters;
    return (run.computeMemoryLoadEnergy(-1) - (double(p.numberLayersX) * p.numberLayersY * 24.0 + 704.0)) /
           8.0;
}

// The voxel estimate grows with the electrons, by half the grid's count along its three axes per
// electron while they are few, then more slowly, and never beyond the whole grid.
TEST(SolidSimulationSetup, MemoryEstimatesFollowTheElectronNumber) {
    RunSettings s;
    s.voxels = 100;
    s.windows = 4;
    auto simulation = makeSimulation(s);
    SolidSimulation& run = *simulation;
    const auto voxels = [&run](std::uint32_t electrons) {
        run.simulationParameters.numberElectrons = electrons;
        return estimatedVoxels(run);
    };
    EXPECT_DOUBLE_EQ(voxels(1), 150.0);
    EXPECT_DOUBLE_EQ(voxels(10), 1500.0);
    EXPECT_LT(voxels(10000), 0.4 * 10000 * 150.0);
    EXPECT_GT(voxels(10000), voxels(1000));
    EXPECT_DOUBLE_EQ(voxels(4000000000u), 1e6);
    EXPECT_DOUBLE_EQ(run.computeMemoryLoadEnergy(50), 100 * 100 * 24.0 + 704.0 + 400.0);
    EXPECT_GT(run.estimateRunMemory(), run.computeMemoryLoadEnergy(-1) + run.computeMemoryLoad3D(-1));
}

// The regions share the voxels that the electrons reach: a region more adds its grid's cells, and
// all regions together hold no more entries than the electrons' count along the grid's axes. Every
// element of a region has its own entry wherever the region deposits.
TEST(SolidSimulationSetup, RegionsShareTheEstimatedVoxels) {
    RunSettings s;
    s.voxels = 128;
    s.electrons = 1000;
    auto simulation = makeSimulation(s);
    SolidSimulation& run = *simulation;
    const double cells = 128 * 128 * 24.0 + 1048.0;
    const double region = 64 * 8.0 + 120.0, atom = 128.0;
    EXPECT_DOUBLE_EQ(run.computeMemoryLoad3D(-1), (region + atom) * estimatedVoxels(run) + 2 * cells);

    ASSERT_TRUE(run.specimen.setNumberOfRegions(256));
    for (int i = 0; i < 256; ++i) run.specimen.getRegion(i).addElement(i % 2 == 0 ? 29 : 79, 1.0);
    const double crossings = 1000.0 * 3 * 128;
    EXPECT_DOUBLE_EQ(run.computeMemoryLoad3D(-1), (region + atom) * crossings + 2 * 256 * cells);

    run.specimen.getRegion(0).addElement(30, 0.5);
    EXPECT_DOUBLE_EQ(run.computeMemoryLoad3D(-1), (region + 2 * atom) * crossings + (256 + 257) * cells);
    // A given count is the occupied voxels of each tally.
    EXPECT_DOUBLE_EQ(run.computeMemoryLoad3D(10),
                     region * 10 * 256 + 256 * cells + atom * 10 * 257 + 257 * cells);
}

// A region holds entries only in the voxels its volume overlaps, and fills them as the grid fills:
// a film within one layer of voxels is charged that layer's share of the grid's voxels, a region
// beyond the grid only its grid's cells.
TEST(SolidSimulationSetup, RegionsAreChargedTheVoxelsTheyOverlap) {
    RunSettings s;
    s.voxels = 32;
    s.electrons = 1000;
    s.windows = 4;
    auto simulation = makeSimulation(s);
    SolidSimulation& run = *simulation;
    ASSERT_TRUE(run.specimen.setNumberOfRegions(3));
    for (int i = 0; i < 3; ++i) {
        Region& region = run.specimen.getRegion(i);
        region.addElement(29, 1.0);
        region.update();
    }
    const auto place = [&run](int i, double z0_A, double z1_A) {
        stcBox* box = run.specimen.getRegion(i).getVolume().getBox();
        box->min = {-1e10, -1e10, z0_A};
        box->max = {1e10, 1e10, z1_A};
    };
    place(1, 0.0, 10.0);        // a film thinner than a voxel, at the surface
    place(2, 1e9, 1e9 + 10.0);  // far below the grid
    const double v = estimatedVoxels(run);
    const double cells = 32 * 32 * 24.0 + 1048.0;
    const double entry = 4 * 8.0 + 120.0 + 128.0;  // a region's and its one atom's
    EXPECT_DOUBLE_EQ(run.computeMemoryLoad3D(-1), entry * v * (1.0 + 1.0 / 32.0) + 2 * 3 * cells);
}

TEST(SolidSimulationSetup, DisabledWritingWritesNoFile) {
    TestFolder folder;
    RunSettings s;
    s.electrons = 3;
    s.baseFilename = (folder / "silent").string();
    auto simulation = makeSimulation(s);
    ASSERT_TRUE(runAll(*simulation));
    simulation->writeResultsEnabled = false;
    simulation->writeResults();
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    simulation->writeResultsEnabled = true;
    simulation->writeResults();
    EXPECT_TRUE(std::filesystem::exists(s.baseFilename + "_ProgramVersion.dat"));
    EXPECT_TRUE(std::filesystem::exists(s.baseFilename + "_XrayDetectorEfficiency.csv"));
    EXPECT_TRUE(std::filesystem::exists(s.baseFilename + "_ElectronResults.dat"));
}

}  // namespace
