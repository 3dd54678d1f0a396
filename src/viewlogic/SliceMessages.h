#pragma once
// The worker's messages of finished time slices, at most one queued at a time. A slice of a thin
// specimen can take less time than the main window needs to take one message from its queue, and a
// message per slice then filled the queue faster than the window emptied it: posted messages come
// before keys, clicks and paints, and the window answered nothing until the run ended. So the worker
// counts its slices and posts only when no message is queued that will take them; the main window
// takes every slice counted so far when it handles that message.
#include <atomic>
#include <cstdint>

class SliceMessages {
  public:
    // Before a run starts or continues, with the worker idle: nothing counted, nothing queued.
    void reset() {
        untaken_.store(0);
        postMissing_ = false;
    }
    // The worker has finished a slice: true when it is to post the message that tells of it, because
    // no message is queued that will take it (the last one was taken, or could not be posted).
    bool sliceFinished() {
        const bool noneQueued = untaken_.fetch_add(1) == 0 || postMissing_;
        postMissing_ = false;
        return noneQueued;
    }
    // The worker's post failed: its slices stay counted, and the next slice posts again.
    void postFailed() { postMissing_ = true; }
    // The main window handles the message: the slices finished since it last took them (none for a
    // message of a run before the last reset), after which the next slice posts anew.
    std::uint32_t take() { return untaken_.exchange(0); }

  private:
    std::atomic<std::uint32_t> untaken_{0};
    // The worker's own: slices are counted but no message is queued for them.
    bool postMissing_ = false;
};
