// Every "%e" export of the views and every number that the engine's streams write must read the same
// on Windows as on Linux: MinGW's g++ has to give the C99 printf (two exponent digits), not the
// three-digit one of the old Microsoft runtime.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

namespace {

std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof(text), pattern, value);
    return text;
}

TEST(PrintfFormat, ExponentHasTwoDigitsLikeGlibc) {
    const struct {
        const char* pattern;
        double value;
        const char* expected;
    } cases[] = {
        {"%e", 1.0, "1.000000e+00"},     {"%e", -2.5e-7, "-2.500000e-07"},
        {"%e", 1e-100, "1.000000e-100"}, {"%1.2e", 12345.678, "1.23e+04"},
        {"%g", 1e-5, "1e-05"},           {"%g", 0.0001, "0.0001"},
        {"%5.3f", 2.0, "2.000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(format(c.pattern, c.value), c.expected);
    }
}

TEST(PrintfFormat, StreamsWriteAsOnLinux) {
    std::ostringstream out;
    out << 1e-5 << ' ' << 123456789.0 << ' ' << 0.1;
    EXPECT_EQ(out.str(), "1e-05 1.23457e+08 0.1");
}

TEST(PrintfFormat, LongIsThirtyTwoBitsOnWindows) {
    // "%lu" shows 32-bit values only; 64-bit values need "%llu" (or "%zu" for sizes).
    EXPECT_EQ(sizeof(long), 4u);
    char text[64];
    std::snprintf(text, sizeof(text), "%llu %zu", 4294967296ULL, static_cast<size_t>(7));
    EXPECT_STREQ(text, "4294967296 7");
}

}  // namespace
