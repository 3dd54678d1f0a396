/*
 * Tests the beam model: the defaults, and the wavelength and aberration discs that
 * computeAberrations derives from the beam energy. It then checks the Gaussian diameter for a
 * current and the inverse step from diameter back to current, plus copying.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/Brightness.h"

TEST(BrightnessTest, DefaultsAndAberrationsAt20keV) {
    Brightness b;
    EXPECT_EQ(b.alpha_rad, 0.01);
    EXPECT_EQ(b.deltaE_eV, 0.1);
    EXPECT_EQ(b.maximumBrightness, 1e9);
    EXPECT_EQ(b.referenceEnergy_keV, 20.0);
    EXPECT_EQ(b.beta, 0.0);

    // computeAberrations sets beta, the wavelength and the three disc diameters, and returns the
    // chromatic one.
    const double dc = b.computeAberrations(20.0);
    EXPECT_DOUBLE_EQ(b.beta, 1e9);
    // Relativistic wavelength in nm, with the energy in eV: 20 keV is 20000 eV, giving about
    // 8.59e-3 nm.
    const double lambda = 1.226 / std::sqrt(20000.0 * (1.0 + 9.788e-7 * 20000.0));
    EXPECT_DOUBLE_EQ(b.lambda_nm, lambda);
    EXPECT_NEAR(b.lambda_nm, 8.59e-3, 0.005e-3);
    // Diffraction disc 0.61 lambda / alpha, turned from nm to cm: 8.59e-3 x 0.61 / 0.01 = 0.524 nm
    // = 5.24e-8 cm.
    EXPECT_DOUBLE_EQ(b.dd_cm, lambda * 0.61 / 0.01 * 1e-7);
    EXPECT_NEAR(b.dd_cm, 5.24e-8, 0.01e-8);
    EXPECT_DOUBLE_EQ(b.ds_cm, 1e-7);
    EXPECT_DOUBLE_EQ(b.dc_cm, 1e-8);
    EXPECT_EQ(dc, b.dc_cm);
}

TEST(BrightnessTest, EachAberrationConstantMovesOnlyItsDisc) {
    Brightness ref;
    ref.computeAberrations(20.0);

    Brightness cc;
    // Cc_mm 4 doubles the chromatic disc and Cs_mm 1 halves the spherical one; in each case the
    // other discs keep their reference values bit for bit.
    cc.Cc_mm = 4.0;
    cc.computeAberrations(20.0);
    EXPECT_DOUBLE_EQ(cc.dc_cm, 2.0 * ref.dc_cm);
    EXPECT_EQ(cc.ds_cm, ref.ds_cm);
    EXPECT_EQ(cc.dd_cm, ref.dd_cm);

    Brightness cs;
    cs.Cs_mm = 1.0;
    cs.computeAberrations(20.0);
    EXPECT_DOUBLE_EQ(cs.ds_cm, 0.5 * ref.ds_cm);
    EXPECT_EQ(cs.dc_cm, ref.dc_cm);
    EXPECT_EQ(cs.dd_cm, ref.dd_cm);
}

TEST(BrightnessTest, DiameterAndCurrentAreInverse) {
    for (double current : {1e-12, 1e-9, 1e-7}) {
        SCOPED_TRACE(current);
        Brightness b;
        const double d = b.computeBeamDiameter(20.0, current);
        const double kPi = 4.0 * std::atan(1.0);
        // The Gaussian diameter is sqrt(4 I / (pi^2 x 1e-4 x beta)), beta being 1e9 after the
        // aberrations at 20 keV.
        EXPECT_DOUBLE_EQ(b.d0_cm, std::sqrt(4.0 * current / (kPi * kPi * 1e-4 * 1e9)));
        EXPECT_GT(d, b.d0_cm);
        // computeBeamCurrent undoes computeBeamDiameter to a relative 1e-9.
        EXPECT_NEAR(b.computeBeamCurrent(20.0, d), current, 1e-9 * current);

        double io = current, dOut = 0.0;
        // computeBeam returns beta pi^2 1e-4 / 4, writes the diameter into dOut and recomputes io
        // from it.
        const double factor = b.computeBeam(20.0, io, dOut);
        EXPECT_DOUBLE_EQ(factor, 1e9 * kPi * kPi * 1e-4 / 4.0);
        EXPECT_DOUBLE_EQ(dOut, d);
        EXPECT_NEAR(io, current, 1e-9 * current);
    }
}

TEST(BrightnessTest, DiameterBelowTheDiscsGivesNegativeCurrent) {
    Brightness b;
    // 1e-8 cm is smaller than the aberration discs, so the inversion gives a negative current.
    EXPECT_LT(b.computeBeamCurrent(20.0, 1e-8), 0.0);
}

TEST(BrightnessTest, GaussianDiameterBeforeAnyAberrationsIsZeroNotInfinite) {
    Brightness b;
    // beta is still 0 before any aberrations, and the result is 0 rather than a division by zero.
    EXPECT_EQ(b.computeGaussianDiameter(1e-9), 0.0);
    EXPECT_EQ(b.d0_cm, 0.0);
}

TEST(BrightnessTest, CopyAndBeamValues) {
    Brightness a;
    a.setBeam(15.0, 2e-9, 3e-7);
    a.Cs_mm = 3.5;
    a.computeAberrations(15.0);
    Brightness b;
    // copy takes the beam values, the aberration constants and the computed terms.
    b.copy(a);
    double e = 0, i = 0, d = 0;
    b.getBeam(e, i, d);
    EXPECT_EQ(e, 15.0);
    EXPECT_EQ(i, 2e-9);
    EXPECT_EQ(d, 3e-7);
    EXPECT_EQ(b.Cs_mm, 3.5);
    EXPECT_EQ(b.lambda_nm, a.lambda_nm);
    EXPECT_EQ(b.beta, a.beta);
}
