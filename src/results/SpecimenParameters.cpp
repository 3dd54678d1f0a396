#include "results/SpecimenParameters.h"

#include <algorithm>
#include <boost/algorithm/string/case_conv.hpp>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <locale>
#include <sstream>

#include "DebugLog.h"
#include "Platform.h"
#include "options/NumberText.h"
#include "options/OldFormatText.h"
#include "options/OptionsHelpers.h"
#include "options/ParameterFileFormat.h"

namespace {

const char* const kNumberRegionsKey = "NumberRegions";
const char* const kNumberElementsKey = "NumberElements";
const char* const kAtomicNumberKey = "AtomicNumber";
const char* const kWeightFractionKey = "WeightFraction";
const char* const kUserDensityKey = "UserDefinedMassDensity";
const char* const kRegionTypeKey = "RegionType";
const char* const kRegionParametersKey = "RegionParameters";

const char* const kVolumeWords[] = {"SPHERE", "BOX", "CYLINDER"};

const int kMaximumElements = 96;
const ValueRange kAtomicNumberRange = closedRange(1, kMaximumElements);
const ValueRange kRegionCountRange = closedRange(1, Specimen::kMaximumRegions);
// How far from 1 the sum of squares of a direction may lie for it to count as unit already: about
// twice what the rounding of a normalisation can leave (the squares, the root and the division
// bound it by some 4.5 spacings at 1).
const double kUnitLengthTolerance = 8.0 * std::numeric_limits<double>::epsilon();
// The decimals of the extents (angstrom), and of the fractions and the old format's density; a value
// that these would not give back is written in all the digits it needs (exactDecimalText).
const int kExtentDecimals = 6;
const int kFractionDecimals = 15;
// Old fractions that sum to 1 within this margin are kept as they are.
const double kFractionSumTolerance = 10.0 * std::numeric_limits<double>::epsilon();

const char* const kReadWhere = "SpecimenParameters::readWithFileVersion";

std::size_t extentCount(int kind) {
    switch (kind) {
        case qelVolumeConvex::kSphere:
            return 4;
        case qelVolumeConvex::kBox:
            return 6;
        case qelVolumeConvex::kCylinder:
            return 8;
        default:
            return 0;
    }
}

// Why these extents cannot make a volume of the kind (empty when they can). A cylinder direction is
// normalised in place.
std::string extentProblem(int kind, std::vector<double>& v) {
    const SpecimenParameters::ExtentProblem problem = SpecimenParameters::findExtentProblem(kind, v);
    if (problem.found()) return problem.reason;
    if (kind == qelVolumeConvex::kCylinder) {
        stcPoint direction{v[3], v[4], v[5]};
        SpecimenParameters::normaliseCylinderDirection(direction);
        v[3] = direction.x;
        v[4] = direction.y;
        v[5] = direction.z;
    }
    return {};
}

void applyExtents(qelVolume& volume, const std::vector<double>& v) {
    if (stcSphere* s = volume.getSphere()) {
        s->centre = stcPoint{v[0], v[1], v[2]};
        s->radius = v[3];
    } else if (stcBox* b = volume.getBox()) {
        b->min = stcPoint{v[0], v[2], v[4]};
        b->max = stcPoint{v[1], v[3], v[5]};
    } else if (stcCylinder* c = volume.getCylinder()) {
        c->origin = stcPoint{v[0], v[1], v[2]};
        c->direction = stcPoint{v[3], v[4], v[5]};
        c->length = v[6];
        c->radius = v[7];
    }
}

// Checks the extents and applies them, or logs from `where` and raises InvalidParameterValue.
void setExtents(Region& region, std::vector<double> values, const std::string& text, const char* where) {
    qelVolume& volume = region.getVolume();
    const std::string problem = extentProblem(volume.getKind(), values);
    if (!problem.empty()) {
        LOG_ERROR(where) << "Invalid region extents (" << problem << "): " << shortenForLog(text);
        throw InvalidParameterValue("are not valid extents: " + problem);
    }
    applyExtents(volume, values);
}

// The region that a key of a region block applies to; a key with no such region (before the count
// or beyond the last region declared) ends the read.
Region& currentRegion(Region* region, const std::string& line) {
    if (region == nullptr) {
        LOG_ERROR(kReadWhere) << "No region declared for the line: " << shortenForLog(line);
        throw InvalidParameterValue("comes before NumberRegions or after the last region");
    }
    return *region;
}

// A sum of fractions in 15 significant digits, as the dialog shows numbers; all its digits where 15
// would not show it above the bound.
std::string sumText(double sum) {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text.precision(15);
    text << sum;
    return readBackNumber(text.str()) > Region::kMaximumMassFractionSum ? text.str()
                                                                        : shortestNumberText(sum);
}

// The state of the line-by-line reader.
struct VersionedReadState {
    Specimen& specimen;
    std::int32_t& numberRegions;
    Region* region = nullptr;  // the region that the next block keys apply to
    std::int32_t regionIndex = 0;
    unsigned pendingAtomicNumber = 0;
    bool blockOpen = false;         // a region block has begun and its RegionParameters line has not come
    unsigned declaredElements = 0;  // NumberElements of the open block
    unsigned elementPairs = 0;      // the pairs of the open block that added an element
};

// The block of region `index` ends: its element count must be the pairs it gave. A count that differs
// would leave a region other than the user described (NumberElements=0 with one pair ran as one).
void checkElementCount(const VersionedReadState& state) {
    if (state.declaredElements == state.elementPairs) return;
    const std::string reason = "region " + std::to_string(state.regionIndex - 1) +
                               ": NumberElements=" + std::to_string(state.declaredElements) +
                               " but its block has " + std::to_string(state.elementPairs) +
                               " AtomicNumber and WeightFraction pair" + (state.elementPairs == 1 ? "" : "s");
    LOG_ERROR(kReadWhere) << "Element count of a region block: " << reason;
    throw UnreadableFile(reason);
}

void readLine(const std::string& line, VersionedReadState& state) {
    if (hasKey(line, kNumberRegionsKey)) {
        const auto count = readWholeNumber<unsigned>(kReadWhere, line, kNumberRegionsKey, kRegionCountRange);
        if (!kRegionCountRange.contains(count)) {
            const std::string reason = "is not from 1 to " + std::to_string(Specimen::kMaximumRegions);
            rejectParameterValue(kReadWhere, kNumberRegionsKey, line, reason.c_str());
        }
        state.numberRegions = static_cast<std::int32_t>(count);
        state.specimen.clearRegions();
        state.specimen.addRegions(state.numberRegions - 1);
        state.region = &state.specimen.getRegion(0);
        state.regionIndex = 0;
    }
    if (hasKey(line, kNumberElementsKey)) {
        const unsigned count = readValue<unsigned>(line, kNumberElementsKey);
        currentRegion(state.region, line);
        ++state.regionIndex;
        state.pendingAtomicNumber = 0;
        state.blockOpen = true;
        state.declaredElements = count;
        state.elementPairs = 0;
    }
    if (hasKey(line, kAtomicNumberKey)) {
        const auto atomicNumber =
            readWholeNumber<unsigned>(kReadWhere, line, kAtomicNumberKey, kAtomicNumberRange);
        // Elements beyond the tables would be dropped by addElement, leaving the region without the
        // element the user asked for.
        if (!kAtomicNumberRange.contains(atomicNumber)) {
            rejectParameterValue(kReadWhere, kAtomicNumberKey, line, "is not an atomic number from 1 to 96");
        }
        currentRegion(state.region, line);
        state.pendingAtomicNumber = atomicNumber;
    }
    if (hasKey(line, kWeightFractionKey)) {
        const double fraction = readValue<double>(line, kWeightFractionKey);
        // A fraction of 0 or less leaves the element without mass; a region of such elements only
        // fails much later, as a voxel grid without extent.
        if (!SpecimenParameters::kMassFractionRange.contains(fraction)) {
            const std::string reason =
                "is not a mass fraction in " + SpecimenParameters::kMassFractionRange.text();
            rejectParameterValue(kReadWhere, kWeightFractionKey, line, reason.c_str());
        }
        Region& region = currentRegion(state.region, line);
        if (state.pendingAtomicNumber != 0) {
            // addElement keeps the first fraction of an element: the second pair would vanish.
            for (int i = 0; i < region.getNumberOfAtoms(); ++i) {
                if (region.getAtom(i).getAtomicNumber() == static_cast<double>(state.pendingAtomicNumber)) {
                    rejectParameterValue(kReadWhere, kWeightFractionKey, line,
                                         ("is the second fraction of AtomicNumber=" +
                                          std::to_string(state.pendingAtomicNumber) + " in its region")
                                             .c_str());
                }
            }
            ++state.elementPairs;
        }
        region.addElement(static_cast<int>(state.pendingAtomicNumber), fraction);
        if (SpecimenParameters::findCompositionProblem(region).sumRefused) {
            rejectParameterValue(kReadWhere, kWeightFractionKey, line,
                                 "brings the mass fractions of its region above a sum of 1.01");
        }
    }
    if (hasKey(line, kUserDensityKey)) {
        const double density = readRealValue(line, kUserDensityKey);
        // 0 stands for the computed density.
        if (density != 0.0 && !Region::kUserDensityRange_g_cm3.contains(density)) {
            const std::string reason = "is neither 0 (the computed density) nor a density in " +
                                       Region::kUserDensityRange_g_cm3.text() + " g/cm3";
            rejectParameterValue(kReadWhere, kUserDensityKey, line, reason.c_str());
        }
        Region& region = currentRegion(state.region, line);
        if (density > 0.0) {
            region.setUserDensity_g_cm3(density);
            region.setUseUserDensity(true);
        }
    }
    if (hasKey(line, kRegionTypeKey)) {
        const int kind =
            SpecimenParameters::getVolumeTypeFromString(readValue<std::string>(line, kRegionTypeKey));
        currentRegion(state.region, line).getVolume().setVolumeType(kind);
    }
    if (hasKey(line, kRegionParametersKey)) {
        const std::string text = readValue<std::string>(line, kRegionParametersKey);
        Region& region = currentRegion(state.region, line);
        if (state.blockOpen) checkElementCount(state);
        SpecimenParameters::extractRegionParameters(region, text);
        // Elements whose fractions sum to about nothing make no material: its density and cross
        // sections would be NaN in every step.
        if (!region.update() && region.getNumberOfAtoms() > 0) {
            std::ostringstream reason;
            reason << "region " << state.regionIndex - 1 << ": its mass fractions sum to "
                   << region.computeTotalMassFraction() << ", which makes no material";
            LOG_ERROR(kReadWhere) << "Composition of a region: " << reason.str();
            throw UnreadableFile(reason.str());
        }

        state.blockOpen = false;
        state.region = state.regionIndex < state.specimen.getNumberOfRegions()
                           ? &state.specimen.getRegion(state.regionIndex)
                           : nullptr;
    }
}

std::vector<std::string> headerLines(bool versioned) {
    const std::string stars(80, '*');
    return {
        stars,
        "***                                  SPECIMEN",
        "***",
        "***    First Entry is:",
        "***        number of region (integer)",
        "***",
        "***    then region by region:",
        "***        number of elements in region",
        "***        first element atomic number (integer)   mass concentration (double)",
        "***        ...",
        "***        last element atomic number (integer)    mass concentration (double)",
        versioned ? "***        user's elements mass density if larger than 0.0 (double)"
                  : "***        user's elements mass density if any (double)",
        "***        region volume type: BOX, SPHERE or CYLINDER",
        "***        region extents (all doubles):",
        "***            BOX:      minX maxX minY maxY minZ maxZ",
        "***            SPHERE:   posX posY posZ radius",
        "***            CYLINDER: posX posY posZ dirX dirY dirZ length radius",
        "***                      the position is the center of the base of the cylinder",
        "***",
        stars,
    };
}

// Old format: the mass fractions of the atoms held divided by their sum, unless the fractions read
// already summed to 1. False when they cannot be rescaled.
bool renormaliseOldFractions(Region& region, double sumRead) {
    if (sumRead >= 1.0 - kFractionSumTolerance && sumRead <= 1.0 + kFractionSumTolerance) return true;
    if (sumRead == 0.0) return false;
    double held = 0.0;
    for (int i = 0; i < region.getNumberOfAtoms(); ++i) held += region.getAtom(i).getMassFraction();
    // Pairs of atomic number 0 or of an element given twice count in the sum read but add no atom.
    if (!(held > 0.0)) return false;
    for (int i = 0; i < region.getNumberOfAtoms(); ++i) {
        Atom& atom = region.getAtom(i);
        atom.setMassFraction(atom.getMassFraction() / held);
    }
    return true;
}

// One region of the old format, from its element count to its volume. A density out of range is
// named in `reason`; other faults leave it empty.
bool readOldRegion(OldFormatReader& file, Region& region, std::string& reason) {
    int elementCount = 0;
    if (!file.readInt(elementCount) || elementCount < 0 || elementCount > kMaximumElements) return false;
    double sum = 0.0;
    int lastAtomicNumber = 0;
    for (int i = 0; i < elementCount; ++i) {
        int atomicNumber = 0;
        double fraction = 0.0;
        if (!file.readInt(atomicNumber) || !file.readDouble(fraction)) return false;
        if (atomicNumber < 0 || atomicNumber > kMaximumElements || !(fraction >= 0.0 && fraction <= 1.0)) {
            return false;
        }
        region.addElement(atomicNumber, fraction);
        sum += fraction;
        lastAtomicNumber = atomicNumber;
    }
    if (elementCount > 1 || (elementCount == 1 && lastAtomicNumber != 0)) {
        if (!renormaliseOldFractions(region, sum)) return false;
    }
    std::string word;
    SpecimenParameters::OldVolume volume = SpecimenParameters::readOldVolume(file, region, word);
    if (volume == SpecimenParameters::OldVolume::kFailed) return false;
    if (volume == SpecimenParameters::OldVolume::kOtherWord) {
        OldFormatReader number;
        number.assign(word);
        double density = 0.0;
        if (!number.readDouble(density)) return false;
        if (!Region::kUserDensityRange_g_cm3.contains(density)) {
            reason =
                "the user density " + word + " " + Region::kUserDensityRange_g_cm3.requirement() + " g/cm3";
            return false;
        }
        region.setUserDensity_g_cm3(density);
        region.setUseUserDensity(true);
        if (SpecimenParameters::readOldVolume(file, region, word) != SpecimenParameters::OldVolume::kRead) {
            return false;
        }
    }
    return region.update() || region.getNumberOfAtoms() == 0;
}

}  // namespace

