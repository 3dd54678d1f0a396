// The Specimen Settings dialog's rules for a region's mass fractions: all elements alike, and the
// selected elements alike in what the others leave.
#include <gtest/gtest.h>

#include <vector>

#include "geometry/Region.h"
#include "results/Specimen.h"
#include "viewlogic/SpecimenComposition.h"

namespace {

// Region 0 of a specimen, holding the elements (in ascending atomic number) with their fractions.
struct Composition {
    Specimen specimen;
    Region& region;

    Composition(const std::vector<int>& elements, const std::vector<double>& fractions)
        : region(specimen.getRegion(0)) {
        for (size_t i = 0; i < elements.size(); ++i) region.addElement(elements[i], fractions[i]);
    }
    std::vector<double> fractions() const {
        std::vector<double> values;
        for (int i = 0; i < region.getNumberOfAtoms(); ++i)
            values.push_back(region.getAtom(i).getMassFraction());
        return values;
    }
};

TEST(SpecimenComposition, EqualFractionsGiveEveryElementOneShare) {
    const struct {
        std::vector<int> elements;
        std::vector<double> before;
        std::vector<double> after;
    } cases[] = {
        {{}, {}, {}},
        {{29}, {0.25}, {1.0}},
        {{14, 26, 79}, {0.0, 0.9, 0.6}, {1.0 / 3, 1.0 / 3, 1.0 / 3}},
        {{6, 8, 14, 26}, {0.1, 0.2, 0.3, 0.4}, {0.25, 0.25, 0.25, 0.25}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.elements.size());
        Composition composition(c.elements, c.before);
        setEqualMassFractions(composition.region);
        EXPECT_EQ(composition.fractions(), c.after);
    }
}

TEST(SpecimenComposition, SelectedElementsShareWhatTheOthersLeave) {
    const struct {
        const char* name;
        std::vector<double> before;  // of silicon, iron, copper, gold
        std::vector<int> rows;
        std::vector<int> changed;
        std::vector<double> after;
        bool nothingLeft;
    } cases[] = {
        {"nothing selected", {0.1, 0.2, 0.3, 0.4}, {}, {}, {0.1, 0.2, 0.3, 0.4}, false},
        {"one takes the rest", {0.1, 0.2, 0.3, 0.0}, {3}, {3}, {0.1, 0.2, 0.3, 1.0 - 0.6}, false},
        {"two share the rest", {0.5, 0.0, 0.0, 0.3}, {1, 2}, {1, 2}, {0.5, 0.1, 0.1, 0.3}, false},
        {"their own fractions do not count",
         {0.2, 0.9, 0.9, 0.3},
         {1, 2},
         {1, 2},
         {0.2, 0.25, 0.25, 0.3},
         false},
        // Nothing is left: a share of 0 or below is no mass fraction, and the region stays as it was.
        {"the others hold more than 1", {0.6, 0.7, 0.1, 0.0}, {2, 3}, {}, {0.6, 0.7, 0.1, 0.0}, true},
        {"the others hold exactly 1", {0.0, 1.0, 0.0, 0.0}, {2}, {}, {0.0, 1.0, 0.0, 0.0}, true},
        // The last bit below 1 is still something to share.
        {"a trace is left",
         {0.0, 0.9999999999999999, 0.5, 0.0},
         {2, 3},
         {2, 3},
         {0.0, 0.9999999999999999, 0x1p-54, 0x1p-54},
         false},
        {"all selected: equal shares",
         {0.7, 0.1, 0.1, 0.1},
         {0, 1, 2, 3},
         {0, 1, 2, 3},
         {0.25, 0.25, 0.25, 0.25},
         false},
        // The empty row below the elements, often selected with them, is no atom.
        {"the empty row is passed over",
         {0.4, 0.0, 0.2, 0.0},
         {1, 3, 4},
         {1, 3},
         {0.4, 0.2, 0.2, 0.2},
         false},
        {"only the empty row", {0.4, 0.0, 0.2, 0.0}, {4}, {}, {0.4, 0.0, 0.2, 0.0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Composition composition({14, 26, 29, 79}, c.before);
        const RemainderShare share = shareRemainderAmongSelected(composition.region, c.rows);
        EXPECT_EQ(share.changed, c.changed);
        EXPECT_EQ(share.nothingLeft, c.nothingLeft);
        const std::vector<double> after = composition.fractions();
        ASSERT_EQ(after.size(), c.after.size());
        for (size_t i = 0; i < after.size(); ++i) EXPECT_NEAR(after[i], c.after[i], 1e-12 * c.after[i]) << i;
    }
}

}  // namespace
