#pragma once
// Counts the calls of the global operator new of the test binary, so that a test can check that a
// per-step query allocates nothing: take allocationCount() before and after the calls.
long allocationCount();

// While it exists, the `number`-th allocation from its making on (1 = the next) fails, as it would
// with no memory left: operator new throws std::bad_alloc, its nothrow form gives null. Every other
// allocation succeeds.
class AllocationFailure {
  public:
    explicit AllocationFailure(long number);
    ~AllocationFailure();
    AllocationFailure(const AllocationFailure&) = delete;
    AllocationFailure& operator=(const AllocationFailure&) = delete;
    // That allocation was asked for.
    bool used() const;
};
