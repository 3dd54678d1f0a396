#include "geometry/Microscope.h"

#include <cmath>

#include "DoubleEpsilon.h"
#include "PhysicalConstants.h"
#include "models/Element.h"
#include "models/RandomNumberGenerator.h"

namespace {

constexpr double kInverseSqrtTwoPi = 0.3989422804014327;
constexpr double kElementaryCharge_C = 1.602176487e-19;
// Half the 90 % diameter over this factor is the Gaussian sigma of the spot.
constexpr double kSpotDiameterToSigma = 1.65;
// Below this z component of the beam direction the beam counts as parallel to the surface; a tilt
// of 90 degrees entered through the degree factor leaves about 4e-12.
constexpr double kGrazingBeamDz = 1e-9;

}  // namespace

Microscope::Microscope()
    : incidentEnergy_keV(0.0),
      beamCurrent_A(0.0),
      acquisitionTime_s(0.0),
      spotDiameter_A(0.0),
      beamPosition{0.0, 0.0, 0.0},
      beamAngles(),
      beamDirection{0.0, 0.0, 0.0},
      brightness(),
      gaussianLowerBound(0.0),
      gaussianMaximumCopy(0.0),
      gaussianSpan(0.0),
      generator(&RandomNumberGenerator::getInstance()),
      gaussianMean_A(0.0),
      gaussianSigma_A(1.0),
      gaussianMaximum(kInverseSqrtTwoPi),
      detector() {
    setDefaultBeam();
}

Microscope::Microscope(const Microscope& other) : Microscope() {
    *this = other;
}

Microscope& Microscope::operator=(const Microscope& other) {
    copyBeam(other);
    detector = other.detector;
    return *this;
}

void Microscope::setDefaultBeam() {
    beamPosition = stcPoint{0.0, 0.0, 0.0};
    beamAngles = AnglePair();
    beamDirection = stcPoint{0.0, 0.0, 0.0};
    brightness = Brightness();
    gaussianMean_A = 0.0;
    gaussianSigma_A = 1.0;
    gaussianMaximum = kInverseSqrtTwoPi;
    acquisitionTime_s = 100.0;
    spotDiameter_A = 10.0;
    beamCurrent_A = 1e-9;
    incidentEnergy_keV = 20.0;
    generator = &RandomNumberGenerator::getInstance();
    updateBeamDirection(AnglePair());
}

void Microscope::updateBeamDirection(const AnglePair& newAngles) {
    // A NaN angle counts as set, so that it shows up rather than being silently dropped.
    if (!(newAngles.first == 0.0) || !(newAngles.second == 0.0)) beamAngles = newAngles;
    beamAngles.cosFirst = std::cos(beamAngles.first);
    beamAngles.sinFirst = std::sin(beamAngles.first);
    beamAngles.cosSecond = std::cos(beamAngles.second);
    beamAngles.sinSecond = std::sin(beamAngles.second);
    beamDirection.x = beamAngles.sinFirst * beamAngles.cosSecond;
    beamDirection.y = beamAngles.sinFirst * beamAngles.sinSecond;
    beamDirection.z = beamAngles.cosFirst;
    // A tilted beam cuts the surface in an ellipse; the spot is drawn in the plane across the beam,
    // where its width shrinks with the cosine of the tilt.
    const double s = spotDiameter_A * 0.5 * (beamAngles.cosFirst / kSpotDiameterToSigma);
    if (s > 0.0) {
        gaussianMean_A = 0.0;
        gaussianSigma_A = s;
        gaussianMaximum = kInverseSqrtTwoPi / s;
    }
    updateGaussianLimits();
}

void Microscope::updateGaussianLimits() {
    if (spotDiameter_A <= 0.0) {
        gaussianLowerBound = 0.0;
        gaussianMaximumCopy = 0.0;
        gaussianSpan = 0.0;
        return;
    }
    // The lower bound keeps the drawn density above 0, so the radius below stays finite.
    gaussianLowerBound = kDoubleEpsilon;
    gaussianMaximumCopy = gaussianMaximum;
    if (gaussianMaximum > 1.0) gaussianLowerBound = gaussianMaximum * kDoubleEpsilon;
    gaussianSpan = gaussianMaximum - gaussianLowerBound;
}

