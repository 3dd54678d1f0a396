#include "models/Element.h"

#include <array>
#include <cstddef>
#include <cstring>

namespace {

struct ElementProperties {
    double massDensity_g_cm3;
    double atomicWeight_g_mol;
};

// Indexed by Z - 1.
constexpr ElementProperties kElementProperties[kNumberOfElements] = {
    {0.071, 1.008},   // H
    {0.126, 4.003},   // He
    {0.53, 6.94},     // Li
    {1.85, 9.01},     // Be
    {2.34, 10.81},    // B
    {2.26, 12.01},    // C
    {0.81, 14.01},    // N
    {1.14, 16.0},     // O
    {1.505, 19.0},    // F
    {1.2, 20.18},     // Ne
    {0.97, 22.99},    // Na
    {1.74, 24.31},    // Mg
    {2.7, 26.98},     // Al
    {2.33, 28.09},    // Si
    {1.82, 30.97},    // P
    {2.07, 32.06},    // S
    {1.56, 35.45},    // Cl
    {1.4, 39.95},     // Ar
    {0.86, 39.1},     // K
    {1.55, 40.08},    // Ca
    {3.0, 44.96},     // Sc
    {4.51, 47.9},     // Ti
    {6.1, 50.94},     // V
    {7.19, 52.0},     // Cr
    {7.43, 54.94},    // Mn
    {7.86, 55.85},    // Fe
    {8.9, 58.93},     // Co
    {8.9, 58.71},     // Ni
    {8.96, 63.55},    // Cu
    {7.14, 65.37},    // Zn
    {5.91, 69.72},    // Ga
    {5.32, 72.59},    // Ge
    {5.72, 74.92},    // As
    {4.79, 78.96},    // Se
    {3.12, 79.9},     // Br
    {2.6, 83.8},      // Kr
    {1.53, 85.47},    // Rb
    {2.6, 87.62},     // Sr
    {4.47, 88.91},    // Y
    {6.49, 91.22},    // Zr
    {8.4, 92.91},     // Nb
    {10.2, 95.94},    // Mo
    {11.5, 98.91},    // Tc
    {12.2, 101.07},   // Ru
    {12.4, 102.91},   // Rh
    {12.0, 106.4},    // Pd
    {10.5, 107.87},   // Ag
    {8.65, 112.4},    // Cd
    {7.31, 114.82},   // In
    {7.3, 118.69},    // Sn
    {6.62, 121.75},   // Sb
    {6.24, 127.6},    // Te
    {4.94, 126.9},    // I
    {3.06, 131.3},    // Xe
    {1.9, 132.9},     // Cs
    {3.5, 137.34},    // Ba
    {6.17, 138.91},   // La
    {6.67, 140.12},   // Ce
    {6.77, 140.91},   // Pr
    {7.0, 144.24},    // Nd
    {7.26, 145.0},    // Pm
    {7.54, 150.35},   // Sm
    {5.26, 151.96},   // Eu
    {7.89, 157.25},   // Gd
    {8.27, 158.92},   // Tb
    {8.54, 162.5},    // Dy
    {8.8, 164.93},    // Ho
    {9.05, 167.26},   // Er
    {9.33, 168.93},   // Tm
    {6.98, 173.04},   // Yb
    {9.84, 174.97},   // Lu
    {13.1, 178.49},   // Hf
    {16.6, 180.95},   // Ta
    {19.3, 183.95},   // W
    {21.0, 186.2},    // Re
    {22.6, 190.2},    // Os
    {22.5, 192.2},    // Ir
    {21.4, 195.09},   // Pt
    {19.3, 196.97},   // Au
    {13.6, 200.59},   // Hg
    {11.85, 204.37},  // Tl
    {11.4, 207.19},   // Pb
    {9.8, 208.98},    // Bi
    {9.2, 209.0},     // Po
    {7.0, 210.0},     // At
    {9.91, 222.0},    // Rn
    {2.44, 223.0},    // Fr
    {5.0, 226.0},     // Ra
    {10.07, 227.0},   // Ac
    {11.7, 232.0},    // Th
    {15.4, 231.0},    // Pa
    {18.9, 238.0},    // U
    {20.4, 237.0},    // Np
    {19.8, 244.0},    // Pu
    {13.6, 243.0},    // Am
    {13.511, 247.0},  // Cm
};

}  // namespace

const char* const elementSymbolList[kNumberOfElements + 1] = {
    "H",  "He", "Li", "Be", "B",  "C",  "N",  "O",  "F",  "Ne", "Na", "Mg",   "Al", "Si", "P",  "S",  "Cl",
    "Ar", "K",  "Ca", "Sc", "Ti", "V",  "Cr", "Mn", "Fe", "Co", "Ni", "Cu",   "Zn", "Ga", "Ge", "As", "Se",
    "Br", "Kr", "Rb", "Sr", "Y",  "Zr", "Nb", "Mo", "Tc", "Ru", "Rh", "Pd",   "Ag", "Cd", "In", "Sn", "Sb",
    "Te", "I",  "Xe", "Cs", "Ba", "La", "Ce", "Pr", "Nd", "Pm", "Sm", "Eu",   "Gd", "Tb", "Dy", "Ho", "Er",
    "Tm", "Yb", "Lu", "Hf", "Ta", "W",  "Re", "Os", "Ir", "Pt", "Au", "Hg",   "Tl", "Pb", "Bi", "Po", "At",
    "Rn", "Fr", "Ra", "Ac", "Th", "Pa", "U",  "Np", "Pu", "Am", "Cm", nullptr};

