// The File and Settings commands of the main window, the third of its four files
// (dispatch -> run control -> file commands -> window): reading and writing the parameter files of the
// worker's simulation, and the four settings dialogs on it. It calls down into QuillonDialog.cpp only.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>

#include "DebugLog.h"
#include "Platform.h"
#include "dialogs/QuillonDialog.h"
#include "dialogs/QuillonMessages.h"
#include "dialogs/QuillonWindows.h"
#include "dialogs/SettingsDialogs.h"
#include "dialogs/SolidThreadResult.h"
#include "dialogs/qelResultDisplayDlg.h"
#include "dialogs/qelResultSimulDlg.h"
#include "dialogs/utilities.h"
#include "models/ModelsParameters.h"
#include "options/OutputFile.h"
#include "results/SpecimenParameters.h"

struct QuillonDialog::FileCommand {
    // What the command does with its file: the dialog that asks for the name and the caption of a
    // failure follow.
    enum class Direction { kRead, kWrite };
    // Whether a name the user did not give is written to the debug log as well as told.
    enum class NoNameRecord { kLogged, kNotLogged };

    Direction direction;
    const char* title;
    const char* filterName;
    const char* extension;
    const char* noNameText;
    NoNameRecord noNameRecord;
    // The engine's outcome, which names the file and the first bad value; the command has done its
    // part once it has a name, and a failure is shown to the user.
    FileStatus (*operation)(SolidSimulation& simulation, const std::string& path);
};

namespace {

using FileCommand = QuillonDialog::FileCommand;
using Direction = FileCommand::Direction;
using NoNameRecord = FileCommand::NoNameRecord;

// What a read may replace. A read that fails puts all of it back: the user never works on part of a
// file, nor on a mix of two sets that no file describes.
class SettingsBackup {
  public:
    explicit SettingsBackup(const SolidSimulation& simulation)
        : microscope_(simulation.microscope),
          physicalModel_(simulation.physicalModel),
          parameters_(simulation.simulationParameters),
          results_(simulation.resultsParameters),
          names_(simulation.simulationOptions) {
        specimen_.copy(simulation.specimen);
    }
    void restore(SolidSimulation& simulation) const {
        simulation.specimen.copy(specimen_);
        simulation.microscope = microscope_;
        simulation.physicalModel = physicalModel_;
        simulation.simulationParameters = parameters_;
        simulation.resultsParameters = results_;
        simulation.simulationOptions = names_;
    }

