// Every reader of this folder against garbled files: no crash, no hang, and a failed read leaves
// its success flag false.
#include <gtest/gtest.h>

#include "DebugLog.h"
#include "ParameterFileFuzz.h"
#include "TestFiles.h"
#include "options/ResultsParameters.h"
#include "options/SimulationOptions.h"
#include "options/SimulationParametersOptions.h"

TEST(ParameterFileFuzz, SimulationFile) {
    TestFolder folder;
    SimulationOptions valid(currentProgramVersion);
    valid.setSpecimenFilename("a.sam");
    valid.setResultsFilename("a.rp");
    valid.write(folder / "valid.sim");
    for (const Version* version : {&currentProgramVersion, &fileVersion_1_1_1}) {
        valid.setVersion(*version);
        valid.write(folder / "valid.sim");
        LogCapture log;
        forEachGarbledFile(readTextFile(folder / "valid.sim"), folder / "garbled.sim",
                           [](const std::filesystem::path& path) {
                               SimulationOptions options(currentProgramVersion);
                               options.read(path);
                           });
    }
}

TEST(ParameterFileFuzz, SimulationParameterFile) {
    TestFolder folder;
    std::filesystem::create_directories(folder / "work");
    ScopedWorkingFolder working(folder / "work");
    SimulationParameters parameters;
    parameters.setBaseFilename((folder / "out" / "run").string());
    for (const Version* version : {&currentProgramVersion, &fileVersion_1_1_1}) {
        SimulationParametersOptions valid(*version);
        valid.setSimulationParameters(&parameters);
        valid.write(folder / "valid.par");
        LogCapture log;
        forEachGarbledFile(readTextFile(folder / "valid.par"), folder / "garbled.par",
                           [&folder](const std::filesystem::path& path) {
                               SimulationParameters target;
                               target.setBaseFilename((folder / "target").string());
                               SimulationParametersOptions options(currentProgramVersion);
                               options.setSimulationParameters(&target);
                               options.read(path);
                               if (!options.isFileOk()) {
                                   EXPECT_EQ(target.getBaseFilename(), (folder / "target").string());
                               }
                           });
    }
}

TEST(ParameterFileFuzz, ResultsSelectionFile) {
    TestFolder folder;
    ResultsParameters valid(currentProgramVersion);
    valid.write(folder / "valid.rp");
    LogCapture log;
    forEachGarbledFile(readTextFile(folder / "valid.rp"), folder / "garbled.rp",
                       [](const std::filesystem::path& path) {
                           ResultsParameters options(currentProgramVersion);
                           options.read(path);
                       });
}
