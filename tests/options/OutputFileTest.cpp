#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <locale>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DebugLog.h"
#include "Platform.h"
#include "TestFiles.h"
#include "TextFormat.h"
#include "options/OutputFile.h"

namespace {

// Writes `text` as the output file `name`; the recorder's line, or "" on success.
std::string writeOutput(const std::string& name, const std::string& text) {
    OutputFailureRecorder failures;
    OutputFile file;
    if (file.open(name, "Test output file is: ", "OutputFileTest")) {
        file << text;
        file.commit();
    }
    return failures.status().message();
}

// Writes "new <name>" to each of `names` in `folder` within one group, committed when `commit`; the
// recorder's line.
std::string writeGroup(const TestFolder& folder, const std::vector<std::string>& names, bool commit) {
    OutputFailureRecorder failures;
    OutputFileGroup group;
    for (const std::string& name : names) {
        OutputFile file;
        if (file.open((folder / name).string(), "Test output file is: ", "OutputFileTest")) {
            file << "new " << name;
            file.commit();
        }
    }
    if (commit) group.commit();
    return failures.status().message();
}

}  // namespace

// Until commit the text stands under a temporary name beside the final one; commit puts it in
// place, replacing an earlier file, and nothing else is left.
TEST(OutputFile, TextAppearsUnderItsNameOnlyAtCommit) {
    TestFolder folder;
    const std::string name = (folder / "run_Results.csv").string();
    writeTextFile(name, "earlier run\n");
    OutputFile file;
    ASSERT_TRUE(file.open(name, "Test output file is: ", "OutputFileTest"));
    EXPECT_EQ(std::filesystem::path(file.temporaryName()).parent_path(), folder.path());
    // Larger than one block, so that part of it has reached the temporary before the commit.
    const std::string text(200000, 'x');
    file << text;
    EXPECT_EQ(readTextFile(name), "earlier run\n");
    EXPECT_GT(std::filesystem::file_size(file.temporaryName()), 0u);
    EXPECT_TRUE(file.commit());
    EXPECT_EQ(readTextFile(name), text);
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"run_Results.csv"});
}

// A file given up before its commit (a writer that returns early, an exception) leaves the earlier
// file as it was and no temporary.
TEST(OutputFile, AnAbandonedFileLeavesTheEarlierOneAlone) {
    TestFolder folder;
    const std::string name = (folder / "run_Results.csv").string();
    writeTextFile(name, "earlier run\n");
    {
        OutputFile file;
        ASSERT_TRUE(file.open(name, "Test output file is: ", "OutputFileTest"));
        file << std::string(200000, 'y');
    }
    EXPECT_EQ(readTextFile(name), "earlier run\n");
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"run_Results.csv"});
}

// Each failure gives one line naming the file and the cause, logs it, and leaves nothing new: no
// file under the name and no temporary.
TEST(OutputFile, FailuresNameTheFileAndTheCause) {
    TestFolder folder;
    std::filesystem::create_directory(folder / "folder_Results.csv");
    const std::string missing = (folder / "missing" / "run_Results.csv").string();
    const std::string aFolder = (folder / "folder_Results.csv").string();
    const std::string full = (folder / "full_Results.csv").string();
    const std::string lost = (folder / "lost_Results.csv").string();
    LogCapture log;
    EXPECT_EQ(writeOutput(missing, "x"),
              "cannot write the result file " + missing + ": No such file or directory");
    EXPECT_EQ(writeOutput(aFolder, "x"), "cannot write the result file " + aFolder + ": is a folder");
    {
        // The third block fails: two have reached the temporary, which a full disk would leave cut.
        OutputFileFault fault("full_Results.csv", 3);
        EXPECT_EQ(writeOutput(full, std::string(300000, 'z')),
                  "cannot write the result file " + full + ": No space left on device");
        EXPECT_TRUE(fault.used());
    }
    {
        OutputFileFault fault("lost_Results.csv", 0, "Input/output error");
        EXPECT_EQ(writeOutput(lost, "short\n"),
                  "cannot write the result file " + lost + ": Input/output error");
    }
    std::vector<std::string> left{"folder_Results.csv"};
#ifdef __linux__
    // The rename that completes a file would put it in the place of the pipe (as root, of a device).
    const std::string pipe = (folder / "pipe_Results.csv").string();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(writeOutput(pipe, "x"), "cannot write the result file " + pipe + ": is not a regular file");
    struct stat pipeStatus = {};
    ASSERT_EQ(stat(pipe.c_str(), &pipeStatus), 0);
    EXPECT_TRUE(S_ISFIFO(pipeStatus.st_mode));
    left.push_back("pipe_Results.csv");
#endif
    EXPECT_EQ(namesIn(folder.path()), left);
    EXPECT_TRUE(log.contains("Error while opening output file: " + missing + "\n")) << log.text();
    EXPECT_TRUE(log.contains("Error while writing output file: " + full + "\n")) << log.text();
    EXPECT_TRUE(log.contains("Cause: No space left on device")) << log.text();
}

