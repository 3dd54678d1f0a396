#pragma once
// What a scan changes of the simulation its runs share, kept from the scan's beginning to be given
// back at its end: the beam setting it moves from run to run (position, energy or tilt), and what
// it switches off or on for its runs (result files, trajectory recording, EDS spectra, the line
// windows' continuum).
#include "geometry/AnglePair.h"

class SolidSimulation;

class SavedRunSettings {
  public:
    enum Beam { kBeamPosition, kBeamEnergy, kBeamAngles };

    // Keeps the flags and the beam setting `moved`; a second save replaces the first.
    void save(const SolidSimulation& simulation, Beam moved, unsigned char computeEdsSpectra);
    // For the runs of a scan: no result files, no trajectories, and no EDS spectra unless the scan
    // reads them.
    static void switchOff(SolidSimulation& simulation, unsigned char& computeEdsSpectra, bool keepEds);
    // Gives back what the last save kept, once; nothing when nothing is kept.
    void restore(SolidSimulation& simulation, unsigned char& computeEdsSpectra);
    bool isSaved() const { return saved_; }

  private:
    bool saved_ = false;
    Beam moved_ = kBeamPosition;
    double beamX_A_ = 0.0;
    double beamY_A_ = 0.0;
    double beamEnergy_keV_ = 0.0;
    AnglePair beamAngles_;
    bool trajectories_ = false;
    bool writeResults_ = true;
    bool snrEnabled_ = false;
    unsigned char computeEdsSpectra_ = 1;
};
