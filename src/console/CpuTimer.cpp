/*
 * Measures wall time with the steady clock and user and system CPU time through
 * platform::processCpuTimes, both from construction, and writes one summary line to the stream
 * when the timer is destroyed; report can also be called earlier for an interim line.
 */
#include "console/CpuTimer.h"

#include <iomanip>
#include <sstream>

CpuTimer::CpuTimer(std::ostream& out, int places)
    : out_(out),
      places_(places),
      wallStart_(std::chrono::steady_clock::now()),
      cpuStart_(platform::processCpuTimes()) {}

CpuTimer::~CpuTimer() {
    out_ << report() << std::flush;
}

std::string CpuTimer::report() const {
    const double wall_s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart_).count();
    const platform::CpuTimes now = platform::processCpuTimes();
    const double user_s = now.user_s - cpuStart_.user_s;
    const double system_s = now.system_s - cpuStart_.system_s;
    const double total_s = user_s + system_s;

    std::ostringstream text;
    text << std::fixed << std::setprecision(places_) << ' ' << wall_s << "s wall, " << user_s << "s user + "
         << system_s << "s system = " << total_s << "s CPU (";
    // Below a millisecond the ratio says nothing.
    if (wall_s > 0.001 && total_s > 0.001) {
        // Worked: 1.21 s of CPU over 1.234567 s of wall prints 98.0.
        text << std::setprecision(1) << total_s / wall_s * 100.0;
    } else {
        text << "n/a";
    }
    text << "%)\n";
    return text.str();
}
