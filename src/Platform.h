#pragma once
// The few operating-system calls the engine needs. Everything else in the engine is portable C++;
// both implementations live in Platform.cpp.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

namespace platform {

// Full path of the running executable, as the operating system reports it (at most 2047 characters).
std::string executablePath();

// Thread-safe conversion of a calendar time to local broken-down time.
std::tm localTime(std::time_t t);

// Identifier of the calling thread, as the operating system numbers it.
std::uint64_t currentThreadId();

// Milliseconds since an arbitrary, fixed start (system start on Windows).
std::uint64_t tickCountMs();

// User and kernel CPU time of this process, in seconds.
struct CpuTimes {
    double user_s = 0.0;
    double system_s = 0.0;
};
CpuTimes processCpuTimes();

// Physical memory that the process could still obtain without swapping, in bytes; 0 when the
// system does not tell.
std::uint64_t availablePhysicalMemory();

// Blocks of this size are what the large-page requests below are made for.
inline constexpr std::size_t kLargeBlockBytes = std::size_t(2) << 20;

// A zero-filled block of at least `bytes` for a large table filled over a run, aligned for any
// type; null when no memory is left (or for 0 bytes). Release it with releaseLargeBlock and the same
// size. Where the system offers large memory pages, the block is aligned to them and asks for
// them: the first touch of each fresh page costs a page fault, and one large page replaces 512
// small ones.
void* allocateLargeBlock(std::size_t bytes);
void releaseLargeBlock(void* block, std::size_t bytes);

}  // namespace platform
