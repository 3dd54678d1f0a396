#pragma once
// Small fixed tables keyed by an X-ray line (0..8) or subshell (0..24) index. The per-atom X-ray
// bookkeeping runs after every electron step; these replace ordered sets and maps there, so a step
// allocates nothing and a look-up is an array access. Presence is kept apart from the value, because
// "no entry" and "an entry of 0" differ to the callers (a missing entry is an error for the readers).
#include <algorithm>
#include <cstdint>

// An ordered set of indices 0..N-1: membership by flag, iteration in ascending order.
template <int N>
class XrayIndexSet {
  public:
    static constexpr int kCapacity = N;

    bool contains(int i) const { return i >= 0 && i < N && present_[i]; }
    // Inserts i, keeping the ascending order; false (nothing changed) for an index outside 0..N-1.
    bool insert(int i) {
        if (i < 0 || i >= N) return false;
        if (present_[i]) return true;
        present_[i] = true;
        int k = count_;
        while (k > 0 && items_[k - 1] > i) {
            items_[k] = items_[k - 1];
            --k;
        }
        items_[k] = static_cast<std::int8_t>(i);
        ++count_;
        return true;
    }
    void clear() {
        std::fill_n(present_, N, false);
        count_ = 0;
    }
    int size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const std::int8_t* begin() const { return items_; }
    const std::int8_t* end() const { return items_ + count_; }
    bool operator==(const XrayIndexSet& other) const {
        return count_ == other.count_ && std::equal(begin(), end(), other.begin());
    }
    bool operator!=(const XrayIndexSet& other) const { return !(*this == other); }

  private:
    bool present_[N] = {};
    std::int8_t items_[N] = {};
    int count_ = 0;
};

// A map from index 0..N-1 to a double. Indices outside 0..N-1 are never present: the readers treat
// them as missing entries and the writers ignore them.
template <int N>
class XrayIndexMap {
  public:
    static constexpr int kCapacity = N;

    bool contains(int i) const { return i >= 0 && i < N && present_[i]; }
    // The value of a present entry; 0 for a missing one.
    double get(int i) const { return contains(i) ? values_[i] : 0.0; }
    // The entry of i, created as 0 when missing (the subscript of an ordered map). Requires
    // 0 <= i < N.
    double& operator[](int i) {
        if (!present_[i]) {
            present_[i] = true;
            values_[i] = 0.0;
        }
        return values_[i];
    }
    // Sets (creating) the entry; false for an index outside 0..N-1.
    bool set(int i, double value) {
        if (i < 0 || i >= N) return false;
        present_[i] = true;
        values_[i] = value;
        return true;
    }
    void erase(int i) {
        if (i >= 0 && i < N) present_[i] = false;
    }
    void clear() { std::fill_n(present_, N, false); }
    int size() const { return static_cast<int>(std::count(present_, present_ + N, true)); }

  private:
    bool present_[N] = {};
    double values_[N] = {};
};
