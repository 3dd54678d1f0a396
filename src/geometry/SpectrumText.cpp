#include "geometry/SpectrumText.h"

void writeSpectrumChannels(std::FILE* file, const stcVec<>& spectrum, double E0_keV) {
    const int n = spectrum.length();
    for (int i = 0; i < n; ++i) {
        const double energy_keV =
            n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) * E0_keV : E0_keV;
        const double value = spectrum[i] == 0.0 ? 0.1 : spectrum[i];
        std::fprintf(file, "%e\t%e\n", energy_keV, value);
    }
}
