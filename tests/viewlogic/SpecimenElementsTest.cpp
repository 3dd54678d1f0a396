// The specimen's atoms grouped by element: one group per symbol in order of first appearance, and
// atoms resolved only while the specimen still holds them.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "results/Specimen.h"
#include "viewlogic/SpecimenElements.h"

namespace {

TEST(SpecimenElements, OneGroupPerSymbolInOrderOfFirstAppearance) {
    // (region, atomic number) in the order they are added.
    const std::pair<int, int> added[] = {{0, 14}, {1, 79}, {1, 14}, {2, 29}};
    Specimen specimen;
    specimen.addRegions(2);
    for (const auto& [region, z] : added) specimen.getRegion(region).addElement(z, 0.5);
    // A region keeps its atoms in order of atomic number: region 1 holds silicon, then gold.
    const std::vector<ElementAtoms> groups = groupAtomsByElement(specimen);
    const struct {
        const char* name;
        const char* symbol;
        std::vector<std::pair<int, int>> atoms;
    } expected[] = {
        {"Silicon", "Si", {{0, 0}, {1, 0}}}, {"Gold", "Au", {{1, 1}}}, {"Copper", "Cu", {{2, 0}}}};
    ASSERT_EQ(groups.size(), 3u);
    for (size_t g = 0; g < groups.size(); ++g) {
        SCOPED_TRACE(expected[g].name);
        EXPECT_EQ(groups[g].name, expected[g].name);
        EXPECT_EQ(groups[g].symbol, expected[g].symbol);
        std::vector<std::pair<int, int>> atoms;
        for (const ElementAtoms::AtomSlot& slot : groups[g].atoms) atoms.emplace_back(slot.region, slot.atom);
        EXPECT_EQ(atoms, expected[g].atoms);
        for (const ElementAtoms::AtomSlot& slot : groups[g].atoms)
            EXPECT_EQ(ElementAtoms::findAtom(specimen, slot),
                      &specimen.getRegion(slot.region).getAtom(slot.atom));
    }

    Specimen empty;
    EXPECT_TRUE(groupAtomsByElement(empty).empty());
}

TEST(SpecimenElements, SlotsTheSpecimenNoLongerHoldsResolveToNothing) {
    Specimen specimen;
    specimen.addRegions(1);
    specimen.getRegion(0).addElement(14, 1.0);
    specimen.getRegion(1).addElement(29, 1.0);
    const ElementAtoms::AtomSlot slots[] = {{2, 0}, {1, 1}, {-1, 0}, {0, -1}};
    for (const ElementAtoms::AtomSlot& slot : slots) {
        SCOPED_TRACE(std::to_string(slot.region) + ", " + std::to_string(slot.atom));
        EXPECT_EQ(ElementAtoms::findAtom(specimen, slot), nullptr);
    }
    EXPECT_NE(ElementAtoms::findAtom(specimen, {1, 0}), nullptr);
}

}  // namespace
