// Names that the graphical program cannot use are refused with a box, as the console refuses them,
// instead of being read as empty files or reported as a lock that cannot be taken: a simulation set
// that names a device or a pipe, and a base name whose folder cannot be made.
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

bool isListed(const std::string& path) {
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return true;
}

// A pipe, "gui_test_output/unusable_pipe/<name>", made as a Unix program makes it: a Windows program
// cannot make one, but Wine starts Unix programs (without a process to wait for: the pipe's name is
// waited for instead). Removed the same way, so that no Windows call ever opens it: the library's
// folder removal blocks on it. Elsewhere than under Wine there is none (`made` false).
class UnixPipe {
  public:
    explicit UnixPipe(const std::string& name = "fifo") : path_("gui_test_output/unusable_pipe/" + name) {
        made = shell("rm -rf unusable_pipe && mkdir unusable_pipe && mkfifo unusable_pipe/" + name) &&
               waitUntil([this] { return isListed(path_); });
    }
    ~UnixPipe() {
        if (shell("rm -rf unusable_pipe")) waitUntil([this] { return !isListed(path_); });
    }
    // Still there, a pipe.
    bool stands() const { return isListed(path_); }
    bool made = false;

  private:
    const std::string path_;
    static bool shell(const std::string& script) {
        const std::string where = std::filesystem::absolute("gui_test_output").string();
        std::string command = "Z:\\bin\\sh -c \"" + script + "\"";
        STARTUPINFOA start{};
        start.cb = sizeof(start);
        PROCESS_INFORMATION process{};
        if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, where.c_str(), &start,
                            &process))
            return false;
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return true;
    }
    template <class Condition>
    static bool waitUntil(Condition condition) {
        for (int waited = 0; waited < 30000; waited += 10) {
            if (condition()) return true;
            Sleep(10);
        }
        return condition();
    }
};

// A set naming a device (Windows' NUL and COM1, which stand for a device in every folder) or a pipe
// for one of its files was read as a file without settings, every parameter at its default, and a
// results selection of NUL selected every result. Each is refused when read, naming the file and why.
TEST_F(UnusableNamesTest, ASetNamingADeviceOrAPipeIsRefusedWhenRead) {
    workertest::setUpSmallRun(worker->simulation, 10, folder.base("run"));
    worker->simulation.writeSimulationFile(folder.base("set.sim"));
    const std::string good = readTextFile(folder.base("set.sim"));
    const UnixPipe unixPipe;
    ASSERT_TRUE(unixPipe.made);
    // A Windows named pipe: the name that the set gives leads there from any folder.
    const std::string windowsPipe = "\\\\.\\pipe\\quillon-" + std::to_string(GetCurrentProcessId());
    const HANDLE server =
        CreateNamedPipeA(windowsPipe.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    const struct {
        const char* key;
        std::string name;
        const char* kind;
    } cases[] = {{"parameters", "NUL", "simulation-parameter"},
                 {"results", "NUL", "results-selection"},
                 {"microscope", "COM1", "microscope"},
                 {"parameters", "../unusable_pipe/fifo", "simulation-parameter"},
                 {"results", "../unusable_pipe/fifo", "results-selection"},
                 {"model", windowsPipe, "physical-model"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.name);
        std::string names = good;
        const std::size_t line = names.find(std::string("\n") + c.key + "=") + 1;
        ASSERT_NE(line, 0u);
        names.replace(line, names.find('\n', line) - line, std::string(c.key) + "=" + c.name);
        writeTextFile(folder.base("spoilt.sim"), names);
        guitest::FileNameAnswers answers({folder.base("spoilt.sim")});
        guitest::DialogAnswerer answerer;
        EXPECT_TRUE(main->readSimulationFile());
        ASSERT_EQ(answerer.boxes().size(), 1u);
        EXPECT_EQ(answerer.boxes()[0].caption, "Read Error");
        EXPECT_EQ(answerer.boxes()[0].text, std::string("cannot read the ") + c.kind + " file " + c.name +
                                                ": it is not a regular file (a device, pipe or socket)");
    }
    CloseHandle(server);
}

// A pipe where the run's lock goes is no lock file: the run is refused, saying what stands there, and
// the pipe stays, neither opened nor removed.
TEST_F(UnusableNamesTest, APipeWhereTheLockGoesRefusesTheRunAndStays) {
    const UnixPipe unixPipe("run.lock");
    ASSERT_TRUE(unixPipe.made);
    const std::string base = "gui_test_output/unusable_pipe/run";
    workertest::setUpSmallRun(worker->simulation, 10, base);
    guitest::DialogAnswerer answerer;
    main->runSpectrumSimulation();
    guitest::pumpFor(50);
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].caption, "Setup Error");
    EXPECT_EQ(answerer.boxes()[0].text, "Couldn't setup simulation configuration:\ncannot take the lock " +
                                            base + ".lock of the base name " + base +
                                            ": it is not a regular file (a device, pipe or socket)");
    EXPECT_FALSE(worker->everStarted);
    EXPECT_TRUE(unixPipe.stands());
}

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
                  "Couldn't setup simulation configuration:\ncannot write the result "
                  "files in the folder " +
                      c.folder + ": " + c.cause);
        EXPECT_FALSE(worker->everStarted);
    }
}

}  // namespace