// The extents of a volume in file order (a box interleaves its corners per axis).
std::vector<double> SpecimenParameters::extentsOf(const qelVolume& volume) {
    if (const stcSphere* s = volume.getSphere()) return {s->centre.x, s->centre.y, s->centre.z, s->radius};
    if (const stcBox* b = volume.getBox())
        return {b->min.x, b->max.x, b->min.y, b->max.y, b->min.z, b->max.z};
    if (const stcCylinder* c = volume.getCylinder()) {
        return {c->origin.x,    c->origin.y,    c->origin.z, c->direction.x,
                c->direction.y, c->direction.z, c->length,   c->radius};
    }
    return {};
}

SpecimenParameters::SpecimenParameters(const Version& version) : Options(version) {}

int SpecimenParameters::getVolumeTypeFromString(const std::string& text) {
    const std::string word = boost::algorithm::to_upper_copy(trimKeyValueText(text), std::locale::classic());
    for (int kind = 0; kind < 3; ++kind) {
        if (word == kVolumeWords[kind]) return kind;
    }
    LOG_ERROR("SpecimenParameters::getVolumeTypeFromString")
        << "Cannot extract volume type: " << shortenForLog(text);
    throw InvalidParameterValue("is not SPHERE, BOX or CYLINDER");
}

std::string SpecimenParameters::getVolumeTypeString(int kind) {
    if (kind >= 0 && kind < 3) return kVolumeWords[kind];
    LOG_ERROR("SpecimenParameters::getVolumeTypeString")
        << "Invalid volume type: " << static_cast<unsigned>(kind);
    throw InvalidParameterValue("Invalid volume type");
}

