// The row numbers that the windows name beside their tables of rows (kRowEnergy, kRowGeometry, ...)
// point at the rows they name: a row added to or moved in a table without its number would have the
// window show, read or colour another row.
#include <windows.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "dialogs/MainWindowTestSupport.h"
#include "dialogs/QuillonWindows.h"
#include "dialogs/SettingsDialogTestSupport.h"
#include "dialogs/qelBrightnessDlg.h"
#include "dialogs/qelMicroscopeDlg.h"
#include "dialogs/qelModelDlg.h"
#include "dialogs/qelNormalDlg.h"
#include "dialogs/qelResultMapDlg.h"
#include "dialogs/qelResultSNRDlg.h"
#include "dialogs/qelResultSimulDlg.h"
#include "dialogs/qelResultTomoDlg.h"
#include "dialogs/qelSimulationDlg.h"
#include "dialogs/qelSpecimenDlg.h"
#include "framework/FrameworkTestSupport.h"
#include "geometry/qelVolumeConvex.h"

namespace {

// A row number as a window names it, with the label that the row's first column must show.
struct NamedRow {
    int row;
    const char* label;
};

// The list has `rowCount` rows, and each named row shows its label.
void expectRowsNamed(const char* list, qelListView& view, int rowCount,
                     std::initializer_list<NamedRow> rows) {
    // Failures name the list, since one test checks many lists.
    SCOPED_TRACE(list);
    EXPECT_EQ(view.getRowCount(), rowCount);
    for (const NamedRow& named : rows) {
        // A named row past the list's end stops the test before its text is read. The count check
        // above is only an EXPECT, so every named row within range is still checked when the count
        // is wrong.
        ASSERT_LT(named.row, view.getRowCount()) << named.label;
        // Column 0 holds each row's label, and the text must match exactly, so a renamed label
        // fails just as a moved row does.
        EXPECT_EQ(std::string(view.getCellText(named.row, 0)), named.label) << "row " << named.row;
    }
}

// Each settings dialog is opened modeless on its own settings object. Its list is then checked
// against its row count and against the rows the dialog names.
TEST(NamedRows, SettingsDialogsNameTheRowsTheyShowReadAndColour) {
    Microscope microscope;
    microscope.update();
    auto micro = settingstest::openModeless<qelMicroscopeDlg>(createMicroscopeDlg, microscope);
    ASSERT_TRUE(micro.isOpen());
    expectRowsNamed("microscope", micro->getList(), qelMicroscopeDlg::kRowCount,
                    {{qelMicroscopeDlg::kRowEnergy, "Energy (keV)"},
                     {qelMicroscopeDlg::kRowCurrent, "Current (A)"},
                     {qelMicroscopeDlg::kRowDiameter, "Diameter (nm)"},
                     {qelMicroscopeDlg::kRowTilt, "Angle Tilt (deg)"},
                     {qelMicroscopeDlg::kRowGaussianMean, "Gaussian Mean"},
                     {qelMicroscopeDlg::kRowGaussianDeviation, "Gaussian Variance"},
                     {qelMicroscopeDlg::kRowCrystal, "Crystal Atom"}});

    Brightness brightness;
    auto bright = settingstest::openModeless<qelBrightnessDlg>(createBrightnessDlg, brightness, 0);
    ASSERT_TRUE(bright.isOpen());
    // The two header rows are named too, so a row added above or between the fixed and bound
    // groups moves a named number off its header.
    expectRowsNamed("brightness", bright->getList(), qelBrightnessDlg::kRowCount,
                    {{qelBrightnessDlg::kRowFixedHeader, "Fixed Parameters"},
                     {qelBrightnessDlg::kRowBetaMax, "Beta max (Amp/(cm2 sr))"},
                     {qelBrightnessDlg::kRowBetaMaxEnergy, "Beta max energy (KeV)"},
                     {qelBrightnessDlg::kRowAlpha, "Alpha angle (rad)"},
                     {qelBrightnessDlg::kRowChromatic, "Chromatic Cc (mm)"},
                     {qelBrightnessDlg::kRowSpherical, "Spherical Cs (mm)"},
                     {qelBrightnessDlg::kRowDeltaE, "Energy deltaE (eV)"},
                     {qelBrightnessDlg::kRowBeamEnergy, "Beam energy (KeV)"},
                     {qelBrightnessDlg::kRowBoundHeader, "Bound Values"},
                     {qelBrightnessDlg::kRowCurrent, "Beam current (Amp)"},
                     {qelBrightnessDlg::kRowDiameter, "Beam diameter (A)"}});

    qelStatNormal spot;
    // This dialog is made through a lambda that fills the cell the wrapper hands it, passing the
    // further arguments that its create function takes.
    settingstest::Modeless<qelNormalDlg> normal([&](qelDialog** cell) {
        createNormalDlg(fwtest::instance(), nullptr, cell, 0, &spot, 10.0, 0.0, 0);
    });
    ASSERT_TRUE(normal.isOpen());
    expectRowsNamed("normal", normal->getList(), qelNormalDlg::kRowCount,
                    {{qelNormalDlg::kRowMean, "Mean"},
                     {qelNormalDlg::kRowStandardDeviation, "Standard Deviation"},
                     {qelNormalDlg::kRowMaximum, "Maximum"}});

    PhysicalModel model;
    auto models = settingstest::openModeless<qelModelDlg>(createModelDlg, model);
    ASSERT_TRUE(models.isOpen());
    expectRowsNamed("model", models->getList(), qelModelDlg::kRowCount,
                    {{qelModelDlg::kRowScreening, "Screening"},
                     {qelModelDlg::kRowCollisionScreening, "Collision Screening"},
                     {qelModelDlg::kRowMac, "Mass Absorption Coefficients"}});

    SimulationParameters parameters;
    auto simulation = settingstest::openModeless<qelSimulationDlg>(createSimulationDlg, parameters);
    ASSERT_TRUE(simulation.isOpen());
    expectRowsNamed("simulation", simulation->getList(), qelSimulationDlg::kRowCount,
                    {{qelSimulationDlg::kRowOutputFile, "Output File"},
                     {qelSimulationDlg::kRowElectrons, "Electron Number"},
                     {qelSimulationDlg::kRowPhotons, "Photon Number in EDS"},
                     {qelSimulationDlg::kRowWindows, "Energy Windows Number"},
                     {qelSimulationDlg::kRowLayersX, "Layers Number in X"},
                     {qelSimulationDlg::kRowLayersY, "Layers Number in Y"},
                     {qelSimulationDlg::kRowLayersZ, "Layers Number in Z"},
                     {qelSimulationDlg::kRowChannelWidth, "eV per Channel (eV)"},
                     {qelSimulationDlg::kRowInterpolation, "Spectras Interpolation"}});

    Specimen specimen;
    auto dialog = settingstest::openModeless<qelSpecimenDlg>(createSpecimenDlg, specimen);
    ASSERT_TRUE(dialog.isOpen());
    // Eight is written out here: the specimen list's count is checked against a literal number,
    // not against a constant of the dialog.
    expectRowsNamed("specimen", dialog->getSpecimenList(), 8,
                    {{qelSpecimenDlg::kRowRegionCount, "Number of Regions"},
                     {qelSpecimenDlg::kRowTopology, "Regions Topology"},
                     {qelSpecimenDlg::kRowExtentMinX, "X extent min (nm)"}});
    // The rows every region shows above those of its volume, whose rows follow.
    const struct {
        int kind;
        int rowCount;
    } volumes[] = {
        {qelVolumeConvex::kSphere, 10}, {qelVolumeConvex::kBox, 12}, {qelVolumeConvex::kCylinder, 14}};
    for (const auto& volume : volumes) {
        // The kind is picked in the Geometry row as a user picks it, and the count check below
        // shows that the list then holds that volume's rows.
        settingstest::pickChoice(dialog->getRegionList(), qelSpecimenDlg::kRowGeometry, volume.kind);
        // Region 0 must have taken the new kind before its rows are counted, or the count could
        // pass on the old volume's rows.
        ASSERT_EQ(dialog->getRegion(0).getVolume().getKind(), volume.kind);
        // Density and Geometry are checked at each kind, so the rows above the volume's own keep
        // their numbers whatever volume follows.
        expectRowsNamed("region", dialog->getRegionList(), volume.rowCount,
                        {{qelSpecimenDlg::kRowUserDensity, "Mass Density (g/cm3)"},
                         {qelSpecimenDlg::kRowGeometry, "Geometry"}});
    }
}

// A main-window fixture in which the SNR and tomography views are also made, so all four views
// checked below exist.
class NamedViewRowsTest : public mainwindowtest::MainWindowFixture {
  protected:
    // The SNR and tomography views are made only at a raised level.
    void raiseViewLevels() override {
        snrViewLevel = 1;
        tomographyViewLevel = 1;
    }
};

TEST_F(NamedViewRowsTest, ViewsNameTheRowsTheyShowAndRead) {
    // Each view is asserted present first, so that an absent view stops the test rather than being
    // dereferenced.
    ASSERT_NE(statusView(), nullptr);
    // The statistics list comes as a pointer, unlike the other views' lists. Its title rows
    // (Simulation, 3D, Memory) are named as well, so rows inserted under one title cannot shift
    // the next group's numbers unnoticed.
    expectRowsNamed("status", *statusView()->getStatisticsList(), qelResultSimulDlg::kRowCount,
                    {{qelResultSimulDlg::kRowElectronsPerSlice, "Electrons per time slice"},
                     {qelResultSimulDlg::kRowSimulationTitle, "Simulation"},
                     {qelResultSimulDlg::kRowElapsedTime, "Elapsed Time"},
                     {qelResultSimulDlg::kRowElectronNumber, "Electron Number"},
                     {qelResultSimulDlg::kRowCollisions, "Collision Number"},
                     {qelResultSimulDlg::kRowMaximumDepth, "Maximum Depth"},
                     {qelResultSimulDlg::kRowEnergyDeposited, "Energy Deposited"},
                     {qelResultSimulDlg::kRowBseYield, "BSE yield"},
                     {qelResultSimulDlg::kRow3dTitle, "3D"},
                     {qelResultSimulDlg::kRowTotalVoxels, "Total Voxel Number"},
                     {qelResultSimulDlg::kRowMemoryTitle, "Memory"},
                     {qelResultSimulDlg::kRowMemoryVirtual, "Memory Virtual"},
                     {qelResultSimulDlg::kRowMemoryPhysical, "Memory Physical"},
                     {qelResultSimulDlg::kRowMemoryLoadEnergy, "Memory Load Energy"},
                     {qelResultSimulDlg::kRowMemoryLoad3d, "Memory Load 3D"}});

    ASSERT_NE(mapView(), nullptr);
    // The count rows show labels ending in Step, and it is this exact text that the map view's
    // count numbers must point at.
    expectRowsNamed("map", mapView()->getParameterList(), qelResultMapDlg::kRowCount,
                    {{qelResultMapDlg::kRowXStart, "Beam Position X Start (nm)"},
                     {qelResultMapDlg::kRowXEnd, "Beam Position X End (nm)"},
                     {qelResultMapDlg::kRowXCount, "Beam Position X Step"},
                     {qelResultMapDlg::kRowYStart, "Beam Position Y Start (nm)"},
                     {qelResultMapDlg::kRowYEnd, "Beam Position Y End (nm)"},
                     {qelResultMapDlg::kRowYCount, "Beam Position Y Step"},
                     {qelResultMapDlg::kRowElectrons, "Electron Number"}});

    ASSERT_NE(snrView(), nullptr);
    // Besides the energy range and electron count, the SNR list names its two window-size rows,
    // which the view shows and reads with the rest.
    expectRowsNamed("SNR", snrView()->getList(), qelResultSNRDlg::kRowCount,
                    {{qelResultSNRDlg::kRowStartEnergy, "Beam Energy Start (KeV)"},
                     {qelResultSNRDlg::kRowEndEnergy, "Beam Energy End (KeV)"},
                     {qelResultSNRDlg::kRowEnergyCount, "Beam Energy Step"},
                     {qelResultSNRDlg::kRowElectrons, "Electron Number"},
                     {qelResultSNRDlg::kRowBackgroundWindow, "Background Window Size (eV)"},
                     {qelResultSNRDlg::kRowSpectraWindow, "Spectra Window Size (KeV)"}});

    ASSERT_NE(tomographyView(), nullptr);
    // The tomography rows hold angles, X and then Y, each as start, end and count, in the same
    // order as the map view's beam positions.
    expectRowsNamed("tomography", tomographyView()->getList(), qelResultTomoDlg::kRowCount,
                    {{qelResultTomoDlg::kRowXStart, "Angle X Start"},
                     {qelResultTomoDlg::kRowXEnd, "Angle X End"},
                     {qelResultTomoDlg::kRowXCount, "Angle X Step"},
                     {qelResultTomoDlg::kRowYStart, "Angle Y Start"},
                     {qelResultTomoDlg::kRowYEnd, "Angle Y End"},
                     {qelResultTomoDlg::kRowYCount, "Angle Y Step"}});
}

}  // namespace