void Microscope::setGaussianDistribution(double mean_A, double sigma_A) {
    if (sigma_A > 0.0) {
        gaussianMean_A = mean_A;
        gaussianSigma_A = sigma_A;
        gaussianMaximum = kInverseSqrtTwoPi / sigma_A;
    }
    updateGaussianLimits();
}

bool Microscope::isAcceptableTilt_rad(double tilt_rad) {
    const double distanceToTheSurface_rad = std::fabs(std::fabs(tilt_rad) - 90.0 * kRadiansPerDegree);
    return inRadians(kBeamTiltRange_deg).contains(tilt_rad) &&
           distanceToTheSurface_rad >= kClosestTiltToTheSurface_deg * kRadiansPerDegree;
}

double Microscope::getMaximumIncidentEnergy_keV(MACSOURCE model) {
    const double top = getHighestMacEnergy_keV(model);
    return top < kIncidentEnergyRange_keV.maximum ? top : kIncidentEnergyRange_keV.maximum;
}

std::string Microscope::findEnergyAboveAbsorptionData(double energy_keV, MACSOURCE model) {
    // Beyond its top a table repeats its last coefficient, and a parameterisation leaves the intervals
    // it fits: every photon above would be absorbed with a coefficient that is not its own.
    const char* data = getMacDataName(model);
    const double top = getMaximumIncidentEnergy_keV(model);
    if (*data == '\0' || !(energy_keV > top)) return {};
    return "is above " + shortestNumberText(top) + " keV, the top of " + data;
}

namespace {

// The element of `regionAtomicNumbers` whose absorption data with source `model` end lowest, below
// the source's own top; 0 when none does.
double elementEndingFirst(MACSOURCE model, const std::vector<std::vector<double>>& regionAtomicNumbers) {
    double lowest = 0.0;
    double lowestTop_keV = Microscope::getMaximumIncidentEnergy_keV(model);
    for (const std::vector<double>& region : regionAtomicNumbers) {
        for (const double z : region) {
            const double top_keV = getHighestMacEnergy_keV(model, z);
            if (top_keV < lowestTop_keV) {
                lowest = z;
                lowestTop_keV = top_keV;
            }
        }
    }
    return lowest;
}

}  // namespace

double Microscope::getMaximumIncidentEnergy_keV(MACSOURCE model,
                                                const std::vector<std::vector<double>>& regionAtomicNumbers) {
    const double element = elementEndingFirst(model, regionAtomicNumbers);
    return element > 0.0 ? getHighestMacEnergy_keV(model, element) : getMaximumIncidentEnergy_keV(model);
}

std::string Microscope::findEnergyAboveAbsorptionData(
    double energy_keV, MACSOURCE model, const std::vector<std::vector<double>>& regionAtomicNumbers) {
    const std::string aboveSource = findEnergyAboveAbsorptionData(energy_keV, model);
    const double element = elementEndingFirst(model, regionAtomicNumbers);
    if (!aboveSource.empty() || element == 0.0) return aboveSource;
    const double top_keV = getHighestMacEnergy_keV(model, element);
    if (!(energy_keV > top_keV)) return {};
    return "is above " + shortestNumberText(top_keV) + " keV, the K edge of " +
           getElementName(static_cast<int>(element)) + ", above which " + getMacDataName(model) +
           " has no sound coefficients for it";
}