// A signal that ends the process removes the temporaries being written and the registered files
// (the run's lock), and no result file appears afterwards: the earlier one stays whole.
TEST(OutputFile, TerminationRemovesTemporariesAndRefusesLaterFiles) {
    TestFolder folder;
    const std::string name = (folder / "run_Results.csv").string();
    const std::string lock = (folder / "run.lock").string();
    writeTextFile(name, "earlier run\n");
    std::string cause;
    const platform::FileHandle held = platform::openLockFile(lock, cause);
    ASSERT_NE(held, platform::kNoFile) << cause;
    registerRemovalAtTermination(held, lock);
    OutputFailureRecorder failures;
    OutputFile file;
    ASSERT_TRUE(file.open(name, "Test output file is: ", "OutputFileTest"));
    file << std::string(200000, 'x');
    const std::string temporary = file.temporaryName();

    const std::vector<std::string> removed = abandonOutputsForTermination();
    EXPECT_EQ(removed, (std::vector<std::string>{temporary, lock}));
    EXPECT_FALSE(file.commit());
    OutputFile later;
    EXPECT_FALSE(later.open((folder / "later.csv").string(), "Test output file is: ", "OutputFileTest"));
    resumeOutputsAfterTermination();
    platform::closeFile(held, cause);

    EXPECT_EQ(failures.status().message(),
              "cannot write the result file " + name + ": the program is ending");
    EXPECT_EQ(readTextFile(name), "earlier run\n");
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"run_Results.csv"});
}

// Set-up makes the base name's folders and tries a file there; what cannot be made is refused with
// the folder and the cause, and the probe never stays.
TEST(OutputFile, ResultFolderIsMadeAndProbed) {
    const auto prepare = [](const std::string& base) {
        return prepareResultFolder(base, base + "_Results.csv");
    };
    TestFolder folder;
    EXPECT_TRUE(prepare((folder / "a" / "b" / "run").string()).ok());
    EXPECT_TRUE(std::filesystem::is_directory(folder / "a" / "b"));
    EXPECT_TRUE(std::filesystem::is_empty(folder / "a" / "b"));

    writeTextFile(folder / "file", "x");
    const std::string underFile = (folder / "file" / "sub").string();
    EXPECT_EQ(prepare(underFile + "/run").message(),
              "cannot write the result files in the folder " + underFile + ": Not a directory");
    EXPECT_EQ(
        prepare((folder / "file" / "run").string()).message(),
        "cannot write the result files in the folder " + (folder / "file").string() + ": is not a folder");
    // A base name that fits the folder while its longest result file name would not.
    const std::string longBase = (folder / std::string(250, 'n')).string();
    EXPECT_EQ(prepare(longBase).message(), "cannot write the result files in the folder " +
                                               folder.path().string() + ": File name too long");
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"a", "file"}));
}

