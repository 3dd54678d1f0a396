/*
 * Shares a run's photons among the regions that have atoms, in proportion to each region's
 * detected continuum plus characteristic counts, runs each such region's spectrum simulation, and
 * sums the region spectra into one total. computePhotonNumbers works in two passes: the first
 * stores each region's totals on the region and adds them into the specimen-wide members, and the
 * second divides by the finished detected total. computeTotalSpectrum adds whatever simulated
 * spectrum each non-null region holds.
 */
#include "results/XraySimulatedSpectraResults.h"

#include <cmath>

#include "geometry/Region.h"
#include "geometry/XRayDetector.h"
#include "options/SimulationParameters.h"
#include "results/XraySimulatedSpectraRegionResults.h"

namespace {

// Null and atom-free entries are skipped by photon sharing and region simulation alike.
bool hasAtoms(const Region* region) {
    return region != nullptr && region->getNumberOfAtoms() > 0;
}

double sumOf(const stcVec<>& values) {
    double sum = 0.0;
    for (const double v : values) sum += v;
    return sum;
}

// The detected counts of all lines of all atoms of the region.
double computeCharacteristicTotal(const Region& region) {
    double total = 0.0;
    for (int i = 0; i < region.getNumberOfAtoms(); ++i)
        total += sumOf(region.getAtom(i).getXrayResults().getEmittedDetectedIntensities());
    return total;
}

}  // namespace

double XraySimulatedSpectraResults::computePhotonNumber(double regionTotal, double detectedTotal,
                                                        std::uint32_t numberPhotons) {
    // Written as a negated comparison so that a NaN total, as well as a zero or negative one,
    // gives 0 instead of reaching the division.
    if (!(detectedTotal > 0.0)) return 0.0;
    // For example, totals of 1 and 3 with 1000 photons give 333.33..., which rounds to 333.
    const double share = regionTotal / detectedTotal * numberPhotons;
    if (!std::isfinite(share)) return 0.0;
    // Half away from zero, so two equal halves of an odd number both round up.
    const double whole = std::trunc(share);
    const double dropped = share - whole;
    if (dropped >= 0.5) return whole + 1.0;
    if (dropped <= -0.5) return whole - 1.0;
    return whole;
}

void XraySimulatedSpectraResults::computePhotonNumbers(std::uint32_t numberPhotons,
                                                       double /*channelWidth_keV*/, int regionCount,
                                                       Region* const* regions,
                                                       const XRayDetector& /*detector*/) {
    // Reset first so that a second call does not add onto the last call's totals.
    continuumTotal_ = 0.0;
    characteristicTotal_ = 0.0;
    for (int r = 0; r < regionCount; ++r) {
        Region* region = regions[r];
        if (!hasAtoms(region)) continue;
        // The detected continuum per channel is what the photon walk draws continuum photons from, so a
        // region never gets photons that it has no probability to draw.
        const double continuum = sumOf(region->getSpectrum(Region::kDetectedContinuum));
        const double characteristic = computeCharacteristicTotal(*region);
        region->setDetectedContinuumTotal(continuum);
        region->setDetectedCharacteristicTotal(characteristic);
        continuumTotal_ += continuum;
        characteristicTotal_ += characteristic;
    }
    // The shares need this finished sum, hence the second loop.
    detectedTotal_ = characteristicTotal_ + continuumTotal_;
    for (int r = 0; r < regionCount; ++r) {
        Region* region = regions[r];
        if (!hasAtoms(region)) continue;
        const double regionTotal =
            region->getDetectedContinuumTotal() + region->getDetectedCharacteristicTotal();
        // Each region's rounding moves it by at most half a photon, so the photons handed out may
        // differ from numberPhotons by up to half the number of regions.
        region->setPhotonsToSimulate(computePhotonNumber(regionTotal, detectedTotal_, numberPhotons));
    }
}

void XraySimulatedSpectraResults::computeRegionSpectra(bool noFiles, double incidentEnergy_keV,
                                                       const XRayDetector& detector,
                                                       const SimulationParameters& simulationParameters,
                                                       int regionCount, Region* const* regions) {
    for (int r = 0; r < regionCount; ++r) {
        Region* region = regions[r];
        if (!hasAtoms(region)) continue;
        // r is the index in the full list, skipped entries included, so the file numbers can have
        // gaps.
        XraySimulatedSpectraRegionResults regionResults(incidentEnergy_keV, detector, simulationParameters,
                                                        *region, r);
        regionResults.setBaseFilename(baseFilename_);
        regionResults.computeSimulatedSpectraRegion();
        if (!noFiles) regionResults.writeFiles();
    }
}

void XraySimulatedSpectraResults::computeTotalSpectrum(int numberChannels, int regionCount,
                                                       Region* const* regions) {
    // Rebuilt on each call rather than added onto.
    totalSpectrum_.clear();
    totalSpectrum_.create(numberChannels);
    // The loop checks only for null, so regions without atoms are added too.
    for (int r = 0; r < regionCount; ++r)
        if (regions[r] != nullptr) totalSpectrum_ += regions[r]->getSimulatedSpectrum();
}
