#pragma once
// The sparse storage shared by the voxel tallies. The grid's nx x ny columns are its cells; a cell
// keeps only the voxels of its column that have received something, one entry each, in the order
// of first use. An entry is a Z index and `valuesPerEntry` floats (1 for the energy tally, the
// generated and emitted arrays for the X-ray tallies).
//
// Memory is what limits a run (a bulk run at 128^3 stores a few hundred thousand voxels in every
// tally), so a cell is one block holding its entries side by side: the Z indices together, which is
// all the linear search by Z reads, and the entries' floats. With few floats per entry (the energy
// tally) they follow the Z indices in the block: a cell costs 16 bytes and an entry 8. With many
// (the X-ray tallies: 64 windows in each array by default) the block holds a pointer per entry
// into a pool of fixed slots instead, so that a growth moves 12 bytes per entry rather than
// hundreds and a cell's spare capacity costs 12 bytes per slot; the pool grows by chunks and never
// moves a value. A growth allocates the new block first, moves the entries over and frees the old
// one: a failed allocation leaves the cell and its entries as they were.
//
// Paired entries (pooled only): an entry of two arrays of W columns each (the generated and the
// emitted continuum of a region, one column per energy window) may hold only the first k columns of
// both, k a multiple of kPairedColumnStep (or W); the columns past k are zeros that are not stored.
// A voxel that only slow electrons reach never receives the upper windows, and these zeros were
// most of a bulk run's tally memory. Such an entry is [k][generated 0..k-1][emitted 0..k-1] in a
// slot of the pool just large enough, k in a header in front of the values; an entry asked for
// more columns than it holds moves to a larger slot (zeros in the new columns), and its old slot is
// kept for the next entry of that size. A paired entry's floats therefore move when it widens:
// a pointer to them is valid until the next findOrAppend.
//
// Threads: the simulation worker adds entries while the GUI thread reads the number of stored
// voxels for its status view, so that number is an atomic, written by the worker alone.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "Platform.h"
#include "geometry/stcMtx.h"
#include "geometry/stcVec.h"

// GrowthRule::grownCapacity(length, nz, step) gives the capacity of a full cell of `length` entries
// after a growth; the store holds it to at least one more entry and at most nz. kPooledValues puts
// the entries' floats in the pool rather than in the cells' blocks.
template <class GrowthRule, bool kPooledValues>
class qelVoxelCellStore {
  public:
    static constexpr std::int32_t kPairedColumnStep = 8;

    qelVoxelCellStore() = default;
    qelVoxelCellStore(const qelVoxelCellStore&) = delete;
    qelVoxelCellStore& operator=(const qelVoxelCellStore&) = delete;
    ~qelVoxelCellStore() { clear(); }

    // Frees every cell and the pool; the store keeps no cells and counts 0.
    void clear() {
        releaseCells();
        pool_.clear();
        delete[] freeSlots_;
        freeSlots_ = nullptr;
        pairedClasses_ = 0;
        pairedColumns_ = 0;
        valuesPerEntry_ = 0;
    }

    // nx x ny empty cells for Z indices 0..nz-1 and valuesPerEntry floats per entry. Counts that give
    // no voxel leave no cells (true); an allocation failure leaves no cells either (false), and then
    // every voxel reads as empty and refuses entries, with the counts kept for the projections.
    // With the same number of floats per entry as before, the new entries reuse the pool's chunks:
    // a repeated run fills the memory of the last one instead of faulting in fresh pages.
    // pairedColumns W > 0 with valuesPerEntry = 2 W makes the entries paired (see above); any other
    // value, or a store without a pool, keeps every entry whole.
    bool setup(std::int32_t nx, std::int32_t ny, std::int32_t nz, std::int32_t valuesPerEntry,
               float growthStep, std::int32_t pairedColumns = 0) {
        const std::int32_t values = std::max<std::int32_t>(valuesPerEntry, 0);
        const std::int32_t paired =
            kPooledValues && pairedColumns > 0 && values == 2 * std::int64_t(pairedColumns) ? pairedColumns
                                                                                            : 0;
        if (values == valuesPerEntry_ && paired == pairedColumns_) {
            releaseCells();
            pool_.rewind();
            std::fill_n(freeSlots_, pairedClasses_, nullptr);
        } else {
            clear();
            if (paired > 0) {
                const std::int32_t classes = (paired + kPairedColumnStep - 1) / kPairedColumnStep;
                // Without the table of kept slots, the entries stay whole.
                freeSlots_ = new (std::nothrow) float*[classes]();
                if (freeSlots_ != nullptr) {
                    pairedClasses_ = classes;
                    pairedColumns_ = paired;
                }
            }
        }
        nx_ = std::max<std::int32_t>(nx, 0);
        ny_ = std::max<std::int32_t>(ny, 0);
        nz_ = std::max<std::int32_t>(nz, 0);
        valuesPerEntry_ = values;
        growthStep_ = growthStep;
        if (nx_ == 0 || ny_ == 0 || nz_ == 0) return true;
        const std::size_t maxSize = std::numeric_limits<std::size_t>::max();
        if (std::size_t(nx_) > maxSize / sizeof(Cell) / std::size_t(ny_) ||
            std::size_t(nz_) > maxSize / entryBytes()) {
            return false;
        }
        cells_ = new (std::nothrow) Cell[cellCount()]();
        return cells_ != nullptr;
    }

