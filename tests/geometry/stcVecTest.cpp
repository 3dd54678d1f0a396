/*
 * Tests the growable vector, which either owns a block or views memory it does not own, and keeps
 * a length in use within a capacity. The tests cover construction, resizing, creation,
 * element-wise and scalar operations, log10, copies and moves. They also check records, where zero
 * clears only the elements in use. contents reads raw memory through data(), so tests can see
 * values beyond the length.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <utility>
#include <vector>

#include "geometry/stcPixelPoint.h"
#include "geometry/stcPoint.h"
#include "geometry/stcVec.h"

namespace {

std::vector<double> contents(const stcVec<>& v, int count) {
    return std::vector<double>(v.data(), v.data() + count);
}

// Builds an owning vector by copying the values through the (count, pointer) constructor.
stcVec<> makeVector(std::vector<double> values) {
    return stcVec<>(static_cast<int>(values.size()), values.data());
}

void expectEmpty(const stcVec<>& v) {
    EXPECT_FALSE(v.isAllocated());
    EXPECT_EQ(v.capacity(), 0);
    EXPECT_EQ(v.length(), 0);
    EXPECT_EQ(v.data(), nullptr);
}

}  // namespace

// A size of zero or less gives an empty vector, and a null source gives zeros. A (pointer, count)
// view is not allocated, so scale writes straight into the caller's array.
TEST(stcVec, ConstructorsGiveEmptyOwningOrView) {
    expectEmpty(stcVec<>());
    expectEmpty(stcVec<>(0));
    expectEmpty(stcVec<>(-3));

    stcVec<> zeros(3);
    EXPECT_TRUE(zeros.isAllocated());
    EXPECT_EQ(zeros.length(), 3);
    EXPECT_EQ(zeros.capacity(), 3);
    EXPECT_EQ(contents(zeros, 3), (std::vector<double>{0, 0, 0}));

    const double source[] = {1, 2, 3};
    EXPECT_EQ(contents(stcVec<>(3, source), 3), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(contents(stcVec<>(2, nullptr), 2), (std::vector<double>{0, 0}));

    double memory[] = {4, 5};
    {
        stcVec<> view(memory, 2);
        EXPECT_FALSE(view.isAllocated());
        EXPECT_EQ(view.data(), memory);
        view.scale(2);
    }  // the view must not free stack memory (the sanitizer build would report it)
    EXPECT_EQ(memory[0], 8);
    EXPECT_EQ(memory[1], 10);
}

struct ResizeCase {
    const char* name;
    int n;
    bool fill;
    double value;
    bool result;
    int length;
    int capacity;
    std::vector<double> expected;  // the whole capacity afterwards
};

TEST(stcVec, ResizeWithinAndBeyondCapacity) {
    // Without growth the capacity stays 4. Shrinking keeps the old values, and shrinking to 0 is
    // allowed. Growing reallocates to zeros. Fill 0 clears the whole capacity, while another fill
    // value writes only the length. A negative size is refused and nothing changes.
    const ResizeCase cases[] = {
        {"ShrinkKeepsValues", 2, false, 0, true, 2, 4, {1, 2, 3, 4}},
        {"ShrinkToZero", 0, false, 0, true, 0, 4, {1, 2, 3, 4}},
        {"GrowDiscardsValues", 5, false, 0, true, 5, 5, {0, 0, 0, 0, 0}},
        {"FillZeroClearsWholeCapacity", 2, true, 0, true, 2, 4, {0, 0, 0, 0}},
        {"FillValueWritesLengthOnly", 2, true, 2.5, true, 2, 4, {2.5, 2.5, 3, 4}},
        {"GrowAndFill", 6, true, 2.5, true, 6, 6, {2.5, 2.5, 2.5, 2.5, 2.5, 2.5}},
        {"NegativeRefused", -1, true, 2.5, false, 4, 4, {1, 2, 3, 4}},
    };
    for (const ResizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        stcVec<> v = makeVector({1, 2, 3, 4});
        EXPECT_EQ(v.resize(c.n, c.fill, c.value), c.result);
        EXPECT_EQ(v.length(), c.length);
        EXPECT_EQ(v.capacity(), c.capacity);
        EXPECT_EQ(contents(v, v.capacity()), c.expected);
        EXPECT_TRUE(v.isAllocated());
    }
}

// A view stays a view while the size fits its memory. Growing past it allocates an owned block and
// leaves the caller's memory untouched.
TEST(stcVec, ResizeOfViewStaysViewWithinCapacity) {
    double memory[] = {1, 2, 3};
    stcVec<> v(memory, 3);
    EXPECT_TRUE(v.resize(1));
    EXPECT_FALSE(v.isAllocated());
    EXPECT_TRUE(v.resize(4));
    EXPECT_TRUE(v.isAllocated());
    EXPECT_EQ(memory[0], 1);
}

// Zero, negative and null-source requests are refused and keep the contents. A source inside the
// vector's own block is read before that block is replaced, so create gives 2, 3.
TEST(stcVec, CreateRefusesBadInputAndAcceptsItsOwnBlock) {
    stcVec<> v = makeVector({1, 2, 3});
    EXPECT_FALSE(v.create(0));
    EXPECT_FALSE(v.create(-2));
    EXPECT_FALSE(v.create(2, nullptr));
    EXPECT_EQ(contents(v, 3), (std::vector<double>{1, 2, 3}));

    // The source lies in the block that create replaces.
    EXPECT_TRUE(v.create(2, v.at(1)));
    EXPECT_EQ(v.length(), 2);
    EXPECT_EQ(contents(v, 2), (std::vector<double>{2, 3}));

    EXPECT_TRUE(v.create(4));
    EXPECT_EQ(contents(v, 4), (std::vector<double>{0, 0, 0, 0}));
}

TEST(stcVec, SetLengthStaysWithinCapacity) {
    stcVec<> v(4);
    EXPECT_TRUE(v.setLength(0));
    EXPECT_TRUE(v.setLength(4));
    EXPECT_FALSE(v.setLength(5));
    EXPECT_FALSE(v.setLength(-1));
    EXPECT_EQ(v.length(), 4);
}

// If the lengths differ, -= and copyValues change nothing.
TEST(stcVec, ElementWiseOperationsNeedEqualNonZeroLengths) {
    stcVec<> a = makeVector({1, 2, 3});
    const stcVec<> b = makeVector({10, 20, 30});
    const stcVec<> shorter = makeVector({5, 5});
    a += b;
    EXPECT_EQ(contents(a, 3), (std::vector<double>{11, 22, 33}));
    a -= shorter;
    a.copyValues(shorter);
    EXPECT_EQ(contents(a, 3), (std::vector<double>{11, 22, 33}));
    a -= b;
    EXPECT_EQ(contents(a, 3), (std::vector<double>{1, 2, 3}));
    a.copyValues(b);
    EXPECT_EQ(contents(a, 3), (std::vector<double>{10, 20, 30}));

    stcVec<> empty1, empty2;
    empty1.copyValues(empty2);  // nothing to copy, nothing to crash on
    EXPECT_EQ(empty1.data(), nullptr);
}

// scale and addValue chain: 2·3+1 = 7 and 4·3+1 = 13. Dividing by 0 is ignored. normalize returns
// 5, the length of (3, 4), and scales the values to 0.6, 0.8.
TEST(stcVec, ScalarOperations) {
    stcVec<> v = makeVector({2, 4});
    v.scale(3).addValue(1);
    EXPECT_EQ(contents(v, 2), (std::vector<double>{7, 13}));
    v.divide(0);
    EXPECT_EQ(contents(v, 2), (std::vector<double>{7, 13}));
    v.divide(2);
    EXPECT_EQ(contents(v, 2), (std::vector<double>{3.5, 6.5}));
    v.fill(9);
    EXPECT_EQ(contents(v, 2), (std::vector<double>{9, 9}));

    v.setLength(1);
    v.zero();  // numbers: the whole capacity
    EXPECT_EQ(contents(v, 2), (std::vector<double>{0, 0}));

    stcVec<> n = makeVector({3, 4});
    EXPECT_EQ(n.normalize(2), 5);
    EXPECT_EQ(contents(n, 2), (std::vector<double>{0.6, 0.8}));
}

// Any negative value makes log10 refuse before it writes anything, so the 1 is left as it was.
// Zero maps to -DBL_MAX, and an empty vector succeeds.
TEST(stcVec, Log10RefusesNegativesAndMapsZeroToLowest) {
    stcVec<> v = makeVector({1, 0, 100});
    EXPECT_TRUE(v.log10());
    EXPECT_EQ(contents(v, 3), (std::vector<double>{0, -DBL_MAX, 2}));

    stcVec<> negative = makeVector({1, -1});
    EXPECT_FALSE(negative.log10());
    EXPECT_EQ(contents(negative, 2), (std::vector<double>{1, -1}));

    EXPECT_TRUE(stcVec<>().log10());
}

// A copy keeps the length (2) and the capacity (3). Assignment copies the whole capacity, third
// value included. Moves hand over the block and leave the source with a null data().
TEST(stcVec, CopiesAreDeepAndMovesHandOver) {
    stcVec<> original = makeVector({1, 2, 3});
    original.setLength(2);

    stcVec<> copy(original);
    EXPECT_NE(copy.data(), original.data());
    EXPECT_EQ(copy.length(), 2);
    EXPECT_EQ(copy.capacity(), 3);
    copy[0] = 7;
    EXPECT_EQ(original[0], 1);

    stcVec<> assigned = makeVector({9});
    assigned = original;
    EXPECT_EQ(contents(assigned, 3), (std::vector<double>{1, 2, 3}));

    // Assigning a view of the target's own block must read it before freeing it.
    stcVec<> self = makeVector({4, 5, 6});
    self = stcVec<>(self.at(1), 2);
    EXPECT_TRUE(self.isAllocated());
    EXPECT_EQ(contents(self, 2), (std::vector<double>{5, 6}));
    const stcVec<>& alias = self;
    self = alias;
    EXPECT_EQ(contents(self, 2), (std::vector<double>{5, 6}));

    const double* block = original.data();
    stcVec<> moved(std::move(original));
    EXPECT_EQ(moved.data(), block);
    EXPECT_EQ(original.data(), nullptr);  // NOLINT(bugprone-use-after-move): the moved-from state is defined
    stcVec<> target = makeVector({1});
    target = std::move(moved);
    EXPECT_EQ(target.data(), block);
    EXPECT_EQ(target.length(), 2);
}

// allocate takes length, then capacity. A length above the capacity, or a length of zero, is
// refused, and a refused call keeps the old block. New elements start zeroed, including stcPoint
// values and null pointers. zero on records clears only the elements in use, so pixels[2] keeps 7.
TEST(stcVec, RecordAllocation) {
    stcVec<int> ints;
    EXPECT_FALSE(ints.allocate(5, 4));
    EXPECT_FALSE(ints.allocate(0, 4));
    EXPECT_EQ(ints.data(), nullptr);
    ASSERT_TRUE(ints.allocate(4, 8));
    EXPECT_EQ(ints.length(), 4);
    EXPECT_EQ(ints.capacity(), 8);
    EXPECT_TRUE(ints.isAllocated());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ints[i], 0);
    ints[0] = 3;
    EXPECT_FALSE(ints.allocate(3, 2));
    EXPECT_EQ(ints[0], 3);  // a refused allocation keeps the old block

    stcVec<stcPixelPoint> pixels;
    ASSERT_TRUE(pixels.allocate(2, 3));
    pixels[0] = {5, 6};
    pixels[2] = {7, 8};
    pixels.zero();  // records: only the elements in use
    EXPECT_EQ(pixels[0].x, 0);
    EXPECT_EQ(pixels[0].y, 0);
    EXPECT_EQ(pixels[2].x, 7);

    stcVec<stcPoint> points;
    ASSERT_TRUE(points.allocate(3, 3));
    EXPECT_EQ(points[2], (stcPoint{0, 0, 0}));
    points[1] = {1, 2, 3};
    stcVec<stcPoint> trajectory(points);  // deep copy, as the trajectory buffers hand points over
    points.zero();
    EXPECT_EQ(points[1], (stcPoint{0, 0, 0}));
    EXPECT_EQ(trajectory[1], (stcPoint{1, 2, 3}));

    stcVec<const void*> pointers;
    ASSERT_TRUE(pointers.allocate(1, 2));
    EXPECT_EQ(pointers[0], nullptr);
}
