#pragma once
// What a run asks of its microscope's beam energy: that the absorption data it uses reach it, for every
// element of its specimen, and that with the spectrum's channel width it gives a channel count that
// set-up takes. The Microscope Settings dialog and the Brightness dialog it opens take only such an
// energy, and say so in the same words.
#include <string>
#include <vector>

#include "ValueRange.h"
#include "models/xray/MassAbsorptionCoefficient.h"

struct MicroscopeRunLimits {
    MACSOURCE mac = -1;            // the run's absorption source (-1: none)
    double channelWidth_eV = 0.0;  // the run's spectrum channel width (0: none)
    std::vector<std::vector<double>>
        regionElements;  // the run's specimen's atomic numbers, by region (none: any)

    // `range` up to the highest energy the run's absorption data reach, for its specimen's elements.
    ValueRange narrowEnergyRange_keV(ValueRange range) const;
    // Why `energy_keV` gives the run's spectrum a channel count that set-up refuses, to follow the
    // energy's name ("gives 67500 channels of the run's 0.4 eV; the channel count must be in
    // [1, 65536]"); empty when set-up takes it, or without a channel width.
    std::string findChannelCountProblem(double energy_keV) const;
    // Why the run's absorption data do not reach `energy_keV`, to follow the energy ("is above 30 keV,
    // the top of the Henke absorption table"); empty when they do.
    std::string findEnergyAboveAbsorptionData(double energy_keV) const;
};