// A file name may be 255 bytes long. The probe is exactly as long as the longest result name it is
// given, whatever the process id and whatever that name adds to the base name: a base name that
// leaves room for it is taken, one byte more is refused. The probe's name tells it from the result
// file, and in UTF-8 and in bytes that are no UTF-8 at all the folder is the one the name gives.
TEST(OutputFile, ResultFolderProbeFitsWhereTheLongestResultNameFits) {
    // What a run's longest result name adds: with one region, with up to a hundred and with more.
    for (const std::string added : {"_SpectraAtomPerElectronLines_1_srkeV_Region0.csv",
                                    "_SpectraAtomPerElectronLines_1_srkeV_Region10.csv",
                                    "_SpectraAtomPerElectronLines_1_srkeV_Region100.csv"}) {
        SCOPED_TRACE(added);
        EXPECT_EQ(resultFolderProbeName("run", "run" + added).size(),
                  std::string("run").size() + added.size());
        EXPECT_EQ(resultFolderProbeName("caf\xe9", "caf\xe9" + added).rfind("caf\xe9_", 0), 0u);
        EXPECT_NE(resultFolderProbeName("run", "run" + added), "run" + added);

        const std::size_t fitting = 255 - added.size();
        const struct {
            const char* folder;
            std::size_t lastPartBytes;
            bool taken;
        } cases[] = {{"plain", fitting, true},
                     {"plain", fitting + 1, false},
                     {"caf\xc3\xa9", fitting, true},
                     {"caf\xe9", fitting, true},
                     {"caf\xe9", fitting + 1, false}};
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.folder) + " " + std::to_string(c.lastPartBytes));
            TestFolder root;
            const std::string folder = (root / c.folder).string();
            const std::string base = folder + "/" + std::string(c.lastPartBytes, 'n');
            const FileStatus prepared = prepareResultFolder(base, base + added);
            if (c.taken) {
                EXPECT_TRUE(prepared.ok()) << prepared.message();
                EXPECT_TRUE(writeOutput(base + added, "result\n").empty());
            } else {
                EXPECT_EQ(prepared.message(), "cannot write the result files in the folder " +
                                                  escapeControlBytes(folder) + ": File name too long");
            }
            EXPECT_EQ(namesIn(root.path()), std::vector<std::string>{c.folder});
            EXPECT_EQ(namesIn(folder).size(), c.taken ? 1u : 0u);
        }
    }
}

