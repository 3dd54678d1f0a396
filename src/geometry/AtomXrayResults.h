#pragma once
// The characteristic X-ray bookkeeping of one atom (one element of one region): which shells,
// subshells and lines the atom can produce at the incident energy, the factor of each line, and the
// vacancy and line-intensity totals accumulated step by step over a run. Totals are per electron
// after normalize(); line intensities are per steradian through the 4 pi in the line factor.
//
// Only the subshells K (0), L3 (3) and M5 (8) carry data, so at most three subshells and nine lines
// are ever present. The per-step operations run for every atom after every electron step; the
// tables are fixed arrays and nothing here allocates after the constructor.
#include <cstdint>

#include "geometry/XrayIndexTable.h"
#include "geometry/stcVec.h"
#include "models/xray/XrayLine.h"
#include "models/xray/XraySubshell.h"

using XraySubshellSet = XrayIndexSet<kNumberOfSubshells>;
using XrayLineSet = XrayIndexSet<kNumberOfXrayLines>;
using XraySubshellValues = XrayIndexMap<kNumberOfSubshells>;
// Per line: the caller's emission factors, and the intensity tables.
using XrayLineValues = XrayIndexMap<kNumberOfXrayLines>;

class AtomXrayResults {
  public:
    AtomXrayResults();
    // A copy holds the other's sets and tables but empty result vectors (see operator=).
    AtomXrayResults(const AtomXrayResults& other);
    // Member by member; each result vector takes the other's values only when it already has the
    // other's length, so the vectors of a fresh copy stay empty.
    AtomXrayResults& operator=(const AtomXrayResults& other);
    virtual ~AtomXrayResults();

    // clear(), then the lines of K, L3 and M5 from the line data.
    void reset();
    // Empties the shell, subshell and line sets and every table; the result vectors and the lines of
    // the three subshells stay.
    void clear();

    // Set-up of a run at incident energy E0 (keV). For each edge (keV) in the order K, L3, M5 that is
    // above 0 and reached by E0: the shell (0, 1, 2) and the subshell (0, 3, 8) become present.
    void initializeSubshells(double E0_keV, double edgeK_keV, double edgeL3_keV, double edgeM5_keV);
    // Present subshell with both total vacancy entries at 0; an index outside 0..24 is ignored.
    void addSubshell(int subshell);
    // The factor of every line of K (0-3), L3 (4-7) and M5 (8) that the element has and E0 reaches.
    void initializeLineFactors(double E0_keV, int atomicNumber);
    void initializeLineFactor(double E0_keV, int atomicNumber, int subshell, int line);
    // Present line with both totals at 0 and the given factor (replacing an earlier one); an index
    // outside 0..8 is ignored.
    void addLine(int line, double factor);

    // Per step, in this order, for every atom of the current region.
    // 1. Both step vacancy tables hold exactly the present subshells, at 0.
    void resetStepVacancies();
    // 2. Sets the step's primary vacancies of the subshell; throws std::invalid_argument("No primary
    // vacancies for this subshell.") for a subshell without an entry.
    void setPrimaryVacancies(int subshell, double value);
    // 3. Step vacancies := step primary vacancies (no transfer between subshells).
    void computeVacancies();
    // 4. Generated line intensities of the step from its vacancies.
    void computeGeneratedIntensities();
    // 5. Emitted intensity of every present line := factor x generated intensity of the step. A line
    // missing from `emissionFactors` is added to it with factor 0.
    void computeEmittedIntensities(XrayLineValues& emissionFactors);
    // 6. Adds the step's vacancies to the totals.
    void accumulateVacancies();

    // Step generated intensity := vacancies x line factor, added to the total, for every line of the
    // subshell that the atom holds.
    void computeSubshellLineIntensities(int subshell, double vacancies);
    // Lines emitted by subshell 0, 3 or 8; throws std::invalid_argument("No Lines for this
    // subshell.") for any other.
    const XrayLineSet& getLinesOfSubshell(int subshell) const;

    // Divides the totals by the number of electrons. 0 electrons leaves them unchanged (a division
    // would write infinities and NaNs into the result files) and logs a warning.
    void normalize(std::uint32_t numberOfElectrons);
    // Undoes normalize(numberOfElectrons), so that a continued run adds to raw totals; 0 electrons
    // changes nothing.
    void denormalize(std::uint32_t numberOfElectrons);

    // Totals of a line; a line without an entry throws std::invalid_argument with "No intensity for
    // this line." (generated) or "No vacancies for this line." (emitted).
    double getGeneratedIntensity(int line) const;
    double getEmittedIntensity(int line) const;

    // Fluorescence yield of the shell's last subshell x relative weight of the line / (4 pi).
    static double computeLineFactor(int atomicNumber, int line, int shell);

