// Batch files: their entries run in turn, with a pause before each, and how a batch ends.
#include <gtest/gtest.h>

#include "dialogs/RunControlTestSupport.h"

namespace {

using runcontroltest::RunControlTest;
using BatchCommandTest = RunControlTest;

// A batch without a simulation file, or whose first file cannot be read, runs nothing on whatever
// settings there are and leaves the window idle.
TEST_F(BatchCommandTest, BatchFileWithoutReadableSimulationFilesStartsNothing) {
    smallRun(100);
    for (const char* content : {"  \n\t\n", "  missing.sim \n"}) {
        SCOPED_TRACE(content);
        const std::string batch = folder.base("batch.bfs");
        std::ofstream(batch) << content;
        guitest::FileNameAnswers answers({batch});
        EXPECT_FALSE(main->batchFilesSpectrumSimulation());
        EXPECT_TRUE(guitest::pumpPosted());
        EXPECT_FALSE(worker->everStarted);
        EXPECT_EQ(statusText(), "Idle");
        EXPECT_TRUE(menuEnabled(ID_FILE_READ_SIMULATION));
    }
}

// Batches of small runs written as simulation files, with the runs they start recorded in order.
class BatchRunTest : public RunControlTest {
  public:
    struct Start {
        std::string base;
        std::uint32_t electrons;
        int pausesEnded;  // the pause timer's messages taken before it
    };

  protected:
    void SetUp() override {
        RunControlTest::SetUp();
        recorder.emplace([this] {
            const SimulationParameters& p = worker->simulation.simulationParameters;
            starts.push_back({p.getBaseFilename(), p.numberElectrons, pausesEnded});
        });
        pauseTimerWatch = SetWindowsHookExA(WH_GETMESSAGE, takenMessage, nullptr, GetCurrentThreadId());
        watched = this;
    }
    void TearDown() override {
        recorder.reset();
        UnhookWindowsHookEx(pauseTimerWatch);
        watched = nullptr;
        RunControlTest::TearDown();
    }
    // Counts the main window's timer messages (its one timer is a batch's pause) as they are taken.
    static LRESULT CALLBACK takenMessage(int code, WPARAM wParam, LPARAM lParam) {
        const auto* message = reinterpret_cast<const MSG*>(lParam);
        if (code == HC_ACTION && wParam == PM_REMOVE && watched != nullptr && message->message == WM_TIMER &&
            message->hwnd == watched->window)
            ++watched->pausesEnded;
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    // The simulation file `stem`.sim of a small run of `electrons`, its results under `stem`.
    std::string writeEntry(const std::string& stem, std::uint32_t electrons,
                           const std::function<void(SolidSimulation&)>& change = nullptr) {
        smallRun(electrons);
        worker->simulation.simulationParameters.setBaseFilename(folder.base(stem));
        if (change) change(worker->simulation);
        worker->simulation.writeSimulationFile(folder.base(stem + ".sim"));
        return folder.base(stem + ".sim");
    }
    bool startBatch(const std::vector<std::string>& entries) {
        const std::string batch = folder.base("batch.bfs");
        {
            std::ofstream file(batch);
            for (const std::string& entry : entries) file << entry << "\n";
        }
        guitest::FileNameAnswers answers({batch});
        return main->batchFilesSpectrumSimulation();
    }
    // The pause before the batch's entry `entry` (from 0): the runs before it have finished, its own
    // has not started, and the window shows the pause as a run, Stop available.
    bool pausingBefore(size_t entry) const {
        return starts.size() == entry && !worker->isRunning() &&
               IsWindowEnabled(statusControl(IDC_STATUS_STOP));
    }
    bool waitForPauseBefore(size_t entry) {
        return guitest::pumpUntilAfterAnyMessage([&] { return pausingBefore(entry); });
    }
    bool resultsWritten(const std::string& stem) const {
        return std::filesystem::exists(folder.base(stem) + "_ElectronResults.dat");
    }
    void expectIdleCommands() {
        EXPECT_EQ(statusText(), "Idle");
        EXPECT_TRUE(menuEnabled(ID_FILE_READ_SIMULATION));
        EXPECT_TRUE(menuEnabled(ID_SETTINGS_SIMULATION));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window, IDC_NEXT_VIEW)));
        EXPECT_TRUE(IsWindowEnabled(statusControl(IDC_STATUS_SPECIMEN)));
        EXPECT_FALSE(IsWindowEnabled(statusControl(IDC_STATUS_STOP)));
        EXPECT_FALSE(IsWindowEnabled(statusControl(IDC_STATUS_CONTINUE)));
    }

    std::vector<Start> starts;
    int pausesEnded = 0;
    HHOOK pauseTimerWatch = nullptr;
    static BatchRunTest* watched;
    std::optional<workertest::RunStartRecorder> recorder;
};
BatchRunTest* BatchRunTest::watched = nullptr;

