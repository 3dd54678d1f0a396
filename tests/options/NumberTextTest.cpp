#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "PhysicalConstants.h"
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

// The parameter files keep their decimals wherever those give the value back, and write every digit
// it needs where they would save another number.
TEST(NumberText, DecimalTextsThatReadBack) {
    const DecimalNotation fixed = DecimalNotation::kFixed;
    const DecimalNotation exponent = DecimalNotation::kExponent;
    struct Case {
        double value;
        int decimals;
        DecimalNotation notation;
        const char* text;
    };
    for (const Case& c : {
             Case{1000.0, 6, fixed, "1000.000000"},
             Case{-1e10, 6, fixed, "-10000000000.000000"},
             Case{0.0, 6, fixed, "0.000000"},
             Case{-0.0, 6, fixed, "-0.000000"},
             Case{0.1, 6, fixed, "0.100000"},
             Case{1.0, 15, fixed, "1.000000000000000"},
             Case{1e-9, 6, exponent, "1.000000e-09"},
             Case{1e-7, 6, fixed, "1e-07"},    // six decimals: 0
             Case{-4e-7, 6, fixed, "-4e-07"},  // six decimals: -0
             Case{1000.0000001, 6, fixed, "1000.0000001"},
             Case{1.0 / 3.0, 15, fixed, "0.3333333333333333"},
             Case{1e-300, 15, fixed, "1e-300"},
             Case{1.2345678e-10, 6, exponent, "1.2345678e-10"},
             Case{std::numeric_limits<double>::infinity(), 6, fixed, "inf"},
         }) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(exactDecimalText(c.value, c.decimals, c.notation), c.text);
    }
    EXPECT_TRUE(std::isnan(readBackNumber(exactDecimalText(std::nan(""), 6))));
    // A huge value has all its digits before the point already.
    const std::string huge = exactDecimalText(1e300, 6);
    EXPECT_EQ(huge.size(), 301u + 7u);
    EXPECT_EQ(readBackNumber(huge), 1e300);

    // Random values of every magnitude read back exactly, in both notations.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> power(-320, 300);
    for (int i = 0; i < 2000; ++i) {
        const double value = mantissa(random) * std::pow(10.0, power(random));
        for (DecimalNotation notation : {fixed, exponent}) {
            const std::string text = exactDecimalText(value, 6, notation);
            ASSERT_EQ(readBackNumber(text), value) << text;
            ASSERT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
        }
    }
}

// An angle held in radians and given in degrees reads back through the reader's own product: the
// degrees the user typed, not the held value times a rounded factor.
TEST(NumberText, DegreesThatReadBackAsTheHeldRadians) {
    struct Case {
        double degrees;
        const char* text;
    };
    for (const Case& c :
         {Case{40.0, "40.000000"}, Case{90.0, "90.000000"}, Case{0.0, "0.000000"}, Case{-12.5, "-12.500000"},
          Case{40.1234567, "40.1234567"}, Case{89.99999999, "89.99999999"}, Case{1e-9, "1e-09"}}) {
        SCOPED_TRACE(c.text);
        const double held = c.degrees * kRadiansPerDegree;
        const std::string text = exactDecimalText(held, 6, DecimalNotation::kFixed, kRadiansPerDegree);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(readBackNumber(text) * kRadiansPerDegree, held);
    }
    // Radians that no typed angle gives come back as near as the product allows.
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> radians(-1.6, 1.6);
    int exact = 0;
    for (int i = 0; i < 2000; ++i) {
        const double held = radians(random);
        const double back =
            readBackNumber(exactDecimalText(held, 6, DecimalNotation::kFixed, kRadiansPerDegree)) *
            kRadiansPerDegree;
        ASSERT_LE(std::fabs(back - held), std::fabs(held) * std::numeric_limits<double>::epsilon()) << held;
        if (back == held) ++exact;
    }
    EXPECT_GT(exact, 1600);
}
