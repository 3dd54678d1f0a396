// A user's folder may be named with letters beyond ASCII ("café", "Données"): the program reads, runs
// and writes there as anywhere else, and a name with letters that the code page cannot hold is refused
// before any work, naming the file.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Platform.h"
#include "dialogs/RunControlTestSupport.h"
#include "simulation/RunResultFiles.h"

namespace {

// `wide` in the code page, as the file dialogs and the boxes give a name to the program; empty when
// the code page cannot hold it.
std::string inCodePage(const std::wstring& wide) {
    const bool utf8 = GetACP() == CP_UTF8;
    BOOL standInUsed = FALSE;
    char text[256] = {};
    const int length = WideCharToMultiByte(CP_ACP, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, text,
                                           sizeof(text), nullptr, utf8 ? nullptr : &standInUsed);
    return length > 0 && !standInUsed ? std::string(text) : std::string();
}

// What the system shows a program of the code page for `wide`: '?' for each letter it cannot hold.
std::string shownInCodePage(const std::wstring& wide) {
    char text[256] = {};
    WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, text, sizeof(text), nullptr, nullptr);
    return text;
}

std::wstring widened(const std::string& ascii) {
    return std::wstring(ascii.begin(), ascii.end());
}

// The names in `folder`, as the system lists them to a program of the code page.
std::vector<std::string> listed(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = found.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

bool isListed(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A name goes to a path and back through the code page itself, letter for letter: "é", "€" (0x80 in
// code page 1252, which the library's own conversion takes for U+0080) and "Ü" alike. A letter that the
// code page cannot hold comes back as '?', which marks the name as unusable; a long path's prefix does
// not.
TEST(FileNameConversion, NamesGoThroughTheCodePageAndBack) {
    for (const wchar_t* wide : {L"caf\u00e9\\r\u00e9sultats.sim", L"\u20ac/prix", L"M\u00fcller"}) {
        const std::string name = inCodePage(wide);
        if (name.empty()) continue;  // not a letter of this code page
        SCOPED_TRACE(name);
        EXPECT_EQ(platform::pathFromName(name).native(), wide);
        EXPECT_EQ(platform::nameFromPath(platform::pathFromName(name)), name);
        EXPECT_FALSE(platform::holdsUnusableLetters(name));
    }
    const std::wstring cyrillic = L"\u0414\u0430\u043d\u043d\u044b\u0435/set.sim";
    if (inCodePage(cyrillic).empty()) {
        EXPECT_EQ(platform::nameFromPath(std::filesystem::path(cyrillic)), "\?\?\?\?\?\?/set.sim");
        EXPECT_TRUE(platform::holdsUnusableLetters("\?\?\?\?\?\?/set.sim"));
    }
    EXPECT_FALSE(platform::holdsUnusableLetters("\\\\?\\C:\\data\\set.sim"));
}

// The test's folder holds one folder, "café" in the code page, made through the code page's own call
// as a user's folder is.
class FolderNameLettersTest : public runcontroltest::RunControlTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RunControlTest::SetUp());
        cafe = inCodePage(L"caf\u00e9");
        if (cafe.empty()) GTEST_SKIP() << "the code page " << GetACP() << " holds no \u00e9";
        place = folder.path + "/" + cafe;
        ASSERT_TRUE(CreateDirectoryA(place.c_str(), nullptr));
    }

    std::string cafe;
    std::string place;
};

