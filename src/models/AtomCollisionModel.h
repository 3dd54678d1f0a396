#pragma once
// Sampling of the polar angle of an elastic collision. The samplers take the uniform number R from
// the caller; the Browning sampler (and the Veltan sampler below its threshold) draws one further
// number itself, from the generator the model points to, to choose between its two branches.
#include "models/AtomScreeningModel.h"
#include "models/SelectableModel.h"

class RandomNumberGenerator;

// The polar-angle samplers a physical-model file may choose.
inline constexpr int kCollisionRutherford = 0;
inline constexpr int kCollisionBrowning = 1;
inline constexpr int kCollisionVeltan = 2;

class AtomCollisionModel : public SelectableModel {
  public:
    // Points at the process-wide generator.
    AtomCollisionModel();

    // Screened Rutherford angle with Henoc & Maurice screening.
    static double computePolarAngleRutherford_rad(double Z, double energy_keV, double R);
    // Browning et al. (1994): screened Rutherford with alpha = 0.007/E, or isotropic, chosen by one
    // draw from the generator. Uses one draw.
    double computePolarAngleBrowning_rad(double Z, double energy_keV, double R) const;
    // Browning's branch: whether the draw g selects the screened Rutherford part, g <= f / (f + 1)
    // with f = 300 E^(1 - Z/2000) / Z + Z^3 / (300000 E). The same answer as that expression for
    // every argument, NaN included.
    static bool takesScreenedBranch(double Z, double energy_keV, double g);
    // Rutherford from the threshold energy up, Browning below it.
    double computePolarAngleVeltan_rad(double Z, double energy_keV, double R) const;

    // Draws R from the generator, then samples by the current choice (0 Rutherford, 1 Browning,
    // 2 Veltan). Any other choice gives 0, after the draw of R, so the random sequence does not
    // depend on whether the choice is valid.
    double computePolarAngle_rad(double Z, double energy_keV) const;
    // The same with the caller's R.
    double computePolarAngle_rad(double Z, double energy_keV, double R) const;

    double getThresholdEnergy_keV() const { return thresholdEnergy_keV_; }

    RandomNumberGenerator* getRandomNumberGenerator() const { return generator_; }
    void setRandomNumberGenerator(RandomNumberGenerator* generator) { generator_ = generator; }

    const AtomScreeningModel& getScreeningModel() const { return screening_; }
    AtomScreeningModel& getScreeningModel() { return screening_; }

  private:
    AtomScreeningModel screening_;
    double thresholdEnergy_keV_ = 30.0;
    RandomNumberGenerator* generator_;  // process-wide, not owned; a pointer so models stay assignable
};
