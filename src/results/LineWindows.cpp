/*
 * Builds energy windows around the characteristic lines of each element in the specimen and fills
 * them with bremsstrahlung counts. `compute` first gathers the distinct elements over all regions.
 * It then sizes each element's windows from the detector resolution and finds the overall lowest
 * and highest window energies. Last, it tabulates each region's absorption at every bin energy.
 * During a run, `countGenerated` fills the step bins for one piece of path and adds them to the
 * generated totals. `countEmitted` must follow for the same piece: it attenuates those step bins
 * along the photon segments and adds the result to the emitted totals.
 */
#include "results/LineWindows.h"

#include <cfloat>
#include <cmath>
#include <initializer_list>

#include "DoubleEpsilon.h"

namespace {

// Windows reach 3 sigmas of the detector's response on either side of a line.
constexpr double kWindowHalfWidthSigmas = 3.0;

// Null regions and regions without atoms are skipped both by the element collection and by the
// absorption tables.
bool hasAtoms(const Region* region) {
    return region != nullptr && region->getNumberOfAtoms() > 0;
}

// ceil(width / bin), as a bin count; 0 for an empty or inverted window or a bin size that is not
// positive.
int countBins(double width_keV, double binSize_keV) {
    // The negated comparisons also reject NaN. For example, a width of 0.12 keV with 0.05 keV bins
    // gives ceil(2.4) = 3 bins.
    if (!(binSize_keV > 0.0) || !(width_keV > 0.0)) return 0;
    const double bins = std::ceil(width_keV / binSize_keV);
    // A count too large for an int gives 0 bins instead of an overflowing cast.
    return bins < static_cast<double>(INT32_MAX) ? static_cast<int>(bins) : 0;
}

}  // namespace

// The lowest energy starts at DBL_MAX and the highest at 0, so until `compute` runs, both counting
// functions return at once.
LineWindows::LineWindows()
    : lowestWindowEnergy_keV_(DBL_MAX),
      highestWindowEnergy_keV_(0.0),
      backgroundBinSize_keV_(kDefaultBackgroundBinSize_keV),
      spectraWindowSize_keV_(kDefaultSpectraWindowSize_keV) {}

void LineWindows::compute(const XRayDetector& detector, Region* const* regions, int regionCount) {
    // This must run first, because the window count is the element count and each window is built
    // from the element's first atom.
    collectElements(regions, regionCount);
    const int elements = elementAtoms_.length();
    elementWindows_.clear();
    if (elements > 0) elementWindows_.create(elements);
    highestWindowEnergy_keV_ = 0.0;
    lowestWindowEnergy_keV_ = DBL_MAX;
    for (int i = 0; i < elementWindows_.length(); ++i) {
        ElementWindow& record = elementWindows_[i];
        // Only the first atom of each element is passed, since the windows depend only on its
        // atomic number and on the detector.
        computeElementWindows(record, detector, *elementAtoms_[i].atoms[0], backgroundBinSize_keV_);
        for (int line = 0; line < kNumberOfXrayLines; ++line) {
            // A window clamped at 0 keeps the lowest energy where it was: the lowest energy is what
            // a piece must reach for any window to count it.
            if (record.start_keV[line] != 0.0 && record.start_keV[line] < lowestWindowEnergy_keV_)
                lowestWindowEnergy_keV_ = record.start_keV[line];
            // A line the element lacks has end 0 here and does not raise the highest energy.
            if (record.end_keV[line] != 0.0 && record.end_keV[line] > highestWindowEnergy_keV_)
                highestWindowEnergy_keV_ = record.end_keV[line];
        }
    }
    // The absorption tables come last because they are sized by the bin counts of the windows just
    // built.
    buildAbsorptionTables(regions, regionCount);
}

