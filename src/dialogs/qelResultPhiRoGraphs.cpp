// The graphs of the spectrum view, the middle of its three files (controls -> graphs -> view): what
// each takes from the bound run, its range, title and axes; the current graph drawn and its text
// export. It calls down into qelResultPhiRoDlg.cpp only.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "dialogs/IntensityRenderers.h"
#include "dialogs/qelPlot.h"
#include "dialogs/qelResultPhiRoDlg.h"
#include "dialogs/resource.h"
#include "dialogs/utilities.h"
#include "geometry/stcMtxQD.h"
#include "simulation/SolidSimulation.h"
#include "viewlogic/GraphNames.h"
#include "viewlogic/GraphRanges.h"

namespace {

// COLORREF values for the first (generated or total) curve and the second (emitted or continuum)
// curve.
constexpr COLORREF kFirstColour = 0xFF7F7F;
constexpr COLORREF kSecondColour = 0;

// Non-positive values map to 0, so empty or all-zero data yields a 0 log bound instead of
// -infinity or NaN.
double log10OrZero(double value) {
    return value > 0.0 ? std::log10(value) : 0.0;
}

// The extent (nm) of a plane of a voxel grid, for the image window's scale bar.
void planeExtent(const stcVoxelSpace& grid, int plane, float& width, float& height) {
    // Voxel count times voxel size times 0.1, in nm. Plane 0 spans axes 0 by 1, plane 1 axes 0 by
    // 2, plane 2 axes 1 by 2; for example, 100 voxels of 5 units give 50 nm.
    const auto length = [&](int axis) { return grid.getCount(axis) * grid.getSize(axis) * 0.1; };
    width = static_cast<float>(plane == 2 ? length(1) : length(0));
    height = static_cast<float>(plane == 0 ? length(1) : length(2));
}

// Abscissae of a profile along an axis: the lateral axes are centred on the beam, depth starts at
// the surface.
void profileRange(int axis, double length, double& xMinimum, double& xMaximum) {
    // A 40 nm profile spans -20 to 20 nm on axes 0 and 1 and 0 to 40 nm on axis 2.
    xMinimum = axis == 2 ? 0.0 : -0.5 * length;
    xMaximum = axis == 2 ? length : 0.5 * length;
}

}  // namespace

// The title is copied into title_ (cut at 511 characters) so getGraphTitle returns the last drawn
// title after the caller's buffer is gone.
void qelResultPhiRoDlg::show(const char* title, int notify, float extentX, float extentY) {
    std::snprintf(title_, sizeof title_, "%s", title);
    qelBitmapDlgXKit::show(instance_, window_, title_, notify, extentX, extentY, false);
}

// Image size follows the plane: YZ is nY_ by nZ_, XZ is nX_ by nZ_, XY is nX_ by nY_. When
// definition is below definitionLimit the image is resampled by their ratio; for example, an XY
// grid of 200 by 100 at definition 50 of 100 draws 100 by 50. Otherwise it is drawn at full size.
void qelResultPhiRoDlg::drawImage(stcMtx& matrix, double low, double high) {
    const int w = plane == kPlaneYZ ? nY_ : nX_;
    const int h = plane == kPlaneXY ? nY_ : nZ_;
    const double f = definitionLimit > 0 ? static_cast<double>(definition) / definitionLimit : 0.0;
    if (f < 1.0)
        renderIntensityImageResampled(window_, bitmap, 0, static_cast<int>(w * f), static_cast<int>(h * f),
                                      matrix, log != 0, low, high, contrast, contrastRange);
    else
        renderIntensityImage(window_, bitmap, 0, matrix, log != 0, low, high, contrast, contrastRange);
}

