// The life of one beam electron: entry at the beam spot, straight steps between elastic collisions,
// region crossings, and the classification of how it ended. The order of the random draws is fixed:
// one free path (subtractive generator) per step, or one draw of the run's generator for a step that
// starts in a region without atoms; the atom choice and angles per collision; the depositing atom of
// a piece in a region of several atoms.
#include <cmath>

#include "models/Ran3.h"
#include "results/ElectronCollisionResults.h"
#include "simulation/SolidSimulation.h"

bool SolidSimulation::simulateElectron() {
    if (!setUp_) return true;
    initializeElectron();

    trajectoryRecordingSkipped = true;
    if (trajectoryPointBuffer.startTrajectory(electron.position)) {
        trajectoryRecordingSkipped = false;
        trajectoryEndedAboveSurface = false;
    }
    generalizedWalk.startElectron(electron.position, microscope.incidentEnergy_keV);
    electronResults.currentElectronCollisions = 0;

    computeStep(true);
    runCollisionLoop();
    finishTrajectory();
    finishTrajectoryRecording();
    return isCompleted();
}

void SolidSimulation::initializeElectron() {
    currentTrajectory.restart(microscope.beamAngles);
    microscope.sampleBeamEntryPoint(electron.position);
    const std::int32_t entryRegion = specimen.findRegion(electron.position);
    if (entryRegion >= 0 && entryRegion != currentRegionIndex) setCurrentRegion(entryRegion);

    const stcPoint& beam = microscope.beamDirection;
    electron.direction = {-beam.x, -beam.y, beam.z};
    electron.computeAngleToBeam(photonDirection_);

    const double E0 = microscope.incidentEnergy_keV;
    electron.previousEnergy.setEnergy(E0);
    electron.currentEnergy.setEnergyFloored(E0);
    electron.absorbedEnergy_keV += electron.previousEnergy.energy_keV - electron.currentEnergy.energy_keV;
    recordEvent(ElectronCollisionResults::kEventStart);
}

void SolidSimulation::computeStep(bool first) {
    electron.pathLength_A = 0.0;
    // The uniform number behind the step's length in mean free paths: the subtractive generator's
    // in a region with atoms, the run's generator's in one without.
    double u;
    if (currentRegion->getNumberOfAtoms() > 0) {
        u = ran3();
        const double s =
            first ? currentRegion->sampleFreePathAtIncidentEnergy(u) : currentRegion->sampleFreePath(u);
        const stcPoint end = electron.position + s * electron.direction;
        if (!isStepLeavingRegion(s, end)) {
            electron.moveTo(s, end, electronResults, false);
            electronResults.totalPathLength_A += electron.pathLength_A;
            depositEnergyAndXrays(electron.pathLength_A, nullptr);
            recordEvent(ElectronCollisionResults::kEventCollision);
            return;
        }
    } else {
        u = randomNumberGenerator->getRandomNumber();
    }

    // The step leaves its region or meets a nested volume: walk the regions along the line, spending
    // the same number of mean free paths in each region's own cross section.
    const int n =
        regionTree.intersectLineWithRegions(&currentRegion->getVolume(), currentRegionIndex,
                                            electron.position, electron.direction, electronSegments);
    const double c = meanFreePaths(u);
    double sum = 0.0, d = 0.0, lambda = 0.0;
    double travelled = 0.0;  // distance along the line to the electron's position
    for (int k = 0; k < n; ++k) {
        const LineSegment& segment = electronSegments[k];
        setCurrentRegion(segment.regionIndex);
        if (segment.entryDistance > travelled) {
            // The line starts outside every volume: the electron first reaches the entry point, and
            // the collision point is measured from there.
            electron.moveTo(segment.entryDistance - travelled, segment.entryPoint, electronResults, true);
            travelled = segment.entryDistance;
        }
        const double len = segment.exitDistance - segment.entryDistance;
        if (currentRegion->getNumberOfAtoms() == 0) {
            electron.moveTo(len, segment.exitPoint, electronResults, true);
            travelled = segment.exitDistance;
            generalizedWalk.addStep(electron.currentEnergy.energy_keV, len);
            continue;
        }
        if (len == 0.0) continue;
        const double sigma = currentRegion->computeMacroscopicCrossSection(electron.currentEnergy.energy_keV);
        lambda = 1.0 / sigma;
        d = len * sigma;
        sum += d;
        if (sum >= c) break;
        electron.moveTo(len, segment.exitPoint, electronResults, false);
        travelled = segment.exitDistance;
        depositEnergyAndXrays(len, &segment);
        recordEvent(ElectronCollisionResults::kEventBoundary);
        if (electron.currentEnergy.energy_keV <= 0.0) {
            electronResults.totalPathLength_A += electron.pathLength_A;
            return;
        }
    }

    if (sum == c) {
        electronResults.totalPathLength_A += electron.pathLength_A;
    } else if (sum < c) {
        recordExitSinks(electron.position, electron.currentEnergy.energy_keV);
        electron.moveTo(0.0, electron.position + electron.direction, electronResults, true);
        electronResults.totalPathLength_A += electron.pathLength_A;
        recordEvent(ElectronCollisionResults::kEventLeftSpecimen);
    } else {
        const double t = (c - (sum - d)) * lambda;
        electron.moveTo(t, electron.position + t * electron.direction, electronResults, false);
        electronResults.totalPathLength_A += electron.pathLength_A;
        depositEnergyAndXrays(t, nullptr);
        recordEvent(ElectronCollisionResults::kEventCollision);
    }
}

