/*
 * Draws line and bar graphs into a bitmap that the caller owns. The plot area is the bitmap less
 * the margins on each side. Callers set the ranges, options and line with the setters, then draw
 * axes and data. Each axis call records its label rectangles in labels_, and the data calls clip
 * those rectangles out so that bars and curves never cover a label. So the axes should be drawn
 * before the data. labels_ is emptied only when createBitmap makes a new bitmap. RotatedDrawing is
 * a scoped guard that turns a device context's world transform and restores it on destruction.
 */
#include "dialogs/qelPlot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "framework/qelBitmap.h"
#include "framework/qelPaint.h"

namespace {

// Pixel offsets from real arithmetic: a value without a finite result (a logarithm of 0, a flat
// range) gives no offset rather than an undefined conversion, and far-off values are held at a
// distance GDI still draws.
int toPixels(double value) {
    // NaN and infinities both end here, so a non-finite scaled value lands on the margin rather
    // than reaching an undefined cast.
    if (!std::isfinite(value)) return 0;
    // For example 3.7e9 gives 1000000 and -5e7 gives -1000000, far outside any bitmap but still
    // within what GDI coordinates take.
    if (value > 1.0e6) return 1000000;
    if (value < -1.0e6) return -1000000;
    return static_cast<int>(value);
}

// The structure size of the non-client metrics the menu font height is read from, as the ANSI form
// with the padded border has it.
constexpr UINT kNonClientMetricsSize = 344;

}  // namespace

// GM_ADVANCED is needed before SetWorldTransform has any effect. The mode it replaces is kept so
// the destructor can put it back.
RotatedDrawing::RotatedDrawing(HDC dc, int height)
    : dc_(dc), previousMode_(SetGraphicsMode(dc, GM_ADVANCED)) {
    GetWorldTransform(dc_, &previous_);
    // With cos = 0 and sin = 1 the matrix maps (x, y) to (y, height − x). A text run along +x from
    // (0, 0) therefore starts at (0, height) and climbs towards the top.
    const double angle = 90.0 * 3.14159265358979323846 / 180.0;
    XFORM rotation{};
    rotation.eM11 = static_cast<FLOAT>(std::cos(angle));
    rotation.eM12 = static_cast<FLOAT>(-std::sin(angle));
    rotation.eM21 = static_cast<FLOAT>(std::sin(angle));
    rotation.eM22 = static_cast<FLOAT>(std::cos(angle));
    rotation.eDx = 0.0f;
    rotation.eDy = static_cast<FLOAT>(height);
    SetWorldTransform(dc_, &rotation);
}

// The saved transform is restored first. GDI refuses to leave GM_ADVANCED unless the transform is
// the identity, so it is reset before switching back. A previous mode of 0 means the first
// SetGraphicsMode failed, and then GM_COMPATIBLE is used.
RotatedDrawing::~RotatedDrawing() {
    SetWorldTransform(dc_, &previous_);
    if (previousMode_ != GM_ADVANCED) {
        ModifyWorldTransform(dc_, nullptr, MWT_IDENTITY);
        SetGraphicsMode(dc_, previousMode_ != 0 ? previousMode_ : GM_COMPATIBLE);
    }
}

qelPlot::qelPlot() = default;

// Without a bitmap the plot size stays 0 until createBitmap, and canDraw refuses to draw. With a
// 400 × 300 bitmap and margins 20 × 10 the plot area is 360 × 280.
qelPlot::qelPlot(HWND window, qelBitmap* bitmap, int marginX, int marginY, double yMaximum, double yMinimum,
                 int logFlag, int floorFlag, int fontMode)
    : window_(window),
      bitmap_(bitmap),
      marginX_(marginX),
      marginY_(marginY),
      yMaximum_(yMaximum),
      yMinimum_(yMinimum) {
    if (bitmap_ != nullptr) {
        plotWidth_ = bitmap_->getWidth() - 2 * marginX_;
        plotHeight_ = bitmap_->getHeight() - 2 * marginY_;
    }
    // Routed through setOptions so that the log flag is dropped when the floor flag is set.
    setOptions(logFlag, floorFlag, fontMode);
}

bool qelPlot::initialize(HWND window, qelBitmap* bitmap, int marginX, int marginY, int width, int height) {
    window_ = window;
    bitmap_ = bitmap;
    marginX_ = marginX;
    marginY_ = marginY;
    return createBitmap(width, height);
}

