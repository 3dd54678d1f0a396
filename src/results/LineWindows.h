#pragma once
// The bremsstrahlung background under each characteristic line of each element of the specimen,
// counted in fine energy bins over a window of +-3 detector sigmas around the line: generated and
// emitted toward the detector, for the current piece of path and summed over the run. The
// signal-to-noise view sets the windows up before a scan and reads the totals after it.
//
// Energies in keV, lengths in angstrom, absorption coefficients per angstrom.
//
// The per-piece counting reads only arrays sized when the windows are computed: it allocates
// nothing and keeps no pointer to a region.
#include <cstdint>

#include "geometry/Atom.h"
#include "geometry/EnergyTerms.h"
#include "geometry/LineSegment.h"
#include "geometry/Region.h"
#include "geometry/XRayDetector.h"
#include "geometry/stcVec.h"
#include "models/xray/XRayCSBremsstrahlungModel.h"
#include "models/xray/XrayLine.h"
#include "results/Specimen.h"

class LineWindows {
  public:
    static constexpr double kDefaultBackgroundBinSize_keV = 0.005;
    static constexpr double kDefaultSpectraWindowSize_keV = 40.0;

    // The windows of one element, one slot per line (Ka1 .. Ma); a line the element lacks has energy,
    // start and end 0 and no bins. Bin m of a line covers the photon energy start + m x bin size.
    struct ElementWindow {
        double lineEnergy_keV[kNumberOfXrayLines] = {};
        double start_keV[kNumberOfXrayLines] = {};
        double end_keV[kNumberOfXrayLines] = {};
        // Scratch of the per-piece counting: the photon energy of each bin reached and one atom's
        // cross sections over those bins.
        stcVec<> stepBinEnergy_keV[kNumberOfXrayLines];
        stcVec<> stepCrossSection_A2[kNumberOfXrayLines];
        stcVec<> stepGenerated[kNumberOfXrayLines];
        stcVec<> stepEmitted[kNumberOfXrayLines];
        stcVec<> generatedTotal[kNumberOfXrayLines];
        stcVec<> emittedTotal[kNumberOfXrayLines];

        int getBinCount(int line) const { return generatedTotal[line].length(); }
    };

    // The atoms of one element over all regions, in region order, with the index of each one's region.
    // The atoms belong to their regions: the list is valid until the specimen changes.
    struct ElementAtoms {
        stcVec<Atom*> atoms;
        stcVec<std::int32_t> regionIndices;

        int getCount() const { return atoms.length(); }
    };

    // One region's absorption at the bin energies of every line window of one element.
    struct ElementAbsorption {
        stcVec<> line[kNumberOfXrayLines];
    };

    LineWindows();

    // The element list, the windows of every element, the lowest and highest window energies and the
    // absorption tables of the regions. Replaces every earlier record and so empties the totals.
    void compute(const XRayDetector& detector, Region* const* regions, int regionCount);
    void compute(const XRayDetector& detector, const Specimen& specimen) {
        compute(detector, specimen.getRegions(), specimen.getNumberOfRegions());
    }
    // One record per distinct element (by chemical symbol) in order of first appearance. A specimen
    // without atoms gives an empty list.
    void collectElements(Region* const* regions, int regionCount);
    void collectElements(const Specimen& specimen) {
        collectElements(specimen.getRegions(), specimen.getNumberOfRegions());
    }
    // The window of each line the element has: start max(E - 3 sigma, 0), end E + 3 sigma, with
    // ceil((end - start) / bin) zeroed bins in each of the four bin vectors and in the two scratch
    // vectors of the per-piece counting.
    static void computeElementWindows(ElementWindow& record, const XRayDetector& detector, const Atom& atom,
                                      double binSize_keV);
    // For every region with atoms, its linear absorption at the bin energies of every window.
    void buildAbsorptionTables(Region* const* regions, int regionCount);
    void buildAbsorptionTables(const Specimen& specimen) {
        buildAbsorptionTables(specimen.getRegions(), specimen.getNumberOfRegions());
    }

    // The continuum generated over a piece of x angstrom through the region by an electron of energy
    // E1 at the start of the piece (its terms in `terms`), at the angle (sine, cosine) to the detector
    // direction: into the step bins of every window, and added to the generated totals. Only bins with
    // a photon energy strictly between 0 and E1 are evaluated; the others stay 0.
    void countGenerated(const Region& region, double E1_keV, double x_A,
                        const XRayCSBremsstrahlungModel& model, const EnergyTerms& terms, double sinTheta,
                        double cosTheta);
    // The step bins of the same piece, attenuated along the photon path (whose segments name the
    // regions they cross), into the step emitted bins and the emitted totals.
    void countEmitted(double E1_keV, const stcVec<LineSegment>& photonSegments);

    double getLowestWindowEnergy_keV() const { return lowestWindowEnergy_keV_; }
    double getHighestWindowEnergy_keV() const { return highestWindowEnergy_keV_; }
    double getBackgroundBinSize_keV() const { return backgroundBinSize_keV_; }
    void setBackgroundBinSize_keV(double size) { backgroundBinSize_keV_ = size; }
    double getSpectraWindowSize_keV() const { return spectraWindowSize_keV_; }
    void setSpectraWindowSize_keV(double size) { spectraWindowSize_keV_ = size; }

    int getElementCount() const { return elementAtoms_.length(); }
    const ElementAtoms& getElementAtoms(int element) const { return elementAtoms_[element]; }
    int getElementWindowCount() const { return elementWindows_.length(); }
    ElementWindow& getElementWindow(int element) { return elementWindows_[element]; }
    const ElementWindow& getElementWindow(int element) const { return elementWindows_[element]; }
    int getAbsorptionTableCount() const { return absorptionTables_.length(); }
    // Empty for a region without atoms.
    const stcVec<ElementAbsorption>& getAbsorptionTable(int region) const {
        return absorptionTables_[region];
    }

  private:
    // The last bin of the line's window a piece at E1 reaches, or -1 when it reaches none.
    int findLastBin(const ElementWindow& record, int line, double E1_keV) const;

    double lowestWindowEnergy_keV_;
    double highestWindowEnergy_keV_;
    double backgroundBinSize_keV_;
    double spectraWindowSize_keV_;
    stcVec<ElementWindow> elementWindows_;
    stcVec<stcVec<ElementAbsorption>> absorptionTables_;
    stcVec<ElementAtoms> elementAtoms_;
};
