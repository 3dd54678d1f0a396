// Names that the graphical program cannot use are refused with a box, as the console refuses them,
// instead of being read as empty files or reported as a lock that cannot be taken: a simulation set
// that names a device or a pipe, and a base name whose folder cannot be made.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Platform.h"
#include "TestFiles.h"
#include "dialogs/MainWindowTestSupport.h"
#include "dialogs/QuillonDialog.h"
#include "dialogs/SolidThreadResult.h"
#include "dialogs/WorkerTestSupport.h"
#include "framework/GuiTestSupport.h"
#include "options/FileStatus.h"
#include "options/RunLock.h"
#include "simulation/RunResultFiles.h"

namespace {

class UnusableNamesTest : public mainwindowtest::MainWindowFixture {
  protected:
    // A run on `base` is refused before it starts, the box telling `reason`.
    void expectRunRefused(const std::string& base, const std::string& reason) {
        workertest::setUpSmallRun(worker->simulation, 10, base);
        guitest::DialogAnswerer answerer;
        main->runSpectrumSimulation();
        EXPECT_TRUE(guitest::pumpPosted());
        ASSERT_EQ(answerer.boxes().size(), 1u);
        EXPECT_EQ(answerer.boxes()[0].caption, "Setup Error");
        EXPECT_EQ(answerer.boxes()[0].text, "Couldn't setup simulation configuration:\n" + reason);
        EXPECT_FALSE(worker->everStarted);
    }
    // Write Simulation of the worker's set as `path`, which no box answers.
    void writeSimulationWithoutABox(const std::string& path) {
        guitest::FileNameAnswers answers({path});
        guitest::DialogAnswerer answerer;
        EXPECT_TRUE(main->writeSimulationFile());
        for (const guitest::MessageBoxRecord& box : answerer.boxes())
            ADD_FAILURE() << box.caption << ": " << box.text;
    }
    void expectLockRefused(const std::string& base, const std::string& cause) {
        expectRunRefused(base,
                         "cannot take the lock " + base + ".lock of the base name " + base + ": " + cause);
    }

    const workertest::Folder folder{"unusable_names"};
};

bool isListed(const std::string& path) {
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return true;
}

// A folder "gui_test_output/<name>" whose names a Unix shell makes (a pipe, symbolic links): a Windows
// program cannot make them, but Wine starts Unix programs (without a process to wait for: the name
// that a script makes last is waited for instead). Removed the same way, so that no Windows call ever
// opens what it holds: the library's folder removal blocks on a pipe. Elsewhere than under Wine there
// is none (`made` false).
class UnixFolder {
  public:
    UnixFolder(const std::string& name, const std::string& script, const std::string& last)
        : name_(name), folder_("gui_test_output/" + name) {
        made = shell("rm -rf " + name + " && mkdir " + name + " && cd " + name + " && " + script) &&
               waitUntil([&] { return lists(last); });
    }
    ~UnixFolder() {
        if (shell("rm -rf " + name_)) waitUntil([this] { return !isListed(folder_); });
    }
    // Runs `script` in the folder, and waits until it has made `last`.
    bool run(const std::string& script, const std::string& last) const {
        return shell("cd " + name_ + " && " + script) && waitUntil([&] { return lists(last); });
    }
    bool lists(const std::string& name) const { return isListed(path(name)); }
    // The Windows path of `name` in the folder.
    std::string path(const std::string& name) const { return folder_ + "/" + name; }
    bool made = false;

  private:
    const std::string name_;
    const std::string folder_;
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
        for (int waited = 0; waited < guitest::kHangMs; waited += 10) {
            if (condition()) return true;
            Sleep(10);
        }
        return condition();
    }
};

// A pipe, "gui_test_output/unusable_pipe/<name>".
class UnixPipe : public UnixFolder {
  public:
    explicit UnixPipe(const std::string& name = "fifo")
        : UnixFolder("unusable_pipe", "mkfifo " + name, name), name_(name) {}
    // Still there, a pipe.
    bool stands() const { return lists(name_); }

  private:
    const std::string name_;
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
    expectLockRefused("gui_test_output/unusable_pipe/run",
                      "it is not a regular file (a device, pipe or socket)");
    EXPECT_TRUE(unixPipe.stands());
}

