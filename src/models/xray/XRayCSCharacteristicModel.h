#pragma once
// Inner-shell ionisation cross section (square angstrom) of an electron of energy E (keV) on a
// subshell of an atom Z: choice 0 Casnati (1982), choice 1 (the default) Bote et al. (2009) with
// the parameters of "data/bote2009/bote2009_Parameters.csv".
#include <filesystem>

#include "models/ModelChoice.h"
#include "models/xray/IonizationCrossSectionBote2009.h"

// The ionisation cross sections a physical-model file may choose.
inline constexpr int kCharacteristicCasnati1982 = 0;
inline constexpr int kCharacteristicBote2009 = 1;

class XRayCSCharacteristicModel {
  public:
    static constexpr const char* kBoteDataFile = "data/bote2009/bote2009_Parameters.csv";
    // a0^2 Ry^2 in square angstrom keV^2
    static constexpr double kCasnatiScale_A2_keV2 = 5.183744296104354e-5;

    // Choice range 0..1; the initial choice is taken when it is 0 or 1 (otherwise the choice stays
    // -1). Reads the Bote parameters below the current working folder.
    explicit XRayCSCharacteristicModel(int initialChoice = kCharacteristicBote2009);
    XRayCSCharacteristicModel(const XRayCSCharacteristicModel&) = default;
    XRayCSCharacteristicModel& operator=(const XRayCSCharacteristicModel&) = default;
    virtual ~XRayCSCharacteristicModel() = default;

    ModelChoice& getChoice() { return choice_; }
    const ModelChoice& getChoice() const { return choice_; }
    int getModel() const { return choice_.getModel(); }
    // Taken only inside 0..1.
    bool setModel(int model) { return choice_.setModel(model); }

    IonizationCrossSectionBote2009& getBote2009() { return bote2009_; }
    const IonizationCrossSectionBote2009& getBote2009() const { return bote2009_; }

    // Adds the rows of the Bote file below the current working folder (a missing file is logged and
    // leaves the table as it was); returns whether the file was read.
    bool readBoteData();
    static std::filesystem::path getBoteDataFilepath();

    // Whether the selected choice can give cross sections: Casnati always, Bote when its table holds
    // rows. A run must not start without them: every ionisation would silently be 0.
    bool isDataLoaded() const;

    // E in keV, subshell K 0 .. M5 8; 0 for a choice other than 0 and 1.
    double computeCrossSection(double energy_keV, int atomicNumber, int subshell) const;

    // G. Casnati, A. Tartari and C. Baraldi, J. Phys. B 15 (1982) 155, energies in keV, n the
    // subshell's principal-quantum-number square (1 K, 4 L3, 9 M5); in units of a0^2 Ry^2 / keV^2.
    // 0 when E <= Ec, for n = 0 and for Ec <= 0.
    static double computeCasnati1982(double energy_keV, double ionizationEnergy_keV, int n);

  private:
    ModelChoice choice_;
    IonizationCrossSectionBote2009 bote2009_;
};