std::string SpecimenParameters::createParametersString(const qelVolume& volume) {
    getVolumeTypeString(volume.getKind());
    std::string text;
    for (double value : extentsOf(volume)) {
        if (!text.empty()) text += ' ';
        text += exactDecimalText(value, kExtentDecimals);
    }
    return text;
}

bool SpecimenParameters::hasElements(const Specimen& specimen) {
    return specimen.countRegionElements() > 0;
}

std::optional<SpecimenParameters::FlatSpecimen> SpecimenParameters::findFlatAxis(const Specimen& specimen) {
    std::optional<FlatSpecimen> flat;
    int regionsWithElements = 0;
    for (int r = 0; r < specimen.getNumberOfRegions(); ++r) {
        const Region& region = specimen.getRegion(r);
        if (region.getNumberOfAtoms() < 1) continue;
        ++regionsWithElements;
        stcPoint lower, upper;
        if (const stcCylinder* cylinder = region.getVolume().getCylinder()) {
            // Measured along the unit axis that set-up gives it: a direction of 1e300 would overflow.
            stcCylinder unit = *cylinder;
            normaliseCylinderDirection(unit.direction);
            unit.getBoundingBox(lower, upper);
        } else {
            region.getVolume().getBoundingBox(lower, upper);
        }
        const double widths[3] = {upper.x - lower.x, upper.y - lower.y, upper.z - lower.z};
        int axis = 0;
        while (axis < 3 && widths[axis] > 0.0) ++axis;
        // One region with a volume is enough for a run: the flat ones beside it meet no electron.
        if (axis == 3) return std::nullopt;
        if (!flat) flat = FlatSpecimen{r, axis, true};
    }
    if (flat) flat->alone = regionsWithElements == 1;
    return flat;
}