// The labels of an earlier bitmap are dropped here, so none of their clip holes carry over to the
// new drawing.
bool qelPlot::createBitmap(int width, int height) {
    if (width <= 0 || height <= 0 || bitmap_ == nullptr) return false;
    if (!bitmap_->createForWindow(window_, makeWindowBitmapHeader(window_, width, height))) return false;
    bitmap_->erase(RGB(255, 255, 255));
    labels_.clear();
    plotWidth_ = width - 2 * marginX_;
    plotHeight_ = height - 2 * marginY_;
    return true;
}

void qelPlot::setOptions(int logFlag, int floorFlag, int fontMode) {
    floorFlag_ = floorFlag;
    // The floor wins: setOptions(1, 1, m) leaves logFlag_ 0 and floorFlag_ 1.
    logFlag_ = floorFlag != 0 ? 0 : logFlag;
    fontMode_ = fontMode;
}

void qelPlot::setLine(int lineFlag, COLORREF lineColour, int lineWidth) {
    lineFlag_ = lineFlag;
    lineColour_ = lineColour;
    lineWidth_ = lineWidth;
}

void qelPlot::setRangeY(double yMinimum, double yMaximum) {
    yMinimum_ = yMinimum;
    yMaximum_ = yMaximum;
}

void qelPlot::setRangeX(double xMinimum, double xMaximum) {
    xMinimum_ = xMinimum;
    xMaximum_ = xMaximum;
}

bool qelPlot::canDraw() const {
    return bitmap_ != nullptr && !bitmap_->isEmpty() && bitmap_->getDC() != nullptr && plotWidth_ > 0 &&
           plotHeight_ > 0;
}

// Falls back to the stock GUI font when the window has no font or there is no window. It returns 0
// only when the font cannot be read.
int qelPlot::getWindowFontHeight() const {
    HFONT font =
        window_ != nullptr ? reinterpret_cast<HFONT>(SendMessageA(window_, WM_GETFONT, 0, 0)) : nullptr;
    if (font == nullptr) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    LOGFONTA logFont{};
    if (GetObjectA(font, sizeof(logFont), &logFont) == 0) return 0;
    return std::abs(static_cast<int>(logFont.lfHeight));
}

int qelPlot::getFontHeight() const {
    // Font mode 0 adds 1 to the window font's height; other modes add 4 to the menu font's height.
    // A failed system query returns -1, which the axis calls reject through their spacing > 0
    // test.
    if (fontMode_ == 0) return getWindowFontHeight() + 1;
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = kNonClientMetricsSize;
    if (!SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, kNonClientMetricsSize, &metrics, 0)) return -1;
    return std::abs(static_cast<int>(metrics.lfMenuFont.lfHeight)) + 4;
}

// For example, a window font 13 high gives a band of 28 pixels. The band is 0 when neither the log
// nor the floor flag is set.
int qelPlot::getFloorBand() const {
    return (logFlag_ != 0 || floorFlag_ != 0) ? 2 * (getWindowFontHeight() + 1) : 0;
}

double qelPlot::getBase() const {
    if (logFlag_ != 0) return std::log10(yMinimum_);
    if (floorFlag_ != 0) return yMinimum_;
    return 0.0;
}

double qelPlot::getTop() const {
    return logFlag_ != 0 ? std::log10(yMaximum_) : yMaximum_;
}

// The caller must have sized points to the value count, and data must hold at least that many
// values; n is taken from points, not data. The base line is the bottom of the plot area. In log
// and floor mode the values are raised by the band above it.
void qelPlot::computeRows(std::vector<POINT>& points, const stcVec<double>& data) const {
    const int n = static_cast<int>(points.size());
    const double base = getBase();
    const double top = getTop();
    const int band = getFloorBand();
    // A constant data set or a flat range has no span: its values sit on the base line.
    const double span = top != base ? top - base : 1.0;
    // For example, a linear range 0..100 on a 200-pixel area gives a scale of 2. Then 50 sits at
    // bottom − 100 and 100 at the top of the area.
    const double scale = (plotHeight_ - band) / span;
    const int bottom = marginY_ + plotHeight_;
    const double* values = data.data();
    for (int i = 0; i < n; ++i) {
        const double value = values[i];
        POINT& p = points[i];
        if (logFlag_ != 0) {
            // A zero goes straight to the bottom edge inside the band, since its logarithm has no
            // finite value.
            p.y = value == 0.0 ? bottom : bottom - toPixels((std::log10(value) - base) * scale) - band;
        } else {
            // Values under the minimum go to the bottom edge; in floor mode that is the band below
            // the lowest label.
            p.y = value < yMinimum_ ? bottom : bottom - toPixels((value - base) * scale) - band;
        }
    }
}

