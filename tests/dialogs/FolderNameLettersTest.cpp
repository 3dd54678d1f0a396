// A user's folder may be named in any language: the program reads, runs, scans, exports and writes
// there as anywhere else, a name typed into a file dialog arrives letter for letter, and nothing is
// written anywhere else. A name that reaches the program with '?' for a letter (as a system whose code
// page cannot hold the letter gives it) is refused before any work, naming the file.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "Platform.h"
#include "dialogs/RunControlTestSupport.h"
#include "framework/GuiTestFiles.h"
#include "options/FileStatus.h"
#include "simulation/RunResultFiles.h"

namespace {

std::wstring widened(const std::string& ascii) {
    return std::wstring(ascii.begin(), ascii.end());
}

bool isListed(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Every name below `root` (relative, a folder with a closing '/'), with each file's size and time of
// its last write when `withTimes`: what a program that writes elsewhere than it should changes.
std::set<std::wstring> treeOf(const std::filesystem::path& root, bool withTimes) {
    std::set<std::wstring> names;
    std::error_code error;
    for (auto entry = std::filesystem::recursive_directory_iterator(root, error);
         !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
        std::wstring name = entry->path().lexically_relative(root).generic_wstring();
        if (entry->is_directory()) {
            name += L'/';
        } else if (withTimes) {
            name += L" " + std::to_wstring(entry->file_size()) + L" " +
                    std::to_wstring(entry->last_write_time().time_since_epoch().count());
        }
        names.insert(name);
    }
    return names;
}

// What the program's own folder (the working folder) holds at its top, and its data/ folder whole.
std::set<std::wstring> programFolder() {
    std::set<std::wstring> names;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        names.insert(entry.path().filename().wstring());
    for (const std::wstring& name : treeOf("data", true)) names.insert(L"data/" + name);
    return names;
}

// Types `name` into the file name box of the common dialog and presses its OK button, as a user does.
void typeName(HWND dialog, void* context) {
    const auto* name = static_cast<const std::wstring*>(context);
    if (HWND box = GetDlgItem(dialog, 0x47C)) {
        SetWindowTextW(box, name->c_str());
    } else {
        SetDlgItemTextW(dialog, 0x480, name->c_str());
    }
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
}

struct Letters {
    const char* label;  // the test's name
    const wchar_t* folder;
};

// Greek; Japanese; a name ending in a letter whose second byte in code page 932 is the backslash
// (表, 95 5C), where a split by bytes cuts the letter; fullwidth letters, which the look-alikes of code
// page 1252 turn into "data", the program's own folder; letters where Latin-1 and code page 1252
// differ (0x80 and 0x8A are C1 controls in one, € and Š in the other); and an accent of both.
const Letters kFolders[] = {
    {"Greek", L"\u0394\u03b5\u03b4\u03bf\u03bc\u03ad\u03bd\u03b1"},
    {"Japanese", L"\u30c7\u30fc\u30bf"},
    {"EndingInA5cSecondByte", L"\u8868\u793a\u8868"},
    {"Fullwidth", L"\uff44\uff41\uff54\uff41"},
    {"EuroAndCaron", L"\u20acuro \u0160ample"},
    {"Accent", L"caf\u00e9"},
};

// The test's folder holds one folder of these letters, made by the system's wide call as a user's
// folder is.
class FolderNameLettersTest : public runcontroltest::RunControlTest,
                              public ::testing::WithParamInterface<Letters> {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RunControlTest::SetUp());
        letters = GetParam().folder;
        wideFolder = widened(folder.path) + L"\\" + letters;
        ASSERT_TRUE(CreateDirectoryW(wideFolder.c_str(), nullptr));
        wchar_t full[MAX_PATH] = {};
        ASSERT_GT(GetFullPathNameW(wideFolder.c_str(), MAX_PATH, full, nullptr), 0u);
        fullFolder = full;
        place = folder.path + "/" + platform::nameFromWide(letters);
    }

    // The command, with `typed` typed into its file dialog (captioned `caption`); the boxes it showed.
    std::vector<guitest::MessageBoxRecord> typedInto(const char* caption, const std::wstring& typed,
                                                     bool (QuillonDialog::*command)()) {
        guitest::DialogAnswerer answerer;
        answerer.answerBoxesOnly();
        gui_test::ModalAction type(caption, typeName, const_cast<std::wstring*>(&typed));
        EXPECT_TRUE((main->*command)());
        EXPECT_TRUE(type.done()) << "no file dialog " << caption;
        return answerer.boxes();
    }

    std::wstring letters;
    std::wstring wideFolder;
    std::wstring fullFolder;  // as the user types it: the whole path, with backslashes
    std::string place;        // the folder as the program holds its name
};

