/*
 * Loads Bote 2009 ionisation parameters from a comma-separated file into a map keyed by atom and
 * subshell. resolve then copies the rows with a known subshell and Z up to kMaxResolvedZ into a
 * flat array indexed Z x kSubshellCount + subshell, for fast look-up. computeCrossSection picks a
 * form by overvoltage: a low-energy fit (form A or B), or above 16 Ei the Bethe form scaled by E /
 * (E + d Ei). A missing key yields one shared set of default-constructed parameters.
 */
#include "models/xray/IonizationCrossSectionBote2009.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/algorithm/string/trim.hpp>
#include <boost/lexical_cast.hpp>
#include <cmath>
#include <fstream>
#include <string>

#include "DebugLog.h"

namespace {

// Each row holds the atomic number, the subshell name, then the parameters. A row with any other
// field count is skipped silently.
constexpr int kFieldsPerRow = 20;
constexpr double kRestEnergy_eV = 510998.91;

// Names other than K to M5 give kUnknownSubshell.
int subshellFromName(const std::string& name) {
    static const char* const names[IonizationCrossSectionBote2009::kSubshellCount] = {
        "K", "L1", "L2", "L3", "M1", "M2", "M3", "M4", "M5"};
    for (int i = 0; i < IonizationCrossSectionBote2009::kSubshellCount; ++i) {
        if (name == names[i]) return i;
    }
    return IonizationCrossSectionBote2009::kUnknownSubshell;
}

// Built once and returned by reference for every missing key, so the reference stays valid.
const IonizationCrossSectionBote2009Parameters& noParameters() {
    static const IonizationCrossSectionBote2009Parameters none;
    return none;
}

}  // namespace

bool IonizationCrossSectionBote2009::readData(const std::filesystem::path& path) {
    // The file is opened in binary mode, so lines of a CRLF file keep their carriage return; the
    // trim below removes it.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        LOG_ERROR("IonizationCrossSectionBote2009::readData") << "Cannot open file for reading: " << path;
        return false;
    }
    std::string line;
    std::vector<std::string> fields;
    int lineNumber = 0;
    while (std::getline(file, line)) {
        ++lineNumber;
        boost::algorithm::trim(line);
        if (line.empty()) continue;
        // token_compress_on merges adjacent commas, so an empty field does not count toward the
        // field total.
        boost::algorithm::split(fields, line, boost::algorithm::is_any_of(","),
                                boost::algorithm::token_compress_on);
        if (static_cast<int>(fields.size()) != kFieldsPerRow) continue;
        for (std::string& field : fields) boost::algorithm::trim(field);

        // A heading row of column names has no atomic number: it is skipped without a word.
        int atomicNumber = 0;
        if (!boost::conversion::try_lexical_convert(fields[0], atomicNumber)) continue;
        double values[IonizationCrossSectionBote2009Parameters::kCount];
        bool converted = true;
        for (int i = 0; i < IonizationCrossSectionBote2009Parameters::kCount && converted; ++i) {
            // The parameters start at field 2. A single non-numeric, infinite or NaN value rejects
            // the whole row.
            converted =
                boost::conversion::try_lexical_convert(fields[2 + i], values[i]) && std::isfinite(values[i]);
        }
        if (!converted) {
            LOG_WARNING("IonizationCrossSectionBote2009::readData")
                << "Skipped a row whose parameters do not convert to numbers, line " << lineNumber << " of "
                << path;
            continue;
        }
        IonizationCrossSectionBote2009Parameters parameters;
        parameters.setValues(values);
        // data_ is not cleared before reading, so rows from an earlier read remain. A repeated
        // atom and subshell overwrites the earlier row.
        data_[AtomSubshell(atomicNumber, subshellFromName(fields[1]))] = parameters;
    }
    // getParameters reads the flat array, so resolve must follow every read. True is returned even
    // when no row was accepted.
    resolve();
    return true;
}

void IonizationCrossSectionBote2009::resolve() {
    // maxZ stays -1 when no row qualifies, which leaves the flat array empty.
    int maxZ = -1;
    for (const auto& row : data_) {
        const int z = row.first.getAtomicNumber();
        if (z >= 0 && z <= kMaxResolvedZ && row.first.getSubshell() >= 0 &&
            row.first.getSubshell() < kSubshellCount) {
            maxZ = std::max(maxZ, z);
        }
    }
    // For example, rows up to Z = 99 give 100 x kSubshellCount slots. Slots without a row keep
    // default parameters.
    resolved_.assign(static_cast<std::size_t>(maxZ + 1) * kSubshellCount,
                     IonizationCrossSectionBote2009Parameters());
    for (const auto& row : data_) {
        const int z = row.first.getAtomicNumber();
        const int subshell = row.first.getSubshell();
        if (z >= 0 && z <= maxZ && subshell >= 0 && subshell < kSubshellCount) {
            resolved_[static_cast<std::size_t>(z) * kSubshellCount + subshell] = row.second;
        }
    }
}

