#pragma once
// Key of an ionisation parameter row: atomic number and subshell (K 0, L1 1, ..., M5 8), ordered by
// atomic number, then subshell.
#include <cstdint>

class AtomSubshell {
  public:
    AtomSubshell() = default;
    AtomSubshell(std::int32_t atomicNumber, std::int32_t subshell)
        : atomicNumber_(atomicNumber), subshell_(subshell) {}
    AtomSubshell(const AtomSubshell&) = default;
    AtomSubshell& operator=(const AtomSubshell&) = default;
    virtual ~AtomSubshell() = default;

    std::int32_t getAtomicNumber() const { return atomicNumber_; }
    std::int32_t getSubshell() const { return subshell_; }

    bool operator<(const AtomSubshell& other) const {
        return atomicNumber_ < other.atomicNumber_ ||
               (atomicNumber_ == other.atomicNumber_ && subshell_ < other.subshell_);
    }
    bool operator==(const AtomSubshell& other) const {
        return atomicNumber_ == other.atomicNumber_ && subshell_ == other.subshell_;
    }

  private:
    std::int32_t atomicNumber_ = 0;
    std::int32_t subshell_ = 0;
};
