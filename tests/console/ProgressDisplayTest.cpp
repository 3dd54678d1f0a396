#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "console/ProgressDisplay.h"

namespace {
const std::string kScale =
    "\n0%   10   20   30   40   50   60   70   80   90   100%\n"
    "|----|----|----|----|----|----|----|----|----|----|\n";

// Marks written after each advance, and the whole output.
struct Drawn {
    std::vector<std::size_t> marksAfter;
    std::string text;
};

Drawn draw(std::uint64_t expected, std::uint64_t advances) {
    std::ostringstream out;
    ProgressDisplay display(expected, out);
    Drawn drawn;
    for (std::uint64_t i = 0; i < advances; ++i) {
        display.advance();
        const std::string text = out.str();
        drawn.marksAfter.push_back(static_cast<std::size_t>(std::count(text.begin(), text.end(), '*')));
    }
    drawn.text = out.str();
    return drawn;
}
}  // namespace

TEST(ProgressDisplayTest, WritesTheScaleWhenCreated) {
    std::ostringstream out;
    ProgressDisplay display(10, out);
    EXPECT_EQ(out.str(), kScale);
}

TEST(ProgressDisplayTest, CompleteRunEndsWith51MarksAndOneLineEnd) {
    struct Case {
        std::uint64_t expected;
        std::uint64_t advances;
    };
    // 0 is counted as 1: one advance completes the bar.
    for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{2, 2}, Case{7, 7}, Case{49, 49}, Case{50, 50},
                          Case{51, 51}, Case{100, 100}, Case{1000, 1000}, Case{12345, 12345}}) {
        SCOPED_TRACE(c.expected);
        const Drawn drawn = draw(c.expected, c.advances);
        EXPECT_EQ(drawn.text, kScale + std::string(51, '*') + "\n");
        EXPECT_TRUE(std::is_sorted(drawn.marksAfter.begin(), drawn.marksAfter.end()));
    }
}

// The due count is computed in floating point as the stock bar does, so an odd count may take the
// mark of the even one after it (29/50 x 100 truncates to 57); every even count shows its mark.
TEST(ProgressDisplayTest, HundredElectronsMarkTheFirstAndEveryEvenOne) {
    const Drawn drawn = draw(100, 100);
    EXPECT_EQ(drawn.marksAfter[0], 1u);
    for (std::size_t count = 2; count <= 98; count += 2) {
        SCOPED_TRACE(count);
        EXPECT_EQ(drawn.marksAfter[count - 1], count / 2 + 1);
    }
    EXPECT_EQ(drawn.marksAfter[99], 51u);
}

TEST(ProgressDisplayTest, ZeroExpectedIsCountedAsOne) {
    std::ostringstream out;
    ProgressDisplay display(0, out);
    EXPECT_EQ(display.expectedCount(), 1u);
    display.advance();
    EXPECT_EQ(out.str(), kScale + std::string(51, '*') + "\n");
}