std::string SpecimenParameters::describeFlatSpecimen(const FlatSpecimen& flat) {
    static const char* const kAxes[3] = {"X", "Y", "Z"};
    return "region " + std::to_string(flat.region) + ": its volume has no extent along " + kAxes[flat.axis] +
           " (RegionParameters)" + (flat.alone ? "" : ", nor has that of any other region with elements");
}

bool SpecimenParameters::haveSameSettings(const Specimen& a, const Specimen& b) {
    if (a.getNumberOfRegions() != b.getNumberOfRegions() || a.getTopology() != b.getTopology()) return false;
    for (int r = 0; r < a.getNumberOfRegions(); ++r) {
        const Region& x = a.getRegion(r);
        const Region& y = b.getRegion(r);
        if (x.getNumberOfAtoms() != y.getNumberOfAtoms() || x.getUseUserDensity() != y.getUseUserDensity() ||
            x.getUserDensity_g_cm3() != y.getUserDensity_g_cm3() ||
            x.getVolume().getKind() != y.getVolume().getKind() ||
            extentsOf(x.getVolume()) != extentsOf(y.getVolume()))
            return false;
        for (int i = 0; i < x.getNumberOfAtoms(); ++i) {
            if (x.getAtom(i).getAtomicNumber() != y.getAtom(i).getAtomicNumber() ||
                x.getAtom(i).getMassFraction() != y.getAtom(i).getMassFraction())
                return false;
        }
    }
    return true;
}

