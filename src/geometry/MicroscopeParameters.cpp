#include "geometry/MicroscopeParameters.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "DebugLog.h"
#include "PhysicalConstants.h"
#include "models/Element.h"
#include "options/OldFormatText.h"
#include "options/OptionsHelpers.h"
#include "options/ParameterFileFormat.h"

namespace {

const double kSilicon = 14.0;

enum class Format { kFixed, kScientific, kShortest };
enum class Kind { kValue, kSigma, kCrystal };

struct Key {
    const char* key;
    Kind kind;
    Format format;
    bool degrees;
    // The values the key may take, in the file's unit; the tilt has a test of its own.
    const ValueRange* range;
    bool inOldFormat;
    double& (*field)(Microscope&);
};

constexpr const ValueRange* kTiltRange = nullptr;
constexpr const ValueRange* kNoRange = nullptr;

// In file order.
const Key kKeys[] = {
    {"BeamEnergy", Kind::kValue, Format::kFixed, false, &Microscope::kIncidentEnergyRange_keV, true,
     [](Microscope& m) -> double& { return m.incidentEnergy_keV; }},
    {"BeamCurrent", Kind::kValue, Format::kScientific, false, &Microscope::kBeamCurrentRange_A, true,
     [](Microscope& m) -> double& { return m.beamCurrent_A; }},
    {"AcquisitionTime", Kind::kValue, Format::kFixed, false, &Microscope::kAcquisitionTimeRange_s, false,
     [](Microscope& m) -> double& { return m.acquisitionTime_s; }},
    {"BeamDiameter", Kind::kValue, Format::kShortest, false, &Microscope::kSpotDiameterRange_A, true,
     [](Microscope& m) -> double& { return m.spotDiameter_A; }},
    {"BeamPosX", Kind::kValue, Format::kShortest, false, &Microscope::kBeamPositionRange_A, true,
     [](Microscope& m) -> double& { return m.beamPosition.x; }},
    {"BeamPosY", Kind::kValue, Format::kShortest, false, &Microscope::kBeamPositionRange_A, true,
     [](Microscope& m) -> double& { return m.beamPosition.y; }},
    {"BeamTilt", Kind::kValue, Format::kFixed, true, kTiltRange, true,
     [](Microscope& m) -> double& { return m.beamAngles.first; }},
    {"BeamStandardDeviation", Kind::kSigma, Format::kShortest, false,
     &Microscope::kBeamStandardDeviationRange_A, true,
     [](Microscope& m) -> double& { return m.gaussianSigma_A; }},
    {"DetectorCrystalAtom", Kind::kCrystal, Format::kShortest, false, kNoRange, true,
     [](Microscope& m) -> double& { return m.detector.crystalAtomicNumber; }},
    {"DetectorCrystalThickness", Kind::kValue, Format::kFixed, false,
     &XRayDetector::kCrystalThicknessRange_cm, true,
     [](Microscope& m) -> double& { return m.detector.crystalThickness_cm; }},
    {"DetectorCrystalRadius", Kind::kValue, Format::kShortest, false, &XRayDetector::kCrystalRadiusRange_cm,
     true, [](Microscope& m) -> double& { return m.detector.crystalRadius_cm; }},
    {"DetectorCrystalDistance", Kind::kValue, Format::kShortest, false,
     &XRayDetector::kCrystalDistanceRange_cm, true,
     [](Microscope& m) -> double& { return m.detector.crystalDistance_cm; }},
    {"DetectorDeadLayer", Kind::kValue, Format::kShortest, false, &XRayDetector::kDeadLayerRange_A, true,
     [](Microscope& m) -> double& { return m.detector.deadLayer_A; }},
    {"DetectorDiffusionLenght", Kind::kValue, Format::kShortest, false,
     &XRayDetector::kDiffusionLengthRange_A, true,
     [](Microscope& m) -> double& { return m.detector.diffusionLength_A; }},
    {"DetectorSurfaceQuality", Kind::kValue, Format::kFixed, false, &XRayDetector::kSurfaceQualityRange, true,
     [](Microscope& m) -> double& { return m.detector.surfaceQualityFactor; }},
    {"DetectorNoise", Kind::kValue, Format::kShortest, false, &XRayDetector::kNoiseRange_eV, true,
     [](Microscope& m) -> double& { return m.detector.noise_eV; }},
    {"DetectorTOA", Kind::kValue, Format::kFixed, true, &XRayDetector::kTakeOffAngleRange_deg, true,
     [](Microscope& m) -> double& { return m.detector.takeOffAngle_rad; }},
    {"DetectorPitch", Kind::kValue, Format::kFixed, true, &XRayDetector::kAzimuthRange_deg, true,
     [](Microscope& m) -> double& { return m.detector.angles.second; }},
    {"DetectorBFLow", Kind::kValue, Format::kFixed, false, &XRayDetector::kElectronDetectorAngleRange_rad,
     true, [](Microscope& m) -> double& { return m.detector.brightFieldRange_rad[0]; }},
    {"DetectorBFHigh", Kind::kValue, Format::kFixed, false, &XRayDetector::kElectronDetectorAngleRange_rad,
     true, [](Microscope& m) -> double& { return m.detector.brightFieldRange_rad[1]; }},
    {"DetectorDFLow", Kind::kValue, Format::kFixed, false, &XRayDetector::kElectronDetectorAngleRange_rad,
     true, [](Microscope& m) -> double& { return m.detector.darkFieldRange_rad[0]; }},
    {"DetectorDFHigh", Kind::kValue, Format::kFixed, false, &XRayDetector::kElectronDetectorAngleRange_rad,
     true, [](Microscope& m) -> double& { return m.detector.darkFieldRange_rad[1]; }},
    {"DetectorHAADFLow", Kind::kValue, Format::kFixed, false, &XRayDetector::kElectronDetectorAngleRange_rad,
     true, [](Microscope& m) -> double& { return m.detector.haadfRange_rad[0]; }},
    {"DetectorHAADFHigh", Kind::kValue, Format::kFixed, false, &XRayDetector::kElectronDetectorAngleRange_rad,
     true, [](Microscope& m) -> double& { return m.detector.haadfRange_rad[1]; }},
};

// The keys of the electron detectors' low and high angles, in pairs of kKeys.
const std::size_t kFirstAnglePairKey = 18;
const std::size_t kAnglePairCount = 3;

bool isTilt(const Key& key) {
    return key.kind == Kind::kValue && key.range == kTiltRange;
}

// The value as the microscope holds it (radians for the angles given in degrees); empty when
// acceptable, else what is wrong with it ("must be in [0.001, 90]"). Reader and set-up test the same
// number, so a value read is never refused by set-up.
std::string problemOf(const Key& key, double held) {
    if (isTilt(key)) {
        if (Microscope::isAcceptableTilt_rad(held)) return "";
        return Microscope::kBeamTiltRange_deg.requirement() + " and at least " +
               shortestNumberText(Microscope::kClosestTiltToTheSurface_deg) + " from +-90";
    }
    if (key.range == nullptr) return "";
    if ((key.degrees ? inRadians(*key.range) : *key.range).contains(held)) return "";
    return key.range->requirement();
}

// A value read from the file as the microscope holds it.
double heldValueOf(const Key& key, double fileValue) {
    return key.degrees ? fileValue * kRadiansPerDegree : fileValue;
}

// The value of a key for writing, in the file's unit.
double fileValue(const Key& key, Microscope& m) {
    if (key.kind == Kind::kSigma) return m.getBeamStandardDeviation();
    const double value = key.field(m);
    return key.degrees ? value * kDegreesPerRadian : value;
}

std::string crystalSymbol(const Microscope& m) {
    return getElementSymbol(static_cast<int>(m.detector.crystalAtomicNumber));
}

int precisionOf(Format format) {
    return format == Format::kShortest ? -1 : 6;
}

// The atomic number that a crystal text names, 0 when it names no element.
double crystalAtomicNumberOf(const std::string& text) {
    return static_cast<double>(findElementIndex(text) + 1);
}

// Refuses, from `where`, the crystal `z` that `line` of `key` names unless the detector model computes
// it: another element would run with silicon's efficiency under germanium's name.
void checkCrystal(const char* where, const char* key, const std::string& line, double z) {
    if (XRayDetector::isModelledCrystal(z)) return;
    LOG_ERROR(where) << "Invalid crystal: " << z;
    const std::string reason =
        z == 0.0 ? std::string("names no element") : std::string("is not ") + XRayDetector::kModelledCrystals;
    rejectParameterValue(where, key, line, reason.c_str());
}

// After the values are read: the detector constants follow the beam read, the crystal the element
// read; the geometry is brought up to date without the beam.
void finishDetector(Microscope& fresh, double crystalAtomicNumber) {
    XRayDetector& detector = fresh.detector;
    const AnglePair angles = detector.angles;
    detector.set(angles, detector.takeOffAngle_rad, fresh);
    detector.setCrystal(crystalAtomicNumber, detector.crystalRadius_cm, detector.crystalThickness_cm,
                        detector.crystalDistance_cm);
    detector.updateGeometry(nullptr);
}

// "DetectorBFLow=0.5 is above DetectorBFHigh=0.2" for the first electron detector whose low angle
// lies above its high one; empty when none does.
std::string findInvertedAngles(Microscope& m) {
    for (std::size_t pair = 0; pair < kAnglePairCount; ++pair) {
        const Key& low = kKeys[kFirstAnglePairKey + 2 * pair];
        const Key& high = kKeys[kFirstAnglePairKey + 2 * pair + 1];
        if (low.field(m) > high.field(m)) {
            std::ostringstream text;
            text << low.key << "=" << low.field(m) << " is above " << high.key << "=" << high.field(m);
            return text.str();
        }
    }
    return "";
}

const char* const kReadWhere = "MicroscopeParameters::readWithFileVersion";
const char* const kReadOldWhere = "MicroscopeParameters::readOldFile";

void readLine(const std::string& line, Microscope& fresh, double& crystalAtomicNumber) {
    for (const Key& key : kKeys) {
        if (!hasKey(line, key.key)) continue;
        if (key.kind == Kind::kCrystal) {
            const double z = crystalAtomicNumberOf(readValue<std::string>(line, key.key));
            checkCrystal(kReadWhere, key.key, line, z);
            crystalAtomicNumber = z;
            continue;
        }
        const double value = readRealValue(line, key.key);
        const std::string problem = problemOf(key, heldValueOf(key, value));
        if (!problem.empty()) rejectParameterValue(kReadWhere, key.key, line, problem.c_str());
        if (key.kind == Kind::kSigma) {
            fresh.setGaussianDistribution(0.0, value);
        } else {
            key.field(fresh) = key.degrees ? value * kRadiansPerDegree : value;
        }
    }
    fresh.beamPosition.z = 0.0;
}

}  // namespace

