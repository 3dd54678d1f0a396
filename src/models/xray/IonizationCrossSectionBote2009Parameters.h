#pragma once
// The parameters of the Bote et al. (2009) ionisation cross section of one subshell: D. Bote,
// F. Salvat, A. Jablonski and C. J. Powell, At. Data Nucl. Data Tables 95 (2009) 871. A set of all
// zeros stands for "no data" and gives a cross section of 0.

class IonizationCrossSectionBote2009Parameters {
  public:
    static constexpr int kCount = 18;

    IonizationCrossSectionBote2009Parameters() = default;
    IonizationCrossSectionBote2009Parameters(const IonizationCrossSectionBote2009Parameters&) = default;
    IonizationCrossSectionBote2009Parameters& operator=(const IonizationCrossSectionBote2009Parameters&) =
        default;
    virtual ~IonizationCrossSectionBote2009Parameters() = default;

    // The 18 numbers in file order: Ei, A1..A5, B1..B5, dA, dB, G1..G5.
    void setValues(const double (&values)[kCount]);

    bool isEmpty() const;

    double ionizationEnergy_eV = 0.0;  // Ei
    double A[5] = {};                  // fit A (electrons), 1 <= U <= 16
    double B[5] = {};                  // fit B
    double dA = 0.0;                   // damping of the high-energy form, fit A
    double dB = 0.0;                   // damping of the high-energy form, fit B
    double G[5] = {};                  // high-energy form, U > 16
};

inline void IonizationCrossSectionBote2009Parameters::setValues(const double (&values)[kCount]) {
    ionizationEnergy_eV = values[0];
    for (int i = 0; i < 5; ++i) {
        A[i] = values[1 + i];
        B[i] = values[6 + i];
        G[i] = values[13 + i];
    }
    dA = values[11];
    dB = values[12];
}

inline bool IonizationCrossSectionBote2009Parameters::isEmpty() const {
    if (ionizationEnergy_eV != 0.0 || dA != 0.0 || dB != 0.0) return false;
    for (int i = 0; i < 5; ++i) {
        if (A[i] != 0.0 || B[i] != 0.0 || G[i] != 0.0) return false;
    }
    return true;
}