// The colour range comes from the matrix itself, and the scale bar from the specimen's own region
// grid rather than the energy grid.
void qelResultPhiRoDlg::drawSinkOrDetector(stcMtx& matrix, int sinkPlane, const char* title) {
    const GraphRange range = takeImageRange(matrix, log != 0);
    drawImage(matrix, range.low, range.high);
    float width = 0.0f, height = 0.0f;
    planeExtent(simulation_->specimen.getOwnRegion().getVoxelSpace(), sinkPlane, width, height);
    show(title, kNotifyOnPositionChanged, width, height);
}

// A bar position outside the faces draws nothing and leaves the previous graph and title. The sum
// is truncated to int for the electron count.
void qelResultPhiRoDlg::drawElectronSink() {
    if (!isBound()) return;
    const int face = getSelection(IDC_SV_ELECTRON_SINK_BAR);
    if (face < 0 || face >= Specimen::kFaceCount) return;
    stcMtxQD matrix(simulation_->specimen.getElectronSinkMap(face));
    char title[512];
    std::snprintf(title, sizeof title, "Electron Sink %s {%d electrons}", Specimen::getFaceName(face),
                  static_cast<int>(matrix.getSum(-1, -1)));
    drawSinkOrDetector(matrix, Specimen::getSinkPlane(face), title);
}

// Same path as the electron sink, but the energy sum is printed as a floating-point keV value.
void qelResultPhiRoDlg::drawEnergySink() {
    if (!isBound()) return;
    const int face = getSelection(IDC_SV_ENERGY_SINK_BAR);
    if (face < 0 || face >= Specimen::kFaceCount) return;
    stcMtxQD matrix(simulation_->specimen.getEnergySinkMap(face));
    char title[512];
    std::snprintf(title, sizeof title, "Energy Sink %s {%f KeV}", Specimen::getFaceName(face),
                  matrix.getSum(-1, -1));
    drawSinkOrDetector(matrix, Specimen::getSinkPlane(face), title);
}

// Bar positions 0 to 4 choose one of five detector images; any other position draws nothing. The
// binding check is left to each builder.
void qelResultPhiRoDlg::drawAngularDetector() {
    switch (getSelection(IDC_SV_FIELD_BAR)) {
        case 0:
            drawBrightField();
            break;
        case 1:
            drawDarkField();
            break;
        case 2:
            drawHighAngleDarkField();
            break;
        case 3:
            drawBfDfHaadf();
            break;
        case 4:
            drawDfHaadfMinusBf();
            break;
        default:
            break;
    }
}

namespace {

// References and range pointers into the bound run's specimen and detector, so a DetectorMaps must
// not outlive the binding.
struct DetectorMaps {
    const stcMtxQD& bf;
    const stcMtxQD& df;
    const stcMtxQD& haadf;
    const double* bfRange;
    const double* dfRange;
    const double* haadfRange;
};

// Each angular range is read as two values, the lower and upper angle in radians, by the titles
// below.
DetectorMaps detectorMaps(const SolidSimulation& simulation) {
    const Specimen& s = simulation.specimen;
    const XRayDetector& d = simulation.microscope.detector;
    return {s.getTransmissionMap(Specimen::kBrightFieldMap),
            s.getTransmissionMap(Specimen::kDarkFieldMap),
            s.getTransmissionMap(Specimen::kHighAngleMap),
            d.brightFieldRange_rad,
            d.darkFieldRange_rad,
            d.haadfRange_rad};
}

}  // namespace

// Map 0 is bright field, 1 dark field, anything else high-angle dark field. The map is copied
// because rendering works on a mutable matrix. The plane is that of face 4.
void qelResultPhiRoDlg::drawOneDetector(int map, const char* name) {
    if (!isBound()) return;
    const DetectorMaps m = detectorMaps(*simulation_);
    const stcMtxQD& source = map == 0 ? m.bf : map == 1 ? m.df : m.haadf;
    const double* range = map == 0 ? m.bfRange : map == 1 ? m.dfRange : m.haadfRange;
    stcMtxQD matrix(source);
    char title[512];
    std::snprintf(title, sizeof title, "%s [%4.2e rad, %4.2e rad] {%d electrons}", name, range[0], range[1],
                  static_cast<int>(matrix.getSum(-1, -1)));
    drawSinkOrDetector(matrix, Specimen::getSinkPlane(4), title);
}