void qelPlot::computePoints(std::vector<POINT>& points, const stcVec<double>& data) const {
    const int n = data.length();
    points.assign(n > 0 ? n : 0, POINT{0, 0});
    if (n <= 0) return;
    // The values share the width evenly from the left edge, so the last one falls one step short
    // of the right edge. For example, 4 values over 360 pixels sit at 0, 90, 180 and 270 plus the
    // margin.
    const double step = static_cast<double>(plotWidth_) / n;
    for (int i = 0; i < n; ++i) points[i].x = toPixels(i * step) + marginX_;
    computeRows(points, data);
}

void qelPlot::computePointsAt(std::vector<POINT>& points, const stcVec<double>& abscissae,
                              const stcVec<double>& data) const {
    // Only as many points as both vectors have; extra abscissae or values are ignored.
    const int n = std::min(data.length(), abscissae.length());
    points.assign(n > 0 ? n : 0, POINT{0, 0});
    if (n <= 0) return;
    const double span = xMaximum_ - xMinimum_;
    // The same pixels per unit as the X axis's labels.
    const double pixelsPerUnit = span != 0.0 ? plotWidth_ / span : 0.0;
    for (int i = 0; i < n; ++i)
        points[i].x = toPixels(std::round((abscissae[i] - xMinimum_) * pixelsPerUnit)) + marginX_;
    computeRows(points, data);
}

// Any mode other than 0 or 1 draws nothing yet still reports true.
bool qelPlot::drawPoints(int mode, const std::vector<POINT>& points, COLORREF colour, int xOffset) {
    if (mode == 0) drawCurve(points, colour, 8);
    if (mode == 1) drawBars(points, colour, 1, xOffset);
    return true;
}

bool qelPlot::plotData(int mode, const stcVec<double>& data, COLORREF colour, int xOffset) {
    // With the floor the values are logarithms, and a maximum below 0 (values below 1) is a plot too.
    if (data.length() <= 0 || (floorFlag_ == 0 && !(yMaximum_ > 0.0))) return false;
    std::vector<POINT> points;
    computePoints(points, data);
    return drawPoints(mode, points, colour, xOffset);
}

bool qelPlot::plotDataAt(int mode, const stcVec<double>& abscissae, const stcVec<double>& data,
                         COLORREF colour, int xOffset) {
    if (data.length() <= 0 || abscissae.length() <= 0 || (floorFlag_ == 0 && !(yMaximum_ > 0.0)))
        return false;
    std::vector<POINT> points;
    computePointsAt(points, abscissae, data);
    return drawPoints(mode, points, colour, xOffset);
}

void qelPlot::excludeLabels(HDC context) const {
    for (const RECT& label : labels_)
        ExcludeClipRect(context, label.left, label.top, label.right, label.bottom);
}

// The connecting line is drawn first and the markers over it. An 8-pixel marker spans p − 3 to p +
// 5, exclusive on the right and bottom; a size of 1 sets the single pixel.
bool qelPlot::drawCurve(const std::vector<POINT>& points, COLORREF colour, int markerSize) {
    if (!canDraw()) return false;
    qelPaint paint(bitmap_->getDC(), bitmap_->getRect());
    // The data pass around the axis labels, so that bars and curves never hide them.
    excludeLabels(paint.getDC());
    if (lineFlag_ != 0 && points.size() > 1) {
        paint.setPen(PS_SOLID, lineWidth_, lineColour_);
        Polyline(paint.getDC(), points.data(), static_cast<int>(points.size()));
    }
    const int half = (markerSize - 1) / 2;
    for (const POINT& p : points) {
        if (markerSize == 1) {
            paint.setPixel(p.x, p.y, colour);
        } else {
            const RECT marker{p.x - half, p.y - half, p.x - half + markerSize, p.y - half + markerSize};
            paint.fillRect(colour, marker);
        }
    }
    // Removes the label exclusions so that later axis drawing on the same context is not clipped.
    SelectClipRgn(paint.getDC(), nullptr);
    return true;
}

bool qelPlot::drawBars(const std::vector<POINT>& points, COLORREF colour, int penWidth, int xOffset) {
    if (!canDraw()) return false;
    qelPaint paint(bitmap_->getDC(), bitmap_->getRect());
    excludeLabels(paint.getDC());
    paint.setPen(PS_SOLID, penWidth, colour);
    // Each bar is one vertical segment from this row up to its value's row, shifted sideways by
    // xOffset.
    const int bottom = marginY_ + bitmap_->getHeight();
    for (const POINT& p : points) paint.drawSegment(POINT{p.x + xOffset, bottom}, POINT{p.x + xOffset, p.y});
    SelectClipRgn(paint.getDC(), nullptr);
    return true;
}