  private:
    Specimen specimen_;
    Microscope microscope_;
    PhysicalModel physicalModel_;
    SimulationParameters parameters_;
    ResultsParameters results_;
    SimulationOptions names_;
};

std::string fileNameOf(const std::string& path) {
    const std::string name = platform::fileNameOfName(path);
    return name.empty() ? path : name;
}

// A specimen that a run would refuse (no region with elements, as a file cut short after a region's
// element count leaves it) is refused when it is read, with the run's own words.
FileStatus checkReadSpecimen(const SolidSimulation& simulation, const std::string& specimenFile) {
    const SolidSimulation::SetupProblem problem = simulation.findSetupProblem();
    if (problem.files != SolidSimulation::kSpecimenFile) return FileStatus::success();
    return FileStatus::failure("cannot read the specimen file " + fileNameOf(specimenFile) + ": " +
                               problem.cause);
}

// So is a whole set that a run would refuse (an element beyond the absorption data of the set's
// model, a channel width its beam energy cannot take), in set-up's words with the files it names;
// Write Simulation writes no such set. What lies with this computer (a missing data file, too little
// memory) is left to the run: the user may change the settings first.
FileStatus checkReadSet(const SolidSimulation& simulation, const std::string& path) {
    const SolidSimulation::SetupProblem problem = simulation.findSetProblem();
    if (problem.cause.empty()) return FileStatus::success();
    return FileStatus::failure("cannot read the simulation file " + fileNameOf(path) + ": " +
                               simulation.describeSetupProblem(problem));
}

// Reads with `read`, then checks what was read with `check`; when either fails, the settings are as
// they were before.
template <class Read, class Check>
FileStatus readWholeOrNothing(SolidSimulation& simulation, Read read, Check check) {
    const SettingsBackup backup(simulation);
    FileStatus status = read();
    if (status.ok()) status = check();
    if (!status.ok()) backup.restore(simulation);
    return status;
}

FileStatus nothingToCheck() {
    return FileStatus::success();
}

// The parameter writers report a failed file only to the thread's output recorder. Each file is
// written whole or not at all: a failed one leaves the earlier file of its name as it was.
template <class Write>
FileStatus writtenBy(Write write) {
    OutputFailureRecorder failures;
    write();
    return failures.status("file");
}

const FileCommand kReadSimulation = {Direction::kRead,
                                     "Select Simulation File to Read",
                                     "SIM Files",
                                     "sim",
                                     "Can't get simulation parameters file name",
                                     NoNameRecord::kLogged,
                                     [](SolidSimulation& s, const std::string& path) {
                                         return readWholeOrNothing(
                                             s, [&] { return readSimulationSet(s, path); },
                                             [&] { return checkReadSet(s, path); });
                                     }};
const FileCommand kWriteSimulation = {Direction::kWrite,
                                      "Select Simulation File to Write",
                                      "SIM Files",
                                      "sim",
                                      "Can't get simulation File name",
                                      NoNameRecord::kLogged,
                                      [](SolidSimulation& s, const std::string& path) {
                                          // A set that would not read back is refused whole.
                                          return s.writeSimulationFile(path);
                                      }};
const FileCommand kReadSpecimen = {Direction::kRead,
                                   "Select Sample File to Read",
                                   "SAM Files",
                                   "sam",
                                   "Can't get sample file name",
                                   NoNameRecord::kLogged,
                                   [](SolidSimulation& s, const std::string& path) {
                                       return readWholeOrNothing(
                                           s, [&] { return s.readSpecimenParameters(path); },
                                           [&] { return checkReadSpecimen(s, path); });
                                   }};
const FileCommand kWriteSpecimen = {Direction::kWrite,
                                    "Select Sample File to Write",
                                    "SAM Files",
                                    "sam",
                                    "Can't get sample file name",
                                    NoNameRecord::kNotLogged,
                                    [](SolidSimulation& s, const std::string& path) {
                                        return writtenBy([&] { s.writeSpecimenParameters(path); });
                                    }};
const FileCommand kReadMicroscope = {Direction::kRead,
                                     "Select Microscope File to Read",
                                     "MIC Files",
                                     "mic",
                                     "Can't get microscope file name",
                                     NoNameRecord::kLogged,
                                     [](SolidSimulation& s, const std::string& path) {
                                         return readWholeOrNothing(
                                             s, [&] { return s.readMicroscopeParameters(path); },
                                             nothingToCheck);
                                     }};
const FileCommand kWriteMicroscope = {Direction::kWrite,
                                      "Select Microscope File to Write",
                                      "MIC Files",
                                      "mic",
                                      "Can't get microscope file name",
                                      NoNameRecord::kLogged,
                                      [](SolidSimulation& s, const std::string& path) {
                                          return writtenBy([&] { s.writeMicroscopeParameters(path); });
                                      }};
const FileCommand kReadModel = {Direction::kRead,
                                "Select Physical Model File to Read",
                                "MDL Files",
                                "mdl",
                                "Can't get physical model file name",
                                NoNameRecord::kLogged,
                                [](SolidSimulation& s, const std::string& path) {
                                    return readWholeOrNothing(
                                        s, [&] { return s.readModelsParameters(path); }, nothingToCheck);
                                }};
const FileCommand kWriteModel = {Direction::kWrite,
                                 "Select Physical Model File to Write",
                                 "MDL Files",
                                 "mdl",
                                 "Can't get physical model file name",
                                 NoNameRecord::kLogged,
                                 [](SolidSimulation& s, const std::string& path) {
                                     return writtenBy([&] { s.writeModelsParameters(path); });
                                 }};
const FileCommand kReadParameters = {Direction::kRead,
                                     "Select Simulation Parameters File to Read",
                                     "PAR Files",
                                     "par",
                                     "Can't get simulation parameters file name",
                                     NoNameRecord::kLogged,
                                     [](SolidSimulation& s, const std::string& path) {
                                         return readWholeOrNothing(
                                             s, [&] { return s.readSimulationParametersOptions(path); },
                                             nothingToCheck);
                                     }};
const FileCommand kWriteParameters = {Direction::kWrite,
                                      "Select Simulation Parameters File to Write",
                                      "PAR Files",
                                      "par",
                                      "Can't get simulation parameters file name",
                                      NoNameRecord::kLogged,
                                      [](SolidSimulation& s, const std::string& path) {
                                          return writtenBy([&] { s.writeSimulationParametersOptions(path); });
                                      }};

std::int32_t smallestLayerCount(const SimulationParameters& p) {
    return std::min({p.numberLayersX, p.numberLayersY, p.numberLayersZ});
}

}  // namespace

