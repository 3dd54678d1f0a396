#pragma once
// The phi-rho-z result holders of a run: one per depth-distribution kind (along z, and the XY, XZ and
// YZ plane maps, each generated and emitted). Each keeps only the base file name of the run; the
// distributions the views show are read from the region and atom voxel tallies.
#include <string>

class XrayPhirhoResultsBase {
  public:
    XrayPhirhoResultsBase() = default;
    XrayPhirhoResultsBase(const XrayPhirhoResultsBase&) = default;
    XrayPhirhoResultsBase& operator=(const XrayPhirhoResultsBase&) = default;
    virtual ~XrayPhirhoResultsBase() = default;

    void setBaseFilename(const std::string& baseFilename) { baseFilename_ = baseFilename; }
    const std::string& getBaseFilename() const { return baseFilename_; }

  private:
    std::string baseFilename_;
};

class XrayPhirhozGeneratedResults : public XrayPhirhoResultsBase {};
class XrayPhirhozEmittedResults : public XrayPhirhoResultsBase {};
class XrayPhirhoXYGeneratedResults : public XrayPhirhoResultsBase {};
class XrayPhirhoXYEmittedResults : public XrayPhirhoResultsBase {};
class XrayPhirhoXZGeneratedResults : public XrayPhirhoResultsBase {};
class XrayPhirhoXZEmittedResults : public XrayPhirhoResultsBase {};
class XrayPhirhoYZGeneratedResults : public XrayPhirhoResultsBase {};
class XrayPhirhoYZEmittedResults : public XrayPhirhoResultsBase {};