bool qelPlot::drawAxisX(COLORREF colour, const char* unit, int gridFlag) {
    if (!canDraw()) return false;
    const int fontHeight = getFontHeight();
    const double spacing = 3.0 * fontHeight;
    if (!(spacing > 0.0)) return false;
    // There is no line at i = 0, the left edge. For example, a font height of 16 gives spacing 48,
    // and a width of 360 gives count 8 with lines at 48 … 336.
    const int count = static_cast<int>(plotWidth_ / spacing) + 1;
    const double unitsPerPixel = (xMaximum_ - xMinimum_) / plotWidth_;
    qelPaint paint(bitmap_->getDC(), bitmap_->getRect());
    paint.setPen(PS_SOLID, 1, colour);
    const int bottom = marginY_ + plotHeight_;
    for (int i = 1; i < count; ++i) {
        const int x = marginX_ + toPixels(i * spacing);
        if (gridFlag != 0) {
            paint.drawSegment(POINT{x, marginY_}, POINT{x, bottom});
        } else {
            paint.drawSegment(POINT{x, bottom - tickLength_}, POINT{x, bottom});
        }
        char label[320];
        // The label value comes from the same pixel distance as the line, converted with the x
        // range's units per pixel.
        const double value = i * spacing * unitsPerPixel + xMinimum_;
        if (unit != nullptr) {
            std::snprintf(label, sizeof(label), "%5.3f %s", value, unit);
        } else {
            std::snprintf(label, sizeof(label), "%5.3f", value);
        }
        // Upwards, left of its line, starting a margin above the plot area's bottom.
        const int left = x - fontHeight;
        const int foot = plotHeight_ - marginY_;
        paint.drawTextUpward(window_, left, foot, label, colour);
        const SIZE extent = paint.measureText(window_, label);
        // The text runs upwards, so the rectangle's width is the text height (cy) and its height
        // is the text length (cx).
        labels_.push_back(RECT{left, foot - extent.cx, left + extent.cy, foot + 1});
    }
    return true;
}

void qelPlot::formatAxisYLabel(int index, char* label, std::size_t size) const {
    // The labels use the same spacing as drawAxisY, so index i names the line at i × spacing from
    // the start edge.
    const double spacing = 3.0 * getFontHeight();
    const double r = index * spacing;
    const double base = getBase();
    if (logFlag_ == 0 && floorFlag_ == 0) {
        // Linear case: for example, range 0..100 on 280 pixels with spacing 48 gives label 1 at 48
        // × 100 / 280 ≈ 1.71e+01.
        std::snprintf(label, size, "%1.2e", r * (getTop() - base) / plotHeight_ + base);
        return;
    }
    // On a logarithmic axis the labels give the values, not their logarithms, at the heights the
    // values are drawn at: a band at the bottom holds what lies below the range (zeros among them),
    // so its lowest label is the low end of the range, the smallest positive value.
    const int band = getFloorBand();
    // Above the band, the logarithm grows linearly from the base over the remaining height. An
    // area no taller than the band labels every line with the base.
    const double logarithm = index == 0 || plotHeight_ <= band
                                 ? base
                                 : (r - band) * (getTop() - base) / (plotHeight_ - band) + base;
    std::snprintf(label, size, "%1.2e", std::pow(10.0, logarithm));
}

bool qelPlot::drawAxisY(COLORREF colour, int downwardFlag) {
    if (!canDraw()) return false;
    const int fontHeight = getFontHeight();
    const double spacing = 3.0 * fontHeight;
    if (!(spacing > 0.0)) return false;
    // The first line, i = 0, lies on the start edge.
    const int count = static_cast<int>(plotHeight_ / spacing) + 1;
    qelPaint paint(bitmap_->getDC(), bitmap_->getRect());
    paint.setPen(PS_SOLID, 1, colour);
    for (int i = 0; i < count; ++i) {
        const double r = i * spacing;
        int y = 0;
        int labelY = 0;
        // Downward lines run from the top with their labels just below them; otherwise the lines
        // run from the bottom with their labels above. The label text depends only on the index,
        // not on this flag.
        if (downwardFlag != 0) {
            y = marginY_ + toPixels(r);
            labelY = y + 2;
        } else {
            y = marginY_ + plotHeight_ - toPixels(r);
            labelY = y - fontHeight;
        }
        paint.drawSegment(POINT{marginX_, y}, POINT{marginX_ + plotWidth_, y});
        char label[64];
        formatAxisYLabel(i, label, sizeof(label));
        paint.drawText(window_, marginX_, labelY, label, colour);
        const SIZE extent = paint.measureText(window_, label);
        labels_.push_back(RECT{marginX_, labelY, marginX_ + extent.cx, labelY + extent.cy});
    }
    return true;
}