// A group's files replace the earlier files of their names together or not at all: when any of them
// fails, at its open, a write or its close, or the group ends uncommitted, every earlier file stays
// as it was, the files written before the failure included, and no temporary is left.
TEST(OutputFile, AGroupReplacesItsFilesAllOrNone) {
    const std::vector<std::string> names{"a.txt", "b.txt", "c.txt"};
    const struct {
        const char* name;
        const char* folderUnder;  // a folder stands under this name instead of an earlier file
        const char* faultOf;      // the file that meets a full disk
        int faultWrite;           // at its first write, or 0: at its close
        bool commit;
        const char* message;  // the failure after the folder's path; "" when none
        bool replaced;
    } cases[] = {
        {"every file written", nullptr, nullptr, 0, true, "", true},
        {"a folder under the last name", "c.txt", nullptr, 0, true, "/c.txt: is a folder", false},
        {"the middle file's write fails", nullptr, "b.txt", 1, true, "/b.txt: No space left on device",
         false},
        {"the last file's close fails", nullptr, "c.txt", 0, true, "/c.txt: No space left on device", false},
        {"the group ends uncommitted", nullptr, nullptr, 0, false, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        for (const std::string& name : names) {
            if (c.folderUnder != nullptr && name == c.folderUnder) {
                std::filesystem::create_directory(folder / name);
            } else {
                writeTextFile(folder / name, "earlier " + name);
            }
        }
        std::unique_ptr<OutputFileFault> fault;
        if (c.faultOf != nullptr) fault = std::make_unique<OutputFileFault>(c.faultOf, c.faultWrite);
        const std::string message = writeGroup(folder, names, c.commit);
        if (fault) {
            EXPECT_TRUE(fault->used());
        }
        EXPECT_EQ(message, *c.message == '\0'
                               ? std::string()
                               : "cannot write the result file " + folder.path().string() + c.message);
        for (const std::string& name : names) {
            if (c.folderUnder != nullptr && name == c.folderUnder) {
                EXPECT_TRUE(std::filesystem::is_directory(folder / name));
                continue;
            }
            EXPECT_EQ(readTextFile(folder / name), (c.replaced ? "new " : "earlier ") + name) << name;
        }
        EXPECT_EQ(namesIn(folder.path()), names);
    }
}

// What keeps the group's commit from renaming its files is reported as a file's failure would be,
// and leaves no temporary. A signal ending the process removes the held temporaries and the commit
// replaces nothing. A name taken by a folder after its file was written fails at its rename into
// place: the files placed before it make way for their earlier ones again.
TEST(OutputFile, AGroupsCommitFailsWithoutLeavingTemporaries) {
    TestFolder folder;
    const std::vector<std::string> names{"a.txt", "b.txt", "c.txt"};
    for (const std::string& name : names) writeTextFile(folder / name, "earlier " + name);
    const auto writeAll = [&folder, &names]() {
        for (const std::string& name : names) {
            OutputFile file;
            ASSERT_TRUE(file.open((folder / name).string(), "Test output file is: ", "OutputFileTest"));
            file << "new " << name;
            ASSERT_TRUE(file.commit());
        }
    };
    {
        OutputFailureRecorder failures;
        OutputFileGroup group;
        writeAll();
        EXPECT_EQ(abandonOutputsForTermination().size(), names.size());
        EXPECT_FALSE(group.commit());
        resumeOutputsAfterTermination();
        EXPECT_EQ(failures.status().message(),
                  "cannot write the result file " + (folder / "a.txt").string() + ": the program is ending");
    }
    for (const std::string& name : names) EXPECT_EQ(readTextFile(folder / name), "earlier " + name);
    EXPECT_EQ(namesIn(folder.path()), names);

    OutputFailureRecorder failures;
    OutputFileGroup group;
    writeAll();
    std::filesystem::remove(folder / "b.txt");
    std::filesystem::create_directory(folder / "b.txt");
    EXPECT_FALSE(group.commit());
    EXPECT_EQ(failures.status().message(), "cannot write the result file " + (folder / "b.txt").string() +
                                               ": Is a directory; every earlier file is as it was");
    EXPECT_EQ(readTextFile(folder / "a.txt"), "earlier a.txt");
    EXPECT_TRUE(std::filesystem::is_directory(folder / "b.txt"));
    EXPECT_EQ(readTextFile(folder / "c.txt"), "earlier c.txt");
    EXPECT_EQ(namesIn(folder.path()), names);
}

namespace {

// A group of four files over an earlier set of three: "b.txt" has no earlier file.
const std::vector<std::string> kGroupNames{"a.txt", "b.txt", "c.txt", "d.txt"};
const std::vector<std::string> kEarlierNames{"a.txt", "c.txt", "d.txt"};

// The file whose rename is the k-th of a commit: the earlier files moved aside, then the new ones put
// in place, the first file held last, then the moved ones removed.
std::string renamedAt(int k) {
    const std::size_t moves = kEarlierNames.size();
    const std::size_t index = static_cast<std::size_t>(k - 1);
    if (index < moves) return kEarlierNames[index];
    if (index < moves + kGroupNames.size()) return kGroupNames[(index - moves + 1) % kGroupNames.size()];
    return kEarlierNames[index - moves - kGroupNames.size()];
}

std::string pathIn(const TestFolder& folder, const std::string& name) {
    return platform::nameFromPath(folder / name);
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace

// A group's commit moves every earlier file aside before it replaces anything, so whichever of its
// renames fails (a move aside: another program holds that file; a rename into place), every earlier
// file is back under its name byte for byte, no new file stands beside them, and nothing else is
// left: no temporary, no file moved aside. The line names the file whose rename failed. The renames
// are counted: three moves aside, four renames into place, three removals of the moved files; a
// removal that fails leaves the group replaced and that earlier file under its aside name.
TEST(OutputFile, AnyFailedRenameOfAGroupLeavesTheEarlierFiles) {
    int k = 1;
    for (;; ++k) {
        SCOPED_TRACE("rename " + std::to_string(k) + " fails");
        TestFolder folder;
        for (const std::string& name : kEarlierNames) writeTextFile(folder / name, "earlier " + name);
        std::string message;
        int renames = 0;
        {
            LogCapture log;
            OutputRenameFault fault({k});
            message = writeGroup(folder, kGroupNames, true);
            renames = fault.renames();
        }
        if (k > renames) {
            EXPECT_EQ(message, "");
            for (const std::string& name : kGroupNames) EXPECT_EQ(readTextFile(folder / name), "new " + name);
            EXPECT_EQ(namesIn(folder.path()), kGroupNames);
            break;
        }
        if (k > 7) {
            // The group is in place; the earlier file that would not go stays beside it, named so.
            const std::string kept = renamedAt(k);
            EXPECT_EQ(message, "");
            for (const std::string& name : kGroupNames) EXPECT_EQ(readTextFile(folder / name), "new " + name);
            EXPECT_EQ(readTextFile(folder / (kept + ".earlier")), "earlier " + kept);
            std::vector<std::string> left = kGroupNames;
            left.push_back(kept + ".earlier");
            std::sort(left.begin(), left.end());
            EXPECT_EQ(namesIn(folder.path()), left);
            continue;
        }
        const std::string failed = renamedAt(k);
        EXPECT_EQ(message, "cannot write the result file " + pathIn(folder, failed) +
                               ": Permission denied; every earlier file is as it was");
        for (const std::string& name : kEarlierNames)
            EXPECT_EQ(readTextFile(folder / name), "earlier " + name);
        EXPECT_EQ(namesIn(folder.path()), kEarlierNames);
    }
    EXPECT_EQ(k, 11);
}

// When a second rename fails while a commit is undone, an earlier file that cannot come back stays
// under its aside name, which the line gives; a new file whose earlier one cannot come back goes, so
// that no new file stands beside earlier ones; one that cannot go is named as new.
TEST(OutputFile, AnEarlierFileThatCannotComeBackIsNamedInTheLine) {
    int keptAside = 0;
    int newLeft = 0;
    for (int k = 1; k <= 7; ++k) {
        for (int m = k + 1; m <= k + 10; ++m) {
            SCOPED_TRACE("renames " + std::to_string(k) + " and " + std::to_string(m) + " fail");
            TestFolder folder;
            for (const std::string& name : kEarlierNames) writeTextFile(folder / name, "earlier " + name);
            std::string message;
            {
                LogCapture log;
                OutputRenameFault fault({k, m});
                message = writeGroup(folder, kGroupNames, true);
            }
            const std::string failed = renamedAt(k);
            EXPECT_EQ(
                message.rfind(
                    "cannot write the result file " + pathIn(folder, failed) + ": Permission denied; ", 0),
                0u)
                << message;
            std::vector<std::string> expected;
            for (const std::string& name : kEarlierNames) {
                const std::string aside = name + ".earlier";
                if (std::filesystem::exists(folder / name)) {
                    EXPECT_EQ(readTextFile(folder / name), "earlier " + name);
                    expected.push_back(name);
                }
                if (std::filesystem::exists(folder / aside)) {
                    EXPECT_EQ(readTextFile(folder / aside), "earlier " + name);
                    EXPECT_TRUE(contains(message, "the earlier " + pathIn(folder, name) + " is kept as " +
                                                      pathIn(folder, aside)))
                        << message;
                    expected.push_back(aside);
                }
            }
            if (std::filesystem::exists(folder / "b.txt")) {
                EXPECT_TRUE(contains(message, pathIn(folder, "b.txt") + " is the new file")) << message;
                expected.push_back("b.txt");
            }
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(namesIn(folder.path()), expected);
            if (expected == kEarlierNames) {
                EXPECT_TRUE(contains(message, "every earlier file is as it was")) << message;
            }
            keptAside += contains(message, " is kept as ") ? 1 : 0;
            newLeft += contains(message, " is the new file") ? 1 : 0;
        }
    }
    // Both ways out were taken.
    EXPECT_GT(keptAside, 0);
    EXPECT_GT(newLeft, 0);
}

// A file that another program holds open refuses the group at the first step, before anything is
// replaced. What a killed commit left under an aside name is an earlier file too: a later commit
// takes the next name and leaves it alone, and no sweep of temporaries, nor the end of the process
// on a signal, removes it.
TEST(OutputFile, AHeldFileRefusesTheGroupAndAsideNamesAreNeverSwept) {
    TestFolder folder;
    for (const std::string& name : kEarlierNames) writeTextFile(folder / name, "earlier " + name);
    writeTextFile(folder / "a.txt.earlier", "what a killed commit left");
    {
        HeldFileFault held("d.txt");
        EXPECT_EQ(writeGroup(folder, kGroupNames, true),
                  "cannot write the result file " + pathIn(folder, "d.txt") +
                      ": Access denied; every earlier file is as it was");
    }
    for (const std::string& name : kEarlierNames) EXPECT_EQ(readTextFile(folder / name), "earlier " + name);
    EXPECT_EQ(writeGroup(folder, kGroupNames, true), "");
    for (const std::string& name : kGroupNames) EXPECT_EQ(readTextFile(folder / name), "new " + name);
    EXPECT_EQ(readTextFile(folder / "a.txt.earlier"), "what a killed commit left");

    EXPECT_TRUE(
        removeTemporariesOf(platform::nameFromPath(folder.path()), platform::processId(), processInstance())
            .empty());
    EXPECT_TRUE(abandonOutputsForTermination().empty());
    resumeOutputsAfterTermination();
    std::vector<std::string> left = kGroupNames;
    left.push_back("a.txt.earlier");
    std::sort(left.begin(), left.end());
    EXPECT_EQ(namesIn(folder.path()), left);
    EXPECT_EQ(asideNameOf("set.par"), "set.par.earlier");
    EXPECT_EQ(asideNameOf("set.par", 2), "set.par.earlier-2");
}

// A signal that ends the process while a group commits waits for the commit: the group is then in
// place whole, or the commit replaces nothing; never a mix, a temporary or a moved file.
TEST(OutputFile, ASignalDuringAGroupsCommitLeavesOneWholeGroup) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        TestFolder folder;
        for (const std::string& name : kEarlierNames) writeTextFile(folder / name, "earlier " + name);
        {
            OutputFailureRecorder failures;
            OutputFileGroup group;
            for (const std::string& name : kGroupNames) {
                OutputFile file;
                ASSERT_TRUE(file.open(pathIn(folder, name), "Test output file is: ", "OutputFileTest"));
                file << "new " << name;
                ASSERT_TRUE(file.commit());
            }
            std::thread signal([] { abandonOutputsForTermination(); });
            group.commit();
            signal.join();
        }
        resumeOutputsAfterTermination();
        const bool replaced = std::filesystem::exists(folder / "b.txt");
        for (const std::string& name : kEarlierNames)
            EXPECT_EQ(readTextFile(folder / name), (replaced ? "new " : "earlier ") + name);
        EXPECT_EQ(namesIn(folder.path()), replaced ? kGroupNames : kEarlierNames);
    }
}

// A file that is complete but refused its name (another program holds the earlier file) is kept
// beside it, and the line says where; the earlier file stays. The kept file is no temporary: no
// sweep removes it, and the next write, once the name is free, replaces the earlier file as usual.
TEST(OutputFile, ACompleteFileRefusedItsNameIsKeptBesideIt) {
    TestFolder folder;
    const std::string name = pathIn(folder, "run_Spectra.csv");
    writeTextFile(name, "earlier run\n");
    {
        HeldFileFault held("_Spectra.csv");
        EXPECT_EQ(writeOutput(name, "new run\n"),
                  "cannot write the result file " + name + ": Access denied; the new file is kept as " +
                      pathIn(folder, "run_Spectra.new.csv") + ", every other result file is new");
    }
    EXPECT_EQ(readTextFile(name), "earlier run\n");
    EXPECT_EQ(readTextFile(folder / "run_Spectra.new.csv"), "new run\n");
    EXPECT_TRUE(
        removeTemporariesOf(platform::nameFromPath(folder.path()), platform::processId(), processInstance())
            .empty());
    EXPECT_TRUE(abandonOutputsForTermination().empty());
    resumeOutputsAfterTermination();
    EXPECT_EQ(writeOutput(name, "next run\n"), "");
    EXPECT_EQ(readTextFile(name), "next run\n");
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"run_Spectra.csv", "run_Spectra.new.csv"}));
    EXPECT_EQ(keptNameOf("out/notes"), "out/notes.new");
    EXPECT_EQ(keptNameOf("run.v1_Options.txt"), "run.v1_Options.new.txt");
}