MicroscopeParameters::MicroscopeParameters(const Version& version) : Options(version) {}

std::string MicroscopeParameters::findUnacceptableValue(const Microscope& microscope) {
    Microscope m(microscope);
    for (const Key& key : kKeys) {
        if (key.kind == Kind::kCrystal) {
            if (XRayDetector::isModelledCrystal(m.detector.crystalAtomicNumber)) continue;
            return std::string(key.key) + " must be " + XRayDetector::kModelledCrystals + ", not " +
                   shortestNumberText(m.detector.crystalAtomicNumber);
        }
        const double held = key.kind == Kind::kSigma ? m.getBeamStandardDeviation() : key.field(m);
        const std::string problem = problemOf(key, held);
        if (!problem.empty()) {
            std::ostringstream text;
            text << key.key << " " << problem << ", not " << fileValue(key, m);
            return text.str();
        }
    }
    return findInvertedAngles(m);
}

void MicroscopeParameters::readWithFileVersion(const std::filesystem::path& path) {
    std::ifstream file;
    if (!openForReading(file, path)) return;
    Microscope fresh;
    double crystalAtomicNumber = kSilicon;
    const bool complete = readSettingLines(file, kReadWhere, keyNamesOf(kKeys), [&](const std::string& line) {
        readLine(line, fresh, crystalAtomicNumber);
    });
    file.close();
    if (!complete) return;
    if (microscope_ == nullptr) {
        LOG_ERROR(kReadWhere) << "No microscope to read into: " << path;
        return;
    }
    failureReason_ = findInvertedAngles(fresh);
    if (!failureReason_.empty()) {
        LOG_ERROR(kReadWhere) << failureReason_;
        return;
    }
    fresh.beamPosition.z = 0.0;
    finishDetector(fresh, crystalAtomicNumber);
    *microscope_ = fresh;
    fileOk_ = true;
}