void qelResultPhiRoDlg::drawBrightField() {
    drawOneDetector(0, "Bright Field");
}

void qelResultPhiRoDlg::drawDarkField() {
    drawOneDetector(1, "Dark Field");
}

void qelResultPhiRoDlg::drawHighAngleDarkField() {
    drawOneDetector(2, "High Angle Dark Field");
}

// The title count adds the three map sums separately, which equals the combined matrix's sum.
void qelResultPhiRoDlg::drawBfDfHaadf() {
    if (!isBound()) return;
    const DetectorMaps m = detectorMaps(*simulation_);
    stcMtxQD matrix(m.bf);
    matrix += m.df;
    matrix += m.haadf;
    const double sum = m.bf.getSum(-1, -1) + m.df.getSum(-1, -1) + m.haadf.getSum(-1, -1);
    char title[512];
    std::snprintf(
        title, sizeof title,
        "BF+DF+HAADF [%4.2e rad, %4.2e rad]+[%4.2e rad, %4.2e rad]+[%4.2e rad, %4.2e rad] {%d electrons}",
        m.bfRange[0], m.bfRange[1], m.dfRange[0], m.dfRange[1], m.haadfRange[0], m.haadfRange[1],
        static_cast<int>(sum));
    drawSinkOrDetector(matrix, Specimen::getSinkPlane(4), title);
}

// Negative pixels of DF + HAADF - BF are clipped to 0 for the image, while the title count is the
// plain difference of the three sums, taken before clipping.
void qelResultPhiRoDlg::drawDfHaadfMinusBf() {
    if (!isBound()) return;
    const DetectorMaps m = detectorMaps(*simulation_);
    stcMtxQD matrix(m.df);
    matrix += m.haadf;
    matrix -= m.bf;
    matrix.replaceBelow(0.0, 0.0);
    const double sum = m.haadf.getSum(-1, -1) + m.df.getSum(-1, -1) - m.bf.getSum(-1, -1);
    char title[512];
    std::snprintf(
        title, sizeof title,
        "DF+HAADF-BF [%4.2e rad, %4.2e rad]+[%4.2e rad, %4.2e rad]-[%4.2e rad, %4.2e rad] {%d electrons}",
        m.dfRange[0], m.dfRange[1], m.haadfRange[0], m.haadfRange[1], m.bfRange[0], m.bfRange[1],
        static_cast<int>(sum));
    drawSinkOrDetector(matrix, Specimen::getSinkPlane(4), title);
}

// The profile is summed for the title. Data is only plotted when setupPlot succeeds and the range
// is drawable; otherwise just the axes and title show. Curves pass zero extents, so no scale bar
// is given.
void qelResultPhiRoDlg::drawEnergyLossProfile() {
    if (!isBound()) return;
    const qelVoxelSpace1D& grid = simulation_->specimen.getEnergyVoxelSpace();
    stcVec<double> profile;
    grid.projectOnAxis(axis, profile);
    double sum = 0.0;
    for (int i = 0; i < profile.length(); ++i) sum += profile[i];
    char title[512];
    std::snprintf(title, sizeof title, "Total energy loss distribution in %s [%4.2f KeV] {%d Voxels}",
                  graphAxisName(axis), sum, grid.getNumberOfVoxels());
    const GraphRange range = takeCurveRange(profile, log != 0);
    double xMinimum = 0.0, xMaximum = 0.0;
    profileRange(axis, profile.length() * grid.getSize(axis) * 0.1, xMinimum, xMaximum);
    qelPlot plot;
    if (setupPlot(plot, window_, xMinimum, xMaximum, range.low, range.high, log != 0, 1, "nm") &&
        range.drawable)
        plot.plotData(plotKind == kBar ? 1 : 0, profile, kSecondColour, 0);
    show(title, kNotifyOnPositionChanged, 0.0f, 0.0f);
}

