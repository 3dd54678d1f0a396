#pragma once
// One element of Chantler's (2005) table: photon energies (eV) and mass attenuation coefficients
// (cm2/g), of equal length, in file order.
#include <vector>

class MacChantler2005Element {
  public:
    MacChantler2005Element() = default;
    MacChantler2005Element(const MacChantler2005Element&) = default;
    MacChantler2005Element& operator=(const MacChantler2005Element&) = default;
    virtual ~MacChantler2005Element() = default;

    void addPoint(double energy_eV, double mac_cm2_g);
    bool empty() const { return energies_eV_.empty(); }
    int size() const { return static_cast<int>(energies_eV_.size()); }

    // Log-log interpolation between the tabulated points; the first (last) MAC at or beyond the
    // first (last) energy; 0 for an element without points.
    double interpolateMac_cm2_g(double energy_eV) const;

  private:
    std::vector<double> energies_eV_;
    std::vector<double> macs_cm2_g_;
    bool ascending_ = true;  // energies never decrease: the interval can be found by bisection
};