void MicroscopeParameters::readBeforeFileVersion(const std::filesystem::path& path) {
    fileOk_ = readOldFile(path);
}

bool MicroscopeParameters::readOldFile(const std::filesystem::path& path) {
    if (path.empty() || microscope_ == nullptr) return false;
    Microscope fresh;
    double sigma = fresh.getBeamStandardDeviation();
    // Angles are collected in degrees and converted at the end; take-off angle and azimuth start at 0.
    fresh.detector.takeOffAngle_rad = 0.0;
    fresh.detector.angles.second = 0.0;
    std::string crystal;
    auto onKeyLine = [&](const std::string& name, OldFormatReader& value, const std::string& line) {
        for (const Key& key : kKeys) {
            if (!key.inOldFormat || name != key.key) continue;
            if (!value.matchText("=")) return false;
            if (key.kind == Kind::kCrystal) {
                if (!value.readWord(crystal, OldFormatReader::kLineLength)) return false;
                checkCrystal(kReadOldWhere, key.key, line, crystalAtomicNumberOf(crystal));
                return true;
            }
            double number = 0.0;
            if (!value.readDouble(number)) return false;
            const std::string problem = problemOf(key, heldValueOf(key, number));
            if (!problem.empty()) rejectParameterValue(kReadOldWhere, key.key, line, problem.c_str());
            (key.kind == Kind::kSigma ? sigma : key.field(fresh)) = number;
            return true;
        }
        return false;
    };
    if (!readOldKeyLines(path, kReadOldWhere, failureReason_, onKeyLine)) return false;
    failureReason_ = findInvertedAngles(fresh);
    if (!failureReason_.empty()) {
        LOG_ERROR(kReadOldWhere) << failureReason_;
        return false;
    }
    for (const Key& key : kKeys) {
        if (key.degrees) key.field(fresh) *= kRadiansPerDegree;
    }
    fresh.setGaussianDistribution(0.0, sigma);
    // An old file without its crystal line has none to give the detector.
    const double crystalAtomicNumber = crystalAtomicNumberOf(crystal);
    if (!XRayDetector::isModelledCrystal(crystalAtomicNumber)) {
        LOG_ERROR(kReadOldWhere) << "Invalid crystal: " << crystalAtomicNumber;
        failureReason_ = "it has no DetectorCrystalAtom line";
        return false;
    }
    fresh.beamPosition.z = 0.0;
    finishDetector(fresh, crystalAtomicNumber);
    *microscope_ = fresh;
    return true;
}

