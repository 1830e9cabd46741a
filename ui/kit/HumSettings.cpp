#include "HumSettings.h"

#include "NumberText.h"
#include "processor/PreferenceCells.h"
#include "processor/SettingsStore.h"
#include "tables/SettingsKeys.h"

#include <array>
#include <cmath>

namespace kestruneamp::prefs
{
void setHumMains (const Product& product, int choice)
{
    if (choice < 0 || choice > 3)
        return;
    auto& store = wendmark::appkit::SettingsStore::forProduct (product);
    humMains (product)->store (choice);
    store.set (keys::humMains, juce::String (mainsTexts[static_cast<size_t> (choice)]));
    if (choice == 0)
        return;
    humLastOn (product)->store (choice);
    store.set (keys::humLastOn, juce::String (mainsTexts[static_cast<size_t> (choice)]));
}

namespace humtune
{
juce::String knobNumber (float value)
{
    auto text = fixedText (value, 2);
    while (text.endsWithChar ('0'))
        text = text.dropLastCharacters (1);
    if (text.endsWithChar ('.'))
        text = text.dropLastCharacters (1);
    return text;
}

namespace
{
juce::String hertz (float value) { return knobNumber (value) + " Hz"; }
juce::String kilohertz (float value) { return knobNumber (value / 1000.0f) + " kHz"; }

template <size_t n>
float nearest (const std::array<float, n>& values, float x) noexcept
{
    float best = values[0];
    for (size_t i = 1; i < n; ++i)
        if (std::abs (values[i] - x) < std::abs (best - x))
            best = values[i];
    return best;
}

template <size_t n>
Knob knob (const Product& product, const char* title, const std::array<float, n>& values,
           std::atomic<float>* (*cell) (const Product&), const juce::Identifier& key, juce::String (*format) (float))
{
    auto* stored = cell (product);
    return { title, values.data(), static_cast<int> (n), stored->load(), format,
             [owner = &product, list = &values, stored, id = key] (float x) {
                 const float snapped = nearest (*list, x);
                 stored->store (snapped);
                 wendmark::appkit::SettingsStore::forProduct (*owner).set (id, static_cast<double> (snapped));
             } };
}
} // namespace

std::vector<Knob> knobs (const Product& product)
{
    return { knob (product, "Width playing", allowed::humWidthPlaying, humWidthPlaying, keys::humWidthPlaying, hertz),
             knob (product, "Width quiet", allowed::humWidthQuiet, humWidthQuiet, keys::humWidthQuiet, hertz),
             knob (product, "Up to", allowed::humUpTo, humUpTo, keys::humUpTo, kilohertz) };
}
} // namespace humtune
} // namespace kestruneamp::prefs