bool SolidSimulation::isStepLeavingRegion(double length, const stcPoint& end) {
    const qelVolume& volume = currentRegion->getVolume();
    // A convex volume holds the whole straight step when it holds both ends.
    if (!volume.containsPoint(electron.position) || !volume.containsPoint(end)) return true;
    if (volume.descendants.length() == 0) return false;
    const stcLine line(electron.position, electron.direction, length);
    return regionTree.countCrossedVolumes(line, volume.descendants) >= 1;
}

void SolidSimulation::runCollisionLoop() {
    const qelVolume& specimenVolume = specimen.getRegion(0).getVolume();
    const bool liveTimeStop = simulationParameters.generalizedWalk && simulationParameters.useLiveTime;
    bool timedOut = false;
    while (specimenVolume.containsPoint(electron.position) &&
           electron.currentEnergy.energy_keV >= cutoffEnergy &&
           electron.previousEnergy.energy_keV - electron.currentEnergy.energy_keV > minimumEnergyLoss &&
           !timedOut) {
        doElasticCollision();
        if (liveTimeStop) timedOut = simulationParameters.liveTimeMax <= generalizedWalk.getElapsedTime_s();
    }
}

void SolidSimulation::doElasticCollision() {
    ++electronResults.collisionCount;
    ++electronResults.currentElectronCollisions;
    if (!trajectoryRecordingSkipped) trajectoryPointBuffer.addPoint(electron.position);

    const double E = electron.currentEnergy.energy_keV;
    currentRegion->updateCrossSections(E);
    currentRegion->chooseAtomAndScatter(electron.scatteringAngles, E);
    electronResults.totalPolarAngle_rad += electron.scatteringAngles.theta;
    electronResults.totalAzimuthalAngle_rad += electron.scatteringAngles.phi;

    electron.rotateDirection(electron.scatteringAngles, electron.direction);
    electron.computeAngleToBeam(photonDirection_);
    computeStep(false);
}

void SolidSimulation::classifyExit() {
    const stcPoint& p = electron.position;
    std::int32_t exitClass;
    if (p.z < 0.0) {
        exitClass = ElectronTrajectoryResults::kExitBackscattered;
        ++electronResults.backscatteredCount;
    } else if (p.z > specimenBottom_A_) {
        exitClass = ElectronTrajectoryResults::kExitTransmitted;
        ++electronResults.transmittedCount;
    } else if (specimen.getRegion(0).getVolume().containsPoint(p)) {
        exitClass = ElectronTrajectoryResults::kExitInternal;
        ++electronResults.internalCount;
    } else {
        exitClass = ElectronTrajectoryResults::kExitSkirted;
        ++electronResults.skirtedCount;
    }
    currentTrajectory.setExitClass(exitClass);
}

void SolidSimulation::finishTrajectory() {
    classifyExit();
    currentTrajectory.setElectronIndex(getSimulatedElectronCount());
    currentTrajectory.computeStatistics();
    if (currentTrajectory.getExitClass() != ElectronTrajectoryResults::kExitInternal) {
        const ElectronCollisionResults exit =
            currentTrajectory.getLastEventOfType(ElectronCollisionResults::kEventBoundary);
        electronExitResults.addExit(exit.position, exit.energy_keV, electron.direction,
                                    currentTrajectory.getExtremes(), currentTrajectory.getCollisionCount(),
                                    currentTrajectory.getPathLength_nm());
    }
    electronTrajectoriesResults.addTrajectory(currentTrajectory);
    ++electron.electronNumber;
}

void SolidSimulation::finishTrajectoryRecording() {
    if (trajectoryRecordingSkipped || !trajectoryPointBuffer.isEnabled()) return;
    trajectoryPointBuffer.finishTrajectory(electron.position);
    trajectoryEndedAboveSurface = electron.position.z < 0.0;
}

void SolidSimulation::recordEvent(std::int32_t type) {
    currentTrajectory.addEvent(ElectronCollisionResults(electron.position, electron.currentEnergy.energy_keV,
                                                        currentRegionIndex, type));
}
