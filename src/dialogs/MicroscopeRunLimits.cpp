/*
 * Answers the dialogs' energy questions from the run's absorption source, channel width and
 * specimen elements, leaving the absorption checks to Microscope and the channel rule to
 * SimulationParameters.
 */
#include "dialogs/MicroscopeRunLimits.h"

#include <algorithm>
#include <cstdio>

#include "geometry/Microscope.h"
#include "options/SimulationParameters.h"

ValueRange MicroscopeRunLimits::narrowEnergyRange_keV(ValueRange range) const {
    const double top = Microscope::getMaximumIncidentEnergy_keV(mac, regionElements);
    // Only a positive top narrows the range; otherwise it comes back unchanged.
    if (top > 0.0) range.maximum = std::min(range.maximum, top);
    return range;
}

std::string MicroscopeRunLimits::findChannelCountProblem(double energy_keV) const {
    // The negated test also treats a NaN width as no width.
    if (!(channelWidth_eV > 0.0) ||
        SimulationParameters::isChannelWidthAcceptable(energy_keV, channelWidth_eV))
        return std::string();
    char count[32];
    // %.6g keeps at most six significant digits of the count.
    std::snprintf(count, sizeof count, "%.6g",
                  SimulationParameters::countChannels(energy_keV, channelWidth_eV));
    return std::string("gives ") + count + " channels of the run's " + shortestNumberText(channelWidth_eV) +
           " eV; the channel count must be in " + SimulationParameters::kChannelCountRange.text();
}

std::string MicroscopeRunLimits::findEnergyAboveAbsorptionData(double energy_keV) const {
    return Microscope::findEnergyAboveAbsorptionData(energy_keV, mac, regionElements);
}
