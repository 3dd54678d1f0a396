#pragma once
// The "Brightness" dialog: the probe-size model of the electron source. The user sets the fixed
// parameters and the current or the diameter; the dialog derives the other one, keeping the current
// or the diameter (the radio buttons) when a fixed parameter changes. Opened by the microscope
// settings on a copy of the beam's model.
#include "ValueRange.h"
#include "dialogs/MicroscopeRunLimits.h"
#include "dialogs/qelSettingsDlg.h"
#include "framework/qelDialogTT.h"
#include "geometry/Brightness.h"

class qelBrightnessDlg : public qelSettingsDlg<qelDialogTT>, public Brightness {
  public:
    qelBrightnessDlg(HWND window, const stcDialogParm* record);
    ~qelBrightnessDlg() override;

    void onInitDialog(HWND window, UINT message, WPARAM wParam) override;
    void onOK() override;

    // Reads the row's cell into the working copy (range tested) and derives the dependent values; an
    // edit whose derived current or diameter leaves the microscope's range is refused, and the copy
    // and the cell are as they were.
    bool applyRow(int row);
    int getFixedQuantity() const { return fixedQuantity_; }

    enum Row {
        kRowFixedHeader,
        kRowBetaMax,
        kRowBetaMaxEnergy,
        kRowAlpha,
        kRowChromatic,
        kRowSpherical,
        kRowDeltaE,
        kRowBeamEnergy,
        kRowBoundHeader,
        kRowCurrent,
        kRowDiameter,
        kRowCount
    };

  private:
    INT_PTR onListNotify(const NMHDR* header, INT_PTR result) override;
    void paintFrames(qelPaint& paint) override;
    // The radio buttons choose what a new fixed parameter keeps.
    void onCommand(int id) override;
    void showValues();
    // The current for the diameter; a diameter below what the aberration discs allow gets the
    // smallest current and the diameter that belongs to it.
    void deriveCurrentFromDiameter();
    // The current or diameter that follows from an edit of `row`.
    void deriveBeam(int row);

    Brightness* edited_ = nullptr;
    int fixedQuantity_;
    // The beam energies the run takes: up to the top of its absorption data, and with its channel
    // width a channel count that set-up takes (none without a run).
    ValueRange energyRange_keV_;
    MicroscopeRunLimits run_;
};

// The Brightness dialog on `brightness` (its beam holds energy, current and diameter in cm); true
// after OK. On the beam of the run's microscope, it takes only a beam energy within the run's limits
// `run`.
bool createBrightnessDlg(HINSTANCE instance, HWND parent, qelDialog** cell, int modal, int tooltips,
                         Brightness* brightness);
bool createBrightnessDlg(HINSTANCE instance, HWND parent, qelDialog** cell, int modal, int tooltips,
                         Brightness* brightness, const MicroscopeRunLimits& run);
INT_PTR CALLBACK brightnessDialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The opener's cell of the Brightness dialog.
extern qelDialog* brightnessDialogObject;
