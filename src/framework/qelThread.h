#pragma once
// A background thread that calls `run` pass after pass until its owner stops it, and the
// performance-counter time base that turns tick differences into seconds.
//
// A stop takes effect between passes: the pass in progress finishes, then the thread ends, and the
// owner waits for it. A class derived from qelThread must call stop() in its own destructor: the
// thread calls the derived `run`, which must not outlive the derived members it uses.
//
// An idle thread sleeps instead of spinning: after each pass the thread waits for pauseAfterPass()
// milliseconds (INFINITE: until wake(), start() or a stop). By default it goes on at once while the
// done flag is clear and sleeps while it is set, so a worker that sets done when its job is finished
// and clears it before start() costs no CPU between jobs.
#include <windows.h>

#include <atomic>

class qelTimer {
  public:
    qelTimer();

    static long long readCounter();
    static long long getFrequency() { return frequency_.load(); }  // ticks per second
    static double getSecondsPerTick() { return secondsPerTick_.load(); }
    // Computed once, the first time a thread routine starts.
    static int getTicksPerMillisecond() { return ticksPerMillisecond_.load(); }

    // In timing mode, the counter after the last pass; written by the thread, read by others.
    long long getLastCounter() const { return lastCounter_.load(); }

  protected:
    static void initializeTicksPerMillisecond();

    std::atomic<long long> lastCounter_;
    static std::atomic<long long> frequency_;
    static std::atomic<double> secondsPerTick_;
    static std::atomic<int> ticksPerMillisecond_;
};

struct stcSECURITY_ATTRIBUTES : SECURITY_ATTRIBUTES {
    stcSECURITY_ATTRIBUTES();  // no descriptor, inheritable handle
};

class qelThread : public stcSECURITY_ATTRIBUTES, public qelTimer {
  public:
    // timingMode != 0: `run` receives the ticks the previous pass took (0 for the first pass after a
    // start); else the ticks per millisecond. Creates no thread.
    explicit qelThread(int timingMode);
    virtual ~qelThread();
    qelThread(const qelThread&) = delete;
    qelThread& operator=(const qelThread&) = delete;

    // Stops the thread if there is one (waiting for it), then starts a new one.
    virtual BOOL restart(int priority);
    // One pass of the thread's work; keep it short, a stop waits for it.
    virtual int run(int ticks);

    // Creates the thread when there is none (last result 0, elapsed 0), wakes it, and sets its
    // priority; returns SetThreadPriority's result. On a running thread only wakes it and sets the
    // priority.
    BOOL start(int priority);
    // Ends the thread after its current pass and waits for it; last result 1 afterwards. Nothing
    // without a thread.
    void stop();
    // Makes a sleeping thread look for work again.
    void wake();

    HANDLE getThreadHandle() const { return thread_; }
    DWORD getThreadId() const { return threadId_; }
    int getLastResult() const { return lastResult_.load(); }
    int getElapsedTicks() const { return elapsedTicks_.load(); }
    int getDone() const { return done_.load(); }
    void setDone(int done) { done_.store(done); }

  protected:
    // How long the thread waits after a pass (0: not at all; INFINITE: until woken or stopped).
    virtual DWORD pauseAfterPass();
    // The owner waits for the thread to end (stop, restart): a long pass may end early.
    bool isStopRequested() const { return stopRequested_.load(); }

    std::atomic<int> done_{1};  // owned by the derived class; the base only reads it

  private:
    static DWORD WINAPI threadRoutine(void* object);
    void routine();

    HANDLE thread_ = nullptr;
    DWORD threadId_ = 0;
    std::atomic<int> lastResult_{1};
    const int timingMode_;
    std::atomic<int> elapsedTicks_{0};
    std::atomic<bool> stopRequested_{false};
    HANDLE wakeEvent_ = nullptr;  // auto-reset: set by start, wake and stop
};