void LineWindows::collectElements(Region* const* regions, int regionCount) {
    // The first pass totals every atom over all regions; that total bounds both the number of
    // distinct elements and the number of atoms any single element can have.
    int atomTotal = 0;
    for (int r = 0; r < regionCount; ++r)
        if (hasAtoms(regions[r])) atomTotal += regions[r]->getNumberOfAtoms();
    // Without atoms the old list would still point into regions that may since have been freed.
    elementAtoms_.clear();
    // If allocation fails, the element list stays empty.
    if (atomTotal == 0 || !elementAtoms_.create(atomTotal)) return;
    int elements = 0;
    for (int r = 0; r < regionCount; ++r) {
        if (!hasAtoms(regions[r])) continue;
        for (int a = 0; a < regions[r]->getNumberOfAtoms(); ++a) {
            Atom& atom = regions[r]->getAtom(a);
            int match = 0;
            // A linear search by chemical symbol, so an element present in two regions gets one
            // record holding atoms from both, and records follow the order of first appearance.
            while (match < elements &&
                   elementAtoms_[match].atoms[0]->getAtomData().getSymbol() != atom.getAtomData().getSymbol())
                ++match;
            ElementAtoms& element = elementAtoms_[match];
            // `match == elements` means no earlier record has this symbol, so the next unused slot
            // of the list becomes the new element.
            if (match == elements) {
                ++elements;
                // Room for every atom of the specimen, so that appending never reallocates.
                if (!element.atoms.create(atomTotal) || !element.regionIndices.create(atomTotal)) {
                    elementAtoms_.clear();
                    return;
                }
                element.atoms.setLength(0);
                element.regionIndices.setLength(0);
            }
            // Appends by raising the length by one; for example, the third atom of an element goes
            // to slot 2 together with its region index r.
            const int n = element.atoms.length();
            element.atoms.setLength(n + 1);
            element.regionIndices.setLength(n + 1);
            element.atoms[n] = &atom;
            element.regionIndices[n] = r;
        }
    }
    // Trims the list to the distinct elements found; for example, a Cu region and a Cu-Zn region
    // give 2 records although 3 atoms were counted.
    elementAtoms_.setLength(elements);
}

void LineWindows::computeElementWindows(ElementWindow& record, const XRayDetector& detector, const Atom& atom,
                                        double binSize_keV) {
    const auto Z = static_cast<unsigned int>(atom.getAtomicNumber());
    for (int line = 0; line < kNumberOfXrayLines; ++line) {
        const double E = getXrayLineEnergy_keV(Z, toXrayLine(line));
        // A zero energy means the element lacks the line; its slot is left untouched.
        if (E == 0.0) continue;
        record.lineEnergy_keV[line] = E;
        const double d = kWindowHalfWidthSigmas * detector.computeResolutionSigma(E);
        // For example, E = 1.0 keV with sigma 0.04 gives d = 0.12, a window from 0.88 to 1.12 keV,
        // and with 0.05 keV bins ceil(4.8) = 5 bins. For E = 0.1 keV and d = 0.15 keV, the start
        // clamps to 0.
        record.start_keV[line] = E - d > 0.0 ? E - d : 0.0;
        record.end_keV[line] = E + d;
        const int bins = countBins(record.end_keV[line] - record.start_keV[line], binSize_keV);
        // All six vectors of the line get the bin count as their length, so `getBinCount`, read
        // from the generated totals, bounds every index. Recreating them empties the run totals.
        for (stcVec<>* bin : {record.stepBinEnergy_keV, record.stepCrossSection_A2, record.stepGenerated,
                              record.stepEmitted, record.generatedTotal, record.emittedTotal}) {
            bin[line].clear();
            bin[line].create(bins);
        }
    }
}

void LineWindows::buildAbsorptionTables(Region* const* regions, int regionCount) {
    absorptionTables_.clear();
    // One table per region, indexed like the regions. A region without atoms keeps an empty table,
    // which `countEmitted` treats as absorbing nothing.
    if (regionCount <= 0 || !absorptionTables_.create(regionCount)) return;
    const int elements = elementWindows_.length();
    stcVec<> binEnergies_keV;
    for (int r = 0; r < regionCount; ++r) {
        if (!hasAtoms(regions[r]) || elements == 0) continue;
        stcVec<ElementAbsorption>& table = absorptionTables_[r];
        if (!table.create(elements)) continue;
        for (int k = 0; k < elements; ++k) {
            const ElementWindow& record = elementWindows_[k];
            for (int line = 0; line < kNumberOfXrayLines; ++line) {
                if (!(record.lineEnergy_keV[line] > 0.0)) continue;
                const int bins = record.getBinCount(line);
                // The buffer is reused for every line, and its energies follow the same formula as
                // in `countGenerated`, so table entry m belongs to bin m.
                binEnergies_keV.resize(bins);
                for (int m = 0; m < bins; ++m)
                    binEnergies_keV[m] = record.start_keV[line] + m * backgroundBinSize_keV_;
                // A line the element lacks leaves its table entry empty, and the length check in
                // `countEmitted` then skips it.
                regions[r]->computeAbsorptionCoefficients(binEnergies_keV, table[k].line[line]);
            }
        }
    }
}

// A piece below the window start reaches no bin. Otherwise the reach runs up to min(end, E1), is
// truncated to a bin and capped at the last bin. For example, with start 0.88, 0.05 keV bins and
// E1 = 1.0, (0.12 / 0.05) = 2.4 gives bin 2; an E1 above the end 1.12 gives 4.8, capped to bin 4
// of 5.
int LineWindows::findLastBin(const ElementWindow& record, int line, double E1_keV) const {
    const double start = record.start_keV[line];
    if (E1_keV < start) return -1;
    const double top = record.end_keV[line] < E1_keV ? record.end_keV[line] : E1_keV;
    // This catches a window clamped to start 0 when the piece has E1 = 0.
    if (top <= 0.0) return -1;
    const int n = static_cast<int>((top - start) / backgroundBinSize_keV_);
    const int lastBin = record.getBinCount(line) - 1;
    return n < lastBin ? n : lastBin;
}