bool Microscope::hasSameSettings(const Microscope& other) const {
    const Brightness& b = brightness;
    const Brightness& ob = other.brightness;
    const XRayDetector& d = detector;
    const XRayDetector& od = other.detector;
    const auto sameRange = [](const double(&x)[2], const double(&y)[2]) {
        return x[0] == y[0] && x[1] == y[1];
    };
    return incidentEnergy_keV == other.incidentEnergy_keV && beamCurrent_A == other.beamCurrent_A &&
           acquisitionTime_s == other.acquisitionTime_s && spotDiameter_A == other.spotDiameter_A &&
           beamPosition == other.beamPosition && beamAngles.first == other.beamAngles.first &&
           beamAngles.second == other.beamAngles.second && gaussianMean_A == other.gaussianMean_A &&
           gaussianSigma_A == other.gaussianSigma_A && b.alpha_rad == ob.alpha_rad &&
           b.deltaE_eV == ob.deltaE_eV && b.Cs_mm == ob.Cs_mm && b.Cc_mm == ob.Cc_mm &&
           b.maximumBrightness == ob.maximumBrightness && b.referenceEnergy_keV == ob.referenceEnergy_keV &&
           d.crystalAtomicNumber == od.crystalAtomicNumber &&
           d.crystalThickness_cm == od.crystalThickness_cm && d.crystalRadius_cm == od.crystalRadius_cm &&
           d.crystalDistance_cm == od.crystalDistance_cm && d.noise_eV == od.noise_eV &&
           d.deadLayer_A == od.deadLayer_A && d.diffusionLength_A == od.diffusionLength_A &&
           d.surfaceQualityFactor == od.surfaceQualityFactor && d.beWindow_cm == od.beWindow_cm &&
           d.alWindow_cm == od.alWindow_cm && d.tiWindow_cm == od.tiWindow_cm && d.oil_cm == od.oil_cm &&
           d.h2o_cm == od.h2o_cm && d.moxtekWindow_cm == od.moxtekWindow_cm &&
           d.airPath_cm == od.airPath_cm && d.angles.first == od.angles.first &&
           d.angles.second == od.angles.second && d.takeOffAngle_rad == od.takeOffAngle_rad &&
           sameRange(d.brightFieldRange_rad, od.brightFieldRange_rad) &&
           sameRange(d.darkFieldRange_rad, od.darkFieldRange_rad) &&
           sameRange(d.haadfRange_rad, od.haadfRange_rad);
}

double Microscope::computeNumberOfElectrons() const {
    return acquisitionTime_s * beamCurrent_A / kElementaryCharge_C;
}

void Microscope::copyBeam(const Microscope& other) {
    incidentEnergy_keV = other.incidentEnergy_keV;
    beamCurrent_A = other.beamCurrent_A;
    acquisitionTime_s = other.acquisitionTime_s;
    spotDiameter_A = other.spotDiameter_A;
    beamPosition = other.beamPosition;
    beamAngles = other.beamAngles;
    beamDirection = other.beamDirection;
    brightness = other.brightness;
    gaussianLowerBound = other.gaussianLowerBound;
    gaussianMaximumCopy = other.gaussianMaximumCopy;
    gaussianSpan = other.gaussianSpan;
    gaussianMean_A = other.gaussianMean_A;
    gaussianSigma_A = other.gaussianSigma_A;
    gaussianMaximum = other.gaussianMaximum;
    if (other.gaussianSigma_A > 0.0) {
        gaussianMean_A = other.gaussianMean_A;
        gaussianSigma_A = other.gaussianSigma_A;
        gaussianMaximum = kInverseSqrtTwoPi / other.gaussianSigma_A;
    }
    updateGaussianLimits();
    generator = &RandomNumberGenerator::getInstance();
}

void Microscope::setBeam(double spotDiameter, double current, double energy, const stcPoint& position,
                         const AnglePair& angles) {
    spotDiameter_A = spotDiameter;
    beamCurrent_A = current;
    incidentEnergy_keV = energy;
    beamPosition = position;
    beamAngles = angles;
    generator = &RandomNumberGenerator::getInstance();
    updateBeamDirection(AnglePair());
}