    bool hasCells() const { return cells_ != nullptr; }
    std::int32_t getCountX() const { return nx_; }
    std::int32_t getCountY() const { return ny_; }
    std::int32_t getCountZ() const { return nz_; }
    std::int32_t getValuesPerEntry() const { return valuesPerEntry_; }
    // Columns of each array that the entry findOrAppend returned last holds (paired entries only).
    std::int32_t getLastColumns() const { return lastColumns_; }
    // W of paired entries; 0 when every entry is whole.
    std::int32_t getPairedColumns() const { return pairedColumns_; }
    // Columns of each array that the paired entry with these floats holds.
    static std::int32_t getStoredColumns(const float* values) {
        std::uint32_t columns;
        std::memcpy(&columns, values - kHeaderFloats, sizeof columns);
        return static_cast<std::int32_t>(columns);
    }
    float getGrowthStep() const { return growthStep_; }
    std::int32_t getGrowthCount() const { return growthCount_; }

    // Number of entries of cell (ix, iy); 0 outside the grid.
    std::int32_t getCellCount(std::int32_t ix, std::int32_t iy) const {
        const Cell* cell = findCell(ix, iy);
        return cell != nullptr ? cell->length : 0;
    }
    std::int32_t getCellCapacity(std::int32_t ix, std::int32_t iy) const {
        const Cell* cell = findCell(ix, iy);
        return cell != nullptr ? cell->capacity : 0;
    }
    // Entries stored in all cells; safe to read from another thread while entries are added.
    std::int64_t getNumberOfVoxels() const { return stored_.load(std::memory_order_relaxed); }

    // Z index and floats of entry k (0 <= k < getCellCount(ix, iy)) of cell (ix, iy).
    std::int32_t getZ(std::int32_t ix, std::int32_t iy, std::int32_t k) const {
        return zIndices(cells_[cellIndex(ix, iy)])[k];
    }
    float* getValues(std::int32_t ix, std::int32_t iy, std::int32_t k) {
        return entryValues(cells_[cellIndex(ix, iy)], k);
    }
    const float* getValues(std::int32_t ix, std::int32_t iy, std::int32_t k) const {
        return entryValues(cells_[cellIndex(ix, iy)], k);
    }

