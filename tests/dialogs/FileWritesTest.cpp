// Every file the graphical program writes is whole or absent: the Write commands go under a temporary
// name until complete; on a full disk (the output files' fault hook) the user is told which file and
// why, and an earlier file of that name stays as it was.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "dialogs/MainWindowTestSupport.h"
#include "dialogs/QuillonDialog.h"
#include "dialogs/SolidThreadResult.h"
#include "dialogs/WorkerTestSupport.h"
#include "framework/GuiTestSupport.h"
#include "options/OutputFile.h"

namespace {

const char* const kFullDisk = ": No space left on device";
const std::string kEarlierText = "the user's earlier file\n";

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class FileWritesTest : public mainwindowtest::MainWindowFixture {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(MainWindowFixture::SetUp());
        workertest::setUpSmallRun(worker->simulation, 100, folder.base("run"));
    }

    // The names in the folder that are temporaries of unfinished output files.
    std::vector<std::string> temporaries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path))
            if (entry.path().extension() == ".tmp") names.push_back(entry.path().filename().string());
        return names;
    }

    // `write` on a full disk for the file whose name ends with `failing`: one "Write Error" box
    // naming that file and the cause; the earlier file is unchanged and no temporary is left.
    // `atWrite`: the block written to the system that fails, 0 for the close.
    void expectEarlierFileKept(const std::string& failing, const std::function<void()>& write,
                               const char* boxStart = "cannot write the file ", int atWrite = 1) {
        const std::string earlier = folder.base(failing);
        std::ofstream(earlier, std::ios::binary) << kEarlierText;
        OutputFileFault full(failing, atWrite);
        guitest::DialogAnswerer answerer;
        write();
        EXPECT_TRUE(full.used());
        ASSERT_EQ(answerer.boxes().size(), 1u);
        EXPECT_EQ(answerer.boxes()[0].caption, "Write Error");
        const std::string& text = answerer.boxes()[0].text;
        EXPECT_EQ(text.rfind(boxStart, 0), 0u) << text;
        EXPECT_TRUE(endsWith(text, failing + kFullDisk)) << text;
        EXPECT_EQ(readTextFile(earlier), kEarlierText);
        EXPECT_TRUE(temporaries().empty());
    }

    workertest::Folder folder{"file_writes"};
};

TEST_F(FileWritesTest, WriteCommandsOnAFullDiskKeepTheEarlierFile) {
    struct Case {
        bool (QuillonDialog::*command)();
        const char* chosen;   // the name given in the file dialog
        const char* failing;  // the file that meets the full disk
    };
    const Case cases[] = {
        {&QuillonDialog::writeSimulationFile, "set.sim", "set.sim"},
        // A parameter file that the simulation file names.
        {&QuillonDialog::writeSimulationFile, "set.sim", "set.par"},
        {&QuillonDialog::writeSpecimenParameters, "film.sam", "film.sam"},
        {&QuillonDialog::writeMicroscopeParameters, "beam.mic", "beam.mic"},
        {&QuillonDialog::writeModelsParameters, "physics.mdl", "physics.mdl"},
        {&QuillonDialog::writeSimulationParametersOptions, "run.par", "run.par"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.chosen) + " failing at " + c.failing);
        const std::string path = folder.base(c.chosen);
        // A write that succeeds replaces the file whole.
        {
            guitest::FileNameAnswers answers({path});
            guitest::DialogAnswerer answerer;
            EXPECT_TRUE((main->*c.command)());
            EXPECT_TRUE(answerer.boxes().empty());
            EXPECT_NE(readTextFile(path), "");
        }
        expectEarlierFileKept(c.failing, [&] {
            guitest::FileNameAnswers answers({path});
            EXPECT_TRUE((main->*c.command)());
        });
    }
}

}  // namespace
