// Every real-number cell of the settings dialogs takes only a text that is wholly one finite number:
// letters, an overflow, "nan" and an empty text each bring a warning and the old value back. The
// warning of a row-table cell quotes the text, says it is not a number and gives the range in the
// row's unit.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/SettingsDialogTestSupport.h"
#include "dialogs/qelBrightnessDlg.h"
#include "dialogs/qelMicroscopeDlg.h"
#include "dialogs/qelNormalDlg.h"
#include "dialogs/qelSimulationDlg.h"
#include "dialogs/qelSpecimenDlg.h"
#include "framework/FrameworkTestSupport.h"
#include "framework/GuiTestSupport.h"
#include "geometry/qelVolumeConvex.h"

namespace {

const char* const kNotNumbers[] = {"abc", "1e999", "nan", "", "12abc"};
// Typed with the keyboard's characters: fullwidth digits around a dot, which a narrow editor turned
// into the look-alike number 0.5 of the legacy code page.
const char* const kTypedNotNumbers[] = {"\xef\xbc\x90.\xef\xbc\x95"};

struct ListCells {
    const char* list;
    qelListView* view;
    std::vector<int> rows;
    // Per row, the unit its warning ends with ("" for none); none at all: the wording is not checked.
    std::vector<const char*> units = {};
};

// The number a cell shows; the written-back value may use another format than the shown one.
double shownNumber(qelListView& list, int row) {
    double value = 0.0;
    EXPECT_TRUE(parseFiniteDouble(list.getCellText(row, 1), value)) << list.getCellText(row, 1);
    return value;
}

// Each text into each cell: one warning, and the cell shows the number it showed before.
void expectEveryTextRefused(const ListCells& cells, const std::function<std::string()>& stored) {
    for (size_t i = 0; i < cells.rows.size(); ++i) {
        const int row = cells.rows[i];
        std::vector<std::pair<const char*, bool>> texts;  // typed or set
        for (const char* text : kNotNumbers) texts.emplace_back(text, false);
        for (const char* text : kTypedNotNumbers) texts.emplace_back(text, true);
        for (const auto& [text, typed] : texts) {
            SCOPED_TRACE(std::string(cells.list) + " row " + std::to_string(row) + " \"" + text + "\"");
            const double before = shownNumber(*cells.view, row);
            const std::string storedBefore = stored();
            guitest::DialogAnswerer answerer;
            if (typed) {
                settingstest::enterIntoCell(*cells.view, row, 1, settingstest::wideOf(text));
            } else {
                settingstest::editCell(*cells.view, row, text);
            }
            EXPECT_EQ(answerer.boxes().size(), 1u);
            if (!answerer.boxes().empty()) {
                EXPECT_NE(answerer.boxes()[0].caption.find(" Error"), std::string::npos)
                    << answerer.boxes()[0].caption;
                if (i < cells.units.size()) {
                    const std::string& box = answerer.boxes()[0].text;
                    const std::string says =
                        std::string("\"") + text + "\" is not a number; it must be a number in ";
                    const std::string unit = cells.units[i];
                    EXPECT_NE(box.find(says), std::string::npos) << box;
                    const char last = unit.empty() ? box.back() : box[box.size() - unit.size() - 2];
                    EXPECT_TRUE(last == ']' || last == ')') << box;
                    EXPECT_EQ(box.compare(box.size() - unit.size(), unit.size(), unit), 0) << box;
                }
            }
            EXPECT_FLOAT_EQ(shownNumber(*cells.view, row), before);
            EXPECT_EQ(stored(), storedBefore);
        }
    }
}

std::string describe(const Microscope& m) {
    return std::to_string(m.incidentEnergy_keV) + " " + std::to_string(m.spotDiameter_A) + " " +
           std::to_string(m.acquisitionTime_s) + " " + std::to_string(m.beamPosition.x) + " " +
           std::to_string(m.beamAngles.first) + " " + std::to_string(m.detector.takeOffAngle_rad) + " " +
           std::to_string(m.detector.brightFieldRange_rad[0]);
}

TEST(RealNumberCells, MicroscopeBrightnessAndNormal) {
    Microscope microscope;
    microscope.update();
    auto dialog = settingstest::openModeless<qelMicroscopeDlg>(createMicroscopeDlg, microscope);
    ASSERT_TRUE(dialog.isOpen());
    expectEveryTextRefused(
        {"microscope", &dialog->getList(), {1, 3, 5, 7, 30}, {"keV", "nm", "nm", "deg", "rad"}},
        [&] { return describe(*dialog); });

    Brightness brightness;
    auto bright = settingstest::openModeless<qelBrightnessDlg>(createBrightnessDlg, brightness, 0);
    ASSERT_TRUE(bright.isOpen());
    expectEveryTextRefused({"brightness",
                            &bright->getList(),
                            {qelBrightnessDlg::kRowBetaMax, qelBrightnessDlg::kRowBeamEnergy,
                             qelBrightnessDlg::kRowCurrent, qelBrightnessDlg::kRowDiameter},
                            {"Amp/(cm2 sr)", "KeV", "Amp", "A"}},
                           [&] {
                               return std::to_string(bright->beamEnergy_keV) + " " +
                                      std::to_string(bright->beamCurrent_A) + " " +
                                      std::to_string(bright->beamDiameter_cm);
                           });

    qelStatNormal spot;
    spot.mean = 0.0;
    spot.standardDeviation = 3.0;
    spot.maximum = 0.1329807601338109;
    settingstest::Modeless<qelNormalDlg> normal([&](qelDialog** cell) {
        createNormalDlg(fwtest::instance(), nullptr, cell, 0, &spot, 10.0, 0.0, 0);
    });
    ASSERT_TRUE(normal.isOpen());
    expectEveryTextRefused(
        {"normal", &normal->getList(), {qelNormalDlg::kRowMean, qelNormalDlg::kRowStandardDeviation}},
        [&] { return std::to_string(normal->mean) + " " + std::to_string(normal->standardDeviation); });
}

TEST(RealNumberCells, SimulationAndSpecimen) {
    SimulationParameters parameters;
    parameters.setMaximumEnergy_keV(20.0);
    parameters.setEnergyChannelWidth_eV(5.0);
    auto simulation = settingstest::openModeless<qelSimulationDlg>(createSimulationDlg, parameters);
    ASSERT_TRUE(simulation.isOpen());
    expectEveryTextRefused({"simulation", &simulation->getList(), {7}, {"eV"}},
                           [&] { return std::to_string(simulation->getEnergyChannelWidth_eV()); });

    Specimen specimen;
    specimen.getRegion(0).addElement(29, 1.0);
    specimen.getRegion(0).setUseUserDensity(true);
    specimen.getRegion(0).setUserDensity_g_cm3(8.9);
    auto dialog = settingstest::openModeless<qelSpecimenDlg>(createSpecimenDlg, specimen);
    ASSERT_TRUE(dialog.isOpen());
    const auto region = [&] {
        const Region& r = dialog->getRegion(0);
        stcPoint lower, upper;
        r.getVolume().getBoundingBox(lower, upper);
        return std::to_string(r.getUserDensity_g_cm3()) + " " + std::to_string(lower.x) + " " +
               std::to_string(upper.z) + " " + std::to_string(r.getAtom(0).getMassFraction());
    };
    expectEveryTextRefused({"region", &dialog->getRegionList(), {qelSpecimenDlg::kRowUserDensity, 6, 11}},
                           region);
    expectEveryTextRefused({"composition", &dialog->getElementsList(), {0}}, region);
}

}  // namespace
