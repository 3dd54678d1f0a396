#pragma once
// Reports, when it is destroyed, the wall-clock and CPU time of the process since it was made:
// " 1.234567s wall, 1.200000s user + 0.010000s system = 1.210000s CPU (98.0%)".
#include <chrono>
#include <ostream>
#include <string>

#include "Platform.h"

class CpuTimer {
  public:
    explicit CpuTimer(std::ostream& out, int places = 6);
    ~CpuTimer();
    CpuTimer(const CpuTimer&) = delete;
    CpuTimer& operator=(const CpuTimer&) = delete;

    std::string report() const;

  private:
    std::ostream& out_;
    int places_;
    std::chrono::steady_clock::time_point wallStart_;
    platform::CpuTimes cpuStart_;
};