void LineWindows::countGenerated(const Region& region, double E1_keV, double x_A,
                                 const XRayCSBremsstrahlungModel& model, const EnergyTerms& terms,
                                 double sinTheta, double cosTheta) {
    // A piece below every window reaches no bin, and a region without atoms generates nothing, so
    // either returns before any bin is touched.
    if (E1_keV < lowestWindowEnergy_keV_ || region.getNumberOfAtoms() == 0) return;
    const int atoms = region.getNumberOfAtoms();
    for (int i = 0; i < elementWindows_.length(); ++i) {
        ElementWindow& record = elementWindows_[i];
        for (int line = 0; line < kNumberOfXrayLines; ++line) {
            const int last = findLastBin(record, line, E1_keV);
            if (last < 0) continue;
            stcVec<>& generated = record.stepGenerated[line];
            // Zeroing clears the bins above `last` for `countEmitted` and also starts the atom
            // sums at 0, because `sum` below points into these same bins.
            generated.zero();
            double* total = record.generatedTotal[line].data();
            double* const energies = record.stepBinEnergy_keV[line].data();
            // Only bins 0 to `last` get their photon energies; the model reads just `last + 1`
            // entries.
            for (int k = 0; k <= last; ++k) energies[k] = k * backgroundBinSize_keV_ + record.start_keV[line];
            // Each atom's cross sections over the bins in one call, so that what depends on the
            // energy and the element alone is computed once per atom, not once per bin; the sums
            // run over the atoms in order, as they would bin by bin.
            double* const sum = generated.data();
            double* const sigma = record.stepCrossSection_A2[line].data();
            for (int a = 0; a < atoms; ++a) {
                const Atom& atom = region.getAtom(a);
                model.computeCrossSections(E1_keV, energies, last + 1, atom.getAtomicNumber(),
                                           terms.betaGamma, terms.tPlusOne, terms.beta, sinTheta, cosTheta,
                                           sigma);
                const double n = atom.getNumberDensity_1_A3();
                for (int k = 0; k <= last; ++k) sum[k] += n * sigma[k];
            }
            for (int k = 0; k <= last; ++k) {
                // The cross sections hold only for a photon the electron can emit.
                if (energies[k] <= 0.0 || energies[k] >= E1_keV) {
                    generated[k] = 0.0;
                    continue;
                }
                generated[k] = x_A * sum[k];
                total[k] += generated[k];
            }
        }
    }
}

void LineWindows::countEmitted(double E1_keV, const stcVec<LineSegment>& photonSegments) {
    // This reads the step bins that `countGenerated` left for the same piece, so it must run after
    // it with the same E1.
    if (E1_keV < lowestWindowEnergy_keV_) return;
    const int tables = absorptionTables_.length();
    for (int i = 0; i < elementWindows_.length(); ++i) {
        ElementWindow& record = elementWindows_[i];
        for (int line = 0; line < kNumberOfXrayLines; ++line) {
            const int last = findLastBin(record, line, E1_keV);
            if (last < 0) continue;
            stcVec<>& emitted = record.stepEmitted[line];
            // Bins above `last` stay 0, like the generated ones.
            emitted.zero();
            const double* generated = record.stepGenerated[line].data();
            double* total = record.emittedTotal[line].data();
            for (int k = 0; k <= last; ++k) {
                emitted[k] = generated[k];
                // A bin with nothing generated needs no attenuation and adds nothing to the total.
                if (emitted[k] == 0.0) continue;
                double exponent = 0.0;
                // The exponent sums path length times absorption over every crossed segment. For
                // example, 100 Å at 0.001/Å plus 50 Å at 0.002/Å gives 0.2, a transmission of
                // e^-0.2 ≈ 0.82.
                for (const LineSegment& segment : photonSegments) {
                    const int r = segment.regionIndex;
                    // A region without atoms has no table and absorbs nothing.
                    if (r < 0 || r >= tables || absorptionTables_[r].length() <= i) continue;
                    const stcVec<>& mu = absorptionTables_[r][i].line[line];
                    // A missing or non-positive coefficient adds nothing to the exponent.
                    if (k < mu.length() && mu[k] > 0.0)
                        exponent += (segment.exitDistance - segment.entryDistance) * mu[k];
                }
                // An exponent below kDoubleEpsilon counts as no absorption, and the exponential is
                // skipped.
                if (exponent >= kDoubleEpsilon) emitted[k] *= std::exp(-exponent);
                total[k] += emitted[k];
            }
        }
    }
}
