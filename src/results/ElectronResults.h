#pragma once
// Electron counters and totals of one run, their per-electron values and the electron results file.
// The transport adds to the fields directly; the maximum depth sits in the base so that
// `Electron::moveTo` can raise it on every move.
//
// The fields that the graphical program shows while the worker simulates (backscattered count,
// collision count, maximum depth) are relaxed atomics; the others are read only after a run.
#include <cstdint>
#include <string>

#include "RelaxedAtomic.h"
#include "geometry/ElectronDepthTally.h"
#include "options/ResultFileNames.h"

class ElectronResults : public ElectronDepthTally {
  public:
    ElectronResults() = default;

    // Stores the base of the output file name and starts every count, sum and derived value at 0.
    // The only reset: a continued run keeps counting.
    void setup(const std::string& baseFilename);

    // Derives the coefficients and means from the counts and sums of `electronNbr` electrons of a
    // beam of `beamEnergy_keV`, of which `absorbedEnergy_keV` stayed in the specimen. Recomputes
    // everything from the counts, so it may run again after a continued run.
    void normalize(std::uint32_t electronNbr, double beamEnergy_keV, double absorbedEnergy_keV);

    // Writes base + "_ElectronResults.dat". False, after an error record, when the file cannot be
    // opened or written; the run goes on either way.
    bool writeFile(std::uint32_t electronNbr) const;

    std::string getFilename() const { return resultFileName(baseFilename, ResultFile::kElectronResults); }

    // Exit classes of the electrons (each electron counts in exactly one).
    std::uint32_t internalCount = 0;
    RelaxedAtomic<std::uint32_t> backscatteredCount = 0u;
    std::uint32_t transmittedCount = 0;
    std::uint32_t skirtedCount = 0;
    // Elastic collisions of the whole run and of the electron being followed. The run's count passes
    // 2^32 within a few hours (some 650 collisions per 20 keV electron in copper).
    RelaxedAtomic<std::uint64_t> collisionCount = 0u;
    std::uint32_t currentElectronCollisions = 0;

    // Exit-class counts / electrons, after normalisation.
    double internalCoefficient = 0.0;
    double backscatteringCoefficient = 0.0;
    double transmittedCoefficient = 0.0;
    double skirtedCoefficient = 0.0;

    double totalPathLength_A = 0.0;  // every step of every electron
    double meanCollisionsPerElectron = 0.0;
    double meanDistanceBetweenCollisions_A = 0.0;
    double totalPolarAngle_rad = 0.0;  // sums over every elastic collision
    double totalAzimuthalAngle_rad = 0.0;
    double meanPolarAngle_rad = 0.0;
    double meanAzimuthalAngle_rad = 0.0;
    double absorbedEnergyRatio = 0.0;  // part of the beam energy left in the specimen

    std::string baseFilename;
};