// Write Simulation over a set whose parameter and microscope files are links to files in another
// folder (Wine shows a Unix link to a file as that file): nothing is moved or removed through a link.
// The new files take the links' names themselves, as the rest of the set replaces its earlier files,
// and the files the links led to stay byte for byte; nothing is left beside the set.
TEST_F(UnusableNamesTest, WriteSimulationOverLinkedFilesKeepsWhatTheyLeadTo) {
    const UnixFolder links("write_links",
                           "mkdir keep set && printf 'my parameters' > keep/user.par && "
                           "printf 'my microscope' > keep/user.mic && touch made",
                           "made");
    ASSERT_TRUE(links.made);
    workertest::setUpSmallRun(worker->simulation, 10, links.path("set/run"));
    const std::string path = links.path("set/set.sim");
    ASSERT_TRUE(worker->simulation.writeSimulationFile(path).ok());
    ASSERT_TRUE(
        links.run("cd set && rm set.par set.mic && ln -s ../keep/user.par set.par && "
                  "ln -s ../keep/user.mic set.mic && touch ../linked",
                  "linked"));
    worker->simulation.microscope.incidentEnergy_keV = 12.0;
    writeSimulationWithoutABox(path);
    EXPECT_EQ(readTextFile(links.path("keep/user.par")), "my parameters");
    EXPECT_EQ(readTextFile(links.path("keep/user.mic")), "my microscope");
    EXPECT_NE(readTextFile(links.path("set/set.mic")).find("BeamEnergy=12.000000"), std::string::npos);
    EXPECT_NE(readTextFile(links.path("set/set.par")).find("BaseFileName="), std::string::npos);
    EXPECT_TRUE(
        links.run("cd set && test -f set.par && test ! -L set.par && test -f set.mic && "
                  "test ! -L set.mic && test $(ls | wc -l) -eq 6 && touch ../replaced",
                  "replaced"));
}

// Write Simulation over a set with a Unix link that leads nowhere under "set.sam.earlier", where the
// earlier set.sam would be moved aside: Wine shows such a link as nothing, and would move the file
// onto it. The name is passed over for the next one: the set is written, the link stays as it was,
// and nothing is made where it leads.
TEST_F(UnusableNamesTest, WriteSimulationPassesOverALinkThatLeadsNowhereUnderAnAsideName) {
    const UnixFolder links("aside_links", "mkdir set && touch made", "made");
    ASSERT_TRUE(links.made);
    workertest::setUpSmallRun(worker->simulation, 10, links.path("set/run"));
    const std::string path = links.path("set/set.sim");
    ASSERT_TRUE(worker->simulation.writeSimulationFile(path).ok());
    ASSERT_TRUE(links.run("cd set && ln -s nowhere.sam set.sam.earlier && touch ../linked", "linked"));
    worker->simulation.microscope.incidentEnergy_keV = 12.0;
    writeSimulationWithoutABox(path);
    EXPECT_NE(readTextFile(links.path("set/set.mic")).find("BeamEnergy=12.000000"), std::string::npos);
    EXPECT_TRUE(
        links.run("cd set && test -L set.sam.earlier && test $(readlink set.sam.earlier) = nowhere.sam && "
                  "test ! -e nowhere.sam && test $(ls | wc -l) -eq 7 && touch ../kept",
                  "kept"));
}