bool SpecimenParameters::normaliseCylinderDirection(stcPoint& direction) {
    if (!std::isfinite(direction.x) || !std::isfinite(direction.y) || !std::isfinite(direction.z))
        return false;
    const double largest = std::max({std::fabs(direction.x), std::fabs(direction.y), std::fabs(direction.z)});
    if (!(largest > 0.0)) return false;
    // Scaled by a power of two, which is exact, so that the largest component lies in [0.5, 1): the
    // squares can neither overflow (1e300) nor all underflow (1e-300), and the sum below is the
    // original's sum of squares scaled exactly by 4^-exponent.
    int exponent = 0;
    std::frexp(largest, &exponent);
    const stcPoint scaled{std::ldexp(direction.x, -exponent), std::ldexp(direction.y, -exponent),
                          std::ldexp(direction.z, -exponent)};
    const double squares = scaled.x * scaled.x + scaled.y * scaled.y + scaled.z * scaled.z;
    // A direction that is already unit to rounding is kept bit for bit: dividing it by its computed
    // length again would move the last bit of some directions, and a dialog comparing a kept
    // direction with the one it shows would see a change nobody made.
    if (std::fabs(std::ldexp(squares, 2 * exponent) - 1.0) <= kUnitLengthTolerance) return true;
    const double length = std::sqrt(squares);
    direction = stcPoint{scaled.x / length, scaled.y / length, scaled.z / length};
    return true;
}

void SpecimenParameters::extractRegionParameters(Region& region, const std::string& text) {
    const std::size_t count = extentCount(region.getVolume().getKind());
    if (count == 0) return;
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    std::vector<double> values(count);
    for (double& value : values) in >> value;
    if (in.fail() || !(in >> std::ws).eof()) {
        LOG_ERROR("SpecimenParameters::extractRegionParameters")
            << "Cannot read " << count << " region extents: " << shortenForLog(text);
        throw InvalidParameterValue("does not hold exactly " + std::to_string(count) + " numbers");
    }
    setExtents(region, values, text, "SpecimenParameters::extractRegionParameters");
}