void MicroscopeParameters::writeWithFileVersion(const std::filesystem::path& path) {
    fileOk_ = false;
    if (microscope_ == nullptr) {
        LOG_ERROR("MicroscopeParameters::writeWithFileVersion")
            << "No microscope to write: " << path.string();
        return;
    }
    OutputFile file;
    if (!openForWriting(file, path)) return;
    writeHeader(file);
    writeFileVersion(file);
    for (const Key& key : kKeys) {
        if (key.kind == Kind::kCrystal) {
            writeValue(file, key.key, crystalSymbol(*microscope_));
        } else {
            writeValue(file, key.key, fileValue(key, *microscope_), precisionOf(key.format),
                       key.format == Format::kScientific);
        }
    }
    fileOk_ = finishWriting(file, path);
}

void MicroscopeParameters::writeBeforeFileVersion(const std::filesystem::path& path) {
    fileOk_ = writeOldFile(path);
}

bool MicroscopeParameters::writeOldFile(const std::filesystem::path& path) {
    if (microscope_ == nullptr) {
        LOG_ERROR("MicroscopeParameters::writeOldFile") << "No microscope to write: " << path.string();
        return false;
    }
    OutputFile file;
    if (!openForWriting(file, path)) return false;
    writeOldHeader(file);
    for (const Key& key : kKeys) {
        if (!key.inOldFormat) continue;
        if (key.kind == Kind::kCrystal) {
            file << formatOldText("%s=%s\n", key.key, crystalSymbol(*microscope_).c_str());
        } else {
            // The old files give the spot's standard deviation in exponent notation as well.
            const bool exponent = key.format == Format::kScientific || key.kind == Kind::kSigma;
            const char* format = exponent ? "%s=%e\n" : "%s=%lf\n";
            file << formatOldText(format, key.key, fileValue(key, *microscope_));
        }
    }
    return finishWriting(file, path);
}

