/*
 * Each static member forwards to one SolidSimulation step, so a test can run it alone; the
 * photon-path and deposit calls pass nullptr as their last argument.
 */
#pragma once
// Reaches single pieces of the transport for the unit tests (the class befriends it).
#include "simulation/SolidSimulation.h"

class SolidSimulationTestAccess {
  public:
    static void initializeElectron(SolidSimulation& s) { s.initializeElectron(); }
    static void computePhotonPath(SolidSimulation& s, std::int32_t region, double x) {
        s.computePhotonPath(region, x, nullptr);
    }
    static void depositEnergyAndXrays(SolidSimulation& s, double x) { s.depositEnergyAndXrays(x, nullptr); }
    static void depositEnergyInVoxels(SolidSimulation& s, double x) { s.depositEnergyInVoxels(x); }
    // Runs one piece's line steps in order: ionizations, then generation, then the emitted lines,
    // all for the same energy E1 and length x.
    static void computeLinesOfPiece(SolidSimulation& s, Region& region, double E1, double x) {
        s.computeIonizations(region, E1, x);
        s.computeCharacteristicGeneration(region, E1, x);
        s.computeEmittedLines(region);
    }
};
