#pragma once
// The "Specimen Settings" dialog: the number of regions and the specimen's extent, the volume of the
// region on show (sphere, box or cylinder) with its dimensions, and the region's elements with their
// mass fractions. Edits a working copy; OK copies it into the simulation's specimen.
#include <optional>
#include <string>

#include "dialogs/SettingsList.h"
#include "framework/qelDialogTT.h"
#include "models/Element.h"
#include "models/xray/MassAbsorptionCoefficient.h"
#include "results/Specimen.h"

// Set by no part of the program: while it is 0 the topology row is read-only.
extern unsigned char specimenTopologyEditing;

// What a run asks of its specimen's elements: that its absorption data cover each and reach its beam
// energy for each.
struct SpecimenRunLimits {
    MACSOURCE mac = -1;  // the run's absorption source
    double beamEnergy_keV = 0.0;
};

class qelSpecimenDlg : public qelDialogTT, public Specimen {
  public:
    qelSpecimenDlg(HWND window, const stcDialogParm* record);
    ~qelSpecimenDlg() override;

    HBRUSH onCtlColor(HWND control, HDC context, UINT message) override;
    void onPaint() override;
    void onInitDialog(HWND window, UINT message, WPARAM wParam) override;
    void onOK() override;
    void onCancel() override {}
    INT_PTR dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    // Before OK: every region's composition, volume and own density are what the specimen file and
    // the run take, some region has elements and, for the run's specimen, the run's absorption data
    // take every element; otherwise a warning naming the region, which is shown (or the specimen),
    // and false.
    bool checkOnOK();
    virtual void onShowWindow(WPARAM, LPARAM) {}

    qelListView& getSpecimenList() { return specimenList_.list(); }
    qelListView& getRegionList() { return regionList_.list(); }
    qelListView& getElementsList() { return elements_; }
    qelListView& getAvailableList() { return available_; }
    int getCurrentRegion() const { return current_; }

    // Makes the region current and shows it; nothing outside the regions.
    void showRegion(int index);

    enum SpecimenRow { kRowRegionCount, kRowTopology, kRowExtentMinX };
    static constexpr int kRowGeometry = 5;
    static constexpr int kRowUserDensity = 3;

  private:
    Region& region() { return getRegion(current_); }
    void onCommand(int id);
    INT_PTR onSpecimenNotify(const NMHDR* header, INT_PTR result);
    INT_PTR onRegionNotify(const NMHDR* header, INT_PTR result);
    INT_PTR onElementsNotify(const NMHDR* header);
    INT_PTR onAvailableNotify(const NMHDR* header);

    void showSpecimenValues();
    void showRegionValues();
    void rebuildRegionList();
    void setRegionCount(int count);
    void endKindEdit(int index);
    void editRegionValue(int row, const char* text);
    void updateBoundingBox();

    // Composition.
    void buildElementTexts();
    void rebuildCompositionFromRegion();
    void rebuildCompositionList();
    void setEqualFractions();
    void addSelectedElements();
    void removeSelectedElements();
    void clearComposition();
    void computeSelection();
    void invertSelection();
    void clearSelectedFractions();
    void editCompositionCell(const char* text, int row, int column);
    void redrawAvailable();
    void deselectAvailable();
    void afterCompositionChange();
    void setFractionText(int atomicNumber, double fraction, int digits);
    // The atom's fraction into its text and its row of the composition list.
    void showFraction(int index);

    Specimen* edited_ = nullptr;
    // What the run whose specimen this is asks of it; none for a specimen of no run.
    std::optional<SpecimenRunLimits> run_;
    stcPoint extentMin_;
    stcPoint extentMax_;
    int current_ = 0;
    SettingsList specimenList_;
    SettingsList regionList_;
    qelListView elements_;
    qelListView available_;
    int armedElementRow_ = -1;
    HBRUSH blueBrush_;

    char zTexts_[kNumberOfElements][8] = {};
    char weightTexts_[kNumberOfElements][16] = {};
    char densityTexts_[kNumberOfElements][16] = {};
    char fractionTexts_[kNumberOfElements][24] = {};
    const char* rowNames_[kNumberOfElements + 2] = {};
    const char* rowFractions_[kNumberOfElements + 2] = {};
};

// The Specimen Settings dialog on `specimen`; true after OK. The tooltips argument is not used: the
// dialog's control tooltips stay off. On the run's specimen, OK takes only elements that the run's
// absorption data take at its beam energy (`run`).
bool createSpecimenDlg(HINSTANCE instance, HWND parent, qelDialog** cell, int modal, int tooltips,
                       Specimen* specimen);
bool createSpecimenDlg(HINSTANCE instance, HWND parent, qelDialog** cell, int modal, int tooltips,
                       Specimen* specimen, const SpecimenRunLimits& run);
INT_PTR CALLBACK specimenDialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
