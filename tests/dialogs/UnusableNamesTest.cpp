// Names that the graphical program cannot use are refused with a box, as the console refuses them:
// a base name whose folder cannot be made.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TestFiles.h"
#include "dialogs/MainWindowTestSupport.h"
#include "dialogs/QuillonDialog.h"
#include "dialogs/SolidThreadResult.h"
#include "dialogs/WorkerTestSupport.h"
#include "framework/GuiTestSupport.h"

namespace {

class UnusableNamesTest : public mainwindowtest::MainWindowFixture {
  protected:
    const workertest::Folder folder{"unusable_names"};
};

// The run takes the base name's lock before set-up, and the lock makes the folder: a folder that
// cannot be made is told as set-up tells it (the folder and why), not as a lock file that cannot be
// opened ("Path not found").
TEST_F(UnusableNamesTest, ABaseNameWhoseFolderCannotBeMadeRefusesTheRunWithTheFolderAndWhy) {
    writeTextFile(folder.base("file"), "x");
    const struct {
        std::string folder;
        const char* cause;
    } cases[] = {{folder.base("file"), "is not a folder"}, {folder.base("file") + "/sub", "Not a directory"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        workertest::setUpSmallRun(worker->simulation, 10, c.folder + "/run");
        guitest::DialogAnswerer answerer;
        main->runSpectrumSimulation();
        guitest::pumpFor(50);
        ASSERT_EQ(answerer.boxes().size(), 1u);
        EXPECT_EQ(answerer.boxes()[0].caption, "Setup Error");
        EXPECT_EQ(answerer.boxes()[0].text,
                  "Couldn't setup simulation configuration\ncannot write the result "
                  "files in the folder " +
                      c.folder + ": " + c.cause);
        EXPECT_FALSE(worker->everStarted);
    }
}

}  // namespace