    // The floats of the entry of voxel (ix, iy, iz): the first entry of the cell with that Z index,
    // else a new entry of zeros appended after growing a full cell. A paired entry holds at least
    // `columns` columns afterwards (at most W; the default asks for all of them). Null when the voxel
    // lies outside the grid, the cell cannot grow or a paired entry cannot widen; the cell then keeps
    // its entries and the caller skips its deposit.
    float* findOrAppend(std::int32_t ix, std::int32_t iy, std::int32_t iz,
                        std::int32_t columns = std::numeric_limits<std::int32_t>::max()) {
        // Consecutive deposits often land in one voxel (a step starts where the last one ended), and
        // the search by Z runs over up to nz entries: the last voxel found is remembered.
        if (pairedColumns_ > 0) columns = std::min(columns, pairedColumns_);
        if (ix == lastX_ && iy == lastY_ && iz == lastZ_ && columns <= lastColumns_) return lastValues_;
        if (cells_ == nullptr || ix < 0 || ix >= nx_ || iy < 0 || iy >= ny_ || iz < 0 || iz >= nz_)
            return nullptr;
        Cell& cell = cells_[cellIndex(ix, iy)];
        const std::int32_t* z = zIndices(cell);
        for (std::int32_t k = 0; k < cell.length; ++k) {
            if (z[k] != iz) continue;
            float* values = entryValues(cell, k);
            if (pairedColumns_ > 0 && columns > getStoredColumns(values)) {
                values = widenPaired(cell, k, columns);
                if (values == nullptr) return nullptr;
            }
            return remember(ix, iy, iz, values);
        }
        if (cell.length >= cell.capacity && !grow(cell)) return nullptr;
        const std::int32_t k = cell.length;
        float* entry;
        std::int32_t floats = valuesPerEntry_;
        if constexpr (kPooledValues) {
            if (pairedColumns_ > 0) {
                const std::int32_t pairedClass = classOf(columns);
                entry = allocatePaired(pairedClass);
                floats = 2 * columnsOf(pairedClass);
            } else {
                entry = pool_.allocate(valuesPerEntry_);
            }
            if (entry == nullptr) return nullptr;
            pointers(cell)[k] = entry;
        } else {
            entry = entryValues(cell, k);
        }
        zIndices(cell)[k] = iz;
        std::fill_n(entry, floats, 0.0f);
        cell.length = k + 1;
        stored_.store(stored_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        return remember(ix, iy, iz, entry);
    }

    // Enlarges cell (ix, iy) by the growth rule. False when it is outside the grid, already holds
    // room for every Z index, or the allocation fails; the cell is unchanged then.
    bool growCell(std::int32_t ix, std::int32_t iy) {
        if (cells_ == nullptr || ix < 0 || ix >= nx_ || iy < 0 || iy >= ny_) return false;
        return grow(cells_[cellIndex(ix, iy)]);
    }

    // f(ix, iy, iz, values) for every entry: cells row by row, each cell in order of first use.
    template <class F>
    void forEachEntry(F&& f) {
        if (cells_ == nullptr) return;
        for (std::int32_t ix = 0; ix < nx_; ++ix) {
            for (std::int32_t iy = 0; iy < ny_; ++iy) {
                const Cell& cell = cells_[cellIndex(ix, iy)];
                const std::int32_t* z = zIndices(cell);
                for (std::int32_t k = 0; k < cell.length; ++k) f(ix, iy, z[k], entryValues(cell, k));
            }
        }
    }
    template <class F>
    void forEachEntry(F&& f) const {
        const_cast<qelVoxelCellStore*>(this)->forEachEntry(
            [&f](std::int32_t ix, std::int32_t iy, std::int32_t iz, const float* v) { f(ix, iy, iz, v); });
    }

    // Profile along an axis (0 X, 1 Y, 2 Z): the profile gets one zeroed element per voxel of that
    // axis and every entry adds valueOf(its floats) at its index. Any other axis leaves it as it is.
    template <class ValueOf>
    void projectOnAxis(int axis, stcVec<>& profile, ValueOf valueOf) const {
        if (axis < 0 || axis > 2) return;
        const std::int32_t n = axis == 0 ? nx_ : axis == 1 ? ny_ : nz_;
        if (!profile.resize(n, true, 0.0)) return;
        double* p = profile.data();
        forEachEntry([&](std::int32_t ix, std::int32_t iy, std::int32_t iz, const float* v) {
            p[axis == 0 ? ix : axis == 1 ? iy : iz] += valueOf(v);
        });
    }

    // Plane map (0 XY: nx x ny, 1 XZ: nx x nz, 2 YZ: ny x nz, element (first index, second index)),
    // zeroed, then either every entry added at its place (all layers) or the entries of one layer
    // written: Z index = layer for XY, Y index = layer for XZ, X index = layer for YZ. `count` is the
    // number of entries used. Any other plane leaves the map untouched; a layer outside the grid
    // gives a zero map.
    template <class ValueOf>
    void projectOnPlane(int plane, std::int32_t layer, bool allLayers, stcMtx& map, std::int32_t& count,
                        ValueOf valueOf) const {
        count = 0;
        if (plane < 0 || plane > 2) return;
        const std::int32_t rows = plane == 2 ? ny_ : nx_;
        const std::int32_t cols = plane == 0 ? ny_ : nz_;
        if (!map.create(rows, cols, false)) return;
        forEachEntry([&](std::int32_t ix, std::int32_t iy, std::int32_t iz, const float* v) {
            const std::int32_t first = plane == 2 ? iy : ix;
            const std::int32_t second = plane == 0 ? iy : iz;
            if (allLayers) {
                map.getRow(first)[second] += valueOf(v);
                ++count;
            } else if ((plane == 0 ? iz : plane == 1 ? iy : ix) == layer) {
                map.getRow(first)[second] = valueOf(v);
                ++count;
            }
        });
    }

  private:
    // Inline: capacity Z indices, then capacity x valuesPerEntry floats. Pooled: capacity pointers
    // to the entries' floats, then capacity Z indices (pointers first, for their alignment).
    struct Cell {
        void* block;
        std::int32_t length;
        std::int32_t capacity;
    };

    // Slots of floats in chunks that never move (all of one size, but for paired entries); chunks
    // double from 64 slots, so a tally that receives little costs little, until one would reach an
    // eighth of a large block (2 MiB): from there every chunk is a large block from the platform's
    // large-page allocation. Filling a big tally then costs a page fault per 2 MiB rather than per
    // 4 KiB; where page faults are dear, they were most of the cost of a new entry.
    class Pool {
      public:
        Pool() = default;
        Pool(const Pool&) = delete;
        Pool& operator=(const Pool&) = delete;
        ~Pool() { clear(); }

        void clear() {
            for (std::int32_t c = 0; c < chunkCount_; ++c) releaseChunk(chunks_[c]);
            std::free(chunks_);
            chunks_ = nullptr;
            chunkCount_ = chunkTableSize_ = 0;
            rewind();
            nextChunkSlots_ = kFirstChunkSlots;
        }
        // Every slot free again; the chunks stay and are handed out again from the first. Only for
        // the same number of values per entry as before.
        void rewind() {
            current_ = -1;
            next_ = nullptr;
            remaining_ = 0;
        }
        // A slot of valuesPerEntry floats (left as they are), or null when no memory is left. A
        // slot that does not fit in the rest of a chunk starts the next one.
        float* allocate(std::int32_t valuesPerEntry) {
            const std::size_t stride = std::size_t(std::max<std::int32_t>(valuesPerEntry, 1));
            if (remaining_ < stride && !nextChunk(stride)) return nullptr;
            float* slot = next_;
            next_ += stride;
            remaining_ -= stride;
            return slot;
        }

      private:
        static constexpr std::size_t kFirstChunkSlots = 64;

        struct Chunk {
            float* values;
            std::size_t bytes;
        };

        static void releaseChunk(const Chunk& chunk) {
            if (chunk.bytes >= platform::kLargeBlockBytes)
                platform::releaseLargeBlock(chunk.values, chunk.bytes);
            else
                std::free(chunk.values);
        }

        // The next chunk kept from before a rewind that holds a slot of `stride` floats, else a new
        // one.
        bool nextChunk(std::size_t stride) {
            while (current_ + 1 < chunkCount_) {
                const Chunk& chunk = chunks_[++current_];
                next_ = chunk.values;
                remaining_ = chunk.bytes / sizeof(float);
                if (remaining_ >= stride) return true;
            }
            return addChunk(stride);
        }

        bool addChunk(std::size_t stride) {
            if (chunkCount_ == chunkTableSize_) {
                const std::int32_t size = std::max<std::int32_t>(8, chunkTableSize_ * 2);
                void* table = std::realloc(chunks_, std::size_t(size) * sizeof(Chunk));
                if (table == nullptr) return false;
                chunks_ = static_cast<Chunk*>(table);
                chunkTableSize_ = size;
            }
            if (stride > std::numeric_limits<std::size_t>::max() / sizeof(float)) return false;
            const std::size_t slotBytes = stride * sizeof(float);
            const std::size_t largestSlots = std::max<std::size_t>(1, platform::kLargeBlockBytes / slotBytes);
            std::size_t slots = std::min(nextChunkSlots_, largestSlots);
            // From an eighth of a large block on, a chunk is a whole large block.
            const bool large = slots >= largestSlots / 8;
            if (large) slots = largestSlots;
            if (slots > std::numeric_limits<std::size_t>::max() / slotBytes) return false;
            // A large chunk is rounded up to whole large blocks, so that it is released as one.
            const std::size_t bytes =
                large ? std::max(slots * slotBytes, platform::kLargeBlockBytes) : slots * slotBytes;
            float* values =
                static_cast<float*>(large ? platform::allocateLargeBlock(bytes) : std::malloc(bytes));
            if (values == nullptr) return false;
            chunks_[chunkCount_++] = {values, bytes};
            current_ = chunkCount_ - 1;
            next_ = values;
            remaining_ = slots * stride;
            nextChunkSlots_ = std::min(slots * 2, largestSlots);
            return true;
        }

        Chunk* chunks_ = nullptr;
        std::int32_t chunkCount_ = 0;
        std::int32_t chunkTableSize_ = 0;
        std::int32_t current_ = -1;  // the chunk that next_ points into
        float* next_ = nullptr;
        std::size_t remaining_ = 0;  // floats left in the chunk
        std::size_t nextChunkSlots_ = kFirstChunkSlots;
    };

    float* remember(std::int32_t ix, std::int32_t iy, std::int32_t iz, float* values) {
        lastX_ = ix;
        lastY_ = iy;
        lastZ_ = iz;
        lastValues_ = values;
        lastColumns_ =
            pairedColumns_ > 0 ? getStoredColumns(values) : std::numeric_limits<std::int32_t>::max();
        return values;
    }

    // Paired entries: the header in front of the values holds the stored columns, and the link to
    // the next kept slot of the same size while the slot is unused. It fills a cache line, so that
    // in a large chunk the values start on one, as whole entries do: with the values 16 bytes off,
    // the vector loads and stores of the deposits straddled two lines and a run took 5 % longer.
    static constexpr std::int32_t kHeaderFloats = 16;
    // Size class of an entry of `columns` columns: class c holds (c + 1) x kPairedColumnStep of them,
    // the last one W.
    std::int32_t classOf(std::int32_t columns) const {
        const std::int32_t n = std::min(std::max<std::int32_t>(columns, 1), pairedColumns_);
        return (n - 1) / kPairedColumnStep;
    }
    std::int32_t columnsOf(std::int32_t pairedClass) const {
        return std::min((pairedClass + 1) * kPairedColumnStep, pairedColumns_);
    }
    // The values of a free slot of the class (a kept one first), its header written; their contents
    // are left as they are. Null when no memory is left.
    float* allocatePaired(std::int32_t pairedClass) {
        float* slot = freeSlots_[pairedClass];
        if (slot != nullptr) {
            std::memcpy(&freeSlots_[pairedClass], slot + 2, sizeof(float*));
        } else {
            slot = pool_.allocate(kHeaderFloats + 2 * columnsOf(pairedClass));
            if (slot == nullptr) return nullptr;
        }
        const std::uint32_t columns = static_cast<std::uint32_t>(columnsOf(pairedClass));
        std::memcpy(slot, &columns, sizeof columns);
        return slot + kHeaderFloats;
    }
    // Entry k of the cell moved to a slot of `columns` columns or more: both arrays copied to their
    // new places, zeros after them; the old slot is kept for reuse. Null (the entry unchanged) when
    // no memory is left.
    float* widenPaired(Cell& cell, std::int32_t k, std::int32_t columns) {
        float* const old = pointers(cell)[k];
        const std::int32_t oldColumns = getStoredColumns(old);
        const std::int32_t pairedClass = classOf(columns);
        float* const values = allocatePaired(pairedClass);
        if (values == nullptr) return nullptr;
        const std::int32_t n = columnsOf(pairedClass);
        std::copy_n(old, oldColumns, values);
        std::fill(values + oldColumns, values + n, 0.0f);
        std::copy_n(old + oldColumns, oldColumns, values + n);
        std::fill(values + n + oldColumns, values + 2 * n, 0.0f);
        const std::int32_t oldClass = classOf(oldColumns);
        float* const oldSlot = old - kHeaderFloats;
        std::memcpy(oldSlot + 2, &freeSlots_[oldClass], sizeof(float*));
        freeSlots_[oldClass] = oldSlot;
        pointers(cell)[k] = values;
        return values;
    }
    // A growth moves the entries of a cell (their floats too when they are inline).
    void forgetLast() { lastX_ = -1; }

    // Frees every cell; counts 0. The pool stays.
    void releaseCells() {
        forgetLast();
        if (cells_ != nullptr) {
            const std::size_t n = cellCount();
            for (std::size_t i = 0; i < n; ++i) std::free(cells_[i].block);
            delete[] cells_;
        }
        cells_ = nullptr;
        nx_ = ny_ = nz_ = 0;
        growthStep_ = 0.0f;
        growthCount_ = 0;
        stored_.store(0, std::memory_order_relaxed);
    }

    static constexpr std::size_t kSlotBytes =
        kPooledValues ? sizeof(float*) + sizeof(std::int32_t) : sizeof(std::int32_t);

    std::size_t cellCount() const { return std::size_t(nx_) * std::size_t(ny_); }
    std::size_t cellIndex(std::int32_t ix, std::int32_t iy) const { return std::size_t(ix) * ny_ + iy; }
    const Cell* findCell(std::int32_t ix, std::int32_t iy) const {
        if (cells_ == nullptr || ix < 0 || ix >= nx_ || iy < 0 || iy >= ny_) return nullptr;
        return &cells_[cellIndex(ix, iy)];
    }
    static float** pointers(const Cell& cell) { return static_cast<float**>(cell.block); }
    static std::int32_t* zIndices(const Cell& cell) {
        if constexpr (kPooledValues) {
            return reinterpret_cast<std::int32_t*>(pointers(cell) + cell.capacity);
        } else {
            return static_cast<std::int32_t*>(cell.block);
        }
    }
    float* entryValues(const Cell& cell, std::int32_t k) const {
        if constexpr (kPooledValues) {
            return pointers(cell)[k];
        } else {
            return reinterpret_cast<float*>(zIndices(cell) + cell.capacity) +
                   std::size_t(k) * valuesPerEntry_;
        }
    }
    // Bytes of a cell block per entry of capacity.
    std::size_t entryBytes() const {
        return kPooledValues ? kSlotBytes : kSlotBytes + sizeof(float) * std::size_t(valuesPerEntry_);
    }

    bool grow(Cell& cell) {
        forgetLast();
        const std::int32_t length = cell.length;
        std::int32_t capacity = GrowthRule::grownCapacity(length, nz_, growthStep_);
        capacity = std::min(std::max(capacity, length + 1), nz_);
        if (capacity <= cell.capacity) return false;
        void* block = std::malloc(std::size_t(capacity) * entryBytes());
        if (block == nullptr) return false;
        Cell grown{block, length, capacity};
        if (length > 0) {
            std::memcpy(zIndices(grown), zIndices(cell), std::size_t(length) * sizeof(std::int32_t));
            if constexpr (kPooledValues) {
                std::memcpy(pointers(grown), pointers(cell), std::size_t(length) * sizeof(float*));
            } else {
                std::memcpy(entryValues(grown, 0), entryValues(cell, 0),
                            std::size_t(length) * valuesPerEntry_ * sizeof(float));
            }
        }
        std::free(cell.block);
        cell = grown;
        ++growthCount_;
        return true;
    }

    Cell* cells_ = nullptr;
    Pool pool_;
    std::int32_t nx_ = 0;
    std::int32_t ny_ = 0;
    std::int32_t nz_ = 0;
    std::int32_t valuesPerEntry_ = 0;
    float growthStep_ = 0.0f;
    std::int32_t growthCount_ = 0;
    std::atomic<std::int64_t> stored_{0};
    // The voxel that findOrAppend found last and its floats; lastX_ = -1 when there is none.
    std::int32_t lastX_ = -1;
    std::int32_t lastY_ = -1;
    std::int32_t lastZ_ = -1;
    float* lastValues_ = nullptr;
    std::int32_t lastColumns_ = 0;  // columns of the last entry; all of them when entries are whole
    // Paired entries: W, and the first kept slot of each size class (linked through their headers).
    std::int32_t pairedColumns_ = 0;
    std::int32_t pairedClasses_ = 0;
    float** freeSlots_ = nullptr;
};