namespace {

// Numbers that cannot be formatted: the stream catches what the formatting throws, and writes no
// more of the file.
struct NumbersWithoutMemory : std::num_put<char> {
  protected:
    iter_type do_put(iter_type, std::ios_base&, char, double) const override { throw std::bad_alloc(); }
};

}  // namespace

// A file whose text could not be formed whole (an exception inside the stream's formatting, which the
// stream only marks) is a failed file: the earlier file stays, and no temporary.
TEST(OutputFile, TextThatCouldNotBeFormedIsNotCommitted) {
    TestFolder folder;
    const std::string name = pathIn(folder, "run_Results.csv");
    writeTextFile(name, "earlier run\n");
    OutputFailureRecorder failures;
    {
        OutputFile file;
        ASSERT_TRUE(file.open(name, "Test output file is: ", "OutputFileTest"));
        file << "Energy (keV)\n";
        file.imbue(std::locale(std::locale::classic(), new NumbersWithoutMemory));
        file << 1.5 << '\n';
        EXPECT_FALSE(file.commit());
    }
    EXPECT_EQ(failures.status().message(),
              "cannot write the result file " + name + ": its text could not be formed completely");
    EXPECT_EQ(readTextFile(name), "earlier run\n");
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"run_Results.csv"});
}

// Names as long as the file system takes (255 bytes on Linux) have derived names that fit: a
// complete file refused its name is kept under a name no longer than its own, which the line gives,
// and a group's commit moves earlier files of such names aside and writes them over. A name cut for
// that room keeps its letters whole.
TEST(OutputFile, DerivedNamesOfNamesAtTheLimitFit) {
    TestFolder folder;
    const std::string suffix = "_SpectraSpecimen.csv";
    const std::string name = pathIn(folder, "run" + std::string(255 - 3 - suffix.size(), 'x') + suffix);
    writeTextFile(name, "earlier run\n");
    const std::string kept = keptNameOf(name);
    {
        HeldFileFault held(suffix);
        EXPECT_EQ(writeOutput(name, "new run\n"), "cannot write the result file " + name +
                                                      ": Access denied; the new file is kept as " + kept +
                                                      ", every other result file is new");
    }
    EXPECT_EQ(platform::fileNameOfName(kept).size(), 255u);
    EXPECT_EQ(readTextFile(kept), "new run\n");
    EXPECT_EQ(readTextFile(name), "earlier run\n");

    TestFolder set;
    const std::vector<std::string> names{std::string(251, 'a') + ".par", std::string(251, 'a') + ".sim"};
    for (const std::string& each : names) writeTextFile(set / each, "earlier " + each);
    EXPECT_EQ(writeGroup(set, names, true), "");
    for (const std::string& each : names) EXPECT_EQ(readTextFile(set / each), "new " + each);
    EXPECT_EQ(namesIn(set.path()), names);

    std::string letters;
    for (int i = 0; i < 83; ++i) letters += "\xe8\xa1\xa8";  // 表, three bytes
    std::string cut;
    for (int i = 0; i < 80; ++i) cut += "\xe8\xa1\xa8";
    EXPECT_EQ(asideNameOf(pathIn(set, letters + ".par")), pathIn(set, cut + ".par.earlier"));
}

