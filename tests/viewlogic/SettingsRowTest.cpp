// The description of a settings row: the text of its cell, the field it reaches, its unit.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "PhysicalConstants.h"
#include "viewlogic/SettingsRow.h"

namespace {

const char* const kNames[] = {"Copy", "Linear", "Spline", nullptr};

TEST(SettingsRowTest, CellTextOfEachFormat) {
    struct Case {
        RowFormat format;
        double shown;
        const char* text;
    };
    const Case cases[] = {
        {RowFormat::kFifteenDigits, 0.30517578125, "0.30517578125"},
        {RowFormat::kFifteenDigits, 1e12, "1000000000000"},
        {RowFormat::kFifteenDigits, -12.5, "-12.5"},
        // The float of the value, not the value: 0.1 as a float is 0.100000001.
        {RowFormat::kSevenDecimals, 0.1, "0.1000000"},
        {RowFormat::kSevenDecimals, 20.0, "20.0000000"},
        {RowFormat::kSevenDecimals, 1.0 / 3.0, "0.3333333"},
        // An angle through a factor of 11 digits: its rounding error is not shown.
        {RowFormat::kElevenDigits, 50.0000000000274, "50"},
        {RowFormat::kElevenDigits, 0.123456789012345, "0.12345678901"},
        {RowFormat::kSigned, -5.0, "-5"},
        {RowFormat::kSigned, 100000.0, "100000"},
        {RowFormat::kUnsigned, 4000000000.0, "4000000000"},
        {RowFormat::kName, 2.0, "Spline"},
        {RowFormat::kName, 0.0, "Copy"},
        // A number that no name describes (a file can hold one) is shown as a number, or not at all.
        {RowFormat::kName, 3.0, "Unknown (3)"},
        {RowFormat::kName, -1.0, "Unknown (-1)"},
        {RowFormat::kNameOrBlank, 1.0, "Linear"},
        {RowFormat::kNameOrBlank, 3.0, ""},
        {RowFormat::kNameOrBlank, -1.0, ""},
        {RowFormat::kNone, 7.0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatRowValue(c.format, c.shown, kNames), c.text)
            << static_cast<int>(c.format) << " " << c.shown;
    EXPECT_EQ(formatRowValue(RowFormat::kName, 0.0, nullptr), "Unknown (0)");
}

struct Inner {
    double angle_rad = 0.5;
};

struct Edited {
    Inner inner;
    std::int32_t layers = 64;
    std::uint32_t photons = 10000;
    RelaxedAtomic<std::uint32_t> electrons{1000u};
    ModelChoice model{1, 0, 2};
    std::string name = "run";
    double width_eV = 5.0;
    double getWidth() const { return width_eV; }
    void setWidth(double width) { width_eV = width * 2.0; }
};

using Row = SettingsRow<Edited>;

TEST(SettingsRowTest, FieldsOfEveryKindAreReadAndWritten) {
    const RowField<Edited> angle = [](auto& e) -> auto& {
        return e.inner.angle_rad;
    };
    const RowField<Edited> layers = [](auto& e) -> auto& {
        return e.layers;
    };
    const RowField<Edited> photons = [](auto& e) -> auto& {
        return e.photons;
    };
    const RowField<Edited> electrons = [](auto& e) -> auto& {
        return e.electrons;
    };
    const RowField<Edited> model = [](auto& e) -> auto& {
        return e.model;
    };
    const RowField<Edited> width{[](const Edited& e) { return e.getWidth(); },
                                 [](Edited& e, double value) { e.setWidth(value); }};
    Edited edited;
    const Edited& shown = edited;
    EXPECT_EQ(angle.number(shown), 0.5);
    EXPECT_EQ(layers.number(shown), 64.0);
    EXPECT_EQ(photons.number(shown), 10000.0);
    EXPECT_EQ(electrons.number(shown), 1000.0);
    EXPECT_EQ(model.number(shown), 1.0);
    EXPECT_EQ(width.number(shown), 5.0);

    angle.setNumber(edited, -0.25);
    layers.setNumber(edited, 100000.0);
    photons.setNumber(edited, 4000000000.0);
    electrons.setNumber(edited, 7.0);
    width.setNumber(edited, 3.0);
    EXPECT_EQ(edited.inner.angle_rad, -0.25);
    EXPECT_EQ(edited.layers, 100000);
    EXPECT_EQ(edited.photons, 4000000000u);
    EXPECT_EQ(edited.electrons.load(), 7u);
    // The setter is the object's own: it may do more than store.
    EXPECT_EQ(edited.width_eV, 6.0);
    // A model choice takes only a number of its family.
    model.setNumber(edited, 2.0);
    EXPECT_EQ(edited.model.getModel(), 2);
    model.setNumber(edited, 3.0);
    EXPECT_EQ(edited.model.getModel(), 2);
    // Only the reached field changes.
    EXPECT_EQ(edited.name, "run");
}

TEST(SettingsRowTest, RowsOfEachKind) {
    const Row rows[] = {
        Row::header("Electron Beam"),
        Row::text(
            "Output File", "Results file name", [](auto& e) -> auto& { return e.name; }),
        Row::integer(
            "Layers", "Number of layers", RowFormat::kSigned, closedRange(1, 100000), "layers",
            [](auto& e) -> auto& { return e.layers; }),
        Row::real(
            "Angle (deg)", "Beam angle", RowFormat::kSevenDecimals, closedRange(-90.0, 90.0),
            [](auto& e) -> auto& { return e.inner.angle_rad; })
            .shownIn({kDegreesPerRadian, kRadiansPerDegree})
            .named("Beam Angle")
            .withRules(kRestoredAsShown | kEngineRangeText),
        Row::choice(
            "Model", "Model of the run", kNames, [](auto& e) -> auto& { return e.model; }),
        Row::derived(
            "Width (eV)", nullptr, RowFormat::kFifteenDigits, [](auto& e) -> auto& { return e.width_eV; }),
    };
    Edited edited;
    // 0.5 rad is 28.6478898 degrees; the cell shows the float of it.
    const char* const texts[] = {"", "run", "64", "28.6478901", "Linear", "5"};
    const bool editable[] = {false, true, true, true, true, false};
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(rows[i].cellText(edited), texts[i]) << rows[i].label;
        EXPECT_EQ(rows[i].isEditable(), editable[i]) << rows[i].label;
    }
    EXPECT_STREQ(rows[2].warningName(), "Layers");
    EXPECT_STREQ(rows[2].countedUnit, "layers");
    // A warning's unit: what a whole number counts, or the unit the label shows.
    EXPECT_EQ(rows[2].unitName(), "layers");
    EXPECT_EQ(rows[3].unitName(), "deg");
    EXPECT_EQ(rows[1].unitName(), "");
    EXPECT_STREQ(rows[3].warningName(), "Beam Angle");
    EXPECT_TRUE(rows[3].has(kEngineRangeText));
    EXPECT_FALSE(rows[3].has(kAppliedLater));
    EXPECT_FALSE(rows[2].has(kRestoredAsShown));

    rows[1].field.setText(edited, "other");
    EXPECT_EQ(rows[1].cellText(edited), "other");
    // A typed value goes back into the stored unit with the row's own factor.
    rows[3].storeShown(edited, 30.0);
    EXPECT_EQ(edited.inner.angle_rad, 30.0 * kRadiansPerDegree);
}

TEST(SettingsRowTest, UnitsAndShownRanges) {
    // A unit without a factor back divides: the bits of value / factor, not of value x (1 / factor).
    const RowUnit degrees{kDegreesPerRadian, 0.0};
    EXPECT_EQ(degrees.toStored(30.0), 30.0 / kDegreesPerRadian);
    const RowUnit electronVolts{1000.0, 0.0};
    EXPECT_EQ(electronVolts.toStored(3.0), 3.0 / 1000.0);
    EXPECT_EQ(electronVolts.toShown(0.003), 3.0);
    EXPECT_EQ(kSameUnit.toStored(0.1), 0.1);

    // An open bound stays open in the shown unit.
    const ValueRange nanometres = shownRange(aboveRange(0.0, 1e8), 0.1);
    EXPECT_FALSE(nanometres.contains(0.0));
    EXPECT_TRUE(nanometres.contains(1e7));
    EXPECT_FALSE(nanometres.contains(1.0000001e7));
    EXPECT_EQ(nanometres.text(), "(0, 1e+07]");
}

// A whole-number cell takes a text only when all of it is one whole number: the digits a text begins
// with are not a number ("12abc" is not 12, "1e6" not 1).
TEST(SettingsRowTest, WholeNumberTexts) {
    struct Case {
        const char* text;
        WholeNumberText kind;
        double value;  // for kWhole
    };
    const Case cases[] = {
        {"7", WholeNumberText::kWhole, 7.0},
        {" 7 ", WholeNumberText::kWhole, 7.0},
        {"\t+12", WholeNumberText::kWhole, 12.0},
        {"-5", WholeNumberText::kWhole, -5.0},
        {"007", WholeNumberText::kWhole, 7.0},
        {"4294967296", WholeNumberText::kWhole, 4294967296.0},
        // Too large for any count, but a whole number: the range refuses it.
        {"99999999999999999999999", WholeNumberText::kWhole, 1e23},
        {"1e6", WholeNumberText::kNumberNotWhole, 0.0},
        {"2.5", WholeNumberText::kNumberNotWhole, 0.0},
        {"3.", WholeNumberText::kNumberNotWhole, 0.0},
        {"0x10", WholeNumberText::kNumberNotWhole, 0.0},
        {"12abc", WholeNumberText::kNotANumber, 0.0},
        {" 7x", WholeNumberText::kNotANumber, 0.0},
        {"7 7", WholeNumberText::kNotANumber, 0.0},
        {"abc", WholeNumberText::kNotANumber, 0.0},
        {"", WholeNumberText::kNotANumber, 0.0},
        {" ", WholeNumberText::kNotANumber, 0.0},
        {"-", WholeNumberText::kNotANumber, 0.0},
        {"nan", WholeNumberText::kNotANumber, 0.0},
        {"inf", WholeNumberText::kNotANumber, 0.0},
        {"1e999", WholeNumberText::kNotANumber, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        double value = -1.0;
        EXPECT_EQ(readWholeNumberText(c.text, value), c.kind);
        EXPECT_EQ(value, c.kind == WholeNumberText::kWhole ? c.value : -1.0);
    }
    double untouched = -1.0;
    EXPECT_EQ(readWholeNumberText(nullptr, untouched), WholeNumberText::kNotANumber);
}

TEST(SettingsRowTest, WholeNumberRequirementsGiveTheTextTheRangeAndTheUnit) {
    const ValueRange electrons = closedRange(1, 1000000000);
    EXPECT_EQ(wholeNumberRequirement(WholeNumberText::kWhole, "0", electrons, "electrons"),
              "must be in [1, 1000000000] electrons");
    EXPECT_EQ(wholeNumberRequirement(WholeNumberText::kNotANumber, "12abc", electrons, "electrons"),
              "\"12abc\" is not a number; it must be a whole number in [1, 1000000000] electrons");
    EXPECT_EQ(wholeNumberRequirement(WholeNumberText::kNumberNotWhole, "1e6", electrons, "electrons"),
              "\"1e6\" is not a whole number written in digits; it must be a whole number in [1, "
              "1000000000] electrons");
    // No unit: the range alone; a long text is cut.
    EXPECT_EQ(wholeNumberRequirement(WholeNumberText::kWhole, "0", closedRange(1, 100), nullptr),
              "must be in [1, 100]");
    const std::string pasted(200, 'x');
    EXPECT_EQ(wholeNumberRequirement(WholeNumberText::kNotANumber, pasted.c_str(), closedRange(1, 100), ""),
              "\"" + std::string(40, 'x') + "...\" is not a number; it must be a whole number in [1, 100]");
}

// A real-number cell's text that is no number is quoted with the range wanted in the row's unit; the
// unit is the one the label ends with, parentheses inside it kept.
TEST(SettingsRowTest, RealNumberRequirementsGiveTheTextTheRangeAndTheUnit) {
    EXPECT_EQ(realNumberRequirement("abc", "[0.001, 1000]", "keV"),
              "\"abc\" is not a number; it must be a number in [0.001, 1000] keV");
    EXPECT_EQ(realNumberRequirement("", "(0, 0.001]", ""),
              "\"\" is not a number; it must be a number in (0, 0.001]");
    EXPECT_EQ(realNumberRequirement(nullptr, "[1, 2]", "A"),
              "\"\" is not a number; it must be a number in [1, 2] A");
    // A pasted text's control bytes are quoted escaped.
    EXPECT_EQ(realNumberRequirement("\x1b]0;x\x07"
                                    "2\b\r\x7f",
                                    "[1, 2]", "A"),
              "\"\\x1b]0;x\\x072\\x08\\x0d\\x7f\" is not a number; it must be a number in [1, 2] A");

    struct Case {
        const char* label;
        const char* unit;
    };
    const Case cases[] = {
        {"Energy (keV)", "keV"},
        {"Beta max (Amp/(cm2 sr))", "Amp/(cm2 sr)"},
        {"Beam Energy End (KeV)", "KeV"},
        {"Surface Quality Factor", ""},
        {"Angle (deg) of tilt", ""},
        {"Broken)", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(labelUnit(c.label), c.unit) << c.label;
    EXPECT_EQ(labelUnit(nullptr), "");
}

}  // namespace
