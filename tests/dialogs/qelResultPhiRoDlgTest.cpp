// The spectrum view on a finished run of a small copper film, bound by the main window's hand-over:
// its controls, captions, selectors, graphs, exports and the unbinding after a change of the run.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "dialogs/QuillonDialog.h"
#include "dialogs/QuillonMessages.h"
#include "dialogs/QuillonWindows.h"
#include "dialogs/SolidThreadResult.h"
#include "dialogs/WorkerTestSupport.h"
#include "dialogs/qelResultPhiRoDlg.h"
#include "dialogs/resource.h"
#include "framework/GuiTestSupport.h"

namespace {

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class SpectrumViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setViewLevels();
        ASSERT_TRUE(
            createMainDialog(GetModuleHandleA(nullptr), nullptr, &quillonDialogObject, 0, 0, nullptr));
        main = static_cast<QuillonDialog*>(quillonDialogObject);
        view = dynamic_cast<qelResultPhiRoDlg*>(spectrumViewObject);
        ASSERT_NE(view, nullptr);
        worker = simulationThreadObject;
        ASSERT_NE(worker, nullptr);
        guitest::pumpFor(30);
    }

    void TearDown() override {
        spectrumViewLevel = 0;
        if (quillonDialogObject != nullptr) {
            PostMessageA(main->getWindow(), WM_COMMAND, IDCANCEL, 0);
            EXPECT_TRUE(guitest::pumpUntil([] { return quillonDialogObject == nullptr; }));
        }
        guitest::takeQuitCode();
    }

    // A finished run of the small film, handed over to the view by the main window.
    void finishRun() {
        workertest::setUpSmallRun(worker->simulation, 300, folder.base("run"));
        guitest::pumpFor(30);  // the refresh that the set-up posted reaches the view first
        main->runSpectrumSimulation();
        ASSERT_TRUE(guitest::pumpUntil([&] { return view->isBound(); }, 60000));
    }

    HWND control(int id) const { return GetDlgItem(view->getWindow(), id); }
    std::string caption(int id) const { return guitest::windowText(control(id)); }
    void click(int id) { SendMessageA(control(id), BM_CLICK, 0, 0); }
    void scroll(int barId, int code) {
        SendMessageA(view->getWindow(), WM_HSCROLL, MAKEWPARAM(code, 0),
                     reinterpret_cast<LPARAM>(control(barId)));
    }
    std::string title() const { return view->getGraphTitle(); }

    const workertest::Folder folder{"spectrum_view"};
    QuillonDialog* main = nullptr;
    qelResultPhiRoDlg* view = nullptr;
    SolidThreadResult* worker = nullptr;
};

TEST_F(SpectrumViewTest, UnboundViewGreysItsGraphControlsButNotTheRunButton) {
    EXPECT_FALSE(view->isBound());
    for (int id : {IDC_SV_ELECTRON_SINK, IDC_SV_SPECIMEN_SPECTRA, IDC_SV_REGION_BAR, IDC_SV_ATOM_SPECTRA})
        EXPECT_FALSE(IsWindowEnabled(control(id))) << id;
    EXPECT_TRUE(IsWindowEnabled(control(IDC_RUN_SPECTRUM_SIMULATION)));
    EXPECT_EQ(caption(IDC_SV_REGION), "Region");  // the resource text until a run binds the view
    view->showGraph(IDC_SV_SPECIMEN_SPECTRA);
    EXPECT_EQ(title(), "");
}

