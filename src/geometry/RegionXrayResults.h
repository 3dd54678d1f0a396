#pragma once
// The per-region counterpart of AtomXrayResults. The region's continuum tallies live in the region
// itself; this holds nothing yet and keeps the place that the results code reaches through.
class RegionXrayResults {
  public:
    RegionXrayResults() = default;
    RegionXrayResults(const RegionXrayResults&) = default;
    RegionXrayResults& operator=(const RegionXrayResults&) = default;
    virtual ~RegionXrayResults() = default;
};
