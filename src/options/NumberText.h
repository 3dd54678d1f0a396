#pragma once
// Number texts of the specimen settings: the test a typed number passes before it is converted, and
// numbers written with a given count of significant digits.
#include <string>

// Only the characters "0123456789-+.eE"; at most one point and one exponent letter (e or E, not
// both); a sign only first or directly after the exponent letter, at most one in each place. No
// order of digits is required: ".", "e" and "-" pass (and convert to 0).
bool isNumberText(const char* text);

// At most `digits` significant digits, trailing zeros dropped, fixed notation unless the exponent
// is below -4 or not below `digits`; a whole number in fixed notation ends in a point ("1.").
std::string formatSignificant(double value, int digits);
