/*
 * Builds the refusal sentence from the problem's region and element, names the absorption model
 * through the model-name table, and picks one of two wordings by the problem's kind.
 */
#include "dialogs/AbsorptionDataRefusal.h"

#include "ValueRange.h"
#include "models/Element.h"
#include "models/ModelNameTables.h"

std::string describeAbsorptionDataRefusal(const MacElementProblem& problem, MACSOURCE model,
                                          double beamEnergy_keV) {
    const char* name = findModelName(massAbsorptionCoefficientModelNames, model);
    const std::string coefficients =
        std::string("the Mass Absorption Coefficients ") + (name != nullptr ? name : "of no name");
    // problem.region counts from 0, so region 0 prints as "Region 1".
    const std::string text = "Region " + std::to_string(problem.region + 1) + ": " +
                             getElementName(static_cast<int>(problem.atomicNumber));
    if (problem.kind == MacElementProblem::kBeyondData) {
        return text + " is beyond the elements 1 to " + std::to_string(getLastMacAtomicNumber(model)) +
               " of " + coefficients;
    }
    // Any kind other than kBeyondData is taken as a beam energy above the element's highest
    // absorption energy.
    return text + " takes beams only up to " +
           shortestNumberText(getHighestMacEnergy_keV(model, problem.atomicNumber)) + " keV with " +
           coefficients + ", not the beam energy of " + shortestNumberText(beamEnergy_keV) +
           " keV: above its K edge they have no sound coefficients for it";
}
