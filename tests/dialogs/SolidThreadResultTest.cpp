#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "dialogs/QuillonMessages.h"
#include "dialogs/SolidThreadResult.h"
#include "dialogs/WorkerTestSupport.h"
#include "framework/GuiTestSupport.h"

namespace {

using workertest::MessageRecorder;

struct RunCase {
    const char* name;
    std::uint32_t electrons;
    int perSlice;
    unsigned char eds;
    int slices;
    std::vector<UINT> tail;  // the messages after the last slice
    // The window takes its first time-slice message only once the worker has simulated every electron:
    // one more message then tells of all the slices left.
    bool busyUntilTheLastSlice = false;
};

}  // namespace

TEST(SolidThreadResult, MessagesOfRunsInOrder) {
    const std::vector<UINT> tail = {kSimulationComputing, kSimulationXrayResults, kSimulationVoxelRanges,
                                    kSimulationSpectra,   kSimulationComputing,   kSimulationFinished};
    const RunCase cases[] = {
        {"Exact", 1000, 10, 1, 100, tail},
        {"OneMore", 1001, 10, 1, 101, tail},
        {"NoEds",
         1000,
         10,
         0,
         100,
         {kSimulationComputing, kSimulationXrayResults, kSimulationVoxelRanges, kSimulationComputing,
          kSimulationFinished}},
        {"OneElectronSlices", 2000, 1, 1, 2000, tail},
        {"WindowBusyUntilTheLastSlice", 1000, 1, 1, 1000, tail, true},
    };
    const workertest::Folder folder("worker_messages");
    SolidThreadResult worker;  // one worker, its thread reused by every run
    workertest::setUpSmallRun(worker.simulation, 1000, folder.base("run"));
    MessageRecorder recorder(worker);
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.clear();
        recorder.onMessage = [&](UINT message) {
            if (c.busyUntilTheLastSlice && message == kSimulationTimeSlice && recorder.slices.size() == 1)
                while (worker.simulation.getSimulatedElectronCount() < c.electrons) Sleep(1);
        };
        worker.simulation.simulationParameters.numberElectrons = c.electrons;
        worker.computeEdsSpectra = c.eds;
        worker.configure(GetModuleHandleA(nullptr), recorder.window, c.perSlice);
        EXPECT_EQ(worker.timeSlices, c.slices);
        ASSERT_TRUE(worker.startRun());
        ASSERT_TRUE(recorder.waitForFinish());
        // The start, the time-slice messages, then the tail.
        const std::vector<UINT>& m = recorder.messages;
        const std::size_t sliceMessages = recorder.slices.size();
        ASSERT_GE(sliceMessages, 1u);
        ASSERT_EQ(m.size(), 1 + sliceMessages + c.tail.size());
        EXPECT_EQ(m.front(), kSimulationStarted);
        for (std::size_t i = 1; i <= sliceMessages; ++i) ASSERT_EQ(m[i], kSimulationTimeSlice) << i;
        EXPECT_EQ(std::vector<UINT>(m.begin() + 1 + sliceMessages, m.end()), c.tail);
        // Each time-slice message tells of at least one slice, and together they tell of every slice.
        for (std::uint32_t slices : recorder.slices) EXPECT_GE(slices, 1u);
        EXPECT_EQ(recorder.slicesTaken(), static_cast<std::uint32_t>(c.slices));
        if (c.busyUntilTheLastSlice) {
            EXPECT_LE(sliceMessages, 2u);
        }
        EXPECT_EQ(worker.simulation.getSimulatedElectronCount(), c.electrons);
        EXPECT_EQ(worker.getCompletedSlices(), c.electrons / c.perSlice);
    }
    EXPECT_TRUE(std::filesystem::exists(folder.base("run") + "_ElectronResults.dat"));
}

