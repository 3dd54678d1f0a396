#pragma once
// A value that one thread writes while another reads it now and then (the run's counters that the
// graphical program shows while the worker simulates). Every access is one atomic load or store with
// relaxed ordering: the reader needs a whole value, not an ordering with other fields. On the usual
// targets these compile to plain moves, so the per-step transport pays nothing for them.
//
// Only one thread may write: the read-modify-write operations are a load followed by a store, which
// is exact for a single writer and avoids the locked instructions that fetch_add would cost per step.
#include <atomic>

template <typename T>
class RelaxedAtomic {
  public:
    RelaxedAtomic() : value_(T()) {}
    RelaxedAtomic(T value) : value_(value) {}  // NOLINT: implicit, so it reads like the plain field
    RelaxedAtomic(const RelaxedAtomic& other) : value_(other.load()) {}
    RelaxedAtomic& operator=(const RelaxedAtomic& other) {
        store(other.load());
        return *this;
    }
    RelaxedAtomic& operator=(T value) {
        store(value);
        return *this;
    }

    T load() const { return value_.load(std::memory_order_relaxed); }
    void store(T value) { value_.store(value, std::memory_order_relaxed); }
    operator T() const { return load(); }  // NOLINT: implicit, so it reads like the plain field

    RelaxedAtomic& operator+=(T delta) {
        store(load() + delta);
        return *this;
    }
    RelaxedAtomic& operator++() {
        store(load() + T(1));
        return *this;
    }
    // Stores `value` when it is larger than the held one.
    void raiseTo(T value) {
        if (value > load()) store(value);
    }

  private:
    std::atomic<T> value_;
};