// Another program asks the window for its caption while this thread pumps; the answer and the number
// of runs started when this thread answered it.
struct CaptionAnswer {
    bool answered = false;
    std::string caption;
    size_t startsWhenAnswered = 0;
};
const std::vector<BatchRunTest::Start>* answerStarts = nullptr;
HWND askedWindow = nullptr;
size_t startsAtTheAnswer = 0;
LRESULT CALLBACK noteTheAnswer(int code, WPARAM wParam, LPARAM lParam) {
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && sent->message == WM_GETTEXT && sent->hwnd == askedWindow &&
        answerStarts != nullptr)
        startsAtTheAnswer = answerStarts->size();
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
CaptionAnswer askCaptionFromAnotherThread(HWND window, const std::vector<BatchRunTest::Start>& starts) {
    CaptionAnswer answer;
    std::atomic<bool> done{false};
    answerStarts = &starts;
    askedWindow = window;
    startsAtTheAnswer = static_cast<size_t>(-1);
    HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, noteTheAnswer, nullptr, GetCurrentThreadId());
    std::thread asker([&] {
        char text[128] = {};
        DWORD_PTR length = 0;
        answer.answered = SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                                              SMTO_NORMAL, guitest::kHangMs, &length) != 0;
        answer.caption = text;
        done.store(true);
    });
    // Nothing is taken from the queue until the question waits in it, and a sent message is answered
    // before any posted message or timer: the pause cannot end first, however late the asker comes.
    for (int waited = 0; (HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE) == 0 && !done.load() &&
                         waited < guitest::kHangMs;
         ++waited)
        Sleep(1);
    guitest::pumpUntil([&] { return done.load(); });
    asker.join();
    UnhookWindowsHookEx(hook);
    answerStarts = nullptr;
    answer.startsWhenAnswered = startsAtTheAnswer;
    return answer;
}

// Each entry runs in order after its pause of a second, and meanwhile the window answers: the pause
// does not hold the window's thread.
TEST_F(BatchRunTest, EntriesRunInOrderAfterAPauseDuringWhichTheWindowAnswers) {
    const std::vector<std::string> entries = {writeEntry("first", 100), writeEntry("second", 150)};
    guitest::DialogAnswerer answerer;
    ASSERT_TRUE(startBatch(entries));
    for (size_t entry = 0; entry < entries.size(); ++entry) {
        SCOPED_TRACE(entry);
        ASSERT_TRUE(waitForPauseBefore(entry));
        EXPECT_FALSE(menuEnabled(ID_FILE_READ_SIMULATION));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, IDC_NEXT_VIEW)));
        EXPECT_FALSE(IsWindowEnabled(statusControl(IDC_STATUS_SIMULATION)));
        const CaptionAnswer answer = askCaptionFromAnotherThread(window, starts);
        EXPECT_TRUE(answer.answered);
        EXPECT_EQ(answer.caption, QuillonDialog::kCaption);
        EXPECT_EQ(answer.startsWhenAnswered, entry) << "the answer came only after the pause";
        ASSERT_TRUE(guitest::pumpUntil([&] { return starts.size() == entry + 1; }));
        // The entry's run was started by its pause's timer, one for each entry so far.
        EXPECT_EQ(starts[entry].pausesEnded, static_cast<int>(entry) + 1);
    }
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0].base, folder.base("first"));
    EXPECT_EQ(starts[0].electrons, 100u);
    EXPECT_EQ(starts[1].base, folder.base("second"));
    EXPECT_EQ(starts[1].electrons, 150u);
    EXPECT_TRUE(resultsWritten("first"));
    EXPECT_TRUE(resultsWritten("second"));
    EXPECT_EQ(worker->simulation.getSimulatedElectronCount(), 150u);
    EXPECT_EQ(main->getCurrentView(), QuillonDialog::kSpectrumView);
    expectIdleCommands();
    EXPECT_TRUE(answerer.boxes().empty());
}

// An entry that the set-up refuses once its pause is over ends the batch: the user is told why, the
// window is idle again, and no later entry runs.
TEST_F(BatchRunTest, AnEntryRefusedAfterItsPauseEndsTheBatch) {
    const std::string good = writeEntry("good", 100);
    // Read without complaint, refused at set-up: far more than 65536 channels. Write Simulation writes
    // no such set, so the width is put into the file as a user's editor would.
    const std::string refused = writeEntry("refused", 100);
    std::string parameters = readTextFile(folder.base("refused.par"));
    const std::size_t width = parameters.find("\nEnergyChannelWidth=");
    ASSERT_NE(width, std::string::npos);
    parameters.replace(width + 1, parameters.find('\n', width + 1) - width - 1, "EnergyChannelWidth=0.1");
    writeTextFile(folder.base("refused.par"), parameters);
    for (size_t position : {0u, 1u}) {
        SCOPED_TRACE(position);
        starts.clear();
        std::vector<std::string> entries = {good, good};
        entries[position] = refused;
        guitest::DialogAnswerer answerer;
        ASSERT_TRUE(startBatch(entries));
        ASSERT_TRUE(guitest::pumpUntil([&] { return !answerer.boxes().empty(); }));
        EXPECT_EQ(answerer.boxes()[0].caption, "Setup Error");
        EXPECT_NE(answerer.boxes()[0].text.find("EnergyChannelWidth"), std::string::npos)
            << answerer.boxes()[0].text;
        guitest::pumpPending();
        expectIdleCommands();
        EXPECT_FALSE(worker->isRunning());
        // Long enough for a further pause to have ended: nothing more starts. (A timer comes behind
        // no marker; a machine that makes it late could hide a start, never make one.)
        guitest::pumpFor(1500);
        EXPECT_EQ(starts.size(), position);
        EXPECT_EQ(answerer.boxes().size(), 1u);
        expectIdleCommands();
    }
}

