#pragma once
// The "Microscope Settings" dialog: the beam (energy, current, diameter, time, position, tilt and the
// Gaussian spot, with the Brightness and Normal dialogs on their rows) and the X-ray detector. Edits
// a working copy; OK applies it to the simulation's microscope.
#include "dialogs/qelBrightnessDlg.h"
#include "dialogs/qelNormalDlg.h"
#include "dialogs/qelSettingsDlg.h"
#include "framework/qelDialogTT.h"
#include "geometry/Microscope.h"

class qelMicroscopeDlg : public qelSettingsDlg<qelDialogTT>, public Microscope {
  public:
    qelMicroscopeDlg(HWND window, const stcDialogParm* record);
    ~qelMicroscopeDlg() override;

    void onInitDialog(HWND window, UINT message, WPARAM wParam) override;
    void onOK() override;
    // Before OK: the microscope as edited is one a run takes (the angle pairs in order, the beam
    // energy within the run's absorption data and channel counts); otherwise a warning, and false.
    bool checkOnOK() override;

    // Reads the row's cell into the working copy, range tested (the beam energy against the run's
    // limits too); true when the beam and detector should be applied.
    bool checkRow(int row);
    const qelStatNormal& getSpotRecord() const { return spotRecord_; }

    static constexpr int kRowCount = 36;
    static constexpr int kRowEnergy = 1;
    static constexpr int kRowCurrent = 2;
    static constexpr int kRowDiameter = 3;
    static constexpr int kRowTilt = 7;
    static constexpr int kRowGaussianMean = 12;
    static constexpr int kRowGaussianDeviation = 13;
    static constexpr int kRowCrystal = 15;

  private:
    INT_PTR onListNotify(const NMHDR* header, INT_PTR result) override;
    void showValues();
    void readValues();
    // Microscope::set on the working copy, keeping the crystal element that it resets.
    void applyBeamAndDetector();
    void openBrightness();
    void openNormal();
    // The spot record becomes OK's, for the spot size it was set at.
    void keepSpot(double mean_A, double standardDeviation_A);

    Microscope* edited_ = nullptr;
    qelStatNormal spotRecord_;
    // The diameter and tilt cosine that the spot record belongs to: once either has changed, the spot
    // the working copy derives from them is OK's.
    double spotDiameterOfRecord_A_ = 0.0;
    double spotCosTiltOfRecord_ = 1.0;
    // What the run asks of the beam energy (nothing on a microscope of no run), and the energies the
    // row takes up to the top of the run's absorption data.
    MicroscopeRunLimits run_;
    ValueRange energyRange_keV_ = Microscope::kIncidentEnergyRange_keV;
};

// The Microscope Settings dialog on `microscope`; true after OK. On the run's microscope, OK takes only
// a beam energy within the run's limits `run`.
bool createMicroscopeDlg(HINSTANCE instance, HWND parent, qelDialog** cell, int modal, int tooltips,
                         Microscope* microscope);
bool createMicroscopeDlg(HINSTANCE instance, HWND parent, qelDialog** cell, int modal, int tooltips,
                         Microscope* microscope, const MicroscopeRunLimits& run);
INT_PTR CALLBACK microscopeDialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
