#pragma once
// Element properties for hydrogen (Z = 1) to curium (Z = 96), and the look-up of an element from a
// text a user typed or a file holds. Everything here is read-only and may be read from any thread.
#include <string>

// Atomic numbers run from 1 to kNumberOfElements; the element index is Z - 1.
inline constexpr int kNumberOfElements = 96;

// Symbols and English names in order of Z (entry Z - 1), each list closed by a null entry after the
// last element, so callers may walk it until the end marker.
extern const char* const elementSymbolList[kNumberOfElements + 1];
extern const char* const elementNameList[kNumberOfElements + 1];

bool isValidAtomicNumber(int atomicNumber);

// 0.0 outside 1..96.
double getMassDensity_g_cm3(int atomicNumber);
double getAtomicWeight_g_mol(int atomicNumber);

// References into the table, valid until the process ends; "" outside 1..96.
const std::string& getElementName(int atomicNumber);
const std::string& getElementSymbol(int atomicNumber);

// The element index (Z - 1) named by a symbol, a name or a decimal atomic number; -1 when the text
// names no element. Letters match a unique prefix of a symbol, then of a name (case-sensitively); an
// ambiguous prefix matches only an entry equal to it. Absent (null) and empty texts give -1.
int findElementIndex(const char* text);
int findElementIndex(const std::string& text);