void SpecimenParameters::readWithFileVersion(const std::filesystem::path& path) {
    if (specimen_ == nullptr) {
        LOG_ERROR(kReadWhere) << "No specimen to read into: " << path;
        return;
    }
    std::ifstream file;
    if (!openForReading(file, path)) return;
    VersionedReadState state{*specimen_, numberRegions_};
    bool complete =
        readSettingLines(file, kReadWhere,
                         {kNumberRegionsKey, kNumberElementsKey, kAtomicNumberKey, kWeightFractionKey,
                          kUserDensityKey, kRegionTypeKey, kRegionParametersKey},
                         [&state](const std::string& line) { readLine(line, state); });
    file.close();
    // A region block begun but never given its volume keeps a shape without extent: the file was cut
    // inside that region's block.
    if (complete && state.blockOpen && state.region != nullptr) {
        const std::int32_t index = state.regionIndex - 1;
        const char* what = state.region->getNumberOfAtoms() > 0 ? " has elements but no" : " has no";
        LOG_ERROR(kReadWhere) << "Region " << index << what << " RegionParameters line: " << path;
        failureReason_ = "region " + std::to_string(index) + what + " RegionParameters line (cut short?)";
        complete = false;
    }
    // Regions that lost their blocks would run empty: the count must be met.
    if (complete && state.regionIndex < numberRegions_) {
        failureReason_ = "NumberRegions=" + std::to_string(numberRegions_) + " but the file has " +
                         std::to_string(state.regionIndex) + " region block" +
                         (state.regionIndex == 1 ? "" : "s");
        LOG_ERROR(kReadWhere) << "Fewer region blocks than regions: " << failureReason_ << ": " << path;
        complete = false;
    }
    fileOk_ = complete;
}

void SpecimenParameters::readBeforeFileVersion(const std::filesystem::path& path) {
    fileOk_ = readOldFile(path);
}

bool SpecimenParameters::readOldFile(const std::filesystem::path& path) {
    if (path.empty() || specimen_ == nullptr) return false;
    OldFormatReader file;
    if (!file.open(path)) return false;
    std::string line;
    do {
        if (!file.readLine(line)) return false;
    } while (isOldCommentLine(line));
    OldFormatReader first;
    first.assign(line);
    int count = 0;
    if (!first.readInt(count) || count < 1 || count > Specimen::kMaximumRegions) return false;
    numberRegions_ = count;
    specimen_->clearRegions();
    specimen_->addRegions(count - 1);
    for (int i = 0; i < count && i < specimen_->getNumberOfRegions(); ++i) {
        std::string reason;
        if (!readOldRegion(file, specimen_->getRegion(i), reason)) {
            LOG_ERROR("SpecimenParameters::readOldFile") << "Cannot read region " << i << " of " << path;
            if (!reason.empty()) failureReason_ = "region " + std::to_string(i) + ": " + reason;
            return false;
        }
    }
    return true;
}

SpecimenParameters::OldVolume SpecimenParameters::readOldVolume(OldFormatReader& file, Region& region,
                                                                std::string& word) {
    if (!file.readWord(word, OldFormatReader::kLineLength)) return OldVolume::kFailed;
    int kind = -1;
    for (int k = 0; k < 3; ++k) {
        if (word == kVolumeWords[k]) kind = k;
    }
    if (kind < 0) return OldVolume::kOtherWord;
    region.getVolume().createVolume(kind);
    std::vector<double> values(extentCount(kind));
    for (double& value : values) {
        if (!file.readDouble(value)) return OldVolume::kFailed;
    }
    try {
        setExtents(region, values, word, "SpecimenParameters::readOldVolume");
    } catch (const InvalidParameterValue&) {
        return OldVolume::kFailed;
    }
    return OldVolume::kRead;
}

std::string SpecimenParameters::CompositionProblem::refusal() const {
    if (sumRefused) {
        return "sum to " + sumText(value) + ", more than " +
               shortestNumberText(Region::kMaximumMassFractionSum);
    }
    return kMassFractionRange.requirement() + ", not " + shortestNumberText(value);
}

std::string SpecimenParameters::CompositionProblem::describe(const Region& region, int index) const {
    const std::string where = "region " + std::to_string(index) + ": ";
    if (sumRefused) return where + "weight fractions " + refusal();
    return where + "the WeightFraction of element " +
           shortestNumberText(region.getAtom(atom).getAtomicNumber()) + " " + refusal();
}

SpecimenParameters::CompositionProblem SpecimenParameters::findCompositionProblem(const Region& region) {
    CompositionProblem problem;
    double sum = 0.0;
    for (int i = 0; i < region.getNumberOfAtoms(); ++i) {
        const double fraction = region.getAtom(i).getMassFraction();
        if (!kMassFractionRange.contains(fraction)) {
            problem.atom = i;
            problem.value = fraction;
            return problem;
        }
        // A save gives every fraction back to the last bit (massFractionText): the sum is the file's.
        sum += fraction;
    }
    if (!(sum <= Region::kMaximumMassFractionSum)) {
        problem.sumRefused = true;
        problem.value = sum;
    }
    return problem;
}