// Stop, closing the window or Escape during a pause: the entry does not run, nor does any after it.
struct PauseEnd {
    const char* name;
    size_t entry;  // the entry whose pause is ended
    enum Way { kStop, kClose, kEscape } way;
};

void PrintTo(const PauseEnd& end, std::ostream* out) {
    *out << end.name;
}

class BatchPauseEndTest : public BatchRunTest, public ::testing::WithParamInterface<PauseEnd> {};

TEST_P(BatchPauseEndTest, NoEntryRunsAfterwards) {
    const PauseEnd& end = GetParam();
    const std::vector<std::string> entries = {writeEntry("first", 100), writeEntry("second", 150)};
    ASSERT_TRUE(startBatch(entries));
    ASSERT_TRUE(waitForPauseBefore(end.entry));
    const std::uint32_t requested = worker->simulation.simulationParameters.numberElectrons;
    if (end.way == PauseEnd::kStop) {
        clickStatus(IDC_STATUS_STOP);
        expectIdleCommands();
        // Stop had no run to lower: the entry's settings stay as read, with nothing to continue.
        EXPECT_EQ(worker->simulation.simulationParameters.numberElectrons, requested);
        EXPECT_EQ(worker->rememberedElectronTotal, 0u);
    } else {
        if (end.way == PauseEnd::kClose)
            PostMessageA(window, WM_CLOSE, 0, 0);
        else
            guitest::postKey(window, VK_ESCAPE);
        ASSERT_TRUE(guitest::pumpUntil([] { return quillonDialogObject == nullptr; }));
        EXPECT_EQ(simulationThreadObject, nullptr);
        EXPECT_EQ(guitest::takeQuitCode(), std::optional<int>(0));
    }
    // Long enough for the pause to have ended: its entry never starts. (A timer comes behind no
    // marker; a machine that makes it late could hide a start, never make one.)
    guitest::pumpFor(1500);
    EXPECT_EQ(starts.size(), end.entry);
    EXPECT_FALSE(resultsWritten(end.entry == 0 ? "first" : "second"));
}

INSTANTIATE_TEST_SUITE_P(Ways, BatchPauseEndTest,
                         ::testing::Values(PauseEnd{"StopBeforeTheFirst", 0, PauseEnd::kStop},
                                           PauseEnd{"StopBeforeTheSecond", 1, PauseEnd::kStop},
                                           PauseEnd{"CloseBeforeTheSecond", 1, PauseEnd::kClose},
                                           PauseEnd{"EscapeBeforeTheFirst", 0, PauseEnd::kEscape}),
                         [](const ::testing::TestParamInfo<PauseEnd>& info) { return info.param.name; });

// A batch asked for while another pauses before its entry, or runs it, is refused before it asks for
// a file: one run at a time, on the settings it was read with.
TEST_F(BatchRunTest, ASecondBatchIsRefusedWhileOneIsInProgress) {
    const std::string first = writeEntry("first", 5000);
    const std::string other = writeEntry("other", 100);
    // The entry's run is held at its second electron until the second batch has been refused.
    workertest::WorkerHold hold(*worker, 1);
    ASSERT_TRUE(startBatch({first}));
    const auto refusedNow = [&] {
        guitest::FileNameAnswers answers({folder.base("batch.bfs")});
        const bool begun = main->batchFilesSpectrumSimulation();
        return !begun && answers.requests().empty();
    };
    { std::ofstream(folder.base("batch.bfs")) << other << "\n"; }
    ASSERT_TRUE(waitForPauseBefore(0));
    EXPECT_TRUE(refusedNow());
    ASSERT_TRUE(hold.waitUntilHeld());
    ASSERT_TRUE(guitest::pumpUntil([&] { return starts.size() == 1; }));
    ASSERT_TRUE(worker->isRunning());
    EXPECT_TRUE(refusedNow());
    hold.release();
    ASSERT_TRUE(waitUntilIdle());
    // Long enough for a pause to have ended: nothing more starts. (A timer comes behind no marker; a
    // machine that makes it late could hide a start, never make one.)
    guitest::pumpFor(1500);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].base, folder.base("first"));
    EXPECT_EQ(worker->simulation.getSimulatedElectronCount(), 5000u);
    EXPECT_FALSE(resultsWritten("other"));
}

}  // namespace