// The projected plane's own range is used for the total map and for a layer map with scale off. A
// layer map with scale on takes the whole grid's extremes so every layer shares one colour scale.
// In log mode a maximum of 1000 becomes 3.
void qelResultPhiRoDlg::drawEnergyLossPlane(bool total) {
    if (!isBound()) return;
    const qelVoxelSpace1D& grid = simulation_->specimen.getEnergyVoxelSpace();
    stcMtxQD matrix;
    std::int32_t count = 0;
    grid.projectOnPlane(plane, layer_, total, matrix, count);
    const double sum = matrix.rows() > 0 ? matrix.getSum(-1, -1) : 0.0;
    char title[512];
    double low = 0.0, high = 0.0;
    const auto ownRange = [&] {
        // An empty projection leaves low and high at 0.
        if (matrix.rows() <= 0 || matrix.cols() <= 0) return;
        if (log) {
            high = log10OrZero(matrix.getMaximum());
            low = log10OrZero(matrix.getMinimumNonZero());
        } else {
            matrix.getMinMax(low, high);
        }
    };
    if (total) {
        std::snprintf(title, sizeof title, "Total energy loss distribution in %s [%4.2f KeV] {%d Voxels}",
                      graphPlaneName(plane), sum, count);
        ownRange();
    } else {
        const int layerAxis = getPerpendicular(plane);
        std::snprintf(title, sizeof title,
                      "Energy loss distribution in %s at %s[%4.2f nm] [%4.2f KeV] {%d Voxels}",
                      graphPlaneName(plane), graphAxisName(layerAxis), layerPosition_nm(), sum, count);
        if (scale) {
            high = grid.getMaximumValue();
            low = log ? grid.getMinimumNonZeroValue() : grid.getMinimumValue();
            if (log) {
                high = log10OrZero(high);
                low = log10OrZero(low);
            }
        } else {
            ownRange();
        }
    }
    drawImage(matrix, low, high);
    float width = 0.0f, height = 0.0f;
    planeExtent(grid, plane, width, height);
    show(title, kNotifyOnPositionChanged, width, height);
}

