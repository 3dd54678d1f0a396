/*
 * Stores one element's tabulated points and interpolates log-log between neighbouring points,
 * clamping at both ends. addPoint records whether the energies never decreased, and that flag
 * decides whether the interpolation uses a binary search or a linear scan.
 */
#include "models/xray/MacChantler2005Element.h"

#include <algorithm>
#include <cmath>

void MacChantler2005Element::addPoint(double energy_eV, double mac_cm2_g) {
    // The negated comparison also treats a NaN energy as out of order, so a binary search never
    // runs over it.
    if (!energies_eV_.empty() && !(energies_eV_.back() <= energy_eV)) ascending_ = false;
    energies_eV_.push_back(energy_eV);
    macs_cm2_g_.push_back(mac_cm2_g);
}

double MacChantler2005Element::interpolateMac_cm2_g(double energy_eV) const {
    if (energies_eV_.empty()) return 0.0;
    if (energy_eV <= energies_eV_.front()) return macs_cm2_g_.front();
    if (energy_eV >= energies_eV_.back()) return macs_cm2_g_.back();

    // The first interval, from the start, with e_i <= E < e_i+1. On energies in ascending order
    // (the published table) a binary search finds the same interval.
    std::size_t i = 0;
    if (ascending_) {
        // upper_bound finds the first energy above E, so minus one is the last energy at or below
        // it. The clamps above keep i within 0..size-2.
        i = static_cast<std::size_t>(std::upper_bound(energies_eV_.begin(), energies_eV_.end(), energy_eV) -
                                     energies_eV_.begin()) -
            1;
    } else {
        while (i + 1 < energies_eV_.size() &&
               !(energies_eV_[i] <= energy_eV && energy_eV < energies_eV_[i + 1]))
            ++i;
        // With unordered energies no interval may hold E even between the end values; then the
        // result is 0.
        if (i + 1 == energies_eV_.size()) return 0.0;
    }
    const double e0 = energies_eV_[i], e1 = energies_eV_[i + 1];
    const double m0 = macs_cm2_g_[i], m1 = macs_cm2_g_[i + 1];
    if (!(m0 > 0.0 && m1 > 0.0)) return m0 + (energy_eV - e0) / (e1 - e0) * (m1 - m0);  // no logarithm of 0
    // For example, m0 = 2 at 100 eV and m1 = 8 at 400 eV give 2 * 4^0.5 = 4 at 200 eV.
    return std::exp(std::log(m0) + (std::log(energy_eV) - std::log(e0)) / (std::log(e1) - std::log(e0)) *
                                       (std::log(m1) - std::log(m0)));
}