TEST(SolidThreadResult, StopThenContinue) {
    const workertest::Folder folder("worker_stop");
    SolidThreadResult worker;
    workertest::setUpSmallRun(worker.simulation, 5000, folder.base("run"));
    MessageRecorder recorder(worker);
    // The request as the main window finds it when the run's finish arrives.
    std::uint32_t requestAtFinish = 0;
    recorder.onMessage = [&](UINT message) {
        if (message == kSimulationFinished)
            requestAtFinish = worker.simulation.simulationParameters.numberElectrons;
    };
    worker.configure(GetModuleHandleA(nullptr), recorder.window, 1);
    const std::uint32_t k = 20;
    {
        // Stop from this thread as the GUI would, while the worker is held before its electron k + 1:
        // the run surely goes on, however busy the machine.
        workertest::WorkerHold hold(worker, k);
        ASSERT_TRUE(worker.startRun());
        ASSERT_TRUE(hold.waitUntilHeld());
        // The request is the user's while the run goes on. (Once Stop has come, the worker writes the
        // stopped run's results with the stopped run's own count, and gives the request back before it
        // posts its finish.)
        EXPECT_EQ(worker.simulation.simulationParameters.numberElectrons, 5000u);
        worker.requestStop();
        // A second click of Stop before the run has ended asks nothing more.
        worker.requestStop();
    }
    ASSERT_TRUE(recorder.waitForFinish());
    EXPECT_EQ(requestAtFinish, 5000u);
    // The electron in flight when Stop came is the last.
    const std::uint32_t stoppedAt = worker.simulation.getSimulatedElectronCount();
    ASSERT_EQ(stoppedAt, k + 1);
    EXPECT_EQ(worker.simulation.simulationParameters.numberElectrons, 5000u);
    EXPECT_EQ(worker.rememberedElectronTotal, 5000u);
    EXPECT_TRUE(worker.canContinue());
    EXPECT_EQ(recorder.messages.back(), kSimulationFinished);
    EXPECT_EQ(recorder.slicesTaken(), stoppedAt);
    EXPECT_TRUE(std::filesystem::exists(folder.base("run") + "_XrayIntensities.csv"));
    // The results, and the summary of the run's options, are those of the electrons simulated.
    EXPECT_NE(readTextFile(folder.base("run") + "_ElectronResults.dat")
                  .find("Total simulated electrons         = " + std::to_string(stoppedAt) + "\n"),
              std::string::npos);
    EXPECT_NE(readTextFile(folder.base("run") + "_Options.txt")
                  .find("Total simulated electrons      = " + std::to_string(stoppedAt) + "\n"),
              std::string::npos);

    // Continue: the run goes on from where it stopped, without a new set-up: one slice per electron
    // still to simulate.
    recorder.onMessage = nullptr;
    recorder.clear();
    ASSERT_TRUE(worker.continueRun());
    EXPECT_FALSE(worker.continueRun());
    ASSERT_TRUE(recorder.waitForFinish());
    EXPECT_EQ(recorder.messages.front(), kSimulationContinued);
    EXPECT_EQ(recorder.slicesTaken(), 5000 - stoppedAt);
    EXPECT_EQ(worker.simulation.getSimulatedElectronCount(), 5000u);
    EXPECT_EQ(worker.rememberedElectronTotal, 0u);
    EXPECT_FALSE(worker.continueRun());

    // A Stop after the total changes nothing.
    worker.requestStop();
    EXPECT_EQ(worker.simulation.simulationParameters.numberElectrons, 5000u);
    EXPECT_EQ(worker.rememberedElectronTotal, 0u);
}

TEST(SolidThreadResult, NewRunAfterAStopStartsFromZeroWithTheEarlierTotal) {
    const workertest::Folder folder("worker_new_run");
    SolidThreadResult worker;
    workertest::setUpSmallRun(worker.simulation, 4000, folder.base("run"));
    MessageRecorder recorder(worker);
    worker.configure(GetModuleHandleA(nullptr), recorder.window, 2);
    {
        workertest::WorkerHold hold(worker, 10);
        ASSERT_TRUE(worker.startRun());
        ASSERT_TRUE(hold.waitUntilHeld());
        worker.requestStop();
    }
    ASSERT_TRUE(recorder.waitForFinish());
    ASSERT_EQ(worker.simulation.getSimulatedElectronCount(), 11u);

    recorder.clear();
    worker.configure(GetModuleHandleA(nullptr), recorder.window, 2);
    EXPECT_EQ(worker.simulation.simulationParameters.numberElectrons, 4000u);
    EXPECT_EQ(worker.timeSlices, 2000);
    ASSERT_TRUE(worker.startRun());
    ASSERT_TRUE(recorder.waitForFinish());
    EXPECT_EQ(recorder.slicesTaken(), 2000u);  // from 0, two electrons a slice
    EXPECT_EQ(worker.simulation.getSimulatedElectronCount(), 4000u);
    EXPECT_FALSE(worker.continueRun());
}