// The curve pair is the generated and emitted profile of one continuum window (region grid) or one
// X-ray line (atom grid). Without an atom only empty axes are drawn, with y from 0 to the beam
// energy and log off.
void qelResultPhiRoDlg::drawPhiRhoCurves(bool line) {
    if (!isBound()) return;
    const Region& region = currentRegion();
    const qelVoxelSpace1D& energyGrid = simulation_->specimen.getEnergyVoxelSpace();
    const double size_nm = energyGrid.getSize(axis) * 0.1;
    char title[512];
    const double energy =
        windowEnergies_ != nullptr && continuumWindow_ >= 0 && continuumWindow_ < windowEnergies_->length()
            ? (*windowEnergies_)[continuumWindow_]
            : 0.0;
    if (!hasAtom()) {
        if (line)
            std::snprintf(title, sizeof title, "Region[%d] %s PhiRo%s[%s]", region_, "Void",
                          graphAxisName(axis), graphLineName(line_));
        else
            std::snprintf(title, sizeof title, "Region[%d] Continuum PhiRo%s[%4.2f KeV] %s", region_,
                          graphAxisName(axis), energy, "Void");
        double xMinimum = 0.0, xMaximum = 0.0;
        profileRange(axis, energyGrid.getCount(axis) * size_nm, xMinimum, xMaximum);
        qelPlot plot;
        setupPlot(plot, window_, xMinimum, xMaximum, 0.0, simulation_->microscope.incidentEnergy_keV, false,
                  0, "nm");
        show(title, kNotifyOnPositionChanged, 0.0f, 0.0f);
        return;
    }
    const Atom& atom = region.getAtom(atom_);
    const qelVoxelSpace1DPtr& grid = line ? atom.getVoxelSpace() : region.getVoxelSpace();
    // A line uses its shell group and line index as the two columns; the continuum passes its
    // window index twice.
    if (line)
        grid.projectOnAxis(axis, Atom::getShellGroup(line_), line_, false, generatedProfile_,
                           emittedProfile_);
    else
        grid.projectOnAxis(axis, continuumWindow_, continuumWindow_, false, generatedProfile_,
                           emittedProfile_);
    GraphRange generated = takeCurveRange(generatedProfile_, log != 0);
    GraphRange emitted = takeCurveRange(emittedProfile_, log != 0);
    // With scale on, the highs come from the whole grid along this axis so curves compare across
    // windows or lines. In linear mode the lows stay those of the current curves.
    if (scale) {
        generated.high = grid.getGeneratedProfileMaximum(axis);
        emitted.high = grid.getEmittedProfileMaximum(axis);
        if (log) {
            generated.high = log10OrZero(generated.high);
            emitted.high = log10OrZero(emitted.high);
            generated.low = log10OrZero(grid.getGeneratedProfileMinimumNonZero(axis));
            emitted.low = log10OrZero(grid.getEmittedProfileMinimumNonZero(axis));
        }
    }
    if (line)
        std::snprintf(title, sizeof title, "Region[%d] %s PhiRo%s[%s]", region_,
                      atom.getAtomData().getName().c_str(), graphAxisName(axis), graphLineName(line_));
    else
        std::snprintf(title, sizeof title, "Region[%d] Continuum PhiRo%s[%4.2f KeV]", region_,
                      graphAxisName(axis), energy);
    // The emitted curve and its range only count with absorption on and a drawable emitted range;
    // otherwise the axes fit the generated curve alone.
    const bool withEmitted = absorption_ != 0 && emitted.drawable;
    const double low = withEmitted ? std::min(generated.low, emitted.low) : generated.low;
    const double high = withEmitted ? std::max(generated.high, emitted.high) : generated.high;
    double xMinimum = 0.0, xMaximum = 0.0;
    profileRange(axis, generatedProfile_.length() * size_nm, xMinimum, xMaximum);
    qelPlot plot;
    if (setupPlot(plot, window_, xMinimum, xMaximum, low, high, log != 0, 0, "nm") && generated.drawable) {
        // Generated is drawn as points under kPoint and as bars otherwise. Emitted is drawn as
        // bars with style 2 only under kBar.
        plot.plotData(plotKind == kPoint ? 0 : 1, generatedProfile_, kFirstColour, 0);
        if (withEmitted)
            plot.plotData(plotKind == kBar ? 1 : 0, emittedProfile_, kSecondColour, plotKind == kBar ? 2 : 0);
    }
    show(title, kNotifyOnPositionChanged, 0.0f, 0.0f);
}

