/*
 * Keeps one atom's characteristic X-ray tables in a fixed Tables block. Per run, clear followed by
 * initializeSubshells and initializeLineFactors decides which shells, subshells and lines are
 * present and fixes each line's factor. Per step, vacancies set for present subshells become
 * generated intensities through the line factors, then emitted intensities through the caller's
 * factors, and are added to the totals. normalize and denormalize scale those totals per electron
 * and back, and absent entries make setPrimaryVacancies and the intensity getters throw.
 */
#include "geometry/AtomXrayResults.h"

#include <stdexcept>

#include "DebugLog.h"
#include "models/xray/FluorescenceYield.h"
#include "models/xray/IonizationEnergyElements.h"

namespace {

constexpr double kFourPi = 12.566370614359172;

// Converts the line data's std::set into the fixed-size index set that Tables stores.
XrayLineSet toLineSet(const std::set<XrayLine>& lines) {
    XrayLineSet result;
    for (XrayLine line : lines) result.insert(line);
    return result;
}

}  // namespace

AtomXrayResults::AtomXrayResults() {
    reset();
}

AtomXrayResults::AtomXrayResults(const AtomXrayResults& other) : AtomXrayResults() {
    *this = other;
}

AtomXrayResults& AtomXrayResults::operator=(const AtomXrayResults& other) {
    if (this == &other) return *this;
    t_ = other.t_;
    for (int i = 0; i < kResultVectorCount; ++i) results_[i].copyValues(other.results_[i]);
    return *this;
}

AtomXrayResults::~AtomXrayResults() = default;

// clear() keeps the three line sets, so reset() must fill them afterwards; on the first call
// clear() just carries the empty defaults over.
void AtomXrayResults::reset() {
    clear();
    t_.linesOfK = toLineSet(getSubshellLines(kSubshellK));
    t_.linesOfL3 = toLineSet(getSubshellLines(kSubshellL3));
    t_.linesOfM5 = toLineSet(getSubshellLines(kSubshellM5));
}

void AtomXrayResults::clear() {
    // The per-subshell line sets survive the reassignment, since they come from fixed line data
    // and need not be rebuilt each run.
    const XrayLineSet linesOfK = t_.linesOfK, linesOfL3 = t_.linesOfL3, linesOfM5 = t_.linesOfM5;
    t_ = Tables();
    t_.linesOfK = linesOfK;
    t_.linesOfL3 = linesOfL3;
    t_.linesOfM5 = linesOfM5;
}

void AtomXrayResults::initializeSubshells(double E0_keV, double edgeK_keV, double edgeL3_keV,
                                          double edgeM5_keV) {
    const double edges[3] = {edgeK_keV, edgeL3_keV, edgeM5_keV};
    const int subshells[3] = {kSubshellK, kSubshellL3, kSubshellM5};
    // Shell and subshell indices run in parallel, shell 1 pairing with subshell 3. With E0 = 0.5
    // keV and edges 9, 0.9 and 0.1 keV, only shell 2 and subshell 8 become present.
    for (int shell = 0; shell < 3; ++shell) {
        if (edges[shell] > 0.0 && E0_keV >= edges[shell]) {
            t_.shells.insert(shell);
            addSubshell(subshells[shell]);
        }
    }
}

void AtomXrayResults::addSubshell(int subshell) {
    // Returns without touching the totals when insert reports false.
    if (!t_.subshells.insert(subshell)) return;
    t_.totalPrimaryVacancies.set(subshell, 0.0);
    t_.totalVacancies.set(subshell, 0.0);
}

void AtomXrayResults::initializeLineFactors(double E0_keV, int atomicNumber) {
    for (const XrayLineGroup& group : kXrayLineGroups)
        for (int line = group.firstLine; line <= group.lastLine; ++line)
            initializeLineFactor(E0_keV, atomicNumber, group.subshell, line);
}

void AtomXrayResults::initializeLineFactor(double E0_keV, int atomicNumber, int subshell, int line) {
    const unsigned int Z = static_cast<unsigned int>(atomicNumber);
    // The edge tested here is the table's own for the subshell. Example: fluorescence yield 0.4
    // and line weight 0.5 give 0.2 / 4 pi ≈ 0.0159.
    if (getXrayLineEnergy_keV(Z, toXrayLine(line)) > 0.0 &&
        E0_keV >= getIonizationEnergy_keV(atomicNumber, subshell)) {
        addLine(line, getFluorescenceYield(atomicNumber, subshell) * getXrayLineWeight(Z, toXrayLine(line)) /
                          kFourPi);
    }
}

