#include "geometry/AtomData.h"

#include <algorithm>

#include "models/Element.h"
#include "models/xray/IonizationEnergyElements.h"

namespace {

// Function statics, so that an atom built during another file's static initialisation finds them.
const std::string& undefinedName() {
    static const std::string name = "Undefined";
    return name;
}
const std::string& undefinedSymbol() {
    static const std::string symbol = "*";
    return symbol;
}

// Subshells per shell K, L, M, N, O: the slots are filled shell by shell in this order.
constexpr int kSubshellsPerShell[kNumberOfShells] = {1, 3, 5, 7, 9};

}  // namespace

AtomData::AtomData(int atomicNumber) {
    initialize();
    setAtomicNumber(atomicNumber);
}

AtomData::AtomData(const AtomData& other) : AtomData(static_cast<int>(other.Z_)) {}

AtomData& AtomData::operator=(const AtomData& other) {
    if (this != &other) {
        initialize();
        setAtomicNumber(static_cast<int>(other.Z_));
    }
    return *this;
}

void AtomData::initialize() {
    name_ = &undefinedName();
    symbol_ = &undefinedSymbol();
    Z_ = 0.0;
    A_g_mol_ = 0.0;
    density_g_cm3_ = 0.0;
    std::fill_n(ionizationEnergy_keV_, kNumberOfSubshells, 0.0);
}

bool AtomData::setAtomicNumber(int atomicNumber) {
    if (!isValidAtomicNumber(atomicNumber)) return false;
    name_ = &getElementName(atomicNumber);
    symbol_ = &getElementSymbol(atomicNumber);
    Z_ = atomicNumber;
    A_g_mol_ = ::getAtomicWeight_g_mol(atomicNumber);
    density_g_cm3_ = ::getMassDensity_g_cm3(atomicNumber);
    int slot = 0;
    for (int shell = 0; shell < kNumberOfShells; ++shell)
        for (int position = 0; position < kSubshellsPerShell[shell]; ++position)
            ionizationEnergy_keV_[slot++] = getShellIonizationEnergy_keV(atomicNumber, shell, position);
    return true;
}