void expectNoBoxes(const std::vector<guitest::MessageBoxRecord>& boxes) {
    for (const guitest::MessageBoxRecord& box : boxes) ADD_FAILURE() << box.caption << ": " << box.text;
}

// Read Simulation of a set there, typed into the file dialog and given through it; a spectrum run
// whose base name lies there (and keeps a dot of its own, "run.v1.out"); a map scan on that base
// name; the map's text exported there; Write Simulation there, typed, and Read Simulation of what it
// wrote. Every file stands in the folder itself, each read gives back what was written, and nothing
// is written anywhere else: not in the test's folder beside it (a folder of look-alike letters, or a
// name cut into a folder of its first byte) nor in the program's folder (its data/ above all).
TEST_P(FolderNameLettersTest, ReadRunScanExportAndWriteThere) {
    const std::set<std::wstring> programBefore = programFolder();
    SimulationParameters& p = worker->simulation.simulationParameters;
    // The set, made elsewhere and moved there as a user copies a set into a folder.
    workertest::setUpSmallRun(worker->simulation, 5, place + "/run.v1.out");
    p.numberLayersY = 32;
    const workertest::Folder made("letters_set");
    ASSERT_TRUE(worker->simulation.writeSimulationFile(made.base("set.sim")).ok());
    for (const wchar_t* extension : {L".sim", L".sam", L".mic", L".mdl", L".par", L".rp"})
        ASSERT_TRUE(MoveFileW((widened(made.base("set")) + extension).c_str(),
                              (wideFolder + L"\\set" + extension).c_str()));

    // Read, typed and given.
    p.numberLayersY = 8;
    expectNoBoxes(typedInto("Select Simulation File to Read", fullFolder + L"\\set.sim",
                            &QuillonDialog::readSimulationFile));
    ASSERT_EQ(p.numberLayersY, 32);
    p.numberLayersY = 8;
    expectNoBoxes(answerFileCommand(&QuillonDialog::readSimulationFile, place + "/set.sim"));
    ASSERT_EQ(p.numberLayersY, 32);
    EXPECT_EQ(p.getBaseFilename(), place + "/run.v1");

    // A run writes all its results there.
    {
        guitest::DialogAnswerer answerer;
        main->runSpectrumSimulation();
        ASSERT_TRUE(waitUntilIdle());
        expectNoBoxes(answerer.boxes());
    }
    for (const char* suffix : kOneRegionRunResultFiles) {
        SCOPED_TRACE(suffix);
        EXPECT_TRUE(isListed(place + "/run.v1" + suffix));
    }

    // A map scan on the same base name takes its lock and runs to its end there; its text goes there.
    auto* map = dynamic_cast<qelResultMapDlg*>(mapViewObject);
    ASSERT_NE(map, nullptr);
    map->getResults().parameters.numberPositionsX = 2;
    map->getResults().parameters.numberPositionsY = 1;
    {
        guitest::DialogAnswerer answerer;
        main->runMapSimulation();
        ASSERT_TRUE(waitUntilIdle());
        EXPECT_TRUE(map->getResults().isScanComplete());
        expectNoBoxes(answerer.boxes());
    }
    {
        guitest::DialogAnswerer answerer;
        answerer.answerBoxesOnly();
        const std::wstring typed = fullFolder + L"\\map.txt";
        gui_test::ModalAction type("Select Data File to Write", typeName, const_cast<std::wstring*>(&typed));
        EXPECT_TRUE(map->exportMapData());
        EXPECT_TRUE(type.done());
        expectNoBoxes(answerer.boxes());
    }
    EXPECT_TRUE(isListed(place + "/map.txt"));

    // Write Simulation, typed, and the set read back.
    expectNoBoxes(typedInto("Select Simulation File to Write", fullFolder + L"\\set2.sim",
                            &QuillonDialog::writeSimulationFile));
    p.numberLayersY = 8;
    expectNoBoxes(answerFileCommand(&QuillonDialog::readSimulationFile, place + "/set2.sim"));
    EXPECT_EQ(p.numberLayersY, 32);
    EXPECT_EQ(p.getBaseFilename(), place + "/run.v1");

    // A write that fails there names the folder as the user gave it.
    const std::vector<guitest::MessageBoxRecord> boxes =
        answerFileCommand(&QuillonDialog::writeSpecimenParameters, place + "/missing/ws.sam");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "cannot write the file " + place + "/missing/ws.sam: Path not found");

    // Nothing but these, and nothing anywhere else: no other folder beside it or in it.
    std::set<std::wstring> expected = {L"map.txt"};
    for (const wchar_t* set : {L"set", L"set2"})
        for (const wchar_t* extension : {L".sim", L".sam", L".mic", L".mdl", L".par", L".rp"})
            expected.insert(std::wstring(set) + extension);
    for (const std::wstring& name : treeOf(folder.path, false)) {
        const std::wstring inside = letters + L"/";
        if (name == inside) continue;
        const std::wstring file =
            name.compare(0, inside.size(), inside) == 0 ? name.substr(inside.size()) : name;
        EXPECT_TRUE(file != name && file.find(L'/') == std::wstring::npos &&
                    (expected.count(file) == 1 || file.compare(0, 7, L"run.v1_") == 0))
            << platform::nameFromWide(name);
    }
    EXPECT_EQ(programFolder(), programBefore);
}

