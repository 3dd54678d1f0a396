#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> allocations{0};
// The count at which an allocation fails; 0: none.
std::atomic<long> failingAllocation{0};

void* allocate(std::size_t size) noexcept {
    const long number = ++allocations;
    if (number == failingAllocation.load(std::memory_order_relaxed)) return nullptr;
    return std::malloc(size == 0 ? 1 : size);
}
}  // namespace

long allocationCount() {
    return allocations.load();
}

AllocationFailure::AllocationFailure(long number) {
    failingAllocation = allocations.load() + number;
}

AllocationFailure::~AllocationFailure() {
    failingAllocation = 0;
}

bool AllocationFailure::used() const {
    return allocations.load() >= failingAllocation.load();
}

// Every plain form is replaced, so that no block allocated by one allocator is freed by another
// (the sanitizers supply their own operators otherwise). The aligned forms stay as they are.
void* operator new(std::size_t size) {
    if (void* p = allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
