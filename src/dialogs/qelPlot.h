#pragma once
// Line and bar graphs with labelled axes, drawn into a bitmap. The plot area is the bitmap less a
// margin on every side; values map linearly (or by their logarithm) from the y range onto its height.
#include <windows.h>

#include <cstddef>
#include <vector>

#include "geometry/stcVec.h"

class qelBitmap;

class qelPlot {
  public:
    qelPlot();
    qelPlot(HWND window, qelBitmap* bitmap, int marginX, int marginY, double yMaximum, double yMinimum,
            int logFlag, int floorFlag, int fontMode);

    // Stores the window, bitmap and margins and makes the bitmap width x height.
    bool initialize(HWND window, qelBitmap* bitmap, int marginX, int marginY, int width, int height);
    // A white bitmap of the size at the depth of the window's display; the plot area follows.
    bool createBitmap(int width, int height);

    // Logarithmic values and the floor (values below the minimum on the bottom edge, lowest label
    // "-Infinite") exclude each other: with both set, only the floor stays.
    void setOptions(int logFlag, int floorFlag, int fontMode);
    void setLine(int lineFlag, COLORREF lineColour, int lineWidth);
    void setTickLength(int tickLength) { tickLength_ = tickLength; }
    void setRangeY(double yMinimum, double yMaximum);
    void setRangeX(double xMinimum, double xMaximum);

    // Mode 0: a curve with markers of 8 pixels; mode 1: bars. False for no data, or a maximum not
    // above 0 without the floor.
    bool plotData(int mode, const stcVec<double>& data, COLORREF colour, int xOffset);
    // The same with each value at its own abscissa, in the units of the x range: a value at the x
    // minimum lies on the left edge of the plot area and one at the x maximum on its right edge.
    bool plotDataAt(int mode, const stcVec<double>& abscissae, const stcVec<double>& data, COLORREF colour,
                    int xOffset);
    void computePoints(std::vector<POINT>& points, const stcVec<double>& data) const;
    void computePointsAt(std::vector<POINT>& points, const stcVec<double>& abscissae,
                         const stcVec<double>& data) const;
    bool drawCurve(const std::vector<POINT>& points, COLORREF colour, int markerSize);
    bool drawBars(const std::vector<POINT>& points, COLORREF colour, int penWidth, int xOffset);
    // Labels at every third font height, written upwards; `unit` may be none.
    bool drawAxisX(COLORREF colour, const char* unit, int gridFlag);
    bool drawAxisY(COLORREF colour, int downwardFlag);
    // The text of the Y label `index` (0 the lowest). With the log or floor flag (values drawn as
    // logarithms) the label is the value itself, 10 to the logarithm at its line; the lowest one,
    // at the bottom of the band that holds values below the range, is the range's low end.
    void formatAxisYLabel(int index, char* label, std::size_t size) const;

    // The height the axes space their labels by: the menu font's (font mode non-zero) or the
    // window's (font mode 0).
    int getFontHeight() const;

    int getPlotWidth() const { return plotWidth_; }
    int getPlotHeight() const { return plotHeight_; }
    int getMarginX() const { return marginX_; }
    int getMarginY() const { return marginY_; }
    int getLogFlag() const { return logFlag_; }
    int getFloorFlag() const { return floorFlag_; }
    // Where the axes wrote their labels since the bitmap was made.
    const std::vector<RECT>& getLabelRects() const { return labels_; }

  private:
    bool canDraw() const;
    int getWindowFontHeight() const;
    double getBase() const;
    double getTop() const;
    // The band at the bottom of the plot area where values below the range lie (log or floor).
    int getFloorBand() const;
    // Clips the axis labels out of the context, for drawing data.
    void excludeLabels(HDC context) const;
    // The pixel rows of the values, the columns left as they are.
    void computeRows(std::vector<POINT>& points, const stcVec<double>& data) const;
    bool drawPoints(int mode, const std::vector<POINT>& points, COLORREF colour, int xOffset);

    HWND window_ = nullptr;
    qelBitmap* bitmap_ = nullptr;
    int plotWidth_ = 0;
    int plotHeight_ = 0;
    int marginX_ = 0;
    int marginY_ = 0;
    double yMaximum_ = 1.0;
    double yMinimum_ = 0.0;
    double xMaximum_ = 10.0;
    double xMinimum_ = 0.0;
    int logFlag_ = 0;
    int floorFlag_ = 0;
    int lineFlag_ = 1;
    COLORREF lineColour_ = 0x7F7F7F;
    int lineWidth_ = 1;
    int tickLength_ = 4;
    int fontMode_ = 1;
    // Where the axes wrote their labels: the data leave these free.
    std::vector<RECT> labels_;
};

// The world transform that turns text and lines by 90 degrees (upwards) about the origin moved down
// by `height`; restores the previous transform and graphics mode when it ends.
class RotatedDrawing {
  public:
    RotatedDrawing(HDC dc, int height);
    ~RotatedDrawing();
    RotatedDrawing(const RotatedDrawing&) = delete;
    RotatedDrawing& operator=(const RotatedDrawing&) = delete;

  private:
    HDC dc_;
    int previousMode_;
    XFORM previous_{};
};