// With absorption on the emitted map is projected, otherwise the generated one. A line column is
// the line itself with absorption and its shell group without; the continuum uses planeWindow_.
void qelResultPhiRoDlg::drawPhiRhoPlane(bool line) {
    if (!isBound()) return;
    const Region& region = currentRegion();
    char title[512];
    const double energy =
        windowEnergies_ != nullptr && planeWindow_ >= 0 && planeWindow_ < windowEnergies_->length()
            ? (*windowEnergies_)[planeWindow_]
            : 0.0;
    const char* element = hasAtom() ? region.getAtom(atom_).getAtomData().getName().c_str() : "Void";
    const char* lineText = absorption_ ? graphLineName(planeLine_) : graphShellName(planeLine_);
    std::int32_t count = 0;
    stcMtxQD matrix;
    double low = 0.0, high = 0.0;
    const qelVoxelSpace1DPtr* grid = nullptr;
    if (hasAtom()) {
        grid = line ? &region.getAtom(atom_).getVoxelSpace() : &region.getVoxelSpace();
        const int column = line ? (absorption_ ? planeLine_ : Atom::getShellGroup(planeLine_)) : planeWindow_;
        if (absorption_)
            grid->projectEmittedOnPlane(plane, 0, column, true, matrix, count);
        else
            grid->projectGeneratedOnPlane(plane, 0, column, true, matrix, count);
        if (matrix.rows() > 0 && matrix.cols() > 0) {
            // Linear without scale uses the map's own range and linear with scale the grid's. In
            // log mode the scale flag picks grid or map extremes before taking log10.
            if (!log && !scale) {
                matrix.getMinMax(low, high);
            } else if (!log) {
                low = grid->getMinimum();
                high = grid->getMaximum();
            } else {
                high = log10OrZero(scale ? grid->getMaximum() : matrix.getMaximum());
                low = log10OrZero(scale ? grid->getMinimumNonZero() : matrix.getMinimumNonZero());
            }
        }
    } else {
        // Without an atom a zero image the size of the plane (at least 1 by 1) is drawn. Count,
        // range and extent all stay 0, so no scale bar is given.
        const int w = plane == kPlaneYZ ? nY_ : nX_;
        const int h = plane == kPlaneXY ? nY_ : nZ_;
        matrix.resize(std::max(w, 1), std::max(h, 1), true, 0.0);
    }
    if (line)
        std::snprintf(title, sizeof title, "Region[%d] %s %s[%s] {%d Voxels}", region_, element,
                      graphPlaneName(plane), lineText, count);
    else
        std::snprintf(title, sizeof title, "Region[%d] Continuum %s[%4.2f KeV] {%d Voxels}", region_,
                      graphPlaneName(plane), energy, count);
    drawImage(matrix, low, high);
    float width = 0.0f, height = 0.0f;
    if (grid != nullptr) planeExtent(*grid, plane, width, height);
    // Unlike the other graphs, this one passes 0 as the notify flag instead of
    // kNotifyOnPositionChanged.
    show(title, 0, width, height);
}

// Only the first curve's range sets the y axis. In linear mode a maximum at or below kGraphEpsilon
// is pulled down to the minimum. Nothing is plotted when xMaximum is 0.
void qelResultPhiRoDlg::drawCurvePair(const char* title, stcVec<double>& first, stcVec<double>* second,
                                      double xMaximum, bool barsForMix) {
    const GraphRange range = takeCurveRange(first, log != 0);
    if (second != nullptr) takeCurveRange(*second, log != 0);
    double low = range.low, high = range.high;
    if (!log && high <= kGraphEpsilon) high = low;
    qelPlot plot;
    if (setupPlot(plot, window_, 0.0, xMaximum, low, high, log != 0, 1, "kev") && range.drawable &&
        xMaximum != 0.0) {
        // The first curve is drawn as bars under kBar, or under kMix when the caller asks for it
        // or there is a second curve; otherwise as points.
        const bool firstBars =
            plotKind == kBar || (plotKind == kMix && barsForMix) || (plotKind == kMix && second != nullptr);
        plot.plotData(firstBars ? 1 : 0, first, kFirstColour, 0);
        // The second curve is only drawn with absorption on.
        if (second != nullptr && absorption_)
            plot.plotData(plotKind == kBar ? 1 : 0, *second, kSecondColour, plotKind == kBar ? 2 : 0);
    }
    show(title, kNotifyOnPositionChanged, 0.0f, 0.0f);
}

// Without an atom the spectrum stays empty, so only the axes and the "Void" title show.
void qelResultPhiRoDlg::drawAtomSpectrum() {
    if (!isBound()) return;
    stcVec<double> spectrum;
    const char* element = "Void";
    if (hasAtom()) {
        const Atom& atom = currentRegion().getAtom(atom_);
        spectrum = atom.getXrayResults().getDetectedBroadenedLineSpectrum();
        element = atom.getAtomData().getName().c_str();
    }
    char title[512];
    std::snprintf(title, sizeof title, "Region[%d] %s %s", region_, element, "Spectra");
    drawCurvePair(title, spectrum, nullptr, simulation_->microscope.incidentEnergy_keV, true);
}