const IonizationCrossSectionBote2009Parameters& IonizationCrossSectionBote2009::getParameters(
    int atomicNumber, int subshell) const {
    // For in-range keys the flat array answers, and an index past its end gives the defaults.
    // Other keys fall back to a search of the map.
    if (subshell >= 0 && subshell < kSubshellCount && atomicNumber >= 0 && atomicNumber <= kMaxResolvedZ) {
        const std::size_t index = static_cast<std::size_t>(atomicNumber) * kSubshellCount + subshell;
        return index < resolved_.size() ? resolved_[index] : noParameters();
    }
    const auto found = data_.find(AtomSubshell(atomicNumber, subshell));
    return found != data_.end() ? found->second : noParameters();
}

double IonizationCrossSectionBote2009::computeCrossSection(double energy_eV, int atomicNumber, int subshell,
                                                           int fitKind) const {
    const IonizationCrossSectionBote2009Parameters& p = getParameters(atomicNumber, subshell);
    const double ei = p.ionizationEnergy_eV;
    // Without an ionisation energy the overvoltage is undefined: no data, no cross section.
    if (!(ei > 0.0) || !(energy_eV > 0.0)) return 0.0;
    // fitKind 1 selects fit B and its dB. Any other value selects fit A and dA.
    const double d = fitKind == 1 ? p.dB : p.dA;
    // At E = 16 Ei exactly the fit still applies.
    if (energy_eV > 16.0 * ei)
        return computeCrossSectionBethe(p, energy_eV) * energy_eV / (energy_eV + d * ei);
    // For example, E = 8 keV with Ei = 1 keV gives U = 8 for the chosen fit.
    const double U = energy_eV / ei;
    return fitKind == 1 ? computeCrossSectionFitB(p, U) : computeCrossSectionFitA(p, U);
}

double IonizationCrossSectionBote2009::computeCrossSectionFitA(
    const IonizationCrossSectionBote2009Parameters& p, double U) {
    // There is no ionisation below threshold. At U = 1 the factor U - 1 also gives zero.
    if (U < 1.0) return 0.0;
    const double u1 = 1.0 + U;
    const double u3 = u1 * u1 * u1;
    const double u5 = u3 * u1 * u1;
    const double sum = p.A[0] + p.A[1] * U + p.A[2] / u1 + p.A[3] / u3 + p.A[4] / u5;
    // The factor (U - 1) / U^2 scales the squared sum; for example, U = 2 gives 0.25.
    return (U - 1.0) / (U * U) * kFourPiBohrRadiusSquared_A2 * sum * sum;
}

double IonizationCrossSectionBote2009::computeCrossSectionFitB(
    const IonizationCrossSectionBote2009Parameters& p, double U) {
    if (U < 1.0) return 0.0;
    const double u1 = 1.0 + U;
    const double u3 = u1 * u1 * u1;
    const double u5 = u3 * u1 * u1;
    // Unlike fit A, this form weights the higher powers by sqrt(U) and U and raises the sum to the
    // fourth power.
    const double sum = p.B[0] + p.B[1] * U + p.B[2] / u1 + p.B[3] * std::sqrt(U) / u3 + p.B[4] * U / u5;
    const double sum2 = sum * sum;
    return (U - 1.0) / (U * U) * kFourPiBohrRadiusSquared_A2 * sum2 * sum2;
}

double IonizationCrossSectionBote2009::computeCrossSectionBethe(
    const IonizationCrossSectionBote2009Parameters& p, double energy_eV) {
    // Returns zero only below 16 Ei, since computeCrossSection uses the fits up to and including
    // 16 Ei.
    if (energy_eV / p.ionizationEnergy_eV < 16.0) return 0.0;
    // This is pc in eV. For example, E = 20 keV gives pc ≈ 144360 eV, X ≈ 0.2825 and beta ≈
    // 0.2719.
    const double momentum = std::sqrt(energy_eV * (energy_eV + 2.0 * kRestEnergy_eV));
    const double X = momentum / kRestEnergy_eV;
    const double beta = momentum / (energy_eV + kRestEnergy_eV);
    const double beta2 = beta * beta;
    return (p.G[0] * kFourPiBohrRadiusSquared_A2 / beta2) *
           ((std::log(X * X) - beta2) * (1.0 + p.G[1] / X) + p.G[2] + p.G[3] * std::pow(1.0 - beta2, 0.25) +
            p.G[4] / X);
}