FileStatus readSimulationSet(SolidSimulation& simulation, const std::string& path) {
    return readWholeOrNothing(
        simulation,
        [&] {
            // A set names its own files: a name the file lacks is missing, not the earlier set's.
            SimulationOptions& names = simulation.simulationOptions;
            names.setSpecimenFilename("");
            names.setModelFilename("");
            names.setMicroscopeFilename("");
            names.setParametersFilename("");
            names.setMapFilename("");
            names.setResultsFilename("");
            return simulation.readSimulationFile(path);
        },
        [&] { return checkReadSpecimen(simulation, simulation.simulationOptions.getSpecimenFilename()); });
}

bool QuillonDialog::askFileName(bool save, const char* title, const char* filterName, const char* extension,
                                HWND owner, std::string& path) {
    return save ? getSaveFilename(owner, fileRecord_, title, filterName, extension, &path)
                : getOpenFilename(owner, fileRecord_, title, filterName, extension, &path);
}

bool QuillonDialog::runFileCommand(const FileCommand& command, HWND owner, bool* succeeded) {
    if (!createSimulationThread()) {
        LOG_ERROR("QuillonDialog::runFileCommand") << "Cannot create simulation thread object";
        return false;
    }
    std::string path;
    const bool save = command.direction == Direction::kWrite;
    if (!askFileName(save, command.title, command.filterName, command.extension, owner, path)) {
        if (command.noNameRecord == NoNameRecord::kLogged)
            LOG_ERROR("QuillonDialog::runFileCommand") << command.noNameText;
        MessageBoxA(owner, command.noNameText, "Read Error", MB_TASKMODAL | MB_ICONWARNING);
        return false;
    }
    const FileStatus status = command.operation(simulationThreadObject->simulation, path);
    if (succeeded != nullptr) *succeeded = status.ok();
    if (!status.ok())
        MessageBoxA(owner, status.message().c_str(), save ? "Write Error" : "Read Error",
                    MB_TASKMODAL | MB_ICONWARNING);
    // A file written that left something beside it (an earlier file that would not go) is the user's
    // to know of: the debug log is not where a user looks.
    if (status.ok() && !status.note().empty())
        MessageBoxA(owner, status.note().c_str(), "File Written", MB_TASKMODAL | MB_ICONINFORMATION);
    return true;
}

// A read replaces what a stopped run was set up with: Continue would simulate on objects that the
// set-up never prepared.
void QuillonDialog::forgetStoppedRun() {
    if (simulationThreadObject != nullptr) simulationThreadObject->rememberedElectronTotal = 0u;
    if (qelResultSimulDlg* view = statusView()) view->enableButtons(true);
}

// The figures of the last run are not those of the settings read: the status view shows the new set
// idle, as before its first run, beside the voxels its regions hold.
void QuillonDialog::showReadSetIdle() {
    if (simulationThreadObject != nullptr) simulationThreadObject->everStarted = false;
    if (qelResultSimulDlg* view = statusView()) {
        view->setProgressPosition(0);
        view->updateStatistics();
    }
}

