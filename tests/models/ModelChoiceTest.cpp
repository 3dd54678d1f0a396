/*
 * Tests ModelChoice, a model index kept inside an inclusive range. setModel takes only values
 * inside the range and reports whether it did; an unset choice reads -1. A new choice must get its
 * range before any value can be set.
 */
#include <gtest/gtest.h>

#include "models/ModelChoice.h"

TEST(ModelChoice, NewChoiceIsUnsetAndTakesNothing) {
    ModelChoice choice;
    EXPECT_EQ(choice.getModel(), -1);
    EXPECT_EQ(choice.getMinimum(), -2);
    EXPECT_EQ(choice.getMaximum(), -3);
    // The empty range [-2, -3] holds no value, not even the bounds.
    for (int value : {-3, -2, -1, 0, 1}) EXPECT_FALSE(choice.setModel(value)) << value;
    EXPECT_EQ(choice.getModel(), -1);
}

TEST(ModelChoice, OwnerSetsRangeThenDefault) {
    ModelChoice choice;
    choice.setMinimum(0);
    choice.setMaximum(2);
    EXPECT_TRUE(choice.setModel(1));
    // The three-argument constructor takes the model, the minimum and the maximum, in that order.
    EXPECT_EQ(choice, ModelChoice(1, 0, 2));
}

TEST(ModelChoice, OnlyValuesInsideTheRangeAreTaken) {
    struct Case {
        int value;
        bool taken;
    };
    // Both bounds, 0 and 4, are taken, so the range is inclusive. A refused value leaves the model
    // at 3 and never moves the bounds.
    const Case cases[] = {{-1, false}, {0, true},          {2, true},         {4, true},
                          {5, false},  {INT32_MIN, false}, {INT32_MAX, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ModelChoice choice(3, 0, 4);
        EXPECT_EQ(choice.setModel(c.value), c.taken);
        EXPECT_EQ(choice.getModel(), c.taken ? c.value : 3);
        EXPECT_EQ(choice.getMinimum(), 0);
        EXPECT_EQ(choice.getMaximum(), 4);
    }
}

TEST(ModelChoice, DefaultOutsideItsRangeLeavesTheChoiceUnset) {
    // A constructor default that misses its own range must not slip in.
    EXPECT_EQ(ModelChoice(2, 0, 1).getModel(), -1);
    EXPECT_EQ(ModelChoice(-1, 0, 1).getModel(), -1);
}
