#include <windows.h>

#include <gtest/gtest.h>
// tlhelp32.h needs the types of windows.h.
#include <tlhelp32.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "framework/GuiTestSupport.h"
#include "framework/qelThread.h"

namespace {

// Threads of this process now.
int processThreadCount() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    int count = 0;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
    }
    CloseHandle(snapshot);
    return count;
}

bool waitFor(const std::function<bool()>& condition, DWORD timeoutMs = guitest::kHangMs) {
    const DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(1);
    }
    return true;
}

// Counts its passes; each pass may be held until the test lets it go, or until its owner asks the
// thread to stop. Notes the performance counter as each pass begins and ends, and each time the thread
// goes to sleep until it is woken.
class CountingThread : public qelThread {
  public:
    explicit CountingThread(int timingMode, bool holdPasses = false)
        : qelThread(timingMode),
          holdPasses_(holdPasses),
          release_(CreateEventA(nullptr, FALSE, FALSE, nullptr)) {
        setDone(0);
    }
    ~CountingThread() override {
        letGo();
        stop();
        alive_ = false;
        CloseHandle(release_);
    }
    int run(int ticks) override {
        if (!alive_) ++runAfterDestruction;
        ticksSeen_.push_back(ticks);
        passBegun_.push_back(qelTimer::readCounter());
        ++started_;
        if (holdPasses_) {
            while (WaitForSingleObject(release_, holdUntilStop_ ? 1 : INFINITE) == WAIT_TIMEOUT &&
                   !isStopRequested()) {
            }
        }
        if (passMs_ > 0) Sleep(passMs_);
        passEnded_.push_back(qelTimer::readCounter());
        ++finished_;
        return 7;
    }
    DWORD pauseAfterPass() override {
        const DWORD pause = qelThread::pauseAfterPass();
        if (pause == INFINITE) ++sleeps_;
        return pause;
    }
    void releasePass() { SetEvent(release_); }
    // No pass waits any more: a stop can end the thread.
    void letGo() {
        holdPasses_ = false;
        SetEvent(release_);
    }

    std::atomic<int> started_{0};
    std::atomic<int> finished_{0};
    std::atomic<int> passMs_{0};
    std::atomic<int> sleeps_{0};  // pauses until woken
    // A held pass goes on once the owner asks the thread to stop, too.
    std::atomic<bool> holdUntilStop_{false};
    // Read only while the thread is held or stopped.
    std::vector<int> ticksSeen_;
    std::vector<long long> passBegun_;
    std::vector<long long> passEnded_;
    static std::atomic<int> runAfterDestruction;

  private:
    std::atomic<bool> holdPasses_;
    HANDLE release_;
    std::atomic<bool> alive_{true};
};
std::atomic<int> CountingThread::runAfterDestruction{0};

TEST(WorkerThread, StartTwiceMakesOneThreadAndSetsThePriority) {
    CountingThread worker(0);
    ASSERT_TRUE(worker.start(THREAD_PRIORITY_LOWEST));
    HANDLE first = worker.getThreadHandle();
    const DWORD firstId = worker.getThreadId();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(THREAD_PRIORITY_LOWEST, GetThreadPriority(first));
    EXPECT_TRUE(worker.start(THREAD_PRIORITY_BELOW_NORMAL));
    EXPECT_EQ(first, worker.getThreadHandle());
    EXPECT_EQ(firstId, worker.getThreadId());
    EXPECT_EQ(THREAD_PRIORITY_BELOW_NORMAL, GetThreadPriority(first));
    worker.stop();
    EXPECT_EQ(nullptr, worker.getThreadHandle());
    EXPECT_EQ(0u, worker.getThreadId());
}

TEST(WorkerThread, RestartLetsTheLongPassFinishThenStartsAFreshThread) {
    CountingThread worker(1, true);
    // The pass in progress goes on only once restart has asked the thread to stop, and so waits for it.
    worker.holdUntilStop_ = true;
    ASSERT_TRUE(worker.start(THREAD_PRIORITY_NORMAL));
    ASSERT_TRUE(waitFor([&] { return worker.started_ == 1; }));
    const DWORD oldId = worker.getThreadId();
    ASSERT_TRUE(worker.restart(THREAD_PRIORITY_NORMAL));
    EXPECT_EQ(1, worker.finished_.load());
    EXPECT_NE(oldId, worker.getThreadId());
    EXPECT_EQ(0, worker.getLastResult());
    EXPECT_EQ(0, worker.getElapsedTicks());
    ASSERT_TRUE(waitFor([&] { return worker.started_ == 2; }));
    // The new thread's first pass is again the first after a start.
    EXPECT_EQ(0, worker.ticksSeen_[1]);
    worker.holdUntilStop_ = false;
    worker.releasePass();
}