// The views that keep something of the run drop it on this message. The spectrum view points into the
// run, whose settings changed; the map, SNR and tomography views keep their scans' results in their
// own stores, which only another specimen makes meaningless (a scan writes no file: what they drop is
// gone).
void QuillonDialog::postViewRefresh(ViewsToRefresh views) {
    for (qelDialog* view : {spectrumViewObject, mapViewObject, snrViewObject, tomographyViewObject}) {
        if (view == nullptr || (views == kSpectrumViewOnly && view != spectrumViewObject)) continue;
        PostMessageA(view->getWindow(), kViewRefresh, 0, 0);
    }
}

// The settings are no longer those of the last run: neither Continue nor a view may take it on. The
// refresh hands a finished run to the spectrum view, and may come after this, or before the finish of
// a stopped run has been handled: the finish is left with nothing to hand over, whatever the order.
void QuillonDialog::onSettingsChanged(ViewsToRefresh views) {
    forgetStoppedRun();
    resultsPending_.store(false);
    postViewRefresh(views);
}

// A read that failed has changed nothing: the stopped run and every view's results stay.
bool QuillonDialog::runReadCommand(const FileCommand& command, HWND owner, ViewsToRefresh views) {
    bool read = false;
    if (!runFileCommand(command, owner, &read)) return false;
    if (read) {
        onSettingsChanged(views);
        showReadSetIdle();
    }
    return true;
}

void QuillonDialog::setDisplayDefinitionLimit(std::int32_t limit) {
    definitionLimit_ = limit;
    if (auto* display = displayParameters()) display->setDefinitionLimit(limit);
}

bool QuillonDialog::readSimulationFile() {
    if (!runReadCommand(kReadSimulation, getDialogWindowHandle(-1), kEveryView)) return false;
    setDisplayDefinitionLimit(smallestLayerCount(simulationThreadObject->simulation.simulationParameters));
    return true;
}

bool QuillonDialog::writeSimulationFile() {
    return runFileCommand(kWriteSimulation, getDialogWindowHandle(-1));
}

bool QuillonDialog::readSpecimenParameters() {
    return runReadCommand(kReadSpecimen, window_, kEveryView);
}

bool QuillonDialog::writeSpecimenParameters() {
    return runFileCommand(kWriteSpecimen, getDialogWindowHandle(-1));
}

bool QuillonDialog::readMicroscopeParameters() {
    return runReadCommand(kReadMicroscope, getDialogWindowHandle(-1), kSpectrumViewOnly);
}

bool QuillonDialog::writeMicroscopeParameters() {
    return runFileCommand(kWriteMicroscope, getDialogWindowHandle(-1));
}

bool QuillonDialog::readModelsParameters() {
    return runReadCommand(kReadModel, getDialogWindowHandle(-1), kSpectrumViewOnly);
}

bool QuillonDialog::writeModelsParameters() {
    return runFileCommand(kWriteModel, getDialogWindowHandle(-1));
}

bool QuillonDialog::readSimulationParametersOptions() {
    if (!runReadCommand(kReadParameters, getDialogWindowHandle(-1), kSpectrumViewOnly)) return false;
    setDisplayDefinitionLimit(smallestLayerCount(simulationThreadObject->simulation.simulationParameters));
    return true;
}

bool QuillonDialog::writeSimulationParametersOptions() {
    return runFileCommand(kWriteParameters, getDialogWindowHandle(-1));
}

bool QuillonDialog::openSettingsDialog(const char* cannotOpenText, SettingsDialogOpener opener) {
    if (!createSimulationThread()) {
        LOG_ERROR("QuillonDialog::openSettingsDialog") << "Cannot create simulation thread object";
        MessageBoxA(getDialogWindowHandle(-1), cannotOpenText, "Creation Error",
                    MB_TASKMODAL | MB_ICONWARNING);
        return false;
    }
    qelDialog* cell = nullptr;
    return opener(instance_, getDialogWindowHandle(-1), &cell, 1, 1, simulationThreadObject->simulation);
}

