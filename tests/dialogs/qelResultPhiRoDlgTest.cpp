// The spectrum view on a finished run of a small copper film, bound by the main window's hand-over:
// its controls, captions, selectors, graphs, exports and the unbinding after a change of the run.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "TestFiles.h"
#include "dialogs/MainWindowTestSupport.h"
#include "dialogs/QuillonDialog.h"
#include "dialogs/QuillonMessages.h"
#include "dialogs/QuillonWindows.h"
#include "dialogs/SolidThreadResult.h"
#include "dialogs/WorkerTestSupport.h"
#include "dialogs/qelResultDisplayDlg.h"
#include "dialogs/qelResultPhiRoDlg.h"
#include "dialogs/resource.h"
#include "framework/GuiTestSupport.h"
#include "framework/qelThread.h"
#include "viewlogic/GraphNames.h"

namespace {

// What one of the engine's text writers gives, written to `path` and read back.
std::string writtenBy(const std::string& path, const std::function<void(std::ostream&)>& write) {
    {
        std::ofstream file(path, std::ios::binary);
        if (!file) return "";
        write(file);
    }
    return readTextFile(path);
}

// Whether a picture has more than one colour (a graph or image was drawn on it).
bool hasDrawing(const qelBitmap& bitmap) {
    const std::vector<std::uint32_t> pixels = guitest::bitmapPixels(bitmap);
    return !pixels.empty() &&
           std::any_of(pixels.begin(), pixels.end(), [&](std::uint32_t p) { return p != pixels[0]; });
}

// Whether `text`, in the button's font, fits inside the button's border.
bool fitsOn(HWND button, const std::string& text) {
    RECT client = {};
    GetClientRect(button, &client);
    HDC context = GetDC(button);
    HGDIOBJ old = SelectObject(context, reinterpret_cast<HFONT>(SendMessageA(button, WM_GETFONT, 0, 0)));
    SIZE extent = {};
    GetTextExtentPoint32A(context, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(context, old);
    ReleaseDC(button, context);
    constexpr int kBorder_px = 4;  // the 3D edge and a little room, on each side
    return extent.cx > 0 && extent.cx <= client.right - 2 * kBorder_px;
}

// Pixels of curves: neither the white ground nor the red of the axes, grid and labels.
long curvePixels(const qelBitmap& bitmap) {
    const std::vector<std::uint32_t> pixels = guitest::bitmapPixels(bitmap);
    return static_cast<long>(std::count_if(pixels.begin(), pixels.end(),
                                           [](std::uint32_t p) { return p != 0xFFFFFF && p != 0xFF0000; }));
}

class SpectrumViewTest : public mainwindowtest::MainWindowFixture {
  protected:
    // The view level of the phi-rho-z controls, set at program start.
    virtual int viewLevel() const { return 0; }
    void raiseViewLevels() override { spectrumViewLevel = viewLevel(); }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(MainWindowFixture::SetUp());
        view = dynamic_cast<qelResultPhiRoDlg*>(spectrumViewObject);
        ASSERT_NE(view, nullptr);
    }

    // A finished run of the small film, handed over to the view by the main window; `change` may
    // alter the run's set-up before it starts.
    void finishRun(const std::function<void(SolidSimulation&)>& change = {}) {
        workertest::setUpSmallRun(worker->simulation, 300, folder.base("run"));
        if (change) change(worker->simulation);
        EXPECT_TRUE(guitest::pumpPosted());  // the refresh that the set-up posted reaches the view first
        main->runSpectrumSimulation();
        ASSERT_TRUE(guitest::pumpUntil([&] { return view->isBound(); }));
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
    qelResultPhiRoDlg* view = nullptr;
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
    // Face 0's position in nm: its grid coordinate, held in angstrom, over ten.
    const qelVoxelSpace1D& grid = worker->simulation.specimen.getEnergyVoxelSpace();
    char expected[96];
    std::snprintf(expected, sizeof expected, "Electron Sink X=%4.2f nm (Skirted)",
                  grid.getFaceCoordinate(0) * 0.1);
    EXPECT_EQ(caption(IDC_SV_ELECTRON_SINK), expected);
    EXPECT_GT(grid.getFaceCoordinate(0), 0.0);
    scroll(IDC_SV_ELECTRON_SINK_BAR, SB_LINEUP);
    EXPECT_EQ(view->getSelection(IDC_SV_ELECTRON_SINK_BAR), 5);
    // One region: the region selector wraps onto itself and redraws the initial graph, "Continuum".
    scroll(IDC_SV_REGION_BAR, SB_LINEDOWN);
    EXPECT_EQ(view->getRegion(), 0);
    EXPECT_EQ(view->getCurrentGraph(), IDC_SV_ELECTRON_SINK);
}

TEST_F(SpectrumViewTest, SelectorCaptionsFitTheirButtons) {
    finishRun();
    struct Selector {
        int button;
        int bar;
        int count;
    };
    const Selector selectors[] = {{IDC_SV_ELECTRON_SINK, IDC_SV_ELECTRON_SINK_BAR, 6},
                                  {IDC_SV_ENERGY_SINK, IDC_SV_ENERGY_SINK_BAR, 6},
                                  {IDC_SV_FIELD, IDC_SV_FIELD_BAR, 5}};
    for (const Selector& selector : selectors) {
        for (int i = 0; i < selector.count; ++i) {
            EXPECT_TRUE(fitsOn(control(selector.button), caption(selector.button)))
                << caption(selector.button);
            scroll(selector.bar, SB_LINEDOWN);
        }
    }
    // The longest that a thick specimen gives: four-digit positions in nm (the example's faces lie
    // at +-1455.13 nm), signed, the longest face kinds.
    const std::pair<int, const char*> longest[] = {
        {IDC_SV_ELECTRON_SINK, "Electron Sink Z=-1455.13 nm (Backscattered)"},
        {IDC_SV_ELECTRON_SINK, "Electron Sink Z=1455.13 nm (Transmitted)"},
        {IDC_SV_ELECTRON_SINK, "Electron Sink X=-1455.13 nm (Skirted)"},
        {IDC_SV_ENERGY_SINK, "Energy Sink Z=-1455.13 nm (Backscattered)"},
        {IDC_SV_FIELD, "High Angle Annular Dark Field"},
        {IDC_SV_ENERGY_PROFILE, "dE / Z"},
        {IDC_SV_ENERGY_LAYER, "dE / XY[14548.50 nm]"},
        {IDC_SV_ENERGY_LAYER, "dE / YZ[-7273.66 nm]"},
    };
    for (const auto& [id, text] : longest) EXPECT_TRUE(fitsOn(control(id), text)) << text;
}

TEST_F(SpectrumViewTest, HiddenCheckBoxesGetNoFrame) {
    SendMessageA(GetDlgItem(window, IDC_NEXT_VIEW), BM_CLICK, 0, 0);
    HWND shown = view->getWindow();
    ASSERT_TRUE(IsWindowVisible(shown));
    RedrawWindow(shown, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_TRUE(guitest::pumpPosted());
    // A raised frame's left edge is white, two pixels left of its control, on the light grey view.
    const auto leftOfControl = [&](int id) {
        RECT r = {};
        GetWindowRect(control(id), &r);
        MapWindowPoints(nullptr, shown, reinterpret_cast<POINT*>(&r), 2);
        HDC context = GetDC(shown);
        const COLORREF pixel = GetPixel(context, r.left - 2, (r.top + r.bottom) / 2);
        ReleaseDC(shown, context);
        return pixel;
    };
    EXPECT_EQ(leftOfControl(IDC_SV_EDS_SPECTRA), RGB(255, 255, 255));
    for (int hidden : {IDC_SV_ABSORPTION, IDC_SV_PHIRO_LOCK}) {
        ASSERT_FALSE(IsWindowVisible(control(hidden)));
        EXPECT_NE(leftOfControl(hidden), RGB(255, 255, 255)) << hidden;
    }
}

TEST_F(SpectrumViewTest, RegionSelectorBeforeAnyGraphButtonRedrawsTheContinuum) {
    finishRun();
    scroll(IDC_SV_REGION_BAR, SB_LINEUP);
    EXPECT_EQ(view->getCurrentGraph(), IDC_SV_CONTINUUM);
    EXPECT_EQ(title().rfind("Region[0] Continuum PhiRoZ[", 0), 0u) << title();
    EXPECT_GT(view->bitmap.getWidth(), 0);
}

// The photon counts of the EDS spectra's titles reach the largest a file may ask for.
TEST_F(SpectrumViewTest, EdsSpectraTitlesGiveTheLargestPhotonCountWhole) {
    finishRun();
    worker->simulation.simulationParameters.numberPhotons = 4294967295u;
    worker->simulation.specimen.getRegion(0).setPhotonsToSimulate(4294967295.0);
    click(IDC_SV_EDS_SPECTRA);
    click(IDC_SV_SPECIMEN_SPECTRA);
    EXPECT_EQ(title(), "Specimen Spectra [4294967295 photons]");
    click(IDC_SV_REGION_SPECTRA);
    EXPECT_EQ(title().rfind("Region[0] EDS Spectra [4294967295 photons]", 0), 0u) << title();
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
    EXPECT_GT(curvePixels(view->bitmap), 0);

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
    EXPECT_FALSE(readTextFile(path).empty());
    EXPECT_EQ(readTextFile(path), writtenBy(folder.base("expected.txt"), [&](std::ostream& out) {
                  worker->simulation.specimen.writeSpectraText(
                      out, worker->simulation.microscope.incidentEnergy_keV, false);
              }));
    // Its energies are the run's own: the channel centres of the run's specimen spectra file.
    std::vector<double> exported;
    std::vector<double> filed;
    {
        std::istringstream text(readTextFile(path));
        std::string line;
        while (std::getline(text, line))
            if (double energy = 0.0, value = 0.0; std::sscanf(line.c_str(), "%le\t%le", &energy, &value) == 2)
                exported.push_back(energy);
        std::istringstream csv(readTextFile(folder.base("run") + "_SpectraSpecimen.csv"));
        std::getline(csv, line);  // the column names
        while (std::getline(csv, line))
            if (double energy = 0.0; std::sscanf(line.c_str(), "%le,", &energy) == 1) filed.push_back(energy);
    }
    ASSERT_EQ(exported.size(), filed.size());
    ASSERT_GT(exported.size(), 2u);
    for (size_t k = 0; k < exported.size(); ++k)
        ASSERT_NEAR(exported[k], filed[k], 1e-5 * filed[k]) << "channel " << k;

    // The atom's spectrum: copper's detected lines, as the engine writes them.
    click(IDC_SV_ATOM_SPECTRA);
    const std::string atomPath = folder.base("atom.txt");
    {
        guitest::FileNameAnswers answers({atomPath});
        SendMessageA(view->getWindow(), kImageWindowSaveData, 0, 0);
    }
    const SolidSimulation& s = worker->simulation;
    const Atom& copper = s.specimen.getRegion(0).getAtom(0);
    EXPECT_EQ(readTextFile(atomPath), writtenBy(folder.base("expected_atom.txt"), [&](std::ostream& out) {
                  copper.writeSpectraText(out, 0, s.microscope.incidentEnergy_keV);
              }));
    const stcVec<>& lines = copper.getXrayResults().getDetectedBroadenedLineSpectrum();
    double linesSum = 0.0;
    for (int i = 0; i < lines.length(); ++i) linesSum += lines[i];
    EXPECT_GT(linesSum, 0.0);

    // The electron sink: one face, or all six.
    click(IDC_SV_ELECTRON_SINK);
    const std::string one = folder.base("one.txt");
    const std::string all = folder.base("all.txt");
    {
        guitest::FileNameAnswers answers({one, all});
        SendMessageA(view->getWindow(), kImageWindowSaveData, 0, 0);
        SendMessageA(view->getWindow(), kImageWindowSaveAllData, 0, 0);
    }
    EXPECT_FALSE(readTextFile(one).empty());
    EXPECT_GT(readTextFile(all).size(), readTextFile(one).size());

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
    EXPECT_TRUE(guitest::pumpPosted());
    EXPECT_EQ(view->getImageWindow(), nullptr);
    // A new run: the view lets go before the worker starts, and is bound again when it has finished.
    finishRun();
    main->runSpectrumSimulation();
    EXPECT_FALSE(view->isBound());
    EXPECT_FALSE(IsWindowEnabled(control(IDC_SV_SPECIMEN_SPECTRA)));
    ASSERT_TRUE(guitest::pumpUntil([&] { return view->isBound(); }));
    // Cancel and Enter addressed to the view leave it alive.
    SendMessageA(view->getWindow(), WM_COMMAND, IDCANCEL, 0);
    SendMessageA(view->getWindow(), WM_COMMAND, IDOK, 0);
    EXPECT_EQ(spectrumViewObject, view);
}

// A user's way to the Display Parameters: the "DP" box of the main window while the spectrum view
// shows the specimen spectra. The window shows the shown graph's settings, and each of its buttons
// redraws the graph at once, the first click too (the window got the focus from the program, not
// from a click).
TEST_F(SpectrumViewTest, DisplayParametersFromTheDpBoxRedrawTheShownSpectrumAtOnce) {
    finishRun();
    HWND mainWindow = main->getWindow();
    // The finished run brought the spectrum view forward.
    ASSERT_EQ(main->getCurrentView(), 1);
    click(IDC_SV_SPECIMEN_SPECTRA);
    ASSERT_TRUE(guitest::pumpUntil([&] { return view->bitmap.getWidth() == view->placement.clientWidth; }));
    // Spectra are drawn as points of the logarithms until the user chooses otherwise.
    EXPECT_EQ(view->plotKind, stcGraphicSettings::kPoint);
    EXPECT_EQ(view->log, 1);

    SendMessageA(GetDlgItem(mainWindow, IDC_DISPLAY_PARAMETERS_CHECK), BM_CLICK, 0, 0);
    auto* display = dynamic_cast<qelResultDisplayDlg*>(displayParametersObject);
    ASSERT_NE(display, nullptr);
    HWND dp = display->getWindow();
    EXPECT_TRUE(IsWindowVisible(dp));
    const auto checked = [&](int id) { return IsDlgButtonChecked(dp, id) == BST_CHECKED; };
    EXPECT_TRUE(checked(IDC_DP_POINT));
    EXPECT_TRUE(checked(IDC_DP_LOG));

    const struct {
        int button;
        int plotKind;
        int log;
    } steps[] = {{IDC_DP_BAR, stcGraphicSettings::kBar, 1},
                 {IDC_DP_POINT, stcGraphicSettings::kPoint, 1},
                 {IDC_DP_LOG, stcGraphicSettings::kPoint, 0},
                 {IDC_DP_MIX, stcGraphicSettings::kMix, 0}};
    std::vector<std::uint32_t> before = guitest::bitmapPixels(view->bitmap);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.button);
        SendMessageA(GetDlgItem(dp, step.button), BM_CLICK, 0, 0);
        EXPECT_EQ(view->plotKind, step.plotKind);
        EXPECT_EQ(view->log, step.log);
        EXPECT_EQ(title(), "Specimen Spectra");
        const std::vector<std::uint32_t> after = guitest::bitmapPixels(view->bitmap);
        EXPECT_EQ(after.size(), before.size());
        EXPECT_NE(after, before);
        before = after;
    }
    // Each family of graphs keeps its own choice, and the window follows the shown graph.
    click(IDC_SV_ENERGY_PROFILE);
    EXPECT_EQ(view->plotKind, stcGraphicSettings::kBar);
    EXPECT_TRUE(checked(IDC_DP_BAR));
    click(IDC_SV_SPECIMEN_SPECTRA);
    EXPECT_EQ(view->plotKind, stcGraphicSettings::kMix);
    EXPECT_EQ(view->log, 0);
    EXPECT_TRUE(checked(IDC_DP_MIX));
    EXPECT_FALSE(checked(IDC_DP_LOG));
}

TEST_F(SpectrumViewTest, ResizedImageWindowRedrawsAndItsFileMenuSavesTheShownSpectra) {
    finishRun();
    click(IDC_SV_REGION_SPECTRA);
    ASSERT_NE(view->getImageWindow(), nullptr);
    HWND image = view->getImageWindow()->getWindow();
    ASSERT_TRUE(guitest::pumpUntil([&] { return view->bitmap.getWidth() == view->placement.clientWidth; }));
    const SIZE old = view->bitmap.getSize();
    SetWindowPos(image, nullptr, 0, 0, view->placement.width + 120, view->placement.height - 80,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT client{};
    GetClientRect(image, &client);
    EXPECT_TRUE(guitest::pumpUntil([&] {
        return view->bitmap.getWidth() == client.right && view->bitmap.getHeight() == client.bottom;
    })) << view->bitmap.getWidth()
        << " x " << view->bitmap.getHeight();
    EXPECT_EQ(view->bitmap.getWidth(), old.cx + 120);
    EXPECT_EQ(view->bitmap.getHeight(), old.cy - 80);
    EXPECT_EQ(title(), "Region[0] Spectra");
    EXPECT_TRUE(hasDrawing(view->bitmap));

    // "Save Data As..." of the window's File menu: the text of the shown spectra.
    const std::string path = folder.base("region.txt");
    {
        guitest::FileNameAnswers answers({path});
        SendMessageA(image, WM_COMMAND, MAKEWPARAM(ID_IMAGE_SAVE_DATA, 0), 0);
        ASSERT_TRUE(guitest::pumpUntil([&] { return answers.requests().size() == 1; }));
    }
    const SolidSimulation& s = worker->simulation;
    const std::string expected = writtenBy(folder.base("expected.txt"), [&](std::ostream& file) {
        s.specimen.getRegion(0).writeSpectraText(file, 0, s.microscope.incidentEnergy_keV, false);
    });
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(readTextFile(path), expected);
}

// Region 1 has no atoms: a layer below the film that the transmitted electrons cross.
TEST_F(SpectrumViewTest, ARegionWithoutAtomsDrawsEmptyGraphs) {
    finishRun([](SolidSimulation& s) {
        s.specimen.addRegions(1);
        stcBox* box = s.specimen.getRegion(1).getVolume().getBox();
        box->min = {-1e10, -1e10, 500.0};
        box->max = {1e10, 1e10, 1000.0};
    });
    ASSERT_EQ(worker->simulation.specimen.getNumberOfRegions(), 2);
    const std::string element = worker->simulation.specimen.getRegion(0).getAtom(0).getAtomData().getName();
    const auto dataPixels = [&] { return curvePixels(view->bitmap); };
    click(IDC_SV_REGION_SPECTRA);
    EXPECT_GT(dataPixels(), 0);

    scroll(IDC_SV_REGION_BAR, SB_LINEDOWN);
    EXPECT_EQ(view->getRegion(), 1);
    EXPECT_EQ(caption(IDC_SV_REGION), "Region 1");
    EXPECT_EQ(caption(IDC_SV_ATOM), "Void");
    EXPECT_EQ(title(), "Region[1] Spectra");
    EXPECT_EQ(dataPixels(), 0);

    const std::string line = graphLineName(0);
    const struct {
        int graph;
        std::string title;
        bool image;
    } cases[] = {
        {IDC_SV_REGION_SPECTRA, "Region[1] Spectra", false},
        {IDC_SV_ATOM_SPECTRA, "Region[1] Void Spectra", false},
        {IDC_SV_LINE, "Region[1] Void PhiRoZ[" + line + "]", false},
        {IDC_SV_LINE_PLANE, "Region[1] Void XY[" + line + "] {0 Voxels}", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // The phi-rho-z buttons are hidden in this edition: the graphs are asked for directly.
        view->showGraph(c.graph);
        EXPECT_EQ(title(), c.title);
        EXPECT_GT(view->bitmap.getWidth(), 0);
        // Axes without curves; a map of zeros in one colour.
        if (c.image)
            EXPECT_FALSE(hasDrawing(view->bitmap));
        else
            EXPECT_EQ(dataPixels(), 0);
    }
    view->showGraph(IDC_SV_CONTINUUM);
    EXPECT_EQ(title().rfind("Region[1] Continuum PhiRoZ[", 0), 0u) << title();
    EXPECT_NE(title().find("Void"), std::string::npos) << title();
    view->showGraph(IDC_SV_CONTINUUM_PLANE);
    EXPECT_NE(title().find("{0 Voxels}"), std::string::npos) << title();
    EXPECT_EQ(view->bitmap.getWidth(), worker->simulation.simulationParameters.numberLayersX);

    // Its spectra export as the engine writes them; back in region 0 its atom is there again.
    click(IDC_SV_REGION_SPECTRA);
    const std::string path = folder.base("void.txt");
    {
        guitest::FileNameAnswers answers({path});
        EXPECT_TRUE(view->exportGraphText(false));
    }
    const SolidSimulation& s = worker->simulation;
    EXPECT_EQ(readTextFile(path), writtenBy(folder.base("expected.txt"), [&](std::ostream& file) {
                  s.specimen.getRegion(1).writeSpectraText(file, 1, s.microscope.incidentEnergy_keV, false);
              }));
    scroll(IDC_SV_REGION_BAR, SB_LINEDOWN);  // wraps to region 0
    EXPECT_EQ(caption(IDC_SV_ATOM), element);
    EXPECT_EQ(title(), "Region[0] Spectra");
    EXPECT_GT(dataPixels(), 0);
    click(IDC_SV_ATOM_SPECTRA);
    EXPECT_EQ(title(), "Region[0] " + element + " Spectra");
    EXPECT_GT(dataPixels(), 0);  // the film's lines, unlike the empty region's
}

// The view level of a program that shows the phi-rho-z controls.
class SpectrumViewLevelOneTest : public SpectrumViewTest {
  protected:
    int viewLevel() const override { return 1; }
};

TEST_F(SpectrumViewLevelOneTest, PhiRhoControlsShowAndTheirGraphsDraw) {
    finishRun();
    for (int id : {IDC_SV_PHIRO_LOCK, IDC_SV_ABSORPTION, IDC_SV_CONTINUUM, IDC_SV_CONTINUUM_BAR,
                   IDC_SV_CONTINUUM_PLANE, IDC_SV_CONTINUUM_PLANE_BAR, IDC_SV_LINE, IDC_SV_LINE_BAR,
                   IDC_SV_LINE_PLANE, IDC_SV_LINE_PLANE_BAR}) {
        EXPECT_TRUE(IsWindowVisible(control(id))) << id;
        EXPECT_TRUE(IsWindowEnabled(control(id))) << id;
    }
    for (int id : {IDC_SV_CONTINUUM_TOTAL, IDC_SV_LINE_TOTAL}) {
        EXPECT_TRUE(IsWindowVisible(control(id))) << id;
        EXPECT_FALSE(IsWindowEnabled(control(id))) << id;
    }
    HWND window = view->getWindow();
    EXPECT_EQ(IsDlgButtonChecked(window, IDC_SV_ABSORPTION), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(window, IDC_SV_PHIRO_LOCK), BST_CHECKED);
    const SimulationParameters& p = worker->simulation.simulationParameters;
    const std::string element = worker->simulation.specimen.getRegion(0).getAtom(0).getAtomData().getName();
    const std::string ka1 = graphLineName(0);

    click(IDC_SV_CONTINUUM);
    EXPECT_EQ(title().rfind("Region[0] Continuum PhiRoZ[", 0), 0u) << title();
    EXPECT_TRUE(hasDrawing(view->bitmap));
    click(IDC_SV_CONTINUUM_PLANE);
    EXPECT_EQ(title().rfind("Region[0] Continuum XY[", 0), 0u) << title();
    EXPECT_EQ(view->bitmap.getWidth(), p.numberLayersX);
    EXPECT_EQ(view->bitmap.getHeight(), p.numberLayersY);

    // The emitted Ka1 map of the copper: an image with cells of X-rays.
    click(IDC_SV_LINE_PLANE);
    EXPECT_EQ(title().rfind("Region[0] " + element + " XY[" + ka1 + "] {", 0), 0u) << title();
    EXPECT_EQ(title().find("{0 Voxels}"), std::string::npos) << title();
    EXPECT_TRUE(hasDrawing(view->bitmap));

    // Plane XZ: a map of X by Z cells, and the profiles along Y.
    stcGraphicSettings settings = *view;
    settings.plane = stcGraphicSettings::kPlaneXZ;
    settings.axis = stcGraphicSettings::kAxisY;
    view->applyDisplayParameters(settings, true);
    EXPECT_EQ(title().rfind("Region[0] " + element + " XZ[" + ka1 + "]", 0), 0u) << title();
    EXPECT_EQ(view->bitmap.getWidth(), p.numberLayersX);
    EXPECT_EQ(view->bitmap.getHeight(), p.numberLayersZ);
    EXPECT_EQ(caption(IDC_SV_LINE), "Y[" + ka1 + "]");

    // Without absorption: generated X-rays by shell, and the captions name the shell.
    click(IDC_SV_ABSORPTION);
    EXPECT_EQ(caption(IDC_SV_LINE_PLANE), "XZ[Shell K]");
    EXPECT_EQ(caption(IDC_SV_LINE), "Y[Shell K]");
    EXPECT_EQ(title().rfind("Region[0] " + element + " XZ[Shell K] {", 0), 0u) << title();
    EXPECT_TRUE(hasDrawing(view->bitmap));
    click(IDC_SV_ABSORPTION);

    // The lock moves a line's plane twin with it; without the lock they part.
    scroll(IDC_SV_LINE_BAR, SB_LINEDOWN);
    EXPECT_EQ(view->getCurrentGraph(), IDC_SV_LINE);
    EXPECT_EQ(title(), "Region[0] " + element + " PhiRoY[" + graphLineName(1) + "]");
    EXPECT_TRUE(hasDrawing(view->bitmap));
    EXPECT_EQ(view->getSelection(IDC_SV_LINE_PLANE_BAR), 1);
    EXPECT_EQ(caption(IDC_SV_LINE_PLANE), std::string("XZ[") + graphLineName(1) + "]");
    click(IDC_SV_PHIRO_LOCK);
    scroll(IDC_SV_LINE_BAR, SB_LINEDOWN);
    EXPECT_EQ(view->getSelection(IDC_SV_LINE_BAR), 2);
    EXPECT_EQ(view->getSelection(IDC_SV_LINE_PLANE_BAR), 1);
}

// Drawing times of every graph on a run of the example set (128 voxels a side), run by
// `make gui-bench` (figures, not tests: a loaded machine changes them). QUILLON_EXAMPLE_SET names
// the example's .sim file.
class SpectrumViewMeasure : public SpectrumViewLevelOneTest {};

TEST_F(SpectrumViewMeasure, DISABLED_DrawingEveryGraphOfTheExample) {
    const char* example = std::getenv("QUILLON_EXAMPLE_SET");
    if (example == nullptr || *example == '\0') GTEST_SKIP() << "QUILLON_EXAMPLE_SET is not set";
    {
        guitest::FileNameAnswers answers({std::string(example)});
        guitest::DialogAnswerer answerer;
        ASSERT_TRUE(main->readSimulationFile());
    }
    SimulationParameters& p = worker->simulation.simulationParameters;
    p.setBaseFilename(folder.base("example"));
    EXPECT_TRUE(guitest::pumpPosted());
    {
        guitest::DialogAnswerer answerer;  // a memory warning, should the estimate ask
        main->runSpectrumSimulation();
        ASSERT_TRUE(guitest::pumpUntil([&] { return view->isBound(); }, 600000));
    }
    std::printf("%u electrons, %d x %d x %d voxels, %d windows\n", p.numberElectrons.load(), p.numberLayersX,
                p.numberLayersY, p.numberLayersZ, p.numberEnergyWindows);

    double slowest_s = 0.0;
    std::string slowestName;
    // One draw: the command, then the image window's paint.
    const auto measure = [&](const std::string& name, const std::function<void()>& draw) {
        const long long start = qelTimer::readCounter();
        draw();
        if (view->getImageWindow() != nullptr) UpdateWindow(view->getImageWindow()->getWindow());
        const double elapsed_s =
            static_cast<double>(qelTimer::readCounter() - start) * qelTimer::getSecondsPerTick();
        std::printf("%-32s %6.3f s  %s\n", name.c_str(), elapsed_s, title().c_str());
        if (elapsed_s > slowest_s) {
            slowest_s = elapsed_s;
            slowestName = name;
        }
        guitest::pumpPending();
    };
    const auto everyGraph = [&](const std::string& pass) {
        for (int id : {IDC_SV_ELECTRON_SINK, IDC_SV_ENERGY_SINK}) {
            const int bar = id == IDC_SV_ELECTRON_SINK ? IDC_SV_ELECTRON_SINK_BAR : IDC_SV_ENERGY_SINK_BAR;
            measure(pass + caption(id), [&] { click(id); });
            for (int face = 1; face < 6; ++face)
                measure(pass + "  face " + std::to_string(face), [&] { scroll(bar, SB_LINEDOWN); });
            scroll(bar, SB_LINEDOWN);
        }
        measure(pass + caption(IDC_SV_FIELD), [&] { click(IDC_SV_FIELD); });
        for (int image = 1; image < 5; ++image)
            measure(pass + "  detector image " + std::to_string(image),
                    [&] { scroll(IDC_SV_FIELD_BAR, SB_LINEDOWN); });
        scroll(IDC_SV_FIELD_BAR, SB_LINEDOWN);
        for (int id : {IDC_SV_ENERGY_PROFILE, IDC_SV_ENERGY_LAYER, IDC_SV_ENERGY_TOTAL, IDC_SV_REGION_SPECTRA,
                       IDC_SV_ATOM_SPECTRA, IDC_SV_SPECIMEN_SPECTRA, IDC_SV_CONTINUUM, IDC_SV_LINE,
                       IDC_SV_CONTINUUM_PLANE, IDC_SV_LINE_PLANE})
            measure(pass + caption(id), [&] { click(id); });
        measure(pass + "layer 64", [&] {
            view->getSelector(IDC_SV_LAYER_BAR).setPos(64, TRUE);
            click(IDC_SV_ENERGY_LAYER);
        });
        click(IDC_SV_EDS_SPECTRA);
        for (int id : {IDC_SV_REGION_SPECTRA, IDC_SV_SPECIMEN_SPECTRA})
            measure(pass + "EDS " + caption(id), [&] { click(id); });
        click(IDC_SV_EDS_SPECTRA);
    };
    everyGraph("");
    // Every graph again with the logarithms and the global scale, along X and in plane YZ, and at
    // half the definition (the resampled images).
    stcGraphicSettings settings = *view;
    settings.axis = stcGraphicSettings::kAxisX;
    settings.plane = stcGraphicSettings::kPlaneYZ;
    view->applyDisplayParameters(settings, true);
    for (int id : {IDC_SV_ELECTRON_SINK, IDC_SV_FIELD, IDC_SV_ENERGY_PROFILE, IDC_SV_ENERGY_LAYER,
                   IDC_SV_ENERGY_TOTAL, IDC_SV_REGION_SPECTRA, IDC_SV_SPECIMEN_SPECTRA, IDC_SV_CONTINUUM,
                   IDC_SV_LINE, IDC_SV_CONTINUUM_PLANE, IDC_SV_LINE_PLANE}) {
        click(id);
        settings = *view;
        settings.log = 1 - settings.log;
        settings.scale = 1;
        settings.definition = 64;
        measure("log, scale, half definition: " + caption(id),
                [&] { view->applyDisplayParameters(settings, false); });
    }
    std::printf("Slowest: %s, %.3f s\n", slowestName.c_str(), slowest_s);
    EXPECT_LT(slowest_s, 0.5);
}

}  // namespace
