#pragma once
// Probe-size model of the electron source and column: the probe diameter that carries a given current
// at a given energy, or the current a probe of a given diameter carries. The simulation reads none of
// it; the probe settings derive the beam current and diameter from it.
//
// Units: diameters and aberration discs in cm, wavelength in nm, energies in keV (the energy spread in
// eV), aberration constants in mm, brightness in A/(cm^2 sr), angles in rad.

class Brightness {
  public:
    Brightness();

    Brightness& operator=(const Brightness& other) = default;
    Brightness(const Brightness& other) = default;
    void copy(const Brightness& other) { *this = other; }

    void setBeam(double energy_keV, double current_A, double diameter_cm);
    void getBeam(double& energy_keV, double& current_A, double& diameter_cm) const;

    // Brightness, wavelength and the three aberration discs at the energy; returns the chromatic disc.
    double computeAberrations(double energy_keV);
    // Diameter of the aberration-free probe for the current, with the brightness of the last
    // computeAberrations; 0 while that brightness is not positive.
    double computeGaussianDiameter(double current_A);
    double computeBeamDiameter(double energy_keV, double current_A);
    // Negative when the diameter is smaller than the aberration discs together allow.
    double computeBeamCurrent(double energy_keV, double diameter_cm);
    // Diameter from the current, then the current back from that diameter; returns the factor
    // beta pi^2 alpha^2 / 4 that turns a squared Gaussian diameter into a current.
    double computeBeam(double energy_keV, double& current_A, double& diameter_cm);

    double alpha_rad;            // convergence half-angle
    double deltaE_eV;            // energy spread of the source
    double Cs_mm;                // spherical aberration constant
    double Cc_mm;                // chromatic aberration constant
    double beta;                 // brightness at the last energy given to computeAberrations
    double maximumBrightness;    // brightness at the reference energy
    double referenceEnergy_keV;  // energy of the maximum brightness
    double lambda_nm;            // electron wavelength
    double d0_cm;                // Gaussian (aberration-free) diameter
    double ds_cm;                // spherical aberration disc
    double dd_cm;                // diffraction disc
    double dc_cm;                // chromatic aberration disc
    double beamEnergy_keV;
    double beamCurrent_A;
    double beamDiameter_cm;

  private:
    double currentFactor() const;
};
