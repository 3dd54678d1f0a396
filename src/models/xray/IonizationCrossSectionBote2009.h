#pragma once
// Inner-shell ionisation cross sections for electron impact of D. Bote, F. Salvat, A. Jablonski and
// C. J. Powell, At. Data Nucl. Data Tables 95 (2009) 871: a fit in the overvoltage U = E / Ei up to
// U = 16 and a damped Bethe form above, with parameters per (Z, subshell) read from a CSV file.
// Results in square angstrom.
#include <filesystem>
#include <map>
#include <vector>

#include "models/xray/AtomSubshell.h"
#include "models/xray/IonizationCrossSectionBote2009Parameters.h"

class IonizationCrossSectionBote2009 {
  public:
    static constexpr int kSubshellCount = 9;     // K, L1, L2, L3, M1..M5
    static constexpr int kUnknownSubshell = 40;  // the subshell of a row whose name is none of the nine
    static constexpr int kMaxResolvedZ = 127;    // rows up to this Z are found by index
    static constexpr double kFourPiBohrRadiusSquared_A2 = 3.5189421719108402;

    IonizationCrossSectionBote2009() = default;
    IonizationCrossSectionBote2009(const IonizationCrossSectionBote2009&) = default;
    IonizationCrossSectionBote2009& operator=(const IonizationCrossSectionBote2009&) = default;
    virtual ~IonizationCrossSectionBote2009() = default;

    // Adds the rows of a parameter file, each replacing a row of the same (Z, subshell). A file
    // that cannot be opened is logged and leaves the table unchanged; returns whether it was read.
    bool readData(const std::filesystem::path& path);

    // All zeros when the table has no row for (Z, subshell).
    const IonizationCrossSectionBote2009Parameters& getParameters(int atomicNumber, int subshell) const;

    // E in eV; fit kind 0 (A, electrons) or 1 (B).
    double computeCrossSection(double energy_eV, int atomicNumber, int subshell, int fitKind) const;

    static double computeCrossSectionFitA(const IonizationCrossSectionBote2009Parameters& parameters,
                                          double U);
    static double computeCrossSectionFitB(const IonizationCrossSectionBote2009Parameters& parameters,
                                          double U);
    static double computeCrossSectionBethe(const IonizationCrossSectionBote2009Parameters& parameters,
                                           double energy_eV);

    bool empty() const { return data_.empty(); }
    std::size_t size() const { return data_.size(); }

  private:
    void resolve();

    std::map<AtomSubshell, IonizationCrossSectionBote2009Parameters> data_;
    // The rows of data_ laid out by [Z][subshell], so that the per-step look-up is an index, not a
    // map search; rebuilt whenever data_ changes.
    std::vector<IonizationCrossSectionBote2009Parameters> resolved_;
};
