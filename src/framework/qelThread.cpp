/*
 * Runs a worker loop on its own Win32 thread and keeps a shared performance-counter time base.
 * start creates the thread suspended with this object's security attributes, then wakes and
 * resumes it. routine calls the virtual run once per pass and, in timing mode, measures each pass
 * in counter ticks. Between passes, routine sleeps on an auto-reset event for pauseAfterPass
 * milliseconds. stop sets an atomic flag, wakes and resumes the thread, and waits for it to end.
 * The class-wide frequency values are rewritten by every qelThread constructor, and ticks per
 * millisecond is set only once in the whole process.
 */
#include "framework/qelThread.h"

#include <cstdint>
#include <mutex>

std::atomic<long long> qelTimer::frequency_{1};
std::atomic<double> qelTimer::secondsPerTick_{1.0};
std::atomic<int> qelTimer::ticksPerMillisecond_{0};

// Gives lastCounter_ a valid value before any pass runs.
qelTimer::qelTimer() : lastCounter_(readCounter()) {}

long long qelTimer::readCounter() {
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}

void qelTimer::initializeTicksPerMillisecond() {
    static std::once_flag once;
    std::call_once(once, [] {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        // The integer division drops any part of a millisecond; for example, 10,000,000 ticks per
        // second gives 10000.
        ticksPerMillisecond_.store(static_cast<int>(frequency.QuadPart / 1000));
    });
}

stcSECURITY_ATTRIBUTES::stcSECURITY_ATTRIBUTES() : SECURITY_ATTRIBUTES() {
    nLength = sizeof(SECURITY_ATTRIBUTES);
    lpSecurityDescriptor = nullptr;
    // A handle created with these attributes can be inherited by child processes.
    bInheritHandle = TRUE;
}

qelThread::qelThread(int timingMode) : timingMode_(timingMode) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    frequency_.store(frequency.QuadPart);
    secondsPerTick_.store(1.0 / static_cast<double>(frequency.QuadPart));
    // Auto-reset (FALSE) and initially clear. Each SetEvent releases exactly one wait.
    wakeEvent_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
}

qelThread::~qelThread() {
    stop();
    if (wakeEvent_) CloseHandle(wakeEvent_);
}

int qelThread::run(int) {
    return 0;
}

DWORD qelThread::pauseAfterPass() {
    // By default the thread sleeps until woken while done_ is nonzero, and starts the next pass at
    // once while it is 0.
    return done_.load() ? INFINITE : 0;
}

BOOL qelThread::start(int priority) {
    if (!thread_) {
        lastResult_.store(0);
        elapsedTicks_.store(0);
        stopRequested_.store(false);
        thread_ = CreateThread(static_cast<SECURITY_ATTRIBUTES*>(this), 0, threadRoutine, this,
                               CREATE_SUSPENDED, &threadId_);
        if (!thread_) {
            threadId_ = 0;
            lastResult_.store(1);
            return FALSE;
        }
    }
    wake();
    ResumeThread(thread_);
    // On a running thread the ResumeThread call is harmless, because its suspend count is already
    // 0.
    return SetThreadPriority(thread_, priority);
}

BOOL qelThread::restart(int priority) {
    if (thread_) stop();
    return start(priority);
}

void qelThread::stop() {
    if (!thread_) return;
    stopRequested_.store(true);
    wake();
    ResumeThread(thread_);  // a thread still suspended could never see the request
    // When stop is called from the thread itself, such as from run, waiting on its own handle
    // would never return, so the wait is skipped.
    if (GetCurrentThreadId() != threadId_) WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    thread_ = nullptr;
    threadId_ = 0;
    lastResult_.store(1);
    elapsedTicks_.store(0);
}

void qelThread::wake() {
    if (wakeEvent_) SetEvent(wakeEvent_);
}

DWORD WINAPI qelThread::threadRoutine(void* object) {
    static_cast<qelThread*>(object)->routine();
    return 0;
}

void qelThread::routine() {
    initializeTicksPerMillisecond();
    // The first pass's time is measured from here, not from the object's construction.
    if (timingMode_) lastCounter_.store(readCounter());
    while (!stopRequested_.load()) {
        // Outside timing mode, every pass receives the fixed ticks per millisecond instead of a
        // measured duration.
        const int ticks = timingMode_ ? elapsedTicks_.load() : ticksPerMillisecond_.load();
        lastResult_.store(run(ticks));
        if (timingMode_) {
            const long long previous = lastCounter_.load();
            const long long now = readCounter();
            lastCounter_.store(now);
            // The subtraction is done on the low 32 bits, so it stays correct when they wrap. For
            // example, a previous value of 4294967290 and a current value of 6 give 12.
            elapsedTicks_.store(
                static_cast<int>(static_cast<uint32_t>(now) - static_cast<uint32_t>(previous)));
        }
        // Checked again after the pass, so a stop requested during run is not delayed by a long
        // sleep.
        if (stopRequested_.load()) break;
        const DWORD pause = pauseAfterPass();
        if (pause != 0) {
            WaitForSingleObject(wakeEvent_, pause);
            // Time asleep is not part of the next pass.
            if (timingMode_) lastCounter_.store(readCounter());
        }
    }
}
