#include "DeviceTexts.h"

#include "cabir/IrLibrary.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace kestruneamp
{
namespace
{
const juce::String dot (juce::CharPointer_UTF8 ("\xc2\xb7"));

juce::String upper (const std::string& text)
{
    return juce::String (text).trim().toUpperCase();
}

juce::String regionOf (const wendmark::rigplayer::EqBand& band)
{
    if (band.type == wendmark::rigplayer::lowShelf)
        return "lows";
    if (band.type == wendmark::rigplayer::highShelf)
        return "highs";
    if (band.hz < 250.0)
        return "low mids";
    return band.hz < 2500.0 ? "mids" : "highs";
}

std::int32_t circuitKindOf (const juce::String& name)
{
    static const std::map<juce::String, std::int32_t> kinds {
        { "tube", tubeKind },
        { "bjt", bjtKind },
        { "pnp", bjtKind },
        { "npn", bjtKind },
        { "fet", fetKind },
        { "dsp", dspKind },
        { "diode", diodeKind },
        { "ic", icKind },
        { "transformer", transformerKind },
        { "tape", tapeKind },
    };
    const auto found = kinds.find (name);
    return found != kinds.end() ? found->second : noCircuitKind;
}

// The leading integer of a count text: blanks, one sign, then digits; 0 when no digit follows.
std::int64_t leadingCount (const juce::String& text)
{
    auto rest = text.trimStart();
    bool negative = false;
    if (rest.startsWithChar ('+') || rest.startsWithChar ('-'))
    {
        negative = rest[0] == '-';
        rest = rest.substring (1);
    }
    std::int64_t value = 0;
    for (int i = 0; i < rest.length() && juce::CharacterFunctions::isDigit (rest[i]); ++i)
        value = std::min<std::int64_t> (value * 10 + (rest[i] - '0'), 1000);
    return negative ? -value : value;
}
} // namespace

juce::String describeToneSwitch (const juce::String& name,
                                 const std::vector<wendmark::rigplayer::Section::Position>& positions)
{
    juce::StringArray entries;
    for (const auto& position : positions)
    {
        juce::StringArray words;
        for (const auto& band : position.sections)
            if (std::abs (band.gain_db) >= 0.5)
                words.add ((band.gain_db > 0.0 ? "more " : "less ") + regionOf (band));
        entries.add (juce::String (position.value).toUpperCase() + "  "
                     + (words.isEmpty() ? juce::String ("flat") : words.joinIntoString (", ")));
    }
    return name.toUpperCase() + ":   " + entries.joinIntoString ("   " + dot + "   ");
}

juce::String settingText (const juce::String& name, const juce::String& value)
{
    const auto shown = value.trim();
    return (isPlainSetting (shown) ? name.trim() + " " + shown : shown).toUpperCase();
}

bool isPlainSetting (const juce::String& value)
{
    const auto text = value.trim();
    const auto lower = text.toLowerCase();
    if (lower == "on" || lower == "off")
        return true;
    return text.isNotEmpty() && text.containsOnly ("0123456789.+-");
}

juce::String factoryFolderText()
{
    juce::StringArray lines;
    for (const auto& folder : device::IrLibrary::factoryFolderCandidates())
        lines.add (folder.getFullPathName());
    return lines.joinIntoString ("\n");
}

bool factoryDataPresent()
{
    const auto folder = device::IrLibrary::factoryFolder();
    return folder.getFullPathName().isNotEmpty() && folder.isDirectory();
}

std::vector<CircuitPart> parseCircuit (const juce::String& circuit)
{
    std::vector<CircuitPart> parts;
    for (const auto& raw : juce::StringArray::fromTokens (circuit, ",", {}))
    {
        const auto token = raw.trim();
        if (token.isEmpty())
            continue;
        const int colon = token.indexOfChar (':');
        const auto name = (colon < 0 ? token : token.substring (0, colon)).trim().toLowerCase();
        const auto count = colon < 0 ? std::int64_t { 1 } : leadingCount (token.substring (colon + 1).trim());
        const auto kind = circuitKindOf (name);
        if (kind != noCircuitKind && count > 0)
            parts.push_back ({ kind, static_cast<std::int32_t> (std::min<std::int64_t> (count, 12)) });
    }
    return parts;
}

int capturesOnDial (const wendmark::rigplayer::RigUnit& unit, const juce::String& dialName)
{
    if (dialName.isEmpty())
        return 0;
    const auto dial = dialName.toStdString();
    std::map<std::string, std::set<std::string>> groups;
    size_t largest = 0;
    for (const auto& file : unit.captures.files)
    {
        std::string key;
        for (const auto& [setting, value] : file.settings) // a map: ascending by name
            if (setting != dial)
                key += setting + "=" + value + ";";
        auto& group = groups[key];
        group.insert (file.file);
        largest = std::max (largest, group.size());
    }
    return static_cast<int> (largest);
}

PlateLines plateLines (const device::DeviceLibrary::Pack* device, const wendmark::rigplayer::RigUnit* loaded,
                       const juce::String& dialName)
{
    PlateLines lines;
    const wendmark::rigplayer::RigUnit* facts = nullptr;
    if (device != nullptr)
    {
        for (const auto& unit : device->rig.chain)
            if (unit.kind != wendmark::rigplayer::RigUnit::other)
            {
                facts = &unit;
                break;
            }
        lines.heading.add (device->displayName().toUpperCase());
        if (facts != nullptr)
            lines.heading.add (upper (facts->gear.make));
    }
    if (loaded != nullptr)
    {
        lines.heading.add (upper (loaded->circuit).replace (",", " " + dot + " "));
        if (const int n = capturesOnDial (*loaded, dialName); n > 0)
            lines.heading.add (juce::String (n) + (n == 1 ? " CAPTURE" : " CAPTURES") + " ON THE DIAL");
    }

    if (facts != nullptr)
    {
        juce::StringArray first;
        if (facts->gear.year > 0)
            first.add (juce::String (facts->gear.year));
        if (const auto serial = upper (facts->gear.serial_number); serial.isNotEmpty())
            first.add ("S/N " + serial);
        lines.facts.add (first.joinIntoString (" " + dot + " "));

        const auto designed = upper (facts->gear.designed_in), made = upper (facts->gear.made_in);
        if (designed.isNotEmpty() && made.isNotEmpty() && designed != made)
            lines.facts.add ("DESIGNED IN " + designed + " " + dot + " MADE IN " + made);
        else if (made.isNotEmpty())
            lines.facts.add ("MADE IN " + made);
        else if (designed.isNotEmpty())
            lines.facts.add ("DESIGNED IN " + designed);
    }
    if (device != nullptr)
        if (const auto by = upper (device->rig.modeled_by); by.isNotEmpty())
            lines.facts.add ("CAPTURED BY " + by);

    lines.heading.removeEmptyStrings();
    lines.facts.removeEmptyStrings();
    return lines;
}
} // namespace kestruneamp