    // The shell test of the transport: shell 0 K, 1 L, 2 M.
    bool hasShell(int shell) const { return t_.shells.contains(shell); }
    bool hasSubshell(int subshell) const { return t_.subshells.contains(subshell); }
    bool hasLine(int line) const { return t_.lines.contains(line); }
    const XrayIndexSet<kNumberOfShells>& getShells() const { return t_.shells; }
    const XraySubshellSet& getSubshells() const { return t_.subshells; }
    const XrayLineSet& getLines() const { return t_.lines; }

    const XraySubshellValues& getTotalPrimaryVacancies() const { return t_.totalPrimaryVacancies; }
    const XraySubshellValues& getTotalVacancies() const { return t_.totalVacancies; }
    const XraySubshellValues& getStepPrimaryVacancies() const { return t_.stepPrimaryVacancies; }
    const XraySubshellValues& getStepVacancies() const { return t_.stepVacancies; }
    const XrayLineValues& getStepGeneratedIntensities() const { return t_.stepGenerated; }
    const XrayLineValues& getStepEmittedIntensities() const { return t_.stepEmitted; }
    const XrayLineValues& getTotalGeneratedIntensities() const { return t_.totalGenerated; }
    const XrayLineValues& getTotalEmittedIntensities() const { return t_.totalEmitted; }
    const XrayLineValues& getLineFactors() const { return t_.lineFactors; }

    // The result vectors, filled by the line-intensity and spectrum steps after a run.
    // Per line (9 entries): generated, generated detected, emitted, emitted detected intensity.
    stcVec<>& getGeneratedIntensities() { return results_[kGeneratedIntensity]; }
    stcVec<>& getGeneratedDetectedIntensities() { return results_[kGeneratedDetectedIntensity]; }
    stcVec<>& getEmittedIntensities() { return results_[kEmittedIntensity]; }
    stcVec<>& getEmittedDetectedIntensities() { return results_[kEmittedDetectedIntensity]; }
    const stcVec<>& getGeneratedIntensities() const { return results_[kGeneratedIntensity]; }
    const stcVec<>& getGeneratedDetectedIntensities() const { return results_[kGeneratedDetectedIntensity]; }
    const stcVec<>& getEmittedIntensities() const { return results_[kEmittedIntensity]; }
    const stcVec<>& getEmittedDetectedIntensities() const { return results_[kEmittedDetectedIntensity]; }
    // Per spectrum channel: emitted lines, detected lines (each whole in its channel), detected lines
    // spread by the detector response.
    stcVec<>& getEmittedLineSpectrum() { return results_[kEmittedLineSpectrum]; }
    stcVec<>& getDetectedLineSpectrum() { return results_[kDetectedLineSpectrum]; }
    stcVec<>& getDetectedBroadenedLineSpectrum() { return results_[kDetectedBroadenedLineSpectrum]; }
    const stcVec<>& getEmittedLineSpectrum() const { return results_[kEmittedLineSpectrum]; }
    const stcVec<>& getDetectedLineSpectrum() const { return results_[kDetectedLineSpectrum]; }
    const stcVec<>& getDetectedBroadenedLineSpectrum() const {
        return results_[kDetectedBroadenedLineSpectrum];
    }

  private:
    // f(total) for each vacancy and line total that normalize() divides.
    template <class F>
    void forEachTotal(F f) {
        for (int s : t_.subshells) {
            f(t_.totalPrimaryVacancies[s]);
            f(t_.totalVacancies[s]);
        }
        for (int line : t_.lines) {
            f(t_.totalGenerated[line]);
            f(t_.totalEmitted[line]);
        }
    }

    enum ResultVector {
        kGeneratedIntensity,
        kGeneratedDetectedIntensity,
        kEmittedIntensity,
        kEmittedDetectedIntensity,
        kEmittedLineSpectrum,
        kDetectedLineSpectrum,
        kDetectedBroadenedLineSpectrum,
        kResultVectorCount
    };

    // Everything but the result vectors: fixed arrays, copied whole.
    struct Tables {
        XrayIndexSet<kNumberOfShells> shells;
        XraySubshellSet subshells;
        XrayLineSet lines;
        XraySubshellValues totalPrimaryVacancies;
        XraySubshellValues totalVacancies;
        XraySubshellValues stepPrimaryVacancies;
        XraySubshellValues stepVacancies;
        XrayLineValues stepGenerated;
        XrayLineValues stepEmitted;
        XrayLineValues totalGenerated;
        XrayLineValues totalEmitted;
        XrayLineValues lineFactors;
        XrayLineSet linesOfK;
        XrayLineSet linesOfL3;
        XrayLineSet linesOfM5;
    };

    Tables t_;
    stcVec<> results_[kResultVectorCount];
};