// A link where the run's lock goes is never written, created or removed through: Wine shows a Unix
// link to a file as that file and a dangling one as nothing, but the file the lock would open is not
// the one its folder holds under that name. A link to a file (the run's own specimen file too), to a
// folder or to nothing, and a hard link, each refuse the run with the lock named; the link and what
// it leads to stay as they were, and nothing is made where a dangling link points.
TEST_F(UnusableNamesTest, ALinkWhereTheLockGoesRefusesTheRunAndNothingIsWrittenThroughIt) {
    const UnixFolder links("unusable_links",
                           "printf 'my notes' > notes.txt && printf 'shared' > shared.txt && mkdir sub && "
                           "ln -s notes.txt file.lock && ln -s made-by-the-run.txt dangling.lock && "
                           "ln -s sub folder.lock && ln shared.txt hard.lock && touch made",
                           "made");
    ASSERT_TRUE(links.made);
    workertest::setUpSmallRun(worker->simulation, 10, links.path("set"));
    worker->simulation.writeSimulationFile(links.path("set.sim"));
    const std::string specimen = readTextFile(links.path("set.sam"));
    ASSERT_TRUE(links.run("ln -s set.sam specimen.lock && touch linked", "linked"));
    const struct {
        const char* base;
        const char* cause;
    } cases[] = {{"file", "it is a symbolic link"},
                 {"specimen", "it is a symbolic link"},
                 {"dangling", "it is a symbolic link"},
                 {"folder", "it is a symbolic link"},
                 {"hard", "it is a hard link (the file has 2 names)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        expectLockRefused(links.path(c.base), c.cause);
    }
    EXPECT_EQ(readTextFile(links.path("notes.txt")), "my notes");
    EXPECT_EQ(readTextFile(links.path("shared.txt")), "shared");
    EXPECT_EQ(readTextFile(links.path("set.sam")), specimen);
    EXPECT_FALSE(links.lists("made-by-the-run.txt"));
    EXPECT_TRUE(
        links.run("test -L file.lock && test -L specimen.lock && test -L dangling.lock && "
                  "test -L folder.lock && test -f hard.lock && test ! -e made-by-the-run.txt && "
                  "touch unchanged",
                  "unchanged"));
}

// A lock is removed through the handle that holds it, never by its name: the name swapped for a link
// (to a file, or to nothing) or for another run's file after the removal was asked for and before the
// handle closes (where a removal by name takes the file that a link leads to) stays as it is, and so
// does what a link leads to; the lock held, moved aside, stays too. Unswapped, the lock goes. A run's
// lock whose name is swapped before the run ends is left as it is.
TEST_F(UnusableNamesTest, ALockIsRemovedThroughItsHandleAndWhatTakesItsNameStays) {
    const UnixFolder swaps("lock_swaps", "printf 'my notes' > notes.txt && touch made", "made");
    ASSERT_TRUE(swaps.made);
    const struct {
        const char* name;
        const char* swap;   // a Unix script run before the handle closes; empty: none
        const char* after;  // holds for the Unix side once the handle has closed
    } cases[] = {
        {"kept", "", "test ! -e kept.lock && test ! -L kept.lock"},
        {"file", "mv file.lock file.held && ln -s notes.txt file.lock",
         "test -L file.lock && test -f file.held"},
        {"dangling", "mv dangling.lock dangling.held && ln -s nowhere.txt dangling.lock",
         "test -L dangling.lock && test ! -e nowhere.txt && test -f dangling.held"},
        {"other", "mv other.lock other.held && printf 'other run' > other.lock",
         "grep -qx 'other run' other.lock && test -f other.held"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        const std::string lock = swaps.path(name + ".lock");
        std::string cause;
        const platform::FileHandle held = platform::openLockFile(lock, cause);
        ASSERT_NE(held, platform::kNoFile) << cause;
        ASSERT_TRUE(platform::tryLockFile(held));
        EXPECT_TRUE(platform::removeHeldFile(held, lock, cause)) << cause;
        if (*c.swap != '\0')
            ASSERT_TRUE(swaps.run(std::string(c.swap) + " && touch " + name + ".swapped", name + ".swapped"));
        EXPECT_TRUE(platform::closeFile(held, cause)) << cause;
        EXPECT_TRUE(swaps.run(std::string(c.after) + " && touch " + name + ".checked", name + ".checked"));
        EXPECT_EQ(readTextFile(swaps.path("notes.txt")), "my notes");
    }
    // Swapped before a run's lock is released, the name is seen to lead elsewhere and left alone.
    RunLock run;
    ASSERT_TRUE(run.acquire(swaps.path("run")).ok());
    ASSERT_TRUE(
        swaps.run("mv run.lock run.held && ln -s notes.txt run.lock && touch run.swapped", "run.swapped"));
    run.release();
    EXPECT_TRUE(swaps.run("test -L run.lock && test -f run.held && touch run.checked", "run.checked"));
    EXPECT_EQ(readTextFile(swaps.path("notes.txt")), "my notes");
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
        expectRunRefused(c.folder + "/run",
                         "cannot write the result files in the folder " + c.folder + ": " + c.cause);
    }
}

// The folders on the way to a name's last part that Windows would make under another name: one that,
// one closing dot aside, ends in a space or a dot, in any form of name; never "." or "..", the last
// part, or a long path's name, which Windows takes as it stands.
TEST(UnmakeableFolders, AreFolderNamesEndingInASpaceOrADotAfterOne) {
    for (const char* name :
         {"fin \\r6", "out/fin  /run", "out\\fin. \\run", "out/fin ./run", "out/point../run", "out/.../run",
          "C:\\fin \\sub\\run", "C:fin \\run", "\\\\server\\share\\fin \\run"})
        EXPECT_TRUE(platform::leadsThroughUnmakeableFolder(name)) << name;
    for (const char* name :
         {"run", "fin\\r6 ", "out/run.", "point.\\r7", "./run", "../run", "out/./../run", "out/ fin/run",
          "out/f. in/run", "C:\\point.\\run", "\\\\server\\share\\run", "\\\\?\\C:\\fin \\run"})
        EXPECT_FALSE(platform::leadsThroughUnmakeableFolder(name)) << name;
}

// Windows makes a folder without the spaces and dots at the end of its name, but looks for a file in
// a folder "fin " as it is: a run on "fin \r6" made a folder "fin" and then failed to take its lock
// ("Path not found"). Such a base name is refused before any folder is made, saying why; one closing
// dot, which Windows drops everywhere alike, runs: "point.\r7" writes into "point".
TEST_F(UnusableNamesTest, ABaseNameThroughAFolderWindowsMakesUnderAnotherNameIsRefusedBeforeTheRun) {
    for (const char* part : {"fin ", "fin  ", "fin. ", "fin .", "point..", "point...", "fin /deeper"}) {
        SCOPED_TRACE(std::string("\"") + part + "\"");
        expectRunRefused(folder.base(part) + "/r6", "cannot write the result files in the folder " +
                                                        folder.base(part) + ": " + kUnmakeableFolderCause);
    }
    // A set that names one is refused when read.
    workertest::setUpSmallRun(worker->simulation, 10, folder.base("run"));
    ASSERT_TRUE(worker->simulation.writeSimulationFile(folder.base("set.sim")).ok());
    std::string parameters = readTextFile(folder.base("set.par"));
    const std::size_t line = parameters.find("BaseFileName=");
    ASSERT_NE(line, std::string::npos);
    const std::string unmakeable = folder.base("fin ") + "/r6";
    parameters.replace(line, parameters.find('\n', line) - line, "BaseFileName=" + unmakeable);
    writeTextFile(folder.base("set.par"), parameters);
    {
        guitest::FileNameAnswers answers({folder.base("set.sim")});
        guitest::DialogAnswerer answerer;
        EXPECT_TRUE(main->readSimulationFile());
        ASSERT_EQ(answerer.boxes().size(), 1u);
        EXPECT_EQ(answerer.boxes()[0].caption, "Read Error");
        EXPECT_EQ(answerer.boxes()[0].text,
                  "cannot read the simulation-parameter file set.par: BaseFileName=" + unmakeable +
                      " is refused: " + kUnmakeableFolderCause);
    }
    EXPECT_FALSE(isListed(folder.base("fin")));
    EXPECT_FALSE(isListed(folder.base("point")));

    const std::string base = folder.base("point.") + "/r7";
    workertest::setUpSmallRun(worker->simulation, 10, base);
    guitest::DialogAnswerer answerer;
    main->runSpectrumSimulation();
    const auto written = [&] {
        for (const char* suffix : kOneRegionRunResultFiles)
            if (!isListed(folder.base("point/r7") + suffix)) return false;
        return worker->finished && !isListed(base + ".lock");
    };
    EXPECT_TRUE(guitest::pumpUntil(written)) << "the run's results are not all in " << folder.base("point");
    for (const guitest::MessageBoxRecord& box : answerer.boxes())
        ADD_FAILURE() << box.caption << ": " << box.text;
}

}  // namespace
