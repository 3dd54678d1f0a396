#pragma once
// The "Normal" dialog: the mean and standard deviation of a normal distribution, the peak of its
// density and the density curve. The microscope settings open it for the beam's Gaussian spot.
#include <string>

#include "ValueRange.h"
#include "dialogs/qelSettingsDlg.h"
#include "framework/qelBitmap.h"
#include "framework/qelDialog.h"

// 1 / sqrt(2 pi): the peak of the standard normal density.
constexpr double kNormalPeakFactor = 0.3989422804014327;

struct qelStatNormal {
    double mean = 0.0;
    double standardDeviation = 1.0;
    double maximum = kNormalPeakFactor;  // kNormalPeakFactor / standardDeviation
};

// What the opener's settings take of the standard deviation: the range (which must leave out 0, whose
// peak is not finite) and the unit it is given in, which its warnings name.
struct NormalDeviationLimits {
    ValueRange range;
    const char* unit;
};

// The creation record of the dialog, read by its own class procedure.
struct stcNormalDialogParm : stcDialogParmBase {
    double horizontalRange = 0.0;  // span of the curve; 0 or less: twice the mean (2 for mean 0)
    double verticalRange = 0.0;    // height of the curve; 0 or less: the peak
    int meanFixed = 0;             // non-zero: only the standard deviation is edited
    qelStatNormal* normal = nullptr;
    const NormalDeviationLimits* limits = nullptr;  // none: any deviation with a finite peak and curve
};

class qelNormalDlg : public qelSettingsDlg<qelDialog>, public qelStatNormal {
  public:
    qelNormalDlg(HWND window, const stcNormalDialogParm* record);
    ~qelNormalDlg() override;

    void onInitDialog(HWND window, UINT message, WPARAM wParam) override;
    void onOK() override;
    // The frames, then the curve over its control.
    void onPaint() override;

    const qelBitmap& getCurveBitmap() const { return curve_; }
    // The horizontal span the curve was last drawn over.
    double getHorizontalSpan() const { return horizontalSpan_; }

    enum Row { kRowMean, kRowStandardDeviation, kRowMaximum, kRowCount };

  private:
    qelNormalDlg(HWND window, const stcNormalDialogParm* record, stcDialogParm base);
    INT_PTR onListNotify(const NMHDR* header, INT_PTR result) override;
    void paintFrames(qelPaint& paint) override;
    void showValues();
    void readValues();
    void drawCurve();

    qelStatNormal* edited_ = nullptr;
    double horizontalRange_ = 1.0;
    double verticalRange_ = 1.0;
    int meanFixed_ = 0;
    ValueRange deviationRange_;
    std::string deviationUnit_;
    double horizontalSpan_ = 0.0;
    qelBitmap curve_;
};

// The Normal dialog on `normal`; the result of createDialog (1 after OK for a modal one). With
// `limits`, a standard deviation is taken only within them.
int createNormalDlg(HINSTANCE instance, HWND parent, qelDialog** cell, int modal, qelStatNormal* normal,
                    double horizontalRange, double verticalRange, int meanFixed,
                    const NormalDeviationLimits* limits = nullptr);
INT_PTR CALLBACK normalDialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The opener's cell of the Normal dialog.
extern qelDialog* normalDialogObject;
