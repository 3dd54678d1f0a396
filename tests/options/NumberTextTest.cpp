#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "options/NumberText.h"

TEST(NumberText, WhatPassesForANumber) {
    for (const char* text : {"", "1e5E", "1..2", "--1", "1-", " 1", "1,5", "1e+5+", "+1+", "1e--5", "x"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(isNumberText(text));
    }
    for (const char* text : {"+1.5e-3", "-2E+4", ".", "e", "-", "12", "0.25", "-1e+5", "+.5"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(isNumberText(text));
    }
    EXPECT_FALSE(isNumberText(nullptr));
}

TEST(NumberText, SignificantDigits) {
    struct Case {
        double value;
        int digits;
        const char* text;
    };
    for (const Case& c : {Case{1.0, 6, "1."}, Case{0.5, 15, "0.5"}, Case{63.546, 6, "63.546"},
                          Case{8.96, 6, "8.96"}, Case{1.0 / 3.0, 16, "0.3333333333333333"},
                          Case{123456789.0, 6, "1.23457e+08"}, Case{0.0, 15, "0."}, Case{250.0, 6, "250."}}) {
        SCOPED_TRACE(c.text);
        const std::string text = formatSignificant(c.value, c.digits);
        EXPECT_EQ(text, c.text);
    }
    // Whatever the notation, the text reads back as the number with those digits.
    for (double value : {1e-7, 2.5e20, -0.001234567, 196.96657}) {
        SCOPED_TRACE(value);
        EXPECT_DOUBLE_EQ(std::atof(formatSignificant(value, 16).c_str()), value);
    }
}
