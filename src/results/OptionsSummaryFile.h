#pragma once
// The readable summary of the settings a run used, written beside its result files: the selected
// physical models, the simulation parameters, the beam and the detector. It is never read back, so it
// carries no version line.
#include <ostream>
#include <string>

#include "geometry/Microscope.h"
#include "models/PhysicalModel.h"
#include "options/SimulationParameters.h"

// The "Model Parameters:" block: a title and one "label: name" line per listed model family.
void writeModelParameters(std::ostream& out, const PhysicalModel& model);

// Writes base + "_Options.txt": the model block, the simulation parameters block and the beam and
// detector blocks, one empty line between blocks. Returns false, after an error record, when the
// file cannot be opened or written; the caller's run goes on either way.
bool writeOptionsSummaryFile(const std::string& baseFilename, const PhysicalModel& model,
                             const SimulationParameters& parameters, const Microscope& microscope);
