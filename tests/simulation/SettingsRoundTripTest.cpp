// Every setting that set-up accepts, at the edges of its range, is written by the parameter-file
// writers (the graphical program saves its settings through them too) and read back by the readers
// into a run that set-up accepts again: the ranges of the readers and of set-up and the precision of
// the file formats agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>

#include "PhysicalConstants.h"
#include "TestFiles.h"
#include "models/xray/MassAbsorptionCoefficient.h"
#include "simulation/BulkSimulation.h"

namespace {

// A case pairs the name GoogleTest prints and uses as the test's name with a setter that moves one
// setting of a fresh run to an edge of its range.
struct RoundTripCase {
    const char* name;
    std::function<void(SolidSimulation&)> set;
};

// GoogleTest finds this overload through argument-dependent lookup, so a failing case is printed
// by its name rather than as the bytes of its std::function.
void PrintTo(const RoundTripCase& c, std::ostream* os) {
    *os << c.name;
}

// The fixture holds no state: each test builds its run from GetParam() alone.
class SettingsRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// The written run must pass set-up before anything is written, so a case whose setter leaves
// set-up's range fails here and never reaches the files. The set is then read into a default run,
// which must read without failure and pass set-up again, with the cause streamed into the failure
// line.
TEST_P(SettingsRoundTrip, WrittenFilesReadBackIntoARunThatSetsUp) {
    TestFolder folder;
    RunSettings s;
    s.electrons = 2;
    s.voxels = 8;
    s.baseFilename = (folder / "run").string();
    auto written = makeSimulation(s);
    GetParam().set(*written);
    ASSERT_TRUE(written->setupSimulation()) << written->getSetupFailure();
    written->writeSimulationFile((folder / "run.sim").string());

    // Default-constructed, so only what the six files carry can move its settings.
    SolidSimulation read;
    const FileStatus status = read.readSimulationFile((folder / "run.sim").string());
    ASSERT_TRUE(status.ok()) << status.message();
    EXPECT_TRUE(read.setupSimulation()) << read.getSetupFailure();
}

using Set = std::function<void(SolidSimulation&)>;

// The lambda captures the member pointer and value by copy, so the setter outlives this call; the
// field is reached through s.microscope.
Set microscopeValue(double Microscope::*field, double value) {
    return [=](SolidSimulation& s) { s.microscope.*field = value; };
}

// As microscopeValue, but on the microscope's X-ray detector.
Set detectorValue(double XRayDetector::*field, double value) {
    return [=](SolidSimulation& s) { s.microscope.detector.*field = value; };
}

// Each listed range decays to a pointer into the detector's own storage, so one loop writes the
// same low and high bounds into all three electron-detector ranges.
Set detectorAngles(double low, double high) {
    return [=](SolidSimulation& s) {
        XRayDetector& d = s.microscope.detector;
        for (double* range : {d.brightFieldRange_rad, d.darkFieldRange_rad, d.haadfRange_rad}) {
            range[0] = low;
            range[1] = high;
        }
    };
}

// Takes degrees and stores radians in the first beam angle; tilt(180.0) stores pi.
Set tilt(double tilt_deg) {
    return [=](SolidSimulation& s) { s.microscope.beamAngles.first = tilt_deg * kRadiansPerDegree; };
}

// With Heinrich's 1966 coefficients, which reach every beam energy; channels of 20 eV, or one channel
// when the spectrum is narrower.
Set beamEnergy(double energy_keV) {
    // The channel count is energy * 1000 / width, so the width is capped at the beam energy in eV:
    // at 0.005 keV, min(20, 5) gives 5 eV and one channel, while at 20 keV the width stays 20 eV.
    return [=](SolidSimulation& s) {
        s.physicalModel.setXRayMassAbsorptionCoefficientModel(kMacSourceHeinrichData);
        s.microscope.incidentEnergy_keV = energy_keV;
        s.simulationParameters.energyChannelWidth_eV = std::min(20.0, energy_keV * 1000.0);
    };
}

// The beam is fixed at 20 keV because the width edges come from channelWidthRange_eV(20.0), the
// range at that energy.
Set channelWidth(double width_eV) {
    return [=](SolidSimulation& s) {
        s.microscope.incidentEnergy_keV = 20.0;
        s.simulationParameters.energyChannelWidth_eV = width_eV;
    };
}

// The user density only counts once its switch is on; update() follows the change, as in every
// case here that alters a region.
Set userDensity(double density_g_cm3) {
    return [=](SolidSimulation& s) {
        Region& region = s.specimen.getRegion(0);
        region.setUseUserDensity(true);
        region.setUserDensity_g_cm3(density_g_cm3);
        region.update();
    };
}

// Both scaling factors go to the same edge at once.
Set scaling(double factor) {
    return [=](SolidSimulation& s) {
        s.simulationParameters.setElasticCrossSectionScalingFactor(factor);
        s.simulationParameters.setEnergyLossScalingFactor(factor);
    };
}

// Edges come from the range constants where the code has them; the other cases use zero, very
// small positive values, or tilts just short of 90 degrees and just beyond -90.
const RoundTripCase kCases[] = {
    {"Defaults", [](SolidSimulation&) {}},
    {"LowestBeamEnergy", beamEnergy(Microscope::kIncidentEnergyRange_keV.minimum)},
    {"HighestBeamEnergy", beamEnergy(Microscope::kIncidentEnergyRange_keV.maximum)},
    {"SmallCurrent", microscopeValue(&Microscope::beamCurrent_A, 1e-15)},
    {"LargestCurrent", microscopeValue(&Microscope::beamCurrent_A, Microscope::kBeamCurrentRange_A.maximum)},
    {"ShortestTime",
     microscopeValue(&Microscope::acquisitionTime_s, Microscope::kAcquisitionTimeRange_s.minimum)},
    {"LongestTime",
     microscopeValue(&Microscope::acquisitionTime_s, Microscope::kAcquisitionTimeRange_s.maximum)},
    {"NoSpot", microscopeValue(&Microscope::spotDiameter_A, 0.0)},
    {"LargestSpot", microscopeValue(&Microscope::spotDiameter_A, Microscope::kSpotDiameterRange_A.maximum)},
    {"FarthestPosition",
     [](SolidSimulation& s) {
         // x at its lowest and y at its highest put the beam at a corner of the allowed square.
         s.microscope.beamPosition.x = Microscope::kBeamPositionRange_A.minimum;
         s.microscope.beamPosition.y = Microscope::kBeamPositionRange_A.maximum;
     }},
    {"TiltBackwards", tilt(-180.0)},
    {"TiltForwards", tilt(180.0)},
    {"TiltClosestToTheSurface", tilt(89.9998)},
    {"TiltClosestToTheSurfaceBelow", tilt(-90.0002)},
    {"WidestGaussian", [](SolidSimulation& s) { s.microscope.setGaussianDistribution(0.0, 1e8); }},
    {"NoCrystalThickness", detectorValue(&XRayDetector::crystalThickness_cm, 0.0)},
    {"ThickestCrystal",
     detectorValue(&XRayDetector::crystalThickness_cm, XRayDetector::kCrystalThicknessRange_cm.maximum)},
    {"TinyCrystal", detectorValue(&XRayDetector::crystalRadius_cm, 1e-300)},
    {"LargestCrystal",
     detectorValue(&XRayDetector::crystalRadius_cm, XRayDetector::kCrystalRadiusRange_cm.maximum)},
    {"CrystalAtTheBeam", detectorValue(&XRayDetector::crystalDistance_cm, 0.0)},
    {"FarthestCrystal",
     detectorValue(&XRayDetector::crystalDistance_cm, XRayDetector::kCrystalDistanceRange_cm.maximum)},
    {"ThinnestDeadLayer", detectorValue(&XRayDetector::deadLayer_A, 1e-300)},
    {"ThickestDeadLayer", detectorValue(&XRayDetector::deadLayer_A, XRayDetector::kDeadLayerRange_A.maximum)},
    {"NoDiffusion", detectorValue(&XRayDetector::diffusionLength_A, 0.0)},
    {"LongestDiffusion",
     detectorValue(&XRayDetector::diffusionLength_A, XRayDetector::kDiffusionLengthRange_A.maximum)},
    {"NoSurfaceQuality", detectorValue(&XRayDetector::surfaceQualityFactor, 0.0)},
    {"HighestSurfaceQuality",
     detectorValue(&XRayDetector::surfaceQualityFactor, XRayDetector::kSurfaceQualityRange.maximum)},
    {"NoNoise", detectorValue(&XRayDetector::noise_eV, 0.0)},
    {"MostNoise", detectorValue(&XRayDetector::noise_eV, XRayDetector::kNoiseRange_eV.maximum)},
    {"LowestTakeOffAngle", detectorValue(&XRayDetector::takeOffAngle_rad,
                                         XRayDetector::kTakeOffAngleRange_deg.minimum* kRadiansPerDegree)},
    {"HighestTakeOffAngle", detectorValue(&XRayDetector::takeOffAngle_rad,
                                          XRayDetector::kTakeOffAngleRange_deg.maximum* kRadiansPerDegree)},
    {"AzimuthAround",
     [](SolidSimulation& s) {
         // The azimuth range is in degrees and the detector stores radians, as with the take-off
         // angle.
         s.microscope.detector.angles.second = XRayDetector::kAzimuthRange_deg.maximum * kRadiansPerDegree;
     }},
    {"ElectronDetectorsClosed", detectorAngles(0.0, 0.0)},
    {"ElectronDetectorsWide", detectorAngles(0.0, XRayDetector::kElectronDetectorAngleRange_rad.maximum)},
    {"ElectronDetectorsAtTheTop", detectorAngles(XRayDetector::kElectronDetectorAngleRange_rad.maximum,
                                                 XRayDetector::kElectronDetectorAngleRange_rad.maximum)},
    {"LowestDensity", userDensity(Region::kUserDensityRange_g_cm3.minimum)},
    {"HighestDensity", userDensity(Region::kUserDensityRange_g_cm3.maximum)},
    {"FractionsSummingTo1_01",
     [](SolidSimulation& s) {
         // The existing element gets 0.51 and zinc 0.5, so the fractions sum to 1.01, and that sum
         // must survive writing, reading and set-up.
         Region& region = s.specimen.getRegion(0);
         region.getAtom(0).setMassFraction(0.51);
         region.addElement(30, 0.5);
         region.update();
     }},
    {"MostChannels", channelWidth(SimulationParameters::channelWidthRange_eV(20.0).minimum)},
    {"OneChannel", channelWidth(SimulationParameters::channelWidthRange_eV(20.0).maximum)},
    {"FirstInterpolation", [](SolidSimulation& s) { s.simulationParameters.spectraInterpolationType = 0; }},
    {"LastInterpolation", [](SolidSimulation& s) { s.simulationParameters.spectraInterpolationType = 5; }},
    {"GermaniumCrystal",
     [](SolidSimulation& s) {
         // Only the element changes: radius, thickness and distance are passed back as they stand.
         XRayDetector& d = s.microscope.detector;
         d.setCrystal(32.0, d.crystalRadius_cm, d.crystalThickness_cm, d.crystalDistance_cm);
     }},
    {"SmallestScaling", scaling(SimulationParameters::kScalingFactorRange.minimum)},
    {"LargestScaling", scaling(SimulationParameters::kScalingFactorRange.maximum)},
};
// Each case's name becomes its test name, so names keep to letters, digits and underscores, as
// FractionsSummingTo1_01 does.
INSTANTIATE_TEST_SUITE_P(Edges, SettingsRoundTrip, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