void AtomXrayResults::addLine(int line, double factor) {
    if (!t_.lines.insert(line)) return;
    t_.totalGenerated.set(line, 0.0);
    t_.totalEmitted.set(line, 0.0);
    t_.lineFactors.set(line, factor);
}

void AtomXrayResults::resetStepVacancies() {
    // Clearing first drops entries of subshells no longer present, so contains() is then true
    // exactly for the present subshells, which setPrimaryVacancies tests.
    t_.stepPrimaryVacancies.clear();
    t_.stepVacancies.clear();
    for (int s : t_.subshells) {
        t_.stepPrimaryVacancies.set(s, 0.0);
        t_.stepVacancies.set(s, 0.0);
    }
}

void AtomXrayResults::setPrimaryVacancies(int subshell, double value) {
    if (!t_.stepPrimaryVacancies.contains(subshell))
        throw std::invalid_argument("No primary vacancies for this subshell.");
    t_.stepPrimaryVacancies.set(subshell, value);
}

void AtomXrayResults::computeVacancies() {
    for (int s : t_.subshells) t_.stepVacancies[s] = t_.stepPrimaryVacancies[s];
}

void AtomXrayResults::computeGeneratedIntensities() {
    for (int s : t_.subshells) computeSubshellLineIntensities(s, t_.stepVacancies[s]);
}

void AtomXrayResults::computeSubshellLineIntensities(int subshell, double vacancies) {
    for (int line : getLinesOfSubshell(subshell)) {
        // Skips lines the element lacks or E0 does not reach, even though their subshell is
        // present.
        if (!t_.lines.contains(line)) continue;
        const double generated = vacancies * t_.lineFactors[line];
        t_.stepGenerated[line] = generated;
        t_.totalGenerated[line] += generated;
    }
}

const XrayLineSet& AtomXrayResults::getLinesOfSubshell(int subshell) const {
    switch (subshell) {
        case kSubshellK:
            return t_.linesOfK;
        case kSubshellL3:
            return t_.linesOfL3;
        case kSubshellM5:
            return t_.linesOfM5;
        default:
            throw std::invalid_argument("No Lines for this subshell.");
    }
}

void AtomXrayResults::computeEmittedIntensities(XrayLineValues& emissionFactors) {
    for (int line : t_.lines) {
        // operator[] may create a missing entry, so the argument is non-const. Example: emission
        // factor 0.8 and step generated 0.02 give 0.016 emitted.
        const double emitted = emissionFactors[line] * t_.stepGenerated[line];
        t_.stepEmitted[line] = emitted;
        t_.totalEmitted[line] += emitted;
    }
}

void AtomXrayResults::accumulateVacancies() {
    for (int s : t_.subshells) {
        t_.totalPrimaryVacancies[s] += t_.stepPrimaryVacancies[s];
        t_.totalVacancies[s] += t_.stepVacancies[s];
    }
}

void AtomXrayResults::normalize(std::uint32_t numberOfElectrons) {
    if (numberOfElectrons == 0) {
        LOG_WARNING("AtomXrayResults::normalize")
            << "No electron simulated, the X-ray totals are left as they are";
        return;
    }
    // Example: a generated total of 500 after 1000 electrons becomes 0.5 per electron.
    const double n = static_cast<double>(numberOfElectrons);
    forEachTotal([n](double& total) { total /= n; });
}

void AtomXrayResults::denormalize(std::uint32_t numberOfElectrons) {
    if (numberOfElectrons == 0) return;
    // Multiplying by the same count restores the raw totals up to rounding, so it must match the
    // count given to normalize.
    const double n = static_cast<double>(numberOfElectrons);
    forEachTotal([n](double& total) { total *= n; });
}

double AtomXrayResults::getGeneratedIntensity(int line) const {
    if (!t_.totalGenerated.contains(line)) throw std::invalid_argument("No intensity for this line.");
    return t_.totalGenerated.get(line);
}

double AtomXrayResults::getEmittedIntensity(int line) const {
    if (!t_.totalEmitted.contains(line)) throw std::invalid_argument("No vacancies for this line.");
    return t_.totalEmitted.get(line);
}

double AtomXrayResults::computeLineFactor(int atomicNumber, int line, int shell) {
    const unsigned int Z = static_cast<unsigned int>(atomicNumber);
    // Same formula as initializeLineFactor, with the subshell derived from the shell index instead
    // of passed in.
    return getFluorescenceYield(atomicNumber, convertShellToSubshell(shell)) *
           getXrayLineWeight(Z, toXrayLine(line)) / kFourPi;
}