void qelResultPhiRoDlg::drawRegionSpectra() {
    if (!isBound()) return;
    const Region& region = currentRegion();
    stcVec<double> first, second;
    double xMaximum = simulation_->microscope.incidentEnergy_keV;
    char title[512];
    // In EDS mode the second curve is a zeroed copy of the simulated spectrum with its length, and
    // the x axis runs to the detector's maximum energy instead of the beam energy.
    if (edsSpectra_) {
        first = region.getSimulatedSpectrum();
        second = first;
        for (int i = 0; i < second.length(); ++i) second[i] = 0.0;
        xMaximum = simulation_->simulationParameters.getMaximumEnergy_keV();
        // Photon counts reach the largest unsigned 32-bit number, beyond an int.
        std::snprintf(title, sizeof title, "Region[%d] %s [%.0f photons]", region_, "EDS Spectra",
                      region.getPhotonsToSimulate());
    } else {
        // Without EDS the pair is the broadened total spectrum over the broadened continuum.
        first = region.getSpectrum(Region::kBroadenedTotal);
        second = region.getSpectrum(Region::kBroadenedContinuum);
        std::snprintf(title, sizeof title, "Region[%d] %s", region_, "Spectra");
    }
    drawCurvePair(title, first, &second, xMaximum, false);
}

void qelResultPhiRoDlg::drawSpecimenSpectra() {
    if (!isBound()) return;
    const Specimen& specimen = simulation_->specimen;
    stcVec<double> first, second;
    double xMaximum = simulation_->microscope.incidentEnergy_keV;
    char title[512];
    // Same pairing as the region spectra; the photon count here is the run's requested number,
    // shown as unsigned.
    if (edsSpectra_) {
        first = specimen.getSimulatedSpectra().getTotalSpectrum();
        second = first;
        for (int i = 0; i < second.length(); ++i) second[i] = 0.0;
        xMaximum = simulation_->simulationParameters.getMaximumEnergy_keV();
        std::snprintf(title, sizeof title, "Specimen %s [%u photons]", "Spectra",
                      static_cast<unsigned>(simulation_->simulationParameters.numberPhotons));
    } else {
        first = specimen.getSpectrum(Specimen::kTotalDetected);
        second = specimen.getSpectrum(Specimen::kContinuumDetected);
        std::snprintf(title, sizeof title, "Specimen %s", "Spectra");
    }
    drawCurvePair(title, first, &second, xMaximum, false);
}

// The current graph is recorded even while unbound, so the choice survives until a run is bound.
// The caption is updated after drawing.
void qelResultPhiRoDlg::showGraph(int id) {
    if (id >= 0) currentGraph_ = id;
    if (!isBound()) return;
    switch (currentGraph_) {
        case IDC_SV_ELECTRON_SINK:
            drawElectronSink();
            break;
        case IDC_SV_ENERGY_SINK:
            drawEnergySink();
            break;
        case IDC_SV_FIELD:
            drawAngularDetector();
            break;
        case IDC_SV_ENERGY_PROFILE:
            drawEnergyLossProfile();
            break;
        case IDC_SV_ENERGY_LAYER:
        case IDC_SV_ENERGY_TOTAL:
            drawEnergyLossPlane(currentGraph_ == IDC_SV_ENERGY_TOTAL);
            break;
        case IDC_SV_CONTINUUM:
        case IDC_SV_LINE:
            drawPhiRhoCurves(currentGraph_ == IDC_SV_LINE);
            break;
        case IDC_SV_CONTINUUM_PLANE:
        case IDC_SV_LINE_PLANE:
            drawPhiRhoPlane(currentGraph_ == IDC_SV_LINE_PLANE);
            break;
        case IDC_SV_REGION_SPECTRA:
            drawRegionSpectra();
            break;
        case IDC_SV_ATOM_SPECTRA:
            drawAtomSpectrum();
            break;
        case IDC_SV_SPECIMEN_SPECTRA:
            drawSpecimenSpectra();
            break;
        default:
            break;
    }
    updateSelectorCaption(currentGraph_);
}

