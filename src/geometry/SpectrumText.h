#pragma once
// The body shared by the region, atom and specimen spectrum exports: per channel "%e\t%e\n" with the
// channel's centre energy and its value. A value of 0 is written as 0.1 so that a logarithmic plot
// of the text has no zero.
#include <ostream>

#include "geometry/stcVec.h"

// The centre of channel k of n channels over [0, E_max], as every result file gives it:
// (2k + 1) E_max / (2n).
inline double channelCentre_keV(int k, int n, double maximumEnergy_keV) {
    return (2.0 * k + 1.0) * maximumEnergy_keV / (2.0 * n);
}

// `maximumEnergy_keV` is the top of the spectrum's channel range: the beam energy for the spectra of
// the run, the detector's maximum energy for the simulated EDS spectra.
void writeSpectrumChannels(std::ostream& out, const stcVec<>& spectrum, double maximumEnergy_keV);