std::string SpecimenParameters::massFractionText(double fraction) {
    return exactDecimalText(fraction, kFractionDecimals);
}

namespace {

// A rule that a kind's extents must pass beyond being finite: the values it ties (the first and how
// many) and whether they pass it. In the order the reader asks them.
struct ExtentRule {
    SpecimenParameters::ExtentProblem::Kind kind;
    int first;
    int count;
    const char* reason;
    bool (*passes)(const std::vector<double>& v, int first);
};

bool isAboveZero(const std::vector<double>& v, int first) {
    return v[first] > 0.0;
}
bool isNotAboveMaximum(const std::vector<double>& v, int first) {
    return !(v[first] > v[first + 1]);
}
bool hasLength(const std::vector<double>& v, int first) {
    stcPoint direction{v[first], v[first + 1], v[first + 2]};
    return SpecimenParameters::normaliseCylinderDirection(direction);
}

std::vector<ExtentRule> extentRules(int kind) {
    using Problem = SpecimenParameters::ExtentProblem;
    switch (kind) {
        case qelVolumeConvex::kSphere:
            return {{Problem::kNotAboveZero, 3, 1, "the radius is not above 0", isAboveZero}};
        case qelVolumeConvex::kBox:
            return {{Problem::kAboveMaximum, 0, 2, "a minimum exceeds its maximum", isNotAboveMaximum},
                    {Problem::kAboveMaximum, 2, 2, "a minimum exceeds its maximum", isNotAboveMaximum},
                    {Problem::kAboveMaximum, 4, 2, "a minimum exceeds its maximum", isNotAboveMaximum}};
        case qelVolumeConvex::kCylinder:
            return {{Problem::kNotAboveZero, 6, 1, "the length is not above 0", isAboveZero},
                    {Problem::kNotAboveZero, 7, 1, "the radius is not above 0", isAboveZero},
                    {Problem::kZeroDirection, 3, 3, "the direction is zero", hasLength}};
        default:
            return {};
    }
}

}  // namespace

SpecimenParameters::ExtentProblem SpecimenParameters::findExtentProblem(int kind,
                                                                        const std::vector<double>& v) {
    for (size_t i = 0; i < v.size(); ++i) {
        if (!std::isfinite(v[i]))
            return {ExtentProblem::kNotFinite, static_cast<int>(i), "a value is not finite"};
    }
    for (const ExtentRule& rule : extentRules(kind)) {
        if (!rule.passes(v, rule.first)) return {rule.kind, rule.first, rule.reason};
    }
    return {};
}

SpecimenParameters::ExtentProblem SpecimenParameters::findExtentProblem(int kind,
                                                                        const std::vector<double>& v,
                                                                        int index) {
    if (index < 0 || static_cast<size_t>(index) >= v.size()) return {};
    if (!std::isfinite(v[static_cast<size_t>(index)]))
        return {ExtentProblem::kNotFinite, index, "a value is not finite"};
    for (const ExtentRule& rule : extentRules(kind)) {
        const bool ties = index >= rule.first && index < rule.first + rule.count;
        if (ties && !rule.passes(v, rule.first)) return {rule.kind, rule.first, rule.reason};
    }
    return {};
}

SpecimenParameters::ExtentProblem SpecimenParameters::findExtentProblem(const qelVolume& volume) {
    return findExtentProblem(volume.getKind(), extentsOf(volume));
}

bool SpecimenParameters::hasWritableVolumes() const {
    for (int i = 0; i < specimen_->getNumberOfRegions(); ++i) {
        try {
            getVolumeTypeString(specimen_->getRegion(i).getVolume().getKind());
        } catch (const InvalidParameterValue&) {
            return false;
        }
    }
    return true;
}

bool SpecimenParameters::hasReadableRegions(const std::filesystem::path& path) const {
    if (!hasElements(*specimen_)) {
        LOG_ERROR("SpecimenParameters::writeWithFileVersion")
            << "Not written, " << platform::nameFromPath(path) << ": " << kNoElementsProblem;
        noteOutputFileFailure(platform::nameFromPath(path), kNoElementsProblem);
        return false;
    }
    for (int i = 0; i < specimen_->getNumberOfRegions(); ++i) {
        const Region& region = specimen_->getRegion(i);
        const CompositionProblem problem = findCompositionProblem(region);
        const ExtentProblem extents = findExtentProblem(region.getVolume());
        if (!problem.found() && !extents.found()) continue;
        const std::string reason = problem.found()
                                       ? problem.describe(region, i)
                                       : "region " + std::to_string(i) + ": " + kRegionParametersKey +
                                             " are not valid extents: " + extents.reason;
        LOG_ERROR("SpecimenParameters::writeWithFileVersion")
            << "Not written, " << platform::nameFromPath(path) << ": " << reason;
        noteOutputFileFailure(platform::nameFromPath(path), reason);
        return false;
    }
    return true;
}