TEST(WorkerThread, TimingModePassesThePreviousPassTimeStartingWithZero) {
    CountingThread worker(1, true);
    worker.passMs_ = 20;
    const long long startedAt = qelTimer::readCounter();
    ASSERT_TRUE(worker.start(THREAD_PRIORITY_NORMAL));
    ASSERT_TRUE(waitFor([&] { return worker.started_ == 1; }));
    worker.releasePass();
    ASSERT_TRUE(waitFor([&] { return worker.started_ == 2; }));
    ASSERT_EQ(2u, worker.ticksSeen_.size());
    EXPECT_EQ(0, worker.ticksSeen_[0]);
    // The first pass's ticks: at least the pass as it measured itself, at most from the start to the
    // second pass's beginning.
    EXPECT_GE(worker.ticksSeen_[1], worker.passEnded_[0] - worker.passBegun_[0]);
    EXPECT_LE(worker.ticksSeen_[1], worker.passBegun_[1] - startedAt);
    worker.letGo();
    worker.stop();
    EXPECT_EQ(1, worker.getLastResult());
}

TEST(WorkerThread, WithoutTimingModeEveryPassGetsTheTicksPerMillisecond) {
    CountingThread worker(0, true);
    ASSERT_TRUE(worker.start(THREAD_PRIORITY_NORMAL));
    ASSERT_TRUE(waitFor([&] { return worker.started_ == 1; }));
    worker.releasePass();
    ASSERT_TRUE(waitFor([&] { return worker.started_ == 2; }));
    EXPECT_EQ(qelTimer::getFrequency() / 1000, worker.ticksSeen_[0]);
    EXPECT_EQ(worker.ticksSeen_[0], worker.ticksSeen_[1]);
    EXPECT_EQ(qelTimer::getTicksPerMillisecond(), worker.ticksSeen_[0]);
    worker.releasePass();
}

TEST(WorkerThread, StopTakesEffectBetweenPassesAndNoPassFollows) {
    CountingThread worker(0);
    worker.passMs_ = 2;
    ASSERT_TRUE(worker.start(THREAD_PRIORITY_NORMAL));
    ASSERT_TRUE(waitFor([&] { return worker.finished_ >= 3; }));
    worker.stop();
    const int passes = worker.started_;
    EXPECT_EQ(passes, worker.finished_.load());  // the pass in progress was finished
    // The thread has ended: the wait can only show a pass that should not come.
    Sleep(30);
    EXPECT_EQ(passes, worker.started_.load());
    EXPECT_EQ(1, worker.getLastResult());
    EXPECT_EQ(nullptr, worker.getThreadHandle());
}

TEST(WorkerThread, IdleWorkerSleepsUntilStartedAgain) {
    CountingThread worker(1);
    worker.setDone(1);
    ASSERT_TRUE(worker.start(THREAD_PRIORITY_NORMAL));
    ASSERT_TRUE(waitFor([&] { return worker.finished_ >= 1; }));
    Sleep(100);
    // Done: no pass after the first (a spinning thread would have made thousands).
    EXPECT_LE(worker.started_.load(), 2);
    const int before = worker.started_;
    worker.setDone(0);
    worker.passMs_ = 1;
    worker.start(THREAD_PRIORITY_NORMAL);
    ASSERT_TRUE(waitFor([&] { return worker.started_ >= before + 5; }));
    const int sleepsBefore = worker.sleeps_;
    worker.setDone(1);
    // Once the thread has gone to sleep, at most the wake that start left makes one more pass. (The
    // fixed waits show that nothing comes: a spinning thread would have made thousands of passes.)
    ASSERT_TRUE(waitFor([&] { return worker.sleeps_ > sleepsBefore; }));
    const int settled = worker.started_;
    Sleep(100);
    EXPECT_LE(worker.started_.load(), settled + 1);
    worker.stop();
    EXPECT_EQ(1, worker.getLastResult());
}

TEST(WorkerThread, NeverStartedObjectTouchesNoThread) {
    const int before = processThreadCount();
    {
        qelThread idle(1);
        EXPECT_EQ(nullptr, idle.getThreadHandle());
        EXPECT_EQ(0u, idle.getThreadId());
        EXPECT_EQ(1, idle.getLastResult());
        EXPECT_EQ(1, idle.getDone());
        EXPECT_EQ(0, idle.getElapsedTicks());
        EXPECT_EQ(before, processThreadCount());
        idle.stop();
    }
    EXPECT_EQ(before, processThreadCount());
}

TEST(WorkerThread, DerivedObjectsDeletedWhileRunningNeverRunAfterTheirDestructor) {
    CountingThread::runAfterDestruction = 0;
    for (int round = 0; round < 20; ++round) {
        auto* worker = new CountingThread(round % 2);
        worker->start(THREAD_PRIORITY_NORMAL);
        Sleep(round % 3);
        delete worker;
    }
    EXPECT_EQ(0, CountingThread::runAfterDestruction.load());
}

}  // namespace
