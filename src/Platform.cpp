#include "Platform.h"

#include <chrono>
#include <fstream>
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

#endif

}  // namespace platform