void SpecimenParameters::writeWithFileVersion(const std::filesystem::path& path) {
    fileOk_ = false;
    if (specimen_ == nullptr) {
        LOG_ERROR("SpecimenParameters::writeWithFileVersion")
            << "No specimen to write: " << platform::nameFromPath(path);
        return;
    }
    numberRegions_ = specimen_->getNumberOfRegions();
    // Checked before the file is opened, so that an existing file is not replaced by a partial one,
    // nor by one that the reader refuses.
    if (!hasWritableVolumes() || !hasReadableRegions(path)) return;
    OutputFile file;
    if (!openForWriting(file, path)) return;
    writeHeader(file);
    writeFileVersion(file);
    writeValue(file, kNumberRegionsKey, static_cast<unsigned>(numberRegions_));
    file << '\n';
    for (int i = 0; i < numberRegions_; ++i) {
        const Region& region = specimen_->getRegion(i);
        writeValue(file, kNumberElementsKey, static_cast<unsigned>(region.getNumberOfAtoms()));
        for (int a = 0; a < region.getNumberOfAtoms(); ++a) {
            writeValue(file, kAtomicNumberKey, region.getAtom(a).getAtomicNumber());
            writeValue(file, kWeightFractionKey, massFractionText(region.getAtom(a).getMassFraction()));
        }
        writeValue(file, kUserDensityKey, region.getUseUserDensity() ? region.getUserDensity_g_cm3() : 0.0);
        writeValue(file, kRegionTypeKey, getVolumeTypeString(region.getVolume().getKind()));
        writeValue(file, kRegionParametersKey, createParametersString(region.getVolume()));
        file << '\n';
    }
    fileOk_ = finishWriting(file, path);
}

void SpecimenParameters::writeBeforeFileVersion(const std::filesystem::path& path) {
    fileOk_ = writeOldFile(path);
}

bool SpecimenParameters::writeOldFile(const std::filesystem::path& path) {
    if (specimen_ == nullptr) {
        LOG_ERROR("SpecimenParameters::writeOldFile")
            << "No specimen to write: " << platform::nameFromPath(path);
        return false;
    }
    numberRegions_ = specimen_->getNumberOfRegions();
    if (!hasWritableVolumes()) return false;
    OutputFile file;
    if (!openForWriting(file, path)) return false;
    writeOldHeader(file);
    file << formatOldText("%d\n\n", static_cast<int>(numberRegions_));
    for (int i = 0; i < numberRegions_; ++i) {
        const Region& region = specimen_->getRegion(i);
        const int atoms = region.getNumberOfAtoms();
        if (atoms == 0) {
            file << formatOldText("%d\n%d ", 1, 0) << massFractionText(1.0) << '\n';
        } else {
            file << formatOldText("%d\n", atoms);
            for (int a = 0; a < atoms; ++a) {
                const Atom& atom = region.getAtom(a);
                file << formatOldText("%d ", static_cast<int>(atom.getAtomicNumber()))
                     << massFractionText(atom.getMassFraction()) << '\n';
            }
        }
        if (region.getUseUserDensity())
            file << exactDecimalText(region.getUserDensity_g_cm3(), kFractionDecimals) << '\n';
        writeOldVolume(file, region.getVolume());
        file << "\n";
    }
    return finishWriting(file, path);
}

void SpecimenParameters::writeOldVolume(std::ostream& out, const qelVolume& volume) {
    const int kind = volume.getKind();
    if (extentCount(kind) == 0) return;
    out << kVolumeWords[kind] << '\n' << createParametersString(volume) << '\n';
}

std::vector<std::string> SpecimenParameters::createHeaderLines() {
    return headerLines(true);
}

void SpecimenParameters::writeHeader(std::ostream& out) {
    writeHeaderLines(out, headerLines(true));
}

void SpecimenParameters::writeOldHeader(std::ostream& out) {
    writeHeaderLines(out, headerLines(false));
}