TEST_F(SpectrumViewTest, FinishedRunBindsTheViewWithItsCaptions) {
    finishRun();
    for (int id : {IDC_SV_ELECTRON_SINK, IDC_SV_ENERGY_SINK, IDC_SV_FIELD, IDC_SV_SPECIMEN_SPECTRA,
                   IDC_SV_ENERGY_PROFILE, IDC_SV_REGION_BAR, IDC_SV_ATOM_BAR, IDC_SV_LAYER_BAR})
        EXPECT_TRUE(IsWindowEnabled(control(id))) << id;
    // This edition hides the phi-rho-z controls, the "+" buttons are always grey.
    for (int id :
         {IDC_SV_PHIRO_LOCK, IDC_SV_ABSORPTION, IDC_SV_CONTINUUM, IDC_SV_LINE, IDC_SV_LINE_PLANE_BAR}) {
        EXPECT_FALSE(IsWindowEnabled(control(id))) << id;
        EXPECT_FALSE(IsWindowVisible(control(id))) << id;
    }
    EXPECT_FALSE(IsWindowEnabled(control(IDC_SV_ENERGY_TOTAL + 1)));  // 1117
    EXPECT_EQ(caption(IDC_SV_REGION), "Region 0");
    const Region& region = worker->simulation.specimen.getRegion(0);
    ASSERT_GT(region.getNumberOfAtoms(), 0);
    EXPECT_EQ(caption(IDC_SV_ATOM), region.getAtom(0).getAtomData().getName());
    EXPECT_EQ(caption(IDC_SV_ENERGY_PROFILE), "dE / Z");
    EXPECT_EQ(caption(IDC_SV_ENERGY_LAYER).rfind("dE / XY[", 0), 0u);
    // Face 5 through the selector: five lines down, then one more wraps to face 0.
    for (int i = 0; i < 5; ++i) scroll(IDC_SV_ELECTRON_SINK_BAR, SB_LINEDOWN);
    EXPECT_EQ(view->getSelection(IDC_SV_ELECTRON_SINK_BAR), 5);
    const std::string sink = caption(IDC_SV_ELECTRON_SINK);
    EXPECT_EQ(sink.rfind("Electron Sink Z=", 0), 0u) << sink;
    EXPECT_NE(sink.find("nm (Backscattered)"), std::string::npos) << sink;
    EXPECT_EQ(title().rfind("Electron Sink ", 0), 0u);
    scroll(IDC_SV_ELECTRON_SINK_BAR, SB_LINEDOWN);
    EXPECT_EQ(view->getSelection(IDC_SV_ELECTRON_SINK_BAR), 0);
    scroll(IDC_SV_ELECTRON_SINK_BAR, SB_LINEUP);
    EXPECT_EQ(view->getSelection(IDC_SV_ELECTRON_SINK_BAR), 5);
    // One region: the region selector wraps onto itself and redraws the initial graph, "Continuum".
    scroll(IDC_SV_REGION_BAR, SB_LINEDOWN);
    EXPECT_EQ(view->getRegion(), 0);
    EXPECT_EQ(view->getCurrentGraph(), IDC_SV_ELECTRON_SINK);
}

TEST_F(SpectrumViewTest, RegionSelectorBeforeAnyGraphButtonRedrawsTheContinuum) {
    finishRun();
    scroll(IDC_SV_REGION_BAR, SB_LINEUP);
    EXPECT_EQ(view->getCurrentGraph(), IDC_SV_CONTINUUM);
    EXPECT_EQ(title().rfind("Region[0] Continuum PhiRoZ[", 0), 0u) << title();
    EXPECT_GT(view->bitmap.getWidth(), 0);
}

TEST_F(SpectrumViewTest, GraphsDrawTheirBitmapsWithTheirTitles) {
    finishRun();
    const int n = worker->simulation.simulationParameters.numberLayersX;
    click(IDC_SV_SPECIMEN_SPECTRA);
    EXPECT_EQ(title(), "Specimen Spectra");
    ASSERT_NE(view->getWindow(), nullptr);
    EXPECT_NE(view->getImageWindow(), nullptr);
    // The window opened at its placement and asked for the graph at its client size.
    EXPECT_TRUE(guitest::pumpUntil([&] { return view->bitmap.getWidth() == view->placement.clientWidth; }));

    click(IDC_SV_FIELD);
    EXPECT_EQ(title().rfind("Bright Field [", 0), 0u) << title();
    EXPECT_NE(title().find("electrons}"), std::string::npos);
    EXPECT_EQ(view->bitmap.getWidth(), n);

    for (int i = 0; i < 4; ++i) scroll(IDC_SV_FIELD_BAR, SB_LINEDOWN);
    EXPECT_EQ(title().rfind("DF+HAADF-BF [", 0), 0u) << title();
    const Specimen& s = worker->simulation.specimen;
    const int difference = static_cast<int>(s.getTransmissionMap(Specimen::kDarkFieldMap).getSum(-1, -1) +
                                            s.getTransmissionMap(Specimen::kHighAngleMap).getSum(-1, -1) -
                                            s.getTransmissionMap(Specimen::kBrightFieldMap).getSum(-1, -1));
    EXPECT_NE(title().find("{" + std::to_string(difference) + " electrons}"), std::string::npos) << title();

    click(IDC_SV_ENERGY_SINK);
    EXPECT_EQ(title().rfind("Energy Sink ", 0), 0u) << title();
    EXPECT_NE(title().find(" KeV}"), std::string::npos);

    click(IDC_SV_ENERGY_PROFILE);
    EXPECT_EQ(title().rfind("Total energy loss distribution in Z [", 0), 0u) << title();
    click(IDC_SV_ENERGY_LAYER);
    EXPECT_EQ(title().rfind("Energy loss distribution in XY at Z[", 0), 0u) << title();
    EXPECT_EQ(view->bitmap.getWidth(), n);
    click(IDC_SV_ENERGY_TOTAL);
    EXPECT_EQ(title().rfind("Total energy loss distribution in XY [", 0), 0u) << title();

    click(IDC_SV_REGION_SPECTRA);
    EXPECT_EQ(title(), "Region[0] Spectra");
    click(IDC_SV_ATOM_SPECTRA);
    EXPECT_EQ(title(), "Region[0] " + s.getRegion(0).getAtom(0).getAtomData().getName() + " Spectra");

    // A definition of 0 draws an empty picture without fault.
    stcGraphicSettings settings = *view;
    settings.definition = 0;
    view->applyDisplayParameters(settings, false);
    click(IDC_SV_ENERGY_LAYER);
    EXPECT_LE(view->bitmap.getWidth(), 1);
}

