/*
 * Keeps and gives back what a scan changes of the shared simulation, and tracks the scan's life.
 * save copies every beam setting with the trajectory, result-file, SNR and EDS flags, switchOff
 * turns flags off for the scan's runs, and restore puts back only the moved beam setting and every
 * flag, once. ScanLifecycle wraps one SavedRunSettings: begin saves and marks running, stop only
 * marks ended, and takesRun or end restores and clears running.
 */
#include "viewlogic/SavedRunSettings.h"

#include "simulation/SolidSimulation.h"

void SavedRunSettings::save(const SolidSimulation& simulation, Beam moved, unsigned char computeEdsSpectra) {
    saved_ = true;
    // All three beam settings are copied whatever is moved; only moved_ picks which one restore
    // writes back.
    moved_ = moved;
    const Microscope& microscope = simulation.microscope;
    beamX_A_ = microscope.beamPosition.x;
    beamY_A_ = microscope.beamPosition.y;
    beamEnergy_keV_ = microscope.incidentEnergy_keV;
    beamAngles_ = microscope.beamAngles;
    trajectories_ = simulation.trajectoryPointBuffer.isEnabled();
    writeResults_ = simulation.writeResultsEnabled;
    snrEnabled_ = simulation.snrEnabled;
    computeEdsSpectra_ = computeEdsSpectra;
}

void SavedRunSettings::switchOff(SolidSimulation& simulation, unsigned char& computeEdsSpectra,
                                 bool keepEds) {
    // Only the caller's flag is zeroed; its earlier value was kept by save and comes back with
    // restore.
    if (!keepEds) computeEdsSpectra = 0;
    simulation.writeResultsEnabled = false;
    simulation.trajectoryPointBuffer.setEnabled(false);
}

void SavedRunSettings::restore(SolidSimulation& simulation, unsigned char& computeEdsSpectra) {
    if (!saved_) return;
    // Cleared first, so a later restore with nothing newly saved changes nothing.
    saved_ = false;
    Microscope& microscope = simulation.microscope;
    // Only the moved setting goes back: a tilt series restores its angles after the map scan inside
    // it has put the beam's position back.
    switch (moved_) {
        case kBeamPosition:
            microscope.beamPosition.x = beamX_A_;
            microscope.beamPosition.y = beamY_A_;
            break;
        case kBeamEnergy:
            microscope.incidentEnergy_keV = beamEnergy_keV_;
            break;
        case kBeamAngles:
            microscope.beamAngles = beamAngles_;
            break;
    }
    simulation.trajectoryPointBuffer.setEnabled(trajectories_);
    simulation.writeResultsEnabled = writeResults_;
    simulation.snrEnabled = snrEnabled_;
    computeEdsSpectra = computeEdsSpectra_;
}

void ScanLifecycle::begin(const SolidSimulation& simulation, SavedRunSettings::Beam moved,
                          unsigned char computeEdsSpectra) {
    saved_.save(simulation, moved, computeEdsSpectra);
    running_ = true;
    ended_ = false;
}

bool ScanLifecycle::stop() {
    if (!running_) return false;
    // running_ stays true: the settings stay in force until the run in flight reaches takesRun,
    // which then ends the scan.
    ended_ = true;
    return true;
}

bool ScanLifecycle::takesRun(SolidSimulation& simulation, unsigned char& computeEdsSpectra) {
    if (!running_) return false;
    if (!ended_) return true;
    // A stopped scan restores here and stops running; ended_ stays true, so its results still
    // count as complete.
    end(simulation, computeEdsSpectra);
    return false;
}

void ScanLifecycle::end(SolidSimulation& simulation, unsigned char& computeEdsSpectra) {
    if (!running_) return;
    // Set here too, so a scan that ends after its last position also counts as complete.
    ended_ = true;
    saved_.restore(simulation, computeEdsSpectra);
    running_ = false;
}
