#include "geometry/SpectrumText.h"

void writeSpectrumChannels(std::FILE* file, const stcVec<>& spectrum, double maximumEnergy_keV) {
    const int n = spectrum.length();
    for (int i = 0; i < n; ++i) {
        const double value = spectrum[i] == 0.0 ? 0.1 : spectrum[i];
        std::fprintf(file, "%e\t%e\n", channelCentre_keV(i, n, maximumEnergy_keV), value);
    }
}
