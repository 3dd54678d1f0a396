#include "geometry/MicroscopeParameters.h"

#include <cmath>
#include <fstream>
#include <iomanip>
#include <sstream>

#include "DebugLog.h"
#include "PhysicalConstants.h"
#include "Platform.h"
#include "models/Element.h"
#include "options/NumberText.h"
#include "options/OldFormatText.h"
#include "options/OptionsHelpers.h"
#include "options/ParameterFileFormat.h"

namespace {

const double kSilicon = 14.0;

enum class Format { kFixed, kScientific, kShortest };

enum class Kind {
    kValue,    // a number that must lie in the key's range
    kTilt,     // the beam tilt, whose test is the microscope's own
    kSigma,    // the spot's standard deviation, which the microscope sets with its distribution
    kCrystal,  // the detector crystal, an element named by its symbol
};

// The unit of the file's value against the microscope's: angles given in degrees are held in radians.
enum class Unit { kAsHeld, kDegrees };

// The files that hold the key: every versioned file, and the files of no version too unless the key
// came later.
enum class Formats { kVersionedAndOld, kVersionedOnly };

using Field = double& (*)(Microscope&);

// A key of the file, described as a settings row is: what it holds, then what sets it apart.
struct Key {
    const char* key = nullptr;
    Kind kind = Kind::kValue;
    Format format = Format::kShortest;
    Unit unit = Unit::kAsHeld;
    // The values the key may take, in the file's unit; none for the tilt and the crystal.
    const ValueRange* range = nullptr;
    Formats formats = Formats::kVersionedAndOld;
    Field field = nullptr;

    static constexpr Key value(const char* key, Format format, const ValueRange& range, Field field) {
        return described(key, Kind::kValue, format, &range, field);
    }
    // In degrees, as every angle of the file that is not an electron detector's.
    static constexpr Key tilt(const char* key, Field field) {
        return described(key, Kind::kTilt, Format::kFixed, nullptr, field).givenInDegrees();
    }
    static constexpr Key sigma(const char* key, const ValueRange& range, Field field) {
        return described(key, Kind::kSigma, Format::kShortest, &range, field);
    }
    static constexpr Key crystal(const char* key, Field field) {
        return described(key, Kind::kCrystal, Format::kShortest, nullptr, field);
    }

    constexpr Key givenInDegrees() const {
        Key entry = *this;
        entry.unit = Unit::kDegrees;
        return entry;
    }
    constexpr Key versionedOnly() const {
        Key entry = *this;
        entry.formats = Formats::kVersionedOnly;
        return entry;
    }

    bool inDegrees() const { return unit == Unit::kDegrees; }
    bool inOldFormat() const { return formats == Formats::kVersionedAndOld; }

