#pragma once
// The tilt series of the tomography view: for every beam tilt along X, along Y or both, one complete
// beam-position scan of the map store, whose bright-field, dark-field and high-angle dark-field maps
// are kept per tilt. Plain C++ without Win32, so that the order of the runs is tested natively.
#include <string>
#include <vector>

#include "geometry/AnglePair.h"
#include "geometry/stcMtxQD.h"
#include "viewlogic/MapResults.h"
#include "viewlogic/SavedRunSettings.h"
#include "viewlogic/SimulationScan.h"

class SolidSimulation;

// The series' settings. Angles in radians.
struct stcTomoParm {
    enum TiltKind { kTiltX = 0, kTiltY = 1, kTiltXY = 2 };
    int tiltKind = kTiltX;
    unsigned char imagesReady = 0;
    double xStart_rad = -1.047197551194;
    double yStart_rad = -1.047197551194;
    double xEnd_rad = 1.047197551194;
    double yEnd_rad = 1.047197551194;
    int xCount = 4;
    int yCount = 4;

    // The angle of index i along an axis: start + i (end - start) / (count - 1); start for a count
    // below 2.
    static double getAngle(double start, double end, int count, int index);
};

class TomographySeries : public SimulationScan {
  public:
    enum Axis { kAxisX = 0, kAxisY = 1 };
    enum Image { kBrightField = 0, kDarkField = 1, kHighAngleDarkField = 2 };
    static constexpr int kImages = 3;

    // The map store whose scan the series repeats, and the settings of the series to begin next.
    void prepare(MapResults& map, const stcTomoParm& settings);

    // Saves the beam angles, tilts the beam to the first angle (a Y series also turns the beam's
    // rotation to a quarter turn), sizes the image series and begins the first map scan; false
    // without a map store, or (the angles given back) when the map scan cannot begin.
    bool beginScan(SolidSimulation& simulation, unsigned char& computeEdsSpectra) override;
    // Lets the map scan take each finished run; when the map scan is complete its three images are
    // kept for the current angle and the beam goes to the next angle, whose map scan begins with a
    // run of its own at its first position, or the series is complete (the angles given back).
    ScanStep advanceScan(SolidSimulation& simulation, unsigned char& computeEdsSpectra) override;
    // Stops the map scan too.
    void stopScan() override;
    void endScan(SolidSimulation& simulation, unsigned char& computeEdsSpectra) override;
    // " (ix/nX, iy/nY) (x/xCount, y/yCount)": the map position, then the tilt indexes.
    bool getProgress(const SolidSimulation& simulation, ScanProgress& progress) const override;

    bool isRunning() const { return lifecycle_.isRunning(); }
    bool isImagesReady() const { return imagesReady_; }
    const stcTomoParm& getSettings() const { return scanned_; }
    // Images taken so far along each axis.
    int getIndex(int axis) const { return axis == kAxisX ? xIndex_ : yIndex_; }
    int getCount(int axis) const;
    // The image of `kind` at angle `index` along `axis`; an empty matrix outside the series.
    const stcMtxQD& getImage(int axis, int kind, int index) const;
    // The angle of index `index` along `axis`, rad.
    double getAngle(int axis, int index) const;
    // "<base>_tomo_BF_X_<index>.bmp" and the like.
    static std::string getBitmapName(const std::string& base, int axis, int kind, int index);
    // The axes a tilt kind writes, in order.
    static std::vector<int> getAxes(int tiltKind);

  private:
    void tilt(SolidSimulation& simulation, int axis, int index) const;
    void keepImages(const MapResults& map, int axis, int index);

    MapResults* map_ = nullptr;
    stcTomoParm next_;
    stcTomoParm scanned_;
    std::vector<stcMtxQD> images_[2][kImages];
    int xIndex_ = 0;
    int yIndex_ = 0;
    int axis_ = kAxisX;
    bool imagesReady_ = false;
    ScanLifecycle lifecycle_;
    stcMtxQD empty_;
};
