/*
 * Decides from plain counts and flags how a stopped run ends, whether Continue may go on, how many
 * progress slices a run takes, and which finish or pause end may act. The static functions keep no
 * state; the instance keeps the slice size and two one-shot flags, each cleared by the first call
 * that acts on it.
 */
#include "viewlogic/RunControl.h"

#include <algorithm>
#include <limits>

RunControl::RunEnd RunControl::endRun(std::uint32_t request, std::uint32_t simulated) {
    // A Stop that came with the last electron in flight found a whole run: nothing is left to continue.
    if (simulated >= request) return {request, 0u};
    return {simulated, request};
}

bool RunControl::canContinue(bool finished, std::uint32_t rememberedTotal, std::uint32_t simulated,
                             std::uint32_t request) {
    return finished && rememberedTotal != 0u && simulated < request;
}

std::uint32_t RunControl::rememberNewRequest(std::uint32_t rememberedTotal, std::uint32_t newRequest,
                                             std::uint32_t simulated) {
    if (rememberedTotal == 0u) return 0u;
    return newRequest > simulated ? newRequest : 0u;
}

std::int32_t RunControl::countSlices(std::uint32_t electrons, int perSlice) {
    // A slice size below 1 counts as 1.
    const unsigned long long size = static_cast<unsigned long long>(std::max(perSlice, 1));
    // Ceiling division in 64 bits, so electrons + size - 1 cannot wrap near the uint32 maximum: 25
    // electrons in slices of 10 give (25 + 9) / 10 = 3.
    const unsigned long long slices = (static_cast<unsigned long long>(electrons) + size - 1) / size;
    return static_cast<std::int32_t>(std::min<unsigned long long>(
        slices, static_cast<unsigned long long>(std::numeric_limits<std::int32_t>::max())));
}

void RunControl::setElectronsPerTimeSlice(int perSlice) {
    electronsPerTimeSlice_ = std::clamp(perSlice, kMinimumElectronsPerSlice, kMaximumElectronsPerSlice);
}

bool RunControl::takeFinish(bool workerFinished) {
    // Clearing the flag makes the first matching call the only true one.
    if (!finishAwaited_ || !workerFinished) return false;
    finishAwaited_ = false;
    return true;
}

bool RunControl::endPause() {
    const bool pending = pausePending_;
    pausePending_ = false;
    return pending;
}
