#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace kestruneamp
{
struct Product;
}

// The hum settings the input menus serve: the mains choice and the three hum tuning knobs. Each
// writer stores into the product's cached cell first, then persists the stored form in the
// product's settings file. Message thread only.
namespace kestruneamp::prefs
{
// Stores the mains choice (0 off, 1 50 Hz, 2 60 Hz, 3 auto) as "hum_mains", and any choice but
// off also as "hum_last_on".
void setHumMains (const Product& product, int choice);

namespace humtune
{
// One hum tuning knob: its allowed values, the stored value when the knobs were made, the label
// of a value and the setter, which snaps to the nearest allowed value (the smaller on a tie).
struct Knob
{
    const char* title;
    const float* values;
    int count;
    float current;
    juce::String (*format) (float);
    std::function<void (float)> set;
};

// "Width playing", "Width quiet" and "Up to", in this order.
std::vector<Knob> knobs (const Product& product);

// The knob number of a value: two decimals, trailing zeros and a trailing point removed.
juce::String knobNumber (float value);
} // namespace humtune
} // namespace kestruneamp::prefs
