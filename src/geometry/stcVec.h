#pragma once
// stcVec: the engine's one-dimensional array. It either owns a heap block or views memory that
// belongs to someone else; the plain name stcVec<> (or stcVec<double>) is the double form that holds
// spectra, energy windows and per-window tables.
//
// Sizing never throws: a bad size or a failed allocation gives a false result and an unchanged or
// empty vector. Element access is checked only where QUILLON_CHECKS is on (Check.h); callers keep
// indices below the capacity.
//
// Copies are deep (a copy owns its own block), so a class holding vectors copies safely; moves hand
// the block over. Assignment and creation from memory inside the vector's own block allocate and
// copy before the old block is freed.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

#include "Check.h"
#include "geometry/DoubleArray.h"

template <typename T = double>
class stcVec {
  public:
    using value_type = T;

    stcVec() = default;

    // n value-initialised elements (zeros for numbers); n <= 0 or a failed allocation: empty.
    explicit stcVec(int n) { create(n); }

    // As stcVec(n), then n elements copied from source when it is non-null.
    stcVec(int n, const T* source) {
        if (create(n) && source != nullptr) copyElements(data_, source, n);
    }

    // A view of n elements of someone else's memory; it never frees them.
    stcVec(T* data, int n) : capacity_(n), length_(n), data_(data) {}

    stcVec(const stcVec& other) {
        if (other.data_ == nullptr || other.capacity_ <= 0) return;
        T* block = newBlock(other.capacity_);
        if (block == nullptr) return;
        copyElements(block, other.data_, other.capacity_);
        adopt(block, other.length_, other.capacity_);
    }

    stcVec(stcVec&& other) noexcept { swap(other); }

    stcVec& operator=(const stcVec& other) {
        if (this != &other) {
            stcVec copy(other);  // copies before this block is released, even when other views it
            swap(copy);
        }
        return *this;
    }

    stcVec& operator=(stcVec&& other) noexcept {
        if (this == &other) return *this;
        if (other.owns_ == 0 && viewsOwnBlock(other)) {
            // A view of this very block would dangle once the block is freed: take its values instead.
            stcVec copy(other);
            swap(copy);
            other.clear();
            return *this;
        }
        stcVec taken(std::move(other));
        swap(taken);
        return *this;
    }

    ~stcVec() { clear(); }

    void swap(stcVec& other) noexcept {
        std::swap(owns_, other.owns_);
        std::swap(capacity_, other.capacity_);
        std::swap(length_, other.length_);
        std::swap(data_, other.data_);
    }

    // Frees an owned block (a view only drops its pointer); the vector is then empty.
    void clear() {
        if (owns_ != 0) delete[] data_;
        owns_ = 0;
        capacity_ = 0;
        length_ = 0;
        data_ = nullptr;
    }

    // Record form of sizing: capacity fresh empty elements of which the first length are in use.
    // False, and nothing changed, unless 0 < length <= capacity; false and empty when the allocation
    // fails. The old contents are dropped.
    bool allocate(int length, int capacity) {
        if (length <= 0 || length > capacity) return false;
        T* block = newBlock(capacity);
        clear();
        if (block == nullptr) return false;
        adopt(block, length, capacity);
        return true;
    }

    // n zeroed elements, length = capacity = n. n <= 0: false, vector unchanged.
    bool create(int n) {
        if (n <= 0) return false;
        T* block = newBlock(n);
        clear();
        if (block == nullptr) return false;
        adopt(block, n, n);
        return true;
    }

    // As create(n), then n elements copied from source. Null source or n <= 0: false, unchanged.
    // The source may lie inside this vector's own block.
    bool create(int n, const T* source) {
        if (source == nullptr || n <= 0) return false;
        T* block = newBlock(n);
        if (block != nullptr) copyElements(block, source, n);
        clear();
        if (block == nullptr) return false;
        adopt(block, n, n);
        return true;
    }

    // Within the capacity (0 <= n <= capacity) the length changes and the contents stay; beyond it
    // the vector is re-created with n zeroed elements (old contents lost). With fill set, a non-zero
    // value is written into the elements in use and a zero value clears the whole capacity.
    // A negative n is refused without touching the vector.
    bool resize(int n, bool fill = false, T value = T()) {
        if (n < 0) return false;
        bool result = true;
        if (n > capacity_) {
            result = create(n);
            if (!fill || value == T()) return result;
        } else {
            length_ = n;
        }
        if (fill) {
            if (value != T())
                fillRange(length_, value);
            else
                fillRange(capacity_, T());
        }
        return result;
    }

