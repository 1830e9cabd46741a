#include "ParameterDefaults.h"

#include "tables/Choices.h"

#include <algorithm>

namespace kestruneamp::params
{
namespace
{
// A numbered setting ("7", " 12 ") as a fraction of the sweep; 0.5 for any other text.
float numberedPosition (const juce::String& setting, std::int32_t sweep)
{
    const auto text = setting.trim();

    if (text.isEmpty() || text.length() > 6 || ! text.containsOnly ("0123456789"))
        return 0.5f;

    const double fraction = static_cast<double> (text.getLargeIntValue()) / static_cast<double> (sweep);
    return static_cast<float> (std::clamp (fraction, 0.0, 1.0));
}

// A named setting as the position's share of the named positions; the last equal name counts.
float namedPosition (const std::string& setting, const std::vector<wendmark::rigplayer::Section::Position>& positions)
{
    float position = 0.5f;
    const auto count = positions.size();

    for (size_t j = 0; j < count; ++j)
        if (positions[j].value == setting)
            position = count == 1 ? 0.0f : static_cast<float> (static_cast<double> (j) / static_cast<double> (count - 1));

    return position;
}

juce::String eqBandId (std::int32_t band, const char* tail)
{
    return juce::String ("preamp") + "_eq_" + "b" + juce::String::charToString (static_cast<juce::juce_wchar> ('0' + band + 1)) + tail;
}
} // namespace

DevicePositions positionDefault (const std::vector<wendmark::rigplayer::RigUnit>& chain)
{
    using wendmark::rigplayer::Control;
    using wendmark::rigplayer::RigUnit;

    DevicePositions result;

    const auto unit = std::find_if (chain.begin(), chain.end(), [] (const RigUnit& u) { return u.kind == RigUnit::nam; });
    if (unit == chain.end())
        return result;

    for (size_t k = 0; k < result.positions.size() && k < unit->tone.size(); ++k)
    {
        const auto& section = unit->tone[k];
        const auto& setting = ! section.default_.empty() ? section.default_ : section.reference;

        result.positions[k] = section.sweep > 0 ? numberedPosition (juce::String::fromUTF8 (setting.c_str()), section.sweep)
                                                : namedPosition (setting, section.positions);
    }

    size_t selector = 0;
    for (const auto& control : unit->captures.controls)
    {
        if (selector >= result.selectors.size())
            break;

        if (control.role == Control::gain || control.values.size() < 2)
            continue;

        const auto defaultValue = control.defaultValue();
        for (size_t j = 0; j < control.values.size(); ++j)
            if (control.values[j] == defaultValue)
                result.selectors[selector] = static_cast<std::int32_t> (j);

        ++selector;
    }

    return result;
}

float resetValue (const juce::RangedAudioParameter& parameter, std::int32_t deviceNumber)
{
    const auto& id = parameter.getParameterID();
    std::optional<float> fixed;

    if (id == "preamp_device")
        fixed = static_cast<float> (deviceNumber);
    else if (id == "stereo_mode")
        fixed = 0.0f;
    else if (id == "reverb_type")
        fixed = static_cast<float> (std::max (choices::reverbTypes.indexOf ("Plate"), 0));
    else if (id == "reverb_mix")
        fixed = 30.0f;
    else if (id == "delay_mix")
        fixed = 0.0f;

    if (! fixed)
        return parameter.getDefaultValue();

    const auto& range = parameter.getNormalisableRange();
    return range.convertTo0to1 (range.snapToLegalValue (*fixed));
}

juce::String eqBandDbId (std::int32_t band) { return eqBandId (band, "_db"); }
juce::String eqBandHzId (std::int32_t band) { return eqBandId (band, "_hz"); }
juce::String eqBandQId (std::int32_t band) { return eqBandId (band, "_q"); }
} // namespace kestruneamp::params