// The radius of a two-dimensional Gaussian follows a Rayleigh law, whose tail is the Gaussian itself
// over its maximum: a density value drawn uniformly in (0, maximum] maps to the radius at which the
// Gaussian takes that value.
void Microscope::sampleBeamEntryPoint(stcPoint& entryPoint) const {
    double r = 0.0;
    if (spotDiameter_A > 0.0) {
        const double y = generator->getRandomNumber() * gaussianSpan + gaussianLowerBound;
        r = gaussianMean_A + gaussianSigma_A * std::sqrt(-2.0 * std::log(y / gaussianMaximum));
    }
    const double phi = generator->getRandomAngle_rad();
    const double x0 = r * std::cos(phi);
    const double y0 = r * std::sin(phi);
    const double dx = beamDirection.x;
    const double dy = beamDirection.y;
    const double dz = beamDirection.z;
    if (std::fabs(dz) < kGrazingBeamDz) {
        // A beam parallel to the surface never reaches it; the readers refuse such a tilt, and the
        // offset is then taken in the surface plane instead of dividing by (almost) zero.
        entryPoint = stcPoint{beamPosition.x + x0, beamPosition.y + y0, 0.0};
        return;
    }
    // The offset lies in the plane through the origin across the beam; carry it along the beam to z = 0.
    const double z0 = -(x0 * dx + y0 * dy) / dz;
    const double s = -z0 / dz;
    entryPoint = stcPoint{s * dx + beamPosition.x + x0, s * dy + beamPosition.y + y0, 0.0};
}

void Microscope::writeBeamParameters(std::ostream& out) const {
    out << "Beam Parameters:" << '\n';
    out << "   Electron incident energy (keV)          = " << incidentEnergy_keV << '\n';
    out << "   Beam Current (A)                        = " << beamCurrent_A << '\n';
    out << "   Acquisition Time (s)                    = " << acquisitionTime_s << '\n';
    out << "   Diameter with 90% of the electrons (A) = " << spotDiameter_A << '\n';
    out << "   Beam position X (A)                     = " << beamPosition.x << '\n';
    out << "   Beam position Y (A)                     = " << beamPosition.y << '\n';
    out << "   Beam position Z (A)                     = " << beamPosition.z << '\n';
    out << "   Tilt angle (deg)                        = " << beamAngles.first * kDegreesPerRadian << '\n';
    out << "   Rotation angle (deg)                    = " << beamAngles.second * kDegreesPerRadian << '\n';
    out << "   Beam direction X                        = " << beamDirection.x << '\n';
    out << "   Beam direction Y                        = " << beamDirection.y << '\n';
    out << "   Beam direction Z                        = " << beamDirection.z << '\n';
    out << "   Gaussian Mean                           = " << gaussianMean_A << '\n';
    out << "   Gaussian Sigma                          = " << gaussianSigma_A << '\n';
    out << "   The negative Z axis is the e Beam axis" << '\n';
    out << "   A positive tilt angle gives a negative projection on X Axis" << '\n';
    out << "   The Y axis is the rotation axis" << '\n';
}

void Microscope::update() {
    updateBeamDirection(AnglePair());
    detector.updateGeometry(this);
    // A microscope never read from a file nor set through the dialog still has the detector's
    // built-in constants, which count no line at all and the continuum of a whole coulomb.
    detector.updateAcquisitionConstants(*this);
}

void Microscope::set(double spotDiameter, double current, double energy, const stcPoint& position,
                     const AnglePair& angles, const AnglePair& detectorAngles, double takeOffAngle_rad) {
    setBeam(spotDiameter, current, energy, position, angles);
    detector.set(detectorAngles, takeOffAngle_rad, *this);
}

void Microscope::writeParameters(std::ostream& out) const {
    writeBeamParameters(out);
    out << '\n';
    detector.writeParameters(out);
}

void Microscope::writeXrayDetectorEfficiency(const std::string& baseFilename) const {
    detector.writeXrayDetectorEfficiency(baseFilename, incidentEnergy_keV);
}