TEST(SolidThreadResult, DestroyedDuringARunEndsItsThread) {
    const workertest::Folder folder("worker_destroy");
    auto worker = std::make_unique<SolidThreadResult>();
    workertest::setUpSmallRun(worker->simulation, 1000000, folder.base("run"));
    MessageRecorder recorder(*worker);
    worker->configure(GetModuleHandleA(nullptr), recorder.window, 10);
    ASSERT_TRUE(worker->startRun());
    ASSERT_TRUE(guitest::pumpUntil([&] { return recorder.count(kSimulationTimeSlice) >= 3; }));
    HANDLE thread = nullptr;
    DuplicateHandle(GetCurrentProcess(), worker->getThreadHandle(), GetCurrentProcess(), &thread, SYNCHRONIZE,
                    FALSE, 0);
    worker.reset();
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
    CloseHandle(thread);
}

TEST(SolidThreadResult, SetupCompleteNeedsElementsAndElectrons) {
    SolidThreadResult worker;
    EXPECT_FALSE(worker.isSetupComplete());
    workertest::setUpSmallRun(worker.simulation, 10, "unused");
    EXPECT_TRUE(worker.isSetupComplete());
    worker.simulation.simulationParameters.numberElectrons = 0;
    EXPECT_FALSE(worker.isSetupComplete());
}

TEST(SolidThreadResult, MemoryCheckAsksBeforeAHugeRun) {
    SolidThreadResult worker;
    workertest::setUpSmallRun(worker.simulation, 10, "unused");
    {
        guitest::DialogAnswerer answerer;
        EXPECT_TRUE(checkSimulationMemory(worker, nullptr));
        EXPECT_TRUE(answerer.boxes().empty());
    }
    SimulationParameters& p = worker.simulation.simulationParameters;
    p.numberLayersX = p.numberLayersY = p.numberLayersZ = 100000;
    {
        guitest::DialogAnswerer answerer(IDCANCEL);
        EXPECT_FALSE(checkSimulationMemory(worker, nullptr));
        ASSERT_EQ(answerer.boxes().size(), 2u);
        EXPECT_EQ(answerer.boxes()[0].caption, "3D Memory Warning");
        EXPECT_EQ(answerer.boxes()[0].text,
                  "Simulation will exceed this machine physical memory capacity: proceed anyway?");
        EXPECT_EQ(answerer.boxes()[1].caption, "3D Memory Overload");
        EXPECT_EQ(answerer.boxes()[1].text, "Operation cancelled");
    }
    {
        guitest::DialogAnswerer answerer(IDOK);
        EXPECT_TRUE(checkSimulationMemory(worker, nullptr));
        EXPECT_EQ(answerer.boxes().size(), 1u);
    }
}

// Without a channel width the run has no finite size: the set-up refuses it with its own message,
// so the memory check asks nothing.
TEST(SolidThreadResult, MemoryCheckLeavesARunWithoutChannelWidthToTheSetUp) {
    SolidThreadResult worker;
    workertest::setUpSmallRun(worker.simulation, 10, "unused");
    worker.simulation.simulationParameters.energyChannelWidth_eV = 0.0;
    guitest::DialogAnswerer answerer;
    EXPECT_TRUE(checkSimulationMemory(worker, nullptr));
    EXPECT_TRUE(answerer.boxes().empty());
    EXPECT_FALSE(worker.simulation.setupSimulation());
}

TEST(formatTime, WholeHoursMinutesAndSeconds) {
    struct Case {
        double seconds;
        const char* text;  // null: none
    };
    const Case cases[] = {
        {0.0, "0:00:00"}, {59.99, "0:00:59"}, {3661.9, "1:01:01"}, {360000.0, "100:00:00"}, {-1.0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        char buffer[32] = "x";
        const char* text = formatTime(c.seconds, buffer);
        if (c.text == nullptr) {
            EXPECT_EQ(text, nullptr);
            EXPECT_STREQ(buffer, "");
        } else {
            EXPECT_STREQ(text, c.text);
        }
    }
}
