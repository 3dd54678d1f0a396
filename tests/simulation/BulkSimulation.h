#pragma once
// A run on a bulk specimen of one element (region 0, the default box below the surface z = 0) or on
// a film, for the whole-run tests and the benchmark.
#include <memory>
#include <string>

#include "simulation/SolidSimulation.h"

struct RunSettings {
    int atomicNumber = 29;
    double energy_keV = 20.0;
    std::uint32_t electrons = 200;
    std::int32_t windows = 64;
    std::int32_t voxels = 32;  // per axis
    std::int32_t seed = 12345;
    double filmThickness_A = 0.0;  // 0: bulk
    std::string baseFilename;
};

inline std::unique_ptr<SolidSimulation> makeSimulation(const RunSettings& s) {
    auto simulation = std::make_unique<SolidSimulation>();
    Region& region = simulation->specimen.getRegion(0);
    region.addElement(s.atomicNumber, 1.0);
    region.update();
    if (s.filmThickness_A > 0.0) {
        stcBox* box = region.getVolume().getBox();
        box->min = {-1e10, -1e10, 0.0};
        box->max = {1e10, 1e10, s.filmThickness_A};
    }
    simulation->microscope.incidentEnergy_keV = s.energy_keV;
    SimulationParameters& p = simulation->simulationParameters;
    p.numberElectrons = s.electrons;
    p.numberEnergyWindows = s.windows;
    p.numberLayersX = p.numberLayersY = p.numberLayersZ = s.voxels;
    p.randomNumberSeed = s.seed;
    if (!s.baseFilename.empty()) p.setBaseFilename(s.baseFilename);
    return simulation;
}

// Adds region 1: 100 nm of gold from the surface down, a box inside the specimen's own region 0.
inline void addGoldFilm(SolidSimulation& simulation) {
    Specimen& specimen = simulation.specimen;
    specimen.addRegions(1);
    Region& film = specimen.getRegion(1);
    stcBox* box = film.getVolume().getBox();
    box->min = {-1e10, -1e10, 0.0};
    box->max = {1e10, 1e10, 1000.0};
    film.addElement(79, 1.0);
    film.update();
}

// Sets the run up and simulates every electron; false when set-up refused.
inline bool runAll(SolidSimulation& simulation) {
    if (!simulation.setupSimulation()) return false;
    while (!simulation.simulateElectron()) {
    }
    return true;
}
