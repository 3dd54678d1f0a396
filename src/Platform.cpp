#include "Platform.h"

#include <chrono>
#include <cstdint>
#include <fstream>
#include <limits>
#include <string>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace platform {

#ifdef _WIN32

std::string executablePath() {
    char buffer[2048] = {};
    const DWORD n = GetModuleFileNameA(nullptr, buffer, sizeof(buffer));
    return std::string(buffer, n < sizeof(buffer) ? n : sizeof(buffer) - 1);
}

std::tm localTime(std::time_t t) {
    std::tm result{};
    localtime_s(&result, &t);
    return result;
}

std::uint64_t currentThreadId() {
    return GetCurrentThreadId();
}

std::uint64_t tickCountMs() {
    return GetTickCount64();
}

CpuTimes processCpuTimes() {
    FILETIME creation, exit, kernel, user;
    CpuTimes times;
    if (GetProcessTimes(GetCurrentProcess(), &creation, &exit, &kernel, &user)) {
        auto seconds = [](const FILETIME& f) {
            const ULONGLONG ticks = (static_cast<ULONGLONG>(f.dwHighDateTime) << 32) | f.dwLowDateTime;
            return static_cast<double>(ticks) * 1e-7;
        };
        times.user_s = seconds(user);
        times.system_s = seconds(kernel);
    }
    return times;
}

std::uint64_t availablePhysicalMemory() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof(status);
    return GlobalMemoryStatusEx(&status) ? static_cast<std::uint64_t>(status.ullAvailPhys) : 0;
}

// Large pages need a user privilege on Windows: plain committed pages, zero-filled by the system.
void* allocateLargeBlock(std::size_t bytes) {
    if (bytes == 0) return nullptr;
    return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void releaseLargeBlock(void* block, std::size_t /*bytes*/) {
    if (block != nullptr) VirtualFree(block, 0, MEM_RELEASE);
}

#else

std::string executablePath() {
    char buffer[2048] = {};
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

std::tm localTime(std::time_t t) {
    std::tm result{};
    localtime_r(&t, &result);
    return result;
}

std::uint64_t currentThreadId() {
    return static_cast<std::uint64_t>(pthread_self());
}

std::uint64_t tickCountMs() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

CpuTimes processCpuTimes() {
    rusage usage{};
    CpuTimes times;
    if (getrusage(RUSAGE_SELF, &usage) == 0) {
        times.user_s = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6;
        times.system_s = usage.ru_stime.tv_sec + usage.ru_stime.tv_usec * 1e-6;
    }
    return times;
}

std::uint64_t availablePhysicalMemory() {
    // MemAvailable counts the page cache that the kernel would give back; the free-page count of
    // sysconf does not, and on a busy machine is far too low.
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::uint64_t value = 0;
    std::string unit;
    while (meminfo >> key >> value) {
        std::getline(meminfo, unit);
        if (key == "MemAvailable:") return value * 1024;
    }
    const long pages = sysconf(_SC_AVPHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0
               ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize)
               : 0;
}

namespace {

// The size of the mapping behind a block of `bytes`: whole large blocks; 0 when that overflows.
std::size_t largeMappingBytes(std::size_t bytes) {
    const std::size_t blocks = bytes / kLargeBlockBytes + (bytes % kLargeBlockBytes != 0);
    return blocks <= (std::numeric_limits<std::size_t>::max() - kLargeBlockBytes) / kLargeBlockBytes
               ? blocks * kLargeBlockBytes
               : 0;
}

}  // namespace

void* allocateLargeBlock(std::size_t bytes) {
    const std::size_t size = largeMappingBytes(bytes);
    if (size == 0) return nullptr;
    // Map one large block more than needed and cut off the unaligned head and the rest of the tail.
    void* raw =
        mmap(nullptr, size + kLargeBlockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kLargeBlockBytes - 1) & ~std::uintptr_t(kLargeBlockBytes - 1);
    const std::size_t head = aligned - start;
    if (head > 0) munmap(raw, head);
    if (kLargeBlockBytes - head > 0) munmap(reinterpret_cast<void*>(aligned + size), kLargeBlockBytes - head);
    void* block = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    madvise(block, size, MADV_HUGEPAGE);  // a hint: the block serves as well without large pages
#endif
    return block;
}

void releaseLargeBlock(void* block, std::size_t bytes) {
    if (block != nullptr) munmap(block, largeMappingBytes(bytes));
}

#endif

}  // namespace platform
