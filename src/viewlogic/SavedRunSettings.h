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

// Where a scan's store is in its life: running from its beginning, with its settings in force, until
// it has given them back; ended once stopped or given back. A stopped scan takes no more runs, and
// gives its settings back when the run in flight has finished and the worker is idle.
class ScanLifecycle {
  public:
    // The scan begins: what it changes is kept, to be given back once.
    void begin(const SolidSimulation& simulation, SavedRunSettings::Beam moved,
               unsigned char computeEdsSpectra);
    bool isRunning() const { return running_; }
    bool isEnded() const { return ended_; }
    // Stop: true when a running scan was stopped by it.
    bool stop();
    // A finished run has arrived: false when the scan takes no run, idle or stopped (a stopped scan
    // then gives its settings back, the worker being idle).
    bool takesRun(SolidSimulation& simulation, unsigned char& computeEdsSpectra);
    // The scan ends now and gives its settings back; nothing when it is not running.
    void end(SolidSimulation& simulation, unsigned char& computeEdsSpectra);
    // A new scan is about to be set up: what the last one left shown is no longer complete.
    void forgetEnd() { ended_ = false; }

  private:
    SavedRunSettings saved_;
    bool running_ = false;
    bool ended_ = false;
};
