/*
 * Edits a normal distribution's mean and standard deviation in a list and draws the matching bell
 * curve beside them. The dialog's qelStatNormal base is the working copy, loaded from the opener's
 * record. When a cell edit ends, the cells are read back, the maximum is recomputed from the
 * deviation, and the curve is redrawn into a bitmap. That bitmap is blitted onto the curve
 * control, on paint as well. OK writes the working copy back to the opener's distribution.
 */
#include "dialogs/qelNormalDlg.h"

#include <cmath>
#include <cstdio>

#include "dialogs/resource.h"
#include "framework/qelPaint.h"

using namespace settings_colours;

qelDialog* normalDialogObject = nullptr;

namespace {

using Row = SettingsRow<qelStatNormal>;

// clang-format off
const Row kRows[qelNormalDlg::kRowCount] = {
    Row::real("Mean", nullptr, RowFormat::kFifteenDigits, closedRange(-HUGE_VAL, HUGE_VAL), [](auto& n) -> auto& { return n.mean; }),
    // A standard deviation must give a finite peak and curve.
    Row::real("Standard Deviation", nullptr, RowFormat::kFifteenDigits, closedRange(1e-30, 1e30), [](auto& n) -> auto& { return n.standardDeviation; }),
    Row::derived("Maximum", nullptr, RowFormat::kFifteenDigits, [](auto& n) -> auto& { return n.maximum; }),
};
// clang-format on

stcDialogParm baseRecord(const stcNormalDialogParm* record) {
    // Only the cell and the modal flag carry into the base record; the constructor reads the rest
    // of the normal record itself.
    stcDialogParm base(record != nullptr ? record->cell : nullptr, record != nullptr ? record->modal : 0,
                       nullptr, 0);
    return base;
}

}  // namespace

// Delegating makes the built base record a named parameter, so it lives through the base-class
// construction, which receives its address.
qelNormalDlg::qelNormalDlg(HWND window, const stcNormalDialogParm* record)
    : qelNormalDlg(window, record, baseRecord(record)) {}

qelNormalDlg::qelNormalDlg(HWND window, const stcNormalDialogParm* record, stcDialogParm base)
    : qelSettingsDlg(window, &base, IDC_NORMAL_LIST, settingsRowTexts(kRows), kMidGrey),
      deviationRange_(kRows[kRowStandardDeviation].range) {
    if (record != nullptr) {
        // The record lives on the opener's stack; only what it points to outlives the creation.
        edited_ = record->normal;
        horizontalRange_ = record->horizontalRange;
        verticalRange_ = record->verticalRange;
        meanFixed_ = record->meanFixed;
        if (record->limits != nullptr) {
            deviationRange_ = record->limits->range;
            deviationUnit_ = record->limits->unit;
        }
        // Only the qelStatNormal part is assigned, so mean, deviation and maximum all start as the
        // opener's.
        if (edited_ != nullptr) static_cast<qelStatNormal&>(*this) = *edited_;
    }
    // A fixed mean makes its row the same kind as the computed Maximum row.
    if (meanFixed_) list_.setKind(kRowMean, RowKind::kDerived);
}

qelNormalDlg::~qelNormalDlg() = default;

void qelNormalDlg::onInitDialog(HWND, UINT, WPARAM) {
    char title[64];
    std::snprintf(title, sizeof title, "%s v%s", "Normal Settings", "1.1");
    setWindowText(title);
    list_.open(false);
    list_->selectRow(kRowMean, false);
    showValues();
    // drawCurve also reads the cells and sets maximum, so it must run after showValues has filled
    // them.
    drawCurve();
}

void qelNormalDlg::showValues() {
    for (int row = 0; row < kRowCount; ++row) showRowValue(list_.list(), row, kRows[row], *this);
}

void qelNormalDlg::readValues() {
    // A cell that still shows the value keeps it at full precision: an OK without an edit gives back
    // the distribution it was opened on.
    for (const int row : {kRowStandardDeviation, kRowMean}) {
        if (list_->getCellText(row, 1) != kRows[row].cellText(*this))
            kRows[row].storeShown(*this, list_->getCellDouble(row, 1));
    }
    // Halving the deviation doubles the peak: maximum is the constant factor divided by the
    // deviation.
    maximum = kNormalPeakFactor / standardDeviation;
}

