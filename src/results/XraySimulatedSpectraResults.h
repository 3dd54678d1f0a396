#pragma once
// The simulated EDS spectrum of the whole specimen: shares the run's photons among the regions by
// their detected counts, has each region with atoms simulate its own spectrum (and write its files),
// and sums the regions' spectra.
#include <cstdint>
#include <string>

#include "geometry/stcVec.h"

class Region;
class SimulationParameters;
class XRayDetector;

class XraySimulatedSpectraResults {
  public:
    XraySimulatedSpectraResults() = default;
    XraySimulatedSpectraResults(const XraySimulatedSpectraResults&) = default;
    XraySimulatedSpectraResults& operator=(const XraySimulatedSpectraResults&) = default;
    virtual ~XraySimulatedSpectraResults() = default;

    void setBaseFilename(const std::string& baseFilename) { baseFilename_ = baseFilename; }
    const std::string& getBaseFilename() const { return baseFilename_; }

    // Each region with atoms gets its detected characteristic and continuum totals and its share of
    // the numberPhotons photons. The channel width and detector are part of the call for the callers'
    // sake; the continuum total is read from the region's detected continuum spectrum, where the
    // detector's efficiency and the channel width are already applied.
    void computePhotonNumbers(std::uint32_t numberPhotons, double channelWidth_keV, int regionCount,
                              Region* const* regions, const XRayDetector& detector);
    // Simulates the spectrum of every region with atoms, in list order, and writes its three files
    // unless noFiles is set; a region's position in the list numbers its files.
    void computeRegionSpectra(bool noFiles, double incidentEnergy_keV, const XRayDetector& detector,
                              const SimulationParameters& simulationParameters, int regionCount,
                              Region* const* regions);
    // The sum of the regions' simulated spectra over numberChannels channels; a region whose spectrum
    // has another length adds nothing.
    void computeTotalSpectrum(int numberChannels, int regionCount, Region* const* regions);

    // A region's photons: its share of the detected total times P, rounded half away from zero; 0
    // when the detected total is not positive.
    static double computePhotonNumber(double regionTotal, double detectedTotal, std::uint32_t numberPhotons);

    const stcVec<>& getTotalSpectrum() const { return totalSpectrum_; }
    double getDetectedTotal() const { return detectedTotal_; }
    double getContinuumTotal() const { return continuumTotal_; }
    double getCharacteristicTotal() const { return characteristicTotal_; }

  private:
    stcVec<> totalSpectrum_;
    std::string baseFilename_;
    double detectedTotal_ = 0.0;
    double continuumTotal_ = 0.0;
    double characteristicTotal_ = 0.0;
};
