// Every file the graphical program writes is whole or absent: the Write commands, the views' text
// exports and the SNR scan's map files go under a temporary name until complete; on a full disk (the
// output files' fault hook) the user is told which file and why, and an earlier file of that name
// stays as it was.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Platform.h"
#include "TestFiles.h"
#include "dialogs/MainWindowTestSupport.h"
#include "dialogs/QuillonDialog.h"
#include "dialogs/QuillonMessages.h"
#include "dialogs/QuillonWindows.h"
#include "dialogs/SolidThreadResult.h"
#include "dialogs/WorkerTestSupport.h"
#include "dialogs/qelBitmapDlgX.h"
#include "dialogs/qelResultMapDlg.h"
#include "dialogs/qelResultPhiRoDlg.h"
#include "dialogs/qelResultSNRDlg.h"
#include "dialogs/resource.h"
#include "framework/FrameworkTestSupport.h"
#include "framework/GuiTestFiles.h"
#include "framework/GuiTestSupport.h"
#include "framework/qelBitmapResource.h"
#include "options/OutputFile.h"

namespace {

const char* const kFullDisk = ": No space left on device";
const std::string kEarlierText = "the user's earlier file\n";

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class FileWritesTest : public mainwindowtest::MainWindowFixture {
  protected:
    void raiseViewLevels() override { snrViewLevel = 1; }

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

// An earlier file that cannot be removed once the new set stands (its removal, the commit's
// thirteenth change of name, fails) stays beside the set under its aside name, and a box says so and
// where: the debug log is not where a user looks.
TEST_F(FileWritesTest, AnEarlierFileLeftBesideTheNewSetIsTold) {
    const std::string path = folder.base("aside.sim");
    for (const bool faulted : {false, true}) {
        SCOPED_TRACE(faulted ? "its removal fails" : "the first set");
        guitest::FileNameAnswers answers({path});
        guitest::DialogAnswerer answerer;
        std::unique_ptr<OutputRenameFault> fault;
        if (faulted) fault = std::make_unique<OutputRenameFault>(std::vector<int>{13});
        EXPECT_TRUE(main->writeSimulationFile());
        if (!faulted) {
            EXPECT_TRUE(answerer.boxes().empty());
            continue;
        }
        ASSERT_EQ(answerer.boxes().size(), 1u);
        EXPECT_EQ(answerer.boxes()[0].caption, "File Written");
        EXPECT_NE(answerer.boxes()[0].text.find(path + ".earlier"), std::string::npos)
            << answerer.boxes()[0].text;
    }
    EXPECT_TRUE(std::filesystem::exists(path + ".earlier"));
}

TEST_F(FileWritesTest, TextExportsOnAFullDiskKeepTheEarlierFile) {
    auto* map = dynamic_cast<qelResultMapDlg*>(mapViewObject);
    auto* spectrum = dynamic_cast<qelResultPhiRoDlg*>(spectrumViewObject);
    ASSERT_NE(map, nullptr);
    ASSERT_NE(spectrum, nullptr);
    struct Case {
        const char* name;
        std::function<bool()> exportText;
        int atWrite;  // the spectrum view without a run writes nothing before the close
    };
    const Case cases[] = {
        {"map.txt", [&] { return map->exportMapData(); }, 1},
        {"all_maps.txt", [&] { return map->exportAllMapData(); }, 1},
        {"graph.txt", [&] { return spectrum->exportGraphText(false); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.base(c.name);
        {
            guitest::FileNameAnswers answers({path});
            guitest::DialogAnswerer answerer;
            EXPECT_TRUE(c.exportText());
            EXPECT_TRUE(answerer.boxes().empty());
            EXPECT_TRUE(std::filesystem::exists(path));
        }
        expectEarlierFileKept(
            c.name,
            [&] {
                guitest::FileNameAnswers answers({path});
                EXPECT_FALSE(c.exportText());
            },
            "cannot write the file ", c.atWrite);
    }
}

// A map file or bitmap of the SNR scan that meets a full disk is told when the scan ends; the
// other files are written and the earlier one is kept.
TEST_F(FileWritesTest, AnSnrFileThatCannotBeWrittenIsReported) {
    auto* snr = dynamic_cast<qelResultSNRDlg*>(snrViewObject);
    ASSERT_NE(snr, nullptr);
    workertest::setUpSmallRun(worker->simulation, 50, folder.base("film"));
    SendMessageA(snr->getWindow(), kViewRefresh, 0, 0);
    snr->settings.startEnergy_keV = 10.0;
    snr->settings.endEnergy_keV = 20.0;
    snr->settings.energyCount = 3;
    snr->settings.mode = 0;
    for (const char* failing : {"film_Cu_SNR_.map", "film_Cu_SNR.bmp"}) {
        SCOPED_TRACE(failing);
        expectEarlierFileKept(
            failing,
            [&] {
                SendMessageA(GetDlgItem(snr->getWindow(), IDC_RUN_SNR_SIMULATION), BM_CLICK, 0, 0);
                EXPECT_TRUE(guitest::pumpUntil([&] { return !main->isSNRSimulation() && snr->resultsReady; },
                                               120000));
            },
            "The scan ran, but its files were not all written: cannot write the file ");
        // The specimen's map file holds all three energies; its bitmap is a bitmap.
        EXPECT_GT(readTextFile(folder.base("film__SNR_.map")).size(), 3 * 4000 * sizeof(double));
        EXPECT_EQ(readTextFile(folder.base("filmSNR.bmp")).substr(0, 2), "BM");
    }
}

// "Save Image As..." of an image window writes the picture whole, or keeps the earlier file.
TEST_F(FileWritesTest, ImageWindowSavesWholeOrKeepsTheEarlierFile) {
    qelBitmapDlgXKit kit;
    ASSERT_TRUE(kit.bitmap.create(nullptr, gui_test::makeBitmapHeader(40, 30)));
    kit.show(fwtest::instance(), mapViewObject->getWindow(), "Image", kNotifyOnPositionChanged, 0.0f, 0.0f,
             true);
    ASSERT_NE(kit.getWindow(), nullptr);
    HWND image = kit.getWindow()->getWindow();
    const std::string path = folder.base("picture.bmp");
    const auto saveAs = [&] {
        guitest::FileNameAnswers answers({path});
        SendMessageA(image, WM_COMMAND, MAKEWPARAM(ID_BITMAP_SAVE_AS, 0), 0);
    };
    {
        guitest::DialogAnswerer answerer;
        saveAs();
        EXPECT_TRUE(answerer.boxes().empty());
        qelBitmap saved;
        ASSERT_TRUE(saved.loadForWindow(nullptr, path.c_str()));
        EXPECT_EQ(saved.getWidth(), 40);
        EXPECT_EQ(saved.getHeight(), 30);
    }
    expectEarlierFileKept("picture.bmp", saveAs);
}

// A set named as long as names may be, in letters of two and three bytes in UTF-8, is written and
// written over. Under Wine the names stand in a Linux file system, which takes 255 bytes: 122 Greek
// letters and ".sim" are 248, so the earlier file's aside "<name>.sim.earlier" gives up letters to fit.
TEST_F(FileWritesTest, ASetNamedAtTheLimitIsWrittenOver) {
    SimulationParameters& p = worker->simulation.simulationParameters;
    const struct {
        const char* label;
        std::wstring stem;
    } cases[] = {
        {"122 Greek letters", std::wstring(122, L'\u03b1')},
        {"83 Japanese letters", std::wstring(83, L'\u8868')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const workertest::Folder set("long_set");
        const std::string path = set.base(platform::nameFromWide(c.stem) + ".sim");
        for (const std::int32_t layers : {32, 16}) {
            SCOPED_TRACE(layers == 32 ? "written" : "written over");
            p.numberLayersY = layers;
            guitest::FileNameAnswers answers({path});
            guitest::DialogAnswerer answerer;
            EXPECT_TRUE(main->writeSimulationFile());
            for (const guitest::MessageBoxRecord& box : answerer.boxes())
                ADD_FAILURE() << box.caption << ": " << box.text;
        }
        p.numberLayersY = 8;
        {
            guitest::FileNameAnswers answers({path});
            guitest::DialogAnswerer answerer;
            EXPECT_TRUE(main->readSimulationFile());
            EXPECT_TRUE(answerer.boxes().empty());
        }
        EXPECT_EQ(p.numberLayersY, 16);
        // The six files of the set, and no aside or temporary beside them.
        const auto entries = std::filesystem::directory_iterator(set.path);
        EXPECT_EQ(std::distance(begin(entries), end(entries)), 6);
    }
}

// A set name longer than the file system takes is refused as too long, in the system's words: under
// Wine 130 Greek letters (264 bytes in UTF-8), which Wine's look-up in its Linux folder tells only as
// a file that is not there. Where the file system takes the name (Windows' do), the set is written.
TEST_F(FileWritesTest, ASetNameTooLongForTheFileSystemIsToldSo) {
    const workertest::Folder set("too_long_set");
    const std::wstring stem(130, L'\u03b1');
    const std::wstring probe = std::wstring(set.path.begin(), set.path.end()) + L"/" + stem + L".txt";
    const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    const bool taken = file != INVALID_HANDLE_VALUE;
    if (taken) {
        CloseHandle(file);
        DeleteFileW(probe.c_str());
    }
    const std::string path = set.base(platform::nameFromWide(stem) + ".sim");
    guitest::FileNameAnswers answers({path});
    guitest::DialogAnswerer answerer;
    EXPECT_TRUE(main->writeSimulationFile());
    const auto entries = std::filesystem::directory_iterator(set.path);
    if (taken) {
        EXPECT_TRUE(answerer.boxes().empty());
        EXPECT_EQ(std::distance(begin(entries), end(entries)), 6);
        return;
    }
    ASSERT_EQ(answerer.boxes().size(), 1u);
    const std::string& text = answerer.boxes()[0].text;
    EXPECT_EQ(answerer.boxes()[0].caption, "Write Error");
    EXPECT_EQ(text.rfind("cannot write the file " + set.path, 0), 0u) << text;
    EXPECT_NE(text.find("too long"), std::string::npos) << text;
    EXPECT_EQ(text.find("not found"), std::string::npos) << text;
    EXPECT_EQ(std::distance(begin(entries), end(entries)), 0);
}

}  // namespace