const char* const elementNameList[kNumberOfElements + 1] = {
    "Hydrogen",   "Helium",    "Lithium",      "Beryllium", "Boron",      "Carbon",    "Nitrogen",
    "Oxygen",     "Fluorine",  "Neon",         "Sodium",    "Magnesium",  "Aluminium", "Silicon",
    "Phosphorus", "Sulfur",    "Chlorine",     "Argon",     "Potassium",  "Calcium",   "Scandium",
    "Titanium",   "Vanadium",  "Chromium",     "Manganese", "Iron",       "Cobalt",    "Nickel",
    "Copper",     "Zinc",      "Gallium",      "Germanium", "Arsenic",    "Selenium",  "Bromine",
    "Krypton",    "Rubidium",  "Strontium",    "Yttrium",   "Zirconium",  "Niobium",   "Molybdenum",
    "Technetium", "Ruthenium", "Rhodium",      "Palladium", "Silver",     "Cadmium",   "Indium",
    "Tin",        "Antimony",  "Tellurium",    "Iodine",    "Xenon",      "Cesium",    "Barium",
    "Lanthanum",  "Cerium",    "Praseodymium", "Neodymium", "Prometheum", "Samarium",  "Europium",
    "Gadolinium", "Terbium",   "Dysprosium",   "Holmium",   "Erbium",     "Thulium",   "Ytterbium",
    "Lutetium",   "Hafnium",   "Tantalum",     "Tungsten",  "Rhenium",    "Osmium",    "Iridium",
    "Platinum",   "Gold",      "Mercury",      "Thallium",  "Lead",       "Bismuth",   "Polonium",
    "Astatine",   "Radon",     "Francium",     "Radium",    "Actinium",   "Thorium",   "Protactinium",
    "Uranium",    "Neptunium", "Plutonium",    "Americium", "Curium",     nullptr};

namespace {

struct ElementTexts {
    std::array<std::string, kNumberOfElements> symbols;
    std::array<std::string, kNumberOfElements> names;
    std::string empty;
};

// Built on first use, so that other static objects may look elements up while the program starts.
const ElementTexts& elementTexts() {
    static const ElementTexts texts = [] {
        ElementTexts t;
        for (int i = 0; i < kNumberOfElements; ++i) {
            t.symbols[static_cast<std::size_t>(i)] = elementSymbolList[i];
            t.names[static_cast<std::size_t>(i)] = elementNameList[i];
        }
        return t;
    }();
    return texts;
}

const std::string& entryOrEmpty(const std::array<std::string, kNumberOfElements>& texts, int atomicNumber,
                                const std::string& empty) {
    const bool valid = atomicNumber >= 1 && atomicNumber <= kNumberOfElements;
    return valid ? texts[static_cast<std::size_t>(atomicNumber - 1)] : empty;
}

bool isAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// Index of the only entry that begins with the text, or of the entry equal to it when several
// begin with it; -1 otherwise.
int findByPrefix(const char* const* list, const char* text, std::size_t length) {
    int count = 0;
    int prefixIndex = -1;
    int equalIndex = -1;
    for (int i = 0; list[i] != nullptr; ++i) {
        const char* entry = list[i];
        if (std::strlen(entry) < length || std::strncmp(entry, text, length) != 0) continue;
        ++count;
        prefixIndex = i;
        if (entry[length] == '\0') equalIndex = i;
    }
    if (count == 1) return prefixIndex;
    return count > 1 ? equalIndex : -1;
}

int findElementIndex(const char* text, std::size_t length) {
    if (length == 0) return -1;
    bool allLetters = true;
    bool allDigits = true;
    for (std::size_t i = 0; i < length; ++i) {
        allLetters = allLetters && isAsciiLetter(text[i]);
        allDigits = allDigits && isAsciiDigit(text[i]);
    }
    if (allLetters) {
        const int index = findByPrefix(elementSymbolList, text, length);
        return index >= 0 ? index : findByPrefix(elementNameList, text, length);
    }
    if (allDigits) {
        // Saturates instead of overflowing, so that any long number is simply out of range.
        long value = 0;
        for (std::size_t i = 0; i < length && value <= kNumberOfElements; ++i)
            value = value * 10 + (text[i] - '0');
        return isValidAtomicNumber(static_cast<int>(value)) ? static_cast<int>(value) - 1 : -1;
    }
    return -1;
}

}  // namespace

bool isValidAtomicNumber(int atomicNumber) {
    return atomicNumber >= 1 && atomicNumber <= kNumberOfElements;
}

double getMassDensity_g_cm3(int atomicNumber) {
    return isValidAtomicNumber(atomicNumber) ? kElementProperties[atomicNumber - 1].massDensity_g_cm3 : 0.0;
}

double getAtomicWeight_g_mol(int atomicNumber) {
    return isValidAtomicNumber(atomicNumber) ? kElementProperties[atomicNumber - 1].atomicWeight_g_mol : 0.0;
}

const std::string& getElementName(int atomicNumber) {
    const ElementTexts& texts = elementTexts();
    return entryOrEmpty(texts.names, atomicNumber, texts.empty);
}

const std::string& getElementSymbol(int atomicNumber) {
    const ElementTexts& texts = elementTexts();
    return entryOrEmpty(texts.symbols, atomicNumber, texts.empty);
}

int findElementIndex(const char* text) {
    return text ? findElementIndex(text, std::strlen(text)) : -1;
}

int findElementIndex(const std::string& text) {
    return findElementIndex(text.c_str(), text.size());
}