  private:
    static constexpr Key described(const char* key, Kind kind, Format format, const ValueRange* range,
                                   Field field) {
        Key entry;
        entry.key = key;
        entry.kind = kind;
        entry.format = format;
        entry.range = range;
        entry.field = field;
        return entry;
    }
};

// In file order.
constexpr Key kKeys[] = {
    Key::value("BeamEnergy", Format::kFixed, Microscope::kIncidentEnergyRange_keV,
               [](Microscope& m) -> double& { return m.incidentEnergy_keV; }),
    Key::value("BeamCurrent", Format::kScientific, Microscope::kBeamCurrentRange_A,
               [](Microscope& m) -> double& { return m.beamCurrent_A; }),
    Key::value("AcquisitionTime", Format::kFixed, Microscope::kAcquisitionTimeRange_s,
               [](Microscope& m) -> double& { return m.acquisitionTime_s; })
        .versionedOnly(),
    Key::value("BeamDiameter", Format::kShortest, Microscope::kSpotDiameterRange_A,
               [](Microscope& m) -> double& { return m.spotDiameter_A; }),
    Key::value("BeamPosX", Format::kShortest, Microscope::kBeamPositionRange_A,
               [](Microscope& m) -> double& { return m.beamPosition.x; }),
    Key::value("BeamPosY", Format::kShortest, Microscope::kBeamPositionRange_A,
               [](Microscope& m) -> double& { return m.beamPosition.y; }),
    Key::tilt("BeamTilt", [](Microscope& m) -> double& { return m.beamAngles.first; }),
    Key::sigma("BeamStandardDeviation", Microscope::kBeamStandardDeviationRange_A,
               [](Microscope& m) -> double& { return m.gaussianSigma_A; }),
    Key::crystal("DetectorCrystalAtom",
                 [](Microscope& m) -> double& { return m.detector.crystalAtomicNumber; }),
    Key::value("DetectorCrystalThickness", Format::kFixed, XRayDetector::kCrystalThicknessRange_cm,
               [](Microscope& m) -> double& { return m.detector.crystalThickness_cm; }),
    Key::value("DetectorCrystalRadius", Format::kShortest, XRayDetector::kCrystalRadiusRange_cm,
               [](Microscope& m) -> double& { return m.detector.crystalRadius_cm; }),
    Key::value("DetectorCrystalDistance", Format::kShortest, XRayDetector::kCrystalDistanceRange_cm,
               [](Microscope& m) -> double& { return m.detector.crystalDistance_cm; }),
    Key::value("DetectorDeadLayer", Format::kShortest, XRayDetector::kDeadLayerRange_A,
               [](Microscope& m) -> double& { return m.detector.deadLayer_A; }),
    Key::value("DetectorDiffusionLenght", Format::kShortest, XRayDetector::kDiffusionLengthRange_A,
               [](Microscope& m) -> double& { return m.detector.diffusionLength_A; }),
    Key::value("DetectorSurfaceQuality", Format::kFixed, XRayDetector::kSurfaceQualityRange,
               [](Microscope& m) -> double& { return m.detector.surfaceQualityFactor; }),
    Key::value("DetectorNoise", Format::kShortest, XRayDetector::kNoiseRange_eV,
               [](Microscope& m) -> double& { return m.detector.noise_eV; }),
    Key::value("DetectorTOA", Format::kFixed, XRayDetector::kTakeOffAngleRange_deg,
               [](Microscope& m) -> double& { return m.detector.takeOffAngle_rad; })
        .givenInDegrees(),
    Key::value("DetectorPitch", Format::kFixed, XRayDetector::kAzimuthRange_deg,
               [](Microscope& m) -> double& { return m.detector.angles.second; })
        .givenInDegrees(),
    Key::value("DetectorBFLow", Format::kFixed, XRayDetector::kElectronDetectorAngleRange_rad,
               [](Microscope& m) -> double& { return m.detector.brightFieldRange_rad[0]; }),
    Key::value("DetectorBFHigh", Format::kFixed, XRayDetector::kElectronDetectorAngleRange_rad,
               [](Microscope& m) -> double& { return m.detector.brightFieldRange_rad[1]; }),
    Key::value("DetectorDFLow", Format::kFixed, XRayDetector::kElectronDetectorAngleRange_rad,
               [](Microscope& m) -> double& { return m.detector.darkFieldRange_rad[0]; }),
    Key::value("DetectorDFHigh", Format::kFixed, XRayDetector::kElectronDetectorAngleRange_rad,
               [](Microscope& m) -> double& { return m.detector.darkFieldRange_rad[1]; }),
    Key::value("DetectorHAADFLow", Format::kFixed, XRayDetector::kElectronDetectorAngleRange_rad,
               [](Microscope& m) -> double& { return m.detector.haadfRange_rad[0]; }),
    Key::value("DetectorHAADFHigh", Format::kFixed, XRayDetector::kElectronDetectorAngleRange_rad,
               [](Microscope& m) -> double& { return m.detector.haadfRange_rad[1]; }),
};

// The keys of the electron detectors' low and high angles, in pairs of kKeys.
constexpr std::size_t kFirstAnglePairKey = 18;
constexpr std::size_t kAnglePairCount = 3;

constexpr bool isKeyAt(std::size_t index, const char* name) {
    const char* key = kKeys[index].key;
    for (; *key != '\0' && *key == *name; ++key, ++name) {
    }
    return *key == *name;
}
static_assert(isKeyAt(kFirstAnglePairKey, "DetectorBFLow") &&
                  isKeyAt(kFirstAnglePairKey + 2 * kAnglePairCount - 1, "DetectorHAADFHigh"),
              "the electron detectors' angle pairs moved in kKeys");

// The value as the microscope holds it (radians for the angles given in degrees); empty when
// acceptable, else what is wrong with it ("must be in [0.001, 90]"). Reader and set-up test the same
// number, so a value read is never refused by set-up.
std::string problemOf(const Key& key, double held) {
    if (key.kind == Kind::kTilt) {
        if (Microscope::isAcceptableTilt_rad(held)) return "";
        return Microscope::kBeamTiltRange_deg.requirement() + " and at least " +
               shortestNumberText(Microscope::kClosestTiltToTheSurface_deg) + " from +-90";
    }
    if (key.range == nullptr) return "";
    if ((key.inDegrees() ? inRadians(*key.range) : *key.range).contains(held)) return "";
    return key.range->requirement();
}

// A value read from the file as the microscope holds it.
double heldValueOf(const Key& key, double fileValue) {
    return key.inDegrees() ? fileValue * kRadiansPerDegree : fileValue;
}

// The value of a key for writing, in the file's unit.
double fileValue(const Key& key, Microscope& m) {
    if (key.kind == Kind::kSigma) return m.getBeamStandardDeviation();
    const double value = key.field(m);
    return key.inDegrees() ? value * kDegreesPerRadian : value;
}

std::string crystalSymbol(const Microscope& m) {
    return getElementSymbol(static_cast<int>(m.detector.crystalAtomicNumber));
}

// The text of a key written with six digits after the point: in all the digits it needs where those
// would not read back as the value the microscope holds (through the conversion from degrees for an
// angle). `exponent` as the old files write the spot's standard deviation.
std::string decimalText(const Key& key, Microscope& m, bool exponent) {
    const double held = key.kind == Kind::kSigma ? m.getBeamStandardDeviation() : key.field(m);
    return exactDecimalText(held, 6, exponent ? DecimalNotation::kExponent : DecimalNotation::kFixed,
                            key.inDegrees() ? kRadiansPerDegree : 1.0);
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
            key.field(fresh) = key.inDegrees() ? value * kRadiansPerDegree : value;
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
            // As the file has it: every digit, but not the rounding of the conversion from degrees.
            const double value = fileValue(key, m);
            std::ostringstream text;
            text << key.key << " " << problem << ", not ";
            if (key.inDegrees())
                text << std::setprecision(11) << value;
            else
                text << shortestNumberText(value);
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
            if (!key.inOldFormat() || name != key.key) continue;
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
        if (key.inDegrees()) key.field(fresh) *= kRadiansPerDegree;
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
            << "No microscope to write: " << platform::nameFromPath(path);
        return;
    }
    OutputFile file;
    if (!openForWriting(file, path)) return;
    writeHeader(file);
    writeFileVersion(file);
    for (const Key& key : kKeys) {
        if (key.kind == Kind::kCrystal) {
            writeValue(file, key.key, crystalSymbol(*microscope_));
        } else if (key.format == Format::kShortest) {
            writeValue(file, key.key, fileValue(key, *microscope_));
        } else {
            writeValue(file, key.key, decimalText(key, *microscope_, key.format == Format::kScientific));
        }
    }
    fileOk_ = finishWriting(file, path);
}

void MicroscopeParameters::writeBeforeFileVersion(const std::filesystem::path& path) {
    fileOk_ = writeOldFile(path);
}

bool MicroscopeParameters::writeOldFile(const std::filesystem::path& path) {
    if (microscope_ == nullptr) {
        LOG_ERROR("MicroscopeParameters::writeOldFile")
            << "No microscope to write: " << platform::nameFromPath(path);
        return false;
    }
    OutputFile file;
    if (!openForWriting(file, path)) return false;
    writeOldHeader(file);
    for (const Key& key : kKeys) {
        if (!key.inOldFormat()) continue;
        if (key.kind == Kind::kCrystal) {
            file << formatOldText("%s=%s\n", key.key, crystalSymbol(*microscope_).c_str());
        } else {
            // The old files give the spot's standard deviation in exponent notation as well.
            const bool exponent = key.format == Format::kScientific || key.kind == Kind::kSigma;
            file << key.key << '=' << decimalText(key, *microscope_, exponent) << '\n';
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