bool qelResultPhiRoDlg::exportGraphText(bool all) {
    // writeDataFile returns false when no file was written; the graph text goes to the stream it
    // opens.
    return writeDataFile(window_, dataFile, [&](std::ostream& out) { writeGraphText(out, all); });
}

// Unbound views write nothing. The continuum cases dereference windowEnergies_, which every
// binding sets. Line and atom exports are skipped when the current region has no atom at atom_.
void qelResultPhiRoDlg::writeGraphText(std::ostream& out, bool all) {
    if (isBound()) {
        const Specimen& specimen = simulation_->specimen;
        const double E0_keV = simulation_->microscope.incidentEnergy_keV;
        // The top of the exported spectrum's channels: the simulated EDS spectra run to the
        // detector's maximum energy, as their graph does, the others to the beam energy.
        const double spectraTop_keV =
            edsSpectra_ != 0 ? simulation_->simulationParameters.getMaximumEnergy_keV() : E0_keV;
        const XRayDetector& detector = simulation_->microscope.detector;
        const Region& region = currentRegion();
        // For the energy-loss map export, the layer axis is the one perpendicular to the current
        // plane, as in layerPosition_nm.
        const int layerAxis = getPerpendicular(plane);
        switch (currentGraph_) {
            case IDC_SV_LINE:
                if (hasAtom())
                    region.writeLinePhiRhoText(out, region_, atom_, axis, graphAxisName(axis), line_, all);
                break;
            case IDC_SV_CONTINUUM:
                region.writeContinuumPhiRhoText(out, *windowEnergies_, region_, axis, graphAxisName(axis),
                                                continuumWindow_, all);
                break;
            case IDC_SV_CONTINUUM_PLANE:
                region.writeContinuumMapText(out, *windowEnergies_, absorption_ != 0, region_, axis, plane,
                                             graphPlaneName(plane), planeWindow_, all);
                break;
            case IDC_SV_LINE_PLANE:
                if (hasAtom())
                    region.writeLineMapText(out, absorption_ != 0, region_, atom_, axis, plane,
                                            graphPlaneName(plane), planeLine_, all);
                break;
            case IDC_SV_REGION_SPECTRA:
                region.writeSpectraText(out, region_, spectraTop_keV, edsSpectra_ != 0);
                break;
            case IDC_SV_ATOM_SPECTRA:
                if (hasAtom()) region.getAtom(atom_).writeSpectraText(out, region_, E0_keV);
                break;
            case IDC_SV_SPECIMEN_SPECTRA:
                specimen.writeSpectraText(out, spectraTop_keV, edsSpectra_ != 0);
                break;
            case IDC_SV_ENERGY_PROFILE:
                specimen.writeEnergyLossProfileText(out, axis, graphAxisName(axis));
                break;
            case IDC_SV_ENERGY_LAYER:
            case IDC_SV_ENERGY_TOTAL:
                specimen.writeEnergyLossMapText(out, layer_, plane, graphPlaneName(plane), layerAxis,
                                                graphAxisName(layerAxis),
                                                currentGraph_ == IDC_SV_ENERGY_TOTAL);
                break;
            case IDC_SV_ELECTRON_SINK:
                specimen.writeElectronSinkText(out, getSelection(IDC_SV_ELECTRON_SINK_BAR), all);
                break;
            case IDC_SV_ENERGY_SINK:
                specimen.writeEnergySinkText(out, getSelection(IDC_SV_ENERGY_SINK_BAR), all);
                break;
            case IDC_SV_FIELD:
                specimen.writeAngularDetectorText(out, getSelection(IDC_SV_FIELD_BAR),
                                                  detector.brightFieldRange_rad, detector.darkFieldRange_rad,
                                                  detector.haadfRange_rad, all);
                break;
            default:
                break;
        }
    }
}
