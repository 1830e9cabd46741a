#pragma once

#include <string_view>
#include <vector>

// The value forms of the recipe texts, read the same way whatever the process locale.
namespace cabir::synth
{
// The start of text as a decimal number: blanks, an optional sign, digits with an optional point,
// an optional exponent; reading stops where the number cannot go on. Text that does not start
// with a number, "inf" and "nan" among it, reads as 0; a number too large for a double reads as
// plus or minus infinity, one too small as 0.
double readRecipeNumber (std::string_view text);

// Every piece of text between spaces, commas and slashes, read as a number, in order:
// "80/1/3, 450/0.8/-5" gives 80, 1, 3, 450, 0.8, -5. Tab does not separate.
std::vector<double> readRecipeNumberList (std::string_view text);

struct RecipeRange
{
    double low = 0.0;
    double high = 0.0;
};

// "low..high"; text without ".." gives the same number for both ends.
RecipeRange readRecipeRange (std::string_view text);

// The integer part of a number, clamped to the 32-bit range (0 for a value that is not a number).
int truncateToInt32 (double value);
} // namespace cabir::synth