// Write Simulation, Write Sample File, then Read Simulation and Read Sample File of what they wrote:
// every file stands in "café" itself (none in a folder of another name), and each read gives back
// what was written; a write that fails there names the folder with its letter.
TEST_F(FolderNameLettersTest, FilesAreWrittenAndReadThere) {
    smallRun(100);
    SimulationParameters& p = worker->simulation.simulationParameters;
    p.numberLayersY = 32;
    EXPECT_TRUE(answerFileCommand(&QuillonDialog::writeSimulationFile, place + "/set.sim").empty());
    EXPECT_TRUE(answerFileCommand(&QuillonDialog::writeSpecimenParameters, place + "/ws.sam").empty());
    EXPECT_EQ(listed(folder.path), std::vector<std::string>{cafe});
    EXPECT_EQ(listed(place), (std::vector<std::string>{"set.mdl", "set.mic", "set.par", "set.rp", "set.sam",
                                                       "set.sim", "ws.sam"}));

    p.numberLayersY = 8;
    worker->simulation.specimen.clearRegions();
    EXPECT_TRUE(answerFileCommand(&QuillonDialog::readSimulationFile, place + "/set.sim").empty());
    EXPECT_EQ(p.numberLayersY, 32);
    EXPECT_TRUE(answerFileCommand(&QuillonDialog::readSpecimenParameters, place + "/ws.sam").empty());
    EXPECT_EQ(worker->simulation.specimen.getRegion(0).getNumberOfAtoms(), 1u);

    // A write that fails there names the folder as the user gave it.
    const std::vector<guitest::MessageBoxRecord> boxes =
        answerFileCommand(&QuillonDialog::writeSpecimenParameters, place + "/missing/ws.sam");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "cannot write the file " + place + "/missing/ws.sam: Path not found");
}

// A spectrum run whose base name lies in "café" (and keeps a dot of its own, "run.v1.out") writes all
// its result files there and leaves nothing else (no probe, no temporary, no lock); a map scan on the
// same base name runs to its end there.
TEST_F(FolderNameLettersTest, ARunWritesItsResultsThere) {
    workertest::setUpSmallRun(worker->simulation, 5, place + "/run.v1.out");
    guitest::DialogAnswerer answerer;
    main->runSpectrumSimulation();
    ASSERT_TRUE(waitUntilIdle());
    for (const guitest::MessageBoxRecord& box : answerer.boxes())
        ADD_FAILURE() << box.caption << ": " << box.text;
    for (const char* suffix : kOneRegionRunResultFiles) {
        SCOPED_TRACE(suffix);
        EXPECT_TRUE(isListed(place + "/run.v1" + suffix));
    }
    for (const std::string& name : listed(place)) EXPECT_EQ(name.compare(0, 7, "run.v1_"), 0) << name;
    EXPECT_EQ(listed(folder.path), std::vector<std::string>{cafe});

    // A map scan on the same base name takes its lock and runs to its end there too.
    auto* map = dynamic_cast<qelResultMapDlg*>(mapViewObject);
    ASSERT_NE(map, nullptr);
    map->getResults().parameters.numberPositionsX = 2;
    map->getResults().parameters.numberPositionsY = 1;
    main->runMapSimulation();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_TRUE(map->getResults().isScanComplete());
    for (const guitest::MessageBoxRecord& box : answerer.boxes())
        ADD_FAILURE() << box.caption << ": " << box.text;
}

// A folder named with letters that the code page cannot hold reaches the program with '?' in their
// place: a read, a write and a run there are each refused before any work, the box naming the file
// as the program has it and saying why; nothing is written, and the run never starts.
TEST_F(FolderNameLettersTest, ANameTheCodePageCannotHoldIsRefusedBeforeAnyWork) {
    const std::wstring letters = L"\u0414\u0430\u043d\u043d\u044b\u0435";
    if (!inCodePage(letters).empty()) GTEST_SKIP() << "the code page " << GetACP() << " holds them all";
    const std::wstring wideFolder = widened(folder.path) + L"/" + letters;
    ASSERT_TRUE(CreateDirectoryW(wideFolder.c_str(), nullptr));
    smallRun(5);
    worker->simulation.writeSimulationFile(folder.base("set.sim"));
    ASSERT_TRUE(MoveFileW(widened(folder.base("set.sim")).c_str(), (wideFolder + L"/set.sim").c_str()));
    const std::string unusable = folder.path + "/" + shownInCodePage(letters);
    const std::string why =
        ": its name holds letters that this computer's language settings cannot hold: choose a folder and a "
        "name in letters they hold, or use Windows 10 version 1903 or later";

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
    guitest::pumpFor(50);
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].caption, "Setup Error");
    EXPECT_EQ(
        answerer.boxes()[0].text,
        "Couldn't setup simulation configuration:\ncannot write the result files " + unusable + "/run" + why);
    EXPECT_FALSE(worker->everStarted);

    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((wideFolder + L"/*").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    std::vector<std::wstring> names;
    do {
        if (found.cFileName[0] != L'.') names.push_back(found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    EXPECT_EQ(names, std::vector<std::wstring>{L"set.sim"});
}

}  // namespace
