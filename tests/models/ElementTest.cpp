/*
 * Tests the element table. findElementIndex turns a symbol, a name prefix or a decimal atomic
 * number into a zero-based index, or -1 when nothing matches. The getters take an atomic number
 * and return the symbol, name, density and weight, or an empty or zero result outside the table.
 * Both find overloads run the same case table.
 */
#include <gtest/gtest.h>

#include <string>

#include "models/Element.h"

namespace {

// One lookup case: the text, and the zero-based index it must give, with -1 for no match.
struct FindCase {
    const char* text;
    int expectedIndex;
};

// A text equal to a symbol wins even when longer symbols begin with it; otherwise a prefix must
// fit a single element. A number gives the index number minus one, and leading zeros never count
// toward overflow.
const FindCase kFindCases[] = {
    {"H", 0},            // five symbols begin with H, one equals it
    {"Cu", 28},          //
    {"cu", -1},          // case matters, and no name begins with "cu"
    {"X", 53},           // the only symbol beginning with X
    {"C", 5},            // ten symbols begin with C
    {"A", -1},           // several symbols begin with A, none equals it
    {"Z", -1},           // "Zn" and "Zr"
    {"Zi", -1},          // "Zinc" and "Zirconium"
    {"Zir", 39},         //
    {"Iron", 25},        //
    {"Tin", 49},         //
    {"Copp", 28},        //
    {"Sil", -1},         // "Silicon" and "Silver"
    {"Silv", 46},        //
    {"Pro", -1},         // "Prometheum" and "Protactinium"
    {"Pm", 60},          //
    {"Prometheum", 60},  //
    {"Curium", 95},      //
    {"Curiums", -1},     // longer than every entry
    {"29", 28},          //
    {"096", 95},         // leading zeros are allowed
    {"1", 0},            //
    {"0", -1},           //
    {"97", -1},          //
    {"000000000000000000000000000001", 0},
    {"123456789012345678901234567890", -1},  // far beyond any integer type
    {"Fe3", -1},                             // letters and digits mixed
    {" Fe", -1},                             //
    {"Fe ", -1},                             //
    {"+5", -1},                              //
    {"-5", -1},                              //
    {"2.0", -1},                             //
    {"", -1},                                //
};

// The std::string overload must agree with the C-string one. Its embedded-NUL case shows that it
// reads the whole length, since plain "Fe" would give 25.
TEST(Element, FindElementIndex) {
    for (const FindCase& c : kFindCases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        EXPECT_EQ(findElementIndex(c.text), c.expectedIndex);
        EXPECT_EQ(findElementIndex(std::string(c.text)), c.expectedIndex);
    }
    EXPECT_EQ(findElementIndex(nullptr), -1);
    EXPECT_EQ(findElementIndex(std::string("Fe\0", 3)), -1);
}

// Each element must come back alike from its own symbol, its full name and its number.
TEST(Element, EverySymbolNameAndNumberFindsItsElement) {
    for (int z = 1; z <= kNumberOfElements; ++z) {
        SCOPED_TRACE(z);
        EXPECT_EQ(findElementIndex(getElementSymbol(z)), z - 1);
        EXPECT_EQ(findElementIndex(getElementName(z)), z - 1);
        EXPECT_EQ(findElementIndex(std::to_string(z)), z - 1);
    }
}

// The getters take the atomic number, not the index: 29 is copper. Equal densities, as for 27 and
// 28, are allowed.
TEST(Element, LookUpsByAtomicNumber) {
    EXPECT_EQ(getElementSymbol(96), "Cm");
    EXPECT_EQ(getElementName(96), "Curium");
    EXPECT_EQ(getMassDensity_g_cm3(96), 13.511);
    EXPECT_EQ(getAtomicWeight_g_mol(96), 247.0);
    EXPECT_EQ(getElementSymbol(1), "H");
    EXPECT_EQ(getElementName(13), "Aluminium");
    EXPECT_EQ(getElementName(61), "Prometheum");
    EXPECT_EQ(getMassDensity_g_cm3(29), 8.96);
    EXPECT_EQ(getAtomicWeight_g_mol(29), 63.55);
    EXPECT_EQ(getMassDensity_g_cm3(27), getMassDensity_g_cm3(28));
    EXPECT_EQ(getMassDensity_g_cm3(74), getMassDensity_g_cm3(79));

    for (int z : {-1, 0, 97, 1000}) {
        SCOPED_TRACE(z);
        EXPECT_FALSE(isValidAtomicNumber(z));
        EXPECT_EQ(getMassDensity_g_cm3(z), 0.0);
        EXPECT_EQ(getAtomicWeight_g_mol(z), 0.0);
        EXPECT_EQ(getElementSymbol(z), "");
        EXPECT_EQ(getElementName(z), "");
    }
    for (int z = 1; z <= kNumberOfElements; ++z) {
        EXPECT_TRUE(isValidAtomicNumber(z));
        EXPECT_GT(getMassDensity_g_cm3(z), 0.0) << z;
        EXPECT_GT(getAtomicWeight_g_mol(z), 0.0) << z;
    }
}

// The same number gives the same address, and every out-of-range number shares one empty text. The
// lists hold Curium last, then a null marker.
TEST(Element, TextsAreSharedAndListsEndWithAMarker) {
    EXPECT_EQ(&getElementSymbol(26), &getElementSymbol(26));
    EXPECT_EQ(&getElementName(0), &getElementName(97));
    for (int i = 0; i < kNumberOfElements; ++i) {
        ASSERT_NE(elementSymbolList[i], nullptr);
        ASSERT_NE(elementNameList[i], nullptr);
        EXPECT_EQ(getElementSymbol(i + 1), elementSymbolList[i]);
        EXPECT_EQ(getElementName(i + 1), elementNameList[i]);
    }
    EXPECT_STREQ(elementSymbolList[95], "Cm");
    EXPECT_EQ(elementSymbolList[96], nullptr);
    EXPECT_EQ(elementNameList[96], nullptr);
}

}  // namespace