// Every complete file refused its name is kept under a name of its own, and the line names each: never
// one that another file of the run was kept under (names at the limit give up the same end:
// "..._Region0.csv" and "..._Region1.csv" both make "..._Reg.new.csv"), nor one where anything stands
// (a file that an earlier run kept is the user's, and stays; a link, even one that leads nowhere). A
// number tells the name apart.
TEST(OutputFile, EveryKeptFileHasANameOfItsOwn) {
    // The base name of a two-region run whose longest result names are as long as a name can be.
    const std::string base(255 - std::string("_SpectraAtomPerElectronLines_1_srkeV_Region0.csv").size(), 'b');
    const std::string atoms = base + "_SpectraAtomPerElectronLines_1_srkeV_";
    enum class Kind { kFile, kFolder, kDanglingLink };
    struct Standing {
        std::string name;
        Kind kind;
    };
    const struct {
        const char* label;
        std::vector<std::string> names;  // written in this order, each refused its name
        std::vector<Standing> standing;  // beside them before the run
        std::vector<std::string> kept;   // where each is kept
    } cases[] = {
        {"two names at the limit",
         {atoms + "Region0.csv", atoms + "Region1.csv"},
         {},
         {atoms + "Reg.new.csv", atoms + "R.new-2.csv"}},
        {"a file kept by an earlier run",
         {"run_Spectra.csv"},
         {{"run_Spectra.new.csv", Kind::kFile}},
         {"run_Spectra.new-2.csv"}},
        {"a folder and a file under the first two kept names",
         {"run_Spectra.csv"},
         {{"run_Spectra.new.csv", Kind::kFolder}, {"run_Spectra.new-2.csv", Kind::kFile}},
         {"run_Spectra.new-3.csv"}},
        {"a link that leads nowhere under the first kept name",
         {"run_Spectra.csv"},
         {{"run_Spectra.new.csv", Kind::kDanglingLink}},
         {"run_Spectra.new-2.csv"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TestFolder folder;
        std::vector<std::string> expectedNames;
        std::vector<std::unique_ptr<HeldFileFault>> held;
        for (const std::string& name : c.names) {
            writeTextFile(folder / name, "earlier " + name);
            held.push_back(std::make_unique<HeldFileFault>(name));
            expectedNames.push_back(name);
        }
        for (const Standing& standing : c.standing) {
            if (standing.kind == Kind::kFolder) {
                std::filesystem::create_directory(folder / standing.name);
            } else if (standing.kind == Kind::kDanglingLink) {
                std::filesystem::create_symlink("nowhere.csv", folder / standing.name);
            } else {
                writeTextFile(folder / standing.name, "the user's " + standing.name);
            }
            expectedNames.push_back(standing.name);
        }
        std::string line;
        {
            OutputFailureRecorder failures;
            for (const std::string& name : c.names) {
                OutputFile file;
                ASSERT_TRUE(file.open(pathIn(folder, name), "Test output file is: ", "OutputFileTest"));
                file << "new " << name;
                EXPECT_FALSE(file.commit());
            }
            line = failures.status().message();
        }
        held.clear();
        std::string expected = "cannot write the result file " + pathIn(folder, c.names[0]) +
                               ": Access denied; the new file is kept as " + pathIn(folder, c.kept[0]) +
                               ", every other result file is new";
        for (std::size_t i = 1; i < c.names.size(); ++i)
            expected += (i == 1 ? " but " : ", ") + pathIn(folder, c.names[i]) + " (the new one kept as " +
                        pathIn(folder, c.kept[i]) + ")";
        EXPECT_EQ(line, expected);
        for (std::size_t i = 0; i < c.names.size(); ++i) {
            EXPECT_EQ(readTextFile(folder / c.names[i]), "earlier " + c.names[i]);
            EXPECT_EQ(readTextFile(folder / c.kept[i]), "new " + c.names[i]);
            expectedNames.push_back(c.kept[i]);
        }
        for (const Standing& standing : c.standing) {
            if (standing.kind == Kind::kFile) {
                EXPECT_EQ(readTextFile(folder / standing.name), "the user's " + standing.name);
            } else if (standing.kind == Kind::kDanglingLink) {
                EXPECT_EQ(std::filesystem::read_symlink(folder / standing.name), "nowhere.csv");
            }
        }
        EXPECT_FALSE(std::filesystem::exists(folder / "nowhere.csv"));
        std::sort(expectedNames.begin(), expectedNames.end());
        EXPECT_EQ(namesIn(folder.path()), expectedNames);
    }
}