// Plots the density across the control inside a 4-pixel side margin and a 3-pixel top and bottom
// margin.
void qelNormalDlg::drawCurve() {
    readValues();
    HWND control = getDlgItem(IDC_NORMAL_CURVE);
    if (control == nullptr || curve_.createForWindow(control) == 0) return;
    curve_.erase(kBlue);
    const int w = curve_.getWidth();
    const int h = curve_.getHeight();
    double span = horizontalRange_;
    // With no horizontal range, the span is twice the mean, or 2 when the mean is 0. For example,
    // a mean of 5 gives x from -5 to just under 5. x is measured from the curve's centre and is
    // not shifted by the mean.
    if (!(span > 0.0)) span = mean != 0.0 ? 2.0 * mean : 2.0;
    horizontalSpan_ = span;
    // A given vertical range fixes the scale; without one, the peak fills the height.
    const double height = verticalRange_ > 0.0 ? verticalRange_ : maximum;
    const double sx = (w - 8) / span;
    const double sy = (h - 6) / height;
    const double centre = span / 2.0;

    qelPaint paint(curve_.getDC(), curve_.getRect());
    paint.setPen(PS_SOLID, 1, kWhite);
    bool previous = false;
    for (int i = 4; i < w - 4; ++i) {
        const double x = (i - 4) / sx - centre;
        const double t = x / standardDeviation;
        const double density = std::exp(-t * t / 2.0) * maximum;
        const double lift = std::trunc(sy * density);
        // A mean that gives no finite span draws nothing rather than pixels at undefined rows.
        if (!std::isfinite(lift) || std::fabs(lift) > 1e6) {
            previous = false;
            continue;
        }
        // y counts down from row h-3 by the lift in pixels.
        const int y = (h - 6) - static_cast<int>(lift) + 3;
        paint.setPixel(i, y, kWhite);
        // The first finite point after a gap moves the pen, and later points join by LineTo, so
        // any skipped point breaks the line.
        if (previous) {
            LineTo(paint.getDC(), i, y);
        } else {
            MoveToEx(paint.getDC(), i, y, nullptr);
        }
        previous = true;
    }
}

INT_PTR qelNormalDlg::onListNotify(const NMHDR* header, INT_PTR result) {
    qelListView& list = list_.list();
    const auto* info = reinterpret_cast<const NMLVDISPINFOA*>(header);
    switch (header->code) {
        case LVN_ENDLABELEDITA: {
            // A null text means the edit was cancelled, so nothing is read or redrawn.
            if (info->item.pszText == nullptr) break;
            const int row = info->item.iItem;
            // Only a number is a value: anything else, a cleared cell included, brings the old one back.
            double typed = 0.0;
            // A valid mean is not stored here: drawCurve's readValues picks up the changed cell.
            if (row == kRowMean && !parseFiniteDouble(list.getCellText(kRowMean, 1), typed)) {
                showRowValue(list, kRowMean, kRows[kRowMean], *this);
                showRequirementError(list.getWindow(), kRows[kRowMean].warningName(),
                                     "must be a finite number");
            }
            // A deviation of 0 or below has no finite peak, and the opener's settings may take less:
            // the previous one comes back.
            if (row == kRowStandardDeviation) {
                double kept = standardDeviation;
                // kept is a scratch copy, so the stored deviation comes from readValues inside
                // drawCurve.
                readRealCell(list, row, kEngineRangeText | kRangeInUnit,
                             kRows[kRowStandardDeviation].warningName(), deviationUnit_, deviationRange_,
                             kept);
            }
            drawCurve();
            // Maximum is shown after drawCurve has recomputed it, and then the new bitmap is
            // copied to the control.
            showRowValue(list, kRowMaximum, kRows[kRowMaximum], *this);
            curve_.blitToWindow(window_, IDC_NORMAL_CURVE);
            break;
        }
        default:
            break;
    }
    return result;
}

void qelNormalDlg::paintFrames(qelPaint& paint) {
    paint.drawSunkenFrame(IDC_NORMAL_CURVE);
}

void qelNormalDlg::onPaint() {
    // The base paint runs first and the curve bitmap is copied over it, so the curve is not
    // painted over.
    qelSettingsDlg::onPaint();
    curve_.blitToWindow(window_, IDC_NORMAL_CURVE);
}

void qelNormalDlg::onOK() {
    // Without an opened distribution, OK changes nothing.
    if (edited_ == nullptr) return;
    // Any shown cell not yet read is taken up before the copy.
    readValues();
    *edited_ = static_cast<const qelStatNormal&>(*this);
}

int createNormalDlg(HINSTANCE instance, HWND parent, qelDialog** cell, int modal, qelStatNormal* normal,
                    double horizontalRange, double verticalRange, int meanFixed,
                    const NormalDeviationLimits* limits) {
    stcNormalDialogParm record;
    record.cell = cell;
    record.modal = modal;
    record.horizontalRange = horizontalRange;
    record.verticalRange = verticalRange;
    record.meanFixed = meanFixed;
    record.normal = normal;
    record.limits = limits;
    // The record lives in this stack frame and is passed cast to stcDialogParm*. The procedure
    // below reads it back as stcNormalDialogParm.
    return createDialog(instance, IDD_NORMAL, parent, normalDialogProcedure, modal,
                        reinterpret_cast<stcDialogParm*>(&record));
}

INT_PTR CALLBACK normalDialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The second template argument is the record type the shared procedure casts the creation
    // parameter to.
    return qelDialogProcedure<qelNormalDlg, stcNormalDialogParm>(window, message, wParam, lParam);
}
