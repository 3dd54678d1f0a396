// The invariant checks: their condition runs only where they are compiled in (the sanitizer build),
// and a failed one ends the program naming the condition.
#include <gtest/gtest.h>

#include "Check.h"
#include "geometry/stcVec.h"

TEST(Check, ConditionIsEvaluatedOnlyWhereChecksAreCompiledIn) {
    int evaluated = 0;
    QUILLON_DCHECK(++evaluated > 0);
#ifdef QUILLON_CHECKS
    EXPECT_EQ(evaluated, 1);
#else
    EXPECT_EQ(evaluated, 0);
#endif
}

#ifdef QUILLON_CHECKS
TEST(CheckDeathTest, VectorIndexOutsideTheCapacityFails) {
    stcVec<> v(4);
    v[3] = 1.0;
    EXPECT_DEATH(v[4] = 1.0, "check failed: i >= 0 && i < capacity_");
    EXPECT_DEATH(v[-1] = 1.0, "check failed");
}
#endif