std::vector<std::string> MicroscopeParameters::createHeaderLines() {
    const std::string stars(80, '*');
    return {
        stars,
        "***                                MICROSCOPE",
        "***",
        "***    BeamEnergy                  = Tension of the collimated electrons",
        "***    BeamCurrent                 = Current of the electron beam",
        "***    BeamDiameter                = Diameter at 90% of the electron beam",
        "***    BeamPosX                    = Position in X of the electron beam",
        "***    BeamPosY                    = Position in Y of the electron beam",
        "***    BeamTilt                    = Theta angle of the electron beam (deg)",
        "***    BeamStandardDeviation       = Standard deviation of the Gaussian distribution of the "
        "electrons in "
        "the beam",
        "***    DetectorCrystalAtom         = Atomic symbol, name or number of the detector crystal",
        "***    DetectorCrystalThickness    = Thickness of the detector crystal",
        "***    DetectorCrystalRadius       = Radius of the detector crystal",
        "***    DetectorCrystalDistance     = Distance of the detector crystal to the sample",
        "***    DetectorDeadLayer           = Thickness of the detector dead layer",
        "***    DetectorDiffusionLenght     = Diffusion length of the detector",
        "***    DetectorSurfaceQuality      = Surface quality of the detector",
        "***    DetectorNoise               = Noise at EDS",
        "***    DetectorTOA                 = Take off angle of the detector (deg)",
        "***    DetectorPitch               = Phi angle of the detector (deg)",
        "***    DetectorBFLow               = Bright Field low angle (rad)",
        "***    DetectorBFHigh              = Bright Field high angle (rad)",
        "***    DetectorDFLow               = Dark Field low angle (rad)",
        "***    DetectorDFHigh              = Dark Field high angle (rad)",
        "***    DetectorHAADFLow            = High Angle Annular Dark Field low angle (rad)",
        "***    DetectorHAADFHigh           = High Angle Annular Dark Field high angle (rad)",
        "***",
        stars,
    };
}

void MicroscopeParameters::writeHeader(std::ostream& out) {
    writeHeaderLines(out, createHeaderLines());
}

void MicroscopeParameters::writeOldHeader(std::ostream& out) {
    writeHeaderLines(out, createHeaderLines());
}