INSTANTIATE_TEST_SUITE_P(Folders, FolderNameLettersTest, ::testing::ValuesIn(kFolders),
                         [](const ::testing::TestParamInfo<Letters>& info) { return info.param.label; });

// A name goes to a path and back letter for letter, whatever its language: "é", "€" (0x80 in code
// page 1252, which the library's own conversion takes for U+0080), Cyrillic and Japanese alike. Where
// a code page cannot hold a letter, the letter comes out as '?', which marks the name as unusable; a
// long path's prefix does not.
TEST(FileNameConversion, NamesGoThroughTheCodePageAndBack) {
    for (const wchar_t* wide : {L"caf\u00e9\\r\u00e9sultats.sim", L"\u20ac/prix", L"M\u00fcller",
                                L"\u0414\u0430\u043d\u043d\u044b\u0435/set.sim", L"\u8868\u793a\\run"}) {
        const std::string name = platform::nameFromWide(wide);
        SCOPED_TRACE(name);
        EXPECT_EQ(platform::pathFromName(name).native(), wide);
        EXPECT_EQ(platform::nameFromPath(platform::pathFromName(name)), name);
        EXPECT_FALSE(platform::holdsUnusableLetters(name));
    }
    const std::string unheld = platform::nameFromWide(L"\u0414\u0430\u043d\u043d\u044b\u0435/set.sim", 1252);
    EXPECT_EQ(unheld, "\?\?\?\?\?\?/set.sim");
    EXPECT_TRUE(platform::holdsUnusableLetters(unheld));
    EXPECT_FALSE(platform::holdsUnusableLetters("\\\\?\\C:\\data\\set.sim"));
}

class UnheldLettersTest : public runcontroltest::RunControlTest {};

// A folder named with letters that a system's code page cannot hold reaches a program of that code
// page with '?' in their place (the file dialogs and boxes give it so): a read, a write and a run
// there are each refused before any work, the box naming the file as the program has it and saying
// why; nothing is written, and the run never starts.
TEST_F(UnheldLettersTest, ANameWithLettersTheCodePageCannotHoldIsRefusedBeforeAnyWork) {
    const std::wstring letters = L"\u0414\u0430\u043d\u043d\u044b\u0435";
    const std::wstring wideFolder = widened(folder.path) + L"/" + letters;
    ASSERT_TRUE(CreateDirectoryW(wideFolder.c_str(), nullptr));
    smallRun(5);
    worker->simulation.writeSimulationFile(folder.base("set.sim"));
    ASSERT_TRUE(MoveFileW(widened(folder.base("set.sim")).c_str(), (wideFolder + L"/set.sim").c_str()));
    const std::string unusable = folder.path + "/" + platform::nameFromWide(letters, 1252);
    const std::string why = std::string(": ") + kUnusableNameCause;

    const struct {
        bool (QuillonDialog::*command)();
        std::string path;
        const char* caption;
        std::string text;
    } commands[] = {
        {&QuillonDialog::readSimulationFile, unusable + "/set.sim", "Read Error",
         "cannot read the simulation file " + unusable + "/set.sim" + why},
        {&QuillonDialog::writeSpecimenParameters, unusable + "/ws.sam", "Write Error",
         "cannot write the file " + unusable + "/ws.sam" + why},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.path);
        const std::vector<guitest::MessageBoxRecord> boxes = answerFileCommand(c.command, c.path);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, c.caption);
        EXPECT_EQ(boxes[0].text, c.text);
    }

    workertest::setUpSmallRun(worker->simulation, 5, unusable + "/run");
    guitest::DialogAnswerer answerer;
    main->runSpectrumSimulation();
    EXPECT_TRUE(guitest::pumpPosted());
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].caption, "Setup Error");
    EXPECT_EQ(
        answerer.boxes()[0].text,
        "Couldn't setup simulation configuration:\ncannot write the result files " + unusable + "/run" + why);
    EXPECT_FALSE(worker->everStarted);
    EXPECT_EQ(treeOf(wideFolder, false), std::set<std::wstring>{L"set.sim"});
}

}  // namespace
