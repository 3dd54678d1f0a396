#include "geometry/SpectrumText.h"

#include "TextFormat.h"

// Writes one line per channel in index order; e.g. with 4 channels over 20 keV, channel 0 is
// centred at 2.5 keV.
void writeSpectrumChannels(std::ostream& out, const stcVec<>& spectrum, double maximumEnergy_keV) {
    const int n = spectrum.length();
    for (int i = 0; i < n; ++i) {
        const double value = spectrum[i] == 0.0 ? 0.1 : spectrum[i];
        printText(out, "%e\t%e\n", channelCentre_keV(i, n, maximumEnergy_keV), value);
    }
}