TEST_F(SpectrumViewTest, PlaneChangeRescalesTheLayer) {
    finishRun();
    // Under the default grid every count is 8: a plane change keeps the layer.
    scroll(IDC_SV_LAYER_BAR, SB_LINEDOWN);
    scroll(IDC_SV_LAYER_BAR, SB_LINEDOWN);
    EXPECT_EQ(view->getLayer(), 2);
    stcGraphicSettings settings = *view;
    settings.plane = stcGraphicSettings::kPlaneXZ;
    settings.axis = stcGraphicSettings::kAxisY;
    view->applyDisplayParameters(settings, true);
    EXPECT_EQ(view->getLayer(), 2);
    EXPECT_EQ(caption(IDC_SV_ENERGY_LAYER).rfind("dE / XZ[", 0), 0u);
    EXPECT_EQ(caption(IDC_SV_ENERGY_PROFILE), "dE / Y");
}

TEST_F(SpectrumViewTest, ExportsThroughTheEnginesWriters) {
    finishRun();
    click(IDC_SV_SPECIMEN_SPECTRA);
    const std::string path = folder.base("specimen.txt");
    {
        guitest::FileNameAnswers answers({path});
        SendMessageA(view->getWindow(), kImageWindowSaveData, 0, 0);
    }
    const std::string expected = folder.base("expected.txt");
    std::FILE* file = std::fopen(expected.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    worker->simulation.specimen.writeSpectraText(file, worker->simulation.microscope.incidentEnergy_keV,
                                                 false);
    std::fclose(file);
    EXPECT_FALSE(readFile(path).empty());
    EXPECT_EQ(readFile(path), readFile(expected));

    // The electron sink: one face, or all six.
    click(IDC_SV_ELECTRON_SINK);
    const std::string one = folder.base("one.txt");
    const std::string all = folder.base("all.txt");
    {
        guitest::FileNameAnswers answers({one, all});
        SendMessageA(view->getWindow(), kImageWindowSaveData, 0, 0);
        SendMessageA(view->getWindow(), kImageWindowSaveAllData, 0, 0);
    }
    EXPECT_FALSE(readFile(one).empty());
    EXPECT_GT(readFile(all).size(), readFile(one).size());

    guitest::DialogAnswerer boxes;
    {
        guitest::FileNameAnswers answers({std::nullopt});
        EXPECT_FALSE(view->exportGraphText(false));
    }
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "User input Error");
    EXPECT_EQ(boxes.boxes()[0].text, "Can't get data file name");
}

TEST_F(SpectrumViewTest, ARefreshUnbindsTheView) {
    finishRun();
    click(IDC_SV_SPECIMEN_SPECTRA);
    EXPECT_NE(view->getImageWindow(), nullptr);
    PostMessageA(view->getWindow(), kViewRefresh, 0, 0);
    ASSERT_TRUE(guitest::pumpUntil([&] { return !view->isBound(); }));
    EXPECT_FALSE(IsWindowEnabled(control(IDC_SV_SPECIMEN_SPECTRA)));
    EXPECT_TRUE(IsWindowEnabled(control(IDC_RUN_SPECTRUM_SIMULATION)));
    guitest::pumpFor(30);
    EXPECT_EQ(view->getImageWindow(), nullptr);
    // A new run: the view lets go before the worker starts, and is bound again when it has finished.
    finishRun();
    main->runSpectrumSimulation();
    EXPECT_FALSE(view->isBound());
    EXPECT_FALSE(IsWindowEnabled(control(IDC_SV_SPECIMEN_SPECTRA)));
    ASSERT_TRUE(guitest::pumpUntil([&] { return view->isBound(); }, 60000));
    // Cancel and Enter addressed to the view leave it alive.
    SendMessageA(view->getWindow(), WM_COMMAND, IDCANCEL, 0);
    SendMessageA(view->getWindow(), WM_COMMAND, IDOK, 0);
    EXPECT_EQ(spectrumViewObject, view);
}

}  // namespace