    bool setLength(int n) {
        if (n < 0 || n > capacity_) return false;
        length_ = n;
        return true;
    }

    bool isAllocated() const { return owns_ != 0; }
    bool empty() const { return length_ == 0; }
    int length() const { return length_; }
    int capacity() const { return capacity_; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T* at(int i) { return data_ + i; }
    const T* at(int i) const { return data_ + i; }
    T& operator[](int i) {
        QUILLON_DCHECK(i >= 0 && i < capacity_);
        return data_[i];
    }
    const T& operator[](int i) const {
        QUILLON_DCHECK(i >= 0 && i < capacity_);
        return data_[i];
    }
    T* begin() { return data_; }
    T* end() { return data_ + length_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + length_; }

    // Element-wise operations between two vectors act only when both lengths are equal and non-zero.
    stcVec& copyValues(const stcVec& other) {
        if (sameLength(other) && data_ != other.data_) copyElements(data_, other.data_, length_);
        return *this;
    }
    stcVec& operator+=(const stcVec& other) {
        if (sameLength(other))
            for (int i = 0; i < length_; ++i) data_[i] += other.data_[i];
        return *this;
    }
    stcVec& operator-=(const stcVec& other) {
        if (sameLength(other))
            for (int i = 0; i < length_; ++i) data_[i] -= other.data_[i];
        return *this;
    }

    stcVec& fill(T value) {
        fillRange(length_, value);
        return *this;
    }
    stcVec& scale(T factor) {
        for (int i = 0; i < length_; ++i) data_[i] *= factor;
        return *this;
    }
    stcVec& addValue(T value) {
        for (int i = 0; i < length_; ++i) data_[i] += value;
        return *this;
    }
    // Division by 0 leaves the vector unchanged.
    stcVec& divide(T value) {
        if (value != T())
            for (int i = 0; i < length_; ++i) data_[i] /= value;
        return *this;
    }

    // Numbers: the whole capacity becomes 0. Records (points and the like): the elements in use
    // return to their empty state.
    void zero() {
        if constexpr (std::is_arithmetic_v<T>)
            fillRange(capacity_, T());
        else
            fillRange(length_, T());
    }

    // Every element x in use becomes log10 x, and 0 becomes -DBL_MAX. False, and nothing changed,
    // when any element is negative.
    bool log10() {
        for (int i = 0; i < length_; ++i)
            if (data_[i] < 0) return false;
        for (int i = 0; i < length_; ++i) data_[i] = data_[i] == 0 ? -DBL_MAX : std::log10(data_[i]);
        return true;
    }

    // See normalizeArray.
    double normalize(int type) { return normalizeArray(data_, length_, type); }

  private:
    // A failed allocation is reported as null, never as an exception.
    static T* newBlock(int n) {
        try {
            return new T[static_cast<std::size_t>(n)]();
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }

    static void copyElements(T* destination, const T* source, int n) {
        if (destination == source) return;
        // Front to back or back to front, so that overlapping parts of one block copy correctly.
        if (std::less<const T*>()(destination, source)) {
            for (int i = 0; i < n; ++i) destination[i] = source[i];
        } else {
            for (int i = n - 1; i >= 0; --i) destination[i] = source[i];
        }
    }

    void adopt(T* block, int length, int capacity) {
        owns_ = 1;
        capacity_ = capacity;
        length_ = length;
        data_ = block;
    }

    void fillRange(int n, const T& value) {
        for (int i = 0; i < n; ++i) data_[i] = value;
    }

    bool viewsOwnBlock(const stcVec& other) const {
        if (owns_ == 0 || other.data_ == nullptr) return false;
        const std::less<const T*> before;
        return !before(other.data_, data_) && before(other.data_, data_ + capacity_);
    }

    bool sameLength(const stcVec& other) const { return length_ > 0 && length_ == other.length_; }

    std::uint8_t owns_ = 0;
    std::int32_t capacity_ = 0;
    std::int32_t length_ = 0;
    T* data_ = nullptr;
};
