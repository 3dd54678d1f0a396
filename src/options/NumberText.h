#pragma once
// Number texts: the test a typed number passes before it is converted, numbers written with a given
// count of significant digits, and the numbers the parameter files write so that they read back.
#include <string>

// Only the characters "0123456789-+.eE"; at most one point and one exponent letter (e or E, not
// both); a sign only first or directly after the exponent letter, at most one in each place. No
// order of digits is required: ".", "e" and "-" pass (and convert to 0).
bool isNumberText(const char* text);

// At most `digits` significant digits, trailing zeros dropped, fixed notation unless the exponent
// is below -4 or not below `digits`; a whole number in fixed notation ends in a point ("1.").
std::string formatSignificant(double value, int digits);

enum class DecimalNotation { kFixed, kExponent };

// The text a parameter file holds for `held`, a value that its reader takes as the file's number
// times `heldPerFileUnit` (1 for a number held as written; the radians per degree for an angle the
// file gives in degrees). Written with `decimals` digits after the point, as printf's "%.*f" or
// "%.*e" writes it ("1000.000000", "1.000000e-09"), when that text reads back to `held`; otherwise
// in the shortest text that does ("1e-07", "0.3333333333333333"), since those digits would save
// another value: a radius of 1e-7 as 0, which the reader refuses, or a fraction the run did not
// use. Where no number reads back to `held` exactly through the product, the one that comes
// closest. Not-finite values keep the printf text.
std::string exactDecimalText(double held, int decimals, DecimalNotation notation = DecimalNotation::kFixed,
                             double heldPerFileUnit = 1.0);

// The number at the start of `text` as the readers convert it (classic locale); NaN when there is none.
double readBackNumber(const std::string& text);