// To the user an OK that changed nothing is a Cancel: the stopped run, the views, their graph windows
// and the map stay. The settings as they were are kept only when there is a worker, and so a run, to
// keep (the Simulation Settings make one first).
bool QuillonDialog::getUserSpecimen() {
    std::unique_ptr<Specimen> before;
    if (simulationThreadObject != nullptr) {
        before = std::make_unique<Specimen>();
        before->copy(simulationThreadObject->simulation.specimen);
    }
    if (!openSettingsDialog("Couldn't create specimen dialog", openSpecimenSettings)) return false;
    if (before != nullptr &&
        SpecimenParameters::haveSameSettings(*before, simulationThreadObject->simulation.specimen))
        return true;
    onSettingsChanged(kEveryView);
    return true;
}

bool QuillonDialog::getUserMicroscope() {
    std::optional<Microscope> before;
    if (simulationThreadObject != nullptr) before = simulationThreadObject->simulation.microscope;
    if (!openSettingsDialog("Couldn't create microscope dialog", openMicroscopeSettings)) return false;
    if (before && before->hasSameSettings(simulationThreadObject->simulation.microscope)) return true;
    onSettingsChanged(kSpectrumViewOnly);
    return true;
}

bool QuillonDialog::getUserModel() {
    std::optional<PhysicalModel> before;
    if (simulationThreadObject != nullptr) before = simulationThreadObject->simulation.physicalModel;
    if (!openSettingsDialog("Couldn't create physical model dialog", openModelSettings)) return false;
    if (before &&
        ModelsParameters::haveSameChoices(*before, simulationThreadObject->simulation.physicalModel))
        return true;
    onSettingsChanged(kSpectrumViewOnly);
    return true;
}

bool QuillonDialog::getUserSimulation() {
    if (simulationThreadObject == nullptr && !createSimulationThread()) {
        MessageBoxA(getDialogWindowHandle(-1), "Couldn't create simulation parameters dialog",
                    "Creation Error", MB_TASKMODAL | MB_ICONWARNING);
        return false;
    }
    const SimulationParameters before = simulationThreadObject->simulation.simulationParameters;
    if (!openSettingsDialog("Couldn't create simulation parameters dialog", openSimulationSettings))
        return false;
    if (before.hasSameSettings(simulationThreadObject->simulation.simulationParameters)) return true;
    applySimulationSettings(before);
    postViewRefresh(kSpectrumViewOnly);
    return true;
}

void QuillonDialog::applySimulationSettings(const SimulationParameters& before) {
    SolidThreadResult& worker = *simulationThreadObject;
    const SimulationParameters& after = worker.simulation.simulationParameters;
    setDisplayDefinitionLimit(smallestLayerCount(after));
    const bool layoutChanged = after.numberEnergyWindows != before.numberEnergyWindows ||
                               after.numberLayersX != before.numberLayersX ||
                               after.numberLayersY != before.numberLayersY ||
                               after.numberLayersZ != before.numberLayersZ;
    if (layoutChanged) {
        // The voxel tallies of the last run no longer match the settings: no view may be handed them.
        forgetStoppedRun();
        resultsPending_.store(false);
        return;
    }
    if (worker.rememberedElectronTotal != 0u && after.numberElectrons != before.numberElectrons) {
        // A stopped run is remembered: the new total is what Continue runs to, when there is more to do.
        const std::uint32_t total = after.numberElectrons;
        worker.rememberedElectronTotal = RunControl::rememberNewRequest(
            worker.rememberedElectronTotal, total, worker.simulation.getSimulatedElectronCount());
        if (worker.rememberedElectronTotal != 0u) {
            // Continue keeps the worker's slice size: the bar counts in its slices.
            worker.timeSlices = RunControl::countSlices(total, worker.electronsPerTimeSlice);
            if (qelResultSimulDlg* view = statusView()) {
                view->setProgressRange(static_cast<std::uint32_t>(worker.timeSlices));
                view->setProgressPosition(worker.getCompletedSlices());
            }
        }
    }
    if (qelResultSimulDlg* view = statusView()) view->enableButtons(true);
}
