/*
 * Writes the run's options summary text. writeOptionsSummaryFile derives the file name from the
 * base name and opens it, then writes three blocks separated by one empty line each: the model
 * block, the simulation parameters and the microscope parameters. The model block goes through
 * writeModelLine, which turns each model family's integer choice into its name from that family's
 * table. No state is kept between calls; each call writes a whole file.
 */
#include "results/OptionsSummaryFile.h"

#include <fstream>

#include "models/ModelNameTables.h"
#include "options/OutputFile.h"
#include "options/ResultFileNames.h"

namespace {

void writeModelLine(std::ostream& out, const char* label, const char* const* names, int model) {
    out << label << ": ";
    // Every choice a family accepts has a name; a choice outside the table (a family that grew
    // without its table) is shown by number rather than read past the table's end.
    if (const char* name = findModelName(names, model))
        out << name;
    else
        out << "Unknown model " << model;
    out << '\n';
}

}  // namespace

void writeModelParameters(std::ostream& out, const PhysicalModel& model) {
    const AtomModels& atom = model.getAtomModels();
    // Read once because the cross-section screening choice is printed twice below; the collision
    // model's screening is a separate choice with its own line.
    const int crossSectionScreening = atom.getCrossSectionModel().getScreeningModel().getModel();
    out << "Model Parameters:" << '\n';
    writeModelLine(out, "Atom Mean Ionization Potential", atomMeanIonizationPotentialModelNames,
                   atom.getMeanIonizationPotentialModel().getModel());
    writeModelLine(out, "Atom Screening", atomScreeningModelNames, crossSectionScreening);
    writeModelLine(out, "Atom Cross Section", atomCrossSectionModelNames,
                   atom.getCrossSectionModel().getModel());
    // The cross-section screening again: the summary has always listed it twice.
    writeModelLine(out, "Atom Screening", atomScreeningModelNames, crossSectionScreening);
    writeModelLine(out, "Atom Collision", atomCollisionModelNames, atom.getCollisionModel().getModel());
    writeModelLine(out, "Atom Screening", atomScreeningModelNames,
                   atom.getCollisionModel().getScreeningModel().getModel());
    writeModelLine(out, "Atom Electron Range", atomElectronRangeModelNames,
                   atom.getElectronRangeModel().getModel());
    writeModelLine(out, "Region Energy Loss", regionEnergyLossModelNames,
                   model.getRegionModels().getEnergyLossModel().getModel());
    writeModelLine(out, "XRay Characteristic Cross Section", xrayCharacteristicModelNames,
                   model.getXRayCSCharacteristicModel().getModel());
    writeModelLine(out, "XRay Bremsstrahlung Cross Section", xrayBremsstrahlungModelNames,
                   model.getXRayCSBremsstrahlungModel().getModel());
}

bool writeOptionsSummaryFile(const std::string& baseFilename, const PhysicalModel& model,
                             const SimulationParameters& parameters, const Microscope& microscope) {
    const std::string filename = resultFileName(baseFilename, ResultFile::kOptions);
    OutputFile file;
    // On failure the function returns before any block is written.
    if (!openOutputFile(file, filename, "Ouptions file is: ", "SolidSimulation::writeOptionsFile"))
        return false;
    writeModelParameters(file, model);
    file << '\n';
    parameters.writeSummary(file);
    file << '\n';
    microscope.writeParameters(file);
    // The result is whatever finishOutputFile reports once all blocks are in the stream.
    return finishOutputFile(file);
}
